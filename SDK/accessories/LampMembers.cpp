/*
 * Constant tables that give a lamp's parameter members their starting values, bounds, steps and
 * forwarding flags.
 */
#include "SDK/accessories/LampMembers.h"

#include "SDK/accessories/AccessoryMemberInfo.h"

namespace qm::lamp {

using namespace qm::sdk;

const ScopeMemberRanges kScopeRanges = {
    {10, 10, 120, 1},        // Value
    {10, -99999, 99999, 1},  // LowerLimit
    {120, -99999, 99999, 1}, // UpperLimit
    {10, -99999, 99999, 1},  // ValuePerUnit
};

const QelParamInfo kIsOnInfo = MemberInfo("IsOn", 0xCB, kMemberForwarded);
const QelParamInfo kVoltageInfo = MemberInfo("Voltage", 0xDD, kMemberForwarded);
// Matches Value's row in tenths of a volt: 10 to 120 is 1.0 to 12.0 V, and step 1 is 0.1 V.
const QelRangeInfo<double> kVoltageRange{1.0, 1.0, 12.0, 0.1};
const QelParamInfo kLampTypeInfo = MemberInfo("LampType", 0xE9, kMemberReadOnly);

}  // namespace qm::lamp
