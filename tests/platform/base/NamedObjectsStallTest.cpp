// Named objects whatever other processes and threads do meanwhile: a process
// stopped while it waits in line or inside an object's state, a thread that
// forks while others use the platform, an owner that closes its handles, a
// program that waits again and again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/CrtFiles.h"
#include "platform/base/kernel/NamedObjects.h"
#include "tests/platform/base/KernelTestSupport.h"
#include "tests/platform/base/NamedObjectChildren.h"
#include "tests/support/Forking.h"

namespace {

using namespace qm::test;
using namespace std::chrono_literals;

std::filesystem::path ObjectFile(const char* name) { return SharedRoot() / "kernel" / name; }

// What a program that reads every file under C: does to the kernel folder's
// files ("close": open and close each; "crt": the same through the
// platform's C runtime), or one that cleans up ("remove").
void TouchKernelFiles(const std::string& how) {
    if (how.empty() || how == "none") return;
    const std::filesystem::path folder = SharedRoot() / "kernel";
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path());
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files) {
        if (how == "close") {
            const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_GE(fd, 0) << file;
            if (fd >= 0) close(fd);
        } else if (how == "crt") {
            std::u16string path = u"C:";
            for (const auto& part : std::filesystem::relative(file, SharedRoot())) {
                const std::string name = part.string();
                path += u'\\';
                path.append(name.begin(), name.end());
            }
            FILE* stream = _wfopen(path.c_str(), u"rb");
            EXPECT_NE(stream, nullptr) << file;
            if (stream) fclose(stream);
        }
    }
    if (how == "remove")
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry, ec);
}

