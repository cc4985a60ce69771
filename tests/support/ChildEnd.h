#pragma once
// Waiting, bounded in real time, for the end of a child this test started.
// A thread blocks until the system says the child has ended: a wait every
// kernel has, and one that leaves the child to be collected by its owner.
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace qm::test {

// Whether child `pid` has ended, or ends within `bound`. The child is not
// collected. A thread still waiting when the bound runs out ends with the
// child (or at once once the child has been collected).
inline bool ChildEndsWithin(pid_t pid, std::chrono::milliseconds bound) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
        return true;
    if (bound.count() <= 0) return false;
    struct Ended {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
    };
    auto ended = std::make_shared<Ended>();
    std::thread([pid, ended] {
        siginfo_t child{};
        int rc;
        while ((rc = waitid(P_PID, static_cast<id_t>(pid), &child, WEXITED | WNOWAIT)) != 0 && errno == EINTR) {
        }
        std::lock_guard lock(ended->mutex);
        ended->ended = rc == 0;
        ended->changed.notify_all();
    }).detach();
    std::unique_lock lock(ended->mutex);
    return ended->changed.wait_for(lock, bound, [&] { return ended->ended; });
}

}  // namespace qm::test
