/*
 * Lets the user name the user filters, one row per user code and one edit per filter kind, and
 * keeps each name in the set-up's tables and in the device information's catalogue. RefreshPage
 * fills the edits from the set-up alone. ApplyPage checks every edit before it writes the first,
 * so a refused name leaves both places untouched.
 */
#include "setupcontrol/wizard/DlgSetupOptionalitem.h"

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/FilterTexts.h"
#include "setupcontrol/wizard/ObjectiveCubeIds.h"
#include "setupcontrol/wizard/PageControls.h"
#include "setupcontrol/wizard/WizardIds.h"

namespace {

// Ids run row by row, three to a row: row 2, kind 1 is IDC_OPTITEM_FIRST + 7. The dialog's ids
// must keep this order.
int EditOf(int row, size_t kind) { return IDC_OPTITEM_FIRST + 3 * row + static_cast<int>(kind); }

// The catalogue entry with `code`, added at the end when there is none and
// room for it; null when the catalogue is full.
FilterCatalogueName* CatalogueEntry(CInfoData& info, FilterKind kind, int code) {
    int* count = nullptr;
    FilterCatalogueName* entries = FilterCatalogue(info, kind, count);
    *count = std::clamp(*count, 0, kInfoFilterCapacity);
    for (int i = 0; i < *count; ++i)
        if (entries[i].nCode == code) return &entries[i];
    if (*count == kInfoFilterCapacity) return nullptr;
    FilterCatalogueName& added = entries[(*count)++];
    // The slot lay beyond the count, so whatever it held is wiped first; the caller fills in the
    // name.
    added = FilterCatalogueName{};
    added.nCode = code;
    return &added;
}

}  // namespace

CDlgSetupOptionalitem::CDlgSetupOptionalitem() : CDlgSetupBase(IDD_SETUP_OPTIONALITEM) {}

BOOL CDlgSetupOptionalitem::CreatePage(CDlgMainControl* parent) {
    m_pParent = parent;
    return Create(IDD_SETUP_OPTIONALITEM, parent);
}

UINT CDlgSetupOptionalitem::GetGuidanceId() { return IDS_GUIDE_OPTIONAL_ITEM; }
int CDlgSetupOptionalitem::GetPageId() { return IDD_SETUP_OPTIONALITEM; }

BOOL CDlgSetupOptionalitem::OnInitDialog() {
    CDlgSetupBase::OnInitDialog();
    for (int row = 0; row < kSetupUserItemCount; ++row) {
        for (size_t k = 0; k < std::size(kFilterKinds); ++k) {
            SetFixedFont(this, {EditOf(row, k)});
            // Ten characters and the terminator make up the 11 that ApplyPage allows for a stored
            // name.
            DlgItem<CEdit>(this, EditOf(row, k))->SetLimitText(10);
        }
    }
    RefreshPage();
    PlacePage();
    DlgItem<CEdit> first(this, EditOf(0, 0));
    first->SetFocus();
    first->SetSel(0, -1);
    // The focus is already set, which FALSE tells the dialog manager.
    return FALSE;
}

void CDlgSetupOptionalitem::RefreshPage() {
    const SetupFilter& filter = theApp.m_SetupData.m_Setup.filter;
    for (int row = 0; row < kSetupUserItemCount; ++row) {
        for (size_t k = 0; k < std::size(kFilterKinds); ++k) {
            const WCHAR* name = UserFilterNames(filter, kFilterKinds[k])[row];
            SetItemText(this, EditOf(row, k), name[0] == 0 ? kTenDashes : name);
        }
    }
}

BOOL CDlgSetupOptionalitem::ApplyPage() {
    for (int row = 0; row < kSetupUserItemCount; ++row) {
        for (size_t k = 0; k < std::size(kFilterKinds); ++k) {
            if (theApp.m_Util.IsValidName(ItemText(this, EditOf(row, k)).c_str())) continue;
            RefuseField(this, EditOf(row, k), IDS_INPUT_AGAIN);
            return FALSE;
        }
    }
    SetupFilter& filter = theApp.m_SetupData.m_Setup.filter;
    for (int row = 0; row < kSetupUserItemCount; ++row) {
        for (size_t k = 0; k < std::size(kFilterKinds); ++k) {
            std::u16string text = ItemText(this, EditOf(row, k));
            // An emptied edit is stored as the dashes that RefreshPage shows for an unnamed item.
            if (text.empty()) text = kTenDashes;
            WCHAR* stored = UserFilterNames(filter, kFilterKinds[k])[row];
            // An unchanged name is passed over, so it adds no catalogue entry either.
            if (text == stored) continue;
            // The size is given because `stored` is a bare pointer into the name table.
            SetupCopyText(stored, 11, text.c_str());
            // Names are found by code: the catalogue's compacted order says nothing of where a code sits.
            FilterCatalogueName* entry = CatalogueEntry(theApp.m_InfoData, kFilterKinds[k], kUserCodeFirst + row);
            // With a full catalogue the name is kept in the set-up alone.
            if (entry != nullptr) SetupCopyText(entry->szName, text.c_str());
        }
    }
    return TRUE;
}
