// Messages between threads, driven with the quiescence pump and never a sleep.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/base/Clock.h"
#include "platform/base/Errors.h"
#include "platform/base/Synchronization.h"
#include "platform/ui/QuiescencePump.h"
#include "tests/platform/base/KernelTestSupport.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace qm::test {
namespace {

using qm::ui::PumpUntilQuiescent;

// A thread that owns one window. With `hold` it waits on an event before it
// starts pumping (a thread busy in an event wait); then it runs a message
// loop until WM_QUIT.
class UiThread {
public:
    // m_thread is the last member, so both events and m_window are ready before the thread starts
    // to use them. Without hold the second event is created already set, and the thread passes
    // straight through its wait.
    UiThread(const HandlerWindowClass& cls, Handler* handler, bool hold, DWORD style = WS_POPUP)
        : m_ready(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_hold(CreateEventW(nullptr, TRUE, !hold, nullptr)),
          m_thread([this, &cls, handler, style]() -> DWORD {
              // The window is made on this thread because messages for a window are handled by the
              // thread that created it. The handle is stored before the event is set, so it is
              // valid once the constructor returns.
              m_window = cls.Create(handler, style);
              SetEvent(m_ready);
              WaitReal(m_hold, "the test's release of the UI thread");
              // The loop below ends on WM_QUIT, where GetMessageW gives 0, and also on an error,
              // where it gives -1.
              MSG msg;
              while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
              return static_cast<DWORD>(msg.wParam);
          }) {
        WaitReal(m_ready, "the UI thread's window");
    }
    // A held thread must be released first, since it reads its queue, and so finds WM_QUIT, only
    // after that wait. The events are closed last because the thread may use them until it has
    // been joined.
    ~UiThread() {
        Release();
        Quit();
        m_thread.Join();
        CloseHandle(m_ready);
        CloseHandle(m_hold);
    }

    HWND Window() const { return m_window; }
    DWORD Id() const { return m_thread.Id(); }
    void Release() { SetEvent(m_hold); }
    void Quit() { PostThreadMessageW(m_thread.Id(), WM_QUIT, 0, 0); }
    DWORD Join() { return m_thread.Join(); }

private:
    HANDLE m_ready;
    HANDLE m_hold;
    HWND m_window = nullptr;
    PlatformThread m_thread;
};

class CrossThreadTest : public ClockSettings {
protected:
    HandlerWindowClass m_class;
    MessageLog m_log;
};

TEST_F(CrossThreadTest, WorkerPostsReachAHiddenWindowOnItsThreadInOrder) {
    Handler recorder = m_log.Recorder();
    HWND hidden = m_class.Create(&recorder, WS_POPUP);  // never shown, as a device's status window
    constexpr int kCount = 200;
    PlatformThread worker([&]() -> DWORD {
        for (int i = 0; i < kCount; ++i) PostMessageW(hidden, WM_USER + 101, static_cast<WPARAM>(i), 0);
        return 0;
    });
    // Returns once the worker is done and this thread has handled what was posted to it, so the
    // log can be read without a further wait.
    ASSERT_TRUE(PumpUntilQuiescent());
    std::vector<WPARAM> order;
    for (const auto& e : m_log.Entries()) {
        if (e.message != WM_USER + 101) continue;
        order.push_back(e.wParam);
        // The posts came from the worker, but the handler has to run on the thread that made the
        // window.
        EXPECT_EQ(e.thread, GetCurrentThreadId());
    }
    ASSERT_EQ(order.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], static_cast<WPARAM>(i));
    DestroyWindow(hidden);
}

TEST_F(CrossThreadTest, ASendIsServedOnlyOnceTheTargetPumps) {
    Handler recorder = m_log.Recorder([](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        return message == WM_USER + 1 ? static_cast<LRESULT>(wParam * 2) : DefWindowProcW(hwnd, message, wParam, lParam);
    });
    UiThread ui(m_class, &recorder, /*hold=*/true);
    // Starts at -1, an answer the handler does not give here, so an unfinished send can be told
    // from a finished one.
    std::atomic<LRESULT> result{-1};
    PlatformThread sender([&]() -> DWORD {
        result = SendMessageW(ui.Window(), WM_USER + 1, 21, 0);
        return 0;
    });

    ASSERT_TRUE(PumpUntilQuiescent());
    EXPECT_EQ(m_log.Count(WM_USER + 1), 0u) << "not served during an event wait";
    // The sender is still blocked in its call, yet the pump counted the program as quiescent,
    // because nothing could move before the release.
    EXPECT_EQ(result, -1);

    ui.Release();
    ASSERT_TRUE(PumpUntilQuiescent());
    ASSERT_EQ(m_log.Count(WM_USER + 1), 1u);
    EXPECT_EQ(m_log.Messages({WM_USER + 1}).size(), 1u);
    for (const auto& e : m_log.Entries()) {
        if (e.message == WM_USER + 1) {
            EXPECT_EQ(e.thread, ui.Id()) << "handled on the window's thread";
        }
    }
    // The handler doubles the 21 it was sent, so 42 shows that its own result came back across the
    // threads.
    EXPECT_EQ(result, 42);
}

// Both threads make a window, wait until the other's exists, and then send to each other at the
// same time. Neither would get an answer if a thread blocked in its own send did not serve the
// sends coming in. The nested round adds a send from inside each handler back to the waiting
// sender.
TEST_F(CrossThreadTest, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "each handler sends back" : "plain");
        HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HWND windows[2] = {};
        std::atomic<LRESULT> results[2] = {-1, -1};
        // A new log for each round, so the counts at the end start from zero.
        MessageLog log;
        Handler handlers[2];
        for (int i = 0; i < 2; ++i) {
            handlers[i] = log.Recorder([&, i, nested](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                if (message != WM_USER + 1) return DefWindowProcW(hwnd, message, wParam, lParam);
                if (nested) SendMessageW(windows[1 - i], WM_USER + 2, 0, 0);
                // The answer tells which window gave it: thread 0 sends to window 1 and gets 11,
                // thread 1 gets 10.
                return 10 + i;
            });
        }
        HANDLE ready[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        HANDLE sent[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        // The index is copied into the returned function, because the parameter is gone by the
        // time the thread runs; the rest is captured by reference and outlives both threads.
        auto body = [&](int i) {
            return [&, i]() -> DWORD {
                windows[i] = m_class.Create(&handlers[i]);
                SetEvent(ready[i]);
                // Each thread reads the other's window handle right after this wait, so go is set
                // only when both windows are ready.
                WaitReal(go, "the go of both senders");
                results[i] = SendMessageW(windows[1 - i], WM_USER + 1, 0, 0);
                // The window stays until the other thread's send to it has
                // been served: a thread whose own send came back first would
                // otherwise destroy it under the other's message.
                SetEvent(sent[i]);
                // WAIT_OBJECT_0 means that the other's send has come back and ends the loop; one
                // more than that means a message woke the wait, which has to be served before
                // waiting again.
                while (MsgWaitReal(1, &sent[1 - i], QS_SENDMESSAGE, "the other sender's answer") == WAIT_OBJECT_0 + 1) {
                    MSG pending;
                    PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE);  // serves the send that woke the wait
                }
                DestroyWindow(windows[i]);
                return 0;
            };
        };
        {
            // The thread objects live in a scope of their own, so they are gone before the events
            // the threads wait on are closed.
            PlatformThread a(body(0)), b(body(1));
            WaitReal(ready[0], "the first sender's window");
            WaitReal(ready[1], "the second sender's window");
            SetEvent(go);
            ASSERT_TRUE(PumpUntilQuiescent());
            EXPECT_EQ(results[0], 11);
            EXPECT_EQ(results[1], 10);
            EXPECT_EQ(log.Count(WM_USER + 1), 2u);
            // In the nested round each of the two handlers sends one message back; in the plain
            // round there is none.
            EXPECT_EQ(log.Count(WM_USER + 2), nested ? 2u : 0u);
        }
        for (HANDLE h : {go, ready[0], ready[1], sent[0], sent[1]}) CloseHandle(h);
    }
}

