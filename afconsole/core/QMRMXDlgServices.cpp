// The services the pages call on the main dialog, until each is built in
// the file of its own area.
#include "afconsole/core/QMRMXDlg.h"

void CQMRMXDlg::ReadRecipeNames() {}
void CQMRMXDlg::UpdateRecipeLists() {}
void CQMRMXDlg::ReadCustomizeSettings() {}
void CQMRMXDlg::ShowCellSettings() {}
void CQMRMXDlg::UpdateRevolverButtons() {}
