#include "platform/base/kernel/NamedMutexObject.h"

namespace qm {

using named::kAbandoned;
using named::kTaken;

NamedMutexObject::NamedMutexObject(std::unique_ptr<named::SharedFile> file) : m_file(std::move(file)) {
    m_file->OnFork([this] {
        ForgetOwner();
        m_locked = false;
        m_wasHeld = false;
        m_waiting = 0;
        m_pollOwner = false;
        // Kept until a new one is needed or the object goes: nothing may
        // be freed here.
        if (m_watcher) m_watcher->Forget();
    });
}

NamedMutexObject::~NamedMutexObject() {
    m_file->OnFork(nullptr);
    if (m_watcher) m_watcher->Stop();
}

void NamedMutexObject::Change(const std::function<void(named::State&)>& change) {
    bool elsewhere = false;
    m_file->Update([&](named::State& s) {
        change(s);
        elsewhere = HeldElsewhere(s);
    });
    Watch(elsewhere);
}

bool NamedMutexObject::CanTake(DWORD threadId) {
    if (m_locked) return true;
    Change([&](named::State& s) {
        const std::optional<int> grantee = m_file->Grantee(s);
        if ((grantee && !m_file->IsThreads(*grantee, threadId)) || !m_file->TakeOwnership()) return;
        m_locked = true;
        m_wasHeld = s.held != 0;
        m_takenFor = threadId;
        // Marked at once, so that other processes' watchers see an owner.
        s.held = kTaken;
        if (grantee) m_file->Keep(threadId);
    });
    return m_locked;
}

bool NamedMutexObject::CouldTake(DWORD threadId) {
    if (m_locked) return true;
    bool may = false;
    m_file->Update([&](named::State& s) {
        const std::optional<int> grantee = m_file->Grantee(s);
        may = (!grantee || m_file->IsThreads(*grantee, threadId)) && m_file->OwnershipFree();
    });
    return may;
}

bool NamedMutexObject::Take() { return m_wasHeld; }

void NamedMutexObject::LetGo(named::State& s, bool fresh) {
    m_file->GiveOwnership();
    m_locked = false;
    if (fresh) ++s.signals;
    m_file->GrantFirst(s);
    m_file->Announce(s);
}

void NamedMutexObject::Give(bool abandoned) {
    Change([&](named::State& s) {
        s.held = abandoned ? kAbandoned : 0;
        LetGo(s, true);
    });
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

void NamedMutexObject::BeginWait(DWORD threadId, bool waitAll) {
    ++m_waiting;
    Change([&](named::State& s) { m_file->Enter(s, threadId, waitAll); });
}

// A hand-off to a wait that ended otherwise (another object, the time-out)
// goes on to the next in line. The last waiter of this process ends the
// watcher, which is then not woken for nothing first.
void NamedMutexObject::EndWait(DWORD threadId) {
    --m_waiting;
    Change([&](named::State& s) {
        const bool handed = m_file->Granted(threadId);
        m_file->Leave(s, threadId);
        if (!handed) return;
        m_file->GrantFirst(s);
        m_file->Announce(s);
    });
    if (m_waiting > 0) return;
    if (m_watcher) m_watcher->Stop();
    m_watcher.reset();
    m_pollOwner = false;
}

void NamedMutexObject::LookedInVain(DWORD threadId) {
    Change([&](named::State& s) {
        if (!m_file->HandOn(s, threadId)) return;
        m_file->GrantFirst(s);
        m_file->Announce(s);
    });
}

bool NamedMutexObject::NeedsPolling() const {
    return m_file->LooksInSteps() || m_pollOwner || (m_watcher && m_watcher->Failed());
}

bool NamedMutexObject::HeldElsewhere(named::State& s) {
    if (m_locked) return false;
    if (const std::optional<int> grantee = m_file->Grantee(s)) return !m_file->IsOwn(*grantee);
    return s.held == kTaken && !m_file->OwnershipFree();
}

// Only a hold elsewhere needs watching: a watcher that waits for one finds
// for itself when it has gone, and one asleep is woken for a new one.
void NamedMutexObject::Watch(bool elsewhere) {
    if (!elsewhere || m_waiting == 0 || m_pollOwner) return;
    if (m_watcher && !m_watcher->Forgotten()) {
        m_watcher->Poke();
        return;
    }
    m_watcher = LockWatcher::Start(m_file->OpenAgain(), [weak = weak_from_this()]() -> std::optional<off_t> {
        const auto mutex = weak.lock();
        return mutex ? mutex->WatchFor() : std::nullopt;
    });
    if (!m_watcher) m_pollOwner = true;
}

std::optional<off_t> NamedMutexObject::WatchFor() {
    if (m_waiting == 0 || m_locked) return std::nullopt;
    std::optional<off_t> byte;
    m_file->Update([&](named::State& s) {
        for (;;) {
            if (const std::optional<int> grantee = m_file->Grantee(s)) {
                if (!m_file->IsOwn(*grantee)) byte = m_file->WaiterByte(*grantee);
                return;
            }
            if (s.held != kTaken) return;  // free: handed to nobody while nobody waits
            if (!m_file->OwnershipFree()) {
                byte = named::SharedFile::OwnerByte();
                return;
            }
            // Its owner's process ended holding it: abandoned, handed on once.
            s.held = kAbandoned;
            ++s.signals;
            const bool handed = m_file->GrantFirst(s);
            m_file->Announce(s);
            if (!handed) return;
        }
    });
    return byte;
}

}  // namespace qm
