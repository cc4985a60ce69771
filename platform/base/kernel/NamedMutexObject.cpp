#include "platform/base/kernel/NamedMutexObject.h"

#include <algorithm>
#include <atomic>


namespace qm {

using named::kAbandoned;
using named::kTaken;

NamedMutexObject::NamedMutexObject(std::unique_ptr<named::SharedFile> file)
    : NamedKernelObject(std::move(file)) {
    m_file->OnFork([this] {
        ForgetOwner();
        m_locked = false;
        m_wasHeld = false;
        // So is the hold of an owner thread of the parent: nothing may be
        // freed here.
        ForgetAfterFork();
    });
}

NamedMutexObject::~NamedMutexObject() { m_file->OnFork(nullptr); }

// Its owner's process ended holding it: abandoned, handed on once.
bool NamedMutexObject::SettleOwner(named::State& s) {
    if (s.held != kTaken || m_locked || m_file->TicketLive(s.ownerTicket)) return false;
    s.held = kAbandoned;
    ++s.signals;
    HandOn(s);
    return true;
}

// Read as it is now: the watch looks without the guard too.
std::optional<uint32_t> NamedMutexObject::OwnerElsewhere(named::State& s) {
    if (m_locked || std::atomic_ref<uint8_t>(s.held).load() != kTaken) return std::nullopt;
    return std::atomic_ref<uint32_t>(s.ownerTicket).load();
}

void NamedMutexObject::HandOn(named::State& s) {
    if (const std::optional<int> handed = m_file->GrantFirst(s)) AfterGrant(s, *handed);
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

void NamedMutexObject::Relinquish(named::State& s, bool fresh) {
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
        Relinquish(s, true);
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

// A wait for all that took the mutex but not its other objects.
void NamedMutexObject::CancelReservation() {
    if (!m_locked || m_owner != 0) return;
    Change([&](named::State& s) {
        s.held = m_wasHeld ? kAbandoned : 0;
        m_file->PassOver(s, m_takenFor);
        Relinquish(s, false);
    });
}

}  // namespace qm
