#include "tests/fuzz/PasswordMaskProperties.h"

#include <algorithm>
#include <cstdint>

#include "SDK/core/CommandLanguage.h"
#include "SDK/core/CommandRules.h"
#include "SDK/core/LogText.h"

namespace qm::fuzz {
namespace {

const SYSTEMTIME kTime = {2026, 12, 3, 16, 18, 0, 0, 0};

// How one input writes the password: which log line, and how the command
// or answer that carries it is spelt.
struct Form {
    unsigned line = 0;  // which log line quotes it, see Logged
    bool answer = false;
    bool relayed = false;
    unsigned blanks = 0;  // before a set's mode digit
    unsigned upper = 7;   // letter case of the code, one bit a letter
    char kind = 'c';
};

std::string Spelt(const Form& f, std::string_view password) {
    std::string code = f.answer ? "pwb" : "pwa";
    for (int i = 0; i < 3; ++i)
        if (f.upper & (1u << i)) code[static_cast<size_t>(i)] = static_cast<char>(code[static_cast<size_t>(i)] - 'a' + 'A');
    std::string text(1, f.answer ? (f.kind == 'c' ? 'a' : 'o') : f.kind);
    text += code;
    if (!f.answer) text.append(f.blanks, ' ');
    text += '1';
    text += password;
    return f.relayed ? (f.answer ? "oTRN3:" : "cTRN3:") + text : text;
}

// The log line the console or the SDK writes for the text.
std::string Logged(const Form& f, const std::string& prefix, const std::string& text) {
    switch (f.line % 5) {
        case 0: return cmdlang::OneLogLine("[" + prefix + text + "]<1>");  // the console's "debugYm.txt"
        case 1:
            return FormatDeviceLogLine(kTime, 1, "SendStringData",
                                       ("SEND[" + prefix + engine::LoggedCommand(text) + "]").c_str(), 0);
        case 2: return FormatDeviceLogLine(kTime, 1, "GetStringData", ("RECEIVE[" + prefix + text + "]<End>").c_str(), 1);
        case 3:
            return FormatDeviceLogLine(
                kTime, 1, "SendStringData",
                ("Processing other commands. Command[" + prefix + text + "] does not send.").c_str(), 0);
        default: return FormatTraceLine(kTime, ("### " + prefix + text + "\n").c_str());
    }
}

}  // namespace

std::string CheckPasswordMask(std::string_view bytes) {
    if (bytes.size() < 3) return {};
    Form f;
    const auto b0 = static_cast<uint8_t>(bytes[0]), b1 = static_cast<uint8_t>(bytes[1]);
    f.line = b0 & 7u;
    f.answer = (b0 & 8u) != 0;
    f.relayed = (b0 & 16u) != 0;
    f.kind = "cfrC"[(b0 >> 5) & 3u];
    f.blanks = b1 & 3u;
    f.upper = (b1 >> 2) & 7u;
    const size_t prefixLength = std::min<size_t>((b1 >> 5) & 7u, bytes.size() - 2);
    // The logs take texts up to a zero byte; an unquoted trace text ends at
    // its line end, which the caller writes.
    const bool unquoted = f.line % 5 == 4;
    auto usable = [&](std::string_view part) {
        std::string out;
        for (char c : part)
            if (c != '\0' && !(unquoted && (c == '\r' || c == '\n'))) out += c;
        return out;
    };
    const std::string prefix = usable(bytes.substr(2, prefixLength));
    const std::string password = usable(bytes.substr(2 + prefixLength));
    const std::string logged = Logged(f, prefix, Spelt(f, password));
    if (logged != Logged(f, prefix, Spelt(f, "x"))) return "the logged line depends on the password: " + logged;
    // The console's text has no line end of its own; the others end in theirs.
    const std::string body = f.line % 5 == 0 ? logged : logged.substr(0, logged.size() - 1);
    if (body.find_first_of("\r\n") != std::string::npos) return "a logged text takes more than one line";
    return {};
}

}  // namespace qm::fuzz
