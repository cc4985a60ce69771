// The MFC shapes: message maps, the pre-translate walk, reflection, the
// modal loop, DDX/DDV with the framework's prompts, and CString.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/mfc/Mfc.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

// Runs modal dialogs built from in-memory templates and checks how messages, notifications and
// field data travel through the MFC classes. A test queues a callback on the driver before calling
// DoModal, because that call blocks until the dialog ends; the callback then clicks, types and
// closes the dialog from inside the modal loop. Handlers append lines to one shared trace, which
// the tests compare or search afterwards. The main dialog hosts a child page, which in turn hosts
// a button and a slider, so a message can be taken at several levels. String handling is checked
// apart, without windows.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
// WS_CHILD makes the page live inside the main dialog instead of floating, and DS_CONTROL lets its
// controls take part in the parent's keyboard navigation.
constexpr DWORD kChildPage = WS_CHILD | WS_VISIBLE | DS_CONTROL;

enum : int { kMainId = 600, kPageId = 601, kValuesId = 602, kButton = 10, kPlain = 11, kSlider = 12, kFirst = 20, kSecond = 21, kName = 22 };

const DialogItem kMainItems[] = {
    {IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 150, 120, 40, 14},
    {IDCANCEL, WC_BUTTON, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 195, 120, 40, 14},
};
const DialogItem kPageItems[] = {
    {kButton, WC_BUTTON, u"Press", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 40, 14},
    {kPlain, WC_BUTTON, u"Plain", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 50, 5, 40, 14},
    {kSlider, TRACKBAR_CLASS, nullptr, WS_TABSTOP | WS_VISIBLE, 0, 5, 25, 100, 16},
};
const DialogItem kValueItems[] = {
    {kFirst, WC_EDIT, u"", WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 40, 12},
    {kSecond, WC_EDIT, u"", WS_TABSTOP | WS_VISIBLE, 0, 5, 20, 40, 12},
    {kName, WC_EDIT, u"", WS_TABSTOP | WS_VISIBLE, 0, 5, 35, 80, 12},
    {IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 5, 55, 40, 14},
    {IDCANCEL, WC_BUTTON, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 50, 55, 40, 14},
};
// Each entry points at its item array above. The origins are all 0, 0, so a popup has no position
// of its own, which the centring test relies on.
const DialogTemplate kDialogs[] = {
    {kMainId, 0x0409, kPopup, 0, 0, 0, 240, 140, u"Main", 9, nullptr, kMainItems},
    {kPageId, 0x0409, kChildPage, 0, 0, 0, 140, 60, nullptr, 9, nullptr, kPageItems},
    {kValuesId, 0x0409, kPopup, 0, 0, 0, 100, 75, u"Values", 9, nullptr, kValueItems},
};
const qm::res::ModuleResources kResources = {{}, {}, nullptr, kDialogs, {}};

// Shared by all the handlers below, so entries from different windows land in one list in the
// order they happened.
std::vector<std::string> g_trace;

