// The kernel wait lock and the waits: WaitForSingleObject,
// WaitForMultipleObjects and the object form other facilities use.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/HandleTable.h"
#include "platform/base/KernelObject.h"
#include "platform/base/Quiescence.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "platform/base/kernel/KernelInternal.h"
#include "platform/base/kernel/SharedParking.h"
#include "platform/base/kernel/ThreadRegistry.h"

namespace qm::kernel {
namespace {

// How often a wait looks again at objects whose changes nothing announces
// (real time).
constexpr std::chrono::milliseconds kPollStep{2};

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
};

WaitState& State() {
    static WaitState* state = new WaitState;  // used by threads ending during exit
    return *state;
}

// With the wait lock held: takes the objects for the thread if it can.
std::optional<DWORD> TrySatisfy(std::span<Waitable* const> objects, bool waitAll, DWORD threadId) {
    if (!waitAll) {
        for (size_t i = 0; i < objects.size(); ++i) {
            if (!objects[i]->IsSignaled(threadId)) continue;
            bool abandoned = objects[i]->Acquire(threadId);
            return static_cast<DWORD>((abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i);
        }
        return std::nullopt;
    }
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

DWORD Fail(DWORD error) {
    SetLastError(error);
    return WAIT_FAILED;
}

}  // namespace

std::unique_lock<std::mutex> LockWaits() { return std::unique_lock(State().mutex); }

namespace internal {

void LockForFork() { State().mutex.lock(); }

void UnlockAfterFork(bool child) {
    if (child) State().waiters = WaiterList{};
    State().mutex.unlock();
}

}  // namespace internal

void SatisfyWaiters() {
    WaiterList& waiters = State().waiters;
    for (Waiter* w = waiters.First(); w;) {
        auto result = TrySatisfy(w->objects, w->waitAll, w->threadId);
        if (!result) {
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
    std::array<Waitable*, MAXIMUM_WAIT_OBJECTS> held;
    // The shared objects' change counters, and what they held at the last look.
    std::array<std::pair<uint32_t*, uint32_t>, MAXIMUM_WAIT_OBJECTS> shared;
    size_t count = 0, sharedCount = 0;
    const std::filesystem::path* sharedFolder = nullptr;
    for (const auto& object : objects) {
        Waitable* w = object ? object->AsWaitable() : nullptr;
        if (!w) return Fail(ERROR_INVALID_HANDLE);
        if (waitAll && std::find(held.begin(), held.begin() + count, w) != held.begin() + count)
            return Fail(ERROR_INVALID_PARAMETER);  // one object twice in a wait-all
        if (uint32_t* word = w->SharedWord()) shared[sharedCount++] = {word, 0};
        if (!sharedFolder) sharedFolder = w->SharedFolder();
        held[count++] = w;
    }
    const std::span<Waitable* const> waitables(held.data(), count);
    const std::span<std::pair<uint32_t*, uint32_t>> words(shared.data(), sharedCount);
    // Under the wait lock: an object may learn only while waiting that it
    // must be looked at in steps.
    auto polling = [&] {
        return std::any_of(waitables.begin(), waitables.end(), [](Waitable* w) { return w->NeedsPolling(); });
    };
    auto see = [&] {
        for (auto& [word, seen] : words) seen = std::atomic_ref<uint32_t>(*word).load();
    };
    auto moved = [&] {
        return std::any_of(words.begin(), words.end(),
                           [](const auto& w) { return std::atomic_ref<uint32_t>(*w.first).load() != w.second; });
    };

    DWORD self = threads::Current().id;
    auto deadline = clock::Deadline::After(milliseconds);
    auto lock = LockWaits();
    see();
    if (auto result = TrySatisfy(waitables, waitAll, self)) return *result;
    if (milliseconds == 0) return WAIT_TIMEOUT;

    Waiter waiter{waitables, waitAll, self};
    WaiterList& list = State().waiters;
    list.Append(waiter);
    // Objects of other processes wake the thread on a word they can reach;
    // it parks there until the waits have ended below. (An object of
    // another system root than the first one's cannot reach that word: it
    // is looked at in steps.)
    std::optional<parking::SharedPark> park;
    if (sharedFolder) park.emplace(*sharedFolder);
    for (Waitable* w : waitables) w->BeginWait(self, waitAll);
    auto end = [&](DWORD result) {
        for (Waitable* w : waitables) w->EndWait(self);
        return result;
    };
    // The wait's own look, once it waits: a wait for all that cannot end
    // hands on what its objects handed it.
    auto look = [&]() -> std::optional<DWORD> {
        auto result = TrySatisfy(waitables, waitAll, self);
        if (result) list.Remove(waiter);
        else if (waitAll) for (Waitable* w : waitables) w->LookedInVain(self);
        return result;
    };
    // A change of another process between the look above and the waits
    // begun found nobody to wake: it is looked at now.
    if (moved()) {
        if (auto result = look()) return end(*result);
    }
    BlockedScope blocked(deadline);
    for (;;) {
        const bool polled = polling();
        lock.unlock();
        bool woken = threads::Park(deadline, polled ? std::optional(std::chrono::nanoseconds(kPollStep))
                                                    : std::nullopt);
        lock.lock();
        if (waiter.done) return end(waiter.result);
        // Local changes reach the waiter through SatisfyWaiters; others, and
        // the deadline, need a look of its own.
        if (polled || !words.empty() || !woken) {
            if (auto result = look()) return end(*result);
        }
        if (!woken) {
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
