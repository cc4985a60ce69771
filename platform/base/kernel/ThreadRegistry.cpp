// The thread registry and quiescence: which platform threads are blocked, and
// the parker each thread sleeps on.
#include "platform/base/kernel/ThreadRegistry.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/Quiescence.h"
#include "platform/base/kernel/ClockInternal.h"
#include "platform/base/kernel/ForkLocks.h"
#include "platform/base/kernel/Futex.h"
#include "platform/base/kernel/KernelInternal.h"

namespace qm::threads {
namespace {

// A thread marks itself blocked, or running on at its deadline, without the
// lock: a wait costs no global lock. Only a wake makes one thread runnable
// by another, and wakes take the lock, so a look at all the threads under it
// never sees a thread's wake missing while its waker's later block is seen.
struct Registry {
    std::mutex mutex;  // guards the map, and orders wakes against IsQuiescent
    std::unordered_map<DWORD, std::shared_ptr<ThreadRecord>> threads;
    std::atomic<DWORD> nextId{1};
};

Registry& TheRegistry() {
    static Registry* registry = [] {
        auto* r = new Registry;  // outlives every thread's exit
        forklocks::Register(forklocks::Rank::Threads, r->mutex);
        return r;
    }();
    return *registry;
}

// Made when the library is loaded: a child of fork() must not find it half made.
[[maybe_unused]] const bool g_registryMade = (TheRegistry(), true);

std::shared_ptr<ThreadRecord> NewRecord(bool blocked) {
    Registry& r = TheRegistry();
    auto record = std::make_shared<ThreadRecord>();
    record->id = r.nextId.fetch_add(1);
    std::lock_guard lock(r.mutex);
    record->blockedUntil = blocked ? clock::Deadline::kNever : ThreadRecord::kRunning;
    r.threads.emplace(record->id, record);
    return record;
}

void Unregister(DWORD id) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.threads.erase(id);
}

// The calling thread's membership; leaving at thread exit.
struct Membership {
    std::shared_ptr<ThreadRecord> record;
    bool exited = false;
    ~Membership() { ExitCurrent(0); }
};
thread_local Membership t_membership;

// Under the registry lock, which keeps the park word where it is. Only a
// thread asleep in Park costs a system call to wake.
void Kick(ThreadRecord& record) { futex::Kick(*record.park, record.parkShared); }

}  // namespace

ThreadRecord& Current() {
    Membership& m = t_membership;
    if (!m.record) {
        if (m.exited) {
            // Platform calls from destructors that run after the thread left:
            // give them a record that nobody counts.
            m.record = std::make_shared<ThreadRecord>();
            m.record->id = TheRegistry().nextId.fetch_add(1);
        } else {
            m.record = NewRecord(false);
        }
    }
    return *m.record;
}

std::shared_ptr<ThreadRecord> Reserve(bool blocked) { return NewRecord(blocked); }

void Adopt(std::shared_ptr<ThreadRecord> record) { t_membership.record = std::move(record); }

void Discard(const std::shared_ptr<ThreadRecord>& record) { Unregister(record->id); }

namespace {
std::mutex g_endHooksMutex;
[[maybe_unused]] const bool g_endHooksForkSafe =
    (forklocks::Register(forklocks::Rank::EndHooks, g_endHooksMutex), true);
std::vector<void (*)()> g_endHooks;
}  // namespace

void AtThreadEnd(void (*hook)()) {
    std::lock_guard lock(g_endHooksMutex);
    g_endHooks.push_back(hook);
}

void ExitCurrent(DWORD exitCode) {
    Membership& m = t_membership;
    if (m.exited || !m.record) {
        m.exited = true;
        return;
    }
    std::vector<void (*)()> hooks;
    {
        std::lock_guard lock(g_endHooksMutex);
        hooks = g_endHooks;
    }
    for (auto hook : hooks) hook();
    kernel::internal::AbandonMutexesOf(m.record->id);
    Unregister(m.record->id);
    m.exited = true;
    kernel::internal::SignalThreadEnd(*m.record, exitCode);
}