// A button that takes its own clicks (reflection) and reports the walk.
class CProbeButton : public CWnd {
public:
    // Both switches start off, which makes the button behave like an ordinary one until a test
    // sets them.
    bool m_consumeClick = false;
    bool m_stopPress = false;

protected:
    BOOL PreTranslateMessage(MSG* msg) override {
        // Records the press whether or not it is stopped, so the trace shows how far the walk
        // came.
        if (msg->message == WM_LBUTTONDOWN) g_trace.push_back("button");
        // TRUE ends the walk and drops the message: the button never sees the press, so no click
        // follows.
        return msg->message == WM_LBUTTONDOWN && m_stopPress;
    }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        // FALSE declines the notification before the reflection entry is looked up, so BN_CLICKED
        // goes on to the page and its OnPress.
        if (!m_consumeClick) return FALSE;
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    }
    void OnReflectedClick() { g_trace.push_back("button took its click"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CProbeButton, CWnd)
    ON_CONTROL_REFLECT(BN_CLICKED, &CProbeButton::OnReflectedClick)
END_MESSAGE_MAP()

// A slider that takes its own scroll messages.
class COwnSlider : public CWnd {
public:
    // The reflection macro takes no function argument and binds to this method by name, so the
    // name and signature have to stay as they are.
    void HScroll(UINT code, UINT) {
        // A drag can send several scroll codes; recording the end alone keeps the trace
        // independent of the intermediate steps.
        if (code == TB_ENDTRACK) g_trace.push_back("slider took its end");
    }

protected:
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwnSlider, CWnd)
    ON_WM_HSCROLL_REFLECT()
END_MESSAGE_MAP()

class CPage : public CDialog {
public:
    CPage() : CDialog(kPageId) {}
    CProbeButton m_button;
    COwnSlider m_slider;
    bool m_stopPress = false;

protected:
    // Runs while the page initialises and ties the two members to the controls made from the
    // template. Until then their m_hWnd is null and their message maps receive nothing.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kButton, m_button);
        DDX_Control(dx, kSlider, m_slider);
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_LBUTTONDOWN) g_trace.push_back("page");
        // Must come before the base call, which would hand the press to the controls and so
        // produce the click this switch is meant to prevent.
        if (msg->message == WM_LBUTTONDOWN && m_stopPress) return TRUE;
        return CDialog::PreTranslateMessage(msg);
    }
    void OnPress() { g_trace.push_back("page heard Press"); }
    void OnPlain() { g_trace.push_back("page heard Plain"); }
    // Hears the slider when the slider leaves the message unhandled; with COwnSlider reflecting
    // it, this line should stay out of the trace.
    void OnHScroll(UINT code, UINT, CWnd*) {
        if (code == TB_ENDTRACK) g_trace.push_back("page heard the slider");
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPage, CDialog)
    ON_BN_CLICKED(kButton, &CPage::OnPress)
    ON_BN_CLICKED(kPlain, &CPage::OnPlain)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

