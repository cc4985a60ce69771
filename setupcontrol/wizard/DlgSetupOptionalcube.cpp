/*
 * Edits, for each cassette position, a filter block made of a name and three filter codes, on
 * working copies that reach the set-up when the page is applied. RefreshPage loads m_Working from
 * the set-up or the catalogue and clears m_nChanged; ShowTab puts one working entry into the
 * controls, and StoreTab checks the controls and takes them back. A tab change stores the old tab
 * before the new one is shown, and ApplyPage stores the shown tab before it copies the changed
 * entries. m_nCurrentTab says which entry the controls belong to, -1 when none.
 */
#include "setupcontrol/wizard/DlgSetupOptionalcube.h"

#include <algorithm>

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/FilterTexts.h"
#include "setupcontrol/wizard/ObjectiveCubeIds.h"
#include "setupcontrol/wizard/PageControls.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "setupcontrol/wizard/WizardPrompts.h"

namespace {

// Edit and list of each filter kind, in the order of kFilterKinds.
constexpr int kEdits[] = {IDC_OPTCUBE_EXCITER, IDC_OPTCUBE_DICHROIC, IDC_OPTCUBE_BARRIER};
constexpr int kLists[] = {IDC_OPTCUBE_EXCITER_LIST, IDC_OPTCUBE_DICHROIC_LIST, IDC_OPTCUBE_BARRIER_LIST};

// Held within the size of m_Working and m_nChanged, so that loops up to this count cannot run past
// their ends whatever the device information says.
int CassettePositions() { return std::clamp(theApp.m_InfoData.m_nFilterNum, 0, kSetupFilterPositions); }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSetupOptionalcube, CDlgSetupBase)
    ON_NOTIFY(TCN_SELCHANGE, IDC_OPTCUBE_TAB, &CDlgSetupOptionalcube::OnTabChange)
    ON_LBN_SELCHANGE(IDC_OPTCUBE_EXCITER_LIST, &CDlgSetupOptionalcube::OnExciterChange)
    ON_LBN_SELCHANGE(IDC_OPTCUBE_DICHROIC_LIST, &CDlgSetupOptionalcube::OnDichroicChange)
    ON_LBN_SELCHANGE(IDC_OPTCUBE_BARRIER_LIST, &CDlgSetupOptionalcube::OnBarrierChange)
END_MESSAGE_MAP()

CDlgSetupOptionalcube::CDlgSetupOptionalcube()
    : CDlgSetupBase(IDD_SETUP_OPTIONALCUBE), m_nChanged{}, m_Working{}, m_nCurrentTab(-1) {}

BOOL CDlgSetupOptionalcube::CreatePage(CDlgMainControl* parent) {
    m_pParent = parent;
    return Create(IDD_SETUP_OPTIONALCUBE, parent);
}

UINT CDlgSetupOptionalcube::GetGuidanceId() { return IDS_GUIDE_OPTIONAL_CUBE; }
int CDlgSetupOptionalcube::GetPageId() { return IDD_SETUP_OPTIONALCUBE; }

BOOL CDlgSetupOptionalcube::OnInitDialog() {
    CDlgSetupBase::OnInitDialog();
    SetFixedFont(this, {IDC_OPTCUBE_NAME, IDC_OPTCUBE_EXCITER, IDC_OPTCUBE_EXCITER_LIST, IDC_OPTCUBE_DICHROIC,
                        IDC_OPTCUBE_DICHROIC_LIST, IDC_OPTCUBE_BARRIER, IDC_OPTCUBE_BARRIER_LIST});
    DlgItem<CEdit>(this, IDC_OPTCUBE_NAME)->SetLimitText(10);
    RefreshPage();
    PlacePage();
    DlgItem<CEdit> name(this, IDC_OPTCUBE_NAME);
    name->SetFocus();
    name->SetSel(0, -1);
    // FALSE because the focus was set here; with TRUE the dialog manager would move it to the
    // first control.
    return FALSE;
}

