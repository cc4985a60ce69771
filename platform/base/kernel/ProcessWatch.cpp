#include "platform/base/kernel/ProcessWatch.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/KernelObject.h"

namespace qm::kernel {
namespace {

struct Watch {
    std::mutex mutex;
    std::map<pid_t, int> ended;  // the watched processes and their descriptors
    int wake = -1;               // an eventfd: the set of processes changed
    bool running = false;        // the watch thread exists (in this process)
};

// A forked child has none of its parent's threads: it starts a watch of its
// own when it needs one. Its copies of the parent's descriptors are closed.
void ForkChild();
void ForkPrepare();
void ForkParent();

Watch& TheWatch() {
    static Watch* watch = [] {
        auto* w = new Watch;  // the watch thread outlives static destruction
        pthread_atfork(ForkPrepare, ForkParent, ForkChild);
        return w;
    }();
    return *watch;
}

void ForkPrepare() { TheWatch().mutex.lock(); }
void ForkParent() { TheWatch().mutex.unlock(); }
void ForkChild() {
    Watch& w = TheWatch();
    for (auto& [pid, fd] : w.ended) close(fd);
    w.ended.clear();
    if (w.wake >= 0) close(w.wake);
    w.wake = -1;
    w.running = false;
    w.mutex.unlock();
}

// The watch thread is not a platform thread: it never counts for
// quiescence, and it changes nothing but through kernel::Update.
void Run(Watch& w) {
    std::vector<pollfd> fds;
    std::vector<pid_t> pids;
    for (;;) {
        {
            std::lock_guard lock(w.mutex);
            fds.assign(1, pollfd{w.wake, POLLIN, 0});
            pids.assign(1, 0);
            for (auto& [pid, fd] : w.ended) {
                fds.push_back(pollfd{fd, POLLIN, 0});
                pids.push_back(pid);
            }
        }
        if (poll(fds.data(), fds.size(), -1) < 0) continue;  // interrupted
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t n = read(w.wake, &count, sizeof count);
        }
        bool anyEnded = false;
        {
            std::lock_guard lock(w.mutex);
            for (size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].revents == 0) continue;
                auto it = w.ended.find(pids[i]);
                if (it == w.ended.end() || it->second != fds[i].fd) continue;
                close(it->second);
                w.ended.erase(it);
                anyEnded = true;
            }
        }
        if (anyEnded) Update([] {});
    }
}

}  // namespace

ProcessWatch LookAgainWhenEnded(pid_t pid) {
    if (pid <= 0) return ProcessWatch::Ended;
    Watch& w = TheWatch();
    std::lock_guard lock(w.mutex);
    if (w.ended.count(pid)) return ProcessWatch::Watching;
    if (w.wake < 0) {
        w.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (w.wake < 0) return ProcessWatch::Unsupported;
    }
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return errno == ESRCH ? ProcessWatch::Ended : ProcessWatch::Unsupported;
    w.ended.emplace(pid, fd);
    if (!w.running) {
        try {
            std::thread([&w] { Run(w); }).detach();
        } catch (const std::system_error&) {
            close(fd);
            w.ended.erase(pid);
            return ProcessWatch::Unsupported;
        }
        w.running = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(w.wake, &one, sizeof one);
    return ProcessWatch::Watching;
}

}  // namespace qm::kernel
