#include "afconsole/pages/Cus_Dlg01.h"

BOOL Cus_Dlg01::OnInitDialog() {
    CConsolePage::OnInitDialog();
    for (CConsolePage* page : std::initializer_list<CConsolePage*>{&m_tab01, &m_tab02, &m_tab03, &m_tab04, &m_tab05,
                                                                    &m_tab06, &m_tab07, &m_tab08})
        page->CreatePage(this);
    return TRUE;
}