TEST_F(CrossThreadTest, ATimedOutSendIsWithdrawnAndNeverRuns) {
    // Set before the threads start, so that the time limit of the send is measured on the clock
    // the test moves.
    clock::SetManual(true);
    Handler recorder = m_log.Recorder();
    UiThread ui(m_class, &recorder, /*hold=*/true);
    std::atomic<LRESULT> ok{-1};
    std::atomic<DWORD> error{0};
    PlatformThread sender([&]() -> DWORD {
        DWORD_PTR answer = 0;
        ok = SendMessageTimeoutW(ui.Window(), WM_USER + 1, 0, 0, SMTO_NORMAL, 100, &answer);
        // The error is kept per thread, so the sender has to read it itself, straight after the
        // call.
        error = GetLastError();
        return 0;
    });
    ASSERT_TRUE(PumpUntilQuiescent());
    EXPECT_EQ(ok, -1) << "time stands still on the manual clock";
    clock::Advance(100);
    ASSERT_TRUE(PumpUntilQuiescent());
    EXPECT_EQ(ok, FALSE);
    EXPECT_EQ(error, ERROR_TIMEOUT);
    ui.Release();
    ASSERT_TRUE(PumpUntilQuiescent());
    // The window's thread now pumps and would have handled a message still waiting, so a count of
    // 0 shows that the send was taken back.
    EXPECT_EQ(m_log.Count(WM_USER + 1), 0u);
}

