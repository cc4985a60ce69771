#pragma once
// The parameter members both turrets publish beyond the five of every
// accessory: Position (the same position as Value) and IsInterlockEnabled
// (the local setting that decides the interlock digit of later moves).
#include "SDK/accessories/ScopeAccessoryMembers.h"
#include "SDK/core/QelParMemEnum.h"
#include "SDK/core/QelParMemRange.h"

extern const QelParamInfo kNosepieceControlInfo;

// A turret of `positions` positions (Value and Position 1 to positions).
ScopeMemberRanges TurretScopeRanges(LONG positions);

class CTurretMembers {
public:
    CTurretMembers(IDispatch* owner, LONG positions);

    CQelParMemRange<LONG> m_Position;
    CQelParMemTypedEnum<EnumStatus> m_IsInterlockEnabled;
};
