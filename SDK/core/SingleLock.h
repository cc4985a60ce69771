#pragma once
// Holds a synchronisation object for a scope: taken at construction when
// asked for, given back by Unlock or at the latest by the destructor.
#include "SDK/core/SyncObject.h"

class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE)
        : m_pObject(object), m_hObject(object != nullptr ? object->m_hObject : nullptr) {
        if (initialLock && m_pObject != nullptr) Lock();
    }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    ~CSingleLock() { Unlock(); }

    BOOL Lock(DWORD timeout = INFINITE) {
        m_bAcquired = m_pObject->Lock(timeout);
        return m_bAcquired;
    }
    // TRUE when the object is no longer held.
    BOOL Unlock() {
        if (m_bAcquired) m_bAcquired = !m_pObject->Unlock();
        return !m_bAcquired;
    }
    BOOL IsLocked() const { return m_bAcquired; }

private:
    CSyncObject* m_pObject;
    HANDLE m_hObject;
    BOOL m_bAcquired = FALSE;
};
