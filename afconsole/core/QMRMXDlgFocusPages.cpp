// What the objective registration, focus-information and calibration pages
// reach of the main dialog.
#include "afconsole/core/QMRMXDlg.h"

CConsolePage* CQMRMXDlg::ConsolePage(int page) {
    CConsolePage* const pages[] = {&m_tab01, &m_tab02, &m_tab03, &m_tab04, &m_tab05, &m_tab06, &m_tab07, &m_tab08};
    return page >= 1 && page <= 8 ? pages[page - 1] : nullptr;
}