// Holds the guard of the object its steps name ("mutex|event HOW NAME
// TOUCH"), as InsideTheGuard in the parent describes; notes "inside" (with
// its pid and the inside thread's id as /proc shows them) once there.
TEST_F(NamedObjectsChild, StayInsideTheGuard) {
    std::istringstream steps(Steps());
    std::string kind, how, name, touch;
    steps >> kind >> how >> name >> touch;
    const std::u16string wide(name.begin(), name.end());
    HANDLE object = kind == "mutex" ? OpenMutexW(SYNCHRONIZE, FALSE, wide.c_str())
                                    : OpenEventW(EVENT_MODIFY_STATE, FALSE, wide.c_str());
    ASSERT_NE(object, nullptr);
    const std::string self = std::filesystem::read_symlink("/proc/self").string();
    const bool onAThread = how.rfind("thread-", 0) == 0;
    auto inside = [&] {
        // On a thread, it comes in once let (its main thread may be stopped
        // first, in its wait).
        while (onAThread && !std::filesystem::exists(SharedRoot() / "go"))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bool entered = qm::named::InsideTheGuard(object, [&] {
            TouchKernelFiles(touch);
            const std::string thread =
                onAThread ? std::filesystem::read_symlink("/proc/thread-self").filename().string() : self;
            std::ofstream(SharedRoot() / "inside") << self << " " << thread;
            if (how.ends_with("slow")) {
                // Slowed down, not stopped: it goes on by itself.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
                while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return;
            }
            while (!std::filesystem::exists(SharedRoot() / "leave")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        return entered ? DWORD{0} : DWORD{1};
    };
    if (onAThread) {
        // The main thread waits on, not inside: a thread of the platform's,
        // as any program's.
        PlatformThread thread(inside);
        std::ofstream(SharedRoot() / "main-waits") << "main-waits";
        EXPECT_EQ(thread.Join(), 0u);
    } else {
        EXPECT_EQ(inside(), 0u);
    }
    CloseHandle(object);
}

// Takes QmTestClosed (or the mutex its second step names), closes its only
// handle and stays inside until let go ("QmTestChildMayGoOn"); then, by its
// first step: "release" releases it through
// a handle opened anew; "end" ends without releasing it; "thread" took it on
// a thread that ends there (the process lives on until QmTestChildMayEnd);
// "create" made it itself, and releases it as "release" does.
TEST_F(NamedObjectsChild, TakeCloseAndStayInside) {
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"QmTestChildReady");
    HANDLE mayGoOn = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestChildMayGoOn");
    HANDLE mayEnd = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestChildMayEnd");
    ASSERT_TRUE(ready && mayGoOn && mayEnd);
    std::istringstream words(Steps());
    std::string steps, name;
    words >> steps >> name;
    const std::u16string wide = name.empty() ? u"QmTestClosed" : std::u16string(name.begin(), name.end());
    auto inside = [&] {
        HANDLE mutex = steps == "create" ? CreateMutexW(nullptr, TRUE, wide.c_str())
                                         : OpenMutexW(SYNCHRONIZE, FALSE, wide.c_str());
        if (!mutex) return DWORD{1};
        if (steps != "create" && WaitForSingleObject(mutex, 0) != WAIT_OBJECT_0) return DWORD{2};
        CloseHandle(mutex);
        SetEvent(ready);
        return WaitReal(mayGoOn, "the parent's leave to go on") == WAIT_OBJECT_0 ? DWORD{0} : DWORD{3};
    };
    if (steps == "thread") {
        PlatformThread owner(inside);
        EXPECT_EQ(owner.Join(), 0u);
        ASSERT_EQ(WaitReal(mayEnd, "the parent's leave to end"), WAIT_OBJECT_0);
        return;
    }
    ASSERT_EQ(inside(), 0u);
    if (steps == "end") Crash();
    HANDLE again = OpenMutexW(SYNCHRONIZE, FALSE, wide.c_str());
    ASSERT_NE(again, nullptr) << "its owner's hold keeps it";
    EXPECT_TRUE(ReleaseMutex(again)) << GetLastError();
    CloseHandle(again);
}

// Waits on the auto-reset event QmTestPassOver as long as its steps say
// ("INFINITE" or a number of ms, real time), and leaves what the wait
// returned in "w-result".
TEST_F(NamedObjectsChild, WaitForTheSet) {
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestPassOver");
    ASSERT_NE(event, nullptr);
    qm::clock::SetScale(1.0);
    const DWORD wait = Steps() == "INFINITE" ? INFINITE : static_cast<DWORD>(std::stoul(Steps()));
    const DWORD result = WaitForSingleObject(event, wait);
    std::ofstream(SharedRoot() / "w-result") << result;
    CloseHandle(event);
}

// Waits for the turns mutex or QmTestChildMayGoOn, so that its process
// watches the mutex's holder for all while it is alone in line; then notes
// "again" and waits for its turn (behind whoever came meanwhile).
TEST_F(NamedObjectsChild, WatchThenTakeMutexInTurn) {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, u"QmTestTurns");
    HANDLE mayGoOn = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestChildMayGoOn");
    ASSERT_TRUE(mutex && mayGoOn);
    HANDLE both[] = {mutex, mayGoOn};
    ASSERT_EQ(WaitRealMultiple(2, both, FALSE, "the parent's leave to wait again"), WAIT_OBJECT_0 + 1);
    std::ofstream(SharedRoot() / "again") << "again";
    ASSERT_EQ(WaitReal(mutex, "its turn"), WAIT_OBJECT_0);
    NoteTurn(std::to_string(Number()));
    EXPECT_TRUE(ReleaseMutex(mutex));
    for (HANDLE h : both) CloseHandle(h);
}

// A thread whose process is stopped while it waits in line is passed over
// when the mutex comes to it, and takes its turn once it runs again. In
// line before it, by case: nobody, so that its own process watches the
// holder for all (a thread of another process stands in for it); or a
// process that takes its turn first and watches the holder for all.
TEST(NamedObjects, AWaiterThatCannotRunIsPassedOverAndTakesItsTurnWhenItRunsAgain) {
    const struct {
        const char* name;
        bool watcherFirst;
        const char* turns;
    } cases[] = {{"it waits first and watches for all", false, "L 1 "},
                 {"another process waits before it and watches for all", true, "2 L 1 "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(SharedRoot() / "turns");
        HANDLE mutex = CreateMutexW(nullptr, TRUE, u"QmTestTurns");
        ASSERT_NE(mutex, nullptr);
        std::unique_ptr<ChildProcess> first;
        if (c.watcherFirst) {
            first = std::make_unique<ChildProcess>("TakeMutexInTurn", Where::OwnNamespace, 2);
            ASSERT_TRUE(SpinUntil([&] { return qm::named::WaitingThreads(mutex) == 1; }));
        }
        const int before = qm::named::WaitingThreads(mutex);
        ChildProcess stopped("TakeMutexInTurn", Where::OwnNamespace, 1);
        ASSERT_TRUE(SpinUntil([&] { return qm::named::WaitingThreads(mutex) == before + 1; }));
        PlatformThread local([&] {
            const DWORD result = WaitReal(mutex, "its turn, past the stopped process");
            NoteTurn("L");
            ReleaseMutex(mutex);
            return result;
        });
        ASSERT_TRUE(SpinUntil([&] { return qm::named::WaitingThreads(mutex) == before + 2; }));
        ASSERT_TRUE(StopHoldingOnlyItsPlace(stopped.Pid(), ObjectFile("QmTestTurns")));
        ASSERT_TRUE(ReleaseMutex(mutex));
        EXPECT_EQ(local.Join(), WAIT_OBJECT_0);
        kill(stopped.Pid(), SIGCONT);
        EXPECT_TRUE(ExitedCleanly(stopped.Wait())) << "it took its turn when it ran again";
        if (first) {
            EXPECT_TRUE(ExitedCleanly(first->Wait()));
        }
        EXPECT_EQ(Left("turns"), c.turns);
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "released by each: not abandoned";
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
}

// An auto-reset event's set handed to a thread whose process is stopped
// goes on to the next in line, or back to the event, and is never lost
// with it: whether that process is then killed, left stopped or continued.
// A thread passed over waits on in its turn when it runs again, or times
// out if its deadline passed meanwhile.
TEST(NamedObjects, ASetHandedToAWaiterThatCannotRunGoesOn) {
    enum class Then { Kill, LeaveStopped, Continue };
    const struct {
        const char* what;
        const char* itsWait;  // the stopped process's
        bool othersWait;      // a thread of this process waits behind it
        int sets;
        Then then;
        const char* itsResult;  // what the stopped process's wait returned, if it ends by itself
        DWORD endsSet;          // a zero-time wait on the event at the end
    } cases[] = {
        {"it is killed", "INFINITE", true, 1, Then::Kill, nullptr, WAIT_TIMEOUT},
        {"it is left stopped", "INFINITE", true, 1, Then::LeaveStopped, nullptr, WAIT_TIMEOUT},
        {"it is continued, waiting on", "INFINITE", true, 1, Then::Continue, "0", WAIT_TIMEOUT},
        // Set again before it runs: the set is not its, its wait having run out.
        {"it is continued past its deadline", "1000", true, 1, Then::Continue, "258", WAIT_OBJECT_0},
        {"two sets, it is killed", "INFINITE", true, 2, Then::Kill, nullptr, WAIT_OBJECT_0},
        {"nobody else waits: the event keeps the set", "INFINITE", false, 1, Then::Kill, nullptr, WAIT_OBJECT_0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(SharedRoot() / "w-result");
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QmTestPassOver");
        ASSERT_NE(event, nullptr);
        ChildProcess stopped("WaitForTheSet", Where::OwnNamespace, 0, c.itsWait);
        ASSERT_TRUE(SpinUntil([&] { return qm::named::WaitingThreads(event) == 1; }));
        const auto waiting = std::chrono::steady_clock::now();  // its deadline is before a wait this long from here
        std::optional<PlatformThread> behind;
        if (c.othersWait) {
            behind.emplace([&] { return WaitReal(event, "the set the stopped process did not take", 5s); });
            ASSERT_TRUE(SpinUntil([&] { return qm::named::WaitingThreads(event) == 2; }));
        }
        ASSERT_TRUE(StopHoldingOnlyItsPlace(stopped.Pid(), ObjectFile("QmTestPassOver")));
        for (int i = 0; i < c.sets; ++i) ASSERT_TRUE(SetEvent(event));
        if (behind) {
            EXPECT_EQ(behind->Join(), WAIT_OBJECT_0) << "the set stayed with the stopped process";
        } else {
            EXPECT_TRUE(SpinUntil([&] { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }))
                << "the set stayed with the stopped process";
            ASSERT_TRUE(SetEvent(event));  // given back for the check below
        }
        if (c.then == Then::Continue) {
            // A finite wait is continued once its deadline has passed.
            if (std::string(c.itsWait) != "INFINITE") {
                std::this_thread::sleep_until(waiting + std::chrono::milliseconds(std::stoul(c.itsWait)));
                ASSERT_TRUE(SetEvent(event));
            }
            kill(stopped.Pid(), SIGCONT);
            if (std::string(c.itsResult) == "0") {
                EXPECT_TRUE(SpinUntil([&] { return qm::named::WaitingThreads(event) == 1; })) << "it waits on";
                ASSERT_TRUE(SetEvent(event));
            }
            EXPECT_TRUE(ExitedCleanly(stopped.Wait()));
            EXPECT_EQ(Left("w-result"), c.itsResult);
        } else {
            kill(stopped.Pid(), SIGKILL);
            stopped.Wait();
        }
        EXPECT_EQ(WaitForSingleObject(event, 0), c.endsSet) << "the event at the end";
        CloseHandle(event);
    }
}

// A manual-reset event's set releases every thread waiting at the set,
// one whose process is stopped too: it is not passed over, and nothing is
// set again for it, however long it is stopped.
TEST(NamedObjects, AManualEventsSetStaysWithAStoppedWaiter) {
    std::filesystem::remove(SharedRoot() / "w-result");
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"QmTestPassOver");
    ASSERT_NE(event, nullptr);
    ChildProcess stopped("WaitForTheSet", Where::OwnNamespace, 0, "INFINITE");
    ASSERT_TRUE(SpinUntil([&] { return qm::named::WaitingThreads(event) == 1; }));
    ASSERT_TRUE(StopHoldingOnlyItsPlace(stopped.Pid(), ObjectFile("QmTestPassOver")));
    ASSERT_TRUE(SetEvent(event));
    ASSERT_TRUE(ResetEvent(event));
    // Well past the time a thread handed something is given to take it.
    const auto until = std::chrono::steady_clock::now() + 300ms;
    int looks = 0;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "set again after " << looks << " looks";
        ++looks;
    }
    kill(stopped.Pid(), SIGCONT);
    EXPECT_TRUE(ExitedCleanly(stopped.Wait()));
    EXPECT_EQ(Left("w-result"), "0") << "released by the set it waited for";
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "reset";
    CloseHandle(event);
}

// A thread first in line whose process is stopped is passed over even
// while the process that watches the mutex for all is stopped too: the
// next thread that can run takes the mutex after the two of them are
// passed over, not after its own look now and then.
TEST(NamedObjects, AStoppedWaiterIsPassedOverWhileTheWatchingProcessIsStoppedToo) {
    std::filesystem::remove(SharedRoot() / "turns");
    std::filesystem::remove(SharedRoot() / "again");
    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"QmTestTurns");
    HANDLE mayGoOn = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildMayGoOn");
    ASSERT_TRUE(mutex && mayGoOn);
    auto watchHeld = [] {
        const int fd = open(ObjectFile("QmTestTurns").c_str(), O_RDWR | O_CLOEXEC);
        struct flock watch {};
        watch.l_type = F_WRLCK;
        watch.l_whence = SEEK_SET;
        watch.l_start = 2;
        watch.l_len = 1;
        const bool held = fd >= 0 && fcntl(fd, F_OFD_GETLK, &watch) == 0 && watch.l_type != F_UNLCK;
        if (fd >= 0) close(fd);
        return held;
    };
    ChildProcess watching("WatchThenTakeMutexInTurn", Where::OwnNamespace, 2);
    ASSERT_TRUE(SpinUntil([&] { return qm::named::WaitingThreads(mutex) == 1 && watchHeld(); }));
    ChildProcess first("TakeMutexInTurn", Where::OwnNamespace, 1);
    ASSERT_TRUE(SpinUntil([&] { return qm::named::WaitingThreads(mutex) == 2; }));
    SetEvent(mayGoOn);
    ASSERT_TRUE(SpinUntil([&] { return !Left("again").empty() && qm::named::WaitingThreads(mutex) == 2; }));
    std::chrono::steady_clock::time_point released, taken;
    PlatformThread local([&] {
        const DWORD result = WaitReal(mutex, "its turn, past two stopped processes");
        taken = std::chrono::steady_clock::now();
        NoteTurn("L");
        ReleaseMutex(mutex);
        return result;
    });
    ASSERT_TRUE(SpinUntil([&] { return qm::named::WaitingThreads(mutex) == 3; }));
    ASSERT_TRUE(StopHoldingOnlyItsPlace(first.Pid(), ObjectFile("QmTestTurns")));
    ASSERT_TRUE(StopHoldingOnlyItsPlace(watching.Pid(), ObjectFile("QmTestTurns")));
    released = std::chrono::steady_clock::now();
    ASSERT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(local.Join(), WAIT_OBJECT_0);
    EXPECT_LT(taken - released, 500ms) << "passed over only at a look of its own";
    kill(first.Pid(), SIGCONT);
    kill(watching.Pid(), SIGCONT);
    EXPECT_TRUE(ExitedCleanly(first.Wait()));
    EXPECT_TRUE(ExitedCleanly(watching.Wait()));
    // The two come back to their places as each runs again, in either order.
    const std::string turns = Left("turns");
    EXPECT_TRUE(turns == "L 1 2 " || turns == "L 2 1 ") << turns << ": each takes its turn when it runs again";
    CloseHandle(mayGoOn);
    CloseHandle(mutex);
}

// A process stopped inside an object's state (its guard) holds up only work
// on that object, and not beyond a time-out: while it is stopped, a thread
// of this process waits on that object, and the rest of this process goes
// on. Once it runs again, the object works as before.
TEST(NamedObjects, AProcessStoppedInsideAnObjectHoldsUpOnlyWorkOnThatObject) {
    struct Case {
        const char* what;
        // Run on a thread of its own while the other process is stopped; it
        // must end (bounded in real time) all the same.
        std::function<void(HANDLE object)> run;
    };
    const Case cases[] = {
        {"a set of an unnamed event wakes its waiter",
         [](HANDLE) {
             HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
             PlatformThread waiter([&] { return WaitReal(event, "an unnamed event set meanwhile"); });
             EXPECT_TRUE(SetEvent(event));
             EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
             CloseHandle(event);
         }},
        {"a wait on an unnamed event nobody sets runs out",
         [](HANDLE) {
             HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
             EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
             CloseHandle(event);
         }},
        {"a wait on the object itself runs out",
         [](HANDLE object) { EXPECT_EQ(WaitForSingleObject(object, 50), WAIT_TIMEOUT); }},
        {"a wait for it or an event ends with the event",
         [](HANDLE object) {
             HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
             HANDLE both[] = {object, event};
             EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
             CloseHandle(event);
         }},
    };
    for (const char* kind : {"mutex", "event"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind) + ": " + c.what);
            const bool mutex = std::string(kind) == "mutex";
            // A named object this process has open, waited on by one of its
            // threads while the other process is stopped inside it.
            HANDLE object = mutex ? CreateMutexW(nullptr, FALSE, u"QmTestGuarded")
                                  : CreateEventW(nullptr, TRUE, FALSE, u"QmTestGuarded");
            ASSERT_NE(object, nullptr);
            InsideTheGuard inside(kind, "stay");
            ASSERT_TRUE(inside.StopInside());
            PlatformThread onObject([&] { return WaitForSingleObject(object, 300); });
            PlatformThread other([&] {
                c.run(object);
                return DWORD{0};
            });
            EXPECT_EQ(other.Join(), 0u) << "held up by the stopped process";
            EXPECT_EQ(onObject.Join(), WAIT_TIMEOUT) << "its wait on the object ran out all the same";
            EXPECT_TRUE(ExitedCleanly(inside.End()));
            EXPECT_TRUE(SpinUntil([&] { return qm::named::WaitingThreads(object) == 0; }))
                << "a place in line left behind";
            if (mutex) {
                EXPECT_EQ(WaitReal(object, "the mutex, the other process gone"), WAIT_OBJECT_0);
                EXPECT_TRUE(ReleaseMutex(object));
            } else {
                EXPECT_TRUE(SetEvent(object));
                EXPECT_EQ(WaitForSingleObject(object, 0), WAIT_OBJECT_0);
            }
            CloseHandle(object);
        }
    }
}

