#pragma once
// One item of a collection, embedded by value in the collection's array.
// Items are built without an owner; the collection attaches them one by one
// (InitItem) and runs their release step when it is destroyed (ReleaseItem).
//
// An item class that needs to know where it stands declares
// `void SetItemIndex(int index)`; it is given the 0-based slot before
// FinalConstruct runs (elements keep index + 1 as their position, a device
// keeps the slot number).
#include "SDK/core/ComMemberObject.h"

template <class T>
class CContainedItem : public CComMemberObject<T> {
public:
    CContainedItem() : CComMemberObject<T>(nullptr) {}

    HRESULT InitItem(IUnknown* owner, int index) {
        this->SetOwner(owner);
        if constexpr (requires(T& item) { item.SetItemIndex(index); }) this->SetItemIndex(index);
        try {
            return this->FinalConstruct();
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    // Every slot runs it, attached or not.
    HRESULT ReleaseItem() {
        this->FinalRelease();
        return S_OK;
    }
};
