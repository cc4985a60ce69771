/*
 * Lets the user assign an objective to each nosepiece position, with one tab per position and a
 * list of candidates. RefreshPage copies the codes from the shared setup record into
 * m_nObjectiveCode, selections change that copy, and ApplyPage writes it back. Changing tabs
 * therefore keeps earlier choices, while the record stays untouched until the page is applied.
 * Each list row carries its objective code as item data, which links the row to the copy.
 */
#include "setupcontrol/wizard/DlgSetupObjective.h"

#include <algorithm>

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/ListRowLayout.h"
#include "setupcontrol/wizard/ObjectiveCubeIds.h"
#include "setupcontrol/wizard/ObjectiveTexts.h"
#include "setupcontrol/wizard/PageControls.h"
#include "setupcontrol/wizard/WizardIds.h"

namespace {

constexpr int kFields[] = {IDC_OBJECTIVE_SERIES, IDC_OBJECTIVE_TYPE, IDC_OBJECTIVE_MAG, IDC_OBJECTIVE_WD,
                           IDC_OBJECTIVE_NA,     IDC_OBJECTIVE_NAME, IDC_OBJECTIVE_DIC};

// The reported count is held to the size of the setup arrays, since it bounds the loops and index
// checks of this page.
int NosepiecePositions() { return std::clamp(theApp.m_InfoData.m_nNosepieceNum, 0, kSetupNosepiecePositions); }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSetupObjective, CDlgSetupBase)
    ON_NOTIFY(TCN_SELCHANGE, IDC_OBJECTIVE_TAB, &CDlgSetupObjective::OnTabChange)
    ON_LBN_SELCHANGE(IDC_OBJECTIVE_LIST, &CDlgSetupObjective::OnListChange)
END_MESSAGE_MAP()

CDlgSetupObjective::CDlgSetupObjective() : CDlgSetupBase(IDD_SETUP_OBJECTIVE), m_nObjectiveCode{} {}

BOOL CDlgSetupObjective::CreatePage(CDlgMainControl* parent) {
    m_pParent = parent;
    return Create(IDD_SETUP_OBJECTIVE, parent);
}

UINT CDlgSetupObjective::GetGuidanceId() { return IDS_GUIDE_OBJECTIVE; }
int CDlgSetupObjective::GetPageId() { return IDD_SETUP_OBJECTIVE; }

BOOL CDlgSetupObjective::OnInitDialog() {
    CDlgSetupBase::OnInitDialog();
    SetFixedFont(this, {IDC_OBJECTIVE_LIST, IDC_OBJECTIVE_SERIES, IDC_OBJECTIVE_TYPE, IDC_OBJECTIVE_MAG,
                        IDC_OBJECTIVE_WD, IDC_OBJECTIVE_NA, IDC_OBJECTIVE_NAME, IDC_OBJECTIVE_DIC});
    RefreshPage();
    PlacePage();
    return TRUE;
}

void CDlgSetupObjective::RefreshPage() {
    const int positions = NosepiecePositions();
    FillPositionTabs(DlgItem<CTabCtrl>(this, IDC_OBJECTIVE_TAB).get(), positions);
    for (int i = 0; i < positions; ++i) m_nObjectiveCode[i] = theApp.m_SetupData.m_Setup.nosepiece.nObjectiveCode[i];
    // Without positions there is no tab to select and nothing to show.
    if (positions == 0) return;
    DlgItem<CTabCtrl>(this, IDC_OBJECTIVE_TAB)->SetCurSel(0);
    ShowPosition(0);
}

void CDlgSetupObjective::ShowPosition(int position) {
    if (position < 0 || position >= NosepiecePositions()) return;
    DlgItem<CListBox> list(this, IDC_OBJECTIVE_LIST);
    list->EnableWindow(theApp.m_nZDriveType != 2);
    list->ResetContent();
    // The detail fields are cleared first, so they stay blank if no row matches the position's
    // code.
    for (int id : kFields) SetItemText(this, id, u"");

    const OptionalObjective& user = theApp.m_SetupData.m_Setup.nosepiece.optional[position];
    // The position's own user-defined objective, if it has one, comes first; the row of dashes
    // after it carries code 0.
    if (user.nCode != 0)
        AddListItem(&list, SetupLoadString(IDS_OPTIONAL_SETTING).c_str(), static_cast<DWORD>(user.nCode));
    AddListItem(&list, CListRowLayout::Objective().Dashes().c_str(), 0);
    const CInfoData& info = theApp.m_InfoData;
    const int count = std::clamp(info.m_nObjectiveNum, 0, kInfoObjectiveCapacity);
    for (int k = 0; k < count; ++k) {
        const ObjectiveEntry& entry = info.m_Objective[k];
        // User codes in the catalogue are skipped, so the only user-defined row is the one
        // belonging to this position.
        if (entry.nCode >= kUserCodeFirst) continue;
        AddListItem(&list, CatalogueObjectiveRow(info, entry).c_str(), static_cast<DWORD>(entry.nCode));
    }
    // If the code is not in the list, ShowDetails is not run and the working copy keeps that code.
    if (SelectItemData(&list, m_nObjectiveCode[position]) >= 0) ShowDetails();
}

void CDlgSetupObjective::ShowDetails() {
    const int position = DlgItem<CTabCtrl>(this, IDC_OBJECTIVE_TAB)->GetCurSel();
    DlgItem<CListBox> list(this, IDC_OBJECTIVE_LIST);
    const int row = list->GetCurSel();
    if (position < 0 || position >= NosepiecePositions() || row < 0) return;
    const int code = static_cast<int>(list->GetItemData(row));
    const OptionalObjective& user = theApp.m_SetupData.m_Setup.nosepiece.optional[position];
    // A user objective's row holds just a general caption, so its fields come from the record.
    // Other rows are cut into columns from their own text, column i going to kFields[i]; the order
    // of kFields must match the row layout.
    if (code >= kUserCodeFirst && code == user.nCode) {
        const ObjectiveFields fields = UserObjectiveFields(user);
        for (size_t i = 0; i < std::size(kFields); ++i) SetItemText(this, kFields[i], fields[i]);
    } else {
        CString text;
        list->GetText(row, text);
        for (size_t i = 0; i < std::size(kFields); ++i)
            SetItemText(this, kFields[i], CListRowLayout::Objective().Cut(text.GetString(), static_cast<int>(i)));
    }
    // This is where a selection is taken over, into the working copy only.
    m_nObjectiveCode[position] = code;
}

BOOL CDlgSetupObjective::ApplyPage() {
    const int positions = NosepiecePositions();
    for (int i = 0; i < positions; ++i) theApp.m_SetupData.m_Setup.nosepiece.nObjectiveCode[i] = m_nObjectiveCode[i];
    return TRUE;
}

void CDlgSetupObjective::OnTabChange(NMHDR*, LRESULT* result) {
    // The position being left needs no saving here, because ShowDetails stored its code when the
    // row was selected.
    ShowPosition(DlgItem<CTabCtrl>(this, IDC_OBJECTIVE_TAB)->GetCurSel());
    *result = 0;
}
