#pragma once
// How a collection hands an item out: as the item's dual interface I, with
// one reference taken through the item (that is, on its owner); in a
// VARIANT as VT_DISPATCH with the same pointer.
#include "SDK/core/ContainedItem.h"
#include "platform/com/Variant.h"

template <class T, class I>
struct CContainedItemCopy {
    static void copy(I** to, CContainedItem<T>* from) {
        I* item = static_cast<I*>(from);
        item->AddRef();
        *to = item;
    }
    static void copy(VARIANT* to, CContainedItem<T>* from) {
        I* item = nullptr;
        copy(&item, from);
        VariantInit(to);
        to->vt = VT_DISPATCH;
        to->pdispVal = item;
    }
};
