/*
 * Takes an old and a new password from the user and hands them over only after both pass the name
 * check and the user confirms. OnOK works on local copies, passes them to the public members on
 * acceptance and closes the dialog with IDOK; a refusal or a declined question leaves it open for
 * another try.
 */
#include "setupcontrol/wizard/DlgPassword.h"

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "setupcontrol/wizard/WizardPrompts.h"

namespace {
constexpr WPARAM kPasswordLimit = 15;
}

CDlgPassword::CDlgPassword(CWnd* parent) : CDialog(IDD_PASSWORD, parent) {}

CDlgPassword::~CDlgPassword() {
    WipeText(m_strOldPassword);
    WipeText(m_strNewPassword);
}

BOOL CDlgPassword::OnInitDialog() {
    CDialog::OnInitDialog();
    SendDlgItemMessageW(m_hWnd, IDC_OLD_PASSWORD, EM_LIMITTEXT, kPasswordLimit, 0);
    SendDlgItemMessageW(m_hWnd, IDC_NEW_PASSWORD, EM_LIMITTEXT, kPasswordLimit, 0);
    return TRUE;
}

void CDlgPassword::Refuse(int id) {
    WizardNotice(m_hWnd, SetupLoadString(IDS_INPUT_AGAIN));
    HWND edit = ::GetDlgItem(m_hWnd, id);
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void CDlgPassword::OnOK() {
    CString oldPassword;
    CString newPassword;
    GetDlgItemText(IDC_OLD_PASSWORD, oldPassword);
    GetDlgItemText(IDC_NEW_PASSWORD, newPassword);
    bool accepted = false;
    // The old password is checked first, so when both are bad only the old field is refused and
    // selected.
    if (!theApp.m_Util.IsValidName(oldPassword)) {
        Refuse(IDC_OLD_PASSWORD);
    } else if (!theApp.m_Util.IsValidName(newPassword)) {
        Refuse(IDC_NEW_PASSWORD);
    } else if (WizardAsk(m_hWnd, SetupLoadString(IDS_REALLY))) {
        WipeText(m_strOldPassword);
        WipeText(m_strNewPassword);
        m_strOldPassword = oldPassword;
        m_strNewPassword = newPassword;
        accepted = true;
    }
    WipeText(oldPassword);
    WipeText(newPassword);
    if (accepted) EndDialog(IDOK);
}
