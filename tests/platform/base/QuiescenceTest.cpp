// Quiescence: blocked threads count as settled, woken ones at once do not.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/base/Quiescence.h"
#include "tests/platform/base/KernelTestSupport.h"

namespace {

using qm::test::PlatformThread;

// The producer waits on `wake`, moves `progress` on, then waits on `park`.
struct Producer {
    HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE park = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> progress{0};
    PlatformThread thread{[this] {
        qm::test::WaitReal(wake, "the producer's wake");
        ++progress;
        return qm::test::WaitReal(park, "the producer's park");
    }};
    ~Producer() {
        SetEvent(wake);
        SetEvent(park);
        thread.Join();
        CloseHandle(wake);
        CloseHandle(park);
    }
};

TEST(Quiescence, BlockedProducerIsQuiescentWokenOneIsNot) {
    Producer producer;
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    EXPECT_EQ(producer.progress.load(), 0);
    SetEvent(producer.wake);
    // Marked runnable by SetEvent itself: quiescent again only once it has
    // moved on and blocked on the next event.
    bool quiescent = qm::quiescence::IsQuiescent();
    int seen = producer.progress.load();
    EXPECT_TRUE(!quiescent || seen == 1) << "woken producer counted as blocked";
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    EXPECT_EQ(producer.progress.load(), 1);
}

TEST(Quiescence, RunningThreadIsNotQuiescent) {
    std::atomic<bool> stop{false};
    PlatformThread spinner([&] {
        while (!stop.load()) std::this_thread::yield();
        return DWORD{0};
    });
    EXPECT_FALSE(qm::quiescence::IsQuiescent());
    stop = true;
    spinner.Join();
    EXPECT_TRUE(qm::quiescence::IsQuiescent());  // an ended thread no longer counts
}

// A facility's own blocking (here a std::condition_variable) joins in through
// BlockedScope and WakeThread.
TEST(Quiescence, OwnBlockingThroughBlockedScopeAndWakeThread) {
    std::mutex mutex;
    std::condition_variable cv;
    bool posted = false;
    std::atomic<int> progress{0};
    DWORD consumerId = 0;
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    PlatformThread consumer([&] {
        std::unique_lock lock(mutex);
        consumerId = GetCurrentThreadId();
        SetEvent(started);
        while (!posted) {
            qm::BlockedScope blocked;
            cv.wait(lock);
        }
        ++progress;
        return DWORD{0};
    });
    ASSERT_EQ(qm::test::WaitReal(started, "the consumer's start"), WAIT_OBJECT_0);
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    {
        std::lock_guard lock(mutex);
        posted = true;
        qm::quiescence::WakeThread(consumerId);
        EXPECT_FALSE(qm::quiescence::IsQuiescent());  // it cannot have run yet: we hold its lock
    }
    cv.notify_all();
    consumer.Join();
    EXPECT_EQ(progress.load(), 1);
    CloseHandle(started);
}

// In manual mode a blocked thread whose deadline the clock has passed is due,
// not settled.
using ManualQuiescence = qm::test::ClockSettings;

TEST_F(ManualQuiescence, CountsADueDeadlineAsPending) {
    qm::clock::SetManual(true);
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> progress{0};
    PlatformThread waiter([&] {
        DWORD r = WaitForSingleObject(never, 50);
        ++progress;
        qm::test::WaitReal(never, "the test's set");
        return r;
    });
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    qm::clock::Advance(50);
    bool quiescent = qm::quiescence::IsQuiescent();
    int seen = progress.load();
    EXPECT_TRUE(!quiescent || seen == 1) << "thread with a due deadline counted as settled";
    ASSERT_TRUE(qm::test::SpinUntil([&] { return progress.load() == 1; }));
    SetEvent(never);
    EXPECT_EQ(waiter.Join(), WAIT_TIMEOUT);
    CloseHandle(never);
}

}  // namespace
