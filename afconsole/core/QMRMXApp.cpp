#include "afconsole/core/QMRMXApp.h"

#include "afconsole/core/QMRMXDlg.h"

CQMRMXApp::CQMRMXApp() : CWinApp(u"QM-RMX") {}

BOOL CQMRMXApp::InitInstance() {
    CQMRMXDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
