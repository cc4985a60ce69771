/*
 * Puts the console's icon into the box before it shows; everything else is CDialog's.
 */
#include "afconsole/core/AboutDlg.h"

#include "afconsole/core/QMRMXResources.h"
#include "platform/ui/controls/Controls.h"

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SendDlgItemMessageW(m_hWnd, IDC_ABOUT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(LoadConsoleIcon()), 0);
    return TRUE;
}
