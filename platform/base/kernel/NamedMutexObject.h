#pragma once
// A named mutex: within this process it is an ordinary thread-owned mutex;
// across processes the owning process holds the file's ownership lock, and
// the "held" mark in the file tells the next taker that an owner ended
// without releasing it (its process crashed, or its thread ended). Threads
// waiting for it hold waiter slots: whoever lets it go, in any process, wakes
// them. An owner that ends without letting go wakes nobody, so while threads
// of this process wait and another process owns it, a watcher thread waits
// on the owner's lock, which the kernel lets go when the owner ends.
#include <memory>

#include "platform/base/kernel/MutexObject.h"
#include "platform/base/kernel/NamedObjects.h"

namespace qm {

class NamedMutexObject : public MutexObject,
                         public named::Named,
                         public std::enable_shared_from_this<NamedMutexObject> {
public:
    explicit NamedMutexObject(std::unique_ptr<named::SharedFile> file) : m_file(std::move(file)) {}

    void CancelReservation() override;
    uint32_t* SharedWord() override { return m_file->Sequence(); }
    const std::filesystem::path* SharedFolder() override { return &m_file->Folder(); }
    void BeginWait(DWORD threadId, bool waitAll) override;
    void EndWait(DWORD threadId) override;
    bool NeedsPolling() const override { return m_file->LooksInSteps() || m_pollOwner; }

    named::SharedFile& File() override { return *m_file; }

protected:
    bool CanTake() override;
    bool CouldTake() override { return m_locked || m_file->OwnershipFree(); }
    bool Take() override;
    void Give(bool abandoned) override;

private:
    // Under the guard: lets the ownership go and wakes every waiting thread,
    // which looks for itself (a mutex cannot be handed to one: only its taker
    // can take the lock, and a waiter that ended first would leave it free
    // with the others asleep).
    void LetGo(named::State& state);
    // With threads of this process waiting and the mutex held elsewhere: a
    // watcher is running.
    void WatchOwner();
    // The watcher's look, under the kernel wait lock: wakes the waiters of a
    // mutex whose owner ended; false when there is nothing left to watch.
    bool OwnerToWatch();
    static void Watch(std::weak_ptr<NamedMutexObject> mutex, int fd);

    std::unique_ptr<named::SharedFile> m_file;
    // Guarded by the kernel wait lock:
    bool m_locked = false;     // this process holds the ownership lock
    bool m_wasHeld = false;    // ... and found it abandoned when it took it
    int m_waiting = 0;         // threads of this process blocked on it
    bool m_watching = false;   // the watcher runs
    bool m_pollOwner = false;  // the owner's end cannot be watched: waits look in steps
};

}  // namespace qm
