// Named events and mutexes: one namespace per system root, shared with other
// processes (children of this test binary, run on the same root).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/kernel/NamedObjects.h"
#include "tests/platform/base/KernelTestSupport.h"
#include "tests/platform/base/NamedObjectChildren.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/Forking.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/TempSystemRoot.h"

namespace {

using namespace qm::test;

// Forks a child that only sleeps, as a helper that a client program or a
// library forks might; it ends by itself after a minute. Its pid is left in
// a file under the shared root, for the test to end it sooner.
void ForkSleeper() {
    const pid_t pid = fork();
    if (pid == 0) {
        timespec rest{60, 0};
        while (nanosleep(&rest, &rest) != 0) {
        }
        _exit(0);
    }
    std::ofstream(SharedRoot() / "sleeper") << pid;
}

void EndSleeper() {
    pid_t pid = 0;
    std::ifstream(SharedRoot() / "sleeper") >> pid;
    if (pid > 0) kill(pid, SIGKILL);
}


// Steps "fork": it forks a helper that lives on once it holds the mutex.
TEST_F(NamedObjectsChild, HoldMutexThenCrash) {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, u"QmTestCrossMutex");
    ASSERT_NE(mutex, nullptr);
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"QmTestChildReady");
    HANDLE mayCrash = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestChildMayCrash");
    ASSERT_TRUE(ready && mayCrash);
    if (Steps() == "fork") ForkSleeper();
    SetEvent(ready);
    ASSERT_EQ(WaitReal(mayCrash, "the parent's leave to crash"), WAIT_OBJECT_0);
    Crash();
}

TEST_F(NamedObjectsChild, HoldMutexThenRelease) {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, u"QmTestCrossMutex");
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"QmTestChildReady");
    HANDLE mayRelease = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestChildMayCrash");
    HANDLE mayEnd = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestChildMayEnd");
    ASSERT_TRUE(mutex && ready && mayRelease && mayEnd);
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    SetEvent(ready);
    ASSERT_EQ(WaitReal(mayRelease, "the parent's leave to release"), WAIT_OBJECT_0);
    ASSERT_TRUE(ReleaseMutex(mutex));
    ASSERT_EQ(WaitReal(mayEnd, "the parent's leave to end"), WAIT_OBJECT_0);
}

TEST_F(NamedObjectsChild, WaitOnManualInTwoThreads) {
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestManual");
    ASSERT_NE(event, nullptr);
    PlatformThread first([&] { return WaitReal(event, "the manual event's set"); });
    PlatformThread second([&] { return WaitReal(event, "the manual event's set"); });
    EXPECT_EQ(first.Join(), WAIT_OBJECT_0);
    EXPECT_EQ(second.Join(), WAIT_OBJECT_0);
    CloseHandle(event);
}

// Waits on the event in a thread, and ends as abruptly as a crash when let.
// Steps "fork": once its thread waits, it forks a helper that lives on.
TEST_F(NamedObjectsChild, WaitThenCrash) {
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestTwice");
    HANDLE mayCrash = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestChildMayCrash");
    ASSERT_TRUE(event && mayCrash);
    PlatformThread waiter([&] { return WaitForSingleObject(event, INFINITE); });
    if (Steps() == "fork") {
        HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"QmTestChildReady");
        ASSERT_NE(ready, nullptr);
        ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(event) == 1; }));
        ForkSleeper();
        SetEvent(ready);
    }
    ASSERT_EQ(WaitReal(mayCrash, "the parent's leave to crash"), WAIT_OBJECT_0);
    Crash();
}

// Threads that take the event's signals in a loop until the parent stops
// them, in three kinds of wait: for the event (or the stop); for the event
// with a time-out far shorter than its turn (it goes behind the others each
// time, and hands on a signal that came as its wait ran out); for all of the
// event and another, always set. Each signal taken is acknowledged; one
// taken once the stop is set (the parent gives signals until every wait for
// all has taken one) is not counted and ends the thread. The counts are left
// in a file for the parent, one line a thread: "count kind".
enum class LineWait { Any, TimingOut, All };
LineWait LineWaitOf(int thread) {
    return thread % 3 == 0 ? LineWait::TimingOut : thread % 3 == 1 ? LineWait::Any : LineWait::All;
}

TEST_F(NamedObjectsChild, TakeSignalsInALoop) {
    constexpr int kThreads = 12;
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestLine");
    HANDLE always = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestLineAlways");
    HANDLE taken = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"QmTestLineTaken");
    HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestLineStop");
    ASSERT_TRUE(event && always && taken && stop);
    // A time-out of about 2 ms of real time, whatever the clock's scale.
    const double scale = qm::clock::Scale() > 0 ? qm::clock::Scale() : 1;
    const DWORD shortTimeOut = static_cast<DWORD>(std::ceil(2 / scale));
    std::array<std::atomic<int>, kThreads> counts{};
    std::vector<std::unique_ptr<PlatformThread>> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.push_back(std::make_unique<PlatformThread>([&, i] {
            HANDLE eventOrStop[] = {event, stop};
            HANDLE eventAndAlways[] = {event, always};
            for (;;) {
                DWORD result;
                if (LineWaitOf(i) == LineWait::All) {
                    result = WaitForMultipleObjects(2, eventAndAlways, TRUE, INFINITE);
                } else {
                    result = WaitForMultipleObjects(2, eventOrStop, FALSE,
                                                    LineWaitOf(i) == LineWait::Any ? INFINITE : shortTimeOut);
                    if (result == WAIT_OBJECT_0 + 1) return DWORD{0};
                }
                if (result != WAIT_OBJECT_0) continue;
                const bool stopped = WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
                if (!stopped) ++counts[i];
                SetEvent(taken);
                if (stopped) return DWORD{0};
            }
        }));
    }
    threads.clear();  // joined once stopped
    std::ofstream out(std::filesystem::path(std::getenv(kChildVariable)) / ("taken-" + std::to_string(Number())));
    for (int i = 0; i < kThreads; ++i) out << counts[i].load() << " " << static_cast<int>(LineWaitOf(i)) << "\n";
}

