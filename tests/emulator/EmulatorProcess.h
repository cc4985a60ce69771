#pragma once
// qm-emulator as a child process with pipes on its standard input and
// output: tests that need the controller in another process (to stop it,
// say) start it with this.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace qm::test {

inline constexpr auto kEmulatorWait = std::chrono::seconds(20);

inline std::filesystem::path EmulatorProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qm-emulator";
}

// qm-emulator as a child with pipes on its standard input and output.
class EmulatorProcess {
public:
    explicit EmulatorProcess(const std::vector<std::string>& arguments) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        std::string program = EmulatorProgram().string();
        std::vector<char*> argv{program.data()};
        std::vector<std::string> args = arguments;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[0]), close(in[1]), close(out[0]), close(out[1]);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }
    ~EmulatorProcess() {
        CloseInput();
        if (m_pid > 0) Wait();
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
    void Signal(int signal) { kill(m_pid, signal); }
    // Stops the program and returns once every thread of it has stopped:
    // a request sent after this cannot reach a controller still running.
    bool Stop() { return kill(m_pid, SIGSTOP) == 0 && WaitForState(WUNTRACED, [](int s) { return WIFSTOPPED(s); }); }
    // Lets the program run again and returns once it does.
    bool Continue() {
        return kill(m_pid, SIGCONT) == 0 && WaitForState(WCONTINUED, [](int s) { return WIFCONTINUED(s); });
    }
    void CloseInput() {
        if (m_stdin >= 0) close(m_stdin);
        m_stdin = -1;
    }
    // The exit status once the program has closed its output (bounded by the read time-out).
    int Wait() {
        while (!ReadLine().empty()) {
        }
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
    int m_stdin = -1;
    int m_stdout = -1;
};

}  // namespace qm::test
