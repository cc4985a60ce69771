// The thread registry and quiescence: which platform threads are blocked, and
// the parker each thread sleeps on.
#include "platform/base/kernel/ThreadRegistry.h"

#include <atomic>
#include <unordered_map>
#include <vector>

#include "platform/base/Quiescence.h"
#include "platform/base/kernel/ClockInternal.h"
#include "platform/base/kernel/KernelInternal.h"

namespace qm::threads {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<ThreadRecord>> threads;
    std::atomic<DWORD> nextId{1};
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // outlives every thread's exit
    return *registry;
}

std::shared_ptr<ThreadRecord> NewRecord(bool blocked) {
    Registry& r = TheRegistry();
    auto record = std::make_shared<ThreadRecord>();
    record->id = r.nextId.fetch_add(1);
    record->blocked = blocked;
    std::lock_guard lock(r.mutex);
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

void Kick(ThreadRecord& record) {
    std::lock_guard lock(record.parkMutex);
    record.kicked = true;
    record.parkCv.notify_all();
}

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
    ThreadRecord& self = Current();
    std::unique_lock lock(self.parkMutex);
    const bool capped = cap.has_value();
    const auto capEnd = std::chrono::steady_clock::now() + cap.value_or(std::chrono::nanoseconds(0));
    for (;;) {
        if (self.kicked) {
            self.kicked = false;
            return true;
        }
        auto wait = clock::internal::RealWaitFor(deadline);
        if (wait.kind == clock::internal::RealWait::Expired) return false;
        if (capped && (wait.kind == clock::internal::RealWait::Forever || capEnd < wait.until)) {
            if (self.parkCv.wait_until(lock, capEnd) == std::cv_status::timeout && !self.kicked)
                return !deadline.HasPassed();
        } else if (wait.kind == clock::internal::RealWait::Forever) {
            self.parkCv.wait(lock);
        } else {
            self.parkCv.wait_until(lock, wait.until);
        }
    }
}

}  // namespace qm::threads

namespace qm {

BlockedScope::BlockedScope(clock::Deadline deadline) : m_deadline(deadline) { Rearm(); }

BlockedScope::~BlockedScope() {
    threads::ThreadRecord& self = threads::Current();
    std::lock_guard lock(threads::TheRegistry().mutex);
    self.blocked = false;
    self.deadline = clock::Deadline::Never();
}

void BlockedScope::Rearm() {
    threads::ThreadRecord& self = threads::Current();
    std::lock_guard lock(threads::TheRegistry().mutex);
    self.blocked = true;
    self.deadline = m_deadline;
}

namespace quiescence {

DWORD RegisterCurrentThread() { return threads::Current().id; }

bool IsQuiescent() {
    DWORD self = threads::Current().id;
    auto& r = threads::TheRegistry();
    std::lock_guard lock(r.mutex);
    int64_t now = clock::NowNs();
    for (auto& [id, record] : r.threads) {
        if (id == self) continue;
        if (!record->blocked) return false;
        if (!record->deadline.IsNever() && record->deadline.ns <= now) return false;
    }
    return true;
}

std::optional<clock::Deadline> NextDeadline() {
    DWORD self = threads::Current().id;
    auto& r = threads::TheRegistry();
    std::lock_guard lock(r.mutex);
    std::optional<clock::Deadline> next;
    for (auto& [id, record] : r.threads) {
        if (id == self || !record->blocked || record->deadline.IsNever()) continue;
        if (!next || record->deadline.ns < next->ns) next = record->deadline;
    }
    return next;
}

void WakeThread(DWORD threadId) {
    auto& r = threads::TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.threads.find(threadId);
    if (it == r.threads.end()) return;
    it->second->blocked = false;
    it->second->deadline = clock::Deadline::Never();
    threads::Kick(*it->second);
}

bool Park(clock::Deadline deadline) { return threads::Park(deadline, std::nullopt); }

}  // namespace quiescence
}  // namespace qm
