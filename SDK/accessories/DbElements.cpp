/*
 * Clears database objectives and filter blocks, and finds, mounts and writes filter blocks. Both
 * Clear methods refuse an entry that is not custom, then write in two steps, name and contents,
 * and stop at the first failure.
 */
#include "SDK/accessories/DbFilterBlock.h"
#include "SDK/accessories/DbObjective.h"

HRESULT CDbObjective::Clear() {
    if (CustomSlot(CodeValue()) == 0) return ReportError(ORVEKQM_ERROR_NOTCUSTOM, "");
    HRESULT hr = WriteObjectiveData(ObjectiveFields{});
    if (SUCCEEDED(hr)) hr = WriteName("", false);
    return hr;
}

// The first cassette position whose block is this entry; -1 when none is.
HRESULT CDbFilterBlock::get_Position(LONG* pVal) {
    if (pVal == nullptr) return E_POINTER;
    *pVal = -1;
    HRESULT hr = S_OK;
    for (LONG position = 1; position <= qm::filters::kCassettePositions && SUCCEEDED(hr); ++position) {
        LONG code = -1;
        hr = qm::filters::ReadElementValue(Device(), qm::filters::kCodePart, -1, position, code);
        // A position the controller does not have is no failure of the search.
        if (qm::sdk::IsSdkCode(hr, ORVEKQM_ERROR_BADPOSITION)) {
            // Without this reset the loop condition would end the search at the first such
            // position. For entry 243, if position 1 reads 12, position 2 is refused and position
            // 3 reads 243, the answer is 3.
            hr = S_OK;
            continue;
        }
        if (SUCCEEDED(hr) && code == CodeValue()) {
            *pVal = position;
            break;
        }
    }
    return ReportError(hr, "");
}

HRESULT CDbFilterBlock::put_Position(LONG newVal) {
    return ReportError(qm::filters::MountFilterBlock(Device(), CodeValue(), newVal, ControllerType()), "");
}

HRESULT CDbFilterBlock::PutFilterBlockData(::FilterBlockData* data) {
    // The data must not be null. The composition is written only after the element part has
    // succeeded, so a failure there leaves it as it was.
    HRESULT hr = put_Data(&data->Element);
    if (SUCCEEDED(hr)) hr = ReportError(SetComposition(data->Composition), "");
    return hr;
}

HRESULT CDbFilterBlock::Clear() {
    if (CustomSlot(CodeValue()) == 0) return ReportError(ORVEKQM_ERROR_NOTCUSTOM, "");
    HRESULT hr = WriteName("", false);
    if (SUCCEEDED(hr)) hr = ReportError(SetComposition(CompositionData{0, 0, 0}), "");
    return hr;
}
