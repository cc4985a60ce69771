/*
 * Cuts a line at its first zero byte and puts it through three checks in turn; the first message
 * that is not empty is the result. Matching and logging look at the whole line, while the field
 * check gets only the data part that FrameReply splits off. Results cast to void are not judged:
 * those calls are run so that a crash or a sanitizer report shows.
 */
#include "tests/fuzz/ConsoleReplyProperties.h"

#include "SDK/core/CommandLanguage.h"
#include "afconsole/rules/ExchangeRules.h"
#include "afconsole/rules/RecipeParameterFile.h"
#include "afconsole/rules/ReplyFields.h"

namespace qm::fuzz {
namespace {

using namespace qm::console;

// Commands the console sends, directly and relayed to the unit.
constexpr std::string_view kDirect[] = {"rAFR", "cAFG1", "fGSC1,5,1", "rPRR19", "rSVC", "rPWB1", "cPWA1x"};
constexpr std::string_view kRelayed[] = {"cTRN3:rAFR", "cTRN3:rPRR19", "cTRN3:rFLR8"};

// substr stops at the end of a short text, so a text shorter than the prefix compares unequal and
// needs no length test.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string CheckMatching(std::string_view line) {
    const FramedReply framed = FrameReply(line);
    if (framed.head.size() > cmdlang::kHeadLength) return "a head longer than four characters";
    for (std::string_view command : kDirect)
        if (AnswersCommand(command, line) && cmdlang::CodeOf(framed.head) != cmdlang::CodeOf(command))
            return "a line taken for " + std::string(command) + " is dispatched under " + framed.head;
    // A relayed command is held to the rule only for lines that begin with this head after their
    // blanks; other lines are passed over.
    const bool relayReply = StartsWith(cmdlang::TrimLeadingBlanks(line), "oTRN3");
    for (std::string_view command : kRelayed) {
        // Skips the relay head, its digit and the colon: "cTRN3:rPRR19" leaves "rPRR19", whose
        // code the framed head must share.
        const std::string_view inner = command.substr(cmdlang::kHeadLength + 2);
        if (relayReply && AnswersCommand(command, line) && cmdlang::CodeOf(framed.head) != cmdlang::CodeOf(inner))
            return "a relayed line taken for " + std::string(command) + " is dispatched under " + framed.head;
    }
    return {};
}

std::string CheckFields(const std::string& data) {
    (void)ConnectKindOfIdentification(data);
    for (int value : ScanInts(data, 5, ":,")) (void)value;
    for (double number : ScanNumbers(data, 5)) (void)MagnificationLabel(MagnificationValue(number));
    (void)RotationInhibitOf(data);
    if (const auto slider = OffsetSliderOf(data)) {
        if (slider->maximum < slider->minimum) return "an offset range whose maximum is below its minimum";
        // Widened before the subtraction, as the distance between two int bounds may not fit an
        // int. The division drops the remainder: a range of -5 to 14 spans 19 and gives 1.
        const long long tenth = (static_cast<long long>(slider->maximum) - slider->minimum) / 10;
        if (slider->tickFrequency != tenth) return "an offset tick frequency other than a tenth of the range";
    }
    (void)Block19CodesOf(data);
    (void)RecipeReplyOf(data);
    for (int block : {0, 18, 19, kLastParameterBlock})
        if (const auto values = ParameterBlockData(data, block)) (void)SplitParameterValues(*values);
    return {};
}

std::string CheckLogLine(std::string_view line) {
    const std::string logged = cmdlang::OneLogLine(std::string("[").append(line).append("]<1>"));
    if (logged.find_first_of("\r\n") != std::string::npos) return "a logged reply takes more than one line";
    for (std::string_view code : {std::string_view("PWA1"), std::string_view("PWB")})
        for (std::size_t at = logged.find(code); at != std::string::npos; at = logged.find(code, at + 1)) {
            // After either code only the closing bracket or the end of the text may follow:
            // "[cPWA1]<1>" passes, "[cPWA1x]<1>" does not.
            const std::size_t next = at + code.size();
            if (next < logged.size() && logged[next] != ']') return "a logged reply shows the password";
        }
    return {};
}

}  // namespace

std::string CheckConsoleReply(std::string_view line) {
    // The console reads a reply up to its first zero byte.
    line = line.substr(0, line.find('\0'));
    if (std::string broken = CheckMatching(line); !broken.empty()) return broken;
    if (std::string broken = CheckFields(FrameReply(line).data); !broken.empty()) return broken;
    return CheckLogLine(line);
}

}  // namespace qm::fuzz
