#pragma once
// The device command engine's protocol decisions, as pure functions: how a
// client's text becomes the command that is sent (kind letter, controller-type
// rewrites, commits held back), what of it the device log may show, the
// pseudo commands answered without the controller, and the conversion of an
// autofocus controller's objective answer. Nothing here does I/O.
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

namespace qm::engine {

// Controller types with their own dialects.
inline constexpr LONG kXepoController = 2;
inline constexpr LONG kAutofocusController = 3;
inline constexpr LONG kType4Controller = 4;
// Below this firmware an XEPO controller keeps its lamp kinds in the SDK.
inline constexpr LONG kXepoLampFirmware = 320;

// A text sent with SendStringData keeps a leading 'c', 'r', 's' or 'f'; any
// other non-empty text gets 'f' in front when `overlapped`, else 'c'.
std::string WithSendKind(std::string text, bool overlapped);

// A text read with GetStringData keeps a leading 'c', 'f' or 'r'; any other
// gets 'r' in front.
std::string WithReadKind(std::string text);

// Commits as the controller type wants them: type 4 takes "cDEC" texts of
// exactly 7 characters with a trailing "0"; types 5 to 7 know "cUPD" only.
std::string RewriteCommit(std::string text, LONG controllerType);

// A commit ("cDEC" or "cUPD") that the enable-commit flag holds back.
bool IsCommit(std::string_view text);

// Reads as the controller type wants them. An autofocus controller answers
// objective codes through "rMGS" (the objective's digit is kept for the
// answer); types 5 to 7 read their version with "rVER".
struct ReadRewrite {
    std::string text;
    std::optional<int> objective;  // set when "rOIR<n>" became "rMGS"
};
ReadRewrite RewriteRead(std::string text, LONG controllerType);

// The "rMGS" answer as the "rOIR<n>" caller expects it: "%d:%d" with n and
// field n of the comma-separated answer (the first for 0 and 1), offset by
// (objectiveOffset - 1) when both are non-zero. Nullopt when the answer has
// no such field or the field is no decimal number.
std::optional<std::string> ObjectiveAnswer(std::string_view answer, int objective, LONG objectiveOffset);

// What the device log may show of a command: nothing of a password
// (cmdlang::WithoutPassword).
std::string LoggedCommand(std::string_view text);
// Whether the replies of this command carry the password ("rPWB"): then they
// are logged with their first four characters only.
bool HidesReplyData(std::string_view text);

// The pseudo commands of GetLongData, in the order they are tested.
enum class PseudoCommand { None, DeviceStatusRead, DeviceIndex, FirmwareVersion, StatusByte };
struct PseudoRequest {
    PseudoCommand kind = PseudoCommand::None;
    // DeviceStatusRead: the number in the last four characters; StatusByte:
    // the number in the last two characters (-1 when they are no number).
    int position = -1;
};
PseudoRequest ParsePseudoCommand(std::string_view text);

// SendLongData's "SET_ENABLE_DEC" (its first 14 characters).
bool IsEnableCommitCommand(std::string_view text);
// SendStringData's "xLOG".
bool IsLogCommand(std::string_view text);

// The lamp kinds an old XEPO controller's "cLRJ<epi><dia>" commits. A digit
// other than 0 or 1 leaves that setting as it was.
struct LampCommit {
    std::optional<LONG> epi;
    std::optional<LONG> dia;
};
bool IsLampCommit(std::string_view text, LONG controllerType, LONG firmwareVersion);
LampCommit ParseLampCommit(std::string_view text);

// The status line a lamp kind of the status block stands for after a lamp
// commit: kinds 1 and 2 become 7 and 8 when the block's flag for that lamp is
// set; other kinds fire nothing (empty).
std::string LampMountedLine(bool epi, BYTE kind, bool kindFlag);

}  // namespace qm::engine
