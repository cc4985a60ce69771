// The busy window on its own thread: started and stopped through the frame,
// centred on the page area, painting its progress while the frame's thread
// is held, and switching its text between reading and sending.
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Threads.h"
#include "platform/ui/Cursors.h"
#include "setupcontrol/wizard/BusyWindow.h"
#include "tests/setupcontrol/wizard/WizardFixture.h"

namespace qm::test {
namespace {

using BusyWindowTest = WizardFixture;
using qm::setup::CurrentBusyWindow;

// Holds the calling thread (it pumps nothing) until the busy thread has
// done what is asked; false after a long while.
template <class Done>
bool HoldUntil(Done done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 600000) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(BusyBarTest, TheBarGrowsWithThePercentageToItsFullWidth) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 2}, {40, 98}, {50, 123}, {99, 243}, {100, 246}};
    for (auto [percent, width] : cases) EXPECT_EQ(qm::setup::BusyBarWidth(percent), width) << percent;
}

TEST_F(BusyWindowTest, TheWindowPaintsProgressWhileTheFramesThreadIsHeld) {
    CDlgMainControl& frame = Open();
    // The count runs on over the process: a paint of this window is one more.
    const int paintsBefore = CurrentBusyWindow().m_nPaintCount;
    frame.SendMessage(WM_USER_BUSYON);
    ASSERT_TRUE(frame.BusyRunning());
    ASSERT_TRUE(HoldUntil([paintsBefore] {
        const qm::setup::BusyWindowState state = CurrentBusyWindow();
        return state.m_hWnd != nullptr && state.m_nPaintCount > paintsBefore;
    }));
    HWND busy = CurrentBusyWindow().m_hWnd;
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(HoldUntil([busy] { return ::IsWindowVisible(busy) != FALSE; }));
    const RECT rect = UiDriver::ScreenRect(busy);
    EXPECT_EQ(rect.right - rect.left, 380);
    EXPECT_EQ(rect.bottom - rect.top, 170);
    EXPECT_EQ(::GetClassLongPtrW(busy, GCLP_HCURSOR), reinterpret_cast<ULONG_PTR>(LoadCursorW(nullptr, IDC_ARROW)));
    const POINT centre = frame.GetBusyCentre();
    EXPECT_NEAR((rect.left + rect.right) / 2, centre.x, 1) << "centred on the page area";
    EXPECT_NEAR((rect.top + rect.bottom) / 2, centre.y, 1);
    EXPECT_EQ(qm::gdi::SurfacePixel(busy, 73, 138), RGB(225, 228, 235)) << "no bar at 0 %";

    // A long exchange on the frame's thread: it forwarded the progress and
    // then pumps nothing while the busy thread paints.
    frame.SendMessage(WM_USER_PROGRESS, kProgressReading, 40);
    ASSERT_TRUE(HoldUntil([] { return CurrentBusyWindow().m_nPaintedPercent == 40; }));
    EXPECT_EQ(CurrentBusyWindow().m_nTextKind, kProgressReading);
    EXPECT_EQ(qm::gdi::SurfacePixel(busy, 72 + 97, 138), RGB(64, 96, 255));
    EXPECT_NE(qm::gdi::SurfacePixel(busy, 72 + 98, 138), RGB(64, 96, 255));
    // The text's opaque background is the picture's own panel colour, so
    // no box shows behind the lines.
    EXPECT_EQ(qm::gdi::SurfacePixel(busy, 3, 86), RGB(240, 240, 240));
    EXPECT_EQ(qm::gdi::SurfacePixel(busy, 376, 86), RGB(240, 240, 240));
    const std::string file = WizardArtifactPath("wizard-busy-en.png");
    EXPECT_TRUE(qm::gdi::CaptureWindowToPng(busy, file.c_str()));
    // The bar at 40 % is 98 by 16 pixels, and the reading text is drawn.
    EXPECT_GE(PicturePixels(file, [](COLORREF c) { return c == RGB(64, 96, 255); }), 98 * 16);
    EXPECT_GT(PicturePixels(file, IsInk), 100);

    frame.SendMessage(WM_USER_PROGRESS, kProgressSending, 100);
    ASSERT_TRUE(HoldUntil([] { return CurrentBusyWindow().m_nPaintedPercent == 100; }));
    EXPECT_EQ(CurrentBusyWindow().m_nTextKind, kProgressSending);
    EXPECT_EQ(qm::gdi::SurfacePixel(busy, 72 + 245, 138), RGB(64, 96, 255));
    EXPECT_EQ(frame.m_nLastPercent, 100);

    frame.SendMessage(WM_USER_BUSYOFF);
    EXPECT_FALSE(frame.BusyRunning());
    EXPECT_FALSE(::IsWindow(busy));
    EXPECT_EQ(CurrentBusyWindow().m_hWnd, nullptr);
    EXPECT_EQ(m_control.m_events, (std::vector<std::string>{"WindowBusy 1", "WindowBusy 0"}));
}

