/*
 * Reads and mounts the block at this cassette position by its code; from a data record only the
 * composition is written, and SetComposition refuses blocks that are not custom.
 */
#include "SDK/accessories/FilterBlock.h"

HRESULT CFilterBlock::get_Code(LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    // Handed to the caller even when the read fails.
    LONG code = -1;
    HRESULT hr = qm::filters::ReadElementValue(Device(), qm::filters::kCodePart, -1, PositionValue(), code);
    *pVal = code;
    return ReportError(hr, "");
}

HRESULT CFilterBlock::put_Code(LONG newVal) {
    return ReportError(qm::filters::MountFilterBlock(Device(), newVal, PositionValue(), ControllerType()), "");
}

HRESULT CFilterBlock::PutFilterBlockData(::FilterBlockData* data) {
    return ReportError(SetComposition(data->Composition), "");
}
