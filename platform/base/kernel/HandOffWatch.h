#pragma once
// What a named object hands to a thread of another process, watched until
// it is taken: a released mutex, an auto-reset event's set. A thread that
// does not take it in time (its process stopped, frozen or traced) is
// passed over: it keeps its place and is handed the next one once it has
// looked again; one that ended with it is passed by at once; what it held
// goes on to the next in line, or stays with the object. Both kinds of
// object pass over one way, here.
//
// One watcher, in one process, watches for every process that waits: it
// passes over a holder of the hand-off that has not taken it in time, and
// watches what the object adds (a mutex's owner, whose end hands the mutex
// on). The other waiting processes' watchers wait in line to take over the
// watch, which they do the moment the watching process ends. A hand-off to
// a thread of the watching process, or made while the watching process
// cannot run, wakes a thread of another process as well, which passes it
// over in its stead; and every waiting thread looks again now and then, in
// case that one cannot run either.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/kernel/LockWatcher.h"
#include "platform/base/kernel/NamedObjects.h"

namespace qm {

class HandOffWatch {
public:
    explicit HandOffWatch(named::SharedFile& file);
    virtual ~HandOffWatch();
    HandOffWatch(const HandOffWatch&) = delete;
    HandOffWatch& operator=(const HandOffWatch&) = delete;

protected:
    // What the object adds.
    // Under the guard: what it was handed back, or never taken, goes to the
    // next in line (or the object keeps it).
    virtual void HandOnFrom(named::State& state) = 0;
    // Under the guard: settles what else may have ended (a mutex's owner);
    // true when it changed the state, to be looked at again.
    virtual bool SettleOwner(named::State& /*state*/) { return false; }
    // Under the guard, or as it is now: the ticket of an owner in another
    // process to watch (a mutex owned elsewhere), if any.
    virtual std::optional<uint32_t> OwnerElsewhere(named::State& /*state*/) { return std::nullopt; }
    // Under the kernel wait lock: this process holds the object (a mutex
    // owned here): nothing needs watching.
    virtual bool HeldHere() const { return false; }
    // The object, kept in being while its watcher looks.
    virtual std::weak_ptr<HandOffWatch> Watched() = 0;
    // Whether what it hands is for one thread, to be passed on when that
    // one does not take it; a manual-reset event's set is every waiting
    // thread's, kept for each until it takes it.
    virtual bool HandsToOne() const { return true; }

    // Under the guard: passes over what a thread of another process has
    // been handed and not taken in time, and hands on from one that ended.
    void Settle(named::State& state);
    // Under the guard, right after the signal was handed to slot `handed`
    // (GrantFirst): a thread of another process is woken as well when the
    // watch cannot be counted on to pass the hand-off over.
    void AfterGrant(named::State& state, int handed);
    // Runs `change` under the guard (reporting the object held when
    // another process has it), then has the watcher look when this
    // process's threads wait on what another process holds.
    bool Change(Waitable& object, named::StateChange change);

    // Under the kernel wait lock: a thread of this process begins to wait
    // (at each of its looks), or ends its wait.
    void Waiting(DWORD threadId);
    void NotWaiting(DWORD threadId);
    // Under the kernel wait lock: when to look again though nothing wakes
    // the thread.
    std::optional<std::chrono::steady_clock::time_point> LookAgain() const;
    bool WatcherFailed() const;
    // In a child made by fork(): forgets what it knew of its parent,
    // freeing nothing.
    void ForgetAfterFork();
    // Under the kernel wait lock: the object is let go (Close); its
    // watcher stops.
    void StopWatching();

private:
    // A hand-off to a thread of another process, as this process first saw it.
    struct Pending {
        uint32_t signal;
        uint32_t ticket;
        std::chrono::steady_clock::time_point since;
    };

    // Under the kernel wait lock: whether the hand-off `signal` to the
    // thread of another process with `ticket` has had its time (it is
    // noted as pending from now when first seen).
    bool RanOut(uint32_t signal, uint32_t ticket);
    // Under the guard: another process holds the object, or what it hands.
    bool HeldElsewhere(named::State& state);
    // Under the guard: whether the watching process's watcher cannot run
    // (looked at now and then, not at every hand-off).
    bool WatchStuck(const named::State& state);
    // Under the kernel wait lock: the watcher looks again, or is started,
    // when this process's threads wait on what is held elsewhere.
    void Watch();
    // The watcher's look.
    LockWatcher::Plan WatchPlan(bool holding);
    // Under the kernel wait lock: the watch goes on without the guard.
    bool WatchOn(LockWatcher::Plan& plan);
    LockWatcher::Plan NextWatch(named::State& state, bool holding);

    named::SharedFile& m_file;
    // Guarded by the kernel wait lock:
    std::vector<DWORD> m_waiting;  // threads of this process blocked on it
    bool m_elsewhere = false;      // at the last look, held by another process
    std::optional<Pending> m_pending;
    std::chrono::steady_clock::time_point m_lastWait{};  // the last time a thread of this process waited
    std::shared_ptr<LockWatcher> m_watcher;
    bool m_watcherIdle = false;  // it sleeps with nothing to watch: a change elsewhere pokes it
    bool m_pollOwner = false;    // no watcher could be had: waits look in steps
    bool m_watchNoted = false;   // its watcher holds the watch and has said so in the file
    // Under the guard: the watching thread, as last looked at.
    uint32_t m_judgedWatch = 0;
    bool m_watchStuck = false;
    std::chrono::steady_clock::time_point m_watchJudgedAt{};
};

}  // namespace qm