TEST_F(NamedObjectsChild, Signal) {
    std::istringstream steps(Steps());
    HANDLE event = nullptr;
    for (std::string step; steps >> step;) {
        if (step == "set") {
            EXPECT_TRUE(SetEvent(event)) << step;
        } else if (step == "reset") {
            EXPECT_TRUE(ResetEvent(event)) << step;
        } else {
            if (event) CloseHandle(event);
            const std::u16string name(step.begin(), step.end());
            event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
            ASSERT_NE(event, nullptr) << step;
        }
    }
    if (event) CloseHandle(event);
}

// Creates the event its steps name, and leaves what it got in a file for
// the parent: "made ERROR" or "none ERROR".
TEST_F(NamedObjectsChild, CreateEventAndReport) {
    const std::string name = Steps();
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, std::u16string(name.begin(), name.end()).c_str());
    const DWORD error = GetLastError();
    std::ofstream(SharedRoot() / "created") << (event ? "made " : "none ") << error;
    if (event) CloseHandle(event);
}

// Takes the turns mutex when its turn comes, notes its number, lets it go.
TEST_F(NamedObjectsChild, TakeMutexInTurn) {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, u"QmTestTurns");
    ASSERT_NE(mutex, nullptr);
    ASSERT_EQ(WaitReal(mutex, "its turn"), WAIT_OBJECT_0);
    NoteTurn(std::to_string(Number()));
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

// Waits for the turns mutex until the parent stops or kills it.
TEST_F(NamedObjectsChild, WaitForMutexUntilKilled) {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, u"QmTestTurns");
    ASSERT_NE(mutex, nullptr);
    WaitForSingleObject(mutex, INFINITE);
    NoteTurn(std::to_string(Number()));
}

TEST_F(NamedObjectsChild, SeeMutexHeld) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmTestHeldMutex");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    CloseHandle(mutex);
}

// A named mutex another process holds is held until that process lets it
// go: by a release, seen while it lives on, or by its end, seen as it comes
// wherever it ran.
struct LettingGo {
    const char* name;
    const char* child;
    Where where;
    DWORD expected;
};
class NamedMutexLetGo : public ::testing::TestWithParam<LettingGo> {};

TEST_P(NamedMutexLetGo, AMutexAnotherProcessHoldsIsFreeWhenItLetsGo) {
    const LettingGo& c = GetParam();
    if (c.where == Where::NewPidNamespace && !PidNamespacesCanBeMade())
        GTEST_SKIP() << "this machine makes no pid namespace for a test";
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Global\\QmTestCrossMutex");
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildReady");
    HANDLE mayCrash = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildMayCrash");
    HANDLE mayEnd = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildMayEnd");
    ChildProcess child(c.child, c.where);
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(WaitReal(ready, "the child's hold of the mutex"), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    PlatformThread waiter([&] { return WaitReal(mutex, "the mutex the child held"); });
    ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(mutex) == 1; }));
    SetEvent(mayCrash);
    EXPECT_EQ(waiter.Join(), c.expected);
    SetEvent(mayEnd);
    const int status = child.Wait();
    if (c.expected == WAIT_OBJECT_0) {
        EXPECT_TRUE(ExitedCleanly(status)) << status;
    } else if (c.where == Where::OwnNamespace) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    // Taken by the waiter, which ended without a release: abandoned again.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "released: no longer abandoned";
    EXPECT_TRUE(ReleaseMutex(mutex));
    for (HANDLE h : {mutex, ready, mayCrash, mayEnd}) CloseHandle(h);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, NamedMutexLetGo,
    ::testing::Values(LettingGo{"ReleasedByAHolderThatLivesOn", "HoldMutexThenRelease", Where::OwnNamespace,
                                WAIT_OBJECT_0},
                      LettingGo{"HeldByAHolderThatCrashes", "HoldMutexThenCrash", Where::OwnNamespace, WAIT_ABANDONED},
                      LettingGo{"HeldByAHolderThatCrashesInAPidNamespaceOfItsOwn", "HoldMutexThenCrash",
                                Where::NewPidNamespace, WAIT_ABANDONED}),
    [](const ::testing::TestParamInfo<LettingGo>& info) { return std::string(info.param.name); });

