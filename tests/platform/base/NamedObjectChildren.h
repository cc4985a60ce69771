#pragma once
// The named-object tests' other processes: this test binary run again on
// one child test ("NamedObjectsChild.<name>"), on the same system root, and
// what they leave for the parent to read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/base/kernel/NamedObjects.h"
#include "tests/platform/base/KernelTestSupport.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempSystemRoot.h"

namespace qm::test {

inline bool ExitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

constexpr const char* kChildVariable = "QM_KERNEL_TEST_CHILD_ROOT";
constexpr const char* kChildNumberVariable = "QM_KERNEL_TEST_CHILD_NUMBER";
constexpr const char* kChildStepsVariable = "QM_KERNEL_TEST_CHILD_STEPS";

// Where a child runs: as any process, or in a pid namespace of its own, as
// in a container sharing the system root (there it is pid 1, as is every
// other such child: a pid that another process had).
enum class Where { OwnNamespace, NewPidNamespace };

// The system's tool that starts a program in new namespaces, found on the
// path (a child is started without a search of its own).
inline std::string Unshare() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const size_t cut = rest.find(':');
        const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, cut)) / "unshare";
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    return "/usr/bin/unshare";
}

inline std::vector<std::string> ChildCommand(const std::string& test, Where where) {
    std::vector<std::string> command;
    if (where == Where::NewPidNamespace) command = {Unshare(), "--pid", "--fork", "--kill-child"};
    command.push_back(std::filesystem::read_symlink("/proc/self/exe").string());
    command.push_back("--gtest_filter=NamedObjectsChild." + test);
    return command;
}

// This test binary run again on one child test, on the same system root.
class ChildProcess : public qm::test::Program {
public:
    explicit ChildProcess(const std::string& test, Where where = Where::OwnNamespace, int number = 0,
                          const std::string& steps = "")
        : Program(ChildCommand(test, where),
                  {std::string(kChildVariable) + "=" + qm::test::TestSystemRoot().string(),
                   std::string(kChildNumberVariable) + "=" + std::to_string(number),
                   std::string(kChildStepsVariable) + "=" + steps}) {}
};

// A child that opens named events and sets or resets them, in the order
// given: "QmTestTwice set set", "QmTestAllAuto set QmTestAllManual set".
class Signaller : public ChildProcess {
public:
    explicit Signaller(const std::string& steps, Where where = Where::OwnNamespace)
        : ChildProcess("Signal", where, 0, steps) {}
};

// Whether this machine lets a test start a process in a pid namespace of
// its own (a container may refuse it).
inline bool PidNamespacesCanBeMade() {
    static const bool can = [] {
        qm::test::Program probe({Unshare(), "--pid", "--fork", "true"}, {}, true);
        return probe.Started() && ExitedCleanly(probe.Wait());
    }();
    return can;
}


// The root the test and its children share.
inline std::filesystem::path SharedRoot() {
    const char* child = std::getenv(kChildVariable);
    return child ? std::filesystem::path(child) : qm::test::TestSystemRoot();
}

// Whether a thread holds the guard of the object open as `fd`, as its
// state says now.
inline bool GuardHeldIn(int fd) {
    qm::named::State state;
    return pread(fd, &state, sizeof state, 0) == static_cast<ssize_t>(sizeof state) &&
           qm::named::GuardHolder(state) != 0;
}

// Stops child `pid` (SIGSTOP) at a moment it holds no lock of the object's
// `file` but its place in line (a process stopped inside the guard would
// hold up work on the object), trying again until it comes. False when the
// child ended instead.
inline bool StopHoldingOnlyItsPlace(pid_t pid, const std::filesystem::path& file) {
    const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    const bool stopped = fd >= 0 && qm::test::SpinUntil([&] {
        siginfo_t info{};
        if (kill(pid, SIGSTOP) != 0 || waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WEXITED | WNOWAIT) != 0)
            return true;  // gone: reported below
        if (info.si_code != CLD_STOPPED) return true;
        waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOHANG);  // the stop, taken as seen
        if (!GuardHeldIn(fd)) return true;
        kill(pid, SIGCONT);
        return false;
    });
    if (fd >= 0) close(fd);
    siginfo_t info{};
    return stopped && waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Stops child `pid` (SIGSTOP) and waits until the system reports it
// stopped; false when it ended instead.
inline bool StopNow(pid_t pid) {
    siginfo_t info{};
    if (kill(pid, SIGSTOP) != 0 || waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WEXITED | WNOWAIT) != 0)
        return false;
    if (info.si_code != CLD_STOPPED) return false;
    waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOHANG);  // the stop, taken as seen
    return true;
}

// Removes what children left under the shared root in these files.
inline void Forget(std::initializer_list<const char*> files) {
    std::error_code ec;
    for (const char* file : files) std::filesystem::remove(SharedRoot() / file, ec);
}