void KickAll() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (auto& [id, record] : r.threads) Kick(*record);
}

bool Park(clock::Deadline deadline, std::optional<std::chrono::nanoseconds> cap) {
    using futex::kParkAsleep, futex::kParkEmpty, futex::kParkKicked;
    ThreadRecord& self = Current();
    std::atomic<int32_t>& word = *self.park;  // only this thread moves it, and not while parked
    const bool capped = cap.has_value();
    const auto capEnd = capped ? std::chrono::steady_clock::now() + *cap : std::chrono::steady_clock::time_point{};
    for (;;) {
        int32_t kicked = kParkKicked;
        if (word.compare_exchange_strong(kicked, kParkEmpty)) return true;
        auto wait = clock::internal::RealWaitFor(deadline);
        if (wait.kind == clock::internal::RealWait::Expired) return false;
        const bool toCap = capped && (wait.kind == clock::internal::RealWait::Forever || capEnd < wait.until);
        const std::chrono::steady_clock::time_point* until = toCap ? &capEnd
                                                             : wait.kind == clock::internal::RealWait::Forever
                                                                 ? nullptr
                                                                 : &wait.until;
        // A kick between the check above and here leaves the word kicked:
        // the sleep is not entered and the next round takes the kick.
        int32_t empty = kParkEmpty;
        if (!word.compare_exchange_strong(empty, kParkAsleep)) continue;
        const bool beforeUntil = futex::Wait(word, kParkAsleep, self.parkShared, until);
        int32_t asleep = kParkAsleep;
        const bool woken = !word.compare_exchange_strong(asleep, kParkEmpty);
        if (toCap && !beforeUntil && !woken) return !deadline.HasPassed();
    }
}

void MoveParkWord(std::atomic<int32_t>* shared) {
    ThreadRecord& self = Current();
    std::atomic<int32_t>* to = shared ? shared : &self.ownPark;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (to == self.park) return;
    to->store(self.park->exchange(futex::kParkEmpty) == futex::kParkKicked ? futex::kParkKicked
                                                                             : futex::kParkEmpty);
    self.park = to;
    self.parkShared = shared != nullptr;
}

}  // namespace qm::threads

namespace qm {

BlockedScope::BlockedScope(clock::Deadline deadline) : m_deadline(deadline) { Rearm(); }

BlockedScope::~BlockedScope() { threads::Current().blockedUntil = threads::ThreadRecord::kRunning; }

void BlockedScope::Rearm() { threads::Current().blockedUntil = m_deadline.ns; }

namespace quiescence {

DWORD RegisterCurrentThread() { return threads::Current().id; }

bool IsQuiescent() {
    DWORD self = threads::Current().id;
    auto& r = threads::TheRegistry();
    std::lock_guard lock(r.mutex);
    int64_t now = clock::NowNs();
    for (auto& [id, record] : r.threads) {
        if (id == self) continue;
        // Running (kRunning is below any clock time) or due.
        if (record->blockedUntil.load() <= now) return false;
    }
    return true;
}

std::optional<clock::Deadline> NextDeadline() {
    DWORD self = threads::Current().id;
    auto& r = threads::TheRegistry();
    std::lock_guard lock(r.mutex);
    std::optional<clock::Deadline> next;
    for (auto& [id, record] : r.threads) {
        const int64_t until = record->blockedUntil.load();
        if (id == self || until == threads::ThreadRecord::kRunning || until == clock::Deadline::kNever) continue;
        if (!next || until < next->ns) next = clock::Deadline::At(until);
    }
    return next;
}

void WakeThread(DWORD threadId) {
    auto& r = threads::TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.threads.find(threadId);
    if (it == r.threads.end()) return;
    it->second->blockedUntil = threads::ThreadRecord::kRunning;
    threads::Kick(*it->second);
}

bool Park(clock::Deadline deadline) { return threads::Park(deadline, std::nullopt); }

}  // namespace quiescence
}  // namespace qm
