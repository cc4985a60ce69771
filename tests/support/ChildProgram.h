#pragma once
// Programs a test starts: the build's own programs beside the test binary,
// or the test binary itself on a child test.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildEnd.h"

namespace qm::test {

// The folder of the running test binary, where the build puts its programs.
inline std::filesystem::path BinDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// A program run to its end (or, for a child that waits for us, started and
// collected later) with this process's environment plus `extra`; `quiet`
// sends its output and errors to /dev/null.
class Program {
public:
    Program(std::vector<std::string> args, std::vector<std::string> extra = {}, bool quiet = false) {
        for (char** e = environ; *e; ++e) extra.emplace_back(*e);
        std::vector<char*> envp, argv;
        for (auto& e : extra) envp.push_back(e.data());
        envp.push_back(nullptr);
        m_args = std::move(args);
        for (auto& a : m_args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (quiet) {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        }
        if (posix_spawn(&m_pid, m_args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (m_pid > 0 && !m_waited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Waits up to `timeoutMs` for the program's end; false when it still runs.
    bool WaitFor(int timeoutMs, int& status) {
        if (m_pid <= 0 || !ChildEndsWithin(m_pid, std::chrono::milliseconds(timeoutMs))) return false;
        status = Wait();
        return true;
    }
    int Wait() {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_waited = true;
        return status;
    }

private:
    std::vector<std::string> m_args;
    pid_t m_pid = -1;
    bool m_waited = false;
};

// A shell command run to its end: its output (standard output and error
// together) and exit code (-1 when it did not exit).
struct ProgramRun {
    std::string output;
    int exitCode = -1;
};
inline ProgramRun RunProgram(const std::string& command) {
    ProgramRun run;
    std::fflush(nullptr);
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace qm::test
