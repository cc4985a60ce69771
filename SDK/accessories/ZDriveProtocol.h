#pragma once
// What the Z drive says to the controller and how it reads the answers:
// command texts, the simulator's pre-filled replies, reply parsers and the
// code mappings. Pure functions; CZDrive does the talking.
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

namespace qm::zdrive {

// Reads (through GetStringData or GetLongData).
inline constexpr const char* kReadPosition = "rSPR";
inline constexpr const char* kMountProbe = "rIFA8";
inline constexpr const char* kRangeProbe = "rIFB8";
inline constexpr const char* kReadSoftwareLimits = "rFLR8";
inline constexpr const char* kReadAfMode = "rAFR";
inline constexpr const char* kReadAfStatus = "rAFS";
inline constexpr const char* kReadAfOffset = "rOFR";
inline constexpr const char* kReadAfOffsetMode = "rOMY";
inline constexpr const char* kReadOffsetValues = "rSVC";
inline constexpr const char* kReadNosepiecePosition = "rRAR";

// Commands (through SendStringData or, with a number, SendLongData).
inline constexpr const char* kAbort = "cZST";
inline constexpr const char* kStopAf = "cGST";
inline constexpr const char* kSetAfMode = "cAFG";
inline constexpr const char* kSetAfOffset = "cOFS";
inline constexpr const char* kSetAfOffsetMode = "cOMS";

// The simulator's answer to the range probe (the default travel and step).
inline constexpr const char* kRangePrefill = "8:  -20000,  380000,       1";
// Message box texts (filled with the reply) and their caption.
inline constexpr const char* kRangeErrorText = "rIFB8 command error [%s]";
inline constexpr const char* kLimitsErrorText = "rFLR8 parse error [%s]";
inline constexpr const char* kAlertCaption = "Alert";

// The position of the focus digit in the simulated composition.
inline constexpr int kSimulationDigitPosition = 5;
// Distance of a Z escape in micrometres; times ValuePerUnit in pulses.
inline constexpr LONG kEscapeMicrometres = 10000;

// The default limits of the drive, in pulses.
inline constexpr LONG kDefaultLowerLimit = -20000;
inline constexpr LONG kDefaultUpperLimit = 380000;

// The speed code of a move: the speed when it is 0 to 7, else 1.
LONG MoveSpeedCode(LONG speed);

// The bare move codes "ZMA%8d,%d" (absolute) and "ZMB%8d,%d" (relative); the
// device object adds the kind letter.
std::string AbsoluteMoveCommand(LONG target, LONG speedCode);
std::string RelativeMoveCommand(LONG distance, LONG speedCode);

// The software-limit commands: "cFLQ8:<op>" (lower) or "cFLP8:<op>" (upper);
// op 0 back to the default, 1 to the current position, 2 to the value given
// ("cFLQ8:2,%8d").
enum class LimitOp { Default = 0, Current = 1, Value = 2 };
std::string SoftwareLimitCommand(bool lower, LimitOp op, LONG value = 0);

// The bare autofocus search code "GSC%d".
std::string SearchCommand(LONG mode);

// Pre-filled replies for the simulator.
std::string MountPrefill(int simulationDigit);                  // "8:%d"
std::string SoftwareLimitsPrefill(LONG upper, LONG lower);      // "8:%8d,%8d"

// A decimal number read the run-time library's way: leading blanks, a sign,
// then digits up to the first other character; 0 when there are none.
LONG LeadingNumber(std::string_view text);

// The range probe's answer "8:<lower>,<upper>,<step>"; nullopt when its
// colon and two commas are not there in order.
struct TravelRange {
    LONG lower;
    LONG upper;
    LONG step;
};
std::optional<TravelRange> ParseTravelRange(std::string_view reply);

// The software limits' answer "8:<upper>,<lower>". TooShort for four
// characters or fewer, Unreadable (which the user is shown) when the first
// comma is missing or before index 2.
struct SoftwareLimits {
    enum class Outcome { Read, TooShort, Unreadable };
    Outcome outcome;
    LONG upper = 0;
    LONG lower = 0;
};
SoftwareLimits ParseSoftwareLimits(std::string_view reply);

// The offset values' answer "f0:f1,f2,f3,f4": offset mode f0, offset f2,
// offset range upper f3 and lower f4; nullopt when the five fields are not there.
struct OffsetValues {
    LONG mode;
    LONG offset;
    LONG upper;
    LONG lower;
};
std::optional<OffsetValues> ParseOffsetValues(std::string_view reply);

// The controller's autofocus status code as an EnumAfStatus: 1 just focus,
// 2 over focus (3), 3 under focus (2), 9 out of range, else unknown (-1).
LONG AfStatusOfCode(LONG code);
// The controller's autofocus mode (1 wait, 2 running) as an EnumAf; else -1.
LONG AfModeOfCode(LONG code);

// A position kept within the limits: above the upper gives the upper, else
// below the lower gives the lower.
LONG ClipToLimits(LONG value, LONG lower, LONG upper);

}  // namespace qm::zdrive
