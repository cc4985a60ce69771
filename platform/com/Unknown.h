#pragma once
// IUnknown and IClassFactory: interfaces are abstract classes whose virtual
// functions sit in the Windows slot order (IUnknown's three first).
//
// Rules at every binary boundary (between modules, and between a client and
// an object):
// - Every failure travels as an HRESULT; no C++ exception leaves an
//   interface method (an implementation catches and translates).
// - A BSTR returned or put into an out argument belongs to the receiver, who
//   frees it with SysFreeString; an in BSTR stays the caller's.
// - Out interface pointers carry one reference for the receiver; out
//   pointers are set to null on failure.
// - Memory handed across (ProgIDFromCLSID, StringFromCLSID) comes from
//   CoTaskMemAlloc and goes back with CoTaskMemFree.
#include "platform/base/Errors.h"
#include "platform/com/Guid.h"

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

    // Typed query: p->QueryInterface(&pFoo).
    template <class Q>
    HRESULT QueryInterface(Q** object) {
        return QueryInterface(qm::uuidof<Q>(), reinterpret_cast<void**>(object));
    }

protected:
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;
QM_DEFINE_IID(IUnknown, "00000000-0000-0000-C000-000000000046");

struct IClassFactory : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};
QM_DEFINE_IID(IClassFactory, "00000001-0000-0000-C000-000000000046");
