#pragma once
// The controller's preset table commands, shared by the presets object and
// the DIC prism: "rMPR%X:%X,%d,%d" reads and "cMPS%X:%X,%d,%d" writes one
// entry (unit, observation mode, objective position, operation), units and
// modes in one upper-case hexadecimal digit. The reply to a read carries the
// value after its last comma. The DIC prism's calibration reference is the
// entry of unit A, mode 0, position 0, read with operation 6.
#include <optional>
#include <string>
#include <string_view>

#include "SDK/core/OrvekQmLib.h"

namespace qm::presets {

// Operations of "rMPR" and "cMPS".
enum PresetOperation : int {
    kMemorisedInitialize = 0,
    kMemorisedAdjust = 1,
    kMemorisedSet = 2,
    kUserInitialize = 3,
    kUserAdjust = 4,
    kUserSet = 5,
    kReferenceInitialize = 6,  // also the reference read
    kReferenceAdjust = 7,
    kReferenceSet = 8,
};
inline constexpr int kMemorisedRead = 0;
inline constexpr int kUserRead = 3;
inline constexpr int kReferenceRead = 6;

// The unit of the DIC prism's shift, which also holds the reference.
inline constexpr int kDicUnit = 0xA;
// The reference a controller starts with, in steps.
inline constexpr LONG kDefaultDicReference = 8286;

std::string PresetRead(int unit, int mode, long position, int operation);
std::string PresetSend(int unit, int mode, long position, int operation);
// A set operation with its value text: "cMPS%X:%X,%d,%d," and the text.
std::string PresetSendValue(int unit, int mode, long position, int operation, std::string_view value);

// The text after the reply's last comma; nullopt when the reply has no comma
// or ends in one.
std::optional<std::string> ValueAfterLastComma(std::string_view reply);

// The reference read ("rMPRA:0,0,6", pre-filled with "A:0,0,6,<prefill>" for
// the simulator). On success `reference` holds the number after the last
// comma (0 when there is none); a failed read is ORVEKQM_ERROR_BADRESPONSE
// and leaves `reference` 0.
HRESULT ReadDicReference(IDevice* device, LONG prefill, LONG& reference);

}  // namespace qm::presets
