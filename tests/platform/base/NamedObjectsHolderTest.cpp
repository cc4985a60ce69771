// Whoever is inside a named object's state (holds its guard) is waited for
// while it runs, and only then, however it was stopped and wherever: at any
// step of taking or letting go of the guard, one thread alone by a tracer,
// by a freezer wherever the machine mounts it, at random moments; and
// whatever is done meanwhile with the files of the system root.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/kernel/Freezers.h"
#include "platform/base/kernel/NamedObjects.h"
#include "platform/base/kernel/ProcFiles.h"
#include "tests/platform/base/KernelTestSupport.h"
#include "tests/platform/base/NamedObjectChildren.h"

namespace {

using namespace qm::test;
using namespace std::chrono_literals;
using qm::named::GuardStep;
using Clock = std::chrono::steady_clock;

// A wait that a holder which cannot run holds up ends within this much
// past its own time: the holder is seen stopped within about 30 ms, on a
// busy machine later; the stops here last until the test ends them.
constexpr auto kSeenStoppedWithin = 1000ms;

// What a wait on `object` answered, and how long it took.
struct Answer {
    DWORD result;
    Clock::duration took;
};

Answer WaitOn(HANDLE object, DWORD milliseconds) {
    const auto start = Clock::now();
    const DWORD result = WaitForSingleObject(object, milliseconds);
    return {result, Clock::now() - start};
}

std::string Ms(Clock::duration took) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " ms";
}

// The child's stop: the step and the thread it stops on, once.
std::atomic<int> g_stopAt{-1};
std::atomic<pid_t> g_stopOn{0};

// Notes "at" and stays there until let go, for the parent to stop it from
// outside: so the stop lands right after the step's call has returned.
void StayAtTheStep(GuardStep step) {
    if (static_cast<int>(step) != g_stopAt.load() || gettid() != g_stopOn.load()) return;
    g_stopAt = -1;
    std::ofstream(SharedRoot() / "at") << "at";
    while (!std::filesystem::exists(SharedRoot() / "leave")) std::this_thread::sleep_for(1ms);
}

// Steps "event|mutex STEP": sets the manual-reset event QmTestStepped, or
// releases the mutex QmTestStepped it takes first, staying at step STEP
// (a GuardStep's number) of the guard's first take or let-go on the way.
TEST_F(NamedObjectsChild, StayAtAGuardStep) {
    std::istringstream steps(Steps());
    std::string kind;
    int step = -1;
    steps >> kind >> step;
    const bool mutex = kind == "mutex";
    HANDLE object = mutex ? OpenMutexW(SYNCHRONIZE, FALSE, u"QmTestStepped")
                          : OpenEventW(EVENT_MODIFY_STATE, FALSE, u"QmTestStepped");
    ASSERT_NE(object, nullptr);
    if (mutex) {
        ASSERT_EQ(WaitForSingleObject(object, 0), WAIT_OBJECT_0);
    }
    qm::named::OnGuardStep(StayAtTheStep);
    g_stopOn = gettid();
    g_stopAt = step;
    EXPECT_TRUE(mutex ? ReleaseMutex(object) : SetEvent(object));
    EXPECT_EQ(g_stopAt.load(), -1) << "the step never came";
    qm::named::OnGuardStep(nullptr);
    CloseHandle(object);
}

// Sets the manual-reset event QmTestLooped again and again, until let go.
TEST_F(NamedObjectsChild, SetInALoop) {
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"QmTestLooped");
    ASSERT_NE(event, nullptr);
    std::ofstream(SharedRoot() / "looping") << "looping";
    for (uint64_t sets = 1;; ++sets) {
        ASSERT_TRUE(SetEvent(event));
        if (sets % 256 == 0 && std::filesystem::exists(SharedRoot() / "leave")) break;
    }
    CloseHandle(event);
}

