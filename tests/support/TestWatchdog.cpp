#include "tests/support/TestWatchdog.h"

#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qm::test {
namespace {

// How long gdb may take over the stacks, all processes together: the limit
// of a test lies this and a little more below ctest's.
constexpr std::chrono::seconds kGdbTime{25};

// Straight to the output: a hung thread may hold the lock of stdout.
void Say(const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string ReadLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The descendants of `root`, parents before their children.
std::vector<pid_t> Descendants(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // The parent follows the name (which may hold spaces and parentheses) and the state.
        const std::string stat = ReadLine(entry.path() / "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
        children.emplace(parent, std::stoi(name));
    }
    std::vector<pid_t> found;
    std::vector<pid_t> next{root};
    while (!next.empty()) {
        const pid_t pid = next.back();
        next.pop_back();
        for (auto [it, end] = children.equal_range(pid); it != end; ++it) {
            found.push_back(it->second);
            next.push_back(it->second);
        }
    }
    return found;
}

std::filesystem::path Program(pid_t pid) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
}

// gdb showing the stacks of one process, its output kept in a file.
struct GdbRun {
    pid_t target = 0;
    pid_t gdb = -1;
    std::string output;  // the file
    bool shown = false;  // gdb ended in time and well
};

// One gdb per process, all at once (under load each takes seconds), given
// this long together: what is left is cut short, within ctest's limit.
std::vector<GdbRun> RunGdbs(const std::vector<pid_t>& targets, std::chrono::seconds allowed) {
    std::vector<GdbRun> runs;
    for (pid_t target : targets) {
        GdbRun run;
        run.target = target;
        char file[] = "/tmp/qm-watchdog-XXXXXX";
        const int fd = mkstemp(file);
        if (fd >= 0) {
            run.output = file;
            std::vector<std::string> args{"gdb", "-p", std::to_string(target), "-batch", "-nx", "-iex",
                                          "set debuginfod enabled off", "-ex", "thread apply all bt"};
            std::vector<char*> argv;
            for (auto& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
            if (posix_spawnp(&run.gdb, "gdb", &actions, nullptr, argv.data(), environ) != 0) run.gdb = -1;
            posix_spawn_file_actions_destroy(&actions);
            close(fd);
        }
        runs.push_back(std::move(run));
    }
    const auto until = std::chrono::steady_clock::now() + allowed;
    for (GdbRun& run : runs) {
        if (run.gdb < 0) continue;
        int status = 0;
        while (waitpid(run.gdb, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                kill(run.gdb, SIGKILL);
                waitpid(run.gdb, &status, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        run.shown = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return runs;
}

// Prints what gdb wrote and removes its file.
void PrintGdbRun(const GdbRun& run) {
    if (run.output.empty()) return;
    std::ifstream file(run.output);
    for (std::string line; std::getline(file, line);) Say(line + "\n");
    std::error_code ignored;
    std::filesystem::remove(run.output, ignored);
}

// Without gdb: each thread of the test process prints its own stack from a
// signal handler (addresses and exported names only), one after the other.
const int kStackSignal = SIGRTMIN + 5;

void PrintThisThreadsStack(int) {
    void* frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, STDOUT_FILENO);
}

void StacksWithoutGdb(pid_t test) {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(test) + "/task", error)) {
        const pid_t tid = std::stoi(task.path().filename().string());
        Say("Thread " + std::to_string(tid) + " (" + ReadLine(task.path() / "comm") + "):\n");
        if (syscall(SYS_tgkill, test, tid, kStackSignal) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// Shows the stacks of the test process and of the programs of the build
// it started or forked, kills those, aborts the test process and ends.
void RanOut(pid_t test, const std::string& name, std::chrono::seconds limit) {
    Say("\n[ WATCHDOG ] " + name + " still runs after " + std::to_string(limit.count()) +
        " s (real time). The stacks of its threads follow; then it is aborted.\n");
    std::vector<pid_t> descendants = Descendants(test);
    std::erase(descendants, getpid());
    const std::filesystem::path program = Program(test);
    // Not the X server or others.
    std::vector<pid_t> shown{test};
    for (pid_t pid : descendants)
        if (Program(pid).parent_path() == program.parent_path()) shown.push_back(pid);
    const std::vector<GdbRun> runs = RunGdbs(shown, kGdbTime);
    for (const GdbRun& run : runs) {
        const bool own = run.target == test;
        Say("[ WATCHDOG ] process " + std::to_string(run.target) + " (" + Program(run.target).filename().string() +
            ")" + (own ? "" : ", started by the test") + ":\n");
        PrintGdbRun(run);
        if (run.shown) continue;
        if (own) {
            Say("[ WATCHDOG ] gdb could not show them; each thread shows its own:\n");
            StacksWithoutGdb(test);
        } else {
            Say("[ WATCHDOG ] gdb could not show them.\n");
        }
    }
    for (pid_t pid : descendants) kill(pid, SIGKILL);
    Say("[ WATCHDOG ] " + name + " aborted.\n");
    kill(test, SIGABRT);
}

// Once the pipe's last writer has gone (the test process has ended, and
// whatever it forked that kept the pipe), `leftBehind` goes, then the
// watchdog; a writer that lingers is waited for a while only.
[[noreturn]] void EndAfter(int from, const std::filesystem::path& leftBehind, int waitMs) {
    for (char buffer[512];;) {
        pollfd readable{from, POLLIN, 0};
        const int ready = poll(&readable, 1, waitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) _exit(0);
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
    }
    std::error_code error;
    if (!leftBehind.empty()) std::filesystem::remove_all(leftBehind, error);
    _exit(0);
}

// The watchdog process: a line from the test process names the test that
// begins, an empty one says it ended; the pipe's end is the test process's.
[[noreturn]] void Watch(int from, pid_t test, std::chrono::seconds limit, const std::filesystem::path& leftBehind) {
    std::string pending, current;
    auto until = std::chrono::steady_clock::time_point::max();
    for (;;) {
        int timeout = -1;
        if (!current.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<int64_t>(0, left.count()));
        }
        pollfd readable{from, POLLIN, 0};
        const int ready = poll(&readable, 1, timeout);
        if (ready == 0) {
            RanOut(test, current, limit);
            EndAfter(from, leftBehind, 10000);
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            _exit(0);
        }
        char buffer[512];
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n == 0) EndAfter(from, leftBehind, 0);
        if (n < 0) _exit(0);
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            current = pending.substr(0, end);
            until = std::chrono::steady_clock::now() + limit;
        }
    }
}

void AllowAnyTracer() { prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0); }

}  // namespace

TestWatchdog::TestWatchdog(std::chrono::seconds limit, const std::filesystem::path& leftBehind) {
    // Where ptrace is kept to a process's ancestors, gdb could attach
    // neither to us nor to the processes we fork (they do not inherit the
    // permission).
    AllowAnyTracer();
    pthread_atfork(nullptr, nullptr, &AllowAnyTracer);
    struct sigaction action {};
    action.sa_handler = PrintThisThreadsStack;
    sigemptyset(&action.sa_mask);
    sigaction(kStackSignal, &action, nullptr);
    void* warm[1];
    backtrace(warm, 1);  // loads the unwinder now, not in the handler
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    const pid_t test = getpid();
    std::fflush(nullptr);
    const pid_t watchdog = fork();
    if (watchdog == 0) {
        close(ends[1]);
        Watch(ends[0], test, limit, leftBehind);
    }
    close(ends[0]);
    if (watchdog < 0) {
        close(ends[1]);
        return;
    }
    m_pipe = ends[1];
}

std::chrono::seconds TestWatchdog::LimitFromEnvironment(std::chrono::seconds fallback) {
    const char* text = std::getenv("QM_TEST_LIMIT");
    const long seconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return seconds > 0 ? std::chrono::seconds(seconds) : fallback;
}

void TestWatchdog::Started(const std::string& test) { Tell(test + "\n"); }

void TestWatchdog::Ended() { Tell("\n"); }

void TestWatchdog::Tell(const std::string& line) {
    if (m_pipe >= 0 && write(m_pipe, line.data(), line.size()) < 0) {
        close(m_pipe);
        m_pipe = -1;
    }
}

}  // namespace qm::test
