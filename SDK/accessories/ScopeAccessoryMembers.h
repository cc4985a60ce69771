#pragma once
// The parameter members every accessory publishes through IScopeAccessory,
// built from their descriptors with the class's own ranges: Value (its gets
// and puts forwarded to _Value), the read-only LowerLimit, UpperLimit and
// ValuePerUnit, and IsMounted over EnumStatus. A class declares them before
// its own members:
//
//   CScopeAccessoryMembers m_scope{this, kZDriveRanges};
//   CQelParMemRange<double> m_Position{this, kPositionInfo, kPositionRange};
#include "SDK/core/OrvekQmTypes.h"
#include "SDK/core/QelParMemEnum.h"
#include "SDK/core/QelParMemRange.h"

extern const QelParamInfo kScopeValueInfo;
extern const QelParamInfo kScopeLowerLimitInfo;
extern const QelParamInfo kScopeUpperLimitInfo;
extern const QelParamInfo kScopeValuePerUnitInfo;
extern const QelParamInfo kScopeIsMountedInfo;

struct ScopeMemberRanges {
    QelRangeInfo<LONG> value;
    QelRangeInfo<LONG> lowerLimit;
    QelRangeInfo<LONG> upperLimit;
    QelRangeInfo<LONG> valuePerUnit;
};

class CScopeAccessoryMembers {
public:
    // owner: the class's dual interface, to which the members forward.
    CScopeAccessoryMembers(IDispatch* owner, const ScopeMemberRanges& ranges);

    CQelParMemRange<LONG> m_Value;
    CQelParMemRange<LONG> m_LowerLimit;
    CQelParMemRange<LONG> m_UpperLimit;
    CQelParMemRange<LONG> m_ValuePerUnit;
    CQelParMemTypedEnum<EnumStatus> m_IsMounted;
};
