/*
 * Keeps a combo box and its parameter in step. FillList loads the choices when a parameter is
 * bound, ShowValue selects or prints the current value, and WriteValue sends the selection or
 * typed text back. Values travel to the parameter as text that it converts itself, while the item
 * data serves to find the entry to select. The parent dialog's variables are synchronised around
 * each display.
 */
#include "setupcontrol/wizard/ParamCombo.h"

namespace {
constexpr LONG kRange = 1;
constexpr LONG kEnumeration = 2;
}  // namespace

HRESULT CParamCombo::FillList() {
    // A range has no choices, so the list is left alone.
    if (!m_binding.IsBound() || m_binding.LimitationType() == kRange) return S_OK;
    CComPtr<IQelEnumerationSet> set;
    HRESULT hr = m_binding.Enumeration(set);
    if (FAILED(hr)) return hr;
    LONG count = 0;
    // A null set counts as zero choices and just empties the list.
    if (set != nullptr) set->get_Count(&count);
    ResetContent();
    for (LONG i = 1; i <= count; ++i) {
        std::u16string text;
        CComVariant value;
        hr = m_binding.EnumerationItem(i, text, value);
        if (FAILED(hr)) return hr;
        int number = -1;
        if (FAILED(ParamValueToInt(value, number)) || number == -1) continue;
        const int index = AddString(text.c_str());
        // A sorted combo box may insert anywhere, so the data goes to the index AddString
        // returned, not to i - 1.
        if (index >= 0) SetItemData(index, static_cast<DWORD_PTR>(static_cast<LONG_PTR>(number)));
    }
    return S_OK;
}

void CParamCombo::UpdateParentData(BOOL save) {
    if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)))) dialog->UpdateData(save);
}

HRESULT CParamCombo::ShowValue() {
    // Saves what the user has typed in the dialog first; the load at the end would otherwise put
    // old variable values back over it.
    UpdateParentData(TRUE);
    if (m_binding.IsBound()) {
        CComVariant value;
        m_binding.Value(value);
        if (m_binding.LimitationType() == kEnumeration) {
            int number = 0;
            if (SUCCEEDED(ParamValueToInt(value, number))) {
                // The last equal entry stays selected; none keeps the selection.
                const int count = GetCount();
                for (int i = 0; i < count; ++i)
                    if (static_cast<int>(static_cast<LONG_PTR>(GetItemData(i))) == number) SetCurSel(i);
            }
        } else {
            std::u16string text;
            m_binding.ValueText(text);
            SetWindowText(text.c_str());
        }
    }
    UpdateParentData(FALSE);
    return S_OK;
}

HRESULT CParamCombo::WriteValue() {
    if (!m_binding.IsBound()) return S_OK;
    CString text;
    const int selected = GetCurSel();
    // During CBN_SELCHANGE the window text may still be the previous choice, so a selected entry
    // is read from the list.
    if (selected >= 0) GetLBText(selected, text);
    else GetWindowText(text);
    CComVariant value;
    HRESULT hr = m_binding.TextToValue(std::u16string(static_cast<LPCWSTR>(text)), value);
    // Text the parameter cannot convert is never put.
    if (FAILED(hr)) return hr;
    // A refused value shows at the next ShowValue; the read-back asks the
    // parameter for what it kept.
    m_binding.PutValue(value);
    CComVariant kept;
    m_binding.Value(kept);
    return S_OK;
}

BOOL CParamCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE &&
        static_cast<int>(LOWORD(wParam)) == GetDlgCtrlID() && m_bAutoApply)
        CParamBinding::Report(u"CParamCombo::WriteValue()", WriteValue());
    return CParamControl<CComboBox>::OnChildNotify(message, wParam, lParam, result);
}

BOOL CParamCombo::PreTranslateMessage(MSG* msg) {
    // MFC passes a message up the parent chain, so keys typed in the combo's edit child arrive
    // here too, and the write happens before Tab or Enter takes effect.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_TAB || msg->wParam == VK_RETURN) && m_bAutoApply) {
        HRESULT hr = CParamBinding::Report(u"CParamCombo::WriteValue()", WriteValue());
        // Skipped after a failed conversion, so the typed text stays there to be corrected.
        if (SUCCEEDED(hr)) CParamBinding::Report(u"CParamCombo::ShowValue()", ShowValue());
    }
    return CParamControl<CComboBox>::PreTranslateMessage(msg);
}