// A process that forked a helper which lives on (a child made by fork()
// without exec) and then ends is seen to end as it ends: the helper holds
// none of its locks. Its mutex is abandoned at once; its waiting thread has
// no place in line any more, and the signal goes to a thread that lives.
TEST(NamedObjects, AProcessThatForkedIsSeenToEndWhileItsForkedChildLives) {
    enum class Held { Mutex, PlaceInLine };
    for (const Held held : {Held::Mutex, Held::PlaceInLine}) {
        SCOPED_TRACE(held == Held::Mutex ? "a mutex it owned" : "its place in line for an event");
        HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmTestCrossMutex");
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QmTestTwice");
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildReady");
        HANDLE mayCrash = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildMayCrash");
        HANDLE awaited = held == Held::Mutex ? mutex : event;
        // The last case's helper may not have gone yet, and with it these.
        ResetEvent(ready);
        ResetEvent(mayCrash);
        ChildProcess forker(held == Held::Mutex ? "HoldMutexThenCrash" : "WaitThenCrash", Where::OwnNamespace, 0,
                            "fork");
        ASSERT_EQ(WaitReal(ready, "the child's fork"), WAIT_OBJECT_0);
        const int before = qm::named::WaitingThreads(awaited);
        PlatformThread waiter([&] { return WaitReal(awaited, "what the forking child held as it ended"); });
        ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(awaited) == before + 1; }));
        SetEvent(mayCrash);
        forker.Wait();
        if (held == Held::Mutex) {
            EXPECT_EQ(waiter.Join(), WAIT_ABANDONED);
        } else {
            EXPECT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(event) == 1; }))
                << "the ended child's thread still waits";
            Signaller setter("QmTestTwice set");
            EXPECT_TRUE(ExitedCleanly(setter.Wait()));
            EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
        }
        EndSleeper();
        for (HANDLE h : {mutex, event, ready, mayCrash}) CloseHandle(h);
    }
}

// A child made by fork() without exec has its parent's handles, but none of
// its parent's locks: the mutex its parent owns is not its own, and what it
// waits for and sets works as for any other process.
TEST(NamedObjects, AForkedChildUsesTheNamedObjectsItHasAsItsOwn) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer cannot follow a forked child that starts threads, as this one's waits do";
#endif
    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"QmTestForkMutex");
    HANDLE fromChild = CreateEventW(nullptr, FALSE, FALSE, u"QmTestFromChild");
    HANDLE toChild = CreateEventW(nullptr, FALSE, FALSE, u"QmTestToChild");
    ASSERT_TRUE(mutex && fromChild && toChild);
    PlatformThread waiter([&] { return WaitReal(fromChild, "the forked child's signal"); });
    ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(fromChild) == 1; }));
    ASSERT_TRUE(qm::test::SpinUntil(qm::test::OtherThreadsAsleep));
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // No test assertions here: the exit code says which step went wrong.
        const auto step = [&]() -> int {
            if (WaitForSingleObject(mutex, 0) != WAIT_TIMEOUT) return 1;  // its parent's, not its own
            SetLastError(0);
            if (ReleaseMutex(mutex) || GetLastError() != ERROR_NOT_OWNER) return 2;
            if (!SetEvent(fromChild)) return 3;  // ends the wait of its parent's thread
            if (WaitReal(toChild, "the parent's signal") != WAIT_OBJECT_0) return 4;
            if (WaitReal(mutex, "the mutex its parent lets go") != WAIT_OBJECT_0) return 5;
            return ReleaseMutex(mutex) ? 0 : 6;
        };
        _exit(step());
    }
    ASSERT_GT(child, 0);
    qm::test::ForkedChild forked(child);
    EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
    ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(toChild) == 1; }));
    SetEvent(toChild);
    ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(mutex) == 1; }));
    EXPECT_TRUE(ReleaseMutex(mutex));
    const std::optional<int> status = forked.Collect();
    ASSERT_TRUE(status) << "the forked child did not end";
    EXPECT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0) << "the step that went wrong";
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "released by the child: not abandoned";
    ReleaseMutex(mutex);
    for (HANDLE h : {mutex, fromChild, toChild}) CloseHandle(h);
}

// A named mutex let go goes to the thread that has waited longest, in
// whichever process, never to the thread that let it go and asks again at
// once. A holder of the hand-off that ends before it takes the mutex (frozen
// as it was handed it, then killed) passes it on to the next in line.
TEST(NamedObjects, AMutexLetGoGoesToTheLongestWaiterInWhicheverProcess) {
    enum class First { TakesItsTurn, IsKilledHoldingTheHandOff };
    for (const First first : {First::TakesItsTurn, First::IsKilledHoldingTheHandOff}) {
        SCOPED_TRACE(first == First::TakesItsTurn ? "every waiter takes its turn" : "the first is killed");
        std::filesystem::remove(SharedRoot() / "turns");
        HANDLE mutex = CreateMutexW(nullptr, TRUE, u"QmTestTurns");
        ASSERT_NE(mutex, nullptr);
        const char* waits = first == First::TakesItsTurn ? "TakeMutexInTurn" : "WaitForMutexUntilKilled";
        ChildProcess one(waits, Where::OwnNamespace, 1);
        ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(mutex) == 1; }));
        ChildProcess two("TakeMutexInTurn", Where::OwnNamespace, 2);
        ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(mutex) == 2; }));
        PlatformThread local([&] {
            const DWORD result = WaitReal(mutex, "its turn");
            NoteTurn("L");
            ReleaseMutex(mutex);
            return result;
        });
        ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(mutex) == 3; }));
        if (first == First::IsKilledHoldingTheHandOff) {
            ASSERT_TRUE(StopHoldingOnlyItsPlace(one.Pid(), SharedRoot() / "kernel" / "QmTestTurns"));
        }
        ASSERT_TRUE(ReleaseMutex(mutex));
        if (first == First::IsKilledHoldingTheHandOff) {
            EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT) << "handed to the frozen child";
            kill(one.Pid(), SIGKILL);
        }
        ASSERT_EQ(WaitReal(mutex, "this thread's turn, after the others"), WAIT_OBJECT_0);
        NoteTurn("P");
        EXPECT_EQ(Left("turns"), first == First::TakesItsTurn ? "1 2 L P " : "2 L P ");
        EXPECT_EQ(local.Join(), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(mutex));
        one.Wait();
        EXPECT_TRUE(ExitedCleanly(two.Wait()));
        CloseHandle(mutex);
    }
}

