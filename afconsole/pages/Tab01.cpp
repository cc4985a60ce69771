#include "afconsole/pages/Tab01.h"

BEGIN_MESSAGE_MAP(Tab01, CConsolePage)
    ON_BN_CLICKED(IDC_TAB01_INHIBIT, &Tab01::OnBnClickedInhibit)
END_MESSAGE_MAP()

bool Tab01::InhibitTicked() const { return IsDlgButtonChecked(IDC_TAB01_INHIBIT) == BST_CHECKED; }

void Tab01::OnBnClickedInhibit() {
    m_nRotationInhibit = InhibitTicked() ? 1 : 0;
    if (ConsolePageHost* host = Host()) host->SendCommand(m_nRotationInhibit ? CString(u"cRFS1:1") : CString(u"cRFS1:0"));
    if (CWnd* parent = GetParent()) parent->Invalidate();
}