// What a child left in a file under the shared root.
inline std::string Left(const std::string& file) {
    std::ifstream in(SharedRoot() / file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Who took the turns mutex, in the order they took it: Left("turns").
inline void NoteTurn(const std::string& who) { std::ofstream(SharedRoot() / "turns", std::ios::app) << who << " "; }

// "QmTestCrossMutex" held by a child (NamedObjectsChild.HoldMutexThenRelease)
// until it is told to release it, then to end.
class MutexHeldByAChild {
public:
    MutexHeldByAChild()
        : m_mutex(CreateMutexW(nullptr, FALSE, u"QmTestCrossMutex")),
          m_ready(CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildReady")),
          m_mayRelease(CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildMayCrash")),
          m_mayEnd(CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildMayEnd")),
          m_holder("HoldMutexThenRelease") {}
    ~MutexHeldByAChild() {
        for (HANDLE h : {m_mutex, m_ready, m_mayRelease, m_mayEnd})
            if (h) CloseHandle(h);
    }
    MutexHeldByAChild(const MutexHeldByAChild&) = delete;
    MutexHeldByAChild& operator=(const MutexHeldByAChild&) = delete;

    // Whether the child holds it now.
    bool Held() { return WaitReal(m_ready, "the child's hold of the mutex") == WAIT_OBJECT_0; }
    // This process's handle, until closed here.
    HANDLE Mutex() const { return m_mutex; }
    void CloseMutex() { CloseHandle(std::exchange(m_mutex, nullptr)); }
    void Release() { SetEvent(m_mayRelease); }
    // Lets it release and end; its wait status.
    int End() {
        Release();
        SetEvent(m_mayEnd);
        return m_holder.Wait();
    }

private:
    HANDLE m_mutex, m_ready, m_mayRelease, m_mayEnd;
    ChildProcess m_holder;
};

// A child inside the guard of a named mutex or event (`kind`) called
// `name`, which this process has open, held there on purpose by
// NamedObjectsChild.StayInsideTheGuard: as a process slowed down there for
// 300 ms ("slow"), or until let go ("stay"), to be stopped there from
// outside; on its main thread, or on a second thread ("thread-slow",
// "thread-stay") while its main thread waits for that one, which comes in
// once Inside lets it (MainWaits may come first). Once inside, it
// first does `touch` to the kernel folder's files: "close" opens and closes
// each (open, close), "crt" through the platform's C runtime (_wfopen,
// fclose), "remove" removes them all; "none" leaves them. It notes its pid
// and the inside thread's id as this process sees them.
class InsideTheGuard {
public:
    InsideTheGuard(const std::string& kind, const std::string& how, const std::string& name = "QmTestGuarded",
                   Where where = Where::OwnNamespace, const std::string& touch = "none")
        : m_child(Anew("StayInsideTheGuard"), where, 0, kind + " " + how + " " + name + " " + touch),
          m_where(where) {}
    InsideTheGuard(const InsideTheGuard&) = delete;
    InsideTheGuard& operator=(const InsideTheGuard&) = delete;
    ~InsideTheGuard() { End(); }

    pid_t Pid() const { return m_child.Pid(); }
    // The thread inside, once Inside.
    pid_t InsideThread() const {
        std::istringstream noted(Left("inside"));
        pid_t pid = 0, tid = 0;
        noted >> pid >> tid;
        return tid;
    }
    // Whether the child has come inside (bounded in real time).
    bool Inside() {
        std::ofstream(SharedRoot() / "go") << "go";
        return qm::test::SpinUntil([] { return !Left("inside").empty(); });
    }
    // With a thread inside: whether its main thread has begun to wait for it.
    bool MainWaits() {
        return qm::test::SpinUntil([] { return std::filesystem::exists(SharedRoot() / "main-waits"); });
    }
    // Comes inside, then is stopped there.
    bool StopInside() {
        if (!Inside()) return false;
        if (m_where == Where::OwnNamespace) return StopNow(m_child.Pid());
        // Not a child of this process: its stop is seen in its state.
        m_inner = std::atoi(Left("inside").c_str());
        if (m_inner <= 0 || kill(m_inner, SIGSTOP) != 0) return false;
        return qm::test::SpinUntil([&] {
            std::ifstream in("/proc/" + std::to_string(m_inner) + "/stat");
            const std::string stat(std::istreambuf_iterator<char>(in), {});
            const size_t close = stat.rfind(')');
            return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
        });
    }
    // Kills it where it is (it had the object open: it no longer has).
    void Kill() {
        kill(m_inner > 0 ? m_inner : m_child.Pid(), SIGKILL);
        m_status = m_child.Wait();
        m_ended = true;
    }
    // Lets it go on, out of the guard, and end; its wait status.
    int End() {
        if (m_ended) return m_status;
        std::ofstream(SharedRoot() / "leave") << "leave";
        kill(m_inner > 0 ? m_inner : m_child.Pid(), SIGCONT);
        m_status = m_child.Wait();
        m_ended = true;
        return m_status;
    }

private:
    // The child test, with what an earlier child left removed.
    static std::string Anew(std::string test) {
        Forget({"inside", "leave", "go", "main-waits"});
        return test;
    }

    ChildProcess m_child;
    Where m_where;
    pid_t m_inner = 0;  // in a pid namespace of its own: the process inside
    bool m_ended = false;
    int m_status = -1;
};

// Child side: runs only when started by ChildProcess, on the parent's root.
class NamedObjectsChild : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv(kChildVariable);
        if (!root) GTEST_SKIP() << "runs only as the child of a NamedObjects test";
        m_ownRoot = qm::test::TestSystemRoot();
        setenv("QM_SYSTEM_ROOT", root, 1);
    }
    // A crash leaves no chance to tidy up: remove this process's own root
    // first. The first process of a pid namespace cannot signal itself: it
    // ends as abruptly.
    [[noreturn]] void Crash() {
        std::error_code ec;
        std::filesystem::remove_all(m_ownRoot, ec);
        raise(SIGKILL);
        _exit(137);
    }
    static int Number() { return std::atoi(std::getenv(kChildNumberVariable)); }
    static std::string Steps() { return std::getenv(kChildStepsVariable); }

private:
    std::filesystem::path m_ownRoot;
};

}  // namespace qm::test
