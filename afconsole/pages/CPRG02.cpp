/*
 * Paints the progress of the copy procedure and, once that has ended, reads the recipe names
 * again, hides the window, ends the copy on its page and enables the controls.
 */
#include "afconsole/pages/CPRG02.h"

#include "afconsole/pages/Cus_Dlg01.h"
#include "afconsole/pages/ProcedureWatch.h"
#include "platform/mfc/DC.h"

BEGIN_MESSAGE_MAP(CPRG02, CConsolePage)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CPRG02::OnPaint() {
    CPaintDC dc(this);
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    StatusFields& status = host->DeviceStatus();
    if (TakeProcedureEnd(status, kCopyProcedure, kCopyProcedure)) {
        host->ReadRecipeNames();
        ShowWindow(SW_HIDE);
        host->CustomizeDialog().m_tab08.EndCopy();
        host->EnableAllControls();
        return;
    }
    SetDlgItemText(IDC_PROGRESS_TEXT1, host->m_strProgressTitle);
    ShowPercent(*this, IDC_PROGRESS_TEXT2, IDC_PROGRESS_BAR, status.m_nProgress);
    // Lets Status send the procedure 0 that follows a copy to this window.
    status.m_nLastProcedure = status.m_nProcedure.load();
}
