#pragma once
// qm-emulator as a child process with a pipe on its standard output:
// tests that need the controller in another process (to stop it, say) start
// it with this.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildEnd.h"

namespace qm::test {

inline constexpr auto kEmulatorWait = std::chrono::seconds(20);

inline std::filesystem::path EmulatorProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qm-emulator";
}

// qm-emulator as a child with a pipe on its standard output (and, when
// asked, its standard error, or a pipe nobody reads any more); its standard
// input is empty, and it starts with the signals as a shell gives them (none
// blocked, SIGPIPE ending it), whatever the test's own are. It serves until
// it is signalled: the destructor terminates it, and it ends with the
// thread that started it, so a test that dies leaves no emulator behind.
class EmulatorProcess {
public:
    enum class Errors { Inherited, ToOutput, ToClosedPipe };

    explicit EmulatorProcess(const std::vector<std::string>& arguments, Errors errors = Errors::Inherited) {
        int out[2];
        if (pipe(out) != 0) return;
        std::string program = EmulatorProgram().string();
        std::vector<char*> argv{program.data()};
        std::vector<std::string> args = arguments;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            const int empty = open("/dev/null", O_RDONLY);
            dup2(empty, STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            if (errors == Errors::ToOutput) dup2(out[1], STDERR_FILENO);
            int gone[2];
            if (errors == Errors::ToClosedPipe && pipe(gone) == 0) {
                dup2(gone[1], STDERR_FILENO);
                close(gone[0]), close(gone[1]);
            }
            close(empty), close(out[0]), close(out[1]);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            signal(SIGPIPE, SIG_DFL);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        m_stdout = out[0];
    }
    // A stopped emulator is let run first, and only then told to end: a
    // SIGCONT that reaches an emulator already ending would cancel the stop
    // its leak checker's tracer waits for, and the emulator would never end.
    ~EmulatorProcess() {
        if (m_pid > 0) {
            if (m_stopped) Continue();
            Signal(SIGTERM);
            Wait();
        }
        if (m_stdout >= 0) close(m_stdout);
    }

    // Output up to and including the next line feed; empty when none comes in time or at end of output.
    std::string ReadLine() {
        auto deadline = std::chrono::steady_clock::now() + kEmulatorWait;
        std::string line;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd fd{m_stdout, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) return {};
            char c;
            if (read(m_stdout, &c, 1) != 1) return line;
            line.push_back(c);
            if (c == '\n') return line;
        }
    }
    // The socket the program serves, from its next line ("qm-emulator:
    // serving PATH"); empty when that line does not come.
    std::filesystem::path ReadServing() {
        const std::string prefix = "qm-emulator: serving ";
        std::string line = ReadLine();
        if (line.rfind(prefix, 0) != 0) return {};
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return line.substr(prefix.size());
    }
    pid_t Pid() const { return m_pid; }
    // Whether the program ends (by itself or by a signal) within
    // kEmulatorWait; it is collected then. One that does not is left running.
    bool Ends() {
        if (m_pid <= 0) return false;
        const bool ended = qm::test::ChildEndsWithin(m_pid, std::chrono::milliseconds(kEmulatorWait));
        if (ended) {
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        return ended;
    }
    // False when the program is not running (never started, or collected):
    // no signal then goes astray (kill(-1) reaches every process we may signal).
    bool Signal(int signal) { return m_pid > 0 && kill(m_pid, signal) == 0; }
    // Stops the program and returns once every thread of it has stopped:
    // a request sent after this cannot reach a controller still running.
    bool Stop() {
        m_stopped = Signal(SIGSTOP) && WaitForState(WUNTRACED, [](int s) { return WIFSTOPPED(s); });
        return m_stopped;
    }
    // Lets the program run again and returns once it does.
    bool Continue() {
        const bool running = Signal(SIGCONT) && WaitForState(WCONTINUED, [](int s) { return WIFCONTINUED(s); });
        if (running) m_stopped = false;
        return running;
    }
    // The exit status once the program has closed its output (bounded by the
    // read time-out); -1 when it was not running or did not exit by itself.
    // The output not read yet is dropped, or kept in `rest`.
    int Wait(std::string* rest = nullptr) {
        if (m_pid <= 0) return -1;
        for (std::string line; !(line = ReadLine()).empty();)
            if (rest) *rest += line;
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    template <class Reached>
    bool WaitForState(int option, Reached reached) {
        for (;;) {
            int status = 0;
            pid_t got = waitpid(m_pid, &status, option);
            if (got == m_pid && reached(status)) return true;
            if (got == m_pid && (WIFEXITED(status) || WIFSIGNALED(status))) {
                m_pid = -1;
                return false;
            }
            if (got < 0 && errno != EINTR) return false;
        }
    }

    pid_t m_pid = -1;
    int m_stdout = -1;
    bool m_stopped = false;
};

}  // namespace qm::test