TEST_F(CrossThreadTest, ReplyMessageReleasesTheSenderBeforeTheHandlerEnds) {
    HANDLE finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<BOOL> inSend{FALSE};
    Handler handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != WM_USER + 1) return DefWindowProcW(hwnd, message, wParam, lParam);
        inSend = InSendMessage();
        ReplyMessage(42);
        WaitReal(finish, "the test's finish of the handler");
        // The sender already has its 42, so this value reaches nobody; a result of 7 would mean
        // that the early reply was ignored.
        return 7;
    };
    UiThread ui(m_class, &handler, /*hold=*/false);
    std::atomic<LRESULT> result{-1};
    PlatformThread sender([&]() -> DWORD {
        result = SendMessageW(ui.Window(), WM_USER + 1, 0, 0);
        return 0;
    });
    ASSERT_TRUE(PumpUntilQuiescent());
    EXPECT_EQ(result, 42) << "while the handler still waits";
    EXPECT_TRUE(inSend);
    // Asked on the test's own thread, which is not handling a sent message.
    EXPECT_FALSE(InSendMessage());
    // The handler is let go before ui is destroyed, whose join would otherwise wait for it, and
    // the pump after it lets the handler leave its wait before the event is closed.
    SetEvent(finish);
    ASSERT_TRUE(PumpUntilQuiescent());
    CloseHandle(finish);
}

