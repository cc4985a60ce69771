#pragma once
// A COM object embedded by value in another object (a collection in its
// accessory, an item in its collection). It has no count of its own: its
// references are its owner's, so a client holding it keeps the owner alive,
// and it lives and dies with the owner. QueryInterface is answered from T's
// own interface map, so it keeps an identity of its own.
#include "platform/atl/ComObject.h"

template <class T>
class CComMemberObject : public T {
public:
    explicit CComMemberObject(IUnknown* owner = nullptr) : m_pOwner(owner) {}
    CComMemberObject(const CComMemberObject&) = delete;
    CComMemberObject& operator=(const CComMemberObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** result) override {
        return this->_InternalQueryInterface(riid, result);
    }
    template <class Q>
    HRESULT QueryInterface(Q** result) {
        return QueryInterface(qm::uuidof<Q>(), reinterpret_cast<void**>(result));
    }
    // Not attached yet (or an earlier item's attach failed): there is no
    // count to move, and the object lives as long as its container anyway.
    ULONG STDMETHODCALLTYPE AddRef() override { return m_pOwner != nullptr ? m_pOwner->AddRef() : 1; }
    ULONG STDMETHODCALLTYPE Release() override { return m_pOwner != nullptr ? m_pOwner->Release() : 1; }

    IUnknown* GetOwner() const { return m_pOwner; }
    void SetOwner(IUnknown* owner) { m_pOwner = owner; }

private:
    IUnknown* m_pOwner;  // holds no reference
};
