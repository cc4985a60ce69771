// The SDK's synchronisation objects: a waitable handle, a critical section,
// and the scope lock that takes and gives back either.
#include <gtest/gtest.h>

#include <thread>

#include "SDK/core/CriticalSection.h"
#include "SDK/core/SingleLock.h"

namespace {

// Records what a CSingleLock asks of its object and answers as told.
class FakeSync : public CSyncObject {
public:
    BOOL Lock(DWORD timeout) override {
        ++locks;
        lastTimeout = timeout;
        return lockAnswer;
    }
    using CSyncObject::Unlock;
    // Overriding one Unlock would hide the base's other overloads, which is why the
    // using-declaration stands beside it.
    BOOL Unlock() override {
        ++unlocks;
        return unlockAnswer;
    }

    int locks = 0;
    int unlocks = 0;
    DWORD lastTimeout = 0;
    BOOL lockAnswer = TRUE;
    BOOL unlockAnswer = TRUE;
};

TEST(SingleLock, TakesAndGivesBackTheObjectOnce) {
    struct Case {
        const char* name;
        BOOL initialLock;
        BOOL lockAnswer;
        BOOL unlockAnswer;
        int locks;
        BOOL lockedAfterConstruction;
        BOOL unlockResult;
        int unlocksAfterDestruction;
    };
    // Unlocking a lock that is not held answers TRUE without calling the object, so the second and
    // third rows count no unlocks. The last column is the total after the destructor has run.
    const Case cases[] = {
        {"taken and given back", TRUE, TRUE, TRUE, 1, TRUE, TRUE, 1},
        {"not asked for", FALSE, TRUE, TRUE, 0, FALSE, TRUE, 0},
        {"timed out", TRUE, FALSE, TRUE, 1, FALSE, TRUE, 0},
        // The object refused to be given back: still held, so the destructor tries again.
        {"unlock refused", TRUE, TRUE, FALSE, 1, TRUE, FALSE, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSync sync;
        sync.lockAnswer = c.lockAnswer;
        sync.unlockAnswer = c.unlockAnswer;
        {
            CSingleLock lock(&sync, c.initialLock);
            EXPECT_EQ(sync.locks, c.locks);
            if (c.locks > 0) {
                EXPECT_EQ(sync.lastTimeout, INFINITE);
            }
            EXPECT_EQ(lock.IsLocked(), c.lockedAfterConstruction);
            EXPECT_EQ(lock.Unlock(), c.unlockResult);
        }
        EXPECT_EQ(sync.unlocks, c.unlocksAfterDestruction);
    }
}

TEST(SingleLock, DestructorGivesBackWhatTheScopeHeld) {
    FakeSync sync;
    { CSingleLock lock(&sync, TRUE); }
    EXPECT_EQ(sync.unlocks, 1);
}

// The counter is a plain int, so its two times 20000 increments add up to 40000 reliably only if
// the section keeps the threads apart. Without reentrancy the inner lock would hang its own
// thread.
TEST(CriticalSection, ExcludesOtherThreadsAndIsReentrant) {
    CCriticalSection section;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            CSingleLock outer(&section, TRUE);
            CSingleLock inner(&section, TRUE);  // the owner may enter again
            ++counter;
        }
    };
    std::thread other(work);
    work();
    other.join();
    EXPECT_EQ(counter, 40000);
}

// Puts the handle into the base's m_hObject, so the inherited Lock waits on it and the base's
// destruction closes it.
class EventSync : public CSyncObject {
public:
    explicit EventSync(HANDLE event) { m_hObject = event; }
    using CSyncObject::Unlock;
    BOOL Unlock() override { return TRUE; }
};

TEST(SyncObject, LockWaitsOnItsHandleWhichItClosesAtTheEnd) {
    // A manual-reset event stays signalled after a successful wait. It starts unsignalled, so the
    // first Lock(0) fails at once instead of blocking.
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    {
        EventSync sync(event);
        EXPECT_FALSE(sync.Lock(0));
        SetEvent(event);
        EXPECT_TRUE(sync.Lock(0));
        EXPECT_TRUE(sync.Unlock(1, nullptr));
    }
    // Clearing the last error first ensures that the code read below comes from this CloseHandle,
    // which must fail because the scope above has already closed the handle.
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

}  // namespace
