/*
 * Gives the wizard pages shared access to their controls by id and a common way between numbers
 * and text. Control access goes through the page's window handle, so the page window must exist
 * before these are called. The number helpers keep no state.
 */
#include "setupcontrol/wizard/PageControls.h"

#include <cmath>
#include <cstdlib>

#include "setupcontrol/wizard/DlgSetupBase.h"

void FillPositionTabs(CTabCtrl* tab, int positions) {
    tab->DeleteAllItems();
    // Tab indexes count from 0 and labels from 1, so index 2 reads "3".
    for (int i = 0; i < positions; ++i) tab->InsertItem(i, FormatFixed(i + 1, 0).c_str());
}

std::u16string ItemText(CWnd* page, int id) {
    CString text;
    page->GetDlgItemText(id, text);
    return std::u16string(text.GetString());
}

void SetItemText(CWnd* page, int id, const std::u16string& text) { ::SetDlgItemTextW(page->m_hWnd, id, text.c_str()); }

void EnableItem(CWnd* page, int id, BOOL enable) { ::EnableWindow(::GetDlgItem(page->m_hWnd, id), enable); }

void SetFixedFont(CDlgSetupBase* page, std::initializer_list<int> ids) {
    if (page->m_pFixedFont == nullptr) return;
    for (int id : ids)
        ::SendMessageW(::GetDlgItem(page->m_hWnd, id), WM_SETFONT, reinterpret_cast<WPARAM>(page->m_pFixedFont), TRUE);
}

int SelectItemData(CListBox* list, int data) {
    for (int row = 0; row < list->GetCount(); ++row) {
        if (static_cast<int>(list->GetItemData(row)) == data) {
            list->SetCurSel(row);
            return row;
        }
    }
    // Clears an earlier selection, so a missing value never leaves an unrelated row selected.
    list->SetCurSel(-1);
    return -1;
}

void RefuseField(CDlgSetupBase* page, int id, UINT errorId) {
    page->SendError(errorId, 0);
    HWND field = ::GetDlgItem(page->m_hWnd, id);
    ::SetFocus(field);
    ::SendMessageW(field, EM_SETSEL, 0, -1);
    ::SendMessageW(field, EM_SCROLLCARET, 0, 0);
}

std::u16string FormatFixed(double value, int decimals) {
    CString text;
    text.Format(u"%.*f", decimals, value);
    return std::u16string(text.GetString());
}

// The small addition makes up for binary fractions: 0.29 * 100 comes out just under 29 and would
// truncate to 28.
double WholeSteps(double value, int stepsPerUnit) { return std::trunc(value * stepsPerUnit + 0.0001); }

double TextToNumber(const std::u16string& text) {
    std::string narrow;
    // A character outside ASCII becomes '?', where strtod stops: the digits before it still count.
    for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    const double value = std::strtod(narrow.c_str(), nullptr);
    // Overflowing text such as "1e999" gives infinity, which becomes 0 here.
    return std::isfinite(value) ? value : 0.0;
}
