#pragma once
// The root of every COM class: its reference count and its lock, and the
// hooks run after construction (FinalConstruct) and before destruction
// (FinalRelease).
#include "platform/atl/ComMap.h"
#include "platform/atl/ThreadModel.h"

class CComObjectRootBase {
public:
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    // The creator's argument (the "outer object" slot); unused by default.
    void SetVoid(void*) {}

    LONG m_dwRef = 0;
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
public:
    using _ThreadModel = ThreadModel;

    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
    // Held by the creator around FinalConstruct, so that references taken and
    // dropped there do not destroy the object.
    void InternalFinalConstructAddRef() { InternalAddRef(); }
    void InternalFinalConstructRelease() { InternalRelease(); }

    void Lock() { m_critsec.Lock(); }
    void Unlock() { m_critsec.Unlock(); }

    typename ThreadModel::AutoCriticalSection m_critsec;
};

using CComObjectRoot = CComObjectRootEx<CComObjectThreadModel>;
using CComObjectLock = CComObjectLockT<CComObjectRootEx<CComMultiThreadModel>>;
