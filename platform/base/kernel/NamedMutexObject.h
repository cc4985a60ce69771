#pragma once
// A named mutex: within this process it is an ordinary thread-owned mutex;
// across processes the owning process holds its owner's ticket, and the
// "held" mark in the file tells the next taker that an owner ended without
// releasing it (its process crashed, or its thread ended). It stays owned
// by its thread, and stays in being, until that thread releases it (through
// any handle, one opened anew too) or ends, whatever handles are closed.
//
// A mutex let go is handed to the thread that has waited longest, in
// whichever process: nobody else takes it until that thread has taken it or
// its wait has ended, when the hand-off goes on to the next in line. A
// thread that does not take it in time (its process stopped, frozen or
// traced) is passed over: it keeps its place and is handed the mutex again
// once it has looked again. An owner, or a holder of the hand-off, that ends
// with neither wakes nobody: one watcher, in one process, watches whoever
// holds the mutex for every process that waits; it hands the mutex on when
// its holder ends, and passes over a holder of the hand-off that has not
// taken it in time. The other waiting processes' watchers wait in line to
// take over the watch, which they do the moment the watching process ends.
// A hand-off to a thread of the watching process wakes a thread of another
// as well, which passes it over in its stead; and every waiting thread looks
// again now and then, in case the watching process itself is stopped.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

    bool TryHold() override { return m_file->TryGuardFor(*this); }
    void LetGo() override { m_file->Unguard(); }
    bool AwaitLetGo(const std::chrono::steady_clock::time_point* until) override { return m_file->AwaitGuard(until); }
    bool HolderCannotRun() override { return m_file->HolderCannotRun(); }
    bool HolderSeenStuck() const override { return m_file->HolderSeenStuck(); }
    void CancelReservation() override;
    const std::filesystem::path* SharedFolder() override { return &m_file->Folder(); }
    void BeginWait(DWORD threadId, bool waitAll) override;
    void EndWait(DWORD threadId) override;
    void LookedInVain(DWORD threadId) override;
    bool NeedsPolling() const override;
    std::optional<std::chrono::steady_clock::time_point> LookAgainBy(DWORD threadId) override;

    named::SharedFile& File() override { return *m_file; }
    std::shared_ptr<KernelObject> InBeing() override { return shared_from_this(); }
    void Opened(const std::shared_ptr<KernelObject>& opened) override { m_opened = opened; }
    void Close() override;
    void Given() override;

protected:
    bool CanTake(DWORD threadId) override;
    bool CouldTake(DWORD threadId) override;
    bool Take() override;
    void Give(bool abandoned) override;

private:
    // A hand-off to a thread of another process, as this process first saw it.
    struct Pending {
        uint32_t signal;
        uint32_t ticket;
        std::chrono::steady_clock::time_point since;
    };

    // Runs `change` under the guard (reporting the object held when another
    // process has it), then has the watcher look when this process's
    // threads wait on a mutex held elsewhere.
    bool Change(const std::function<void(named::State&)>& change);
    // Under the guard: hands the mutex on from an owner, or a holder of the
    // hand-off, that ended, and from a holder of the hand-off in another
    // process that has not taken it in time.
    void Settle(named::State& state);
    // Under the kernel wait lock: whether the hand-off `signal` to the
    // thread of another process with `ticket` has had its time (it is
    // noted as pending from now when first seen).
    bool RanOut(uint32_t signal, uint32_t ticket);
    // Under the guard: the mutex, free, goes to the first in line.
    void HandOn(named::State& state);
    // Under the guard: lets the ownership go and hands the mutex on; `fresh`
    // for a mutex let go (not a hand-off passed on), which waits for all
    // that were passed over may be handed again.
    void LetGo(named::State& state, bool fresh);
    // Under the guard: another process owns the mutex, or it is handed to a
    // thread of another process.
    bool HeldElsewhere(named::State& state);
    // Under the kernel wait lock: the watcher looks again, or is started,
    // when this process's threads wait on a mutex held elsewhere.
    void Watch();
    // The watcher's look.
    LockWatcher::Plan WatchPlan(bool holding);
    // Under the kernel wait lock: the watch goes on without the guard.
    bool WatchOn(LockWatcher::Plan& plan);
    LockWatcher::Plan NextWatch(named::State& state, bool holding);

    std::unique_ptr<named::SharedFile> m_file;
    // Guarded by the kernel wait lock:
    bool m_locked = false;    // this process owns it (its ticket m_ticket)
    uint32_t m_ticket = 0;
    bool m_wasHeld = false;   // ... and found it abandoned when it took it
    DWORD m_takenFor = 0;     // ... for this thread's wait
    std::vector<DWORD> m_waiting;  // threads of this process blocked on it
    bool m_elsewhere = false;      // at the last look, held by another process
    std::optional<Pending> m_pending;
    std::chrono::steady_clock::time_point m_lastWait{};  // the last time a thread of this process waited
    std::shared_ptr<LockWatcher> m_watcher;
    bool m_watcherIdle = false;  // it sleeps with nothing to watch: a change elsewhere pokes it
    bool m_pollOwner = false;  // no watcher could be had: waits look in steps
    // The object as opened, while a thread of this process owns it: it is
    // not released or abandoned by closing handles, and it stays open.
    std::weak_ptr<KernelObject> m_opened;
    std::shared_ptr<KernelObject> m_self;
    // The owner's hold once it is let go, dropped outside the lock (Given):
    // it may be the last, and the object is then closed.
    std::shared_ptr<KernelObject> m_given;
};

}  // namespace qm
