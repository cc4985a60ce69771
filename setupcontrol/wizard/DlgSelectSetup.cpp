/*
 * Offers a list of lines and returns those left selected. SetItems stores the lines before the
 * dialog opens, OnInitDialog puts them in the list box, and OnOK appends the selected ones to
 * m_strSelected, which SetItems had cleared.
 */
#include "setupcontrol/wizard/DlgSelectSetup.h"

#include "setupcontrol/wizard/WizardIds.h"

CDlgSelectSetup::CDlgSelectSetup(CWnd* parent) : CDialog(IDD_SELECT_SETUP, parent) {}

void CDlgSelectSetup::SetItems(const CStringArray& items) {
    m_strSelected.RemoveAll();
    m_strItems.RemoveAll();
    for (INT_PTR i = 0; i < items.GetSize(); ++i) m_strItems.Add(items[i]);
}

BOOL CDlgSelectSetup::OnInitDialog() {
    CDialog::OnInitDialog();
    HWND list = ::GetDlgItem(m_hWnd, IDC_SETUP_ITEMS);
    for (INT_PTR i = 0; i < m_strItems.GetSize(); ++i)
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_strItems[i].GetString()));
    ::SendMessageW(list, LB_SETSEL, TRUE, -1);
    return TRUE;
}

void CDlgSelectSetup::OnOK() {
    HWND list = ::GetDlgItem(m_hWnd, IDC_SETUP_ITEMS);
    const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (::SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
        const int length = static_cast<int>(::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
        // LB_GETTEXT also writes a terminating null: a line of 4 characters needs 5 here and is
        // cut back to 4 below. An error length of -1 counts as 0.
        std::u16string text(static_cast<size_t>(length > 0 ? length : 0) + 1, u'\0');
        ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length > 0 ? length : 0));
        m_strSelected.Add(CString(text));
    }
    EndDialog(IDOK);
}
