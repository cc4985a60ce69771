#pragma once
// A thread that watches, for a named object of this process, a byte lock that
// another process holds on the object's file: it asks the object which byte
// to wait for, waits until nobody holds it (its holder let it go, or ended:
// the kernel lets a process's locks go with it, even after a crash), and asks
// again. With nothing to wait for it sleeps until poked. It holds nothing of
// the object while it waits, only an open file of its own, and it ends when
// stopped, in the middle of a wait too.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <pthread.h>

namespace qm {

class LockWatcher {
public:
    // What to wait for: run by the watcher under the kernel wait lock (the
    // waits it satisfies are satisfied after it).
    using Look = std::function<std::optional<off_t>()>;

    // Starts a watcher on `fd`, an open file of the object's file that holds
    // no lock and becomes the watcher's; nullptr (the file closed) when no
    // thread can be had.
    static std::shared_ptr<LockWatcher> Start(int fd, Look look);

    LockWatcher(int fd, Look look) : m_fd(fd), m_look(std::move(look)) {}
    LockWatcher(const LockWatcher&) = delete;
    LockWatcher& operator=(const LockWatcher&) = delete;

    // Something changed: the watcher looks again (at once if it sleeps).
    void Poke();
    // Ends the watcher; it looks no more.
    void Stop();
    // The system could not wait for a lock, so the watcher gave up and waits
    // must look in steps.
    bool Failed() const { return m_failed; }
    // In a child made by fork(), which has no such thread: lets its file go,
    // and the watcher neither looks nor stops any more; it is let go later,
    // where freeing is safe.
    void Forget();
    bool Forgotten() const { return m_forgotten; }

private:
    static void* Run(void* self);
    void Watch();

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
