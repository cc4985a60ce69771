/*
 * Shows the progress of the set-up job that CSetup has started and tells it when the job's
 * procedure ends. Status invalidates the window as blocks arrive, and OnPaint then either
 * refreshes the display or calls CheckResult, which goes on to the next job or finishes the run.
 */
#include "afconsole/pages/CPRG01.h"

#include "afconsole/pages/CSetup.h"
#include "afconsole/pages/ProcedureWatch.h"
#include "platform/mfc/DC.h"
#include "platform/ui/controls/CommCtrl.h"

BEGIN_MESSAGE_MAP(CPRG01, CConsolePage)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_RESERVE_EXIT, &CPRG01::OnBnClickedAbort)
END_MESSAGE_MAP()

void CPRG01::ShowJob(const CString& magnification, const CString& title) {
    SetDlgItemText(IDC_PROGRESS_TEXT1, magnification);
    SetDlgItemText(IDC_PROGRESS_TEXT2, title);
    ::SendDlgItemMessageW(m_hWnd, IDC_PROGRESS_BAR, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    // Clears the percentage the previous job left before the window comes up.
    ShowPercent(*this, IDC_PROGRESS_TEXT3, IDC_PROGRESS_BAR, 0);
    ShowCentredOnTop();
}

void CPRG01::OnPaint() {
    // Built before any return: it validates the window, and without it WM_PAINT would come again
    // and again.
    CPaintDC dc(this);
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    StatusFields& status = host->DeviceStatus();
    CSetup& setup = host->SetupExecutor();
    if (TakeProcedureEnd(status, 1, 3)) {
        setup.CheckResult();
        return;
    }
    const int procedure = status.m_nProcedure;
    SetDlgItemText(IDC_PROGRESS_TEXT2, setup.ProgressTitle(procedure));
    SetDlgItemText(IDC_PROGRESS_TEXT1, setup.MagnificationText());
    ShowPercent(*this, IDC_PROGRESS_TEXT3, IDC_PROGRESS_BAR, status.m_nProgress);
    // Status::InvalidateProgressWindow reads this to find the window that a following procedure 0
    // concerns.
    status.m_nLastProcedure = procedure;
}

void CPRG01::OnBnClickedAbort() {
    // The question is this window's own, so it holds this window; and while
    // it is open a further Abort asks nothing more.
    if (m_bAsking || Host() == nullptr) return;
    m_bAsking = true;
    const int answer = ShowMessage(u"The setup will be aborted.", u"セットアップを中止しますか?", MB_YESNO);
    m_bAsking = false;
    // Only the command goes out here; the run goes on until a paint sees the procedure end.
    if (answer == IDYES) SendCommand(CString(u"cAJTC"));
}

void CPRG01::SetJapaneseLabels() { SetDlgItemText(IDC_RESERVE_EXIT, u"中止"); }
