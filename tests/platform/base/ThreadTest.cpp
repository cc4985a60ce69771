// Threads: exit codes, handles that outlive the thread, suspension.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "tests/platform/base/KernelTestSupport.h"

namespace {

using qm::test::PlatformThread;

TEST(Threads, ExitCodeIsStillActiveUntilTheEndThenTheRoutinesResult) {
    // Manual reset, initially unsignaled: once set, the event stays set.
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD idInside = 0;
    // The routine captures locals by reference, so go must stay open and idInside alive until Join
    // has returned.
    PlatformThread thread([&] {
        idInside = GetCurrentThreadId();
        qm::test::WaitReal(go, "the test's go");
        return DWORD{42};
    });
    ASSERT_NE(thread.Handle(), nullptr);
    // Lets the new thread reach its wait on go, so that the checks below see a thread that is
    // running but blocked.
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread.Handle(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // A timeout of 0 polls the handle without blocking; a running thread's handle is not signaled.
    EXPECT_EQ(WaitForSingleObject(thread.Handle(), 0), WAIT_TIMEOUT);
    SetEvent(go);
    EXPECT_EQ(thread.Join(), 42u);
    // The other thread writes idInside, so it is read only after Join.
    EXPECT_EQ(idInside, thread.Id());
    EXPECT_EQ(GetThreadId(thread.Handle()), thread.Id());
    EXPECT_NE(thread.Id(), GetCurrentThreadId());
    // The ended thread's handle stays valid and signaled until closed.
    EXPECT_EQ(WaitForSingleObject(thread.Handle(), 0), WAIT_OBJECT_0);
    CloseHandle(go);
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
    std::atomic<bool> ran{false};
    PlatformThread thread(
        [&] {
            ran = true;
            return DWORD{0};
        },
        CREATE_SUSPENDED);
    ASSERT_TRUE(qm::test::SettlesQuiescent());  // a suspended thread counts as blocked
    EXPECT_FALSE(ran.load());
    // ResumeThread returns the suspend count from before the call. CREATE_SUSPENDED set it to 1,
    // so it drops to 0 here and the thread starts.
    EXPECT_EQ(ResumeThread(thread.Handle()), 1u);
    EXPECT_EQ(thread.Join(), 0u);
    EXPECT_TRUE(ran.load());
    // An ended thread still has a valid handle and a count of 0, so this returns 0 and not the
    // failure value.
    EXPECT_EQ(ResumeThread(thread.Handle()), 0u);
}

TEST(Threads, CurrentThreadPseudoHandle) {
    DWORD code = 0;
    // GetCurrentThread returns a constant that stands for whichever thread uses it, so these calls
    // must resolve it to the caller.
    EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(GetThreadId(GetCurrentThread()), GetCurrentThreadId());
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));  // closing a pseudo handle does nothing
    // The caller has not ended, so a wait on itself times out; an infinite wait here would hang.
    // It also shows that the close above left the pseudo handle usable.
    EXPECT_EQ(WaitForSingleObject(GetCurrentThread(), 0), WAIT_TIMEOUT);
}

TEST(Threads, BadHandles) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // A null handle, the invalid value and a live handle to the wrong kind of object must all be
    // refused in the same way.
    for (HANDLE bad : {HANDLE(nullptr), INVALID_HANDLE_VALUE, event}) {
        DWORD code = 7;
        // Cleared on each round so that an error left by the previous handle cannot satisfy the
        // check.
        SetLastError(0);
        EXPECT_FALSE(GetExitCodeThread(bad, &code));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        // Failure is -1 because 0 is a legitimate previous suspend count.
        EXPECT_EQ(ResumeThread(bad), static_cast<DWORD>(-1));
    }
    // A thread without a start routine is refused.
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(event);
}

