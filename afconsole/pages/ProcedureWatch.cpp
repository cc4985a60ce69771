#include "afconsole/pages/ProcedureWatch.h"

#include "platform/ui/controls/CommCtrl.h"

bool TakeProcedureEnd(StatusFields& status, int first, int last) {
    const auto mine = [&](int procedure) { return procedure >= first && procedure <= last; };
    // The latch first: the poller stores the procedure before latching it,
    // so a latch read here is never older than the procedure read after it.
    int seen = status.m_nProcedureSeen.load();
    if (!mine(seen)) seen = 0;
    const int lastPainted = status.m_nLastProcedure.load();
    if (status.m_nProcedure.load() != 0 || !(mine(lastPainted) || seen != 0)) return false;
    status.m_nLastProcedure = 0;
    // Only this window's latch is taken; the other window's stays.
    if (seen != 0) status.m_nProcedureSeen.compare_exchange_strong(seen, 0);
    return true;
}

void ForgetProcedureEnd(StatusFields& status, int first, int last) {
    status.m_nLastProcedure = 0;
    int seen = status.m_nProcedureSeen.load();
    if (seen >= first && seen <= last) status.m_nProcedureSeen.compare_exchange_strong(seen, 0);
}

void ShowPercent(CWnd& window, UINT textId, UINT barId, int percent) {
    CString text;
    text.Format(u"%d%%", percent);
    window.SetDlgItemText(textId, text);
    ::SendDlgItemMessageW(window.m_hWnd, barId, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}