// A park file removed under a waiting process (its folder wiped by hand):
// a thread that can no longer be woken from elsewhere is never handed a
// signal; the signal stays with the event for a wait that can take it, and
// the process's next wait parks where other processes reach it again. The
// thread that was asleep is still woken by its own process.
TEST(NamedObjects, ASignalIsHandedOnlyToAWaiterThatCanBeWoken) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QmTestTwice");
    PlatformThread asleep([&] { return WaitReal(event, "a set of this process"); });
    ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(event) == 1; }));
    const auto parkers = qm::test::TestSystemRoot() / "kernel" / ".parkers";
    ASSERT_TRUE(std::filesystem::exists(parkers));
    std::filesystem::remove_all(parkers);
    {
        Signaller setter("QmTestTwice set");
        EXPECT_TRUE(ExitedCleanly(setter.Wait()));
    }
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "the signal stayed with the event";
    PlatformThread next([&] { return WaitReal(event, "another process's set"); });
    ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(event) == 2; }));
    EXPECT_TRUE(std::filesystem::exists(parkers)) << "made again";
    {
        Signaller setter("QmTestTwice set");
        EXPECT_TRUE(ExitedCleanly(setter.Wait()));
    }
    EXPECT_EQ(next.Join(), WAIT_OBJECT_0) << "the first in line cannot be woken: the next one is";
    SetEvent(event);
    EXPECT_EQ(asleep.Join(), WAIT_OBJECT_0);
    CloseHandle(event);
}

// A shared file that a process holds is never made anew, whatever its
// header says: another version's object in use is refused, and its users
// go on undisturbed. One that nobody holds is made anew.
TEST(NamedObjects, AHeldFileOfAnotherLayoutIsRefusedNotMadeAnew) {
    const auto file = qm::test::TestSystemRoot() / "kernel" / "QmTestLayout";
    auto createInAnotherProcess = [] {
        ChildProcess child("CreateEventAndReport", Where::OwnNamespace, 0, "QmTestLayout");
        EXPECT_TRUE(ExitedCleanly(child.Wait()));
        return Left("created");
    };
    {
        SCOPED_TRACE("held, its layout mark another version's");
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QmTestLayout");
        PlatformThread waiter([&] { return WaitReal(event, "this process's set"); });
        ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(event) == 1; }));
        std::fstream(file, std::ios::in | std::ios::out | std::ios::binary).write("QMK9", 4);
        EXPECT_EQ(createInAnotherProcess(), "none " + std::to_string(ERROR_REVISION_MISMATCH));
        SetEvent(event);
        EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
        char mark[5] = {};
        std::ifstream(file, std::ios::binary).read(mark, 4);
        EXPECT_STREQ(mark, "QMK9") << "left as it was";
        CloseHandle(event);
    }
    for (const char* header : {"QMK9 and more of another layout", "QM"}) {
        SCOPED_TRACE(std::string("held by nobody: ") + header);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << header;
        EXPECT_EQ(createInAnotherProcess(), "made " + std::to_string(ERROR_SUCCESS));
        SetLastError(0);
        HANDLE event = CreateEventW(nullptr, FALSE, TRUE, u"QmTestLayout");
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "made anew here as well";
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        CloseHandle(event);
    }
}

// Waits on a mutex another process holds that run out, a new handle each
// time or one handle again and again, leave no thread and no open file
// behind: what watches the owner lives only while a thread waits.
TEST(NamedObjects, WaitsThatRunOutOnAMutexHeldElsewhereLeaveNothingBehind) {
    auto count = [](const char* folder) {
        return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator{});
    };
    MutexHeldByAChild held;
    ASSERT_TRUE(held.Held());
    EXPECT_EQ(WaitForSingleObject(held.Mutex(), 1), WAIT_TIMEOUT);  // what a wait makes once
    // Without a handle of its own here, each open makes the object anew.
    held.CloseMutex();
    for (const bool newHandles : {true, false}) {
        SCOPED_TRACE(newHandles ? "a new handle each time" : "one handle");
        const auto threads = count("/proc/self/task"), files = count("/proc/self/fd");
        HANDLE kept = newHandles ? nullptr : OpenMutexW(SYNCHRONIZE, FALSE, u"QmTestCrossMutex");
        for (int i = 0; i < 100; ++i) {
            HANDLE each = kept ? kept : OpenMutexW(SYNCHRONIZE, FALSE, u"QmTestCrossMutex");
            ASSERT_NE(each, nullptr);
            EXPECT_EQ(WaitForSingleObject(each, 1), WAIT_TIMEOUT);
            if (!kept) CloseHandle(each);
        }
        if (kept) CloseHandle(kept);
        EXPECT_TRUE(qm::test::SpinUntil([&] { return count("/proc/self/task") <= threads; }))
            << count("/proc/self/task") - threads << " threads more";
        EXPECT_TRUE(qm::test::SpinUntil([&] { return count("/proc/self/fd") <= files; }))
            << count("/proc/self/fd") - files << " open files more";
    }
    EXPECT_TRUE(ExitedCleanly(held.End()));
}

