#include "platform/base/kernel/HandOffWatch.h"

#include <algorithm>
#include <atomic>

#include "platform/base/kernel/ThreadPresence.h"

namespace qm {

using Clock = std::chrono::steady_clock;

namespace {

// How long a thread of another process may hold the hand-off before it is
// passed over: it was woken, and takes what it was handed at once when it
// runs.
constexpr std::chrono::milliseconds kLease{50};
// How often a waiting thread looks again at what another process holds, in
// case the process that watches it for all cannot run either.
constexpr std::chrono::seconds kBackstop{1};
// How long a watcher stays after its process's last wait: a program that
// waits again and again keeps one.
constexpr std::chrono::seconds kLinger{1};
// How long a watcher waits for the guard before it looks whether to stop.
constexpr std::chrono::milliseconds kGuardPatience{100};
// How long what was found of the watching process holds: it is looked at
// in /proc, not at every hand-off.
constexpr std::chrono::milliseconds kWatchLook{10};

}  // namespace

HandOffWatch::HandOffWatch(named::SharedFile& file) : m_file(file) {}

HandOffWatch::~HandOffWatch() {
    if (m_watcher) m_watcher->Stop();
}

bool HandOffWatch::Change(Waitable& object, named::StateChange change) {
    const bool done = m_file.UpdateFor(object, [&](named::State& s) {
        change(s);
        m_elsewhere = HeldElsewhere(s);
    });
    if (done) Watch();
    return done;
}

void HandOffWatch::Settle(named::State& s) {
    for (;;) {
        if (SettleOwner(s)) continue;
        const std::optional<int> handed = m_file.Handed(s);
        if (!handed || m_file.IsOwn(*handed)) {
            m_pending.reset();
            return;
        }
        if (!m_file.Live(*handed)) {
            m_file.Free(*handed);  // it ended holding the hand-off
            if (HandsToOne()) HandOnFrom(s);
            continue;
        }
        if (!HandsToOne() || !RanOut(s.signals, m_file.At(*handed).ticket)) return;
        // Woken and not taken in time: its process does not run. It is
        // handed the next one once it has looked.
        m_file.Lapse(*handed);
        m_pending.reset();
        HandOnFrom(s);
    }
}

bool HandOffWatch::RanOut(uint32_t signal, uint32_t ticket) {
    const Clock::time_point now = Clock::now();
    if (!m_pending || m_pending->signal != signal || m_pending->ticket != ticket) {
        m_pending = Pending{signal, ticket, now};
        return false;
    }
    return now - m_pending->since >= kLease;
}

// A hand-off is passed over by the watching process's watcher; this
// process's own, when it watches, is poked by Change. Otherwise a thread
// of another process is woken too, which passes it over in time, when the
// watching process may be stopped with the thread handed it, or cannot run.
void HandOffWatch::AfterGrant(named::State& s, int handed) {
    const uint64_t process = m_file.At(handed).process;
    if (s.sentinel == 0 || s.sentinel == process) {
        m_file.WakeNextElsewhere(s, handed, 0);
    } else if (s.sentinel != named::ProcessToken() && WatchStuck(s)) {
        m_file.WakeNextElsewhere(s, handed, s.sentinel);
    }
}

// A watch nobody holds any more is stuck as well: its process ended, and
// the next watcher has not said so yet.
bool HandOffWatch::WatchStuck(const named::State& s) {
    const Clock::time_point now = Clock::now();
    if (s.sentinelThread != m_judgedWatch || now - m_watchJudgedAt >= kWatchLook) {
        m_judgedWatch = s.sentinelThread;
        m_watchJudgedAt = now;
        m_watchStuck = s.sentinelThread != 0 &&
                       (!m_file.WatchHeldElsewhere() ||
                        presence::CanRun(s.sentinelNamespace, s.sentinelThread) == presence::Runs::No);
    }
    return m_watchStuck;
}

void HandOffWatch::Waiting(DWORD threadId) {
    if (std::find(m_waiting.begin(), m_waiting.end(), threadId) == m_waiting.end()) m_waiting.push_back(threadId);
    m_lastWait = Clock::now();
}

void HandOffWatch::NotWaiting(DWORD threadId) { std::erase(m_waiting, threadId); }

// A hand-off elsewhere not taken in time is passed over by whoever looks
// first: the watcher, or a waiting thread woken to stand in for it.
// A thread that waits while another thread of its process holds the
// object looks now and then too: what its process lets go may be handed to
// a process that cannot run.
std::optional<Clock::time_point> HandOffWatch::LookAgain() const {
    if (m_pending) return m_pending->since + kLease;
    if (m_elsewhere || HeldHere()) return Clock::now() + kBackstop;
    return std::nullopt;
}

bool HandOffWatch::WatcherFailed() const { return m_pollOwner || (m_watcher && m_watcher->Failed()); }

void HandOffWatch::ForgetAfterFork() {
    m_waiting.clear();
    m_elsewhere = false;
    m_pending.reset();
    m_pollOwner = false;
    m_watchNoted = false;
    m_judgedWatch = 0;
    // Kept until a new one is needed or the object goes: nothing may be
    // freed here.
    if (m_watcher) m_watcher->Forget();
}

void HandOffWatch::StopWatching() {
    if (m_watcher) m_watcher->Stop();
    m_pending.reset();
    m_waiting.clear();
    m_elsewhere = false;
}

bool HandOffWatch::HeldElsewhere(named::State& s) {
    if (HeldHere()) return false;
    if (const std::optional<int> handed = m_file.Handed(s)) return HandsToOne() && !m_file.IsOwn(*handed);
    return OwnerElsewhere(s).has_value();
}

// A watcher that waits for another process, or sleeps until a hand-off's
// time has run out, wakes by itself when it must; one that sleeps with
// nothing to watch is woken once the object is held elsewhere.
void HandOffWatch::Watch() {
    if (m_watcher && m_watcher->Running()) {
        if (m_elsewhere && m_watcherIdle) {
            m_watcherIdle = false;
            m_watcher->Poke();
        }
        return;
    }
    m_watcherIdle = false;
    if (!m_elsewhere || m_waiting.empty() || m_pollOwner || m_file.Detached()) return;
    m_watchNoted = false;
    m_watcher = LockWatcher::Start(m_file.OpenAgain(), [weak = Watched()](bool holding) {
        const auto watched = weak.lock();
        if (watched) return watched->WatchPlan(holding);
        LockWatcher::Plan end;
        end.kind = LockWatcher::Plan::Kind::End;
        return end;
    });
    if (!m_watcher) m_pollOwner = true;
}

LockWatcher::Plan HandOffWatch::WatchPlan(bool holding) {
    LockWatcher::Plan plan;
    bool looked = false;
    {
        auto lock = kernel::LockWaits();
        m_watcherIdle = false;
        // The first look that holds the watch says so in the file (under
        // the guard); the others may go on without it.
        if (holding && m_watchNoted && WatchOn(plan)) return plan;
        looked = m_file.Update([&](named::State& s) { plan = NextWatch(s, holding); });
        if (looked) kernel::SatisfyWaiters();
    }
    if (looked) return plan;
    // A process is inside the guard: the watcher looks again once it has
    // come out, or after a while.
    const Clock::time_point until = Clock::now() + kGuardPatience;
    m_file.AwaitGuard(&until);
    plan.until = Clock::now();
    return plan;
}

// Most looks find the object held by another process that lives: the watch
// goes on with that owner's end, without the guard (a ticket read as the
// owner's and still held is still the owner's: tickets are never given
// twice, and an owner's is let go when it lets the object go).
bool HandOffWatch::WatchOn(LockWatcher::Plan& plan) {
    named::State& s = m_file.Shared();
    if (m_waiting.empty() || HeldHere() || m_file.Detached()) return false;
    if (const std::optional<uint32_t> owner = OwnerElsewhere(s)) {
        if (!m_file.TicketLive(*owner)) return false;
        plan.kind = LockWatcher::Plan::Kind::AwaitFree;
        plan.byte = named::SharedFile::TicketByte(*owner);
        return true;
    }
    // Handed to a thread of another process that lives, and not for too
    // long yet: the watcher looks again when its time has run out (by then
    // it has mostly taken it).
    const std::optional<int> handed = m_file.HandedNow();
    if (!handed || m_file.IsOwn(*handed)) return false;
    const uint32_t ticket = m_file.TicketNow(*handed);
    if (!m_file.TicketLive(ticket) || RanOut(std::atomic_ref<uint32_t>(s.signals).load(), ticket)) return false;
    plan.until = m_pending->since + kLease;
    return true;
}

// The watch is held by one process's watcher, which watches for all: an
// owner's ticket (its release or its end), or a thread of another process
// handed what the object hands, looked at again when its time has run out
// (it has taken it by then, or is passed over; one that ended is seen
// then). Nothing needs watching while this process holds the object: the
// other processes' watchers, in line for the watch, see this one's end.
LockWatcher::Plan HandOffWatch::NextWatch(named::State& s, bool holding) {
    using Kind = LockWatcher::Plan::Kind;
    LockWatcher::Plan plan;
    Settle(s);
    m_elsewhere = HeldElsewhere(s);
    const Clock::time_point now = Clock::now();
    const Clock::time_point lingerEnd = m_lastWait + kLinger;
    const bool waiting = !m_waiting.empty();
    const uint64_t self = named::ProcessToken();
    const auto end = [&] {
        // A watcher that decided to end is no longer this object's: one
        // needed again is started anew.
        if (holding && s.sentinel == self) {
            s.sentinel = 0;
            s.sentinelNamespace = 0;
            s.sentinelThread = 0;
        }
        m_watcher.reset();
        m_watchNoted = false;
        plan.kind = Kind::End;
        return plan;
    };
    if ((!waiting && now >= lingerEnd) || m_file.Detached()) return end();
    if (!holding) {
        if (!waiting) {
            m_watcherIdle = true;
            plan.until = lingerEnd;
            return plan;
        }
        plan.kind = Kind::Hold;
        plan.byte = named::SharedFile::WatchByte();
        return plan;
    }
    // The watcher's own thread: the one that must run to pass others over.
    s.sentinel = self;
    s.sentinelNamespace = presence::OwnNamespace();
    s.sentinelThread = presence::OwnThread();
    m_watchNoted = true;
    if (!HeldHere()) {
        if (const std::optional<uint32_t> owner = OwnerElsewhere(s)) {
            plan.kind = Kind::AwaitFree;
            plan.byte = named::SharedFile::TicketByte(*owner);
            return plan;
        }
        if (m_pending) {
            plan.until = m_pending->since + kLease;
            return plan;
        }
    }
    m_watcherIdle = true;
    plan.until = waiting ? now + kBackstop : lingerEnd;
    return plan;
}

}  // namespace qm
