// The template-library shapes: a small modeless dialog program run as a
// person would use it, and the message loop's filters, idle handlers and
// exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/base/Threads.h"
#include "platform/ui/Focus.h"
#include "platform/ui/controls/Controls.h"
#include "platform/wtl/Wtl.h"
#include "tests/support/UiDriver.h"

namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;
using qm::test::UiDriver;

enum : int { IDD_SAMPLE = 400, IDC_NAME = 401, IDC_SPEED = 402, IDC_APPLY = 403 };

const WCHAR* const kSpeeds[] = {u"Slow", u"Fast"};
// The item order is also the tab order: Tab from the name field reaches the speed list, which the
// first test relies on. The list's rows come from kSpeeds.
const DialogItem kItems[] = {
    {IDC_NAME, WC_EDIT, u"", WS_TABSTOP | WS_VISIBLE | ES_AUTOHSCROLL, 0, 8, 8, 80, 12},
    {IDC_SPEED, WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE, 0, 8, 26, 80, 40, kSpeeds},
    {IDC_APPLY, WC_BUTTON, u"Apply", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 100, 8, 50, 14},
    {IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 100, 40, 50, 14},
};
const DialogTemplate kDialogs[] = {{IDD_SAMPLE, 0x0409, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 160,
                                    60, u"Sample", 9, u"MS UI Gothic", kItems}};
const qm::res::ModuleResources kResources = {{}, {}, nullptr, kDialogs, {}};

// The program's module; the fixture owns it (a global would become every
// test process's module object).
CAppModule* g_module = nullptr;

// Shaped as the programs' main dialogs are: modeless, with its own filter
// and idle handler registered with the thread's loop.
class CSampleDlg : public CDialogImpl<CSampleDlg>,
                   public CUpdateUI<CSampleDlg>,
                   public CMessageFilter,
                   public CIdleHandler {
public:
    enum { IDD = IDD_SAMPLE };

    BEGIN_UPDATE_UI_MAP(CSampleDlg)
        UPDATE_ELEMENT(IDC_APPLY, UPDUI_CHILDWINDOW)
    END_UPDATE_UI_MAP()

    BEGIN_MSG_MAP(CSampleDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_HANDLER(IDC_SPEED, CBN_SELCHANGE, OnSpeed)
        COMMAND_ID_HANDLER(IDC_APPLY, OnApply)
        COMMAND_ID_HANDLER(IDOK, OnCloseCmd)
        COMMAND_ID_HANDLER(IDCANCEL, OnCloseCmd)
    END_MSG_MAP()

    BOOL PreTranslateMessage(MSG* pMsg) override { return IsDialogMessageW(m_hWnd, pMsg); }
    // UIEnable only records the wanted state; the Apply window itself changes when
    // UIUpdateChildWindows runs here, once the loop has no message left. The counter lets a test
    // compare the number of idle passes.
    BOOL OnIdle() override {
        ++m_idleCalls;
        UIUpdateChildWindows();
        return FALSE;
    }

    // Registers the dialog with the loop found through g_module, so the fixture must have added
    // its loop before Create is called; otherwise there is no loop to register with.
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
        m_initParam = lParam;
        CenterWindow();
        CMessageLoop* loop = g_module->GetMessageLoop();
        loop->AddMessageFilter(this);
        loop->AddIdleHandler(this);
        return TRUE;
    }
    // The selected row indexes kSpeeds directly, so the handler counts on a row being selected
    // when the notification arrives. Row 1 is recorded as "speed Fast".
    LRESULT OnSpeed(WORD, WORD, HWND, BOOL&) {
        m_heard.push_back(u"speed " + std::u16string(kSpeeds[SendDlgItemMessageW(m_hWnd, IDC_SPEED, CB_GETCURSEL, 0, 0)]));
        UIEnable(IDC_APPLY, TRUE);
        return 0;
    }
    // With m_passApply set, bHandled goes back FALSE and the message map passes the command on to
    // the default handling.
    LRESULT OnApply(WORD, WORD, HWND, BOOL& bHandled) {
        m_heard.push_back(u"apply");
        UIEnable(IDC_APPLY, FALSE);
        bHandled = m_passApply ? FALSE : TRUE;
        return 0;
    }
    // The loop keeps plain pointers to the dialog, so both registrations go before the window
    // does. The command id becomes the quit code: OK gives IDOK, and Escape, which
    // IsDialogMessageW turns into IDCANCEL, gives IDCANCEL.
    LRESULT OnCloseCmd(WORD, WORD wID, HWND, BOOL&) {
        CMessageLoop* loop = g_module->GetMessageLoop();
        loop->RemoveMessageFilter(this);
        loop->RemoveIdleHandler(this);
        DestroyWindow();
        PostQuitMessage(wID);
        return 0;
    }

    LPARAM m_initParam = 0;
    int m_idleCalls = 0;
    bool m_passApply = false;
    std::vector<std::u16string> m_heard;
};

class WtlTest : public testing::Test {
protected:
    WtlTest() : m_registration(&kResources) {
        g_module = &m_module;
        m_module.Init(nullptr, nullptr);
        m_module.AddMessageLoop(&m_loop);
    }
    ~WtlTest() override {
        m_module.RemoveMessageLoop();
        m_module.Term();
        g_module = nullptr;
    }

    // Declared first, so the dialog resources are registered before the module and the loop are
    // built and stay registered until both are gone.
    qm::res::Registration m_registration;
    CAppModule m_module;
    CMessageLoop m_loop;
};