TEST(NamedObjects, AnotherProcessSeesOurMutexHeld) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"QmTestHeldMutex");
    ASSERT_NE(mutex, nullptr);
    ChildProcess child("SeeMutexHeld");
    ASSERT_TRUE(child.Started());
    EXPECT_TRUE(ExitedCleanly(child.Wait()));
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

TEST(NamedObjects, EventSetByAnotherProcessEndsOurWait) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"Global\\ORVEK_QM_AF2");
    ASSERT_NE(event, nullptr);
    Signaller child("ORVEK_QM_AF2 set");
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(WaitReal(event, "the child's signal"), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);  // auto-reset: consumed
    EXPECT_TRUE(ExitedCleanly(child.Wait()));
    CloseHandle(event);
}

// Each SetEvent of another process releases one waiting thread: two back to
// back release two, or one and leave the event set; none is lost to a merge.
TEST(NamedObjects, EachSetOfAnotherProcessReleasesAWaiter) {
    for (int waiters : {1, 2, 3}) {
        SCOPED_TRACE(waiters);
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QmTestTwice");
        ASSERT_NE(event, nullptr);
        std::atomic<int> released{0};
        std::vector<std::unique_ptr<PlatformThread>> threads;
        for (int i = 0; i < waiters; ++i) {
            threads.push_back(std::make_unique<PlatformThread>([&] {
                const DWORD result = WaitReal(event, "a signal of the child");
                if (result == WAIT_OBJECT_0) ++released;
                return result;
            }));
        }
        ASSERT_TRUE(qm::test::SettlesQuiescent()) << "every waiter is blocked";
        Signaller child("QmTestTwice set set");
        ASSERT_TRUE(child.Started());
        EXPECT_TRUE(ExitedCleanly(child.Wait()));
        const int expectReleased = std::min(waiters, 2);
        ASSERT_TRUE(qm::test::SpinUntil([&] { return released.load() == expectReleased; })) << released.load();
        for (int kept = 2 - expectReleased; kept > 0; --kept)
            EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "the signal no waiter took is kept";
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "and no more";
        if (waiters > 2) {
            ASSERT_TRUE(qm::test::SettlesQuiescent()) << "the third waits on";
            EXPECT_EQ(released.load(), 2);
            SetEvent(event);
        }
        threads.clear();  // joined
        EXPECT_EQ(released.load(), waiters);
        CloseHandle(event);
    }
}

// A manual-reset event set and reset at once releases every thread that
// was waiting at the set, in every process.
TEST(NamedObjects, AManualEventSetAndResetAtOnceReleasesEveryWaiter) {
    for (const bool setByAnotherProcess : {false, true}) {
        SCOPED_TRACE(setByAnotherProcess ? "set by another process" : "set by this one");
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"QmTestManual");
        PlatformThread first([&] { return WaitReal(event, "the manual event's set"); });
        PlatformThread second([&] { return WaitReal(event, "the manual event's set"); });
        ChildProcess one("WaitOnManualInTwoThreads"), two("WaitOnManualInTwoThreads");
        ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(event) == 6; }))
            << qm::named::WaitingThreads(event) << " waiting";
        if (setByAnotherProcess) {
            Signaller setter("QmTestManual set reset");
            EXPECT_TRUE(ExitedCleanly(setter.Wait()));
        } else {
            SetEvent(event);
            ResetEvent(event);
        }
        EXPECT_EQ(first.Join(), WAIT_OBJECT_0);
        EXPECT_EQ(second.Join(), WAIT_OBJECT_0);
        EXPECT_TRUE(ExitedCleanly(one.Wait()));
        EXPECT_TRUE(ExitedCleanly(two.Wait()));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "reset";
        CloseHandle(event);
    }
}

