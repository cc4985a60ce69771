#pragma once
// Threading models of COM objects: how a reference count changes and which
// lock an object has. Every object of this system uses the multi-threaded
// model; the single-threaded one is for objects confined to one thread.
#include <mutex>

#include "platform/base/Errors.h"

class CComCriticalSection {
public:
    HRESULT Init() { return S_OK; }
    HRESULT Term() { return S_OK; }
    HRESULT Lock() {
        m_mutex.lock();
        return S_OK;
    }
    HRESULT Unlock() {
        m_mutex.unlock();
        return S_OK;
    }

private:
    std::recursive_mutex m_mutex;  // re-entrant, as a critical section
};
using CComAutoCriticalSection = CComCriticalSection;

class CComFakeCriticalSection {
public:
    HRESULT Init() { return S_OK; }
    HRESULT Term() { return S_OK; }
    HRESULT Lock() { return S_OK; }
    HRESULT Unlock() { return S_OK; }
};

struct CComMultiThreadModel {
    static ULONG Increment(LONG* p) { return ULONG(__atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST)); }
    static ULONG Decrement(LONG* p) { return ULONG(__atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST)); }
    using AutoCriticalSection = CComAutoCriticalSection;
    using CriticalSection = CComCriticalSection;
};

struct CComSingleThreadModel {
    static ULONG Increment(LONG* p) { return ULONG(++*p); }
    static ULONG Decrement(LONG* p) { return ULONG(--*p); }
    using AutoCriticalSection = CComFakeCriticalSection;
    using CriticalSection = CComFakeCriticalSection;
};

using CComObjectThreadModel = CComMultiThreadModel;
using CComGlobalsThreadModel = CComMultiThreadModel;

// Holds an object's lock for a scope: CComObjectLock lock(this).
template <class T>
class CComObjectLockT {
public:
    explicit CComObjectLockT(T* object) : m_object(object) {
        if (m_object != nullptr) m_object->Lock();
    }
    ~CComObjectLockT() {
        if (m_object != nullptr) m_object->Unlock();
    }
    CComObjectLockT(const CComObjectLockT&) = delete;
    CComObjectLockT& operator=(const CComObjectLockT&) = delete;

private:
    T* m_object;
};