// A wait answers with the object's state however long another process is
// inside it while it can run (slowed down there): "not signaled" only for an
// object that is not. Only a process that cannot run (stopped) leaves it
// unseen, and a wait then answers soon: the object is not waited for.
TEST(NamedObjects, AWaitAnswersWithTheObjectsStateBesideAProcessInsideIt) {
    struct Object {
        const char* what;
        const char* kind;
        std::function<HANDLE()> make;
        DWORD state;  // what a wait that sees it answers
    };
    const Object objects[] = {
        {"a manual-reset event, set", "event", [] { return CreateEventW(nullptr, TRUE, TRUE, u"QmTestGuarded"); },
         WAIT_OBJECT_0},
        {"an auto-reset event, not set", "event",
         [] { return CreateEventW(nullptr, FALSE, FALSE, u"QmTestGuarded"); }, WAIT_TIMEOUT},
        {"a mutex nobody owns", "mutex", [] { return CreateMutexW(nullptr, FALSE, u"QmTestGuarded"); },
         WAIT_OBJECT_0},
    };
    struct Holder {
        const char* what;
        const char* how;
        bool stopped;
        Where where;
    };
    std::vector<Holder> holders = {{"slowed down inside it", "slow", false, Where::OwnNamespace},
                                   {"stopped inside it", "stay", true, Where::OwnNamespace}};
    if (PidNamespacesCanBeMade())
        holders.push_back({"stopped inside it, in a pid namespace of its own", "stay", true, Where::NewPidNamespace});
    for (const Object& o : objects) {
        for (const Holder& h : holders) {
            for (const DWORD wait : {DWORD{0}, DWORD{20}}) {
                SCOPED_TRACE(std::string(o.what) + ", another process " + h.what + ", a wait of " +
                             std::to_string(wait) + " ms");
                HANDLE object = o.make();
                ASSERT_NE(object, nullptr);
                InsideTheGuard inside(o.kind, h.how, "QmTestGuarded", h.where);
                ASSERT_TRUE(h.stopped ? inside.StopInside() : inside.Inside());
                const auto start = std::chrono::steady_clock::now();
                PlatformThread waiter([&] { return WaitForSingleObject(object, wait); });
                const DWORD answer = waiter.Join();
                const auto took = std::chrono::steady_clock::now() - start;
                if (h.stopped) {
                    EXPECT_EQ(answer, WAIT_TIMEOUT) << "the object cannot be seen";
                    EXPECT_LT(took, std::chrono::milliseconds(wait) + std::chrono::milliseconds(500))
                        << "it waited for a process that cannot run";
                } else {
                    EXPECT_EQ(answer, o.state);
                }
                EXPECT_TRUE(ExitedCleanly(inside.End()));
                if (answer == WAIT_OBJECT_0 && std::string(o.kind) == "mutex") ReleaseMutex(object);
                CloseHandle(object);
            }
        }
    }
}

