#include "SDK/accessories/ScopeAccessoryMembers.h"

#include "SDK/core/QelParamEnumTables.h"

// Value forwards gets and puts; the limits and the mount state are stored by
// the accessory itself and only read through the owner.
const QelParamInfo kScopeValueInfo = {"Value", nullptr, 0.0, 1.0, nullptr, 0xC1, 0x18000, nullptr};
const QelParamInfo kScopeLowerLimitInfo = {"LowerLimit", nullptr, 0.0, 1.0, nullptr, 0xC3, 0x10010, nullptr};
const QelParamInfo kScopeUpperLimitInfo = {"UpperLimit", nullptr, 0.0, 1.0, nullptr, 0xC5, 0x10010, nullptr};
const QelParamInfo kScopeValuePerUnitInfo = {"ValuePerUnit", nullptr, 0.0, 1.0, nullptr, 0xC7, 0x10010, nullptr};
const QelParamInfo kScopeIsMountedInfo = {"IsMounted", nullptr, 0.0, 1.0, nullptr, 0xC9, 0x10010, nullptr};

CScopeAccessoryMembers::CScopeAccessoryMembers(IDispatch* owner, const ScopeMemberRanges& ranges)
    : m_Value(owner, kScopeValueInfo, ranges.value),
      m_LowerLimit(owner, kScopeLowerLimitInfo, ranges.lowerLimit),
      m_UpperLimit(owner, kScopeUpperLimitInfo, ranges.upperLimit),
      m_ValuePerUnit(owner, kScopeValuePerUnitInfo, ranges.valuePerUnit),
      m_IsMounted(owner, kScopeIsMountedInfo, kEnumStatusMountedItems) {}
