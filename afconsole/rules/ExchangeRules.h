#pragma once
// The console's exchange rules as pure functions over the command language:
// which text goes out for a connection kind, whether a line read answers the
// command sent, what the status line says about a reply, and how a reply is
// taken apart for the dispatcher. Nothing here does I/O.
#include <string>
#include <string_view>

namespace qm::console {

// m_nConnectKind: how the console reaches the autofocus unit.
inline constexpr int kConnectUnknown = 0;
inline constexpr int kConnectDirect = 1;
inline constexpr int kConnectController = 2;

// The port of the controller the autofocus unit sits behind.
inline constexpr int kAutofocusPort = 3;

// Whether the controller answers this command itself instead of relaying it
// to the unit: the heads it keeps, and the recipe selections "cI2S19"/"cI2S20".
bool IsKeptByController(std::string_view command);

// The text to send for the connection kind: unchanged for a direct or
// unknown connection; through the controller the kept commands unchanged,
// "cOBS<d>" as "cMCC<d>" (3 becomes 4), everything else relayed to port 3.
std::string RouteCommand(int connectKind, std::string_view command);

// Whether a line read answers the command sent. Status and continue lines,
// lines of another command (a late answer of an earlier exchange) and a line
// cut short (no line end) are skipped; a relayed command takes the relay's
// answer only when it carries the inner command's code; an 'f' command ends
// with its acceptance, so a completion line is the late one of an earlier.
bool AnswersCommand(std::string_view command, std::string_view line);

// The status-line text for a reply to the command, `responseMs` filled in
// where the text carries the response time.
std::u16string ClassifyReplyText(std::string_view reply, std::string_view command, long responseMs);

// A reply taken apart for the dispatcher: the line end, leading blanks and
// the relay header "oTRN3:" dropped, as AnswersCommand reads the line; the
// head (first four characters) and the data.
struct FramedReply {
    std::string head;
    std::string data;
};
FramedReply FrameReply(std::string_view reply);

}  // namespace qm::console
