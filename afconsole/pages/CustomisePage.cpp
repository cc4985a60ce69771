/*
 * Turns Escape pressed in a child page into the parent dialog's IDCANCEL command.
 */
#include "afconsole/pages/CustomisePage.h"

void CustomisePage::OnCancel() {
    if ((::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_CHILD) == 0) return;
    if (CWnd* dialog = GetParent()) dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
}
