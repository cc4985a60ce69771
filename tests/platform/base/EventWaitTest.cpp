// Events and the waits on them.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/base/EventObject.h"
#include "tests/platform/base/KernelTestSupport.h"

namespace {

using qm::test::PlatformThread;

// One row for each kind of event; they differ in whether a successful wait uses up the signal.
struct ResetCase {
    const char* name;
    BOOL manualReset;
    DWORD secondWait;  // after one SetEvent and one successful wait
};

class EventReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(EventReset, ManualStaysSignaledAutoResetsAfterOneWait) {
    HANDLE event = CreateEventW(nullptr, GetParam().manualReset, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    // A timeout of 0 makes the wait a poll, so the test can look at the state without blocking.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), GetParam().secondWait);
    // The auto-reset event is already unsignaled here, and ResetEvent must succeed all the same.
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

INSTANTIATE_TEST_SUITE_P(Events, EventReset,
                         ::testing::Values(ResetCase{"ManualReset", TRUE, WAIT_OBJECT_0},
                                           ResetCase{"AutoReset", FALSE, WAIT_TIMEOUT}),
                         [](const ::testing::TestParamInfo<ResetCase>& info) { return info.param.name; });

TEST(Events, InitialStateIsSignaled) {
    HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

// One SetEvent on an auto-reset event releases exactly one of two waiters.
TEST(Events, AutoResetReleasesOneWaiterPerSet) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> released{0};
    auto waiter = [&] {
        DWORD r = qm::test::WaitReal(event, "the event's set");
        // Only a successful wait is counted, so a timeout or a failure can't pass for a release.
        if (r == WAIT_OBJECT_0) ++released;
        return r;
    };
    {
        // The check for 2 after this block relies on both threads having ended when a and b are
        // destroyed.
        PlatformThread a(waiter), b(waiter);
        ASSERT_TRUE(qm::test::SettlesQuiescent());
        SetEvent(event);
        // The first release must be seen before the second SetEvent: an auto-reset event holds one
        // signal at most, so two sets in a row could merge into one and leave a waiter behind.
        ASSERT_TRUE(qm::test::SpinUntil([&] { return released.load() == 1; }));
        ASSERT_TRUE(qm::test::SettlesQuiescent());  // the other one waits on
        EXPECT_EQ(released.load(), 1);
        SetEvent(event);
    }
    EXPECT_EQ(released.load(), 2);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);  // both signals consumed
    CloseHandle(event);
}

// Gives each test two unsignaled events, the auto-reset one at index 0 and the manual-reset one at
// index 1. The order matters, as the tests expect these indexes in the results.
class MultipleWaits : public ::testing::Test {
protected:
    void SetUp() override {
        autoEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        manualEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        handles[0] = autoEvent;
        handles[1] = manualEvent;
    }
    void TearDown() override {
        CloseHandle(autoEvent);
        CloseHandle(manualEvent);
    }
    HANDLE autoEvent = nullptr;
    HANDLE manualEvent = nullptr;
    // Holds the same two handles again for the calls that take an array; TearDown closes them
    // through the fields above.
    HANDLE handles[2] = {};
};

TEST_F(MultipleWaits, WaitAnyReportsTheLowestSignaledIndex) {
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(manualEvent);
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
    // Both are signaled now and index 0 wins. The wait uses up only the event it reports, so the
    // next one falls back to index 1, which stays signaled.
    SetEvent(autoEvent);
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_OBJECT_0 + 1);  // auto consumed
}

TEST_F(MultipleWaits, WaitAllTakesNothingUntilEverythingIsSignaled) {
    SetEvent(autoEvent);
    EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);  // not consumed by the failed wait
    SetEvent(autoEvent);
    SetEvent(manualEvent);
    // A wait for all that succeeds uses up the auto-reset event and leaves the manual-reset one
    // signaled, as the two polls below show.
    EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
}

TEST_F(MultipleWaits, WaitAllOnAnotherThreadEndsWithTheLastSignal) {
    PlatformThread waiter([&] { return qm::test::WaitRealMultiple(2, handles, TRUE, "both events"); });
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    SetEvent(manualEvent);
    ASSERT_TRUE(qm::test::SettlesQuiescent());  // still waiting for the other
    SetEvent(autoEvent);
    EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
}

TEST_F(MultipleWaits, BadArgumentsFail) {
    struct Case {
        DWORD count;
        const HANDLE* handles;
        BOOL waitAll;
        DWORD error;
    };
    // The same handle twice is refused in a wait for all, though each entry is valid by itself.
    HANDLE twice[2] = {autoEvent, autoEvent};
    HANDLE withBad[2] = {autoEvent, reinterpret_cast<HANDLE>(0x7FF0)};
    // One more than the limit, filled with a valid handle so that no entry can cause
    // ERROR_INVALID_HANDLE instead.
    std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, autoEvent);
    const Case cases[] = {
        {0, handles, FALSE, ERROR_INVALID_PARAMETER},
        {2, nullptr, FALSE, ERROR_INVALID_PARAMETER},
        {MAXIMUM_WAIT_OBJECTS + 1, tooMany.data(), FALSE, ERROR_INVALID_PARAMETER},
        {2, twice, TRUE, ERROR_INVALID_PARAMETER},
        {2, withBad, FALSE, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        // With a timeout of 0, a call wrongly accepted returns at once instead of hanging the
        // test.
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.waitAll, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), c.error) << "count " << c.count;
    }
}

// Closing the handle while another thread waits on the object leaves the
// object alive for that wait.
TEST(Events, CloseWhileAnotherThreadWaits) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Taken while the handle is still open; it is the only way left to signal the event after
    // CloseHandle.
    auto object = qm::handles::GetAs<qm::EventObject>(event);
    ASSERT_TRUE(object);
    PlatformThread waiter([&] { return qm::test::WaitReal(event, "the object's set"); });
    // The waiter has to be inside its wait before the handle is closed, or it would start with an
    // invalid one.
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    EXPECT_TRUE(CloseHandle(event));
    object->Set();
    EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
    SetLastError(0);
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Semaphores, CountsAndLimit) {
    // Starts at 1 with a limit of 2, so one wait succeeds and the next finds 0.
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 2, nullptr);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    // Set to -1 so that the 0 checked below must have been written by the call.
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    SetLastError(0);
    // The count is 2, and 2 + 1 would pass the limit. The release is refused and the count stays
    // 2, so exactly two more waits succeed.
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    CloseHandle(semaphore);
}

}  // namespace
