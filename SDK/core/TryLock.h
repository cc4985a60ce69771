#pragma once
// A scoped try-lock over a critical section: one attempt, never a wait. The
// section is left on destruction only when the attempt entered it; the owner
// thread may enter again (the section is re-entrant).
#include "platform/base/Synchronization.h"

class CTryLock {
public:
    explicit CTryLock(CRITICAL_SECTION& section) : m_section(section) {}
    ~CTryLock() {
        if (m_locked) LeaveCriticalSection(&m_section);
    }
    CTryLock(const CTryLock&) = delete;
    CTryLock& operator=(const CTryLock&) = delete;

    bool TryLock() {
        if (!m_locked) m_locked = TryEnterCriticalSection(&m_section) != FALSE;
        return m_locked;
    }
    bool IsLocked() const { return m_locked; }

private:
    CRITICAL_SECTION& m_section;
    bool m_locked = false;
};
