/*
 * Shows a message text in a modeless dialog; the text reaches the static control when the window
 * initialises, so SetMessage has to come before Create.
 */
#include "setupcontrol/wizard/QMMessageBox.h"

#include "setupcontrol/wizard/WizardIds.h"

BEGIN_MESSAGE_MAP(CQMMessageBox, CDialog)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CQMMessageBox::CQMMessageBox() : CDialog(IDD_QM_MESSAGEBOX) {}

void CQMMessageBox::SetMessage(LPCWSTR text) { m_strMessage = text; }

BOOL CQMMessageBox::Create(CWnd* owner) { return CDialog::Create(IDD_QM_MESSAGEBOX, owner); }

void CQMMessageBox::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, IDC_MESSAGE_TEXT, m_staticMessage); }

BOOL CQMMessageBox::OnInitDialog() {
    // Runs the data exchange that attaches m_staticMessage, which the next call needs.
    CDialog::OnInitDialog();
    m_staticMessage.SetWindowText(m_strMessage);
    CenterWindow();
    return TRUE;
}

void CQMMessageBox::OnClose() { ShowWindow(SW_HIDE); }
