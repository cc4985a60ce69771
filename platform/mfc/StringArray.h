/*
 * Keeps CString values in a std::vector behind signed indexes: reading or setting a bad index
 * throws std::out_of_range, while inserting and removing adjust or ignore it.
 */
#pragma once
// CStringArray: a growable array of strings.
#include <algorithm>
#include <vector>

#include "platform/mfc/String.h"

class CStringArray {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }
    INT_PTR Add(const CString& text) {
        m_items.push_back(text);
        return GetSize() - 1;
    }
    // A negative index turns into a huge size_t, so at() rejects it as well.
    const CString& GetAt(INT_PTR i) const { return m_items.at(static_cast<size_t>(i)); }
    void SetAt(INT_PTR i, const CString& text) { m_items.at(static_cast<size_t>(i)) = text; }
    CString& operator[](INT_PTR i) { return m_items.at(static_cast<size_t>(i)); }
    const CString& operator[](INT_PTR i) const { return GetAt(i); }
    void InsertAt(INT_PTR i, const CString& text) {
        // An index past the end appends: InsertAt(10) on three items inserts at 3, with no empty
        // items between.
        m_items.insert(m_items.begin() + std::clamp<INT_PTR>(i, 0, GetSize()), text);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1) {
        if (i < 0 || count <= 0 || i >= GetSize()) return;
        // The end is cut to the size, so RemoveAt(1, 5) on three items removes the last two.
        m_items.erase(m_items.begin() + i, m_items.begin() + std::min(GetSize(), i + count));
    }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<CString> m_items;
};
