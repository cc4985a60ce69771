/*
 * Ties a COM reference count to C++ scope, so that a pointer taken in is released when its holder
 * is destroyed or given another value. Raw pointers passed to a constructor or assignment gain a
 * reference, while Attach and the moves take over one that already exists. Results written by
 * QueryInterface or CoCreateInstance arrive counted and are stored without a further AddRef.
 * CComQIPtr builds on the same pointer field and turns a failed query into an empty pointer.
 */
#pragma once
// Smart interface pointers: CComPtr holds one reference; CComQIPtr also
// queries for its interface when given another one.
#include <type_traits>
#include <memory>
#include <utility>

#include "platform/com/ComRuntime.h"

template <class T>
class CComPtr {
public:
    CComPtr() = default;
    CComPtr(T* p) : p(p) {  // NOLINT: converting, as the Windows one
        if (p != nullptr) p->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    ~CComPtr() { Release(); }

    // Takes the new reference before dropping the old one. Assigning the pointer already held,
    // with a count of 1, goes 1, 2, 1; releasing first would reach 0 and destroy the object.
    CComPtr& operator=(T* q) {
        if (q != nullptr) q->AddRef();
        T* old = std::exchange(p, q);
        if (old != nullptr) old->Release();
        return *this;
    }
    CComPtr& operator=(const CComPtr& other) { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept {
        // std::addressof is needed because operator& is overloaded below to return the inner T**.
        if (this != std::addressof(other)) Attach(std::exchange(other.p, nullptr));
        return *this;
    }

    operator T*() const { return p; }
    T& operator*() const { return *p; }
    T* operator->() const { return p; }
    // For out arguments: the pointer must be empty.
    T** operator&() { return &p; }
    bool operator!() const { return p == nullptr; }

    // The field is emptied before the call, so code that runs during the object's teardown and
    // reaches this holder finds null and cannot release twice.
    void Release() {
        if (T* old = std::exchange(p, nullptr)) old->Release();
    }
    // Adopts q without AddRef: the caller's reference now belongs to this holder.
    void Attach(T* q) {
        T* old = std::exchange(p, q);
        if (old != nullptr) old->Release();
    }
    // The reference passes to the caller, who must release it.
    T* Detach() { return std::exchange(p, nullptr); }
    HRESULT CopyTo(T** out) const {
        if (out == nullptr) return E_POINTER;
        *out = p;
        if (p != nullptr) p->AddRef();
        return S_OK;
    }
    template <class Q>
    HRESULT QueryInterface(Q** out) const {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (p == nullptr) return E_POINTER;
        return p->QueryInterface(qm::uuidof<Q>(), reinterpret_cast<void**>(out));
    }
    // The old pointer goes first because the call writes straight into p, which would otherwise
    // lose a held reference.
    HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
        Release();
        return ::CoCreateInstance(clsid, outer, context, qm::uuidof<T>(), reinterpret_cast<void**>(&p));
    }
    HRESULT CoCreateInstance(LPCOLESTR progId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
        CLSID clsid;
        // An unknown ProgID returns here, before the other overload releases anything, so the
        // current pointer is kept.
        HRESULT hr = CLSIDFromProgID(progId, &clsid);
        return FAILED(hr) ? hr : CoCreateInstance(clsid, outer, context);
    }
    // Both point at the same object (their IUnknown identities agree).
    bool IsEqualObject(IUnknown* other) const {
        if (p == nullptr || other == nullptr) return p == nullptr && other == nullptr;
        IUnknown* a = nullptr;
        IUnknown* b = nullptr;
        // Interface pointers of one object may differ in address, but COM requires every query for
        // IUnknown to give the same pointer.
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
        other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
        // The null test keeps two failed queries from counting as a match.
        bool same = a != nullptr && a == b;
        if (a != nullptr) a->Release();
        if (b != nullptr) b->Release();
        return same;
    }

    T* p = nullptr;
};

template <class T>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() = default;
    CComQIPtr(T* q) : CComPtr<T>(q) {}  // NOLINT
    CComQIPtr(const CComQIPtr& other) : CComPtr<T>(other.p) {}
    // Queries `unknown` for T; empty when it does not answer.
    CComQIPtr(IUnknown* unknown) { Query(unknown); }  // NOLINT
    // Types derived from T are excluded: they convert to T* and need no query, yet this template
    // would otherwise be the closer match.
    template <class U>
        requires(!std::is_base_of_v<T, U> && std::is_base_of_v<IUnknown, U>)
    CComQIPtr(U* other) {  // NOLINT
        Query(other);
    }

    CComQIPtr& operator=(T* q) {
        CComPtr<T>::operator=(q);
        return *this;
    }
    CComQIPtr& operator=(const CComQIPtr& other) {
        CComPtr<T>::operator=(other.p);
        return *this;
    }
    // Queries before Attach drops the old pointer, since that may be what keeps the queried object
    // alive. A null or refused argument leaves this empty.
    CComQIPtr& operator=(IUnknown* unknown) {
        T* fresh = nullptr;
        if (unknown != nullptr) unknown->QueryInterface(qm::uuidof<T>(), reinterpret_cast<void**>(&fresh));
        this->Attach(fresh);
        return *this;
    }

private:
    // Writes over p without a release, so it suits constructors, where p is still null.
    void Query(IUnknown* unknown) {
        if (unknown != nullptr) unknown->QueryInterface(qm::uuidof<T>(), reinterpret_cast<void**>(&this->p));
    }
};

// IUnknown itself: the general constructors above would be ambiguous.
template <>
class CComQIPtr<IUnknown> : public CComPtr<IUnknown> {
public:
    CComQIPtr() = default;
    CComQIPtr(IUnknown* unknown) {  // NOLINT
        if (unknown != nullptr) unknown->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&p));
    }
};