// Rebuilds the page from the set-up and drops edits not yet applied. The lists are filled before
// ShowTab runs, as it selects their rows by filter code.
void CDlgSetupOptionalcube::RefreshPage() {
    const int positions = CassettePositions();
    DlgItem<CTabCtrl> tab(this, IDC_OPTCUBE_TAB);
    FillPositionTabs(&tab, positions);

    const CInfoData& info = theApp.m_InfoData;
    const SetupFilter& filter = theApp.m_SetupData.m_Setup.filter;
    for (size_t k = 0; k < std::size(kFilterKinds); ++k) {
        DlgItem<CListBox> list(this, kLists[k]);
        list->ResetContent();
        // Row 0 must stay the entry for no filter: ShowTab falls back to it and StoreTab reads it
        // as code 0.
        AddListItem(&list, kTenDashes, 0);
        int count = 0;
        const FilterCatalogueName* catalogue = FilterCatalogue(info, kFilterKinds[k], count);
        // User codes of the catalogue are passed over, since the user filters are added from the
        // set-up below and would otherwise appear twice.
        for (int i = 0; i < count; ++i)
            if (catalogue[i].nCode < kUserCodeFirst)
                AddListItem(&list, catalogue[i].szName, static_cast<DWORD>(catalogue[i].nCode));
        // The code follows the row, not the place in the list: with only rows 0 and 2 defined, the
        // list gets 241 and 243.
        const UserFilterNameTable& users = UserFilterNames(filter, kFilterKinds[k]);
        for (int r = 0; r < kSetupUserItemCount; ++r)
            if (IsUserFilterDefined(users[r])) AddListItem(&list, users[r], static_cast<DWORD>(kUserCodeFirst + r));
    }

    m_nCurrentTab = -1;
    std::fill(std::begin(m_nChanged), std::end(m_nChanged), 0);
    std::fill(std::begin(m_Working), std::end(m_Working), FilterBlockEntry{});
    // Positions 0 and 1 are the fixed BF and DF, so their working entries stay empty.
    for (int p = 2; p < positions; ++p) {
        FilterBlockEntry& entry = m_Working[p];
        const int code = filter.nCubeCode[p];
        FilterBlockEntry source{};
        if (code >= kUserCodeFirst && code <= kUserCodeLast)
            source = filter.optional[p];
        else if (code != 0)
            info.FindFilterBlock(code, source);
        // A user block is kept by position, so optional[p] is taken whichever user code the
        // position has, even if the block's own code is 0. A catalogue code that is not found
        // leaves the name and filters empty.
        if (source.nCode != 0 || (code >= kUserCodeFirst && code <= kUserCodeLast)) {
            SetupCopyText(entry.szName, source.szName);
            entry.nExcitation = source.nExcitation;
            entry.nDichroic = source.nDichroic;
            entry.nBarrier = source.nBarrier;
        }
        // The code comes from the set-up's position and not from the block found, so an unknown
        // code is kept too.
        entry.nCode = code;
    }
    if (positions == 0) return;
    // Opens on the third position, the first that can be edited, or on the last one of a shorter
    // cassette: two positions give min(2, 1) = 1.
    const int first = std::min(2, positions - 1);
    // SetCurSel sends no TCN_SELCHANGE, hence the direct call of ShowTab.
    tab->SetCurSel(first);
    ShowTab(first);
}

// Overwrites the controls without storing them, so callers run StoreTab first where edits are to
// be kept. A position out of range changes nothing.
void CDlgSetupOptionalcube::ShowTab(int position) {
    if (position < 0 || position >= CassettePositions()) return;
    const bool fixed = position < 2;
    for (int id : {IDC_OPTCUBE_NAME, IDC_OPTCUBE_EXCITER, IDC_OPTCUBE_DICHROIC, IDC_OPTCUBE_BARRIER})
        EnableItem(this, id, fixed ? FALSE : TRUE);
    for (int id : kLists) ::ShowWindow(::GetDlgItem(m_hWnd, id), fixed ? SW_HIDE : SW_SHOW);
    if (fixed) {
        SetItemText(this, IDC_OPTCUBE_NAME, position == 0 ? u"BF" : u"DF");
        for (int id : kEdits) SetItemText(this, id, kTenDashes);
    } else {
        const FilterBlockEntry& entry = m_Working[position];
        SetItemText(this, IDC_OPTCUBE_NAME, entry.szName);
        for (size_t k = 0; k < std::size(kFilterKinds); ++k) {
            DlgItem<CListBox> list(this, kLists[k]);
            // A code the list lacks shows as none.
            if (SelectItemData(&list, BlockFilterCode(entry, kFilterKinds[k])) < 0) list->SetCurSel(0);
            // Selecting a row from code sends no LBN_SELCHANGE, so the edit is brought into line
            // here.
            ShowListChoice(static_cast<int>(k));
        }
    }
    // Set last: from here on StoreTab writes the controls into this entry.
    m_nCurrentTab = position;
}

