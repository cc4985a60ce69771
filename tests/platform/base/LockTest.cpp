// Critical sections and slim reader/writer locks.
#include <gtest/gtest.h>

#include <atomic>

#include "tests/platform/base/KernelTestSupport.h"

namespace {

using qm::test::PlatformThread;

// A critical section lets its owner in again, so only another thread can tell whether it is held.
// An entry that succeeds is left on that same thread, so the probe leaves the section as it found
// it.
DWORD TryEnterFromAnotherThread(CRITICAL_SECTION& section) {
    PlatformThread other([&] {
        BOOL entered = TryEnterCriticalSection(&section);
        if (entered) LeaveCriticalSection(&section);
        return static_cast<DWORD>(entered);
    });
    return other.Join();
}

TEST(CriticalSections, ReentrantForTheOwnerClosedToOthersUntilTheLastLeave) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    // The owner's second entry brings the count to 2: after the first leave it is 1 and others are
    // still refused, and after the second it is 0 and the section is free.
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    EXPECT_EQ(TryEnterFromAnotherThread(section), DWORD(FALSE));
    LeaveCriticalSection(&section);
    EXPECT_EQ(TryEnterFromAnotherThread(section), DWORD(FALSE));
    LeaveCriticalSection(&section);
    EXPECT_EQ(TryEnterFromAnotherThread(section), DWORD(TRUE));
    DeleteCriticalSection(&section);
}

// A thread blocked in EnterCriticalSection gets the section on the owner's
// last leave, and counts as runnable from that moment.
TEST(CriticalSections, LeaveHandsTheSectionToTheWaiter) {
    CRITICAL_SECTION section;
    InitializeCriticalSectionAndSpinCount(&section, 4000);
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> progress{0};
    EnterCriticalSection(&section);
    PlatformThread waiter([&] {
        EnterCriticalSection(&section);
        ++progress;
        LeaveCriticalSection(&section);
        // Having left the section, the waiter blocks again here, so the process can settle a
        // second time while this thread is still alive.
        return qm::test::WaitReal(done, "the test's done");
    });
    // Settling first means the waiter is already blocked on the section. Without it, a progress of
    // 0 could just mean that the thread had not started.
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    EXPECT_EQ(progress.load(), 0);
    LeaveCriticalSection(&section);
    // Quiescence must be read before progress. In the other order the waiter could count up and
    // block on `done` between the two reads, giving quiescent with a stale 0 and a false failure.
    bool quiescent = qm::quiescence::IsQuiescent();
    int seen = progress.load();
    EXPECT_TRUE(!quiescent || seen == 1) << "woken waiter counted as blocked";
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    EXPECT_EQ(progress.load(), 1);
    SetEvent(done);
    EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
    CloseHandle(done);
    DeleteCriticalSection(&section);
}

TEST(CriticalSections, CountsStayExactUnderContention) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    int counter = 0;  // guarded by the section only
    {
        // The closing brace destroys the threads before the counter is read, so the total relies
        // on that destruction waiting for each thread to finish. One lost update would leave it
        // below 30000.
        std::vector<std::unique_ptr<PlatformThread>> threads;
        for (int t = 0; t < 6; ++t)
            threads.push_back(std::make_unique<PlatformThread>([&] {
                for (int i = 0; i < 5000; ++i) {
                    EnterCriticalSection(&section);
                    ++counter;
                    LeaveCriticalSection(&section);
                }
                return DWORD{0};
            }));
    }
    EXPECT_EQ(counter, 6 * 5000);
    DeleteCriticalSection(&section);
}

TEST(SrwLocks, ReadersShareWritersExclude) {
    SRWLOCK lock = SRWLOCK_INIT;
    // Tries run on a thread of their own because the calling thread may hold the lock itself. Each
    // attempt gives back what it took, so the next check meets only the caller's hold.
    auto fromOther = [&](auto attempt) {
        PlatformThread other([&] { return static_cast<DWORD>(attempt()); });
        return other.Join();
    };
    auto tryShared = [&] {
        BOOLEAN got = TryAcquireSRWLockShared(&lock);
        if (got) ReleaseSRWLockShared(&lock);
        return got;
    };
    auto tryExclusive = [&] {
        BOOLEAN got = TryAcquireSRWLockExclusive(&lock);
        if (got) ReleaseSRWLockExclusive(&lock);
        return got;
    };
    AcquireSRWLockShared(&lock);
    EXPECT_EQ(fromOther(tryShared), 1u);
    EXPECT_EQ(fromOther(tryExclusive), 0u);
    ReleaseSRWLockShared(&lock);
    AcquireSRWLockExclusive(&lock);
    EXPECT_EQ(fromOther(tryShared), 0u);
    EXPECT_EQ(fromOther(tryExclusive), 0u);
    ReleaseSRWLockExclusive(&lock);
    EXPECT_EQ(fromOther(tryExclusive), 1u);
}

// A waiting writer keeps new readers out, and gets the lock from the last reader.
TEST(SrwLocks, WaitingWriterIsNotStarvedByNewReaders) {
    SRWLOCK lock;
    InitializeSRWLock(&lock);
    std::atomic<bool> written{false};
    AcquireSRWLockShared(&lock);
    PlatformThread writer([&] {
        AcquireSRWLockExclusive(&lock);
        written = true;
        ReleaseSRWLockExclusive(&lock);
        return DWORD{0};
    });
    // The writer has to be queued before the reader tries. A reader that came earlier would simply
    // share the lock and return 1.
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    PlatformThread reader([&] { return static_cast<DWORD>(TryAcquireSRWLockShared(&lock)); });
    EXPECT_EQ(reader.Join(), 0u);
    EXPECT_FALSE(written.load());
    ReleaseSRWLockShared(&lock);
    writer.Join();
    EXPECT_TRUE(written.load());
    EXPECT_TRUE(TryAcquireSRWLockExclusive(&lock));
    ReleaseSRWLockExclusive(&lock);
}

}  // namespace