// A named object goes with this process's last handle once nobody else has
// it open, whatever the platform's own threads still do for it here (a
// wait's end finished later, a watcher): its name then makes a new object,
// in its initial state.
TEST(NamedObjects, ANameNobodyHasOpenMakesANewObject) {
    struct Case {
        const char* what;
        const char* kind;
        // Leaves this process with the object closed and nobody else with it
        // open, something of the platform's own still at work on it here.
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"a mutex whose owner crashed, abandoned to a thread that ended", "mutex",
         [] {
             HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildReady");
             HANDLE mayGoOn = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildMayGoOn");
             HANDLE mayEnd = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildMayEnd");
             HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmTestAnew");
             ChildProcess owner("TakeCloseAndStayInside", Where::OwnNamespace, 0, "end QmTestAnew");
             ASSERT_EQ(WaitReal(ready, "the child's hold"), WAIT_OBJECT_0);
             PlatformThread waiter([&] { return WaitReal(mutex, "the mutex its owner leaves"); });
             ASSERT_TRUE(SpinUntil([&] { return qm::named::WaitingThreads(mutex) == 1; }));
             SetEvent(mayGoOn);
             EXPECT_EQ(waiter.Join(), WAIT_ABANDONED);
             owner.Wait();
             for (HANDLE h : {ready, mayGoOn, mayEnd, mutex}) CloseHandle(h);
         }},
        {"an event whose wait's end was left to finish later", "event",
         [] {
             HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QmTestAnew");
             InsideTheGuard inside("event", "stay", "QmTestAnew");
             ASSERT_TRUE(inside.StopInside());
             EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_TIMEOUT);
             CloseHandle(event);
             inside.Kill();
         }},
        {"a mutex whose wait's end was left to finish later", "mutex",
         [] {
             HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmTestAnew");
             InsideTheGuard inside("mutex", "stay", "QmTestAnew");
             ASSERT_TRUE(inside.StopInside());
             EXPECT_EQ(WaitForSingleObject(mutex, 20), WAIT_TIMEOUT);
             CloseHandle(mutex);
             inside.Kill();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.leave();
        if (std::string(c.kind) == "mutex") {
            HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmTestAnew");
            EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS}) << "the old mutex is still there";
            EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "a new mutex is free";
            ReleaseMutex(mutex);
            CloseHandle(mutex);
        } else {
            HANDLE event = CreateEventW(nullptr, TRUE, TRUE, u"QmTestAnew");
            EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS}) << "the old event is still there";
            EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "a new event is in its initial state";
            CloseHandle(event);
        }
    }
}

