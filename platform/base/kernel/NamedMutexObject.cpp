#include "platform/base/kernel/NamedMutexObject.h"

namespace qm {

bool NamedMutexObject::CanTake() {
    if (!m_locked) m_locked = m_file->TryLockOwnership();
    return m_locked;
}

bool NamedMutexObject::Take() {
    bool abandoned = false;
    m_file->Update([&](named::State& s) {
        abandoned = s.held != 0;
        s.held = 1;
    });
    return abandoned;
}

void NamedMutexObject::Give(bool abandoned) {
    if (!abandoned) m_file->Update([](named::State& s) { s.held = 0; });
    m_file->UnlockOwnership();
    m_locked = false;
}

void NamedMutexObject::CancelReservation() {
    if (m_locked && m_owner == 0) {
        m_file->UnlockOwnership();
        m_locked = false;
    }
}

}  // namespace qm
