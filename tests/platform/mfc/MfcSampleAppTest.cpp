// A small MFC application run end to end by AfxWinMain and driven as a
// person would: a main dialog with a modeless child page, a modal dialog
// with DDX/DDV and a failing field, an about box from the system menu, a
// user-interface thread receiving thread messages, a notification reflected
// to and consumed by the control that sent it, and a painted indicator.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/mfc/Mfc.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

enum : int {
    kMainId = 700, kPageId, kValuesId, kAboutId,
    kValues = 10, kStart, kStatus, kIndicator,
    kReflect = 20, kPageNote,
    kCount = 30,
};
constexpr UINT kAboutCommand = 0x0010;
constexpr UINT kWork = WM_USER + 1;      // to the worker thread: wParam the window to answer, lParam a number
constexpr UINT kWorkDone = WM_USER + 2;  // back to the main dialog: wParam the result
constexpr UINT kWorkerQuit = WM_USER + 3;

constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;
const DialogItem kMainItems[] = {
    {kValues, WC_BUTTON, u"&Values...", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 50, 14},
    {kStart, WC_BUTTON, u"&Start", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 60, 5, 50, 14},
    {kStatus, WC_STATIC, u"Idle", SS_LEFT | WS_VISIBLE, 0, 5, 25, 120, 10},
    {kIndicator, WC_STATIC, u"", SS_LEFT, 0, 130, 25, 20, 10},  // a hidden anchor
    {IDCANCEL, WC_BUTTON, u"Exit", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 150, 100, 50, 14},
};
const DialogItem kPageItems[] = {
    {kReflect, WC_BUTTON, u"&Reflect", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 50, 14},
    {kPageNote, WC_STATIC, u"Page", SS_LEFT | WS_VISIBLE, 0, 60, 7, 60, 10},
};
const DialogItem kValueItems[] = {
    {kCount, WC_EDIT, u"", WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 40, 12},
    {IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 5, 25, 40, 14},
    {IDCANCEL, WC_BUTTON, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 50, 25, 40, 14},
};
const DialogItem kAboutItems[] = {
    {IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 30, 20, 40, 14},
};
const DialogTemplate kDialogs[] = {
    {kMainId, 0x0409, kPopup, 0, 0, 0, 210, 120, u"Sample", 9, nullptr, kMainItems},
    {kPageId, 0x0409, WS_CHILD | WS_VISIBLE | DS_CONTROL, 0, 5, 45, 140, 30, nullptr, 9, nullptr, kPageItems},
    {kValuesId, 0x0409, kPopup, 0, 0, 0, 100, 45, u"Values", 9, nullptr, kValueItems},
    {kAboutId, 0x0409, kPopup, 0, 0, 0, 100, 40, u"About Sample", 9, nullptr, kAboutItems},
};
const qm::res::ModuleResources kResources = {{}, {}, nullptr, kDialogs, {}};

std::vector<std::string> g_heard;

// The worker: answers each piece of work with twice its number, and ends
// itself from inside a handler.
class CWorker : public CWinThread {
    DECLARE_DYNCREATE(CWorker)
public:
    BOOL InitInstance() override { return TRUE; }

protected:
    void OnWork(WPARAM wParam, LPARAM lParam) { ::PostMessageW(reinterpret_cast<HWND>(wParam), kWorkDone, lParam * 2, 0); }
    void OnQuit(WPARAM, LPARAM) { AfxEndThread(0); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CWorker, CWinThread)
BEGIN_MESSAGE_MAP(CWorker, CWinThread)
    ON_THREAD_MESSAGE(kWork, &CWorker::OnWork)
    ON_THREAD_MESSAGE(kWorkerQuit, &CWorker::OnQuit)
END_MESSAGE_MAP()

// A button that handles its own click: the page never hears it.
class CReflectingButton : public CButton {
protected:
    void OnClicked() {
        g_heard.push_back("button took its click");
        SetWindowText(u"Reflected");
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectingButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, &CReflectingButton::OnClicked)
END_MESSAGE_MAP()

class CPage : public CDialog {
public:
    CPage() : CDialog(kPageId) {}
    CReflectingButton m_reflect;

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kReflect, m_reflect); }
    void OnReflect() { g_heard.push_back("page heard the click"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPage, CDialog)
    ON_BN_CLICKED(kReflect, &CPage::OnReflect)
END_MESSAGE_MAP()

class CValuesDlg : public CDialog {
public:
    explicit CValuesDlg(CWnd* parent) : CDialog(kValuesId, parent) {}
    int m_count = 3;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, kCount, m_count);
        DDV_MinMaxInt(dx, m_count, 1, 10);
    }
};

