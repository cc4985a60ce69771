/*
 * Fills a list box with device names and hands back the index of the chosen line. SetDevices must
 * run before the dialog opens, because OnInitDialog copies the stored names into the list. Later
 * list events steer the OK button.
 */
#include "setupcontrol/wizard/DlgConnect.h"

#include "setupcontrol/wizard/WizardIds.h"

BEGIN_MESSAGE_MAP(CDlgConnect, CDialog)
    ON_LBN_SELCHANGE(IDC_DEVICE_LIST, &CDlgConnect::OnSelChange)
    ON_LBN_DBLCLK(IDC_DEVICE_LIST, &CDlgConnect::OnDblClk)
END_MESSAGE_MAP()

CDlgConnect::CDlgConnect(CWnd* parent) : CDialog(IDD_CONNECT, parent), m_nSelect(-1) {}

void CDlgConnect::SetDevices(const CStringArray& devices) {
    m_strDevices.RemoveAll();
    for (INT_PTR i = 0; i < devices.GetSize(); ++i) m_strDevices.Add(devices[i]);
}

BOOL CDlgConnect::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nSelect = -1;
    for (INT_PTR i = 0; i < m_strDevices.GetSize(); ++i)
        SendDlgItemMessageW(m_hWnd, IDC_DEVICE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_strDevices[i].GetString()));
    return TRUE;
}

void CDlgConnect::OnSelChange() {
    const auto selection = SendDlgItemMessageW(m_hWnd, IDC_DEVICE_LIST, LB_GETCURSEL, 0, 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), selection != LB_ERR);
}

// A double click counts as OK, but only while OnSelChange has left the button enabled.
void CDlgConnect::OnDblClk() {
    if (::IsWindowEnabled(::GetDlgItem(m_hWnd, IDOK))) OnOK();
}

void CDlgConnect::OnOK() {
    // LB_ERR is -1, so an empty selection also reads as none.
    m_nSelect = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_DEVICE_LIST, LB_GETCURSEL, 0, 0));
    EndDialog(IDOK);
}
