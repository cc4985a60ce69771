#pragma once
// How an accessory works with its parameter members from the owner's side:
// hands one out as a VARIANT property, reads and stores its cached value,
// and moves a range member's limits.
#include "SDK/core/QelParMemRange.h"
#include "SDK/core/QelParamMember.h"

namespace qm::sdk {

// The member as the VT_DISPATCH result of a VARIANT property (one reference,
// taken by QueryInterface); that call's result.
HRESULT MemberAsVariant(CQelParamMember& member, VARIANT* pVal);

// The cached value as a 32-bit integer or a double (0 when it holds neither
// and cannot be converted).
LONG CachedLong(const CQelParamMember& member);
double CachedDouble(const CQelParamMember& member);

// Stores a new cached value, firing ValueChanged when `fire`.
void StoreLong(CQelParamMember& member, LONG value, bool fire);
void StoreDouble(CQelParamMember& member, double value, bool fire);

// New limits of a range member; true when they differ from the old ones (the
// caller then fires PropertiesChanged once on each member that follows them).
template <class T>
bool ChangeLimits(CQelParMemRange<T>& member, T lower, T upper) {
    T oldLower{}, oldUpper{};
    member.GetLimits(oldLower, oldUpper);
    if (oldLower == lower && oldUpper == upper) return false;
    member.SetLimits(lower, upper);
    return true;
}

// The same for the step.
template <class T>
bool ChangeStep(CQelParMemRange<T>& member, T step) {
    if (member.StepSize() == step) return false;
    member.SetStepSize(step);
    return true;
}

}  // namespace qm::sdk
