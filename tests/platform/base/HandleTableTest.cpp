// The handle table: bad handles fail cleanly, and other facilities' objects
// live in it with their own close hook and waitable side.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/base/EventObject.h"
#include "platform/base/HandleTable.h"
#include "platform/base/KernelObject.h"
#include "tests/platform/base/KernelTestSupport.h"

namespace {

// The closed event's value is tried again as a stale handle. Nothing is created between its
// closing and the loop, so the table has no occasion to give that number to a new object.
TEST(Handles, BadOrClosedHandlesFailWithInvalidHandle) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    const HANDLE bad[] = {nullptr, INVALID_HANDLE_VALUE, event, reinterpret_cast<HANDLE>(3),
                          reinterpret_cast<HANDLE>(0x12345678), reinterpret_cast<HANDLE>(~uintptr_t(0) - 7)};
    for (HANDLE h : bad) {
        // Cleared before each checked call, so that an error left by the one before cannot satisfy
        // the check.
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(h)) << h;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED) << h;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(SetEvent(h));
    }
}

// Both handles are live here; it is the object's type that does not fit, and the caller sees the
// same error as for a bad handle.
TEST(Handles, WrongKindOfObjectIsAnInvalidHandle) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SetLastError(0);
    EXPECT_FALSE(SetEvent(mutex));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(mutex);
    CloseHandle(event);
}

TEST(Handles, ValuesAreSmallDistinctNonNull) {
    std::vector<HANDLE> handles;
    for (int i = 0; i < 100; ++i) handles.push_back(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    for (HANDLE h : handles) {
        auto value = reinterpret_cast<uintptr_t>(h);
        EXPECT_NE(value, 0u);
        EXPECT_LT(value, uintptr_t{1} << 31);
        // The two low bits are clear in every value, which is why 3 can serve as a bad handle
        // above.
        EXPECT_EQ(value % 4, 0u);
    }
    // std::unique only finds equal neighbours, so the values are sorted first.
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::unique(handles.begin(), handles.end()), handles.end());
    for (HANDLE h : handles) EXPECT_TRUE(CloseHandle(h));
}

// What the device layer does: its own object, a close hook, a waitable side
// whose state changes through kernel::Update.
class Gate : public qm::KernelObject, public qm::Waitable {
public:
    // The counter belongs to the test and is held by reference, so it must outlive the gate.
    explicit Gate(std::atomic<int>& closes) : m_closes(closes) {}
    // Runs once for each handle closed, not once for the object.
    void OnHandleClosed() override { ++m_closes; }
    Waitable* AsWaitable() override { return this; }
    bool IsSignaled(DWORD) override { return m_open; }
    // Takes nothing from the gate, and nothing sets m_open back, so once opened it stays signaled
    // for later waits.
    bool Acquire(DWORD) override { return false; }
    void Open() {
        // The flag is a plain bool, so it must be changed inside Update and not directly.
        qm::kernel::Update([&] { m_open = true; });
    }

private:
    std::atomic<int>& m_closes;
    bool m_open = false;
};

// Two handles to one object. Closing the first must run the hook without disturbing the wait on
// the second, and the table must end at its starting count. The test's own pointer keeps the gate
// alive throughout, so both hook calls come from closing handles, not from destruction.
TEST(Handles, FacilityObjectsGetHandlesCloseHooksAndWaits) {
    std::atomic<int> closes{0};
    auto gate = std::make_shared<Gate>(closes);
    size_t before = qm::handles::Count();
    HANDLE first = qm::handles::Insert(gate);
    HANDLE second = qm::handles::Insert(gate);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(qm::handles::GetAs<Gate>(first), gate);
    // Asking for the wrong type gives null, not a miscast pointer.
    EXPECT_EQ(qm::handles::GetAs<qm::EventObject>(first), nullptr);

    {
        qm::test::PlatformThread waiter([&] { return qm::test::WaitReal(second, "the gate's opening"); });
        // Lets the waiter settle into its wait first, so that the close and the opening happen
        // while it is blocked.
        ASSERT_TRUE(qm::test::SettlesQuiescent());
        EXPECT_TRUE(CloseHandle(first));
        EXPECT_EQ(closes.load(), 1);
        gate->Open();
        EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
    }
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_EQ(closes.load(), 2);
    EXPECT_EQ(qm::handles::Count(), before);
}

// The handle is valid, but a bare KernelObject has no waitable side; the wait reports this as an
// invalid handle.
TEST(Handles, NonWaitableObjectFailsTheWait) {
    HANDLE h = qm::handles::Insert(std::make_shared<qm::KernelObject>());
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(h);
}

}  // namespace
