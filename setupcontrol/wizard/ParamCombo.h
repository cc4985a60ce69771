#pragma once
// A combo box bound to a parameter object. An enumeration parameter lists
// its choices (each with its value as item data; the value -1 is no choice
// and is left out) and selects the one of the value; any other parameter
// shows its value's text. A selection, or Tab or Enter, writes the value
// back while auto-apply is on.
#include "setupcontrol/wizard/ParamControl.h"

class CParamCombo : public CParamControl<CComboBox> {
public:
    HRESULT FillList();
    HRESULT ShowValue() override;
    HRESULT WriteValue();

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    HRESULT Bound() override { return FillList(); }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The parent dialog's variables saved (TRUE) or loaded (FALSE).
    void UpdateParentData(BOOL save);
};
