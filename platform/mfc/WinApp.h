#pragma once
// The application object and the framework's global functions.
#include "platform/mfc/WinThread.h"
#include "platform/mfc/Wnd.h"
#include "platform/ui/dialogs/CommonDialogs.h"

// The application: the main thread's CWinThread. A program defines one
// global object of a class derived from it; AfxWinMain runs it.
class CWinApp : public CWinThread {
public:
    // A module's application object passes processApp FALSE: the program's
    // own stays the one AfxGetApp gives.
    explicit CWinApp(LPCWSTR appName = nullptr, BOOL processApp = TRUE);
    ~CWinApp() override;

    BOOL InitInstance() override { return TRUE; }
    // The registry key programs would keep settings under; nothing is written.
    void SetRegistryKey(LPCWSTR key) { m_registryKey = key; }

    CString m_pszAppName;
    CString m_registryKey;
};

// Runs the application object on the calling thread: InitInstance, then the
// message loop (or ExitInstance at once when InitInstance says FALSE). A
// program's main is `return AfxWinMain();`.
int AfxWinMain();
// Controls in dialogs need nothing more here.
inline void AfxEnableControlContainer() {}

// The one application object, or null.
CWinApp* AfxGetApp();
// The application's main window, or null.
CWnd* AfxGetMainWnd();
// The module's own instance handle once its DllMain has run; null in a
// program. Inline, so each module (built with hidden symbols) has its own.
inline HINSTANCE afxModuleInstance = nullptr;
namespace qm::mfc {
HINSTANCE ChosenResourceHandle();
}  // namespace qm::mfc
// Where resources are looked up: the handle AfxSetResourceHandle chose, else
// the calling module's own (a program's own table for a program), on every
// thread of the module alike.
inline HINSTANCE AfxGetResourceHandle() {
    HINSTANCE chosen = qm::mfc::ChosenResourceHandle();
    return chosen ? chosen : afxModuleInstance;
}
void AfxSetResourceHandle(HINSTANCE instance);
// A message box with the application's name as its caption; its owner is the main window.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
