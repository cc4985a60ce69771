#include "setupcontrol/wizard/ParamCheckBox.h"

HRESULT CParamCheckBox::ShowValue() {
    if (!m_binding.IsBound()) return S_OK;
    CComVariant value;
    HRESULT hr = m_binding.Value(value);
    // Only a number is a check state; other kinds leave the box as it is.
    if (SUCCEEDED(hr) && value.vt == VT_I4) SetCheck(value.lVal);
    return S_OK;
}

HRESULT CParamCheckBox::WriteValue() {
    if (!m_binding.IsBound()) return S_OK;
    // A refused value shows when the parameter next reports.
    m_binding.PutValue(CComVariant(static_cast<LONG>(GetCheck())));
    return S_OK;
}

BOOL CParamCheckBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && static_cast<int>(LOWORD(wParam)) == GetDlgCtrlID() &&
        m_bAutoApply)
        CParamBinding::Report(u"CParamCheckBox::WriteValue()", WriteValue());
    return CParamControl<CButton>::OnChildNotify(message, wParam, lParam, result);
}
