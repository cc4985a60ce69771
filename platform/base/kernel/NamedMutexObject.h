#pragma once
// A named mutex: within this process it is an ordinary thread-owned mutex;
// across processes the owning process holds the file's ownership lock, and
// the "held" mark in the file tells the next taker that an owner ended
// without releasing it (its process crashed, or its thread ended).
//
// A mutex let go is handed to the thread that has waited longest, in
// whichever process: nobody else takes it until that thread has taken it or
// its wait has ended, when the hand-off goes on to the next in line. An
// owner, or a holder of the hand-off, that ends with neither wakes nobody:
// while threads of this process wait, one watcher thread waits for that
// process's lock on the file, which the kernel lets go when it ends, and
// hands the mutex on.
#include <functional>
#include <memory>
#include <optional>

#include "platform/base/kernel/LockWatcher.h"
#include "platform/base/kernel/MutexObject.h"
#include "platform/base/kernel/NamedObjects.h"

namespace qm {

class NamedMutexObject : public MutexObject,
                         public named::Named,
                         public std::enable_shared_from_this<NamedMutexObject> {
public:
    explicit NamedMutexObject(std::unique_ptr<named::SharedFile> file);
    ~NamedMutexObject() override;

    void CancelReservation() override;
    uint32_t* SharedWord() override { return m_file->Sequence(); }
    const std::filesystem::path* SharedFolder() override { return &m_file->Folder(); }
    void BeginWait(DWORD threadId, bool waitAll) override;
    void EndWait(DWORD threadId) override;
    void LookedInVain(DWORD threadId) override;
    bool NeedsPolling() const override;

    named::SharedFile& File() override { return *m_file; }

protected:
    bool CanTake(DWORD threadId) override;
    bool CouldTake(DWORD threadId) override;
    bool Take() override;
    void Give(bool abandoned) override;

private:
    // Under the guard: lets the ownership go and hands the mutex to the
    // thread first in line; `fresh` for a mutex let go (not a hand-off passed
    // on), which waits for all that were passed over may be handed again.
    void LetGo(named::State& state, bool fresh);
    // Runs `change` under the guard, then has the watcher look when the
    // mutex is held elsewhere (Watch).
    void Change(const std::function<void(named::State&)>& change);
    // Under the guard: another process owns the mutex, or it is handed to a
    // thread of another process.
    bool HeldElsewhere(named::State& state);
    // Under the kernel wait lock, after a change: when the mutex is
    // `elsewhere` (a process that may end without a word holds it) and
    // threads of this process wait, the watcher looks again, or is started.
    void Watch(bool elsewhere);
    // The watcher's look, under the kernel wait lock: the byte to wait for
    // (the owner's, or that of the waiter it is handed to, when either is of
    // another process); nothing while the mutex is free, this process's, or
    // handed to a thread of this process. A mutex whose owner, or holder of
    // the hand-off, ended is handed on first.
    std::optional<off_t> WatchFor();

    std::unique_ptr<named::SharedFile> m_file;
    // Guarded by the kernel wait lock:
    bool m_locked = false;    // this process holds the ownership lock
    bool m_wasHeld = false;   // ... and found it abandoned when it took it
    DWORD m_takenFor = 0;     // ... for this thread's wait
    int m_waiting = 0;        // threads of this process blocked on it
    std::shared_ptr<LockWatcher> m_watcher;  // only while m_waiting > 0
    bool m_pollOwner = false;  // no watcher could be had: waits look in steps
};

}  // namespace qm
