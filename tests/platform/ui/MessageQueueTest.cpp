// One thread's queue: retrieval order, filters, WM_QUIT, paint and timers.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/Errors.h"
#include "platform/ui/QuiescencePump.h"
#include "tests/platform/base/KernelTestSupport.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace qm::test {
namespace {

// Takes and dispatches what is queued now; returns the messages in order.
std::vector<UINT> DrainQueue(HWND filter = nullptr) {
    std::vector<UINT> seen;
    MSG msg;
    // Each pass peeks again, so messages that a handler posts while being dispatched are taken
    // too. WM_PAINT leaves the queue only when the window is validated, so a handler that never
    // validated would keep this loop running.
    while (PeekMessageW(&msg, filter, 0, 0, PM_REMOVE)) {
        seen.push_back(msg.message);
        // WM_QUIT belongs to no window, so it is reported but not dispatched, and anything still
        // queued stays there.
        if (msg.message == WM_QUIT) break;
        DispatchMessageW(&msg);
    }
    return seen;
}

// The window calls m_recorder through the pointer given to Create, so the class, the log and the
// recorder are declared before the window and outlive it.
class QueueTest : public ClockSettings {
protected:
    void TearDown() override {
        // The window goes while its recorder still exists, and the drain then clears what is left
        // in this thread's queue before the base class finishes.
        DestroyWindow(m_window);
        DrainQueue();
        ClockSettings::TearDown();
    }

    HandlerWindowClass m_class;
    MessageLog m_log;
    Handler m_recorder = m_log.Recorder();
    HWND m_window = m_class.Create(&m_recorder, WS_POPUP);
};

TEST_F(QueueTest, RetrievalOrderSentPostedInputPaintTimer) {
    ShowWindow(m_window, SW_SHOW);  // invalid: a paint is due
    // Takes the first paint now, so the WM_PAINT seen later can only come from the InvalidateRect
    // calls below.
    DrainQueue();
    const size_t mark = m_log.Mark();

    // A sender on another thread waits until this thread pumps.
    PlatformThread sender([&]() -> DWORD { return static_cast<DWORD>(SendMessageW(m_window, WM_USER + 1, 0, 0)); });
    // Waits until the send has arrived. Otherwise the other thread could be late and WM_USER + 1
    // might miss its place at the front.
    ASSERT_EQ(MsgWaitReal(0, nullptr, QS_SENDMESSAGE, "the other thread's send"), WAIT_OBJECT_0);

    clock::SetManual(true);
    SetTimer(m_window, 1, 10, nullptr);
    clock::Advance(45);  // several periods: still one WM_TIMER
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_TIMER), WAIT_OBJECT_0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_TIMER), WAIT_OBJECT_0)
        << "a due timer stays due until taken";
    // The sources are filled in the reverse of the order expected below: timer, paint, input, then
    // posted messages. Arrival order therefore can't explain the result. The two invalidations
    // merge into one WM_PAINT.
    InvalidateRect(m_window, nullptr, FALSE);
    InvalidateRect(m_window, nullptr, TRUE);
    qm::ui::QueueInputMessage(m_window, WM_LBUTTONDOWN, 0, 0);
    PostMessageW(m_window, WM_USER + 2, 0, 0);
    PostMessageW(m_window, WM_USER + 3, 0, 0);

    EXPECT_EQ(DrainQueue(), (std::vector<UINT>{WM_USER + 2, WM_USER + 3, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER}))
        << "the sent message is handled inside PeekMessage, never returned";
    // The log also shows the sent message, which ran first, inside the first peek. The mark leaves
    // out what showing the window recorded.
    EXPECT_EQ(m_log.Messages({WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER}, mark),
              (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER}));
    KillTimer(m_window, 1);
    // The sender stays blocked in SendMessageW until this thread has peeked, so joining before the
    // drain would wait forever. The 0 is the result of the send.
    EXPECT_EQ(sender.Join(), 0u);
}

