/*
 * Builds, splits and matches the controller's command and reply texts, and prepares them for logs.
 * Commands and replies share one head, a kind letter and a three-character code, so the same
 * splitting functions serve both directions. RepliesTo compares codes first and looks inside a
 * relay only when needed. The data of a parsed refusal goes to RefusalError to become an error
 * code. Splitting and trimming return views into the caller's text, which must outlive them.
 */
#include "SDK/core/CommandLanguage.h"

#include <array>

namespace qm::cmdlang {

namespace {

bool IsCodeCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsPrintable(char c) { return c >= 0x20 && c < 0x7F; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Some errors are listed under two numbers, such as 0x1 and 0xA. RefusalError compares value, not
// digit. The array size must match the rows: a larger one would add an all-zero row that the text
// "0" would match.
constexpr std::array<RefusalRow, 11> kRefusals{{
    {0x1, '1', "command error", ORVEKQM_ERROR_INVALIDCMD},
    {0xA, 'A', "command error", ORVEKQM_ERROR_INVALIDCMD},
    {0x2, '2', "parameter error", ORVEKQM_ERROR_INVALIDARG},
    {0xB, 'B', "parameter error", ORVEKQM_ERROR_INVALIDARG},
    {0x3, '3', "processing time-out", ORVEKQM_ERROR_PORTTIMEOUT},
    {0xD, 'D', "processing time-out", ORVEKQM_ERROR_PORTTIMEOUT},
    {0x4, '4', "receive buffer overflow", ORVEKQM_ERROR_OVERFLOW},
    {0x5, '5', "accessory not connected", ORVEKQM_ERROR_NOACCESSORY},
    {0x6, '6', "command overflow", ORVEKQM_ERROR_SENDOVERFLOW},
    {0x7, '7', "processing prohibited", ORVEKQM_ERROR_UNSAFE},
    {0xF, 'F', "processing prohibited", ORVEKQM_ERROR_UNSAFE},
}};

}  // namespace

std::optional<CommandKind> CommandKindOf(std::string_view command) {
    if (command.empty()) return std::nullopt;
    switch (command[0]) {
    case 'c': return CommandKind::Command;
    case 'f': return CommandKind::Overlapped;
    case 'r': return CommandKind::Read;
    default: return std::nullopt;
    }
}

bool IsWellFormedCommand(std::string_view command) {
    // The length is tested first because the loop below indexes the whole head.
    if (command.size() < kHeadLength || !CommandKindOf(command)) return false;
    for (std::size_t i = 1; i < kHeadLength; ++i)
        if (!IsCodeCharacter(command[i])) return false;
    for (char c : command.substr(kHeadLength))
        if (!IsPrintable(c)) return false;
    return true;
}

std::string MakeCommand(CommandKind kind, std::string_view code, std::string_view arguments) {
    // The enumerators are the letters themselves, so the cast gives the text's first character.
    // Nothing is validated here; IsWellFormedCommand does that.
    std::string text(1, static_cast<char>(kind));
    text.append(code).append(arguments);
    return text;
}

std::string_view CodeOf(std::string_view text) {
    return text.size() < kHeadLength ? std::string_view{} : text.substr(1, kCodeLength);
}

std::string_view ArgumentsOf(std::string_view text) {
    return text.size() <= kHeadLength ? std::string_view{} : text.substr(kHeadLength);
}

std::string_view TrimLineEnd(std::string_view line) {
    // The line feed has to go first, since in CR LF the carriage return becomes the last character
    // only afterwards. At most one of each is removed.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::string_view TrimLeadingBlanks(std::string_view line) {
    std::size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : line.substr(first);
}

ReplyKind ReplyKindOf(std::string_view line) {
    if (line.empty()) return ReplyKind::Unknown;
    switch (line[0]) {
    case 'a': return ReplyKind::Answer;
    case 'o': return ReplyKind::Done;
    case 'q': return ReplyKind::Accepted;
    case 'n': return ReplyKind::Refused;
    case 's': return ReplyKind::Status;
    case 'x': return ReplyKind::Continue;
    default: return ReplyKind::Unknown;
    }
}

std::optional<Reply> ParseReply(std::string_view line) {
    line = TrimLineEnd(line);
    // The length is checked after trimming, so "oAB\r\n" is rejected although it has five
    // characters. Leading blanks are not dropped here, unlike in the matching functions.
    if (line.size() < kHeadLength) return std::nullopt;
    return Reply{ReplyKindOf(line), CodeOf(line), ArgumentsOf(line)};
}

std::string MakeReplyLine(ReplyKind kind, std::string_view code, std::string_view data) {
    std::string line(1, static_cast<char>(kind));
    line.append(code).append(data).append(kLineEnd);
    return line;
}

bool IsSameOperation(std::string_view command, std::string_view reply) {
    reply = TrimLeadingBlanks(reply);
    if (command.size() <= kCodeLength || reply.size() <= kCodeLength) return false;
    return command.substr(1, kCodeLength) == reply.substr(1, kCodeLength);
}

bool RepliesTo(std::string_view command, std::string_view reply) {
    if (!IsSameOperation(command, reply)) return false;
    reply = TrimLeadingBlanks(reply);
    // The relay's code alone is enough for replies other than 'o', such as a refusal of the relay
    // itself. A done reply is compared further: "cTRN3:rSPR" accepts "oTRN3:aSPR100" but not
    // "oTRN3:aOFR5", because the inner codes differ.
    if (!ParseRelay(command) || ReplyKindOf(reply) != ReplyKind::Done) return true;
    constexpr std::size_t kInner = kHeadLength + 2;
    if (reply.size() < kInner) return false;
    return IsSameOperation(command.substr(kInner), reply.substr(kInner));
}

std::optional<Relay> ParseRelay(std::string_view text) {
    constexpr std::size_t kInner = kHeadLength + 2;
    // The kind letter is not looked at, so commands and done replies both parse. "cTRN3:" is
    // accepted with an empty inner text.
    if (text.size() < kInner || CodeOf(text) != kRelayCode) return std::nullopt;
    char port = text[kHeadLength];
    if (port < '0' || port > '9' || text[kHeadLength + 1] != ':') return std::nullopt;
    return Relay{port - '0', text.substr(kInner)};
}

std::string MakeRelayCommand(int port, std::string_view innerCommand) {
    std::string text = MakeCommand(CommandKind::Command, kRelayCode);
    // The port must be 0 to 9, as it is written as one character: 10 would give ':', which
    // ParseRelay refuses.
    text.append(1, static_cast<char>('0' + port)).append(1, ':').append(innerCommand);
    return text;
}

std::string MakeRelayReply(int port, std::string_view innerReplyLine) {
    // Put together by hand because MakeReplyLine would add a second line end after the one the
    // inner line brings.
    std::string line(1, static_cast<char>(ReplyKind::Done));
    line.append(kRelayCode).append(1, static_cast<char>('0' + port)).append(1, ':').append(innerReplyLine);
    return line;
}

std::span<const RefusalRow> RefusalTable() { return kRefusals; }

HRESULT RefusalError(std::string_view errorText) {
    errorText = TrimLeadingBlanks(errorText);
    unsigned value = 0;
    std::size_t digits = 0;
    for (char c : errorText) {
        int v = HexValue(c);
        if (v < 0) break;
        // Testing before the multiplication keeps value at five hexadecimal digits at most, so it
        // cannot overflow. Leading zeros do no harm: "00A" still finds the row for 0xA, while "1A"
        // is 26 and matches none.
        ++digits;
        // A number too large to be any listed one stays "other error".
        if (value > 0xFFFF) return ORVEKQM_ERROR_DEVICE;
        value = value * 16 + static_cast<unsigned>(v);
    }
    if (digits == 0) return ORVEKQM_ERROR_DEVICE;
    for (const RefusalRow& row : kRefusals)
        if (row.value == value) return row.error;
    return ORVEKQM_ERROR_DEVICE;
}

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Where a password code ("PWA" or "PWB", in any letter case) starts in
// `text` at `from` or later.
std::size_t FindPasswordCode(std::string_view text, std::size_t from) {
    // Adding to at, instead of subtracting from the size, avoids wrapping when the text is shorter
    // than three characters.
    for (std::size_t at = from; at + 3 <= text.size(); ++at)
        if (Upper(text[at]) == 'P' && Upper(text[at + 1]) == 'W' &&
            (Upper(text[at + 2]) == 'A' || Upper(text[at + 2]) == 'B'))
            return at;
    return std::string_view::npos;
}

// Where the command that holds the code at `at` ends, the password with it:
// the end of the text, short of the line end that closes it. A log line
// quotes a command in brackets ("SEND[...]", "[...]<1>") and goes on after
// the quote, and the password may hold ']' itself: in a `quoting` text a code
// inside an open bracket runs to the text's last ']'.
std::size_t EndOfCommand(std::string_view text, std::size_t at, bool quoting) {
    if (quoting) {
        // A positive count means more brackets were opened than closed before the code, so the
        // code lies inside a quote. Without a ']' after it, the end of the text applies as for an
        // unquoted command.
        long open = 0;
        for (std::size_t i = 0; i < at; ++i) open += text[i] == '[' ? 1 : text[i] == ']' ? -1 : 0;
        const std::size_t close = text.rfind(']');
        if (open > 0 && close != std::string_view::npos && close > at) return close;
    }
    std::size_t end = text.size();
    while (end > at && (text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
    return end;
}

// Leaves the password out of `text`, which is not yet escaped for the log.
void LeavePasswordOut(std::string& text, bool quoting) {
    // Each round resumes at begin, which is past the code just handled, so the loop ends and later
    // codes in the same text are found too.
    for (std::size_t at = FindPasswordCode(text, 0); at != std::string::npos; at = FindPasswordCode(text, at)) {
        std::size_t begin = at + 3;
        // "cPWA1secret" becomes "cPWA1". After "PWB" there is no mode digit, so a digit there
        // belongs to the password and goes with it.
        if (Upper(text[at + 2]) == 'A') {
            // A set keeps its mode digit, and the blanks a person typed before it.
            std::size_t digit = text.find_first_not_of(" \t", begin);
            if (digit != std::string::npos && text[digit] >= '0' && text[digit] <= '9') begin = digit + 1;
        }
        // With quoting, "SEND[cPWA1ab]c]<1>" becomes "SEND[cPWA1]<1>": the last ']' ends the
        // password, not the first.
        const std::size_t end = EndOfCommand(text, at, quoting);
        if (end > begin) text.erase(begin, end - begin);
        at = begin;
    }
}

}  // namespace

std::string WithoutPassword(std::string_view text) {
    std::string out(text);
    // Brackets mean nothing here: "SEND[cPWA1ab]<1>" is cut to "SEND[cPWA1".
    LeavePasswordOut(out, false);
    return out;
}

void AppendOneLogLine(std::string& out, std::string_view text) {
    // The password is left out before the line ends are escaped: a line end
    // is where an unquoted command ends.
    std::string masked;
    // The text is copied only when it holds a code. The copy is declared outside this block
    // because the view points into it during the loop below.
    if (FindPasswordCode(text, 0) != std::string_view::npos) {
        masked = text;
        LeavePasswordOut(masked, true);
        text = masked;
    }
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
}

std::string OneLogLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendOneLogLine(out, text);
    return out;
}

}  // namespace qm::cmdlang
