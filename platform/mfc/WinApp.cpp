/*
 * Holds the process-wide application object and resource handle and runs the application.
 * Constructing a CWinApp registers it, AfxWinMain drives it through InitInstance and Run, and the
 * message boxes take their owner and caption from it.
 */
#include "platform/mfc/WinApp.h"

#include <atomic>

#include "platform/base/Threads.h"
#include "platform/ui/display/Display.h"

namespace {
std::atomic<CWinApp*> g_app{nullptr};
std::atomic<HINSTANCE> g_resources{nullptr};
}  // namespace

CWinApp::CWinApp(LPCWSTR appName, BOOL processApp) : m_pszAppName(appName ? appName : u"") {
    if (processApp) g_app = this;
}

CWinApp::~CWinApp() {
    // compare_exchange_strong overwrites its first argument on a mismatch, hence the copy of this.
    // An object that isn't the registered one leaves g_app alone.
    CWinApp* self = this;
    g_app.compare_exchange_strong(self, nullptr);
}

CWinApp* AfxGetApp() { return g_app.load(); }

CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

int AfxWinMain() {
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    app->m_nThreadID = ::GetCurrentThreadId();
    const int code = app->InitInstance() ? app->Run() : app->ExitInstance();
    // A lost screen overrides whatever code the application returned.
    return qm::ui::display::Lost() ? qm::ui::display::kScreenLostExitCode : code;
}

HINSTANCE qm::mfc::ChosenResourceHandle() { return g_resources.load(); }
void AfxSetResourceHandle(HINSTANCE instance) { g_resources = instance; }

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
    CWinApp* app = AfxGetApp();
    CWnd* main = AfxGetMainWnd();
    // Without a live main window, the calling thread's active window becomes the owner.
    HWND owner = main && ::IsWindow(main->m_hWnd) ? main->m_hWnd : ::GetActiveWindow();
    return ::MessageBoxW(owner, text, app && !app->m_pszAppName.IsEmpty() ? app->m_pszAppName.GetString() : nullptr, type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId) {
    CString text;
    // A missing string leaves text empty, and the box is still shown.
    text.LoadString(promptId);
    return AfxMessageBox(text, type, helpId);
}
