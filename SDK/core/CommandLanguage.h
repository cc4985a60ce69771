#pragma once
// The controller command language, as pure functions: framing of commands
// and reply lines, matching a reply to its command (also through the "cTRN"
// relay), the refusal digits with the error codes they stand for, and what a
// log may show of a command or reply. The SDK's command engine, the autofocus
// console and the emulated controller all speak through this one unit;
// nothing here does I/O.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "SDK/core/OrvekQmTypes.h"
#include "platform/base/Types.h"

namespace qm::cmdlang {

// Kind letter of a command (position 0).
enum class CommandKind : char {
    Command = 'c',     // answered by 'o'
    Overlapped = 'f',  // answered by 'q' at acceptance, 'o' at completion
    Read = 'r',        // answered by 'a'
};

// Kind letter of a reply line (position 0).
enum class ReplyKind : char {
    Answer = 'a',
    Done = 'o',
    Accepted = 'q',
    Refused = 'n',
    Status = 's',
    Continue = 'x',
    Unknown = '?',  // any other first character
};

inline constexpr std::size_t kCodeLength = 3;
inline constexpr std::size_t kHeadLength = 1 + kCodeLength;  // kind letter + code
inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr std::string_view kRelayCode = "TRN";

// --- Commands -------------------------------------------------------------

// The kind of a command; nullopt when its first character is no kind letter.
std::optional<CommandKind> CommandKindOf(std::string_view command);

// A well-formed command: a kind letter, a code of three upper-case letters or
// digits, then printable ASCII arguments (no line end).
bool IsWellFormedCommand(std::string_view command);

// Kind letter + code + arguments.
std::string MakeCommand(CommandKind kind, std::string_view code, std::string_view arguments = {});

// Characters 1 to 3 of a command or reply line; empty when it has fewer than
// four characters.
std::string_view CodeOf(std::string_view text);

// Characters from position 4 (the arguments of a command, the data of a reply).
std::string_view ArgumentsOf(std::string_view text);

// --- Reply lines ----------------------------------------------------------

// The line without its trailing line feed and then carriage return.
std::string_view TrimLineEnd(std::string_view line);

// The line without its leading blanks.
std::string_view TrimLeadingBlanks(std::string_view line);

// The kind of a reply line by its first character.
ReplyKind ReplyKindOf(std::string_view line);

// A reply line with its line end removed, taken apart. Nullopt when fewer
// than four characters remain.
struct Reply {
    ReplyKind kind;
    std::string_view code;
    std::string_view data;  // from position 4; a refusal's error text
};
std::optional<Reply> ParseReply(std::string_view line);

// Kind letter + code + data + CR LF.
std::string MakeReplyLine(ReplyKind kind, std::string_view code, std::string_view data = {});

// --- Matching -------------------------------------------------------------

// Leading blanks of the reply dropped, both longer than three characters and
// characters 1 to 3 equal; kind letters are not compared.
bool IsSameOperation(std::string_view command, std::string_view reply);

// Whether the reply line belongs to the command: IsSameOperation, and for a
// relayed command an 'o' reply must also carry the answer of the inner command.
bool RepliesTo(std::string_view command, std::string_view reply);

// --- Relay ----------------------------------------------------------------

// "cTRN<port>:<inner>" and "oTRN<port>:<inner reply>" taken apart.
struct Relay {
    int port;                // 0-9
    std::string_view inner;  // from position 6
};
// Nullopt unless the text has the relay code, a port digit and a colon.
std::optional<Relay> ParseRelay(std::string_view text);

std::string MakeRelayCommand(int port, std::string_view innerCommand);
// The relay's done line carrying an inner reply line (which keeps its line end).
std::string MakeRelayReply(int port, std::string_view innerReplyLine);

// --- Refusals -------------------------------------------------------------

struct RefusalRow {
    unsigned value;  // the refusal's error number
    char digit;      // how the controller writes it
    const char* meaning;
    HRESULT error;
};

// Every refusal number the SDK tells apart; any other maps to ORVEKQM_ERROR_DEVICE.
std::span<const RefusalRow> RefusalTable();

// The error a refusal stands for, from the reply's text at position 4 read as
// a hexadecimal number: a listed number gives its error, any other number,
// or no number at all, ORVEKQM_ERROR_DEVICE.
HRESULT RefusalError(std::string_view errorText);

// --- Logs -----------------------------------------------------------------

// The text without the controller's password. It travels after the code
// "PWA" and the mode digit "1" of a set, and after the code "PWB" of the
// answer to a read; the code is found in any letter case, behind any kind
// letter and wherever a text holds it (a relayed "cTRN3:" form). All that
// follows it is left out, but for a set's blanks and mode digit and the line
// end that closes the text.
std::string WithoutPassword(std::string_view text);

// The text as one log line: CR and LF become the two characters "\r" and
// "\n", so a logged text cannot start a line of its own; the password is left
// out as above, except that a log line may quote the command in brackets and
// go on after the quote: a code inside an open bracket is left out up to the
// text's last ']' (the password may hold ']' itself), what follows stays.
std::string OneLogLine(std::string_view text);
// The same appended to `out` (the password is looked for in `text` alone).
void AppendOneLogLine(std::string& out, std::string_view text);

}  // namespace qm::cmdlang
