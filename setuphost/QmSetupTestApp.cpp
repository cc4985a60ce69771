#include "setuphost/QmSetupTestApp.h"

#include <cstdio>

#include "platform/com/Com.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "platform/ui/display/Display.h"
#include "setuphost/QmSetupTestDlg.h"

CQmSetupTestApp::CQmSetupTestApp() : CWinApp(u"QM Setup") {}

BOOL CQmSetupTestApp::InitInstance() {
    AfxEnableControlContainer();
    CoInitialize(nullptr);

    CQmSetupTestDlg dlg;
    m_pMainWnd = &dlg;
    // Without a screen nobody can answer the wizard's dialogs: each is left
    // as Esc leaves it (the device choice so takes the simulator), message
    // boxes take their default answer, and the program reports what it
    // loaded and ends.
    const bool headless = !qm::ui::display::IsReal();
    qm::ui::ModalHook previous;
    if (headless) {
        dlg.ReportWhenLoaded(stdout);
        previous = qm::ui::SetModalDialogHook([&dlg](HWND dialog) {
            if (dialog != dlg.m_hWnd) ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    }
    const INT_PTR result = dlg.DoModal();
    if (headless) {
        qm::ui::SetModalDialogHook(previous);
        if (result == -1) std::fputs("QM Setup: the dialog with the set-up control could not be made.\n", stderr);
        m_nExitCode = dlg.ReportOutcome();
    } else if (dlg.StartFailed()) {
        m_nExitCode = 1;  // as without a screen
    }
    m_pMainWnd = nullptr;

    CoUninitialize();
    return FALSE;
}
