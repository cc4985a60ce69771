#include "platform/base/kernel/LockTable.h"

#include <functional>
#include <unordered_map>

#include "platform/base/Quiescence.h"
#include "platform/base/kernel/ForkLocks.h"
#include "platform/base/kernel/ThreadRegistry.h"

namespace qm::locks {
namespace {

struct Stripe {
    std::mutex mutex;
    std::unordered_map<const void*, LockState> locks;
};

constexpr size_t kStripes = 31;

Stripe& StripeFor(const void* key) {
    static Stripe* stripes = [] {
        auto* s = new Stripe[kStripes];  // locks are used during exit too
        for (size_t i = 0; i < kStripes; ++i) forklocks::Register(forklocks::Rank::LockStripes, s[i].mutex);
        return s;
    }();
    return stripes[std::hash<const void*>{}(key) % kStripes];
}

// Made when the library is loaded: a child of fork() must not find it half made.
[[maybe_unused]] const bool g_stripesMade = (StripeFor(nullptr), true);

}  // namespace

LockedState::LockedState(const void* key) : m_key(key), m_lock(StripeFor(key).mutex) {
    m_state = &StripeFor(key).locks[key];
}

LockedState::~LockedState() {
    if (m_state && m_state->Idle()) StripeFor(m_key).locks.erase(m_key);
}

void LockedState::WaitForGrant(bool shared) {
    Waiter self{threads::Current().id, shared};
    m_state->waiters.push_back(&self);
    BlockedScope blocked;
    for (;;) {
        m_lock.unlock();
        quiescence::Park(clock::Deadline::Never());
        m_lock.lock();
        // The entry cannot have gone: it is not idle while we wait in it.
        m_state = &StripeFor(m_key).locks[m_key];
        if (self.granted) return;
        blocked.Rearm();
    }
}

void LockedState::GrantNext() {
    auto& waiters = m_state->waiters;
    while (!waiters.empty()) {
        Waiter* next = waiters.front();
        if (!next->shared) {
            if (m_state->readers > 0) return;
            waiters.pop_front();
            m_state->owner = next->threadId;
            m_state->recursion = 1;
            next->granted = true;
            quiescence::WakeThread(next->threadId);
            return;
        }
        waiters.pop_front();
        ++m_state->readers;
        next->granted = true;
        quiescence::WakeThread(next->threadId);
    }
}

void LockedState::Forget() {
    if (!m_state->waiters.empty()) return;  // still in use: leave it
    StripeFor(m_key).locks.erase(m_key);
    m_state = nullptr;
}

}  // namespace qm::locks