// A process stopped at any step of taking or letting go of an object's
// guard, right after each call: while it holds the guard, another process's
// waits see it stopped and end about when they would have; before it has
// it, or once it has let it go, they answer with the object's state. Only
// the steps between taking and letting go hold anything up.
TEST(NamedObjects, AHolderStoppedAtAnyStepHoldsUpWaitsOnlyWhileItHoldsTheGuard) {
    const struct {
        GuardStep step;
        const char* what;
        bool holds;
    } steps[] = {
        {GuardStep::Taking, "about to take it", false},    {GuardStep::Taken, "its take returned", true},
        {GuardStep::Counted, "its hold counted", true},      {GuardStep::Leaving, "about to let it go", true},
        {GuardStep::Left, "its let-go returned", false},   {GuardStep::Announced, "its waiters woken", false},
        {GuardStep::Done, "all it left for after done", false},
    };
    for (const char* kind : {"event", "mutex"}) {
        const bool mutex = std::string(kind) == "mutex";
        for (const auto& s : steps) {
            SCOPED_TRACE(std::string(mutex ? "releasing a mutex" : "setting a set event") + ", stopped: " + s.what);
            Forget({"at", "leave"});
            HANDLE object = mutex ? CreateMutexW(nullptr, FALSE, u"QmTestStepped")
                                  : CreateEventW(nullptr, TRUE, TRUE, u"QmTestStepped");
            ASSERT_NE(object, nullptr);
            ChildProcess child("StayAtAGuardStep", Where::OwnNamespace, 0,
                               std::string(kind) + " " + std::to_string(static_cast<int>(s.step)));
            ASSERT_TRUE(SpinUntil([] { return std::filesystem::exists(SharedRoot() / "at"); }));
            ASSERT_TRUE(StopNow(child.Pid()));
            // A mutex not yet released is owned by the stopped process.
            const bool free = !s.holds && !(mutex && s.step == GuardStep::Taking);
            for (const DWORD wait : {DWORD{0}, DWORD{mutex ? 300u : 50u}}) {
                const Answer answer = WaitOn(object, wait);
                EXPECT_EQ(answer.result, free ? WAIT_OBJECT_0 : WAIT_TIMEOUT) << "a wait of " << wait << " ms";
                EXPECT_LT(answer.took, std::chrono::milliseconds(wait) + kSeenStoppedWithin)
                    << "a wait of " << wait << " ms took " << Ms(answer.took);
                if (mutex && answer.result == WAIT_OBJECT_0) ReleaseMutex(object);
            }
            std::ofstream(SharedRoot() / "leave") << "leave";
            kill(child.Pid(), SIGCONT);
            EXPECT_TRUE(ExitedCleanly(child.Wait()));
            CloseHandle(object);
        }
    }
}

// One thread of another process stopped by its tracer, as a debugger in
// non-stop mode, a profiler or a crash reporter stops threads one by one.
class TraceStop {
public:
    explicit TraceStop(pid_t tid) : m_tid(tid) {
        if (ptrace(PTRACE_SEIZE, m_tid, nullptr, nullptr) != 0) {
            m_why = std::string("PTRACE_SEIZE: ") + std::strerror(errno);
            return;
        }
        m_seized = true;
        int status = 0;
        if (ptrace(PTRACE_INTERRUPT, m_tid, nullptr, nullptr) != 0 || waitpid(m_tid, &status, __WALL) != m_tid ||
            !WIFSTOPPED(status))
            m_why = "the thread was not stopped";
    }
    ~TraceStop() {
        if (m_seized) ptrace(PTRACE_DETACH, m_tid, nullptr, nullptr);
    }
    TraceStop(const TraceStop&) = delete;
    TraceStop& operator=(const TraceStop&) = delete;

    // Empty once the thread is in its tracer's stop.
    const std::string& Why() const { return m_why; }

private:
    pid_t m_tid;
    bool m_seized = false;
    std::string m_why;
};

// Whether thread `tid` of process `pid` is blocked in a system call (not
// running code that may hold a lock of its runtime's, which its other
// threads would then wait for while it is stopped).
bool BlockedInACall(pid_t pid, pid_t tid) {
    const auto fields = qm::procfiles::Fields(
        qm::procfiles::Read("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/syscall"));
    return !fields.empty() && fields[0] != "running" && fields[0] != "-1";
}

// Whether this process may trace its children's threads.
bool TracingAllowed(std::string& why) {
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    const bool seized = ptrace(PTRACE_SEIZE, child, nullptr, nullptr) == 0;
    if (!seized) why = std::string("this machine lets no test trace its children: ") + std::strerror(errno);
    kill(child, SIGKILL);
    waitpid(child, nullptr, __WALL);
    return seized;
}