class CMainDlg : public CDialog {
public:
    CMainDlg() : CDialog(kMainId) {}
    CPage m_page;
    CWinThread* m_worker = nullptr;
    int m_count = 3;

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        CMenu* menu = GetSystemMenu(FALSE);
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, kAboutCommand, u"&About Sample...");
        m_page.Create(kPageId, this);
        m_worker = AfxBeginThread(RUNTIME_CLASS(CWorker));
        return TRUE;
    }
    void OnSysCommand(UINT id, LPARAM) {
        if ((id & 0xFFF0) == kAboutCommand) {
            CDialog about(kAboutId, this);
            about.DoModal();
            g_heard.push_back("about closed");
        } else {
            Default();
        }
    }
    void OnValues() {
        CValuesDlg values(this);
        values.m_count = m_count;
        if (values.DoModal() != IDOK) return;
        m_count = values.m_count;
        CString text;
        text.Format(u"Count %d", m_count);
        SetDlgItemText(kStatus, text);
    }
    void OnStart() { m_worker->PostThreadMessage(kWork, reinterpret_cast<WPARAM>(m_hWnd), m_count); }
    LRESULT OnWorkDone(WPARAM wParam, LPARAM) {
        CString text;
        text.Format(u"Worker said %d", static_cast<int>(wParam));
        SetDlgItemText(kStatus, text);
        return 0;
    }
    void OnCancel() override {
        m_worker->PostThreadMessage(kWorkerQuit, 0, 0);
        CDialog::OnCancel();
    }
    // A connection indicator: a green square beside the status.
    void OnPaint() {
        CPaintDC dc(this);
        CRect anchor;
        GetDlgItem(kIndicator)->GetWindowRect(&anchor);
        ScreenToClient(&anchor);
        CBrush green(RGB(0, 255, 0));
        CBrush* old = dc.SelectObject(&green);
        dc.Rectangle(anchor.left, anchor.top, anchor.left + anchor.Height(), anchor.bottom);
        dc.SelectObject(old);
    }
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
        HBRUSH brush = CDialog::OnCtlColor(dc, wnd, kind);
        if (wnd->GetDlgCtrlID() == kStatus) dc->SetTextColor(RGB(0, 0, 255));
        return brush;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(kValues, &CMainDlg::OnValues)
    ON_BN_CLICKED(kStart, &CMainDlg::OnStart)
    ON_MESSAGE(kWorkDone, &CMainDlg::OnWorkDone)
END_MESSAGE_MAP()

class CSampleApp : public CWinApp {
public:
    CSampleApp() : CWinApp(u"Sample") {}
    BOOL InitInstance() override {
        CMainDlg dialog;
        m_pMainWnd = &dialog;
        dialog.DoModal();
        m_pMainWnd = nullptr;
        return FALSE;
    }
};

// Serves the thread's messages until the window's text is `expected` (the
// worker answers from another thread) or ten seconds pass.
bool WaitForText(UiDriver& driver, HWND hwnd, const std::u16string& expected) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (UiDriver::Text(hwnd) != expected && std::chrono::steady_clock::now() < until) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        driver.Pump();
    }
    return UiDriver::Text(hwnd) == expected;
}

TEST(MfcSampleAppTest, APersonUsesEveryPartOfTheApplication) {
    const qm::res::Registration registration(&kResources);
    g_heard.clear();
    UiDriver driver;
    driver.OnModalDialog([&](HWND main) {
        HWND status = ::GetDlgItem(main, kStatus);
        // The modal values dialog: a bad count is refused with the framework's prompt.
        driver.OnModalDialog([&](HWND values) {
            HWND count = ::GetDlgItem(values, kCount);
            EXPECT_EQ(UiDriver::Text(count), u"3") << "DDX filled the field";
            driver.Type(count, u"42");
            driver.ExpectMessageBox(u"Please enter an integer between 1 and 10.", IDOK);
            driver.Click(::GetDlgItem(values, IDOK));
            EXPECT_TRUE(UiDriver::Shown(values)) << "the dialog stays up";
            EXPECT_EQ(::GetFocus(), count) << "the focus is on the failing field";
            driver.Type(count, u"7");
            driver.Click(::GetDlgItem(values, IDOK));
        });
        driver.Click(::GetDlgItem(main, kValues));
        EXPECT_EQ(UiDriver::Text(status), u"Count 7");

        // The worker thread hears the count and answers.
        driver.Click(::GetDlgItem(main, kStart));
        EXPECT_TRUE(WaitForText(driver, status, u"Worker said 14")) << "status: " << testing::PrintToString(UiDriver::Text(status));

        // The page's button consumes its own click.
        HWND reflect = nullptr;
        for (HWND child = ::GetWindow(main, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (HWND button = ::GetDlgItem(child, kReflect)) reflect = button;
        ASSERT_NE(reflect, nullptr);
        driver.Click(reflect);
        EXPECT_EQ(UiDriver::Text(reflect), u"Reflected");

        // The about box, from the system menu.
        driver.OnModalDialog([&](HWND about) {
            EXPECT_EQ(UiDriver::Text(about), u"About Sample");
            driver.Click(::GetDlgItem(about, IDOK));
        });
        driver.ChooseSystemMenuItem(main, u"About Sample");

        // What a person sees: the indicator painted beside the coloured status.
        ASSERT_TRUE(gdi::CaptureWindowToPng(main, (std::string(QM_ARTIFACT_DIR) + "/mfc-sample-app.png").c_str()));
        RECT indicator{};
        ::GetWindowRect(::GetDlgItem(main, kIndicator), &indicator);
        POINT centre{indicator.left + 5, (indicator.top + indicator.bottom) / 2};
        ::ScreenToClient(main, &centre);
        EXPECT_EQ(gdi::SurfacePixel(main, centre.x, centre.y), RGB(0, 255, 0));

        driver.Click(::GetDlgItem(main, IDCANCEL));
    });
    int code = -1;
    {
        CSampleApp app;
        code = AfxWinMain();
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"button took its click", "about closed"}));
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
}

}  // namespace
}  // namespace qm::test
