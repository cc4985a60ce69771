#pragma once
// Kernel objects: what a HANDLE from the handle table refers to. Events,
// mutexes, semaphores and threads are kernel objects; other facilities add
// their own (device handles, a thread's "queue has input" object) by deriving
// from KernelObject, and from Waitable when WaitForSingleObject and
// WaitForMultipleObjects may wait on them. See HandleTable.h for handles.
//
// Objects are reference counted (std::shared_ptr): a handle holds one
// reference and every call in progress holds another, so closing a handle
// while another thread waits on it or reads from it is safe.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "platform/base/Types.h"

namespace qm {

class Waitable;

class KernelObject {
public:
    virtual ~KernelObject() = default;

    // Called once for each handle when CloseHandle removed it from the table,
    // with no platform lock held. Calls in progress may still hold the object;
    // a device completes its pending calls with an error here.
    virtual void OnHandleClosed() {}

    // The waitable side, or nullptr when the object cannot be waited on.
    virtual Waitable* AsWaitable() { return nullptr; }
};

// The waitable side of a kernel object. Its signal state is guarded by the
// kernel wait lock: the methods below are called only with that lock held, and
// a facility changes the state only inside kernel::Update (which then hands
// the object to the waiters it satisfies and marks them runnable).
class Waitable {
public:
    virtual ~Waitable() = default;

    // Could `threadId` take the object now?
    virtual bool IsSignaled(DWORD threadId) = 0;

    // Takes the object for `threadId` right after IsSignaled said yes (an
    // auto-reset event resets, a mutex gets its owner). Returns true when the
    // object was abandoned (the wait then returns WAIT_ABANDONED_0 + n).
    virtual bool Acquire(DWORD threadId) = 0;

    // Whether IsSignaled would say yes, without taking or reserving
    // anything: a wait for all of its objects looks at every one before it
    // takes any, so a wait that cannot end leaves the objects as they are.
    virtual bool MayTake(DWORD threadId) { return IsSignaled(threadId); }

    // A wait-all that saw this object signaled but could not take all of its
    // objects (another process took one in between) drops what IsSignaled
    // reserved (a named event's signal, a named mutex's file lock).
    virtual void CancelReservation() {}

    // For objects whose state another process changes: the folder of the
    // namespace they share (nullptr: changes come through kernel::Update in
    // this process). A blocked wait then parks where those processes can
    // wake it (SharedParking), and looks for itself whenever woken.
    virtual const std::filesystem::path* SharedFolder() { return nullptr; }

    // A blocked wait that includes this object begins or ends, on the
    // waiting thread, under the kernel wait lock: objects shared with other
    // processes let a signaller there wake this waiter or hand it a signal,
    // or watch what may end the wait without a signal. Either may find the
    // object held elsewhere (reported: see TryHold); it is asked again.
    virtual void BeginWait(DWORD /*threadId*/, bool /*waitAll*/) {}
    virtual void EndWait(DWORD /*threadId*/) {}
    // A blocked wait for all of its objects looked on its thread and could
    // not end: what this object handed it in its turn goes on to the next.
    virtual void LookedInVain(DWORD /*threadId*/) {}

    // True for objects whose changes nothing announces (where the system
    // lacks the means); waits on them look again in small real-time steps.
    virtual bool NeedsPolling() const { return false; }
    // Under the kernel wait lock, after a blocked wait's look that did not
    // end it: when to look again though nothing wakes the thread (real time),
    // for what another process may fail to do.
    virtual std::optional<std::chrono::steady_clock::time_point> LookAgainBy(DWORD /*threadId*/) {
        return std::nullopt;
    }

    // Objects shared with other processes keep their state behind a lock
    // that another process may hold for a while, even stopped. That lock is
    // never waited for under the kernel wait lock, where only TryHold takes
    // it: a call that finds it held answers as though the object could not
    // be taken and reports it (kernel::ReportHeld). TryHold holds the lock
    // for a whole change (the object's own calls then find it theirs) until
    // LetGo; AwaitLetGo waits, without the kernel wait lock, until the
    // holder lets it go or `until` (real time, none: no bound) has come.
    virtual bool TryHold() { return true; }
    virtual void LetGo() {}
    virtual bool AwaitLetGo(const std::chrono::steady_clock::time_point* /*until*/) { return true; }
    // Without the kernel wait lock, while that lock is held elsewhere:
    // whether its holder cannot run (stopped, frozen), and has been seen so
    // for a while. Only then may a wait answer without looking at the
    // object: one held by a process that runs, however slowly, is waited for.
    virtual bool HolderCannotRun() { return false; }
    // What the last HolderCannotRun found (any thread may read it).
    virtual bool HolderSeenStuck() const { return false; }
    // Under the kernel wait lock: the thread's wait was passed over by
    // another process since it last looked (it did not take in time what it
    // was handed). A wait whose deadline has passed meanwhile then ends
    // without looking: what it was handed has gone on to another.
    virtual bool PassedOver(DWORD /*threadId*/) const { return false; }
};

namespace kernel {

// The kernel wait lock. Hold it only for short state changes.
std::unique_lock<std::mutex> LockWaits();

// With the kernel wait lock held: hands signaled objects to the waiters they
// satisfy (in arrival order) and marks those waiters runnable.
void SatisfyWaiters();

// Runs `change` under the kernel wait lock, then satisfies waiters.
template <class F>
void Update(F&& change) {
    auto lock = LockWaits();
    change();
    SatisfyWaiters();
}

// Under the kernel wait lock: `object` could not be looked at, its shared
// lock being held elsewhere (see Waitable::TryHold).
void ReportHeld(Waitable* object);

// Runs `change` under the kernel wait lock with `object` held (TryHold),
// then satisfies waiters; waits for the object's lock, without the kernel
// wait lock, as long as another process holds it.
template <class F>
void UpdateHeld(Waitable& object, F&& change) {
    for (;;) {
        {
            auto lock = LockWaits();
            if (object.TryHold()) {
                change();
                object.LetGo();
                SatisfyWaiters();
                return;
            }
        }
        object.AwaitLetGo(nullptr);
    }
}

// WaitForMultipleObjects on objects instead of handles (the message layer's
// MsgWaitForMultipleObjects adds its queue object to the caller's handles).
// Returns WAIT_OBJECT_0 + n, WAIT_ABANDONED_0 + n, WAIT_TIMEOUT or
// WAIT_FAILED (ERROR_INVALID_HANDLE when an object is not waitable).
DWORD WaitForObjects(std::span<const std::shared_ptr<KernelObject>> objects, bool waitAll,
                     DWORD milliseconds);

}  // namespace kernel
}  // namespace qm
