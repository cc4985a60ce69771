// The kernel wait lock and the waits: WaitForSingleObject,
// WaitForMultipleObjects and the object form other facilities use.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/base/HandleTable.h"
#include "platform/base/KernelObject.h"
#include "platform/base/Quiescence.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "platform/base/kernel/ClockInternal.h"
#include "platform/base/kernel/ForkLocks.h"
#include "platform/base/kernel/KernelInternal.h"
#include "platform/base/kernel/SharedParking.h"
#include "platform/base/kernel/ThreadRegistry.h"

namespace qm::kernel {
namespace {

// How often a wait looks again at objects whose changes nothing announces
// (real time).
constexpr std::chrono::milliseconds kPollStep{2};
// How long a wait that found an object's state held by another process
// waits for it before it looks at its other objects and its deadline again.
constexpr std::chrono::milliseconds kHeldStep{10};
// How long a wait that has ended waits for an object's state, held by
// another process, before it leaves its end there to be finished later.
constexpr std::chrono::milliseconds kEndPatience{50};

// A blocked wait, linked into the list where it lives on its thread's stack:
// a wait allocates nothing.
struct Waiter {
    std::span<Waitable* const> objects;
    bool waitAll;
    DWORD threadId;
    bool done = false;
    DWORD result = WAIT_FAILED;
    Waiter* previous = nullptr;
    Waiter* next = nullptr;
};

// The waiters in arrival order.
class WaiterList {
public:
    Waiter* First() const { return m_first; }
    void Append(Waiter& waiter) {
        waiter.previous = m_last;
        waiter.next = nullptr;
        (m_last ? m_last->next : m_first) = &waiter;
        m_last = &waiter;
    }
    // Returns the waiter that followed it.
    Waiter* Remove(Waiter& waiter) {
        Waiter* next = waiter.next;
        (waiter.previous ? waiter.previous->next : m_first) = next;
        (next ? next->previous : m_last) = waiter.previous;
        waiter.previous = waiter.next = nullptr;
        return next;
    }

private:
    Waiter* m_first = nullptr;
    Waiter* m_last = nullptr;
};

struct WaitState {
    std::mutex mutex;
    WaiterList waiters;
    Waitable* held = nullptr;  // an object the look now going on found held elsewhere
};

// A child made by fork() has only the thread that forked: the waits of its
// parent's other threads are not its own and are forgotten, and so are the
// ends left for a thread it does not have.
void ForgetWaitsInChild();

WaitState& State() {
    static WaitState* state = [] {
        auto* s = new WaitState;  // used by threads ending during exit
        forklocks::Register(forklocks::Rank::KernelWaits, s->mutex, ForgetWaitsInChild);
        return s;
    }();
    return *state;
}

// Made when the library is loaded: a child of fork() must not find it half made.
[[maybe_unused]] const bool g_waitsMade = (State(), true);

void ForgetWaitsInChild() {
    State().waiters = WaiterList{};
    State().held = nullptr;
    internal::ForgetEndsAfterFork();
}

// With the wait lock held: takes the objects for the thread if it can. An
// object whose state another process holds is passed by (reported held): a
// wait for any may end with another, a wait for all waits on. `begin`: the
// thread's own look during its blocked wait, which takes (or takes back)
// its place in line first, in the same hold.
std::optional<DWORD> TrySatisfy(std::span<Waitable* const> objects, bool waitAll, DWORD threadId,
                                bool begin = false) {
    if (!waitAll) {
        for (size_t i = 0; i < objects.size(); ++i) {
            if (!objects[i]->TryHold()) continue;
            if (begin) objects[i]->BeginWait(threadId, false);
            std::optional<DWORD> result;
            if (objects[i]->IsSignaled(threadId)) {
                bool abandoned = objects[i]->Acquire(threadId);
                result = static_cast<DWORD>((abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i);
            }
            objects[i]->LetGo();
            if (result) return result;
        }
        return std::nullopt;
    }
    // A wait for all holds every object for the whole look, so that what it
    // reserves can be given back.
    size_t held = 0;
    while (held < objects.size() && objects[held]->TryHold()) ++held;
    struct LetGoAll {
        std::span<Waitable* const> objects;
        ~LetGoAll() {
            for (Waitable* object : objects) object->LetGo();
        }
    } letGo{objects.first(held)};
    if (held < objects.size()) return std::nullopt;
    if (begin)
        for (Waitable* object : objects) object->BeginWait(threadId, true);
    for (Waitable* object : objects)
        if (!object->MayTake(threadId)) return std::nullopt;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->IsSignaled(threadId)) continue;
        for (size_t j = 0; j < i; ++j) objects[j]->CancelReservation();
        return std::nullopt;
    }
    std::optional<size_t> abandoned;
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->Acquire(threadId) && !abandoned) abandoned = i;
    return abandoned ? static_cast<DWORD>(WAIT_ABANDONED_0 + *abandoned) : WAIT_OBJECT_0;
}

