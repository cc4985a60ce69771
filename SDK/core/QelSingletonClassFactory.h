#pragma once
// The class factory of a class with one instance per process (the root
// object, the device list). It keeps the live instance in a cache that holds
// no reference, so the instance still dies on its last client release; the
// next CreateInstance then builds a new one. Its critical section makes
// handing out the cached instance and destroying it on its last release
// mutually exclusive (see CQelSingletonObject::Release).
#include "SDK/core/CriticalSection.h"
#include "SDK/core/SingleLock.h"
#include "platform/atl/ClassFactory.h"

class CQelSingletonClassFactory : public CComClassFactory {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** result) override {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        if (m_pfnCreateInstance == nullptr) return E_UNEXPECTED;

        IUnknown* object = nullptr;
        HRESULT hr = S_OK;
        {
            CSingleLock lock(&m_cs, TRUE);
            GetCachedObject(&object);
            if (object == nullptr) {
                // The factory goes in the outer-object slot: that is how the
                // new instance learns where to clear the cache. It is never
                // aggregation.
                hr = m_pfnCreateInstance(static_cast<void*>(this), IID_IUnknown, reinterpret_cast<void**>(&object));
                if (SUCCEEDED(hr) && object != nullptr) SetCachedObject(object);
            }
            if (object != nullptr) hr = object->QueryInterface(riid, result);
        }
        if (object != nullptr) object->Release();
        return hr;
    }

    // With one reference for the caller; *out is left as it is when the cache is empty.
    virtual HRESULT GetCachedObject(IUnknown** out) {
        if (m_pCachedObject != nullptr) {
            m_pCachedObject->AddRef();
            *out = m_pCachedObject;
        }
        return S_OK;
    }
    virtual HRESULT SetCachedObject(IUnknown* object) {
        m_pCachedObject = object;
        return S_OK;
    }
    virtual HRESULT ClearCachedObject() {
        m_pCachedObject = nullptr;
        return S_OK;
    }

    CCriticalSection m_cs;

private:
    IUnknown* m_pCachedObject = nullptr;  // holds no reference; guarded by m_cs
};
