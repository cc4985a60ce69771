#pragma once
// A critical section as a synchronisation object: Lock enters it whatever
// the time-out (it is re-entrant for its owner thread).
#include "SDK/core/SyncObject.h"

class CCriticalSection : public CSyncObject {
public:
    CCriticalSection() { InitializeCriticalSection(&m_sect); }
    ~CCriticalSection() override { DeleteCriticalSection(&m_sect); }

    BOOL Lock(DWORD /*timeout*/ = INFINITE) override {
        EnterCriticalSection(&m_sect);
        return TRUE;
    }
    using CSyncObject::Unlock;
    BOOL Unlock() override {
        LeaveCriticalSection(&m_sect);
        return TRUE;
    }

private:
    CRITICAL_SECTION m_sect;
};
