#pragma once
// The state of critical sections and slim reader/writer locks, kept here and
// keyed by the address of the caller's structure (so a zeroed SRWLOCK is
// ready, and the structures stay opaque). Releasing hands the lock straight
// to the next waiter, which is marked runnable at once.
#include <mutex>

#include "platform/base/Types.h"

namespace qm::locks {

struct Waiter {
    DWORD threadId;
    bool shared;
    bool granted = false;
    Waiter* next = nullptr;
};

// The threads waiting for a lock, first come first served, linked through
// the waiters on their own stacks: a lock's state allocates nothing.
class WaiterQueue {
public:
    bool empty() const { return m_head == nullptr; }
    Waiter* front() const { return m_head; }
    void push_back(Waiter* waiter) {
        waiter->next = nullptr;
        (m_tail ? m_tail->next : m_head) = waiter;
        m_tail = waiter;
    }
    void pop_front() {
        m_head = m_head->next;
        if (!m_head) m_tail = nullptr;
    }

private:
    Waiter* m_head = nullptr;
    Waiter* m_tail = nullptr;
};

struct LockState {
    DWORD owner = 0;     // exclusive owner (critical section, SRW writer)
    LONG recursion = 0;  // critical sections
    LONG readers = 0;    // SRW shared holders
    WaiterQueue waiters;

    bool Idle() const { return owner == 0 && readers == 0 && waiters.empty(); }
};

// A locked view of one lock's state; the entry goes away when it is idle.
class LockedState {
public:
    explicit LockedState(const void* key);
    ~LockedState();
    LockedState(const LockedState&) = delete;
    LockedState& operator=(const LockedState&) = delete;

    LockState* operator->() { return m_state; }

    // Queues the caller and blocks until a release grants it the lock.
    void WaitForGrant(bool shared);
    // Grants the lock to the waiters at the head of the queue: one exclusive
    // waiter, or every shared waiter before the next exclusive one.
    void GrantNext();
    // Forgets the lock (InitializeCriticalSection, DeleteCriticalSection).
    void Forget();

private:
    const void* m_key;
    std::unique_lock<std::mutex> m_lock;
    LockState* m_state;
};

}  // namespace qm::locks
