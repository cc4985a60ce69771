/*
 * Lets the filter cube pages handle exciter, dichroic and barrier filters through one set of
 * calls, each turning the kind into the matching table, count or block field. Barrier is the
 * default branch throughout, so a new kind would be taken for a barrier until it has its own case.
 * User names come from the set-up record, catalogue names from the device information.
 */
#include "setupcontrol/wizard/FilterTexts.h"

#include <algorithm>

#include "platform/base/StringFunctions.h"
#include "setupcontrol/wizard/PageControls.h"

UserFilterNameTable& UserFilterNames(SetupFilter& filter, FilterKind kind) {
    switch (kind) {
        case FilterKind::Exciter:
            return filter.szExciter;
        case FilterKind::Dichroic:
            return filter.szDichroic;
        default:
            return filter.szBarrier;
    }
}

// The called overload only picks a member and writes nothing, so the kind is mapped in one place.
const UserFilterNameTable& UserFilterNames(const SetupFilter& filter, FilterKind kind) {
    return UserFilterNames(const_cast<SetupFilter&>(filter), kind);
}

// `count` is pointed at the stored count itself, unclamped, so a caller can change it.
FilterCatalogueName* FilterCatalogue(CInfoData& info, FilterKind kind, int*& count) {
    switch (kind) {
        case FilterKind::Exciter:
            count = &info.m_nExciterNum;
            return info.m_Exciter;
        case FilterKind::Dichroic:
            count = &info.m_nDichroicNum;
            return info.m_Dichroic;
        default:
            count = &info.m_nBarrierNum;
            return info.m_Barrier;
    }
}

const FilterCatalogueName* FilterCatalogue(const CInfoData& info, FilterKind kind, int& count) {
    int* stored = nullptr;
    const FilterCatalogueName* entries = FilterCatalogue(const_cast<CInfoData&>(info), kind, stored);
    // A stored -1 gives 0 and a count above the capacity gives the capacity; the stored value
    // stays as it is.
    count = std::clamp(*stored, 0, kInfoFilterCapacity);
    return entries;
}

int BlockFilterCode(const FilterBlockEntry& block, FilterKind kind) {
    switch (kind) {
        case FilterKind::Exciter:
            return block.nExcitation;
        case FilterKind::Dichroic:
            return block.nDichroic;
        default:
            return block.nBarrier;
    }
}

void SetBlockFilterCode(FilterBlockEntry& block, FilterKind kind, int code) {
    switch (kind) {
        case FilterKind::Exciter:
            block.nExcitation = code;
            break;
        case FilterKind::Dichroic:
            block.nDichroic = code;
            break;
        default:
            block.nBarrier = code;
            break;
    }
}

std::u16string CatalogueFilterName(const CInfoData& info, FilterKind kind, int code) {
    // Zeroed, so the name is empty if the getter writes nothing.
    WCHAR name[12] = {};
    switch (kind) {
        case FilterKind::Exciter:
            info.GetExcitationFilterName(code, name, std::size(name));
            break;
        case FilterKind::Dichroic:
            info.GetDichroicMirrorName(code, name, std::size(name));
            break;
        default:
            info.GetBarrierFilterName(code, name, std::size(name));
            break;
    }
    return name;
}

std::u16string UserFilterName(const SetupFilter& filter, FilterKind kind, int code) {
    // Codes come from files too: only the nine user codes name a user filter.
    if (code < kUserCodeFirst || code > kUserCodeLast) return {};
    // Code 241 reads entry 0 and code 249 entry 8.
    return UserFilterNames(filter, kind)[code - kUserCodeFirst];
}

// Ten characters are compared, so nine dashes alone still count as a defined name.
bool IsUserFilterDefined(const WCHAR* name) { return name[0] != 0 && qm::wcsncmp16(name, kTenDashes, 10) != 0; }
