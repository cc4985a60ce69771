/*
 * Implements the COM enumerator methods once, as a template over the interface, its id, the item
 * type and a copy policy. Create copies the caller's items into a vector, and Next, Skip and Reset
 * move an index over it, so later changes to the source list do not show. Copies are paired with
 * destroys: the enumerator destroys its own when it is deleted, and the caller of Next owns those
 * it receives.
 */
#pragma once
// Enumerators over a snapshot: IEnumVARIANT, IEnumConnections and
// IEnumConnectionPoints share one implementation that owns copies of its
// items. An enumerator holds a module lock while it lives.
#include <atomic>
#include <new>
#include <vector>

#include "platform/atl/ModuleLock.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/EnumVariant.h"

// How an item is copied out and released.
struct _CopyVariant {
    static HRESULT copy(VARIANT* to, const VARIANT* from) {
        // VariantCopy clears its target first, so the target, raw memory until now, must be made a
        // valid empty VARIANT.
        VariantInit(to);
        return VariantCopy(to, from);
    }
    static void destroy(VARIANT* item) { VariantClear(item); }
};
struct _CopyConnectData {
    static HRESULT copy(CONNECTDATA* to, const CONNECTDATA* from) {
        *to = *from;
        // The plain assignment above duplicates the pointer, so each copy needs a reference of its
        // own for destroy to release.
        if (to->pUnk != nullptr) to->pUnk->AddRef();
        return S_OK;
    }
    static void destroy(CONNECTDATA* item) {
        if (item->pUnk != nullptr) item->pUnk->Release();
    }
};
template <class I>
struct _CopyInterface {
    static HRESULT copy(I** to, I* const* from) {
        *to = *from;
        if (*to != nullptr) (*to)->AddRef();
        return S_OK;
    }
    static void destroy(I** item) {
        if (*item != nullptr) (*item)->Release();
    }
};

template <class Base, const IID* piid, class Item, class Copy>
class CComEnumSnapshot final : public Base {
public:
    // Takes copies of the items; Create gives the enumerator with one reference.
    static HRESULT Create(const Item* items, size_t count, Base** out) {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        auto* e = new (std::nothrow) CComEnumSnapshot();
        if (e == nullptr) return E_OUTOFMEMORY;
        // With room reserved up front, push_back does not reallocate and so cannot fail while a
        // finished copy is still outside the vector.
        e->m_items.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            Item copy;
            HRESULT hr = Copy::copy(&copy, &items[i]);
            if (FAILED(hr)) {
                // Drops the only reference; the destructor then destroys the items copied so far,
                // and the failed one is not among them.
                e->Release();
                return hr;
            }
            e->m_items.push_back(copy);
        }
        *out = e;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == *piid) {
            *object = static_cast<Base*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the object may be gone by the time it is returned.
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    // Up to `count` items; S_FALSE when fewer were left. More than one item
    // asked without `fetched`: E_INVALIDARG.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, Item* items, ULONG* fetched) override {
        if (fetched != nullptr) *fetched = 0;
        if (items == nullptr) return E_POINTER;
        if (count > 1 && fetched == nullptr) return E_INVALIDARG;
        ULONG n = 0;
        // With 5 items and the position at 3, a request for 4 copies two, leaves the position at 5
        // and returns S_FALSE with fetched set to 2.
        while (n < count && m_pos < m_items.size()) {
            HRESULT hr = Copy::copy(&items[n], &m_items[m_pos]);
            if (FAILED(hr)) {
                while (n > 0) Copy::destroy(&items[--n]);
                return hr;
            }
            ++n;
            ++m_pos;
        }
        if (fetched != nullptr) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        size_t left = m_items.size() - m_pos;
        // Stops at the end: with 2 items left, a count of 3 moves by 2 and returns S_FALSE.
        m_pos += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_pos = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(Base** copy) override {
        HRESULT hr = Create(m_items.data(), m_items.size(), copy);
        // Create starts at position 0, so the current position is carried over; after that the two
        // move independently. The cast holds because Create makes this very type.
        if (SUCCEEDED(hr)) static_cast<CComEnumSnapshot*>(*copy)->m_pos = m_pos;
        return hr;
    }

private:
    // Private, so that instances come from Create on the heap, as Release ends in delete.
    CComEnumSnapshot() { qm::atl::ModuleLock(); }
    ~CComEnumSnapshot() {
        for (Item& item : m_items) Copy::destroy(&item);
        // Unlocked only after the items are destroyed, so the module stays locked while their
        // release code runs.
        qm::atl::ModuleUnlock();
    }

    std::atomic<ULONG> m_refs{1};
    std::vector<Item> m_items;
    size_t m_pos = 0;
};

using CComEnumVariant = CComEnumSnapshot<IEnumVARIANT, &IID_IEnumVARIANT, VARIANT, _CopyVariant>;
using CComEnumConnections =
    CComEnumSnapshot<IEnumConnections, &IID_IEnumConnections, CONNECTDATA, _CopyConnectData>;
using CComEnumConnectionPoints = CComEnumSnapshot<IEnumConnectionPoints, &IID_IEnumConnectionPoints,
                                                  IConnectionPoint*, _CopyInterface<IConnectionPoint>>;