TEST_F(BusyWindowTest, StartingTwiceKeepsOneWindowAndStoppingWithoutOneOnlyTellsTheHost) {
    CDlgMainControl& frame = Open();
    frame.SendMessage(WM_USER_BUSYOFF);
    frame.SendMessage(WM_USER_PROGRESS, kProgressSending, 30);  // no window: only remembered
    EXPECT_EQ(frame.m_nLastPercent, 30);
    frame.SendMessage(WM_USER_BUSYON);
    ASSERT_TRUE(HoldUntil([] { return CurrentBusyWindow().m_hWnd != nullptr; }));
    HWND busy = CurrentBusyWindow().m_hWnd;
    frame.SendMessage(WM_USER_BUSYON);
    EXPECT_EQ(CurrentBusyWindow().m_hWnd, busy);
    // The text kind outlives a window; the frame sends it only when it changes.
    frame.SendMessage(WM_USER_PROGRESS, kProgressReading, 10);
    frame.SendMessage(WM_USER_PROGRESS, kProgressReading, 20);
    ASSERT_TRUE(HoldUntil([] { return CurrentBusyWindow().m_nPaintedPercent == 20; }));
    EXPECT_EQ(CurrentBusyWindow().m_nTextKind, kProgressReading);
    frame.DestroyWindow();  // the frame's end stops the window too
    EXPECT_EQ(CurrentBusyWindow().m_hWnd, nullptr);
    EXPECT_EQ(m_control.m_events, (std::vector<std::string>{"WindowBusy 0", "WindowBusy 1", "WindowBusy 1",
                                                            "WindowBusy 0", "destroyed"}));
}

// A quit (a lost display, say) that comes while the frame waits for one of
// its threads is taken from the queue by that wait: it stays for the loop
// outside, or the program would run on without a window.
TEST_F(BusyWindowTest, AQuitTakenWhileWaitingForAThreadIsLeftForTheLoopOutside) {
    CDlgMainControl& frame = Open();
    struct Start {
        DWORD m_waiter;
        HWND m_frame;
    } start{GetCurrentThreadId(), frame.m_hWnd};
    // The thread ends only after the waiter has pumped past the quit.
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* s = static_cast<Start*>(p);
            PostThreadMessageW(s->m_waiter, WM_QUIT, 3, 0);
            SendMessageW(s->m_frame, WM_NULL, 0, 0);
            return 0;
        },
        &start, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    CDlgMainControl::WaitPumping(thread);
    CloseHandle(thread);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(BusyWindowTest, TheJapaneseTexts) {
    UiLanguage japanese("ja_JP.UTF-8");
    CDlgMainControl& frame = Open();
    frame.SendMessage(WM_USER_BUSYON);
    frame.SendMessage(WM_USER_PROGRESS, kProgressSending, 65);
    ASSERT_TRUE(HoldUntil([] { return CurrentBusyWindow().m_nPaintedPercent == 65; }));
    const std::string file = WizardArtifactPath("wizard-busy-ja.png");
    EXPECT_TRUE(qm::gdi::CaptureWindowToPng(CurrentBusyWindow().m_hWnd, file.c_str()));
    EXPECT_GE(PicturePixels(file, [](COLORREF c) { return c == RGB(64, 96, 255); }), 160 * 16) << "the bar at 65 %";
    EXPECT_GT(PicturePixels(file, IsInk), 100) << "the sending text";
    frame.SendMessage(WM_USER_BUSYOFF);
}

}  // namespace
}  // namespace qm::test
