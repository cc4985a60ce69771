#pragma once
// The fixed array of items a collection embeds by value, and the number of
// them it reports. Its IUnknown is answered by the object that contains the
// array (the collection), so a reference taken through it lands on the
// collection's owner (or on the device list itself).
#include "SDK/core/ContainedItem.h"

template <int N, class T>
class CContainedArrayData : public IUnknown {
public:
    static_assert(N > 0, "a collection holds at least one item");
    using Item = CContainedItem<T>;

    CContainedArrayData() = default;
    CContainedArrayData(const CContainedArrayData&) = delete;
    CContainedArrayData& operator=(const CContainedArrayData&) = delete;
    // The release step of every slot in index order; the items themselves
    // are then destroyed in reverse order.
    ~CContainedArrayData() {
        for (Item& item : m_aItems) item.ReleaseItem();
    }

    IUnknown* GetArrayUnknown() { return this; }

    // Count, Item and the enumerators accept 0 .. GetCount() - 1.
    LONG GetCount() const { return __atomic_load_n(&m_nCount, __ATOMIC_ACQUIRE); }
    // An owner's count (a device scan, a reported position range, a
    // controller's catalogue size) may be anything: it never lets the
    // collection reach past its capacity.
    void SetCount(LONG count) {
        LONG bounded = count < 0 ? 0 : (count > N ? N : count);
        __atomic_store_n(&m_nCount, bounded, __ATOMIC_RELEASE);
    }
    // The item at a 0-based index below GetCount(), else null.
    Item* GetItem(LONG index) {
        return index >= 0 && index < GetCount() ? &m_aItems[index] : nullptr;
    }

    Item m_aItems[N];

private:
    LONG m_nCount = N;
};
