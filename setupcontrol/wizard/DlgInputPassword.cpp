/*
 * Takes a password from an edit box, checks it and keeps it in a member until the caller has used
 * it, wiping text it no longer needs.
 */
#include "setupcontrol/wizard/DlgInputPassword.h"

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "setupcontrol/wizard/WizardPrompts.h"

namespace {
constexpr WPARAM kPasswordLimit = 15;
}

CDlgInputPassword::CDlgInputPassword(CWnd* parent) : CDialog(IDD_INPUT_PASSWORD, parent) {}

CDlgInputPassword::~CDlgInputPassword() { WipeText(m_strPassword); }

BOOL CDlgInputPassword::OnInitDialog() {
    CDialog::OnInitDialog();
    SendDlgItemMessageW(m_hWnd, IDC_PASSWORD_EDIT, EM_LIMITTEXT, kPasswordLimit, 0);
    return TRUE;
}

void CDlgInputPassword::OnOK() {
    CString text;
    GetDlgItemText(IDC_PASSWORD_EDIT, text);
    // A rejected entry leaves the dialog open for another try, and m_strPassword keeps its earlier
    // value.
    if (!theApp.m_Util.IsValidName(text)) {
        WipeText(text);
        WizardNotice(m_hWnd, SetupLoadString(IDS_INPUT_AGAIN) + u"\nPassword");
        return;
    }
    WipeText(m_strPassword);
    m_strPassword = text;
    WipeText(text);
    EndDialog(IDOK);
}
