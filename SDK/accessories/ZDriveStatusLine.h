#pragma once
// The value lines the Z drive follows while it is mounted, taken apart:
// which of its lines it is and the value it carries, already in the member's terms (the autofocus
// mode one up, over and under focus swapped, the offset mode as 0 or 1, the
// offset as a signed number).
#include <string_view>

#include "platform/base/Types.h"

namespace qm::zdrive {

enum class StatusKind {
    None,               // not a value line of the Z drive
    Position,           // pulses
    Limit,              // EnumLimitation
    AfMode,             // EnumAf
    AfRun,              // read and ignored
    AfSearch,           // EnumStatus
    AfStatus,           // EnumAfStatus
    NosepiecePosition,  // the nosepiece's position
    AfOffset,
    AfOffsetMode,       // EnumStatus
    AfSearchMode,       // EnumSearchMode
};

struct StatusLine {
    StatusKind kind = StatusKind::None;
    LONG value = 0;
};

// The first of the value lines found in the order the drive checks them (the
// mount lines are the accessory framework's). A keyword counts anywhere in the
// line; the value is the number in the line's last characters (seven for the
// position, six for the offset, one for the others).
StatusLine ParseStatusLine(std::string_view line);

}  // namespace qm::zdrive
