// The kernel wait lock and the waits: WaitForSingleObject,
// WaitForMultipleObjects and the object form other facilities use.
#include <algorithm>
#include <chrono>
#include <list>
#include <optional>
#include <vector>

#include "platform/base/HandleTable.h"
#include "platform/base/KernelObject.h"
#include "platform/base/Quiescence.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "platform/base/kernel/ThreadRegistry.h"

namespace qm::kernel {
namespace {

// How often a wait on an object of another process looks again (real time).
constexpr std::chrono::milliseconds kPollStep{2};

struct Waiter {
    const std::vector<Waitable*>* objects;
    bool waitAll;
    DWORD threadId;
    bool done = false;
    DWORD result = WAIT_FAILED;
};

struct WaitState {
    std::mutex mutex;
    std::list<Waiter*> waiters;  // in arrival order
};

WaitState& State() {
    static WaitState* state = new WaitState;  // used by threads ending during exit
    return *state;
}

// With the wait lock held: takes the objects for the thread if it can.
std::optional<DWORD> TrySatisfy(const std::vector<Waitable*>& objects, bool waitAll, DWORD threadId) {
    if (!waitAll) {
        for (size_t i = 0; i < objects.size(); ++i) {
            if (!objects[i]->IsSignaled(threadId)) continue;
            bool abandoned = objects[i]->Acquire(threadId);
            return static_cast<DWORD>((abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i);
        }
        return std::nullopt;
    }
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

void SatisfyWaiters() {
    auto& waiters = State().waiters;
    for (auto it = waiters.begin(); it != waiters.end();) {
        Waiter& w = **it;
        auto result = TrySatisfy(*w.objects, w.waitAll, w.threadId);
        if (!result) {
            ++it;
            continue;
        }
        w.done = true;
        w.result = *result;
        it = waiters.erase(it);
        quiescence::WakeThread(w.threadId);
    }
}

DWORD WaitForObjects(std::span<const std::shared_ptr<KernelObject>> objects, bool waitAll,
                     DWORD milliseconds) {
    if (objects.empty() || objects.size() > MAXIMUM_WAIT_OBJECTS) return Fail(ERROR_INVALID_PARAMETER);
    std::vector<Waitable*> waitables;
    waitables.reserve(objects.size());
    bool polling = false;
    for (const auto& object : objects) {
        Waitable* w = object ? object->AsWaitable() : nullptr;
        if (!w) return Fail(ERROR_INVALID_HANDLE);
        if (waitAll && std::find(waitables.begin(), waitables.end(), w) != waitables.end())
            return Fail(ERROR_INVALID_PARAMETER);  // one object twice in a wait-all
        polling = polling || w->NeedsPolling();
        waitables.push_back(w);
    }

    DWORD self = threads::Current().id;
    auto deadline = clock::Deadline::After(milliseconds);
    auto lock = LockWaits();
    if (auto result = TrySatisfy(waitables, waitAll, self)) return *result;
    if (milliseconds == 0) return WAIT_TIMEOUT;

    Waiter waiter{&waitables, waitAll, self};
    auto& list = State().waiters;
    auto position = list.insert(list.end(), &waiter);
    BlockedScope blocked(deadline);
    for (;;) {
        lock.unlock();
        bool woken = threads::Park(deadline, polling ? std::optional(std::chrono::nanoseconds(kPollStep))
                                                     : std::nullopt);
        lock.lock();
        if (waiter.done) return waiter.result;
        if (polling || !woken) {
            if (auto result = TrySatisfy(waitables, waitAll, self)) {
                list.erase(position);
                return *result;
            }
        }
        if (!woken) {
            list.erase(position);
            return WAIT_TIMEOUT;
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