// Only the display changes here; the choice reaches the working entry in StoreTab. Without a
// selection the edit is emptied.
void CDlgSetupOptionalcube::ShowListChoice(int kind) {
    DlgItem<CListBox> list(this, kLists[kind]);
    CString text;
    if (list->GetCurSel() >= 0) list->GetText(list->GetCurSel(), text);
    SetItemText(this, kEdits[kind], text.GetString());
}

BOOL CDlgSetupOptionalcube::StoreTab() {
    const int position = m_nCurrentTab;
    // The fixed positions have nothing to store.
    if (position < 2 || position >= CassettePositions()) return TRUE;
    const std::u16string name = ItemText(this, IDC_OPTCUBE_NAME);
    // Checked before anything is written, so a refused name leaves the working entry as it was.
    if (!theApp.m_Util.IsValidName(name.c_str())) {
        RefuseField(this, IDC_OPTCUBE_NAME, IDS_INPUT_AGAIN);
        return FALSE;
    }
    FilterBlockEntry& entry = m_Working[position];
    // Once set, the flag stays until RefreshPage, even if the old values are entered again.
    int& changed = m_nChanged[position];
    if (name != entry.szName) {
        SetupCopyText(entry.szName, name.c_str());
        changed = 1;
    }
    for (size_t k = 0; k < std::size(kFilterKinds); ++k) {
        DlgItem<CListBox> list(this, kLists[k]);
        const int row = list->GetCurSel();
        // Row 0 and no selection (-1) both mean no filter.
        const int code = row > 0 ? static_cast<int>(list->GetItemData(row)) : 0;
        if (code != BlockFilterCode(entry, kFilterKinds[k])) {
            SetBlockFilterCode(entry, kFilterKinds[k], code);
            changed = 1;
        }
    }
    // A changed block no longer matches its catalogue code and moves to a user code; one that has
    // a user code keeps it.
    if (changed && entry.nCode < kUserCodeFirst) {
        // Positions 3 and 4 share the user codes 243 and 244: a code the other one holds is exchanged.
        int code = kUserCodeFirst + position;
        // Position index 2 would take 243, but takes 244 when index 3 already holds 243, and the
        // other way round. Index 4 takes 245 without this check.
        if (position == 2 || position == 3) {
            const int other = position == 2 ? 3 : 2;
            if (other < CassettePositions() && m_Working[other].nCode == code) code = kUserCodeFirst + other;
        }
        entry.nCode = code;
    }
    return TRUE;
}

// The tab control has already switched when the notice arrives: GetCurSel gives the new tab,
// m_nCurrentTab still the old one. A refused store therefore has to set the tab back.
void CDlgSetupOptionalcube::OnTabChange(NMHDR*, LRESULT* result) {
    *result = 0;
    DlgItem<CTabCtrl> tab(this, IDC_OPTCUBE_TAB);
    if (StoreTab())
        ShowTab(tab->GetCurSel());
    else
        tab->SetCurSel(m_nCurrentTab);
}

BOOL CDlgSetupOptionalcube::ApplyPage() {
    if (!StoreTab()) return FALSE;
    const int positions = CassettePositions();
    if (positions < 3) return TRUE;
    SetupFilter& filter = theApp.m_SetupData.m_Setup.filter;
    for (int p = 2; p < positions; ++p) {
        if (!m_nChanged[p]) continue;
        const FilterBlockEntry& entry = m_Working[p];
        // The code and the block are written together, as RefreshPage reads the block only under a
        // user code. A changed block without a name is not stored: the user is asked, and
        // declining ends the apply with FALSE.
        if (entry.szName[0] != 0) {
            filter.nCubeCode[p] = entry.nCode;
            filter.optional[p] = entry;
            continue;
        }
        CString question;
        question.Format(SetupLoadString(IDS_CLEAR_OPTIONAL_CUBE).c_str(), p + 1);
        if (!WizardAsk(m_hWnd, question.GetString())) return FALSE;
    }
    return TRUE;
}