TEST_F(QueueTest, PeekFiltersByRangeAndWindowAndCanLeaveMessages) {
    HWND child = m_class.Create(&m_recorder, WS_CHILD, m_window, 1);
    HWND other = m_class.Create(&m_recorder);
    PostMessageW(other, WM_USER + 1, 0, 0);
    PostMessageW(child, WM_LBUTTONDOWN, 0, 0);
    // A message posted to the thread has no window, which is why the null hwnd is expected below.
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 2, 0, 0);
    PostMessageW(m_window, WM_USER + 3, 0, 0);

    MSG msg;
    // PM_NOREMOVE leaves the child's message queued, so the mouse filter below can still take it.
    ASSERT_TRUE(PeekMessageW(&msg, m_window, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, child) << "a window filter takes its children";
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2);
    EXPECT_EQ(msg.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageW(&msg, m_window, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONDOWN));
    // The window value -1 selects only messages posted to the thread, and the single one was taken
    // above.
    EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)) << "no thread messages left";
    EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(0x7777), 0, 0, PM_REMOVE));
    // GetMessageW reports an unknown window as -1, which is neither a message nor WM_QUIT, so a
    // loop that tests only for non-zero would keep running.
    EXPECT_EQ(GetMessageW(&msg, reinterpret_cast<HWND>(0x7777), 0, 0), -1);
    // What remains is the message for the unrelated window and the last one for m_window, still in
    // the order they were posted.
    EXPECT_EQ(DrainQueue(), (std::vector<UINT>{WM_USER + 1, WM_USER + 3}));
    DestroyWindow(other);
}