// With the wait lock held: the object found held elsewhere since the last
// call, if any.
Waitable* TakeHeld() { return std::exchange(State().held, nullptr); }

// With the wait lock held: TrySatisfy, and the object it found held, if any.
std::optional<DWORD> Look(std::span<Waitable* const> objects, bool waitAll, DWORD threadId, Waitable*& held,
                          bool begin = false) {
    TakeHeld();
    auto result = TrySatisfy(objects, waitAll, threadId, begin);
    held = TakeHeld();
    return result;
}

// The real time by which a wait must look again: the next step, or its
// deadline when that comes first.
std::chrono::steady_clock::time_point StepUntil(clock::Deadline deadline, std::chrono::milliseconds step) {
    const auto next = std::chrono::steady_clock::now() + step;
    const clock::internal::RealWait wait = clock::internal::RealWaitFor(deadline);
    if (wait.kind == clock::internal::RealWait::Expired) return std::chrono::steady_clock::now();
    return wait.kind == clock::internal::RealWait::Until && wait.until < next ? wait.until : next;
}

DWORD Fail(DWORD error) {
    SetLastError(error);
    return WAIT_FAILED;
}

}  // namespace

std::unique_lock<std::mutex> LockWaits() { return std::unique_lock(State().mutex); }

// An object whose holder was seen unable to run gives way to one whose
// holder runs: that one is waited for.
void ReportHeld(Waitable* object) {
    Waitable*& held = State().held;
    if (!held || held->HolderSeenStuck()) held = object;
}

// A waiter with an object held elsewhere is woken to look for itself: it
// waits for that object without the lock.
void SatisfyWaiters() {
    WaiterList& waiters = State().waiters;
    for (Waiter* w = waiters.First(); w;) {
        Waitable* held = nullptr;
        auto result = Look(w->objects, w->waitAll, w->threadId, held);
        if (!result) {
            if (held) quiescence::WakeThread(w->threadId);
            w = w->next;
            continue;
        }
        w->done = true;
        w->result = *result;
        const DWORD threadId = w->threadId;
        w = waiters.Remove(*w);
        quiescence::WakeThread(threadId);
    }
}

