/*
 * Adds and removes custom objectives and filter blocks. Each Add gives AddCustom a test for a free
 * entry and the write that fills it; each Remove checks the code and lets the entry clear itself.
 */
#include "SDK/accessories/DbLists.h"

HRESULT CDbObjectives::Add(::ObjectiveData* pNewData, LONG* pIndex) {
    if (pNewData == nullptr || pIndex == nullptr) return ReportError(E_POINTER, "");
    // Free: read, and neither model nor type set.
    auto isFree = [](CDbObjective& entry) {
        ::ObjectiveData data{};
        const HRESULT hr = entry.get_ObjectiveData(&data);
        // The text is freed whether or not the read succeeded; SysFreeString accepts null.
        SysFreeString(data.Description);
        return SUCCEEDED(hr) && data.ObjectiveModel == 0 && data.ObjectiveType == 0;
    };
    return AddCustom(pIndex, isFree, [&](CDbObjective& entry) { return entry.put_ObjectiveData(pNewData); });
}

HRESULT CDbObjectives::Remove(LONG lIndex) {
    // This check also protects Entry, which indexes with lIndex - 1 unchecked: 0 would address
    // element -1.
    if (!IsCustom(lIndex)) return ReportError(ORVEKQM_ERROR_NOTCUSTOM, "");
    return Entry(lIndex).Clear();
}

HRESULT CDbFilterBlocks::Add(::FilterBlockData* pNewData, LONG* pIndex) {
    if (pNewData == nullptr || pIndex == nullptr) return ReportError(E_POINTER, "");
    return AddCustom(pIndex, IsNameless<CDbFilterBlock>, [&](CDbFilterBlock& entry) { return entry.put_FilterBlockData(pNewData); });
}

HRESULT CDbFilterBlocks::Remove(LONG lIndex) {
    if (!IsCustom(lIndex)) return ReportError(ORVEKQM_ERROR_NOTCUSTOM, "");
    return Entry(lIndex).Clear();
}
