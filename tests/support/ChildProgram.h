#pragma once
// Programs a test starts: the build's own programs beside the test binary,
// or the test binary itself on a child test.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace qm::test {

// The folder of the running test binary, where the build puts its programs.
inline std::filesystem::path BinDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// A program run to its end (or, for a child that waits for us, started and
// collected later) with this process's environment plus `extra`.
class Program {
public:
    Program(std::vector<std::string> args, std::vector<std::string> extra = {}) {
        for (char** e = environ; *e; ++e) extra.emplace_back(*e);
        std::vector<char*> envp, argv;
        for (auto& e : extra) envp.push_back(e.data());
        envp.push_back(nullptr);
        m_args = std::move(args);
        for (auto& a : m_args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, m_args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    }
    ~Program() {
        if (m_pid > 0 && !m_waited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Started() const { return m_pid > 0; }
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

}  // namespace qm::test