// A slot holds a value per thread; a freed slot handed out again reads null
// everywhere, whatever its earlier holder left in other threads.
TEST(ThreadSlots, EachThreadHasItsOwnValueAndAFreedSlotComesBackEmpty) {
    const DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int mine = 1;
    int theirs = 2;
    ASSERT_TRUE(TlsSetValue(slot, &mine));
    HANDLE stored = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE reread = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Both results start non-null, so the null checks below fail if the thread never writes them.
    LPVOID seenFirst = &mine;
    LPVOID seenAfterReuse = &mine;
    // The thread stores its own value, reports it, and then stays parked while the main thread
    // frees the slot and takes it again. It must remain alive across the reuse, or there would be
    // no old value left to hide.
    PlatformThread other([&] {
        seenFirst = TlsGetValue(slot);
        TlsSetValue(slot, &theirs);
        SetEvent(stored);
        qm::test::WaitReal(reread, "the test's reread");
        seenAfterReuse = TlsGetValue(slot);
        return DWORD{0};
    });
    ASSERT_EQ(qm::test::WaitReal(stored, "the other thread's store"), WAIT_OBJECT_0);
    EXPECT_EQ(seenFirst, nullptr);
    // The other thread's store did not touch this thread's value.
    EXPECT_EQ(TlsGetValue(slot), &mine);

    ASSERT_TRUE(TlsFree(slot));
    EXPECT_FALSE(TlsFree(slot));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The lowest free index is handed out again.
    ASSERT_EQ(TlsAlloc(), slot);
    // Null is also a legitimate stored value, so a successful read sets the last error to
    // ERROR_SUCCESS to tell the two apart.
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // Released only after the slot has been handed out again, so the reread meets the reused slot
    // and must not find &theirs.
    SetEvent(reread);
    other.Join();
    EXPECT_EQ(seenAfterReuse, nullptr);
    EXPECT_TRUE(TlsFree(slot));
    CloseHandle(stored);
    CloseHandle(reread);

    // TLS_OUT_OF_INDEXES is the largest DWORD and 1 << 20 is 1048576; neither is an index that has
    // been handed out.
    for (DWORD bad : {TLS_OUT_OF_INDEXES, DWORD{1} << 20}) {
        SetLastError(0);
        EXPECT_EQ(TlsGetValue(bad), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_FALSE(TlsSetValue(bad, &mine));
        EXPECT_FALSE(TlsFree(bad));
    }
}

// Slots run out instead of overlapping.
TEST(ThreadSlots, RunOutWithAnError) {
    std::vector<DWORD> taken;
    // The failing TlsAlloc ends the loop without another call, so the last error read next is its
    // own.
    for (DWORD slot; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;) taken.push_back(slot);
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    EXPECT_FALSE(taken.empty());
    std::sort(taken.begin(), taken.end());
    // Sorting puts equal indexes side by side, so finding no equal neighbours proves that all of
    // them are distinct.
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end());
    // Gives the slots back so that later code in this process can allocate again.
    for (DWORD slot : taken) EXPECT_TRUE(TlsFree(slot));
}

TEST(Interlocked, CountsAreExactUnderThreads) {
    constexpr int kThreads = 8, kRounds = 20000;
    volatile LONG counter = 0;
    volatile LONG added = 0;
    volatile LONGLONG wide = 0;
    {
        // The inner block destroys the thread objects before the totals are read; the threads must
        // have ended by then for the sums to be final.
        std::vector<std::unique_ptr<PlatformThread>> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.push_back(std::make_unique<PlatformThread>([&] {
                for (int i = 0; i < kRounds; ++i) {
                    InterlockedIncrement(&counter);
                    InterlockedExchangeAdd(&added, 3);
                    InterlockedDecrement64(&wide);
                    // a compare-exchange loop: add 2
                    LONG seen;
                    // Adding 0 serves as an atomic read. If another thread changes counter before
                    // the exchange, the returned value differs from seen and the loop tries again
                    // with a fresh one.
                    do seen = InterlockedExchangeAdd(&counter, 0);
                    while (InterlockedCompareExchange(&counter, seen + 2, seen) != seen);
                }
                return DWORD{0};
            }));
    }
    // Each round adds 1 by increment and 2 by compare-exchange: 8 * 20000 * 3 = 480000. One lost
    // update would make the sum too small.
    EXPECT_EQ(counter, kThreads * kRounds * 3);
    EXPECT_EQ(added, kThreads * kRounds * 3);
    EXPECT_EQ(wide, -static_cast<LONGLONG>(kThreads) * kRounds);
}

TEST(Interlocked, ReturnValues) {
    volatile LONG v = 5;
    // Increment and decrement return the new value, while the exchange functions return the old
    // one. v goes 5, 6, 5, 9, 10.
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 1), 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 0, 3), 10);  // no match: unchanged
    EXPECT_EQ(v, 10);
    EXPECT_EQ(InterlockedCompareExchange(&v, 0, 10), 10);
    EXPECT_EQ(v, 0);
    int a = 0, b = 0;
    PVOID volatile p = &a;
    // The comparand &b does not match the &a held in p, so p stays as it was and the exchange
    // below still returns &a.
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, &b), &a);
    EXPECT_EQ(InterlockedExchangePointer(&p, &b), &a);
    EXPECT_EQ(p, &b);
}

}  // namespace
