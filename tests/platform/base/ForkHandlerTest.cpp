// What a child made by fork() runs before anything else: the platform's fork
// handler. Until it has run, the child may hold for good a lock that another
// thread of its parent held at the fork (an allocator without fork handlers,
// as the sanitizers' is), so it allocates and frees nothing, whatever the
// process had of named objects. This program counts every allocation, which
// is why it is one of its own.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/base/kernel/NamedObjects.h"
#include "tests/platform/base/AllocationCount.h"
#include "tests/platform/base/KernelTestSupport.h"
#include "tests/support/Forking.h"

namespace {

using qm::test::ForkedChild;
using qm::test::PlatformThread;
using qm::test::WaitReal;

// Forks another process, which owns the mutex `name` until it is killed,
// into `holder`; forked while this process has no other thread. False
// (the child gone) when it does not own it.
bool ForkHolderOf(const char16_t* name, std::optional<ForkedChild>& holder) {
    int ready[2];
    if (pipe(ready) != 0) return false;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const char held = CreateMutexW(nullptr, TRUE, name) != nullptr;
        if (write(ready[1], &held, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(ready[1]);
    if (pid > 0) holder.emplace(pid);
    pollfd answer{ready[0], POLLIN, 0};
    char held = 0;
    const bool holds = holder && poll(&answer, 1, static_cast<int>(qm::test::kRealBound.count())) == 1 &&
                       read(ready[0], &held, 1) == 1 && held;
    close(ready[0]);
    if (!holds) holder.reset();
    return holds;
}

// A named mutex held in another process, with a thread of this one waiting
// for it (and the watcher of its holder), and a named event with a thread
// waiting for it (in its park file). The child checks, at its first step,
// that its fork allocated and freed nothing; then that it can still use
// both objects, the watcher it needs being its own.
TEST(ForkHandler, AllocatesAndFreesNothingWhateverTheProcessHad) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer cannot follow a forked child that starts threads, as this one's wait does";
#endif
    ASSERT_TRUE(qm::test::OtherThreadsAsleep());
    // As in a program with many files open, the objects' files get numbers
    // of more than one digit.
    std::vector<int> taken;
    while (taken.empty() || taken.back() < 10) taken.push_back(dup(STDERR_FILENO));
    std::optional<ForkedChild> holder;
    ASSERT_TRUE(ForkHolderOf(u"QmTestForkHeld", holder)) << "no other process holds the mutex";
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmTestForkHeld");
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QmTestForkSet");
    ASSERT_TRUE(mutex && event);
    PlatformThread onMutex([&] { return WaitReal(mutex, "the holder's end"); });
    PlatformThread onEvent([&] { return WaitReal(event, "the forked child's set"); });
    ASSERT_TRUE(qm::test::SpinUntil([&] {
        return qm::named::WaitingThreads(mutex) == 1 && qm::named::WaitingThreads(event) == 1;
    }));
    ASSERT_TRUE(qm::test::SpinUntil(qm::test::OtherThreadsAsleep));

    constexpr std::array kSteps{"none", "its fork allocated or freed", "it took the mutex another process holds",
                                "its set failed"};
    std::fflush(nullptr);
    const uint64_t before = qm::test::AllocationsOfThisThread();
    const pid_t pid = fork();
    if (pid == 0) {
        // No test assertions here: the exit code says which step went wrong
        // first. Each is taken whatever the one before gave.
        const bool allocated = qm::test::AllocationsOfThisThread() != before;
        const bool took = WaitForSingleObject(mutex, 100) != WAIT_TIMEOUT;
        const bool set = SetEvent(event);
        _exit(allocated ? 1 : took ? 2 : !set ? 3 : 0);
    }
    ASSERT_GT(pid, 0);
    ForkedChild child(pid);
    const std::optional<int> status = child.Collect();
    ASSERT_TRUE(status) << "the forked child did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << *status;
    const int failed = WEXITSTATUS(*status);
    EXPECT_EQ(failed, 0) << "the step that went wrong: " << (failed < 4 ? kSteps[failed] : "?");
    EXPECT_EQ(onEvent.Join(), WAIT_OBJECT_0);
    holder.reset();
    EXPECT_EQ(onMutex.Join(), WAIT_ABANDONED);
    ReleaseMutex(mutex);
    for (HANDLE h : {mutex, event}) CloseHandle(h);
    for (int fd : taken) close(fd);
}

}  // namespace