class CMainDlg : public CDialog {
public:
    CMainDlg() : CDialog(kMainId) {}
    CPage m_page;
    std::function<void(CMainDlg&)> m_atInit;

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // The page is created during initialisation, so its window and bound controls exist by the
        // time m_atInit or a driver callback touches them.
        m_page.Create(kPageId, this);
        // An empty function is skipped, so tests that need no early hook can leave it unset.
        if (m_atInit) m_atInit(*this);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        // No expected trace contains this entry: the walk ends at the button or at the page before
        // it reaches the main dialog.
        if (msg->message == WM_LBUTTONDOWN) g_trace.push_back("main");
        return CDialog::PreTranslateMessage(msg);
    }
    LRESULT OnUser(WPARAM wParam, LPARAM) {
        g_trace.push_back("user " + std::to_string(wParam));
        // An arbitrary result that lets a caller of SendMessage check that the handler's return
        // value comes back.
        return 5;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
    ON_MESSAGE(WM_USER + 101, &CMainDlg::OnUser)
END_MESSAGE_MAP()

class MfcTest : public ::testing::Test {
protected:
    // Declared before the driver, so the templates are registered first and withdrawn last.
    qm::res::Registration m_resources{&kResources};
    UiDriver m_driver;
    void SetUp() override { g_trace.clear(); }
};

TEST_F(MfcTest, PreTranslateWalksFromTheTargetUpAndStopsAtTheFirstTaker) {
    struct Case {
        bool buttonStops;
        bool pageStops;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        // The page, a dialog, passes the press on to its controls itself.
        {false, false, {"button", "page", "page heard Press"}},
        {false, true, {"button", "page"}},  // the page took the press: no click
        {true, false, {"button"}},
    };
    for (const Case& c : cases) {
        // SetUp clears the trace once per test, but this loop runs three dialogs within one test.
        g_trace.clear();
        CMainDlg dialog;
        m_driver.OnModalDialog([&](HWND) {
            dialog.m_page.m_button.m_stopPress = c.buttonStops;
            dialog.m_page.m_stopPress = c.pageStops;
            m_driver.Click(dialog.m_page.m_button.m_hWnd);
            // The clicks do not close the dialog, so the callback has to end it or DoModal would
            // not return.
            dialog.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(g_trace, c.trace);
    }
}

TEST_F(MfcTest, AChildConsumesWhatItHandlesAndTheRestReachesTheParent) {
    CMainDlg dialog;
    m_driver.OnModalDialog([&](HWND) {
        CPage& page = dialog.m_page;
        // Set on the button alone. The Plain button has no wrapper class, so its click still
        // reaches the page, giving one consumed and one forwarded click in the same run.
        page.m_button.m_consumeClick = true;
        m_driver.Click(page.m_button.m_hWnd);
        m_driver.Click(page.GetDlgItem(kPlain)->m_hWnd);
        ::SendMessageW(page.m_slider.m_hWnd, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
        m_driver.DragTrackbar(page.m_slider.m_hWnd, 4);
        EXPECT_EQ(dialog.SendMessage(WM_USER + 101, 7), 5);
        m_driver.Key(VK_ESCAPE);  // IDCANCEL through the dialog's map
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    for (const char* line : {"button took its click", "page heard Plain", "slider took its end", "user 7"})
        EXPECT_NE(std::find(g_trace.begin(), g_trace.end(), line), g_trace.end()) << line;
    // Absence is the real proof of consumption: a notification handled by the child must not be
    // delivered to the parent as well.
    for (const char* line : {"page heard Press", "page heard the slider"})
        EXPECT_EQ(std::find(g_trace.begin(), g_trace.end(), line), g_trace.end()) << line << " was consumed by the child";
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.m_page.m_hWnd, nullptr) << "the page went with its dialog";
}

class CValuesDlg : public CDialog {
public:
    explicit CValuesDlg(CWnd* parent = nullptr) : CDialog(kValuesId, parent) {}
    int m_first = 3;
    int m_second = 5;
    CString m_name = u"obj";

protected:
    // Runs in both directions: members to controls at init, controls to members on OK. Each DDV
    // check follows the DDX call for its field, because a failed check puts the focus on the
    // control exchanged last. A failure abandons the remaining fields.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, kFirst, m_first);
        DDV_MinMaxInt(dx, m_first, 1, 20);
        DDX_Text(dx, kSecond, m_second);
        DDV_MinMaxInt(dx, m_second, -1000, 20000);
        DDX_Text(dx, kName, m_name);
        DDV_MaxChars(dx, m_name, 15);
    }
};

TEST_F(MfcTest, DataExchangeStopsAtTheFirstBadFieldWithThePromptAndFocus) {
    CValuesDlg dialog;
    m_driver.OnModalDialog([&](HWND hwnd) {
        HWND first = ::GetDlgItem(hwnd, kFirst), second = ::GetDlgItem(hwnd, kSecond);
        EXPECT_EQ(UiDriver::Text(first), u"3") << "members went to the controls at init";
        struct Step {
            std::u16string first, second;
            std::u16string prompt;
            HWND focus;
        };
        // The rows fail in turn on parsing, on the first range and on the second range. In the
        // last row 7 lies within 1 to 20, so the exchange moves on and -2000 fails against -1000,
        // moving the expected focus to the second field.
        const Step steps[] = {
            {u"abc", u"5", u"Please enter an integer.", first},
            {u"25", u"5", u"Please enter an integer between 1 and 20.", first},
            {u"7", u"-2000", u"Please enter an integer between -1000 and 20000.", second},
        };
        for (const Step& s : steps) {
            ::SetWindowTextW(first, s.first.c_str());
            ::SetWindowTextW(second, s.second.c_str());
            // Queued before the click, since the prompt opens and must be answered while the click
            // is still being processed.
            m_driver.ExpectMessageBox(s.prompt, IDOK);
            m_driver.Click(hwnd, IDOK);
            EXPECT_TRUE(::IsWindowVisible(hwnd)) << "the dialog stays";
            EXPECT_EQ(::GetFocus(), s.focus);
            // Both start at 9, so if nothing were written back the difference would be 0 and would
            // not match the text length, for example 3 for "abc".
            DWORD start = 9, end = 9;
            ::SendMessageW(s.focus, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(end - start, (s.focus == first ? s.first : s.second).size()) << "the bad text is selected";
        }
        ::SetWindowTextW(first, u" 7 ");
        ::SetWindowTextW(second, u"-1000");
        // Passes without a prompt: the spaces around 7 are tolerated and -1000 is exactly the
        // lower bound, which is inclusive. The message box count therefore stays at three.
        m_driver.Click(hwnd, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_first, 7);
    EXPECT_EQ(dialog.m_second, -1000);
    ASSERT_EQ(m_driver.MessageBoxes().size(), 3u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].m_type, MB_OK | MB_ICONEXCLAMATION);
}

TEST_F(MfcTest, FrameworkPromptsFollowTheUiLanguage) {
    const char* saved = std::getenv("LANG");
    // Copied into a string because the pointer from getenv may stop being valid once setenv
    // changes the variable.
    std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    // Both take precedence over LANG, so they have to be absent for LANG to decide the language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES"}) unsetenv(name);
    setenv("LANG", "ja_JP.UTF-8", 1);
    EXPECT_EQ(qm::mfc::RangeIntPrompt(1, 20), CString(u"1 から 20 までの整数を入力してください。"));
    EXPECT_EQ(qm::mfc::ParseIntPrompt(), CString(u"整数を入力してください。"));
    if (previous) setenv("LANG", previous->c_str(), 1);
    else unsetenv("LANG");
    // Shows that the language is looked up again on a later call, not remembered from the first.
    // It expects the restored environment to select English.
    EXPECT_EQ(qm::mfc::ParseIntPrompt(), CString(u"Please enter an integer."));
}

TEST_F(MfcTest, ModalLoopsNestAndADialogObjectNeedsNoWindow) {
    CDialog windowless(kValuesId);  // used as a plain object
    EXPECT_EQ(windowless.m_hWnd, nullptr);

    CMainDlg outer;
    CValuesDlg inner(&outer);
    std::vector<std::string> order;
    // Callbacks are queued in the order the dialogs open: this one serves the outer dialog and
    // starts the inner one, whose own callback runs before DoModal returns here.
    m_driver.OnModalDialog([&](HWND) {
        EXPECT_TRUE(::IsWindowEnabled(outer.m_hWnd));
        ::PostMessageW(outer.m_hWnd, WM_USER + 101, 1, 0);
        INT_PTR r = inner.DoModal();
        // Escape ends the inner dialog with IDCANCEL, which is 2, hence "inner 2".
        order.push_back("inner " + std::to_string(r));
        outer.EndDialog(9);
    });
    m_driver.OnModalDialog([&](HWND hwnd) {
        EXPECT_FALSE(::IsWindowEnabled(outer.m_hWnd)) << "the owner is disabled";
        // Dispatches the message posted to the outer window, which leaves "user 1" in the trace
        // while the inner dialog is still open.
        m_driver.Pump();
        m_driver.Key(VK_ESCAPE);
        EXPECT_FALSE(::IsWindowVisible(hwnd));
    });
    EXPECT_EQ(outer.DoModal(), 9);
    EXPECT_EQ(order, std::vector<std::string>{"inner 2"});
    EXPECT_EQ(g_trace, std::vector<std::string>{"user 1"}) << "the outer dialog's posts are served inside the inner loop";

    CMainDlg quick;
    // Ending the dialog during its own initialisation must still give DoModal the result 4; no
    // driver callback is queued for this one.
    quick.m_atInit = [](CMainDlg& self) { self.EndDialog(4); };
    EXPECT_EQ(quick.DoModal(), 4);
}

TEST_F(MfcTest, ADialogWithoutAPlaceOfItsOwnOpensCentredOnItsOwner) {
    CMainDlg outer;
    CValuesDlg inner(&outer);
    RECT outerRect{}, innerRect{};
    m_driver.OnModalDialog([&](HWND) {
        inner.DoModal();
        outer.EndDialog(IDOK);
    });
    // The rectangles are read here because both windows are gone once the outer DoModal returns.
    m_driver.OnModalDialog([&](HWND hwnd) {
        ::GetWindowRect(outer.m_hWnd, &outerRect);
        ::GetWindowRect(hwnd, &innerRect);
        m_driver.Key(VK_ESCAPE);
    });
    outer.DoModal();
    // One pixel of tolerance absorbs the rounding when odd sizes are halved.
    EXPECT_NEAR((innerRect.left + innerRect.right) / 2, (outerRect.left + outerRect.right) / 2, 1);
    EXPECT_NEAR((innerRect.top + innerRect.bottom) / 2, (outerRect.top + outerRect.bottom) / 2, 1);
}

TEST_F(MfcTest, FileDialogWaitCursorAndControlClasses) {
    CFileDialog save(FALSE, u"xml", u"C:\\Users\\me\\Documents\\*.xml", OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                     u"XML Files (*.xml)|*.xml||");
    // The chosen path has no extension, so the default "xml" is appended and the path becomes
    // setup.xml.
    m_driver.ExpectFileDialog(u"C:\\Users\\me\\Documents\\setup");
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), CString(u"C:\\Users\\me\\Documents\\setup.xml"));
    EXPECT_EQ(save.GetFileName(), CString(u"setup.xml"));
    EXPECT_EQ(save.GetFileExt(), CString(u"xml"));
    ASSERT_EQ(m_driver.FileDialogs().size(), 1u);
    EXPECT_TRUE(m_driver.FileDialogs()[0].m_save);
    EXPECT_EQ(m_driver.FileDialogs()[0].m_fileName, u"C:\\Users\\me\\Documents\\*.xml");
    // The filter string holds description and pattern pairs split by bars and closed by a double
    // bar, so this one yields a single pair.
    ASSERT_EQ(m_driver.FileDialogs()[0].m_filters.size(), 1u);
    EXPECT_EQ(m_driver.FileDialogs()[0].m_filters[0].first, u"XML Files (*.xml)");
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, u"*.ini|*.ini||");
    // An empty optional stands for the user cancelling the dialog.
    m_driver.ExpectFileDialog(std::nullopt);
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    {
        CWaitCursor wait;
        EXPECT_EQ(qm::mfc::WaitCursorDepth(), 1);
    }
    EXPECT_EQ(qm::mfc::WaitCursorDepth(), 0);

    CValuesDlg dialog;
    m_driver.OnModalDialog([&](HWND hwnd) {
        CEdit edit;
        ASSERT_TRUE(edit.SubclassDlgItem(kName, &dialog));
        edit.SetLimitText(4);
        // The field already holds "obj" from m_name, so a limit of 4 leaves room for one more
        // character: "a" is accepted and "bcdef" is refused.
        m_driver.Type(edit.m_hWnd, u"abcdef");
        CString text;
        edit.GetWindowText(text);
        EXPECT_EQ(text, CString(u"obja")) << "limited to 4";
        // Detaching removes the window from the permanent map, so the lookups below find no
        // permanent object and fall back to a temporary one.
        edit.UnsubclassWindow();
        EXPECT_EQ(CWnd::FromHandlePermanent(::GetDlgItem(hwnd, kName)), nullptr);
        EXPECT_EQ(CWnd::FromHandle(::GetDlgItem(hwnd, kName)), CWnd::FromHandle(::GetDlgItem(hwnd, kName)))
            << "one temporary object per window";
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_first, 3) << "cancel keeps the members";
}

TEST(CStringTest, EditingFormattingAndConversions) {
    CString s(u"  Objective 10x  ");
    s.Trim();
    EXPECT_EQ(s, CString(u"Objective 10x"));
    // "Objective" fills positions 0 to 8 and the space is at 9, so "10" starts at 10.
    EXPECT_EQ(s.Find(u"10"), 10);
    EXPECT_EQ(s.Left(9), CString(u"Objective"));
    EXPECT_EQ(s.Mid(10), CString(u"10x"));
    EXPECT_EQ(s.Right(1), CString(u"x"));
    // A start beyond the 13 characters gives an empty string instead of failing.
    EXPECT_EQ(s.Mid(20, 3), CString());
    EXPECT_EQ(CString(u"abc").CompareNoCase(u"ABC"), 0);
    CString f;
    f.Format(u"%s [%08lX] %d%%", u"Error", 0x80004005u, 50);
    EXPECT_EQ(f, CString(u"Error [80004005] 50%"));
    f.AppendFormat(u" %S", "narrow");
    EXPECT_EQ(f.Right(7), CString(u" narrow"));
    CString japanese("設定");
    // The length counts UTF-16 units, not the six UTF-8 bytes of the literal.
    EXPECT_EQ(japanese.GetLength(), 2);
    EXPECT_EQ(japanese.Utf8(), "設定");
    CStringArray names;
    names.Add(u"b");
    names.InsertAt(0, u"a");
    names.Add(u"c");
    // The list goes from b to a, b to a, b, c; removing index 1 leaves a, c.
    names.RemoveAt(1);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(names[1], CString(u"c"));
    CString r(u"a,b,,c");
    EXPECT_EQ(r.Replace(u",", u";"), 3);
    EXPECT_EQ(r, CString(u"a;b;;c"));
    LPWSTR buffer = r.GetBuffer(16);
    buffer[1] = 0;
    // Without a length argument the string is measured again up to the terminator, so the zero
    // written at index 1 cuts it to "a".
    r.ReleaseBuffer();
    EXPECT_EQ(r, CString(u"a"));
    EXPECT_FALSE(r.LoadString(4242));
}

}  // namespace
}  // namespace qm::test
