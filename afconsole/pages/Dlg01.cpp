#include "afconsole/pages/Dlg01.h"

BOOL Dlg01::OnInitDialog() {
    CConsolePage::OnInitDialog();
    m_tab01.CreatePage(this);
    m_tab02.CreatePage(this);
    m_progress1.CreatePage(this);
    m_progress2.CreatePage(this);
    return TRUE;
}
