#pragma once
// The range policy of a parameter member: minimum, maximum and step of its
// value, clipping a new value into the range with rounding to the step, and
// the n-th value of the step grid. Called only by the parameter member, under
// its value lock.
#include "outside/QelParam2/QelParam2Interfaces.h"

// The parameter codes of ranges.
inline constexpr HRESULT QELPARAM_E_TOOMANYSTEPS = static_cast<HRESULT>(0xE0020007u);
inline constexpr HRESULT QELPARAM_E_ZEROSTEP = static_cast<HRESULT>(0xE002000Au);

struct IQelParameterRange {
    virtual ~IQelParameterRange() = default;
    // Step 0, minimum 0, maximum 100.
    virtual HRESULT Reset() = 0;
    // Gets write the policy's VARTYPE and the field; puts read the value part
    // of the VARIANT as the policy's type (the member converts first).
    virtual HRESULT get_Step(VARIANT* value) = 0;
    virtual HRESULT put_Step(VARIANT value) = 0;
    virtual HRESULT get_Minimum(VARIANT* value) = 0;
    virtual HRESULT put_Minimum(VARIANT value) = 0;
    virtual HRESULT get_Maximum(VARIANT* value) = 0;
    virtual HRESULT put_Maximum(VARIANT value) = 0;
    // The value in place; index (may be null) gets the grid index + 1.
    // S_OK, or QELPARAM_S_CLIPPED when the value was outside the range.
    virtual HRESULT Clip(VARIANT* value, LONG* index) = 0;
    virtual VARTYPE VarType() = 0;
    // The n-th (1-based) grid value: S_OK, QELPARAM_S_CLIPPED past either
    // end, QELPARAM_E_ZEROSTEP without a step.
    virtual HRESULT ValueAt(LONG n, VARIANT* value) = 0;
};

// A new policy with the reset values for a value of type vt, or null when
// there is none for that type.
IQelParameterRange* CreateQelParameterRange(VARTYPE vt);
