// The services the pages call on the main dialog, until each is built in
// the file of its own area.
#include "afconsole/core/QMRMXDlg.h"

void CQMRMXDlg::EnableAllControls() {}
void CQMRMXDlg::DisableAllControls() {}
