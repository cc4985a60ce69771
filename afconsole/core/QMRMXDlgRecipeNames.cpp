// What the recipe-names page reaches of the main dialog.
#include "afconsole/core/QMRMXDlg.h"

void CQMRMXDlg::CloseConsole() {
    // Posted: the page's handler returns before the console's windows go.
    const HWND exitButton = ::GetDlgItem(m_hWnd, IDC_EXIT);
    PostMessage(WM_COMMAND, MAKEWPARAM(IDC_EXIT, BN_CLICKED), reinterpret_cast<LPARAM>(exitButton));
}
