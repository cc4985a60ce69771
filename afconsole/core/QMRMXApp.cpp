#include "afconsole/core/QMRMXApp.h"

#include <cstdio>

#include "afconsole/core/QMRMXDlg.h"
#include "platform/com/Com.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "platform/ui/display/Display.h"

CQMRMXApp::CQMRMXApp() : CWinApp(u"QM-RMX") {}

BOOL CQMRMXApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(u"アプリケーション ウィザードで生成されたローカル アプリケーション");
    CoInitialize(nullptr);

    CQMRMXDlg dlg;
    m_pMainWnd = &dlg;
    // Without a screen nobody can answer the console: its message boxes are
    // left as Esc leaves them, and it reports what it connected and ends.
    const bool headless = !qm::ui::display::IsReal();
    qm::ui::ModalHook previous;
    if (headless) {
        dlg.ReportWhenConnected(stdout);
        previous = qm::ui::SetModalDialogHook([&dlg](HWND dialog) {
            if (dialog != dlg.m_hWnd) ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    }
    dlg.DoModal();
    if (headless) {
        qm::ui::SetModalDialogHook(previous);
        m_nExitCode = dlg.m_bConnected ? 0 : 1;
    }
    m_pMainWnd = nullptr;

    CoUninitialize();
    return FALSE;
}
