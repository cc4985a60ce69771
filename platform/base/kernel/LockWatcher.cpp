#include "platform/base/kernel/LockWatcher.h"

#include <unistd.h>

#include <utility>

#include "platform/base/kernel/NamedObjects.h"

namespace qm {

std::shared_ptr<LockWatcher> LockWatcher::Start(int fd, Look look) {
    if (fd < 0) return nullptr;
    auto watcher = std::make_shared<LockWatcher>(fd, std::move(look));
    // The thread's own reference, taken over by Run.
    auto* held = new std::shared_ptr<LockWatcher>(watcher);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    const int error = pthread_create(&watcher->m_thread, &attributes, Run, held);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete held;
        close(fd);
        return nullptr;
    }
    return watcher;
}

// Not a platform thread: it never counts for quiescence, and it changes
// nothing but through the object's look. It may be cancelled only inside
// its waits for a lock (SharedFile::AwaitFree, HoldByte); everywhere else
// cancelling is held back until it has looked and, stopped, ends by itself.
void* LockWatcher::Run(void* self) {
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    const std::shared_ptr<LockWatcher> watcher = std::move(*static_cast<std::shared_ptr<LockWatcher>*>(self));
    delete static_cast<std::shared_ptr<LockWatcher>*>(self);
    watcher->Watch();
    return nullptr;
}

void LockWatcher::Watch() {
    // Runs however the thread ends, a cancel in its wait included; closing
    // the file lets go of the byte it holds.
    struct Finish {
        LockWatcher& watcher;
        ~Finish() {
            std::lock_guard lock(watcher.m_mutex);
            watcher.m_running = false;
            close(std::exchange(watcher.m_fd, -1));
        }
    } finish{*this};
    using Kind = Plan::Kind;
    bool holding = false;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) return;
            m_poked = false;
        }
        const Plan plan = m_look(holding);
        {
            // The look may have let the object go, and with it the watcher.
            std::lock_guard lock(m_mutex);
            if (m_stop) return;
        }
        switch (plan.kind) {
            case Kind::End:
                return;
            case Kind::Hold:
            case Kind::AwaitFree: {
                const bool hold = plan.kind == Kind::Hold;
                if (hold ? named::SharedFile::HoldByte(m_fd, plan.byte) : named::SharedFile::AwaitFree(m_fd, plan.byte)) {
                    holding = holding || hold;
                    continue;
                }
                m_failed = true;
                Sleep(std::nullopt);
                continue;
            }
            case Kind::Idle:
                Sleep(plan.until);
                continue;
        }
    }
}

void LockWatcher::Sleep(const std::optional<std::chrono::steady_clock::time_point>& until) {
    std::unique_lock lock(m_mutex);
    auto woken = [&] { return m_stop || (m_poked && !m_failed); };
    if (until) m_changed.wait_until(lock, *until, woken);
    else m_changed.wait(lock, woken);
}

void LockWatcher::Poke() {
    if (m_forgotten) return;
    std::lock_guard lock(m_mutex);
    m_poked = true;
    m_changed.notify_all();
}

bool LockWatcher::Running() {
    if (m_forgotten) return false;
    std::lock_guard lock(m_mutex);
    return m_running && !m_stop;
}

// A watcher asleep is woken; one in its wait for a lock is cancelled there.
// Its own last look may make it stop itself (the object going with it).
void LockWatcher::Stop() {
    if (m_forgotten) return;
    std::lock_guard lock(m_mutex);
    if (m_stop) return;
    m_stop = true;
    m_changed.notify_all();
    if (m_running && !pthread_equal(m_thread, pthread_self())) pthread_cancel(m_thread);
}

void LockWatcher::Forget() {
    if (m_fd >= 0) close(std::exchange(m_fd, -1));
    m_forgotten = true;
    m_failed = false;  // its parent's thread's, not this process's
}

}  // namespace qm
