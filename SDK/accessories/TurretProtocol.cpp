/*
 * Translates between turret settings and the digits and replies of the controller, without state
 * or device access, so each function depends on its arguments alone.
 */
#include "SDK/accessories/TurretProtocol.h"

#include "SDK/accessories/DeviceCalls.h"

namespace qm::turret {

std::optional<int> InterlockDigit(LONG isInterlockEnabled) {
    if (isInterlockEnabled == StatusTrue) return 0;
    if (isInterlockEnabled == StatusFalse) return 1;
    return std::nullopt;
}

int ParseRangeReply(const std::string& reply, LONG values[4]) {
    if (reply.size() < 2) return 0;
    const std::string rest = reply.substr(2);
    int count = 0;
    std::size_t start = 0;
    while (count < 4) {
        const std::size_t comma = rest.find(',', start);
        if (comma == std::string::npos) break;
        // For "1:1,5,1" the text split is "1,5,1": the loop takes 1 and 5 at the two commas, the
        // line after it takes the last 1, and 3 is returned. With four commas the loop fills all
        // four values and the remainder is dropped.
        values[count++] = sdk::NumberAt(rest.substr(start, comma - start), 0);
        start = comma + 1;
    }
    // What follows the last comma; a reply without any comma has no numbers.
    if (count > 0 && count < 4) values[count++] = sdk::NumberAt(rest, start);
    return count;
}

LONG StepPosition(LONG position, bool forward, LONG lower, LONG upper) {
    // With limits 1 and 5, a forward step from 5 gives 1 and a backward step from 1 gives 5.
    if (forward) return position + 1 > upper ? 1 : position + 1;
    return position - 1 < lower ? upper : position - 1;
}

ControlDigits DigitsOfControl(LONG mode) {
    switch (mode) {
    case ZLimit: return {1, 0};
    case Skip: return {0, 1};
    case ZLimitAndSkip: return {1, 1};
    default: return {0, 0};
    }
}

std::optional<EnumNosepieceControl> ControlOfDigits(int zLimit, int skip) {
    if (zLimit == 0 && skip == 0) return NosepieceControlNone;
    if (zLimit == 1 && skip == 0) return ZLimit;
    if (zLimit == 0 && skip == 1) return Skip;
    if (zLimit == 1 && skip == 1) return ZLimitAndSkip;
    return std::nullopt;
}

std::optional<LONG> ElementCodeOfReply(const std::string& reply) {
    if (reply.size() <= 2) return std::nullopt;
    return sdk::NumberAt(reply, 2);
}

}  // namespace qm::turret