// A mutex stays owned by its thread, whatever handles are closed, until the
// thread releases it (through a handle opened anew) or ends. Its owner's
// hold keeps it in being and its name with it, even when no process has it
// open.
TEST(NamedObjects, AMutexStaysOwnedByItsThreadWhateverHandlesAreClosed) {
    const struct {
        const char* steps;
        DWORD expected;
    } cases[] = {{"release", WAIT_OBJECT_0}, {"end", WAIT_ABANDONED}, {"thread", WAIT_ABANDONED},
                 {"create", WAIT_OBJECT_0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        const bool created = std::string(c.steps) == "create";
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildReady");
        HANDLE mayGoOn = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildMayGoOn");
        HANDLE mayEnd = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildMayEnd");
        // This process has it open, but for the last case: no process has.
        HANDLE mutex = created ? nullptr : CreateMutexW(nullptr, FALSE, u"QmTestClosed");
        ChildProcess owner("TakeCloseAndStayInside", Where::OwnNamespace, 0, c.steps);
        ASSERT_EQ(WaitReal(ready, "the child's hold, its handle closed"), WAIT_OBJECT_0);
        if (created) {
            mutex = OpenMutexW(SYNCHRONIZE, FALSE, u"QmTestClosed");
            ASSERT_NE(mutex, nullptr) << "gone with its owner's handle";
        }
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT) << "still owned";
        PlatformThread waiter([&] { return WaitReal(mutex, "the mutex its owner lets go"); });
        ASSERT_TRUE(SpinUntil([&] { return qm::named::WaitingThreads(mutex) == 1; }));
        SetEvent(mayGoOn);
        EXPECT_EQ(waiter.Join(), c.expected);
        SetEvent(mayEnd);
        const int status = owner.Wait();
        if (std::string(c.steps) != "end") {
            EXPECT_TRUE(ExitedCleanly(status)) << status;
        }
        ReleaseMutex(mutex);
        for (HANDLE h : {ready, mayGoOn, mayEnd, mutex}) CloseHandle(h);
    }
}

