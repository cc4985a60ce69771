#pragma once
// A range member: a parameter member and its range policy in one object,
// built from a descriptor and its QelRangeInfo. Over LONG (VT_I4) and double
// (VT_R8).
#include <mutex>
#include <type_traits>

#include "SDK/core/QelParamImplRange.h"
#include "SDK/core/QelParamMember.h"

template <class T>
inline constexpr VARTYPE kQelRangeVarType = std::is_same_v<T, double> ? VARTYPE(VT_R8) : VARTYPE(VT_I4);

template <class T>
class CQelParMemRange : public CQelParamImplRange<T, kQelRangeVarType<T>>, public CQelParamMember {
    static_assert(std::is_same_v<T, LONG> || std::is_same_v<T, double>, "range members are over LONG or double");
    using Policy = CQelParamImplRange<T, kQelRangeVarType<T>>;

public:
    CQelParMemRange(IDispatch* owner, const QelParamInfo& info, const QelRangeInfo<T>& range)
        : Policy(range.Lower, range.Upper, range.Step),
          CQelParamMember(owner, info, DefaultValue(range.Default), static_cast<Policy*>(this),
                          Limitation::Range) {
        if (info.Format == nullptr && range.Step == T(1)) SetDefaultFormat("%.0lf");
    }

    // Owner side: new bounds read from the device (the owner then fires
    // PropertiesChanged). Takes the member's value lock.
    void SetLimits(T lower, T upper) {
        std::lock_guard lock(m_valueLock);
        this->m_minimum = lower;
        this->m_maximum = upper;
    }
    // The same for the step.
    void SetStepSize(T step) {
        std::lock_guard lock(m_valueLock);
        this->m_step = step;
    }
    T StepSize() const {
        std::lock_guard lock(m_valueLock);
        return this->m_step;
    }
    void GetLimits(T& lower, T& upper) const {
        std::lock_guard lock(m_valueLock);
        lower = this->m_minimum;
        upper = this->m_maximum;
    }

    using CQelParamMember::AddRef;
    using CQelParamMember::QueryInterface;
    using CQelParamMember::Release;

private:
    static CComVariant DefaultValue(T value) { return CComVariant(value); }
};
