// What the objective registration, focus-information and calibration pages
// reach of the main dialog.
#include "afconsole/core/QMRMXDlg.h"

CConsolePage* CQMRMXDlg::ConsolePage(int page) {
    return Page(page);
}
