#pragma once
// A check box bound to a parameter object: checked as its VT_I4 value, and
// a click writes the check state back (while auto-apply is on).
#include "setupcontrol/wizard/ParamControl.h"

class CParamCheckBox : public CParamControl<CButton> {
public:
    HRESULT ShowValue() override;
    HRESULT WriteValue();

protected:
    // A click writes the value; the parent still hears it.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