TEST_F(CrossThreadTest, AnEndingThreadDestroysItsWindowsAndReleasesItsSenders) {
    Handler recorder = m_log.Recorder();
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE end = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND top = nullptr, child = nullptr;
    PlatformThread owner([&]() -> DWORD {
        top = m_class.Create(&recorder, WS_POPUP);
        child = m_class.Create(&recorder, WS_CHILD, top, 1);
        SetEvent(ready);
        WaitReal(end, "the test's end of the owner thread");
        return 0;  // ends without destroying anything
    });
    WaitReal(ready, "the owner thread's windows");
    std::atomic<LRESULT> result{-1};
    PlatformThread sender([&]() -> DWORD {
        result = SendMessageW(child, WM_USER + 1, 0, 0);
        return 0;
    });
    // Lets the sender get as far as its blocked send, so that the thread ends with a message still
    // waiting for its window.
    ASSERT_TRUE(PumpUntilQuiescent());
    SetEvent(end);
    owner.Join();
    sender.Join();
    // The send comes back with 0 when its window is destroyed, without the handler having seen the
    // message.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_log.Count(WM_USER + 1), 0u);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    std::vector<std::pair<HWND, UINT>> teardown;
    for (const auto& e : m_log.Entries()) {
        if (e.message != WM_DESTROY && e.message != WM_NCDESTROY) continue;
        teardown.emplace_back(e.hwnd, e.message);
        EXPECT_EQ(e.thread, owner.Id());
    }
    // WM_DESTROY goes from the parent down to the child, WM_NCDESTROY from the child up to the
    // parent, the same order as when a window is destroyed by a call.
    EXPECT_EQ(teardown, (std::vector<std::pair<HWND, UINT>>{
                            {top, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}}));
    EXPECT_FALSE(PostThreadMessageW(owner.Id(), WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    CloseHandle(ready);
    CloseHandle(end);
}

// The status-thread shape: a producer that sleeps between posts, stepped by
// the test on the manual clock.
TEST_F(CrossThreadTest, PumpStepsAProducerOnTheManualClock) {
    clock::SetManual(true);
    Handler recorder = m_log.Recorder();
    HWND hidden = m_class.Create(&recorder, WS_POPUP);
    PlatformThread producer([&]() -> DWORD {
        for (int i = 0; i < 4; ++i) {
            Sleep(200);
            PostMessageW(hidden, WM_USER + 101, static_cast<WPARAM>(i), 0);
        }
        return 0;
    });
    for (size_t step = 0; step < 4; ++step) {
        // The pump comes before the clock is moved, so that the producer is already in its next
        // Sleep; time moved earlier would not count towards it. In step 0 the clock reaches 199
        // with nothing posted, then 200, and the next round finds one message.
        ASSERT_TRUE(PumpUntilQuiescent());
        EXPECT_EQ(m_log.Count(WM_USER + 101), step);
        clock::Advance(199);
        ASSERT_TRUE(PumpUntilQuiescent());
        EXPECT_EQ(m_log.Count(WM_USER + 101), step) << "not yet due";
        clock::Advance(1);
    }
    ASSERT_TRUE(PumpUntilQuiescent());
    // The fourth message falls due with the last move of the clock, after the loop's final count,
    // and so is seen only here.
    EXPECT_EQ(m_log.Count(WM_USER + 101), 4u);
    producer.Join();
    DestroyWindow(hidden);
}

TEST_F(CrossThreadTest, TimersAndPaintsOfAnotherThreadRunOnTheClock) {
    clock::SetManual(true);
    std::atomic<int> timers{0}, paints{0};
    Handler handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // The timer is set while the window is being created, on the thread that will later
        // receive its messages.
        if (message == WM_CREATE) SetTimer(hwnd, 1, 100, nullptr);
        if (message == WM_TIMER) ++timers;
        if (message == WM_PAINT) ++paints;
        // The default handling of WM_PAINT marks the window as painted; without it the same paint
        // would come again and again.
        return DefWindowProcW(hwnd, message, wParam, lParam);
    };
    UiThread ui(m_class, &handler, /*hold=*/false, WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(PumpUntilQuiescent());
    EXPECT_EQ(timers, 0);
    EXPECT_EQ(paints, 1) << "its first paint";

    clock::Advance(100);  // the UI thread sleeps in GetMessage until exactly then
    ASSERT_TRUE(PumpUntilQuiescent());
    EXPECT_EQ(timers, 1);

    InvalidateRect(ui.Window(), nullptr, FALSE);  // from this thread
    ASSERT_TRUE(PumpUntilQuiescent());
    EXPECT_EQ(paints, 2);
    // The clock has not moved since the first timer message, so the repaint must not bring a
    // second.
    EXPECT_EQ(timers, 1);
}

TEST_F(CrossThreadTest, MsgWaitEndsForAHandleOrForQueueContent) {
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // The event was created set, so the wait ends for the handle with index 0.
    EXPECT_EQ(MsgWaitReal(1, &event, QS_ALLINPUT, "a set event"), WAIT_OBJECT_0);
    ResetEvent(event);
    Handler recorder = m_log.Recorder();
    HWND hwnd = m_class.Create(&recorder);
    PlatformThread poster([&]() -> DWORD { return PostMessageW(hwnd, WM_USER, 0, 0) ? 0 : 1; });
    // With one handle, WAIT_OBJECT_0 + 1 means that the queue ended the wait; the event was reset
    // above so that it cannot.
    EXPECT_EQ(MsgWaitReal(1, &event, QS_POSTMESSAGE, "the posted message"), WAIT_OBJECT_0 + 1);
    // The posted message is still unread in the queue, but the mask asks for timers alone, so a
    // wait of 0 runs out.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_TIMER), static_cast<DWORD>(WAIT_TIMEOUT))
        << "content of other kinds does not count";
    EXPECT_EQ(poster.Join(), 0u);
    // The waits only looked at the queue; the message is dispatched here, and therefore logged
    // once.
    ASSERT_TRUE(PumpUntilQuiescent());
    EXPECT_EQ(m_log.Count(WM_USER), 1u);
    DestroyWindow(hwnd);
    CloseHandle(event);
}

TEST_F(CrossThreadTest, PumpUntilStopsWhenNothingCanChangeOnTheManualClock) {
    clock::SetManual(true);
    Handler recorder = m_log.Recorder();
    HWND hwnd = m_class.Create(&recorder);
    PlatformThread late([&]() -> DWORD {
        // On the manual clock this lasts until the test has moved the time by 500, so the first
        // attempt below has nothing to wait for.
        Sleep(500);
        PostMessageW(hwnd, WM_USER, 0, 0);
        return 0;
    });
    auto arrived = [&] { return m_log.Count(WM_USER) == 1; };
    EXPECT_FALSE(qm::ui::PumpUntil(arrived)) << "gives up instead of waiting out the real-time bound";
    clock::Advance(500);
    EXPECT_TRUE(qm::ui::PumpUntil(arrived));
    late.Join();
    DestroyWindow(hwnd);
}

}  // namespace
}  // namespace qm::test
