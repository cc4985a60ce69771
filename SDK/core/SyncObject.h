#pragma once
// A synchronisation object over one waitable handle. Lock waits on the
// handle; the handle (when set) is closed with the object.
#include "SDK/core/SdkObject.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"

class CSyncObject : public CObject {
public:
    CSyncObject() = default;
    ~CSyncObject() override {
        if (m_hObject != nullptr) {
            CloseHandle(m_hObject);
            m_hObject = nullptr;
        }
    }

    virtual BOOL Lock(DWORD timeout = INFINITE) { return WaitForSingleObject(m_hObject, timeout) == WAIT_OBJECT_0; }
    virtual BOOL Unlock(LONG /*count*/, LONG* /*previousCount*/ = nullptr) { return TRUE; }
    virtual BOOL Unlock() = 0;

    HANDLE m_hObject = nullptr;
};