// Threads that wait in a loop are served in the order they came: one
// released goes behind those already waiting, so none that keeps waiting is
// left out, in whatever process, whether it waits for the event or for all
// of it and another; and more of them wait at once than the object has slots
// at first. Waits that keep running out meanwhile lose no signal.
TEST(NamedObjects, ThreadsWaitingInALoopInSeveralProcessesAreEachServed) {
    constexpr int kChildren = 3, kThreadsEach = 12, kSignals = 240;
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QmTestLine");
    HANDLE taken = CreateEventW(nullptr, FALSE, FALSE, u"QmTestLineTaken");
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, u"QmTestLineStop");
    HANDLE always = CreateEventW(nullptr, TRUE, TRUE, u"QmTestLineAlways");
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int n = 1; n <= kChildren; ++n)
        children.push_back(std::make_unique<ChildProcess>("TakeSignalsInALoop", Where::OwnNamespace, n));
    ASSERT_TRUE(qm::test::SpinUntil(
        [&] { return qm::named::WaitingThreads(event) == kChildren * kThreadsEach; }));
    // One signal at a time: each is taken before the next is given, so none
    // merges with another and none can be lost unseen.
    for (int i = 0; i < kSignals; ++i) {
        SetEvent(event);
        ASSERT_EQ(WaitReal(taken, "the signal's taking"), WAIT_OBJECT_0) << "signal " << i;
    }
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "none left over";
    SetEvent(stop);
    // A wait for all sees the stop once it has taken a signal: one at a time
    // until every child has ended.
    for (auto& child : children) {
        ASSERT_TRUE(qm::test::SpinUntil([&] {
            if (qm::test::ChildEndsWithin(child->Pid(), std::chrono::milliseconds(0))) return true;
            SetEvent(event);
            WaitForSingleObject(taken, 20);
            return false;
        })) << "a child still waits after the stop";
    }
    int total = 0;
    for (int n = 1; n <= kChildren; ++n) {
        EXPECT_TRUE(ExitedCleanly(children[n - 1]->Wait()));
        std::ifstream in(qm::test::TestSystemRoot() / ("taken-" + std::to_string(n)));
        int thread = 0;
        for (int count, kind; in >> count >> kind; ++thread) {
            if (static_cast<LineWait>(kind) != LineWait::TimingOut) {
                EXPECT_GT(count, 0) << "thread " << thread << " of child " << n << " never released";
            }
            total += count;
        }
        EXPECT_EQ(thread, kThreadsEach) << "child " << n;
    }
    EXPECT_EQ(total, kSignals) << "every signal taken once";
    for (HANDLE h : {event, taken, stop, always}) CloseHandle(h);
}

// A waiter slot lives by its lock, never by a pid: a process that is given
// the pid of a waiter that died (as every first process of a pid namespace
// is pid 1) does not take its slot for its own, and its signal goes to the
// waiter that lives.
TEST(NamedObjects, ASignalOfAProcessWithADeadWaitersPidGoesToALiveWaiter) {
    if (!PidNamespacesCanBeMade()) GTEST_SKIP() << "this machine makes no pid namespace for a test";
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QmTestTwice");
    HANDLE mayCrash = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildMayCrash");
    ChildProcess dead("WaitThenCrash", Where::NewPidNamespace);
    ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(event) == 1; }));
    PlatformThread live([&] { return WaitReal(event, "the signal of the process with the dead waiter's pid"); });
    ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(event) == 2; }));
    SetEvent(mayCrash);
    dead.Wait();
    ASSERT_TRUE(qm::test::SpinUntil([&] { return qm::named::WaitingThreads(event) == 1; }));
    Signaller setter("QmTestTwice set", Where::NewPidNamespace);
    EXPECT_TRUE(ExitedCleanly(setter.Wait()));
    EXPECT_EQ(live.Join(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "taken by the live waiter";
    for (HANDLE h : {event, mayCrash}) CloseHandle(h);
}

// A signal handed to a waiting thread whose wait then ends otherwise (another
// of its objects, its time-out) stays with the event for the next waiter.
using NamedObjectsOnTheClock = qm::test::ClockSettings;

TEST_F(NamedObjectsOnTheClock, AWaitEndedOtherwiseLeavesTheSignalWithTheEvent) {
    qm::clock::SetManual(true);
    enum class End { OtherObject, TimeOut };
    for (End how : {End::OtherObject, End::TimeOut}) {
        SCOPED_TRACE(how == End::OtherObject ? "other object" : "time-out");
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QmTestHandedOn");
        HANDLE other = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        // Rounds, so that the signal comes both before and after the waiter
        // has let its wait go.
        for (int round = 0; round < 20; ++round) {
            HANDLE handles[] = {event, other};
            PlatformThread waiter([&] {
                return how == End::OtherObject ? qm::test::WaitRealMultiple(2, handles, FALSE, "either event")
                                               : WaitForSingleObject(event, 1000);
            });
            ASSERT_TRUE(qm::test::SettlesQuiescent());
            if (how == End::OtherObject) SetEvent(other);
            else qm::clock::Advance(1000);
            SetEvent(event);
            const DWORD result = waiter.Join();
            if (result == WAIT_OBJECT_0) {
                // It took this signal after all (it came before the wait ended).
                EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
                continue;
            }
            EXPECT_EQ(result, how == End::OtherObject ? WAIT_OBJECT_0 + 1 : WAIT_TIMEOUT);
            EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "round " << round;
        }
        CloseHandle(other);
        CloseHandle(event);
    }
}

// A wait for all of its objects, some set by another process: it ends when
// the last is set and takes the auto-reset one; meanwhile it takes nothing.
TEST(NamedObjects, AWaitForAllEndsWhenAnotherProcessHasSetTheLast) {
    HANDLE autoEvent = CreateEventW(nullptr, FALSE, FALSE, u"QmTestAllAuto");
    HANDLE manualEvent = CreateEventW(nullptr, TRUE, FALSE, u"QmTestAllManual");
    HANDLE local = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE handles[] = {autoEvent, manualEvent, local};
    PlatformThread waiter([&] { return qm::test::WaitRealMultiple(3, handles, TRUE, "all three events"); });
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    Signaller child("QmTestAllAuto set QmTestAllManual set");
    ASSERT_TRUE(child.Started());
    EXPECT_TRUE(ExitedCleanly(child.Wait()));
    ASSERT_TRUE(qm::test::SettlesQuiescent()) << "still waiting for the local one";
    EXPECT_TRUE(qm::test::SpinUntil([&] { return WaitForSingleObject(manualEvent, 0) == WAIT_OBJECT_0; }));
    SetEvent(local);
    EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT) << "taken by the wait";
    for (HANDLE h : handles) CloseHandle(h);
}