// The thread inside the guard is the one judged: stopped by its tracer
// alone, it counts as stopped though the rest of its process runs; running,
// it is waited for though its process's main thread is stopped.
TEST(NamedObjects, TheThreadInsideTheGuardIsTheOneJudged) {
    std::string why;
    if (!TracingAllowed(why)) GTEST_SKIP() << why;
    const struct {
        const char* what;
        const char* how;  // InsideTheGuard's
        bool stopInside;  // the inside thread is stopped, else the main thread
        DWORD result;
        Clock::duration below;
    } cases[] = {
        {"the thread inside trace-stopped alone, its main thread running", "thread-stay", true, WAIT_TIMEOUT,
         kSeenStoppedWithin},
        {"the main thread trace-stopped, a running thread inside for 300 ms", "thread-slow", false, WAIT_OBJECT_0,
         5s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE event = CreateEventW(nullptr, TRUE, TRUE, u"QmTestGuarded");
        ASSERT_NE(event, nullptr);
        InsideTheGuard inside("event", c.how);
        // The main thread is stopped in its wait for the thread inside,
        // before that one comes in.
        if (!c.stopInside) {
            ASSERT_TRUE(inside.MainWaits());
            ASSERT_TRUE(SpinUntil([&] { return BlockedInACall(inside.Pid(), inside.Pid()); }));
        } else {
            ASSERT_TRUE(inside.Inside());
        }
        {
            TraceStop stop(c.stopInside ? inside.InsideThread() : inside.Pid());
            ASSERT_EQ(stop.Why(), "");
            if (!c.stopInside) {
                ASSERT_TRUE(inside.Inside());
            }
            const Answer answer = WaitOn(event, 0);
            EXPECT_EQ(answer.result, c.result) << "after " << Ms(answer.took);
            EXPECT_LT(answer.took, c.below) << "it took " << Ms(answer.took);
        }
        EXPECT_TRUE(ExitedCleanly(inside.End()));
        CloseHandle(event);
    }
}

// A cgroup of the test's own, below the test's own cgroup in a hierarchy
// the mount table names: cgroup v2, or the v1 freezer. It is thawed and
// removed when it goes (once the process in it has ended).
class FreezerGroup {
public:
    explicit FreezerGroup(bool unified) : m_unified(unified) {
        const auto mounts = qm::freezers::FromMountTable(qm::procfiles::Read("/proc/self/mountinfo", 1 << 20));
        const auto& found = unified ? mounts.unified : mounts.freezer;
        if (found.empty()) {
            m_why = unified ? "no cgroup v2 hierarchy is mounted" : "no v1 freezer is mounted";
            return;
        }
        // This process's own cgroup in that hierarchy.
        const std::string own = qm::freezers::CgroupIn(qm::procfiles::Read("/proc/self/cgroup"), unified);
        const std::string parent = qm::freezers::FolderOf(found.front(), own);
        if (parent.empty()) {
            m_why = "this process's cgroup is not under " + found.front().point;
            return;
        }
        m_folder = parent + "/qm-test-freeze-" + std::to_string(getpid());
        if (mkdir(m_folder.c_str(), 0755) != 0) {
            m_why = "no cgroup can be made at " + m_folder + ": " + std::strerror(errno);
            m_folder.clear();
            return;
        }
        if (unified && !std::filesystem::exists(m_folder + "/cgroup.freeze")) m_why = "this kernel's cgroup v2 has no freezer";
    }
    ~FreezerGroup() {
        if (m_folder.empty()) return;
        Thaw();
        rmdir(m_folder.c_str());
    }
    FreezerGroup(const FreezerGroup&) = delete;
    FreezerGroup& operator=(const FreezerGroup&) = delete;

    // Empty when the group can be used.
    const std::string& Why() const { return m_why; }
    const std::string& Folder() const { return m_folder; }

    // Moves the process in.
    bool Take(pid_t pid) { return Write("cgroup.procs", std::to_string(pid)); }
    // Freezes what is in it, and waits until the system says it is frozen.
    bool Freeze() {
        if (!Write(m_unified ? "cgroup.freeze" : "freezer.state", m_unified ? "1" : "FROZEN")) return false;
        return SpinUntil([&] {
            return m_unified ? Read("cgroup.events").find("frozen 1") != std::string::npos
                             : Read("freezer.state").rfind("FROZEN", 0) == 0;
        });
    }
    void Thaw() { Write(m_unified ? "cgroup.freeze" : "freezer.state", m_unified ? "0" : "THAWED"); }

private:
    bool Write(const char* file, const std::string& text) {
        std::ofstream out(m_folder + "/" + file);
        out << text << std::flush;
        return static_cast<bool>(out);
    }
    std::string Read(const char* file) { return qm::procfiles::Read(m_folder + "/" + file); }

    bool m_unified;
    std::string m_folder;
    std::string m_why;
};

// A holder frozen inside an object is seen frozen, by cgroup v2's freezer
// wherever the machine mounts that hierarchy (found from the mount table)
// and by the v1 freezer: a wait on the object does not last the freeze.
TEST(NamedObjects, AHolderFrozenInsideIsSeenFrozenWhereverItsFreezerIsMounted) {
    std::string skipped;
    int tried = 0;
    for (const bool unified : {true, false}) {
        const std::string freezer = unified ? "cgroup v2" : "the v1 freezer";
        SCOPED_TRACE(freezer);
        FreezerGroup group(unified);
        if (!group.Why().empty()) {
            skipped += freezer + ": " + group.Why() + "; ";
            continue;
        }
        ++tried;
        HANDLE event = CreateEventW(nullptr, TRUE, TRUE, u"QmTestGuarded");
        ASSERT_NE(event, nullptr);
        InsideTheGuard inside("event", "stay");
        ASSERT_TRUE(inside.Inside());
        ASSERT_TRUE(group.Take(inside.Pid())) << group.Folder();
        ASSERT_TRUE(group.Freeze()) << group.Folder();
        const Answer answer = WaitOn(event, 0);
        EXPECT_EQ(answer.result, WAIT_TIMEOUT) << "a frozen holder was waited for";
        EXPECT_LT(answer.took, kSeenStoppedWithin) << "it took " << Ms(answer.took);
        group.Thaw();
        EXPECT_TRUE(ExitedCleanly(inside.End()));
        CloseHandle(event);
    }
    if (tried == 0) GTEST_SKIP() << skipped;
    if (!skipped.empty()) RecordProperty("skipped", skipped);
}

// Whatever is done with the files under the root while a process is inside
// an object, by that process itself (a program that opens and closes every
// file under C:, through plain calls or the platform's C runtime, or one
// that removes them): another process neither takes it for ended while it
// runs, nor for running while it is stopped.
TEST(NamedObjects, AHolderKeepsItsStandingWhateverIsDoneWithTheRootsFiles) {
    for (const char* touch : {"close", "crt", "remove"}) {
        for (const bool stopped : {false, true}) {
            SCOPED_TRACE(std::string("the files: ") + touch + (stopped ? ", the holder stopped" : ", the holder running"));
            HANDLE event = CreateEventW(nullptr, TRUE, TRUE, u"QmTestGuarded");
            ASSERT_NE(event, nullptr);
            InsideTheGuard inside("event", stopped ? "stay" : "slow", "QmTestGuarded", Where::OwnNamespace, touch);
            ASSERT_TRUE(stopped ? inside.StopInside() : inside.Inside());
            const Answer answer = WaitOn(event, 0);
            if (stopped) {
                EXPECT_EQ(answer.result, WAIT_TIMEOUT);
                EXPECT_LT(answer.took, kSeenStoppedWithin) << "it took " << Ms(answer.took);
            } else {
                EXPECT_EQ(answer.result, WAIT_OBJECT_0) << "a running holder was not waited for, after "
                                                        << Ms(answer.took);
            }
            EXPECT_TRUE(ExitedCleanly(inside.End()));
            CloseHandle(event);
        }
    }
}

// A holder that ends inside an object, killed there running or stopped, is
// seen to end: a wait on the object answers with its state at once, and the
// object works on as before for the processes that have it open.
TEST(NamedObjects, AHolderThatEndsInsideIsSeenToEnd) {
    for (const char* kind : {"event", "mutex"}) {
        for (const char* how : {"stay", "slow"}) {
            const bool mutex = std::string(kind) == "mutex", stopped = std::string(how) == "stay";
            SCOPED_TRACE(std::string(kind) + (stopped ? ", killed while stopped inside" : ", killed running inside"));
            HANDLE object = mutex ? CreateMutexW(nullptr, FALSE, u"QmTestGuarded")
                                  : CreateEventW(nullptr, TRUE, TRUE, u"QmTestGuarded");
            ASSERT_NE(object, nullptr);
            InsideTheGuard inside(kind, how);
            ASSERT_TRUE(stopped ? inside.StopInside() : inside.Inside());
            inside.Kill();
            const Answer answer = WaitOn(object, 0);
            EXPECT_EQ(answer.result, WAIT_OBJECT_0) << "after " << Ms(answer.took);
            EXPECT_LT(answer.took, kSeenStoppedWithin) << "it took " << Ms(answer.took);
            if (mutex) {
                EXPECT_TRUE(ReleaseMutex(object));
                EXPECT_EQ(WaitOn(object, 0).result, WAIT_OBJECT_0) << "taken again";
                EXPECT_TRUE(ReleaseMutex(object));
            } else {
                EXPECT_TRUE(ResetEvent(object));
                EXPECT_EQ(WaitOn(object, 0).result, WAIT_TIMEOUT) << "reset";
            }
            CloseHandle(object);
        }
    }
}

// A process that sets an event again and again, stopped from outside at
// random moments (as Ctrl-Z or a debugger does): however the stop lands,
// no wait of another process lasts more than half a stop, and a wait
// between the stops always sees the event set. The stops are long, so that
// a waiting thread's own turns on a busy machine stay well within half.
TEST(NamedObjects, AProcessStoppedAtRandomHoldsUpNoWaitForHalfAStop) {
    constexpr int kStops = 6;
    constexpr auto kStop = 1000ms;
    Forget({"looping", "leave"});
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, u"QmTestLooped");
    ASSERT_NE(event, nullptr);
    ChildProcess setter("SetInALoop");
    ASSERT_TRUE(SpinUntil([] { return std::filesystem::exists(SharedRoot() / "looping"); }));

    struct Wait {
        Clock::time_point start, end;
        DWORD result;
    };
    std::mutex noted;
    std::vector<Wait> unset;  // the waits that did not see it set
    Clock::duration longest{};
    std::atomic<bool> done{false};
    auto waiter = [&](DWORD milliseconds) {
        return [&, milliseconds] {
            while (!done) {
                const Clock::time_point start = Clock::now();
                const DWORD result = WaitForSingleObject(event, milliseconds);
                const Clock::time_point end = Clock::now();
                std::lock_guard lock(noted);
                longest = std::max(longest, end - start);
                if (result != WAIT_OBJECT_0 && unset.size() < 1000) unset.push_back({start, end, result});
            }
            return DWORD{0};
        };
    };
    std::vector<std::pair<Clock::time_point, Clock::time_point>> stops;
    {
        PlatformThread zeroTime(waiter(0));
        PlatformThread fiftyMs(waiter(50));
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> gap(150, 400);
        for (int i = 0; i < kStops; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
            const Clock::time_point from = Clock::now();
            ASSERT_TRUE(StopNow(setter.Pid()));
            std::this_thread::sleep_for(kStop);
            kill(setter.Pid(), SIGCONT);
            stops.emplace_back(from, Clock::now());
        }
        done = true;
        EXPECT_EQ(zeroTime.Join(), 0u);
        EXPECT_EQ(fiftyMs.Join(), 0u);
    }
    std::ofstream(SharedRoot() / "leave") << "leave";
    EXPECT_TRUE(ExitedCleanly(setter.Wait()));
    EXPECT_LT(longest, kStop / 2) << "the longest wait took " << Ms(longest);
    for (const Wait& wait : unset) {
        const bool duringAStop = std::any_of(stops.begin(), stops.end(), [&](const auto& stop) {
            return wait.start <= stop.second && wait.end >= stop.first;
        });
        EXPECT_TRUE(duringAStop) << "a wait between the stops answered " << wait.result;
    }
    CloseHandle(event);
}

}  // namespace