TEST_F(WtlTest, ASampleDialogProgramRunsUntilItsQuitCode) {
    struct Case {
        const char* what;
        int expected;
    };
    for (const Case c : {Case{"OK", IDOK}, Case{"Escape", IDCANCEL}}) {
        SCOPED_TRACE(c.what);
        UiDriver driver;
        CSampleDlg dlg;
        ASSERT_NE(dlg.Create(nullptr, 42), nullptr);
        EXPECT_EQ(dlg.m_initParam, 42);
        dlg.ShowWindow(SW_SHOW);
        ASSERT_TRUE(driver.Pump());

        // Keyboard navigation comes through the dialog's own message filter.
        ASSERT_TRUE(driver.Type(dlg.GetDlgItem(IDC_NAME), u"lamp"));
        ASSERT_TRUE(driver.Key(VK_TAB));
        EXPECT_EQ(GetFocus(), dlg.GetDlgItem(IDC_SPEED));
        ASSERT_TRUE(driver.SelectComboItem(dlg.GetDlgItem(IDC_SPEED), 1));
        ASSERT_TRUE(driver.Click(dlg, IDC_APPLY));
        EXPECT_EQ(dlg.m_heard, (std::vector<std::u16string>{u"speed Fast", u"apply"}));
        EXPECT_EQ(UiDriver::Text(dlg.GetDlgItem(IDC_NAME)), u"lamp");

        if (c.expected == IDOK)
            ASSERT_TRUE(driver.Click(dlg, IDOK));
        else
            ASSERT_TRUE(driver.Key(VK_ESCAPE));
        EXPECT_FALSE(dlg.IsWindow());
        // OnCloseCmd has already run inside the driver's pumping, and its quit message is still
        // pending, so Run ends with that code.
        EXPECT_EQ(m_loop.Run(), c.expected);
    }
}

TEST_F(WtlTest, IdleHandlersRunWhenTheQueueEmptiesAndUpdateTheControls) {
    UiDriver driver;
    CSampleDlg dlg;
    ASSERT_NE(dlg.Create(nullptr), nullptr);
    dlg.ShowWindow(SW_SHOW);
    HWND apply = dlg.GetDlgItem(IDC_APPLY);

    // Apply disables itself; the state shows after the loop went idle.
    ASSERT_TRUE(driver.Click(apply));
    // The click has been handled, but the driver's pumping runs no idle handlers, so the recorded
    // state has not reached the window yet.
    EXPECT_TRUE(UiDriver::Enabled(apply));
    struct Quitter : CIdleHandler {
        BOOL OnIdle() override {
            // The first idle pass posts a message to wake the loop, and the second posts quit code
            // 9. Each return to an empty queue gives one more pass, so the dialog's handler is
            // also called exactly twice.
            if (++calls == 2) PostQuitMessage(9);
            else PostMessageW(nullptr, WM_APP, 0, 0);  // a message, then idle again
            return FALSE;
        }
        int calls = 0;
    } quitter;
    m_loop.AddIdleHandler(&quitter);
    EXPECT_EQ(m_loop.Run(), 9);
    EXPECT_EQ(quitter.calls, 2);
    EXPECT_EQ(dlg.m_idleCalls, 2);
    EXPECT_FALSE(UiDriver::Enabled(apply));
    EXPECT_FALSE(dlg.UIEnable(IDC_NAME, FALSE));  // not in the map
    m_loop.RemoveIdleHandler(&quitter);

    // A handler that lets a command pass gives it the default handling.
    dlg.m_passApply = true;
    EXPECT_TRUE(dlg.UIEnable(IDC_APPLY, TRUE));
    // No loop is running now, so the update that an idle pass would make is called by hand; a
    // disabled button would not take the click.
    dlg.UIUpdateChildWindows();
    ASSERT_TRUE(driver.Click(apply));
    EXPECT_EQ(dlg.m_heard.back(), u"apply");
    dlg.DestroyWindow();
}

TEST_F(WtlTest, FiltersSeeMessagesNewestFirstAndOneLoopPerThread) {
    struct Filter : CMessageFilter {
        Filter(std::vector<int>& log, int id, bool handles) : m_log(log), m_id(id), m_handles(handles) {}
        BOOL PreTranslateMessage(MSG* msg) override {
            if (msg->message != WM_APP) return FALSE;
            m_log.push_back(m_id);
            return m_handles ? TRUE : FALSE;
        }
        std::vector<int>& m_log;
        int m_id;
        bool m_handles;
    };
    std::vector<int> log;
    // The newer filter logs and lets the message pass, the older one logs and handles it, giving
    // {2, 1}. Asked the other way round, the older would stop the message and the log would be
    // {1}.
    Filter older(log, 1, true), newer(log, 2, false);
    EXPECT_TRUE(m_loop.AddMessageFilter(&older));
    EXPECT_TRUE(m_loop.AddMessageFilter(&newer));
    EXPECT_FALSE(m_loop.AddMessageFilter(&newer));
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    // WM_QUIT is delivered only after the posted messages, so the filters see WM_APP before Run
    // ends with 3.
    PostQuitMessage(3);
    EXPECT_EQ(m_loop.Run(), 3);
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    EXPECT_TRUE(m_loop.RemoveMessageFilter(&older));
    EXPECT_FALSE(m_loop.RemoveMessageFilter(&older));

    CMessageLoop second;
    EXPECT_FALSE(m_module.AddMessageLoop(&second));
    EXPECT_EQ(g_module->GetMessageLoop(), &m_loop);
    EXPECT_EQ(m_module.GetMessageLoop(GetCurrentThreadId() + 1), nullptr);
    m_loop.RemoveMessageFilter(&newer);
}

}  // namespace
