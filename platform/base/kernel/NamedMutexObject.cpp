#include "platform/base/kernel/NamedMutexObject.h"

#include <algorithm>
#include <atomic>

#include "platform/base/kernel/KernelInternal.h"

namespace qm {

using named::kAbandoned;
using named::kTaken;
using Clock = std::chrono::steady_clock;

namespace {

// How long a thread of another process may hold the hand-off before it is
// passed over: it was woken, and takes the mutex at once when it runs.
constexpr std::chrono::milliseconds kLease{50};
// How often a waiting thread looks again at a mutex held elsewhere, in case
// the process that watches it for all is itself stopped.
constexpr std::chrono::seconds kBackstop{1};
// How long a watcher stays after its process's last wait: a program that
// waits again and again keeps one.
constexpr std::chrono::seconds kLinger{1};
// How long a watcher waits for the guard before it looks whether to stop.
constexpr std::chrono::milliseconds kGuardPatience{100};

}  // namespace

NamedMutexObject::NamedMutexObject(std::unique_ptr<named::SharedFile> file) : m_file(std::move(file)) {
    m_file->OnFork([this] {
        ForgetOwner();
        m_locked = false;
        m_wasHeld = false;
        m_waiting.clear();
        m_elsewhere = false;
        m_pending.reset();
        m_pollOwner = false;
        // Kept until a new one is needed or the object goes: nothing may
        // be freed here. So is the hold of an owner thread of the parent.
        if (m_watcher) m_watcher->Forget();
    });
}

NamedMutexObject::~NamedMutexObject() {
    m_file->OnFork(nullptr);
    if (m_watcher) m_watcher->Stop();
}

bool NamedMutexObject::Change(const std::function<void(named::State&)>& change) {
    const bool done = m_file->UpdateFor(*this, [&](named::State& s) {
        change(s);
        m_elsewhere = HeldElsewhere(s);
    });
    if (done) Watch();
    return done;
}

void NamedMutexObject::Settle(named::State& s) {
    for (;;) {
        if (s.held == kTaken && !m_locked && !m_file->TicketLive(s.ownerTicket)) {
            // Its owner's process ended holding it: abandoned, handed on once.
            s.held = kAbandoned;
            ++s.signals;
            HandOn(s);
            continue;
        }
        const std::optional<int> handed = m_file->Handed(s);
        if (!handed || m_file->IsOwn(*handed)) {
            m_pending.reset();
            return;
        }
        if (!m_file->Live(*handed)) {
            m_file->Free(*handed);  // it ended holding the hand-off
            HandOn(s);
            continue;
        }
        if (!RanOut(s.signals, m_file->At(*handed).ticket)) return;
        // Woken and not taken in time: its process does not run. It gets
        // the mutex again once it has looked.
        m_file->Lapse(*handed);
        m_pending.reset();
        HandOn(s);
    }
}

bool NamedMutexObject::RanOut(uint32_t signal, uint32_t ticket) {
    const Clock::time_point now = Clock::now();
    if (!m_pending || m_pending->signal != signal || m_pending->ticket != ticket) {
        m_pending = Pending{signal, ticket, now};
        return false;
    }
    return now - m_pending->since >= kLease;
}

// A hand-off to a thread of the watching process, which may be stopped with
// it, wakes a thread of another process too, which passes it over in time.
void NamedMutexObject::HandOn(named::State& s) {
    if (m_file->GrantFirst(s)) {
        const int handed = *m_file->Handed(s);
        const uint64_t process = m_file->At(handed).process;
        if (s.sentinel == 0 || s.sentinel == process) m_file->WakeNextElsewhere(s, handed);
    }
}

bool NamedMutexObject::CanTake(DWORD threadId) {
    if (m_locked) return true;
    Change([&](named::State& s) {
        Settle(s);
        const std::optional<int> handed = m_file->Handed(s);
        if ((handed && !m_file->IsThreads(*handed, threadId)) || s.held == kTaken) return;
        // A wait for any takes its place's ticket as the owner's mark; a
        // wait for all keeps its place until it has taken the others too.
        std::optional<uint32_t> ticket = m_file->Accept(threadId);
        if (!ticket) {
            ticket = m_file->TakeTicket(s);
            if (!ticket) return;
            if (handed) m_file->Keep(threadId);
        }
        m_locked = true;
        m_ticket = *ticket;
        m_wasHeld = s.held != 0;
        m_takenFor = threadId;
        s.held = kTaken;
        s.ownerTicket = *ticket;
    });
    return m_locked;
}

bool NamedMutexObject::CouldTake(DWORD threadId) {
    if (m_locked) return true;
    bool may = false;
    Change([&](named::State& s) {
        Settle(s);
        const std::optional<int> handed = m_file->Handed(s);
        may = (!handed || m_file->IsThreads(*handed, threadId)) && s.held != kTaken;
    });
    return may;
}

bool NamedMutexObject::Take() {
    m_self = m_opened.lock();
    return m_wasHeld;
}

void NamedMutexObject::LetGo(named::State& s, bool fresh) {
    m_file->DropTicket(m_ticket);
    m_locked = false;
    if (fresh) ++s.signals;
    HandOn(s);
}

// Called with the object held; whoever calls it holds a reference of its
// own, so the object outlives letting go of itself.
void NamedMutexObject::Give(bool abandoned) {
    Change([&](named::State& s) {
        s.held = abandoned ? kAbandoned : 0;
        LetGo(s, true);
    });
    if (m_self) m_given = std::move(m_self);
}

void NamedMutexObject::Given() {
    std::shared_ptr<KernelObject> given;
    {
        auto lock = kernel::LockWaits();
        given = std::move(m_given);
    }
}

// Its watcher is stopped (it holds the object in being, not open; a look
// it is making now changes nothing of the file any more).
void NamedMutexObject::Close() {
    auto lock = kernel::LockWaits();
    kernel::internal::DropEnds(*this);
    if (m_watcher) m_watcher->Stop();
    m_pending.reset();
    m_waiting.clear();
    m_elsewhere = false;
    m_file->Detach();
}

// A wait for all that took the mutex but not its other objects.
void NamedMutexObject::CancelReservation() {
    if (!m_locked || m_owner != 0) return;
    Change([&](named::State& s) {
        s.held = m_wasHeld ? kAbandoned : 0;
        m_file->PassOver(s, m_takenFor);
        LetGo(s, false);
    });
}

// Asked at every look of the waiting thread: it takes its place once, and
// comes back to it when it was passed over.
void NamedMutexObject::BeginWait(DWORD threadId, bool waitAll) {
    if (std::find(m_waiting.begin(), m_waiting.end(), threadId) == m_waiting.end()) m_waiting.push_back(threadId);
    m_lastWait = Clock::now();
    if (m_file->Entered(threadId)) return;
    Change([&](named::State& s) { m_file->Enter(s, threadId, waitAll); });
}

// A hand-off to a wait that ended otherwise (another object, the time-out)
// goes on to the next in line. The watcher stays a while, for the next wait.
void NamedMutexObject::EndWait(DWORD threadId) {
    const bool left = !m_file->Placed(threadId) || Change([&](named::State& s) {
        const bool handed = m_file->Granted(threadId);
        m_file->Leave(s, threadId);
        if (handed) HandOn(s);
    });
    if (left) std::erase(m_waiting, threadId);
}

void NamedMutexObject::LookedInVain(DWORD threadId) {
    Change([&](named::State& s) {
        if (m_file->Decline(s, threadId)) HandOn(s);
    });
}

bool NamedMutexObject::NeedsPolling() const {
    return m_file->LooksInSteps() || m_pollOwner || (m_watcher && m_watcher->Failed());
}

// A hand-off elsewhere not taken in time is passed over by whoever looks
// first: the watcher, or a waiting thread woken to stand in for it.
std::optional<Clock::time_point> NamedMutexObject::LookAgainBy(DWORD) {
    if (m_locked) return std::nullopt;
    if (m_pending) return m_pending->since + kLease;
    if (m_elsewhere) return Clock::now() + kBackstop;
    return std::nullopt;
}

bool NamedMutexObject::HeldElsewhere(named::State& s) {
    if (m_locked) return false;
    if (const std::optional<int> handed = m_file->Handed(s)) return !m_file->IsOwn(*handed);
    return s.held == kTaken;
}

// A watcher that waits for another process, or sleeps until a hand-off's
// time has run out, wakes by itself when it must; one that sleeps with
// nothing to watch is woken once the mutex is held elsewhere.
void NamedMutexObject::Watch() {
    if (m_watcher && m_watcher->Running()) {
        if (m_elsewhere && m_watcherIdle) {
            m_watcherIdle = false;
            m_watcher->Poke();
        }
        return;
    }
    m_watcherIdle = false;
    if (!m_elsewhere || m_waiting.empty() || m_pollOwner) return;
    m_watcher = LockWatcher::Start(m_file->OpenAgain(), [weak = weak_from_this()](bool holding) {
        const auto mutex = weak.lock();
        if (mutex) return mutex->WatchPlan(holding);
        LockWatcher::Plan end;
        end.kind = LockWatcher::Plan::Kind::End;
        return end;
    });
    if (!m_watcher) m_pollOwner = true;
}

LockWatcher::Plan NamedMutexObject::WatchPlan(bool holding) {
    LockWatcher::Plan plan;
    bool looked = false;
    {
        auto lock = kernel::LockWaits();
        m_watcherIdle = false;
        if (holding && WatchOn(plan)) return plan;
        looked = m_file->Update([&](named::State& s) { plan = NextWatch(s, holding); });
        if (looked) kernel::SatisfyWaiters();
    }
    if (looked) return plan;
    // A process is inside the guard: the watcher looks again once it has
    // come out, or after a while.
    const Clock::time_point until = Clock::now() + kGuardPatience;
    m_file->AwaitGuard(&until);
    plan.until = Clock::now();
    return plan;
}

// Most looks find the mutex owned by another process that lives: the watch
// goes on with that owner's end, without the guard (a ticket read as the
// owner's and still held is still the owner's: tickets are never given
// twice, and an owner's is let go when it releases).
bool NamedMutexObject::WatchOn(LockWatcher::Plan& plan) {
    named::State& s = m_file->Shared();
    if (m_waiting.empty() || m_locked) return false;
    if (std::atomic_ref<uint8_t>(s.held).load() == kTaken) {
        const uint32_t owner = std::atomic_ref<uint32_t>(s.ownerTicket).load();
        if (!m_file->TicketLive(owner)) return false;
        plan.kind = LockWatcher::Plan::Kind::AwaitFree;
        plan.byte = named::SharedFile::TicketByte(owner);
        return true;
    }
    // Handed to a thread of another process that lives, and not for too
    // long yet: the watcher looks again when its time has run out (by then
    // it has mostly taken it, and its ticket is its owner's mark).
    const std::optional<int> handed = m_file->HandedNow();
    if (!handed || m_file->IsOwn(*handed)) return false;
    const uint32_t ticket = m_file->TicketNow(*handed);
    if (!m_file->TicketLive(ticket) || RanOut(std::atomic_ref<uint32_t>(s.signals).load(), ticket)) return false;
    plan.until = m_pending->since + kLease;
    return true;
}

// The watch is held by one process's watcher, which watches the holder for
// all: the owner's ticket (its release or its end), or a thread of another
// process handed the mutex, looked at again when its time has run out (it
// has taken it by then, or is passed over; one that ended is seen then).
// Nothing needs watching while this process holds the mutex: the other
// processes' watchers, in line for the watch, see this one's end.
LockWatcher::Plan NamedMutexObject::NextWatch(named::State& s, bool holding) {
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
        if (holding && s.sentinel == self) s.sentinel = 0;
        m_watcher.reset();
        plan.kind = Kind::End;
        return plan;
    };
    if (!waiting && now >= lingerEnd) return end();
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
    s.sentinel = self;
    if (s.held == kTaken && !m_locked) {
        plan.kind = Kind::AwaitFree;
        plan.byte = named::SharedFile::TicketByte(s.ownerTicket);
        return plan;
    }
    if (s.held != kTaken && m_pending) {
        plan.until = m_pending->since + kLease;
        return plan;
    }
    m_watcherIdle = true;
    plan.until = waiting ? now + kBackstop : lingerEnd;
    return plan;
}

}  // namespace qm