TEST_F(QueueTest, QuitComesAfterPostedMessagesAndOnlyOnce) {
    // The quit request is made first but comes out last, because WM_QUIT is held back until no
    // posted messages remain.
    PostQuitMessage(3);
    PostMessageW(m_window, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));  // so GetMessage below cannot block
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // A return of 0 marks WM_QUIT, and its wParam carries the exit code 3.
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, PostedMessagesToADestroyedWindowVanish) {
    HWND doomed = m_class.Create(&m_recorder);
    PostMessageW(doomed, WM_USER + 1, 0, 0);
    PostMessageW(m_window, WM_USER + 2, 0, 0);
    // With the clock held still, the timer can't come due before the window is destroyed.
    clock::SetManual(true);
    SetTimer(doomed, 1, 10, nullptr);
    DestroyWindow(doomed);
    EXPECT_FALSE(PostMessageW(doomed, WM_USER + 3, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(SendMessageW(doomed, WM_USER + 4, 0, 0), 0);
    // This is twice the timer's period, so a timer that survived its window would show up in the
    // drain.
    clock::Advance(20);
    EXPECT_EQ(DrainQueue(), (std::vector<UINT>{WM_USER + 2}));
    // Stands for a message taken from the queue before its window died; dispatching it does
    // nothing and returns 0.
    MSG stale{doomed, WM_USER + 5, 0, 0, 0, {}};
    EXPECT_EQ(DispatchMessageW(&stale), 0);
    EXPECT_EQ(m_log.Count(WM_USER + 1) + m_log.Count(WM_USER + 4) + m_log.Count(WM_USER + 5), 0u);
}

TEST_F(QueueTest, TranslateMessageTurnsKeysIntoCharacters) {
    // This message is built by hand and never queued, so the WM_CHAR found below can only have
    // been posted by TranslateMessage.
    MSG key{m_window, WM_KEYDOWN, 'A', 0, 0, {}};
    EXPECT_TRUE(TranslateMessage(&key));
    MSG up{m_window, WM_KEYUP, 'A', 0, 0, {}};
    EXPECT_FALSE(TranslateMessage(&up));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
    // Key 'A' without Shift gives the lower-case character.
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('a'));
}

// Paint: coalesced, visible windows only, validated by BeginPaint; an
// invalidation during the handler gives a later paint.
TEST_F(QueueTest, PaintIsCoalescedAndOnlyForVisibleInvalidWindows) {
    int paints = 0;
    bool invalidateAgain = false;
    Handler painter = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
        ++paints;
        PAINTSTRUCT ps;
        EXPECT_NE(BeginPaint(hwnd, &ps), nullptr);
        // This comes after BeginPaint, which has already validated the window, so the new region
        // survives EndPaint and causes another paint. The flag is cleared first, so it happens
        // only once.
        if (invalidateAgain) {
            invalidateAgain = false;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        EndPaint(hwnd, &ps);
        return 0;
    };
    HWND hwnd = m_class.Create(&painter, WS_POPUP);
    DrainQueue();
    EXPECT_EQ(paints, 0) << "hidden";
    ShowWindow(hwnd, SW_SHOW);
    InvalidateRect(hwnd, nullptr, TRUE);
    DrainQueue();
    EXPECT_EQ(paints, 1);
    invalidateAgain = true;
    InvalidateRect(hwnd, nullptr, FALSE);
    DrainQueue();
    // One paint from before, one for this invalidation and one for the invalidation made inside
    // the handler.
    EXPECT_EQ(paints, 3);

    // UpdateWindow paints at once, and only when there is something to paint.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_EQ(paints, 4);
    UpdateWindow(hwnd);
    EXPECT_EQ(paints, 4);
    // Validating cancels nothing more than a due paint, so the count must stay at 4.
    ValidateRect(hwnd, nullptr);
    DrainQueue();
    EXPECT_EQ(paints, 4);
    DestroyWindow(hwnd);
}

TEST_F(QueueTest, InvalidatingAParentReachesChildrenUnlessItClipsThem) {
    struct Case {
        DWORD parentStyle;
        size_t childPaints;
    };
    // The child at 10 to 20 lies inside the invalidated corner of 0 to 30, while the other at 60
    // to 70 does not. With WS_CLIPCHILDREN the parent's invalidation stops at the child, so only
    // the parent paints again.
    for (Case c : {Case{WS_POPUP, 1}, Case{WS_POPUP | WS_CLIPCHILDREN, 0}}) {
        MessageLog log;
        Handler recorder = log.Recorder();
        HWND parent = m_class.Create(&recorder, c.parentStyle | WS_VISIBLE);
        HWND child = m_class.Create(&recorder, WS_CHILD | WS_VISIBLE, parent, 1, {10, 10, 20, 20});
        HWND away = m_class.Create(&recorder, WS_CHILD | WS_VISIBLE, parent, 2, {60, 60, 70, 70});
        DrainQueue();
        RECT corner{0, 0, 30, 30};
        InvalidateRect(parent, &corner, TRUE);
        size_t before = log.Count(WM_PAINT);
        DrainQueue();
        size_t childPaints = 0, awayPaints = 0;
        for (const auto& e : log.Entries()) {
            // A comparison that holds adds 1, so this counts the child's paints from its creation
            // on, including the first.
            childPaints += e.message == WM_PAINT && e.hwnd == child;
            awayPaints += e.message == WM_PAINT && e.hwnd == away;
        }
        EXPECT_EQ(log.Count(WM_PAINT) - before, 1 + c.childPaints);
        EXPECT_EQ(childPaints, 1 + c.childPaints) << "its first paint, then the invalidation";
        EXPECT_EQ(awayPaints, 1u) << "outside the rectangle";
        DestroyWindow(parent);
    }
}

// Windows are painted parents first, in the order they were made, however
// their update regions came about; a window destroyed while it waited for
// its paint is not painted, and the rest still are.
TEST_F(QueueTest, PaintFollowsCreationOrderNotInvalidationOrder) {
    MessageLog log;
    Handler recorder = log.Recorder();
    // WS_CLIPCHILDREN keeps the parent's invalidation from reaching the children, so each window
    // has only the region it was given itself.
    HWND parent = m_class.Create(&recorder, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND first = m_class.Create(&recorder, WS_CHILD | WS_VISIBLE, parent, 1, {0, 0, 10, 10});
    HWND doomed = m_class.Create(&recorder, WS_CHILD | WS_VISIBLE, parent, 2, {20, 0, 30, 10});
    HWND last = m_class.Create(&recorder, WS_CHILD | WS_VISIBLE, parent, 3, {40, 0, 50, 10});
    DrainQueue();
    // This invalidates in the reverse of creation order, so painting by invalidation order would
    // give a different list.
    for (HWND hwnd : {last, doomed, first, parent}) InvalidateRect(hwnd, nullptr, FALSE);
    DestroyWindow(doomed);
    const size_t mark = log.Entries().size();
    DrainQueue();
    const auto entries = log.Entries();
    std::vector<HWND> painted;
    for (size_t i = mark; i < entries.size(); ++i)
        if (entries[i].message == WM_PAINT) painted.push_back(entries[i].hwnd);
    EXPECT_EQ(painted, (std::vector<HWND>{parent, first, last}));
    DestroyWindow(parent);
}

// A thread that found nothing to paint does not look again until something
// could have changed that: each way a hidden window comes to show counts.
TEST_F(QueueTest, AHiddenWindowIsPaintedOnceShownHoweverItShows) {
    const std::pair<const char*, std::function<void(HWND)>> ways[] = {
        {"ShowWindow", [](HWND hwnd) { ShowWindow(hwnd, SW_SHOWNA); }},
        {"its style", [](HWND hwnd) { SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) | WS_VISIBLE); }},
        {"its parent shown", [](HWND hwnd) { ShowWindow(GetParent(hwnd), SW_SHOWNA); }},
    };
    for (const auto& [way, show] : ways) {
        MessageLog log;
        Handler recorder = log.Recorder();
        HWND parent = m_class.Create(&recorder, WS_POPUP | WS_CLIPCHILDREN);
        // For the third way the child is visible under a hidden parent; for the others the child
        // is hidden and the parent shown. Comparing the name pointers works because `way` refers
        // to the array's own element.
        HWND child = m_class.Create(&recorder, WS_CHILD | (way == ways[2].first ? WS_VISIBLE : 0), parent, 1,
                                    {0, 0, 10, 10});
        ShowWindow(parent, way == ways[2].first ? SW_HIDE : SW_SHOWNA);
        // Lets the thread find that nothing is left to paint, which is the state each way of
        // showing must end.
        DrainQueue();
        const size_t before = log.Count(WM_PAINT);
        show(child);
        DrainQueue();
        size_t childPaints = 0;
        for (const auto& e : log.Entries()) childPaints += e.message == WM_PAINT && e.hwnd == child;
        EXPECT_GT(log.Count(WM_PAINT), before) << way;
        // The log covers the child's whole life, so 1 also means that it was not painted while it
        // was hidden.
        EXPECT_EQ(childPaints, 1u) << way;
        DestroyWindow(parent);
    }
}

