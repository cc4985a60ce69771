#pragma once
// The outermost object of a class T: IUnknown over T's interface map and
// count, deletion on the last Release, and creators used by class factories.
#include <limits>
#include <new>

#include "platform/atl/ComObjectRoot.h"
#include "platform/atl/ModuleLock.h"

// An object clients create; it holds a module lock while it lives.
template <class Base>
class CComObject : public Base {
public:
    using _BaseClass = Base;

    explicit CComObject(void* = nullptr) { qm::atl::ModuleLock(); }
    virtual ~CComObject() {
        // Teardown may take and drop references: they must not delete again.
        this->m_dwRef = std::numeric_limits<LONG>::max() / 2;
        this->FinalRelease();
        qm::atl::ModuleUnlock();
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = this->InternalRelease();
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** result) override {
        return this->_InternalQueryInterface(riid, result);
    }
    template <class Q>
    HRESULT QueryInterface(Q** result) {
        return QueryInterface(qm::uuidof<Q>(), reinterpret_cast<void**>(result));
    }

    // A new object with no reference, FinalConstruct done (E_OUTOFMEMORY or
    // FinalConstruct's failure otherwise, and nothing is left).
    static HRESULT CreateInstance(CComObject<Base>** out);
};

// As CComObject, without a module lock (objects the module itself holds).
template <class Base>
class CComObjectNoLock : public Base {
public:
    explicit CComObjectNoLock(void* = nullptr) {}
    virtual ~CComObjectNoLock() {
        this->m_dwRef = std::numeric_limits<LONG>::max() / 2;
        this->FinalRelease();
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = this->InternalRelease();
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** result) override {
        return this->_InternalQueryInterface(riid, result);
    }
};

// A class object cached by the module: the module's own reference does not
// lock the module, every further one does, so a client holding a class
// factory keeps the module loaded.
template <class Base>
class CComObjectCached : public Base {
public:
    explicit CComObjectCached(void* = nullptr) {}
    virtual ~CComObjectCached() {
        this->m_dwRef = std::numeric_limits<LONG>::max() / 2;
        this->FinalRelease();
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        ULONG count = this->InternalAddRef();
        if (count == 2) qm::atl::ModuleLock();
        return count;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = this->InternalRelease();
        if (left == 0)
            delete this;
        else if (left == 1)
            qm::atl::ModuleUnlock();
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** result) override {
        return this->_InternalQueryInterface(riid, result);
    }
};

using _ATL_CREATORFUNC = HRESULT(void* pv, REFIID riid, LPVOID* result);

namespace qm::atl {
// Allocates a T1 (a CComObject-like class) and runs FinalConstruct under a
// guarding reference. On failure nothing is left: E_OUTOFMEMORY when the
// allocation or a constructor fails, else FinalConstruct's code.
template <class T1>
HRESULT Construct(void* pv, T1** out) {
    *out = nullptr;
    T1* p = nullptr;
    try {
        p = new T1(pv);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    p->SetVoid(pv);
    p->InternalFinalConstructAddRef();
    HRESULT hr;
    try {
        hr = p->FinalConstruct();
    } catch (...) {
        hr = E_OUTOFMEMORY;
    }
    p->InternalFinalConstructRelease();
    if (FAILED(hr)) {
        delete p;
        return hr;
    }
    *out = p;
    return S_OK;
}
}  // namespace qm::atl

// Creates a T1 and asks it for riid. `pv` goes to the object's SetVoid;
// aggregation is refused by the class factory before.
template <class T1>
class CComCreator {
public:
    static HRESULT CreateInstance(void* pv, REFIID riid, LPVOID* result) {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        T1* p = nullptr;
        HRESULT hr = qm::atl::Construct(pv, &p);
        if (FAILED(hr)) return hr;
        hr = p->QueryInterface(riid, result);
        if (FAILED(hr)) delete p;
        return hr;
    }
};

template <class Base>
HRESULT CComObject<Base>::CreateInstance(CComObject<Base>** out) {
    if (out == nullptr) return E_POINTER;
    return qm::atl::Construct(nullptr, out);
}
