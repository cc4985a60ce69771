// Mutexes: thread ownership, recursion, ERROR_NOT_OWNER, abandonment.
#include <gtest/gtest.h>

#include "tests/platform/base/KernelTestSupport.h"

namespace {

using qm::test::PlatformThread;

TEST(Mutexes, OwnerMayTakeItAgainAndReleasesAsOftenAsTaken) {
    // TRUE makes the creating thread the owner, which counts as the first take. The wait below is
    // the second, so two releases succeed and a third fails.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    // Asked from another thread, because the owner's own wait would succeed and prove nothing.
    PlatformThread stillHeld([&] { return WaitForSingleObject(mutex, 0); });
    EXPECT_EQ(stillHeld.Join(), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    PlatformThread free([&] {
        DWORD r = WaitForSingleObject(mutex, 0);
        ReleaseMutex(mutex);
        return r;
    });
    EXPECT_EQ(free.Join(), WAIT_OBJECT_0);
    CloseHandle(mutex);
}

TEST(Mutexes, OnlyTheOwnerMayRelease) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    PlatformThread other([&] {
        SetLastError(0);
        BOOL released = ReleaseMutex(mutex);
        // The last error belongs to the thread, so it is read where the release failed and carried
        // back as the result; 0 would mean the release went through.
        return released ? DWORD{0} : GetLastError();
    });
    EXPECT_EQ(other.Join(), ERROR_NOT_OWNER);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST(Mutexes, WaiterGetsTheMutexWhenTheOwnerReleases) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    PlatformThread waiter([&] {
        DWORD r = qm::test::WaitReal(mutex, "the mutex");
        ReleaseMutex(mutex);
        return r;
    });
    // The waiter must already be blocked, so that the release has to wake it and it does not just
    // find a free mutex.
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
    CloseHandle(mutex);
}

// A mutex whose owner thread ended is abandoned: the next wait reports it
// once, then the mutex behaves normally.
TEST(Mutexes, OwnerThreadEndingAbandonsIt) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    {
        PlatformThread owner([&] { return WaitForSingleObject(mutex, 0); });
        // Joining first ensures the owner has ended, still holding the mutex, before the wait
        // below.
        EXPECT_EQ(owner.Join(), WAIT_OBJECT_0);
    }
    HANDLE both[2] = {event, mutex};
    // The event is unset, so the mutex at index 1 ends the wait, and the index is added to
    // WAIT_ABANDONED_0. An abandoned result still gives ownership, hence the release that follows.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_ABANDONED_0 + 1);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(event);
    CloseHandle(mutex);
}

TEST(Mutexes, WaiterBlockedOnTheOwnerSeesTheAbandonment) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE quit = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    PlatformThread owner([&] {
        WaitForSingleObject(mutex, 0);
        // The owner keeps the mutex while it waits here, so the test decides when it ends without
        // releasing.
        return qm::test::WaitReal(quit, "the test's quit");
    });
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    PlatformThread waiter([&] {
        DWORD r = qm::test::WaitReal(mutex, "the mutex");
        ReleaseMutex(mutex);
        return r;
    });
    // The first settling let the owner take the mutex; this one lets the waiter block on it.
    // Setting quit earlier could let the waiter arrive after the abandonment.
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    SetEvent(quit);
    EXPECT_EQ(owner.Join(), WAIT_OBJECT_0);
    EXPECT_EQ(waiter.Join(), WAIT_ABANDONED);
    CloseHandle(quit);
    CloseHandle(mutex);
}

}  // namespace
