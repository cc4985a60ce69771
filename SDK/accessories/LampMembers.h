#pragma once
// The descriptors of a lamp's parameter members: the ranges of the five every
// accessory has, for a halogen lamp in tenths of a volt, then the lamp's own
// IsOn, Voltage and LampType. Both lamps use them.
#include "SDK/accessories/ScopeAccessoryMembers.h"
#include "SDK/core/QelParamDescriptors.h"

namespace qm::lamp {

extern const ScopeMemberRanges kScopeRanges;
extern const QelParamInfo kIsOnInfo;
extern const QelParamInfo kVoltageInfo;
extern const QelRangeInfo<double> kVoltageRange;
extern const QelParamInfo kLampTypeInfo;

}  // namespace qm::lamp
