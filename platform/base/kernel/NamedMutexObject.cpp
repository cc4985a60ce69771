#include "platform/base/kernel/NamedMutexObject.h"

#include <unistd.h>

#include "platform/base/kernel/ProcessWatch.h"

namespace qm {

bool NamedMutexObject::CanTake() {
    if (!m_locked) m_locked = m_file->TryLockOwnership();
    if (!m_locked && m_waiting > 0) WatchOwner();
    return m_locked;
}

bool NamedMutexObject::Take() {
    bool abandoned = false;
    m_file->Update([&](named::State& s) {
        abandoned = s.held != 0;
        s.held = 1;
        s.owner = getpid();
        // Waiters that saw no owner look again, to watch this one.
        m_file->Announce(s);
    });
    m_pollOwner = false;
    return abandoned;
}

// The lock is let go before the sequence moves on: a waiter woken by it
// finds the mutex free.
void NamedMutexObject::Give(bool abandoned) {
    m_file->Update([&](named::State& s) {
        if (!abandoned) s.held = 0;
        s.owner = 0;
        m_file->UnlockOwnership();
        m_file->Announce(s);
    });
    m_locked = false;
}

void NamedMutexObject::CancelReservation() {
    if (!m_locked || m_owner != 0) return;
    m_file->Update([&](named::State& s) {
        m_file->UnlockOwnership();
        m_file->Announce(s);
    });
    m_locked = false;
}

void NamedMutexObject::BeginWait(DWORD, bool) {
    ++m_waiting;
    if (!m_locked) WatchOwner();
}

void NamedMutexObject::EndWait(DWORD) {
    if (--m_waiting == 0) m_pollOwner = false;
}

void NamedMutexObject::WatchOwner() {
    const int32_t owner = m_file->Read().owner;
    // No owner yet: a taker between its lock and its mark, whose mark or
    // release moves the sequence on.
    if (owner == 0 || owner == getpid()) return;
    switch (kernel::LookAgainWhenEnded(owner)) {
        case kernel::ProcessWatch::Watching:
            return;
        case kernel::ProcessWatch::Ended:
            // Ended before it could be watched: the next look finds its lock
            // free, unless a process it forked still holds the file open.
        case kernel::ProcessWatch::Unsupported:
            m_pollOwner = true;
            return;
    }
}

}  // namespace qm
