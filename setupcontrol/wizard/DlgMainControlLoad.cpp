// The wizard frame's start, end and destruction: what the control's Start,
// End and window destruction run.
#include "platform/ui/User.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/DlgSetupBase.h"

BOOL CDlgMainControl::Start() {
    // A frame hidden by an earlier End is shown again for the new run.
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CDlgMainControl::End() {
    if (m_pCurrentPage != nullptr) m_pCurrentPage->DestroyPage();
    ShowWindow(SW_HIDE);
}

void CDlgMainControl::Destroy() {
    if (BusyRunning()) StopBusy();
    if (m_pCurrentPage != nullptr) m_pCurrentPage->DestroyPage();
    DestroyWindow();
}
