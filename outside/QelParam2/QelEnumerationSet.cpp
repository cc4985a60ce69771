/*
 * Keeps an ordered list of value/text pairs and answers lookups by value, text or position.
 * Searches by value go through FindValue, which yields a position from 0 or -1; callers outside
 * see positions from 1. The COM methods take the object's lock around the list, and lookups tell
 * an empty set apart from a value that is not in it. Results are handed out as copies, so nothing
 * a client holds points into the list.
 */
#include "outside/QelParam2/QelEnumerationSet.h"

#include <cmath>
#include <limits>

namespace {

// The value as a double for finding the nearest item; false when it is none.
bool AsNumber(const VARIANT& value, double& number) {
    CComVariant real;
    if (FAILED(VariantChangeType(&real, &value, 0, VT_R8))) return false;
    number = real.dblVal;
    return true;
}

}  // namespace

// The caller must hold the lock. The item's type decides the comparison: the text "2" matches a
// VT_I4 item 2 after conversion. An item the value cannot be converted to is passed over, since a
// set may mix types and a later item may still fit.
int CQelEnumerationSet::FindValue(const VARIANT& value) const {
    for (size_t i = 0; i < m_items.size(); ++i) {
        const CComVariant& item = m_items[i].value;
        CComVariant converted;
        if (value.vt == item.vt) converted = value;
        else if (FAILED(VariantChangeType(&converted, &value, 0, item.vt))) continue;
        if (converted == item) return int(i);
    }
    return -1;
}

HRESULT STDMETHODCALLTYPE CQelEnumerationSet::Item(LONG index, QelEnumerationItem* item) {
    if (item == nullptr) return E_POINTER;
    // Both parts are blanked before the checks, so the caller can free them after a failure too.
    // Their former contents are not released.
    item->Text = nullptr;
    VariantInit(&item->Value);
    CComObjectLock lock(this);
    if (m_items.empty()) return QELPARAM_E_EMPTYSET;
    // The lower bound is tested first, as a negative index would turn into a huge number in the
    // cast.
    if (index < 1 || size_t(index) > m_items.size()) return DISP_E_BADINDEX;
    const Pair& pair = m_items[size_t(index - 1)];
    item->Text = pair.text.Copy();
    return VariantCopy(&item->Value, &pair.value);
}