TEST_F(QueueTest, TimerFiresOnTheManualClockOnlyWhenTimeIsAdvanced) {
    clock::SetManual(true);
    int procCalls = 0;
    // SetTimer needs a plain function pointer, so the lambda can't capture anything; it reaches
    // this test's counter through a static pointer instead.
    static int* calls;
    calls = &procCalls;
    // Without a window the system picks the timer's id and ignores the 0, so the returned value is
    // needed to stop it.
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { ++*calls; });
    ASSERT_NE(threadTimer, 0u);
    SetTimer(m_window, 7, 100, nullptr);

    EXPECT_TRUE(DrainQueue().empty());
    clock::Advance(49);
    EXPECT_TRUE(DrainQueue().empty());
    clock::Advance(1);
    EXPECT_EQ(DrainQueue(), (std::vector<UINT>{WM_TIMER}));
    EXPECT_EQ(procCalls, 1);
    // At 100 the thread timer ends its second period and the window's timer its first, so both are
    // due. Only the window's timer reaches m_log, since the other one calls its function.
    clock::Advance(50);
    EXPECT_EQ(DrainQueue(), (std::vector<UINT>{WM_TIMER, WM_TIMER}));
    EXPECT_EQ(m_log.Count(WM_TIMER), 1u);
    clock::Advance(1000);  // many periods: one message each
    EXPECT_EQ(DrainQueue(), (std::vector<UINT>{WM_TIMER, WM_TIMER}));
    EXPECT_EQ(procCalls, 3);
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));
    EXPECT_TRUE(KillTimer(m_window, 7));
    EXPECT_FALSE(KillTimer(m_window, 7));
    clock::Advance(1000);
    EXPECT_TRUE(DrainQueue().empty());

    // A forged WM_TIMER cannot make DispatchMessage call an arbitrary function.
    TIMERPROC stranger = [](HWND, UINT, UINT_PTR, DWORD) { ++*calls; };
    // The message carries the id of the stopped timer and a function that was never given to
    // SetTimer, so the count must stay at 3.
    MSG forged{nullptr, WM_TIMER, threadTimer, reinterpret_cast<LPARAM>(stranger), 0, {}};
    DispatchMessageW(&forged);
    EXPECT_EQ(procCalls, 3);
}

// The clock is not switched to manual here, so the timer comes due by itself during the wait, with
// no message queued beforehand.
TEST_F(QueueTest, AWaitForTheQueueEndsWhenATimerComesDueOnTheScaledClock) {
    SetTimer(m_window, 1, 30, nullptr);
    EXPECT_EQ(MsgWaitReal(0, nullptr, QS_TIMER, "the timer's message"), WAIT_OBJECT_0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 1u);
    KillTimer(m_window, 1);
}

}  // namespace
}  // namespace qm::test
