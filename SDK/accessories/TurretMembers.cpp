/*
 * Supplies the parameter descriptors and ranges from which a turret's published members are built,
 * with the number of positions as the one variable.
 */
#include "SDK/accessories/TurretMembers.h"

#include "SDK/core/QelParamEnumTables.h"

namespace {

const QelParamInfo kPositionInfo = {"Position", nullptr, 0.0, 1.0, nullptr, 0xCB, 0x18000, nullptr};
const QelParamInfo kIsInterlockEnabledInfo = {"IsInterlockEnabled", nullptr, 0.0, 1.0, nullptr, 0xDF, 0x18000, nullptr};

}  // namespace

// Two more bits of the flag word ride along; nothing reads them.
const QelParamInfo kNosepieceControlInfo = {"NosepieceControl", nullptr, 0.0, 1.0, nullptr, 0xDD, 0x158000, nullptr};

// For five positions, Value's row becomes {1, 1, 5, 1} and UpperLimit's {5, 1, 100, 1}; the limit
// rows keep 100 as their bound whatever the turret.
ScopeMemberRanges TurretScopeRanges(LONG positions) {
    return {
        {1, 1, positions, 1},    // Value
        {1, 1, 100, 1},          // LowerLimit
        {positions, 1, 100, 1},  // UpperLimit
        {1, 1, 1, 1},            // ValuePerUnit
    };
}

CTurretMembers::CTurretMembers(IDispatch* owner, LONG positions)
    : m_Position(owner, kPositionInfo, QelRangeInfo<LONG>{0, 1, positions, 1}),
      m_IsInterlockEnabled(owner, kIsInterlockEnabledInfo, kEnumStatusInterlockItems) {}