// A thread blocked on what another process changes sleeps until that
// process changes it: it is not woken again and again to look.
TEST(NamedObjects, ABlockedWaitOnAnotherProcessSleeps) {
    // What a process does once, at its first blocked wait on a named object
    // (its park file, its mark in the kernel folder), is not counted below.
    {
        HANDLE first = CreateEventW(nullptr, FALSE, FALSE, u"QmTestFirstWait");
        PlatformThread waiter([&] { return WaitReal(first, "a first wait"); });
        ASSERT_TRUE(qm::test::SettlesQuiescent());
        SetEvent(first);
        EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
        CloseHandle(first);
    }
    const struct {
        const char* what;
        DWORD expected;
    } cases[] = {{"a named event", WAIT_OBJECT_0},
                 {"a named mutex", WAIT_ABANDONED},
                 {"a process", WAIT_OBJECT_0},
                 {"all of two named events, one of them set", WAIT_OBJECT_0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"Global\\ORVEK_QM_AF2");
        HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmTestCrossMutex");
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildReady");
        HANDLE mayCrash = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildMayCrash");
        HANDLE both[] = {CreateEventW(nullptr, FALSE, TRUE, u"QmTestAllAuto"),
                         CreateEventW(nullptr, TRUE, FALSE, u"QmTestAllManual")};
        std::unique_ptr<ChildProcess> holder;
        if (what == "a named mutex") {
            holder = std::make_unique<ChildProcess>("HoldMutexThenCrash");
            ASSERT_EQ(WaitReal(ready, "the child's hold of the mutex"), WAIT_OBJECT_0);
        }
        // The span the wait is watched over: a program that runs for a while.
        const std::u16string sleeper = u"/bin/sleep";
        const intptr_t spawned = _wspawnl(_P_NOWAIT, sleeper.c_str(), sleeper.c_str(), u"0.3", nullptr);
        ASSERT_NE(spawned, -1);
        HANDLE span = reinterpret_cast<HANDLE>(spawned);
        std::vector<HANDLE> awaited{what == "a named event" ? event : what == "a named mutex" ? mutex : span};
        if (what.find("all of") == 0) awaited.assign(std::begin(both), std::end(both));
        std::atomic<long> wakeUps{-1}, cpuMicroseconds{-1};
        PlatformThread waiter([&] {
            rusage before{}, after{};
            getrusage(RUSAGE_THREAD, &before);
            const DWORD result = qm::test::WaitRealMultiple(static_cast<DWORD>(awaited.size()), awaited.data(), TRUE,
                                                            what);
            getrusage(RUSAGE_THREAD, &after);
            wakeUps = after.ru_nvcsw - before.ru_nvcsw;
            auto us = [](const timeval& t) { return t.tv_sec * 1'000'000L + t.tv_usec; };
            cpuMicroseconds = us(after.ru_utime) + us(after.ru_stime) - us(before.ru_utime) - us(before.ru_stime);
            return result;
        });
        ASSERT_TRUE(qm::test::SettlesQuiescent());
        EXPECT_EQ(WaitReal(span, "the end of a program that runs for a while"), WAIT_OBJECT_0);
        if (what == "a named event") {
            Signaller setter("ORVEK_QM_AF2 set");
            EXPECT_TRUE(ExitedCleanly(setter.Wait()));
        } else if (what == "a named mutex") {
            SetEvent(mayCrash);
        } else if (what.find("all of") == 0) {
            Signaller setter("QmTestAllAuto set QmTestAllManual set");
            EXPECT_TRUE(ExitedCleanly(setter.Wait()));
        }
        EXPECT_EQ(waiter.Join(), c.expected);
        // Looking every few milliseconds would have woken it about a hundred
        // times; looking without a pause would have kept a core busy.
        EXPECT_LE(wakeUps.load(), 10);
        EXPECT_LT(cpuMicroseconds.load(), 50'000) << "of the 300 ms it waited";
        if (c.expected == WAIT_ABANDONED) ReleaseMutex(mutex);
        holder.reset();
        for (HANDLE h : {event, mutex, ready, mayCrash, span, both[0], both[1]}) CloseHandle(h);
    }
}

TEST(NamedObjects, PrefixesAndBareNameAreOneObject) {
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"Global\\QmTestShared");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE others[] = {CreateEventW(nullptr, FALSE, TRUE, u"Local\\QmTestShared"),
                       CreateEventA(nullptr, FALSE, FALSE, "QmTestShared"),
                       OpenEventW(SYNCHRONIZE, FALSE, u"QmTestShared")};
    for (HANDLE h : others) ASSERT_NE(h, nullptr);
    SetEvent(others[1]);
    for (HANDLE h : others) EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // manual, from the creator
    ResetEvent(first);
    EXPECT_EQ(WaitForSingleObject(others[0], 0), WAIT_TIMEOUT);
    SetLastError(0);
    HANDLE again = CreateEventW(nullptr, TRUE, FALSE, u"QmTestShared");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    for (HANDLE h : others) CloseHandle(h);
    CloseHandle(again);
    CloseHandle(first);
    SetLastError(0);
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"QmTestShared"), nullptr);  // gone with its last handle
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Named objects live under the system root: a process that moves to another
// root (as a test program does for each test) meets that root's objects, not
// the ones it made under the old root.
TEST(NamedObjects, TheSameNameUnderAnotherRootIsAnotherObject) {
    HANDLE first = CreateEventW(nullptr, TRUE, TRUE, u"QmTestRooted");
    ASSERT_NE(first, nullptr);
    {
        qm::test::TempSystemRoot other;
        SetLastError(0);
        HANDLE second = CreateEventW(nullptr, TRUE, FALSE, u"QmTestRooted");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "made anew under the other root";
        EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
        CloseHandle(second);
    }
    HANDLE again = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestRooted");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0) << "the first root's object, still set";
    CloseHandle(again);
    CloseHandle(first);
}