DWORD WaitForObjects(std::span<const std::shared_ptr<KernelObject>> objects, bool waitAll,
                     DWORD milliseconds) {
    if (objects.empty() || objects.size() > MAXIMUM_WAIT_OBJECTS) return Fail(ERROR_INVALID_PARAMETER);
    std::array<Waitable*, MAXIMUM_WAIT_OBJECTS> chosen;
    size_t count = 0;
    const std::filesystem::path* sharedFolder = nullptr;
    for (const auto& object : objects) {
        Waitable* w = object ? object->AsWaitable() : nullptr;
        if (!w) return Fail(ERROR_INVALID_HANDLE);
        if (waitAll && std::find(chosen.begin(), chosen.begin() + count, w) != chosen.begin() + count)
            return Fail(ERROR_INVALID_PARAMETER);  // one object twice in a wait-all
        if (!sharedFolder) sharedFolder = w->SharedFolder();
        chosen[count++] = w;
    }
    const std::span<Waitable* const> waitables(chosen.data(), count);
    // Under the wait lock: an object may learn only while waiting that it
    // must be looked at in steps.
    auto polling = [&] {
        return std::any_of(waitables.begin(), waitables.end(), [](Waitable* w) { return w->NeedsPolling(); });
    };

    DWORD self = threads::Current().id;
    auto deadline = clock::Deadline::After(milliseconds);
    auto lock = LockWaits();
    Waitable* held = nullptr;
    if (auto result = Look(waitables, waitAll, self, held)) return *result;
    if (milliseconds == 0) {
        // An object's state held elsewhere (another process inside it, a
        // moment or, on a busy machine, a while) is waited for, not taken
        // as "not signaled": only a holder that cannot run is not.
        while (held) {
            Waitable* awaited = held;
            const auto until = std::chrono::steady_clock::now() + kHeldStep;
            lock.unlock();
            const bool stuck = !awaited->AwaitLetGo(&until) && awaited->HolderCannotRun();
            lock.lock();
            if (auto result = Look(waitables, waitAll, self, held)) return *result;
            if (stuck && held == awaited) break;
        }
        return WAIT_TIMEOUT;
    }

    Waiter waiter{waitables, waitAll, self};
    WaiterList& list = State().waiters;
    list.Append(waiter);
    // Objects of other processes wake the thread on a word they can reach;
    // it parks there until the waits have ended below. (An object of
    // another system root than the first one's cannot reach that word: it
    // is looked at in steps.)
    std::optional<parking::SharedPark> park;
    if (sharedFolder) park.emplace(*sharedFolder);
    for (size_t i = 0; i < count; ++i) internal::ResumeEnd(*waitables[i], self);
    // The wait's end: each object lets the thread's wait go. One whose
    // state another process holds is waited for a little (not at all when
    // its holder was just seen unable to run), then left to be finished
    // later, so that a wait ends near its deadline whatever other processes
    // do.
    auto end = [&](DWORD result) {
        for (size_t i = 0; i < count; ++i) {
            Waitable* w = waitables[i];
            const auto until = std::chrono::steady_clock::now() + kEndPatience;
            for (;;) {
                TakeHeld();
                w->EndWait(self);
                if (!TakeHeld()) break;
                if (std::chrono::steady_clock::now() >= until || w->HolderSeenStuck()) {
                    internal::FinishEndLater(objects[i], *w, self);
                    break;
                }
                lock.unlock();
                w->AwaitLetGo(&until);
                lock.lock();
            }
        }
        return result;
    };
    // The wait's own look, once it waits: it takes its place in line (again,
    // when it was passed over); a wait for all that cannot end hands on what
    // its objects handed it.
    auto look = [&]() -> std::optional<DWORD> {
        auto result = Look(waitables, waitAll, self, held, true);
        if (result) {
            list.Remove(waiter);
        } else if (waitAll) {
            for (Waitable* w : waitables) w->LookedInVain(self);
            if (Waitable* more = TakeHeld()) held = more;
        }
        return result;
    };
    // When to look again though nothing woke the thread.
    auto cap = [&]() -> std::optional<std::chrono::nanoseconds> {
        std::optional<std::chrono::steady_clock::time_point> by;
        for (Waitable* w : waitables) {
            const auto again = w->LookAgainBy(self);
            if (again && (!by || *again < *by)) by = again;
        }
        const auto now = std::chrono::steady_clock::now();
        std::optional<std::chrono::nanoseconds> in;
        if (by) in = std::max(std::chrono::nanoseconds(0), *by - now);
        if (polling() && (!in || *in > kPollStep)) in = kPollStep;
        return in;
    };
    // A thread passed over while it could not run, and now past its
    // deadline, has timed out: what it was handed went on to another.
    auto passedOver = [&] {
        return deadline.HasPassed() &&
               std::any_of(waitables.begin(), waitables.end(), [&](Waitable* w) { return w->PassedOver(self); });
    };
    // The first look as a waiter takes its places; a change of another
    // process since the look above found nobody to wake: it is seen now.
    if (auto result = look()) return end(*result);
    BlockedScope blocked(deadline);
    for (;;) {
        if (held) {
            // Another process holds an object's state: the thread waits for
            // it (a wake meanwhile stays for its next park), then looks. Past
            // the deadline it still waits for a holder that can run: the
            // answer is the object's state, not that it could not be seen.
            // The holder is judged at every step, so that one seen stopped
            // before the deadline lets the wait end at it.
            const auto until = deadline.HasPassed() ? std::chrono::steady_clock::now() + kHeldStep
                                                    : StepUntil(deadline, kHeldStep);
            Waitable* awaited = held;
            lock.unlock();
            const bool stuck = !awaited->AwaitLetGo(&until) && awaited->HolderCannotRun() && deadline.HasPassed();
            lock.lock();
            if (waiter.done) return end(waiter.result);
            if (passedOver()) {
                list.Remove(waiter);
                return end(WAIT_TIMEOUT);
            }
            if (auto result = look()) return end(*result);
            if (deadline.HasPassed() && (!held || (stuck && held == awaited))) {
                list.Remove(waiter);
                return end(WAIT_TIMEOUT);
            }
            blocked.Rearm();
            continue;
        }
        const auto step = cap();
        lock.unlock();
        bool woken = threads::Park(deadline, step);
        lock.lock();
        if (waiter.done) return end(waiter.result);
        if (passedOver()) {
            list.Remove(waiter);
            return end(WAIT_TIMEOUT);
        }
        // Local changes reach the waiter through SatisfyWaiters; others, and
        // the deadline, need a look of its own.
        if (step || sharedFolder || !woken) {
            if (auto result = look()) return end(*result);
        }
        if (!woken && !held) {
            list.Remove(waiter);
            return end(WAIT_TIMEOUT);
        }
        blocked.Rearm();
    }
}

}  // namespace qm::kernel

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    auto object = qm::handles::Get(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return qm::kernel::WaitForObjects({&object, 1}, false, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (!handles || count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<qm::KernelObject>> objects;
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto object = qm::handles::Get(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    return qm::kernel::WaitForObjects(objects, waitAll != FALSE, milliseconds);
}
