// Window classes, creation and destruction, and window state on one thread.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Errors.h"
#include "tests/platform/base/KernelTestSupport.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace qm::test {
namespace {

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Holds up to 63 characters and the terminator. The buffer starts zeroed, so a call that writes
// nothing gives an empty string.
std::u16string TextOf(HWND hwnd) {
    WCHAR buffer[64] = {};
    GetWindowTextW(hwnd, buffer, 64);
    return buffer;
}

TEST(WindowClassTest, RegistrationRulesAndLookUp) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &PlainProc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = u"QmClassRules";
    ATOM atom = RegisterClassExW(&wc);
    ASSERT_NE(atom, 0);

    // Registers the unchanged structure again, so the name is the only thing that can be refused.
    EXPECT_EQ(RegisterClassExW(&wc), 0) << "the same name twice";
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSEXW badSize = wc;
    badSize.cbSize = 3;
    EXPECT_EQ(RegisterClassExW(&badSize), 0);

    WNDCLASSEXW found{};
    EXPECT_TRUE(GetClassInfoExW(nullptr, u"qmclassrules", &found)) << "names ignore case";
    EXPECT_EQ(found.lpfnWndProc, &PlainProc);
    EXPECT_EQ(found.cbWndExtra, 16);

    // A window made from the atom; the class cannot go while it lives.
    HWND hwnd = CreateWindowExW(0, MAKEINTATOM(atom), u"t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(hwnd, nullptr);
    WCHAR name[32];
    // The length counts the twelve letters without the terminator.
    EXPECT_EQ(GetClassNameW(hwnd, name, 32), 12);
    EXPECT_EQ(std::u16string(name), u"QmClassRules");
    // The order is the point: refused while the window lives, accepted once it is destroyed, and
    // refused again because the class is gone.
    EXPECT_FALSE(UnregisterClassW(u"QmClassRules", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassW(u"QmClassRules", nullptr));
    EXPECT_FALSE(UnregisterClassW(u"QmClassRules", nullptr));
    EXPECT_EQ(CreateWindowExW(0, u"QmClassRules", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

// The recorder writes into m_log, so the log is declared first and destroyed after it. m_class
// goes last of all, and a class can only be unregistered without windows, which is why the tests
// destroy what they create.
class WindowTest : public ::testing::Test {
protected:
    HandlerWindowClass m_class;
    MessageLog m_log;
    Handler m_recorder = m_log.Recorder();
};

TEST_F(WindowTest, CreationSendsNcCreateThenCreateWithTheParameters) {
    // The handler captures itself by reference to compare its own address with the creation
    // parameter. That is fine because it runs only once the variable is complete.
    Handler handler = m_log.Recorder([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
            EXPECT_EQ(std::u16string(cs->lpszName), u"Title");
            EXPECT_EQ(cs->cx, 30);
            EXPECT_EQ(cs->lpCreateParams, &handler);
            EXPECT_EQ(TextOf(hwnd), u"Title") << "DefWindowProc keeps the title at WM_NCCREATE";
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    });
    // The rectangle holds edges, not sizes: 35 - 5 is the width of 30 that the handler expects.
    HWND hwnd = m_class.Create(&handler, WS_POPUP, nullptr, 0, {5, 6, 35, 46}, u"Title");
    ASSERT_NE(hwnd, nullptr);
    // WM_SIZE and WM_MOVE must come during creation, after WM_CREATE, so a window learns its first
    // size without being resized.
    EXPECT_EQ(m_log.Messages({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_LE(reinterpret_cast<uintptr_t>(hwnd), 0x7FFFFFFFu) << "handles fit in 32 bits";
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, GetCurrentProcessId());
    DestroyWindow(hwnd);
}

TEST_F(WindowTest, RefusedCreationLeavesNoWindow) {
    struct Case {
        UINT refuse;
        LRESULT answer;
        std::vector<UINT> seen;
    };
    // The two messages refuse in different ways: WM_NCCREATE with FALSE and WM_CREATE with -1. A
    // window refused at WM_NCCREATE never got as far as WM_CREATE, so it hears no WM_DESTROY, only
    // WM_NCDESTROY.
    const Case cases[] = {
        {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
        {WM_CREATE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        MessageLog log;
        // Create returns null in both cases, so the handler has to catch the handle for the check
        // that the window is really gone.
        HWND seenWindow = nullptr;
        Handler handler = log.Recorder([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            seenWindow = hwnd;
            return message == c.refuse ? c.answer : DefWindowProcW(hwnd, message, wParam, lParam);
        });
        EXPECT_EQ(m_class.Create(&handler), nullptr);
        EXPECT_EQ(log.Messages({WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}), c.seen);
        EXPECT_FALSE(IsWindow(seenWindow));
    }
}

TEST_F(WindowTest, DestroyGoesOwnedWindowsFirstThenDestroyDownAndNcDestroyUp) {
    MessageLog log;
    Handler recorder = log.Recorder();
    HWND top = m_class.Create(&recorder, WS_OVERLAPPEDWINDOW);
    HWND child = m_class.Create(&recorder, WS_CHILD, top, 1);
    HWND grandChild = m_class.Create(&recorder, WS_CHILD, child, 2);
    HWND popup = m_class.Create(&recorder, WS_POPUP, child);  // owned by `top`, the root of `child`
    ASSERT_TRUE(top && child && grandChild && popup);
    // The pop-up was created with `child` as its parent, but only a top-level window can own, so
    // the owner is the root above it.
    EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
    EXPECT_EQ(GetParent(popup), top) << "a pop-up's parent is its owner";
    EXPECT_TRUE(IsChild(top, grandChild));

    // While WM_DESTROY runs the children still exist.
    Handler checking = log.Recorder([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_DESTROY) {
            EXPECT_TRUE(IsWindow(child) && IsWindow(grandChild));
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    });
    // Swaps the handler where the class's procedure looks it up. Both handlers write to the same
    // log, so the order across all four windows stays in one sequence.
    SetWindowLongPtrW(top, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&checking));
    // The entries of the creation are left out by starting from this count.
    size_t before = log.Entries().size();
    ASSERT_TRUE(DestroyWindow(top));

    std::vector<std::pair<HWND, UINT>> order;
    auto entries = log.Entries();
    for (size_t i = before; i < entries.size(); ++i)
        if (entries[i].message == WM_DESTROY || entries[i].message == WM_NCDESTROY)
            order.emplace_back(entries[i].hwnd, entries[i].message);
    // The owned pop-up is finished completely before `top` hears anything. Then WM_DESTROY goes
    // from parent to child, so a parent can still use its children, and WM_NCDESTROY comes back
    // from the innermost outwards, so no window outlives its parent.
    const std::vector<std::pair<HWND, UINT>> expected = {
        {popup, WM_DESTROY},      {popup, WM_NCDESTROY},      {top, WM_DESTROY},     {child, WM_DESTROY},
        {grandChild, WM_DESTROY}, {grandChild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY},
    };
    EXPECT_EQ(order, expected);
    for (HWND hwnd : {top, child, grandChild, popup}) EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, DestroyInsideDestroyIsHarmless) {
    // Declared before the handler, which captures it by reference and already runs while Create is
    // at work. It is null until then, but only WM_DESTROY reads it.
    HWND top = nullptr;
    int destroys = 0;
    Handler handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_DESTROY) {
            ++destroys;
            // Both windows call this while `top` is being destroyed. The inner call reports
            // success and must not start a second round.
            EXPECT_TRUE(DestroyWindow(top));
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    };
    top = m_class.Create(&handler);
    HWND child = m_class.Create(&handler, WS_CHILD, top);
    EXPECT_TRUE(DestroyWindow(top));
    // One for `top` and one for its child. A nested call that sent WM_DESTROY again would push the
    // count higher.
    EXPECT_EQ(destroys, 2);
    EXPECT_FALSE(IsWindow(top) || IsWindow(child));
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, AStaleHandleNeverReachesANewWindow) {
    HWND first = m_class.Create(&m_recorder);
    DestroyWindow(first);
    // Each round creates and destroys one window, so a table that handed out a freed place under
    // the same handle would be caught here.
    for (int i = 0; i < 3; ++i) {
        HWND next = m_class.Create(&m_recorder);
        EXPECT_NE(next, first);
        EXPECT_FALSE(IsWindow(first));
        // A return of 0 can also mean that the old value was 0, so the error code is what shows
        // the refusal.
        EXPECT_EQ(SetWindowLongPtrW(first, GWLP_ID, 5), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        DestroyWindow(next);
    }
}

TEST_F(WindowTest, ChildrenNeedAParentAndMessageOnlyWindowsHaveNone) {
    EXPECT_EQ(m_class.Create(&m_recorder, WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
    // A parent that is given but is not a window fails with a different error from one that is
    // missing.
    EXPECT_EQ(m_class.Create(&m_recorder, WS_CHILD, reinterpret_cast<HWND>(0x12345)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

    // WS_VISIBLE is set on purpose: even with the style the window must not count as visible.
    HWND messageOnly = m_class.Create(&m_recorder, WS_VISIBLE, HWND_MESSAGE);
    ASSERT_NE(messageOnly, nullptr);
    EXPECT_EQ(GetParent(messageOnly), nullptr);
    EXPECT_FALSE(IsWindowVisible(messageOnly)) << "a message-only window never shows";
    EXPECT_TRUE(PostMessageW(messageOnly, WM_USER, 1, 2));
    MSG msg;
    // Posting and fetching happen on the same thread, so the message is waiting by now; the window
    // filter keeps out messages for others.
    ASSERT_TRUE(PeekMessageW(&msg, messageOnly, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    DestroyWindow(messageOnly);
}

TEST_F(WindowTest, WindowLongsAndExtraBytes) {
    HWND hwnd = m_class.Create(&m_recorder, WS_POPUP, nullptr, 0);
    struct Case {
        int index;
        LONG_PTR value;
    };
    // The negative indices name the window's own fields; 0 and 8 are the two pointer-sized slots
    // of extra bytes. Each write must return what was read just before.
    for (Case c : {Case{GWLP_USERDATA, 0x1234}, Case{GWLP_ID, 77}, Case{GWL_EXSTYLE, WS_EX_TOOLWINDOW},
                   Case{0, -5}, Case{static_cast<int>(sizeof(LONG_PTR)), 0x7FFF0000}}) {
        LONG_PTR old = GetWindowLongPtrW(hwnd, c.index);
        EXPECT_EQ(SetWindowLongPtrW(hwnd, c.index, c.value), old) << c.index;
        EXPECT_EQ(GetWindowLongPtrW(hwnd, c.index), c.value) << c.index;
    }
    // The class gave two pointers of extra bytes: the third is out of range.
    for (int bad : {static_cast<int>(2 * sizeof(LONG_PTR)), static_cast<int>(sizeof(LONG_PTR)) + 1, -100}) {
        EXPECT_EQ(SetWindowLongPtrW(hwnd, bad, 1), 0) << bad;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX) << bad;
    }
    // -5 is FFFFFFFFFFFFFFFB in 64 bits. Bytes 4 to 7 hold the upper half, all ones, which reads
    // as -1 in 32 bits.
    EXPECT_EQ(GetWindowLongW(hwnd, 4), static_cast<LONG>(-1)) << "the upper half of -5 in the first slot";
    SetWindowLongPtrW(hwnd, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    // The loop left 0x1234 where the class's procedure expects the address of a handler. Cleared,
    // the messages of the destruction go to DefWindowProc instead of through that value.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
}

// A subclass installed through GWLP_WNDPROC sees messages first and hands the
// rest on with CallWindowProc.
WNDPROC g_previous = nullptr;
// Kept in globals because a window procedure is a plain function and has nowhere else to find
// them.
int g_subclassed = 0;
LRESULT Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Answered here and not passed on, so the count returned shows that the subclass ran and the
    // log shows that the recorder did not.
    if (message == WM_USER + 7) return ++g_subclassed;
    return CallWindowProcW(g_previous, hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, SubclassingThroughTheWindowProcedure) {
    // The counter outlives the test, so a repeated run would otherwise not start from 1.
    g_subclassed = 0;
    HWND hwnd = m_class.Create(&m_recorder);
    g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
    ASSERT_NE(g_previous, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Subclass));
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 7, 0, 0), 1);
    SendMessageW(hwnd, WM_USER + 8, 0, 0);
    EXPECT_EQ(m_log.Count(WM_USER + 7), 0u);
    EXPECT_EQ(m_log.Count(WM_USER + 8), 1u) << "the original procedure still gets the rest";
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    // With the old procedure back, the message reaches DefWindowProc, which answers 0 for a
    // message it does not know.
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 7, 0, 0), 0);
    DestroyWindow(hwnd);
}

TEST_F(WindowTest, TextThroughMessagesTruncatedToTheBuffer) {
    HWND hwnd = m_class.Create(&m_recorder, WS_POPUP, nullptr, 0, {0, 0, 10, 10}, u"abc");
    EXPECT_EQ(TextOf(hwnd), u"abc");
    EXPECT_TRUE(SetWindowTextW(hwnd, u"Objective 10x"));
    // The title given at creation came with WM_NCCREATE and not as WM_SETTEXT, so only the later
    // call counts.
    EXPECT_EQ(m_log.Count(WM_SETTEXT), 1u);
    EXPECT_EQ(GetWindowTextLengthW(hwnd), 13);
    WCHAR small[5] = {u'#', u'#', u'#', u'#', u'#'};
    // Room for five includes the terminator, so four characters are copied and "Obje" is left.
    // With a size of 0 nothing may be written, not even the terminator.
    EXPECT_EQ(GetWindowTextW(hwnd, small, 5), 4);
    EXPECT_EQ(std::u16string(small), u"Obje");
    EXPECT_EQ(GetWindowTextW(hwnd, small, 0), 0);
    SetWindowTextW(hwnd, nullptr);
    EXPECT_EQ(TextOf(hwnd), u"");
    WCHAR direct[8];
    SetWindowTextW(hwnd, u"x");
    // Reads the stored text directly, without sending WM_GETTEXT to the window.
    EXPECT_EQ(InternalGetWindowText(hwnd, direct, 8), 1);
    DestroyWindow(hwnd);
}

// A window whose class came through the A entry points speaks UTF-8.
std::string g_narrowSeen;
LRESULT NarrowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Copied at once, as the pointer is good only while the message is handled.
    if (message == WM_SETTEXT) g_narrowSeen = reinterpret_cast<const char*>(lParam);
    if (message == WM_NCCREATE) g_narrowSeen = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpszName;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(NarrowWindowTest, TextIsUtf8ForNarrowProceduresAndUtf16ForCallers) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &NarrowProc;
    wc.lpszClassName = "QmNarrow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND hwnd = CreateWindowExA(0, "QmNarrow", "\xE5\x80\x8D\xE7\x8E\x87", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);  // 倍率
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(g_narrowSeen, "\xE5\x80\x8D\xE7\x8E\x87");
    EXPECT_EQ(TextOf(hwnd), u"倍率");
    // A wide caller and a narrow procedure: the text must be turned into UTF-8 on the way to the
    // procedure.
    SetWindowTextW(hwnd, u"対物");
    EXPECT_EQ(g_narrowSeen, "\xE5\xAF\xBE\xE7\x89\xA9");
    char narrow[4];
    // Both characters take three bytes. Four bytes hold one of them and the terminator, and there
    // the copy must stop.
    EXPECT_EQ(GetWindowTextA(hwnd, narrow, 4), 3) << "never cuts a character";
    EXPECT_EQ(std::string(narrow), "\xE5\xAF\xBE");
    DestroyWindow(hwnd);
    UnregisterClassA("QmNarrow", nullptr);
}

TEST_F(WindowTest, VisibilityFollowsTheParentChainAndEnablingIsOwn) {
    HWND top = m_class.Create(&m_recorder, WS_POPUP);
    HWND child = m_class.Create(&m_recorder, WS_CHILD | WS_VISIBLE, top);
    EXPECT_FALSE(IsWindowVisible(child)) << "hidden parent";
    // Counted here because creating the windows may have logged some already.
    size_t announced = m_log.Count(WM_SHOWWINDOW);
    // ShowWindow returns whether the window was visible before, not whether the call worked, so
    // the first call gives FALSE and the second TRUE.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(top, SW_SHOW)) << "was visible already";
    EXPECT_EQ(m_log.Count(WM_SHOWWINDOW), announced + 1) << "only a change is announced";
    ShowWindow(child, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_TRUE(IsWindowVisible(top));
    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top));
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top));

    // EnableWindow returns whether the window was disabled before the call.
    EXPECT_FALSE(EnableWindow(top, FALSE)) << "was enabled";
    EXPECT_TRUE(EnableWindow(top, FALSE)) << "was disabled";
    EXPECT_FALSE(IsWindowEnabled(top));
    EXPECT_TRUE(IsWindowEnabled(child)) << "enabling is the window's own state";
    EXPECT_TRUE(EnableWindow(top, TRUE));
    // One for disabling and one for enabling; the second call to disable changed nothing and sends
    // no message.
    EXPECT_EQ(m_log.Count(WM_ENABLE), 2u);
    DestroyWindow(top);
}

TEST_F(WindowTest, RectanglesAreRelativeToTheParentClientArea) {
    HWND top = m_class.Create(&m_recorder, WS_POPUP, nullptr, 0, {100, 50, 400, 250});
    // The rectangle is relative to the parent, which has no border: left is 100 + 10 = 110 and top
    // is 50 + 20 = 70 on the screen. The size of 30 by 40 stays as it was.
    HWND child = m_class.Create(&m_recorder, WS_CHILD, top, 1, {10, 20, 40, 60});
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 70);
    EXPECT_EQ(r.right, 140);
    EXPECT_EQ(r.bottom, 110);
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 40);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 110);
    // Going up to the screen from the child and down into the parent gives the child's place in
    // its parent, 10 and 20.
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);

    size_t sizes = m_log.Count(WM_SIZE), moves = m_log.Count(WM_MOVE);
    // Same corner and height, but 50 wide instead of 30, so only WM_SIZE may follow. It carries
    // the new width in the low word and the height in the high word.
    MoveWindow(child, 10, 20, 50, 40, TRUE);
    EXPECT_EQ(m_log.Count(WM_SIZE), sizes + 1);
    EXPECT_EQ(m_log.Count(WM_MOVE), moves) << "not moved";
    auto last = m_log.Entries().back();
    EXPECT_EQ(last.message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(last.lParam, MAKELPARAM(50, 40));
    DestroyWindow(top);
}

TEST_F(WindowTest, SiblingOrderFollowsCreationAndSetWindowPos) {
    HWND top = m_class.Create(&m_recorder);
    HWND a = m_class.Create(&m_recorder, WS_CHILD, top, 1);
    HWND b = m_class.Create(&m_recorder, WS_CHILD, top, 2);
    HWND c = m_class.Create(&m_recorder, WS_CHILD, top, 3);
    // A new child goes behind its siblings, so GW_CHILD finds the oldest one.
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    // The second argument is the window to be placed behind, so a, b, c becomes b, c, a. The zeros
    // for place and size are ignored because of the two flags.
    SetWindowPos(a, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDPREV), c);
    EXPECT_EQ(GetWindowLongPtrW(c, GWLP_ID), 3);
    EXPECT_EQ(GetAncestor(c, GA_PARENT), top);
    EXPECT_EQ(GetAncestor(c, GA_ROOT), top);
    DestroyWindow(top);
}

TEST_F(WindowTest, OnlyTheOwningThreadDestroys) {
    HWND hwnd = m_class.Create(&m_recorder);
    // Starts as TRUE, so the FALSE checked below can only come from the call on the other thread.
    BOOL destroyed = TRUE;
    DWORD error = 0;
    PlatformThread other([&]() -> DWORD {
        destroyed = DestroyWindow(hwnd);
        // The last error belongs to the thread that made the call, so it has to be fetched there
        // and carried out.
        error = GetLastError();
        return 0;
    });
    // Both results are written by the other thread and may be read only after it has ended.
    other.Join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(DestroyWindow(hwnd));
}

}  // namespace
}  // namespace qm::test
