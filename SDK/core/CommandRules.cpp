/*
 * Settles what goes to the controller for a caller's text and how some of its replies are
 * reshaped. A send passes WithSendKind, then RewriteCommit, then IsCommit: the rewrite looks for
 * the 'c' that the first step may add, and the test accepts both commit spellings. A read passes
 * WithReadKind, then RewriteRead, whose objective number goes to ObjectiveAnswer later, together
 * with the reply.
 */
#include "SDK/core/CommandRules.h"

#include <charconv>

#include "SDK/core/CommandLanguage.h"

namespace qm::engine {

namespace {

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// A decimal number filling the whole text (a sign allowed).
std::optional<int> Decimal(std::string_view text) {
    int value = 0;
    // from_chars takes a minus sign but no plus, skips no blanks and reports an overflow as an
    // error, so callers trim first; "12x" stops before the end and is refused.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

std::string WithSendKind(std::string text, bool overlapped) {
    if (text.empty()) return text;
    switch (text[0]) {
        case 'c':
        case 'r':
        case 's':
        case 'f':
            return text;
        default:
            return (overlapped ? "f" : "c") + text;
    }
}

std::string WithReadKind(std::string text) {
    if (!text.empty() && (text[0] == 'c' || text[0] == 'f' || text[0] == 'r')) return text;
    return "r" + text;
}

std::string RewriteCommit(std::string text, LONG controllerType) {
    if (controllerType == kType4Controller && text.size() == 7 && StartsWith(text, "cDEC")) return text + "0";
    // The whole text is replaced here, so whatever followed "cDEC" is dropped.
    if (controllerType >= 5 && controllerType <= 7 && StartsWith(text, "cDEC")) return "cUPD";
    return text;
}

bool IsCommit(std::string_view text) { return StartsWith(text, "cDEC") || StartsWith(text, "cUPD"); }

ReadRewrite RewriteRead(std::string text, LONG controllerType) {
    if (controllerType == kAutofocusController && StartsWith(text, "rOIR")) {
        // One digit is read: "rOIR3" gives 3, "rOIR12" gives 1, and a missing or other character
        // gives 0.
        int objective = text.size() > 4 && text[4] >= '0' && text[4] <= '9' ? text[4] - '0' : 0;
        return {"rMGS", objective};
    }
    if (controllerType >= 5 && controllerType <= 7 && StartsWith(text, "rVEN")) return {"rVER", std::nullopt};
    return {std::move(text), std::nullopt};
}

std::optional<std::string> ObjectiveAnswer(std::string_view answer, int objective, LONG objectiveOffset) {
    int field = objective <= 1 ? 1 : objective;
    std::string_view rest = answer;
    // With answer "5,7,9", objective 2 and offset 10, one pass cuts off "5,", the field is "7",
    // and 7 + 9 gives "2:16".
    for (int i = 1; i < field; ++i) {
        std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(comma + 1);
    }
    rest = rest.substr(0, rest.find(','));
    std::optional<int> code = Decimal(cmdlang::TrimLeadingBlanks(rest));
    if (!code) return std::nullopt;
    int value = *code;
    if (objectiveOffset != 0 && value != 0) value += objectiveOffset - 1;
    return std::to_string(objective) + ":" + std::to_string(value);
}

std::string LoggedCommand(std::string_view text) { return cmdlang::WithoutPassword(text); }

bool HidesReplyData(std::string_view text) { return text.size() >= 4 && text.substr(1, 3) == "PWB"; }

PseudoRequest ParsePseudoCommand(std::string_view text) {
    auto tail = [&](std::size_t n) {
        // A shorter text is used whole. Blanks may lead, but the number must fill the rest of the
        // tail: "STS:07" gives 7, while "STS:7" leaves ":7" and gives -1.
        std::string_view digits = text.size() >= n ? text.substr(text.size() - n) : text;
        return Decimal(cmdlang::TrimLeadingBlanks(digits)).value_or(-1);
    };
    if (text.find("DEVICESTATUSREAD") != std::string_view::npos) return {PseudoCommand::DeviceStatusRead, tail(4)};
    if (text.find("DEVICEINDEX") != std::string_view::npos) return {PseudoCommand::DeviceIndex};
    if (text.find("GET_FIRM_VERSION") != std::string_view::npos) return {PseudoCommand::FirmwareVersion};
    if (text.find("STS:") != std::string_view::npos) return {PseudoCommand::StatusByte, tail(2)};
    return {};
}

bool IsEnableCommitCommand(std::string_view text) { return StartsWith(text, "SET_ENABLE_DEC"); }

bool IsLogCommand(std::string_view text) { return StartsWith(text, "xLOG"); }

bool IsLampCommit(std::string_view text, LONG controllerType, LONG firmwareVersion) {
    return controllerType == kXepoController && firmwareVersion < kXepoLampFirmware && StartsWith(text, "cLRJ");
}

LampCommit ParseLampCommit(std::string_view text) {
    auto setting = [&](std::size_t at) -> std::optional<LONG> {
        // "cLRJ10" sets epi to 1 and dia to 0; a missing character leaves its setting empty.
        if (text.size() > at && (text[at] == '0' || text[at] == '1')) return text[at] - '0';
        return std::nullopt;
    };
    return {setting(4), setting(5)};
}

std::string LampMountedLine(bool epi, BYTE kind, bool kindFlag) {
    // Only the low three bits count: 0x0A gives kind 2, which the flag turns into 8.
    kind &= 0x07;
    if (kind != 1 && kind != 2) return {};
    int value = kindFlag ? kind + 6 : kind;
    return std::string(epi ? "DEVICE VALUE: EPI LAMP ISMOUNTED " : "DEVICE VALUE: DIA LAMP ISMOUNTED ") +
           std::to_string(value);
}

}  // namespace qm::engine
