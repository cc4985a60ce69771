#include "SDK/accessories/ZDriveStatusLine.h"

#include <string>

#include "SDK/accessories/DeviceCalls.h"
#include "SDK/accessories/ZDriveProtocol.h"

namespace qm::zdrive {

namespace {

struct LineRow {
    std::string_view keyword;
    StatusKind kind;
    std::size_t width;  // characters of the value at the end of the line
};

// In the order the drive checks them: the first keyword found decides.
constexpr LineRow kValueLines[] = {
    {"DEVICE VALUE: ZDRIVE POSITION", StatusKind::Position, 7},
    {"DEVICE VALUE: ZDRIVE LIMIT", StatusKind::Limit, 1},
    {"DEVICE VALUE: ZDRIVE AF_MODE", StatusKind::AfMode, 1},
    {"DEVICE VALUE: ZDRIVE AF_RUN", StatusKind::AfRun, 1},
    {"DEVICE VALUE: ZDRIVE AF_SEARCH", StatusKind::AfSearch, 1},
    {"DEVICE VALUE: ZDRIVE AF_STATUS", StatusKind::AfStatus, 1},
    {"DEVICE VALUE: NOSEPIECE POSITION", StatusKind::NosepiecePosition, 1},
    {"DEVICE VALUE: ZDRIVE AF_OFFSET", StatusKind::AfOffset, 6},
    {"DEVICE VALUE: ZDRIVE AF_OFTMODE", StatusKind::AfOffsetMode, 1},
    {"DEVICE VALUE: ZDRIVE AF_SRHMODE", StatusKind::AfSearchMode, 1},
};

LONG LastNumber(std::string_view line, std::size_t width) {
    return static_cast<LONG>(sdk::NumberAtEnd(std::string(line), width));
}

// What the member stores for the value a line carries.
LONG MemberValue(StatusKind kind, LONG value) {
    switch (kind) {
        case StatusKind::AfMode:
            return value + 1;  // 0 wait, 1 running
        case StatusKind::AfStatus:
            return value == 2 ? 3 : value == 3 ? 2 : value;
        case StatusKind::AfOffsetMode:
            return value != 0 ? 1 : 0;  // the controller reports its bit unshifted (2)
        case StatusKind::AfOffset:
            // Sixteen bits as the block carries them; negative offsets in two's complement.
            return value >= 0x8000 && value <= 0xFFFF ? value - 0x10000 : value;
        default:
            return value;
    }
}

}  // namespace

StatusLine ParseStatusLine(std::string_view line) {
    for (const LineRow& row : kValueLines)
        if (line.find(row.keyword) != std::string_view::npos)
            return {row.kind, MemberValue(row.kind, LastNumber(line, row.width))};
    return {};
}

}  // namespace qm::zdrive
