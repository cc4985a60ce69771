#pragma once
// A collection over a fixed array of embedded items: Count, Item (from the
// index base B: 1, or 0 for the device list) and _NewEnum of the dual
// interface CollI. The collection class derives from it and adds its own
// interface map; as a member object of its owner (or as the device-list
// singleton) it answers the three IUnknown operations for the array too.
//
// These members report no error information: an index out of range is a
// plain E_FAIL with the result left as it was.
#include <cstdint>

#include "SDK/core/ContainedArrayData.h"
#include "SDK/core/ContainedArrayEnum.h"
#include "platform/atl/DispatchImpl.h"

template <int N, int B, class T, class I, class Copy, class CollI, const IID* piid, const GUID* plibid,
          WORD wMajor = 1, WORD wMinor = 0>
class IContainedArrayImpl : public IDispatchImpl<CollI, piid, plibid, wMajor, wMinor>,
                            public CContainedArrayData<N, T> {
public:
    static_assert(B == 0 || B == 1, "Item counts from 0 or from 1");
    using ArrayData = CContainedArrayData<N, T>;
    using Enum = CContainedArrayEnum<IEnumVARIANT, N, T, I, Copy>;

    // Attaches the items in order with the collection as their owner; the
    // first failure leaves the remaining items unattached.
    IContainedArrayImpl() {
        IUnknown* collection = this->GetArrayUnknown();
        for (int i = 0; i < N && SUCCEEDED(m_hrInit); ++i) m_hrInit = this->m_aItems[i].InitItem(collection, i);
    }

    HRESULT STDMETHODCALLTYPE get_Count(LONG* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        *pVal = this->GetCount();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Item(LONG Index, I** pVal) override {
        if (pVal == nullptr) return E_POINTER;
        const int64_t slot = int64_t(Index) - B;
        if (slot < 0 || slot >= this->GetCount()) return E_FAIL;
        Copy::copy(pVal, &this->m_aItems[slot]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** pVal) override {
        if (pVal == nullptr) return E_POINTER;
        IEnumVARIANT* e = Enum::Create(this, 0);
        if (e == nullptr) return E_OUTOFMEMORY;
        HRESULT hr = e->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(pVal));
        e->Release();
        return hr;
    }

    HRESULT m_hrInit = S_OK;
};