// A program that waits again and again on a mutex another process holds
// keeps one watcher for it, not one a wait.
TEST(NamedObjects, BackToBackWaitsKeepOneWatcher) {
    auto tasks = [] {
        std::set<std::string> ids;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
            ids.insert(task.path().filename().string());
        return ids;
    };
    MutexHeldByAChild held;
    ASSERT_TRUE(held.Held());
    HANDLE mutex = held.Mutex();
    const std::set<std::string> before = tasks();
    EXPECT_EQ(WaitForSingleObject(mutex, 1), WAIT_TIMEOUT);
    std::set<std::string> added;
    for (const std::string& id : tasks())
        if (!before.count(id)) added.insert(id);
    EXPECT_LE(added.size(), 1u) << "threads started by one wait";
    for (int i = 0; i < 50; ++i) EXPECT_EQ(WaitForSingleObject(mutex, 1), WAIT_TIMEOUT);
    const std::set<std::string> after = tasks();
    for (const std::string& id : added) EXPECT_TRUE(after.count(id)) << "the first wait's watcher was let go";
    EXPECT_LE(after.size(), before.size() + 1) << "threads after 51 waits";
    held.Release();
    EXPECT_EQ(WaitReal(mutex, "the mutex the child releases"), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
    EXPECT_TRUE(ExitedCleanly(held.End()));
}

// A child made by fork() while another thread of its parent uses the
// platform takes over none of that thread's locks: it uses handles and
// named objects as its own, whatever that thread was doing.
TEST(NamedObjects, AChildForkedWhileAnotherThreadUsesThePlatformUsesItAsItsOwn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep no fork handler: a child forked while another thread "
                    "allocates may find their lock held for good";
#endif
    constexpr int kForks = 60;
    struct Case {
        const char* what;
        std::function<void()> step;  // one round of what the other thread does
    };
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    const Case cases[] = {
        {"opens and closes handles",
         [] { CloseHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr)); }},
        {"makes and lets go of mutexes",
         [] {
             HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
             ReleaseMutex(mutex);
             CloseHandle(mutex);
         }},
        {"starts threads that end",
         [] {
             HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);
             WaitForSingleObject(thread, INFINITE);
             CloseHandle(thread);
         }},
        {"opens named objects and waits on them",
         [] {
             HANDLE event = CreateEventW(nullptr, FALSE, TRUE, u"QmTestForkBusy");
             WaitForSingleObject(event, 0);
             CloseHandle(event);
         }},
        {"enters a critical section and allocates a thread slot",
         [&] {
             EnterCriticalSection(&section);
             LeaveCriticalSection(&section);
             TlsFree(TlsAlloc());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> done{false};
        PlatformThread busy([&] {
            while (!done) c.step();
            return DWORD{0};
        });
        std::vector<std::unique_ptr<ForkedChild>> children;
        for (int i = 0; i < kForks; ++i) {
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                // No test assertions here: the exit code says which step
                // went wrong.
                HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmTestForkUse");
                if (!mutex) _exit(1);
                if (WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0 || !ReleaseMutex(mutex)) _exit(2);
                HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
                if (WaitForSingleObject(event, 0) != WAIT_OBJECT_0) _exit(3);
                // Its own: the parent's may be held by the other thread, as
                // any lock of the program's own.
                CRITICAL_SECTION own;
                InitializeCriticalSection(&own);
                EnterCriticalSection(&own);
                LeaveCriticalSection(&own);
                DeleteCriticalSection(&own);
                const DWORD slot = TlsAlloc();
                if (slot == TLS_OUT_OF_INDEXES || !TlsFree(slot)) _exit(4);
                _exit(CloseHandle(event) && CloseHandle(mutex) ? 0 : 5);
            }
            ASSERT_GT(pid, 0);
            children.push_back(std::make_unique<ForkedChild>(pid));
        }
        done = true;
        EXPECT_EQ(busy.Join(), 0u);
        // One bound for them all: a child that hangs hangs for good.
        const auto until = std::chrono::steady_clock::now() + kRealBound;
        int hung = 0;
        for (auto& child : children) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            const std::optional<int> status = child->Collect(std::max(left, std::chrono::milliseconds(0)));
            if (!status) ++hung;
            else EXPECT_TRUE(ExitedCleanly(*status)) << "the step that went wrong: " << WEXITSTATUS(*status);
        }
        EXPECT_EQ(hung, 0) << "children of " << kForks << " that never ended";
    }
    DeleteCriticalSection(&section);
}

}  // namespace
