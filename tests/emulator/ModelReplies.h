#pragma once
// The reply lines the emulated controller's models build their answers from.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SDK/core/CommandLanguage.h"

namespace qm::emulator {

// Refusal digits the models use.
inline constexpr char kCommandError = '1';
inline constexpr char kParameterError = '2';
inline constexpr char kNotConnected = '5';

// A whole decimal number, blanks before it allowed.
inline std::optional<int> Number(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "n" + the command's code + the digit.
inline std::vector<std::string> Refuse(std::string_view command, char digit) {
    return {cmdlang::MakeReplyLine(cmdlang::ReplyKind::Refused, cmdlang::CodeOf(command), std::string(1, digit))};
}

// "a" + the command's code + the data.
inline std::vector<std::string> Answered(std::string_view command, std::string_view data) {
    return {cmdlang::MakeReplyLine(cmdlang::ReplyKind::Answer, cmdlang::CodeOf(command), data)};
}

// An 'f' command is taken ('q') and completed ('o') at once; any other is done ('o').
inline std::vector<std::string> Completed(std::string_view command) {
    using cmdlang::ReplyKind;
    const std::string_view code = cmdlang::CodeOf(command);
    if (cmdlang::CommandKindOf(command) == cmdlang::CommandKind::Overlapped)
        return {cmdlang::MakeReplyLine(ReplyKind::Accepted, code), cmdlang::MakeReplyLine(ReplyKind::Done, code)};
    return {cmdlang::MakeReplyLine(ReplyKind::Done, code)};
}

}  // namespace qm::emulator
