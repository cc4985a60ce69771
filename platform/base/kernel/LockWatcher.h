#pragma once
// A thread that watches, for a named object of this process, what other
// processes may leave undone: a byte lock that another process holds on the
// object's file (it waits until nobody holds it: its holder let it go, or
// ended, as the kernel lets a process's locks go with it, even after a
// crash), or a time (for what another process should have done by then).
// Between waits it asks
// the object what to do next. It may also hold a byte for good, waiting in
// line for it behind other processes' watchers: so only one process's
// watcher watches for all, and the next takes over the moment that process
// ends. It holds nothing of the object while it waits, only an open file of
// its own (which carries that byte), and it ends when the object says so or
// when stopped, in the middle of a wait too.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <pthread.h>

namespace qm {

class LockWatcher {
public:
    struct Plan {
        enum class Kind {
            Idle,         // until poked, or `until`
            AwaitFree,    // until nobody else holds `byte`
            Hold,         // takes `byte` and keeps it, waiting in line for it
            End,          // lets go what it holds and ends
        };
        Kind kind = Kind::Idle;
        off_t byte = 0;
        std::optional<std::chrono::steady_clock::time_point> until;
    };
    // What to do next, given whether the watcher holds its byte (Hold). Run
    // by the watcher, with no lock held.
    using Look = std::function<Plan(bool holding)>;

    // Starts a watcher on `fd`, an open file of the object's file that holds
    // no lock and becomes the watcher's; nullptr (the file closed) when no
    // thread can be had.
    static std::shared_ptr<LockWatcher> Start(int fd, Look look);

    LockWatcher(int fd, Look look) : m_fd(fd), m_look(std::move(look)) {}
    LockWatcher(const LockWatcher&) = delete;
    LockWatcher& operator=(const LockWatcher&) = delete;

    // Something changed: a watcher that sleeps without a wait for another
    // process looks again at once.
    void Poke();
    // Ends the watcher; it looks no more.
    void Stop();
    // It has not ended (by itself, or stopped).
    bool Running();
    // The system could not wait for a lock, so the watcher gave up and waits
    // must look in steps.
    bool Failed() const { return m_failed; }
    // In a child made by fork(), which has no such thread: lets its file go,
    // and the watcher neither looks nor stops any more; it is let go later,
    // where freeing is safe.
    void Forget();

private:
    static void* Run(void* self);
    void Watch();
    void Sleep(const std::optional<std::chrono::steady_clock::time_point>& until);

    int m_fd;
    const Look m_look;
    pthread_t m_thread{};
    std::atomic<bool> m_failed{false};
    std::mutex m_mutex;     // guards what follows
    std::condition_variable m_changed;
    bool m_poked = false;
    bool m_stop = false;
    bool m_running = true;  // the thread has not finished: it may be cancelled
    bool m_forgotten = false;  // a copy in a child of fork(): no thread, and its lock may be held for good
};

}  // namespace qm
