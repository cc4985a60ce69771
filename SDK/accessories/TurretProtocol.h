#pragma once
// What the two turrets (nosepiece and filter-block cassette) and their
// elements say to the controller, apart from the objects: the interlock digit
// of moves and steps, the position range reply of "rIFB", the nosepiece
// control mode in its two digits, the stepping of a position with its wrap,
// the element code reply of "r?IR" and the custom slots of element codes.
#include <optional>
#include <string>

#include "SDK/core/OrvekQmTypes.h"

namespace qm::turret {

// Moves and steps carry 0 while the interlock is enabled and 1 while it is
// disabled; any other setting refuses the move (nullopt).
std::optional<int> InterlockDigit(LONG isInterlockEnabled);

// The numbers of a range reply ("1:1,5,1"): the text after its first two
// characters, split at commas, at most four numbers; the rest after the last
// comma counts as one more while fewer than four were taken. Returns how
// many were read into values[0..count).
int ParseRangeReply(const std::string& reply, LONG values[4]);

// The position after one step: forward past `upper` wraps to 1, backward
// below `lower` wraps to `upper`.
LONG StepPosition(LONG position, bool forward, LONG lower, LONG upper);

// The nosepiece control mode and its Z-limit and skip digits.
struct ControlDigits {
    int zLimit;
    int skip;
};
// The digits a stored mode stands for (anything unknown: both 0).
ControlDigits DigitsOfControl(LONG mode);
// The mode of two digits; nullopt for digits other than 0 and 1.
std::optional<EnumNosepieceControl> ControlOfDigits(int zLimit, int skip);

// The code in an element code reply ("%d:%03d", position and code): the
// number after the first two characters; nullopt for a reply of two
// characters or fewer.
std::optional<LONG> ElementCodeOfReply(const std::string& reply);

// Custom element codes: database codes 241 to 249 and turret codes 9 to 17
// are custom slots 1 to 9.
inline constexpr LONG kFirstCustomDbCode = 241;
inline constexpr LONG kFirstCustomTurretCode = 9;
inline constexpr LONG kCustomSlots = 9;
inline constexpr LONG kLargestCode = 249;
inline bool IsCustomCode(LONG code, LONG firstCustom) { return code >= firstCustom && code < firstCustom + kCustomSlots; }

}  // namespace qm::turret
