#pragma once
// A test that forks its own process: when it may, and the child it made.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "tests/support/ChildEnd.h"
#include "tests/support/TestWaits.h"

namespace qm::test {

// Whether every thread of this process but the caller sleeps. Only then may
// a test fork while other threads run and go on in the child: a thread that
// was inside the allocator (the sanitizers' own keeps no fork handler) would
// leave its lock held in the child for good.
inline bool OtherThreadsAsleep() {
    const std::string self = std::to_string(gettid());
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        if (task.path().filename() == self) continue;
        std::string stat;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        const size_t name = stat.rfind(')');
        if (name == std::string::npos || name + 2 >= stat.size() || stat[name + 2] != 'S') return false;
    }
    return !error;
}

// A forked child killed and collected unless the test collected it: one left
// behind by a failed check would keep the test's output open.
class ForkedChild {
public:
    explicit ForkedChild(pid_t pid) : m_pid(pid) {}
    ~ForkedChild() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    // The child's wait status, once it has ended within the bound.
    std::optional<int> Collect(std::chrono::milliseconds bound = kRealBound) {
        if (!ChildEndsWithin(m_pid, bound)) return std::nullopt;
        int status = 0;
        waitpid(std::exchange(m_pid, 0), &status, 0);
        return status;
    }

private:
    pid_t m_pid;
};

}  // namespace qm::test