TEST(NamedObjects, OpenFailures) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QmTestAnEvent");
    struct Case {
        const char* what;
        std::function<HANDLE()> call;
        DWORD error;
    };
    const Case cases[] = {
        {"unknown event", [] { return OpenEventW(SYNCHRONIZE, FALSE, u"QmTestNoSuchName"); }, ERROR_FILE_NOT_FOUND},
        {"unknown mutex", [] { return OpenMutexA(SYNCHRONIZE, FALSE, "QmTestNoSuchName"); }, ERROR_FILE_NOT_FOUND},
        {"mutex over an event", [] { return CreateMutexW(nullptr, FALSE, u"QmTestAnEvent"); }, ERROR_INVALID_HANDLE},
        {"open event as mutex", [] { return OpenMutexW(SYNCHRONIZE, FALSE, u"QmTestAnEvent"); }, ERROR_INVALID_HANDLE},
        {"backslash in the name", [] { return CreateEventW(nullptr, FALSE, FALSE, u"Global\\a\\b"); },
         ERROR_PATH_NOT_FOUND},
        {"name too long", [] { return CreateEventW(nullptr, FALSE, FALSE, std::u16string(300, u'x').c_str()); },
         ERROR_FILENAME_EXCED_RANGE},
        {"open without a name", [] { return OpenEventW(SYNCHRONIZE, FALSE, nullptr); }, ERROR_INVALID_PARAMETER},
        // Something other than a file where the name's file would be: refused
        // alike, never written to, and nothing waits on it.
        {"a folder at the name's path",
         [] {
             std::filesystem::create_directory(qm::test::TestSystemRoot() / "kernel" / "QmTestFolder");
             return CreateEventW(nullptr, FALSE, FALSE, u"QmTestFolder");
         },
         ERROR_ACCESS_DENIED},
        {"a FIFO at the name's path",
         [] {
             qm::test::MakeFifo(qm::test::TestSystemRoot() / "kernel" / "QmTestFifo");
             return CreateMutexW(nullptr, FALSE, u"QmTestFifo");
         },
         ERROR_ACCESS_DENIED},
        {"open over a FIFO", [] { return OpenEventW(SYNCHRONIZE, FALSE, u"QmTestFifo"); }, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.call(), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    CloseHandle(event);
}

// Names are outside input: none may place a file outside <root>/kernel/.
std::set<std::filesystem::path> FilesUnder(const std::filesystem::path& root) {
    std::set<std::filesystem::path> files;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (!entry.is_directory()) files.insert(entry.path());
    return files;
}

TEST(NamedObjects, NamesNeverLeaveTheKernelFolder) {
    const std::u16string names[] = {u"../escape", u"..", u".", u"a/b/../../c", u"/etc/qm-test", u"%2E%2E",
                                    u"Global\\../x", std::u16string(250, u'.'), u"\u00e9v\u00e9nement"};
    auto root = qm::test::TestSystemRoot();
    auto before = FilesUnder(root);
    std::vector<HANDLE> handles;
    for (const auto& name : names) {
        HANDLE h = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        EXPECT_NE(h, nullptr);
        handles.push_back(h);
    }
    // Each name is its own object.
    SetEvent(handles[0]);
    for (size_t i = 1; i < handles.size(); ++i) EXPECT_EQ(WaitForSingleObject(handles[i], 0), WAIT_TIMEOUT);
    size_t added = 0;
    for (const auto& file : FilesUnder(root)) {
        // The folder's own files start with a dot, which no encoded name does.
        if (before.count(file) || file.filename().string().starts_with(".")) continue;
        ++added;
        EXPECT_EQ(file.parent_path(), root / "kernel") << file;
    }
    EXPECT_EQ(added, std::size(names));
    for (HANDLE h : handles) CloseHandle(h);
}

TEST(NamedObjects, NamedObjectsWorkBetweenThreads) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QmTestThreads");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmTestThreadsMutex");
    PlatformThread waiter([&] { return WaitReal(event, "the named event's set"); });
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    SetEvent(event);
    EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    {
        PlatformThread owner([&] { return WaitForSingleObject(mutex, 0); });
        EXPECT_EQ(owner.Join(), WAIT_OBJECT_0);
    }
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    PlatformThread other([&] { return WaitForSingleObject(mutex, 0); });
    EXPECT_EQ(other.Join(), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(event);
    CloseHandle(mutex);
}

}  // namespace