HRESULT STDMETHODCALLTYPE CQelEnumerationSet::IndexOf(VARIANT value, VARIANT* index) {
    if (index == nullptr) return E_POINTER;
    VariantInit(index);
    CComObjectLock lock(this);
    if (m_items.empty()) return QELPARAM_E_EMPTYSET;
    int found = FindValue(value);
    if (found < 0) return QELPARAM_E_NOTINSET;
    index->vt = VT_I4;
    index->lVal = found + 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelEnumerationSet::get_Count(LONG* pVal) {
    if (pVal == nullptr) return E_POINTER;
    CComObjectLock lock(this);
    *pVal = LONG(m_items.size());
    return S_OK;
}

// The duplicate check and the insertion share one lock, so two threads cannot both add the same
// value. Duplicates are judged after conversion: with a VT_I4 2 present, the text "2" is refused
// as a value. Repeated texts are accepted, and TextToValue then returns the first.
HRESULT STDMETHODCALLTYPE CQelEnumerationSet::Add(VARIANT value, BSTR text) {
    if (value.vt & (VT_BYREF | VT_ARRAY)) return E_INVALIDARG;
    Pair pair{CComBSTR(int(SysStringLen(text)), text), CComVariant(value)};
    CComObjectLock lock(this);
    // One text per value: a second pair for a value would make lookups ambiguous.
    if (FindValue(value) >= 0) return E_INVALIDARG;
    m_items.push_back(std::move(pair));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelEnumerationSet::Clone(IQelEnumerationSet** copy) {
    if (copy == nullptr) return E_POINTER;
    *copy = nullptr;
    CComObject<CQelEnumerationSet>* fresh = nullptr;
    HRESULT hr = CComObject<CQelEnumerationSet>::CreateInstance(&fresh);
    if (FAILED(hr)) return hr;
    {
        CComObjectLock lock(this);
        fresh->m_items = m_items;
    }
    // The new object starts without a reference; this call gives the caller the first one.
    return fresh->QueryInterface(IID_IQelEnumerationSet, reinterpret_cast<void**>(copy));
}

HRESULT STDMETHODCALLTYPE CQelEnumerationSet::TextToValue(BSTR text, VARIANT* value) {
    if (value == nullptr) return E_POINTER;
    VariantInit(value);
    std::u16string_view wanted(text != nullptr ? text : u"", SysStringLen(text));
    CComObjectLock lock(this);
    if (m_items.empty()) return QELPARAM_E_EMPTYSET;
    for (const Pair& pair : m_items)
        if (pair.text.View() == wanted) return VariantCopy(value, &pair.value);
    return QELPARAM_E_NOTINSET;
}

HRESULT STDMETHODCALLTYPE CQelEnumerationSet::ValueToText(VARIANT value, BSTR* text) {
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    CComObjectLock lock(this);
    if (m_items.empty()) return QELPARAM_E_EMPTYSET;
    int found = FindValue(value);
    if (found < 0) return QELPARAM_E_NOTINSET;
    return m_items[size_t(found)].text.CopyTo(text);
}

// The return code carries the answer as well, so pVal may be null. An empty set counts as not
// fixed.
HRESULT STDMETHODCALLTYPE CQelEnumerationSet::get_IsTypeFixed(VARIANT_BOOL* pVal) {
    CComObjectLock lock(this);
    bool same = !m_items.empty();
    for (const Pair& pair : m_items) same = same && pair.value.vt == m_items.front().value.vt;
    if (pVal != nullptr) *pVal = same ? VARIANT_TRUE : VARIANT_FALSE;
    return same ? S_OK : S_FALSE;
}

// `adjusted` is optional but must come initialised, because its present type is read. If that
// already is the item's type, it is left untouched, value included.
HRESULT STDMETHODCALLTYPE CQelEnumerationSet::Validate(VARIANT value, VARIANT* adjusted) {
    CComVariant item;
    {
        CComObjectLock lock(this);
        if (m_items.empty()) return QELPARAM_E_EMPTYSET;
        int found = FindValue(value);
        if (found < 0) return QELPARAM_E_NOTINSET;
        item = m_items[size_t(found)].value;
    }
    // An acceptable value of another type becomes the item's own.
    if (adjusted != nullptr && adjusted->vt != item.vt) {
        VariantClear(adjusted);
        return item.Detach(adjusted);
    }
    return S_OK;
}

// With VT_I4 items 10, 20 and 40, the value 28 lies 18, 8 and 12 away, so it becomes 20 with index
// 2 and QELPARAM_S_CLIPPED. An exact match only sets the index and leaves the value as it came.
HRESULT STDMETHODCALLTYPE CQelEnumerationSet::Clip(VARIANT* value, LONG* index) {
    if (value == nullptr || index == nullptr) return E_POINTER;
    *index = 0;
    CComVariant nearest;
    {
        CComObjectLock lock(this);
        if (m_items.empty()) return QELPARAM_E_EMPTYSET;
        int found = FindValue(*value);
        if (found >= 0) {
            *index = found + 1;
            return S_OK;
        }
        // Not an item: the item nearest in value, else the first one.
        size_t best = 0;
        double wanted = 0, distance = std::numeric_limits<double>::infinity();
        if (AsNumber(*value, wanted))
            for (size_t i = 0; i < m_items.size(); ++i) {
                double candidate = 0;
                // The strict comparison lets the earlier item win a tie: 15 between 10 and 20
                // gives 10.
                if (AsNumber(m_items[i].value, candidate) && std::fabs(candidate - wanted) < distance) {
                    distance = std::fabs(candidate - wanted);
                    best = i;
                }
            }
        *index = LONG(best + 1);
        nearest = m_items[best].value;
    }
    // Done after the lock is released, since clearing a variant that holds an object can run that
    // object's code.
    VariantClear(value);
    nearest.Detach(value);
    return QELPARAM_S_CLIPPED;
}
