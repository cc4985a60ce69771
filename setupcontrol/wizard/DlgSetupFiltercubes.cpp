/*
 * Lets the user pick a filter block code per cassette position and holds the choices in a
 * page-side array until ApplyPage copies them into the global set-up. RefreshPage loads that
 * array, builds the tabs and opens one. A tab change runs ShowPosition, which refills the list,
 * looks for the row with the stored code and ends in ShowDetails. ShowDetails fills the text
 * fields and writes the selected row's code back into the array. Positions count from 0 in the
 * code, so index 2 is the third one.
 */
#include "setupcontrol/wizard/DlgSetupFiltercubes.h"

#include <algorithm>

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/FilterTexts.h"
#include "setupcontrol/wizard/ListRowLayout.h"
#include "setupcontrol/wizard/ObjectiveCubeIds.h"
#include "setupcontrol/wizard/PageControls.h"
#include "setupcontrol/wizard/WizardIds.h"

namespace {

// Name first, then the three filters. ShowDetails uses the index as the column to cut from a list
// row and pairs field k + 1 with kFilterKinds[k], so these orders must stay in step.
constexpr int kFields[] = {IDC_CUBE_NAME, IDC_CUBE_EXCITER, IDC_CUBE_DICHROIC, IDC_CUBE_BARRIER};
constexpr int kDicCube = 3;

// The clamp keeps indexes inside m_nCubeCode, which has kSetupFilterPositions elements; a negative
// count becomes 0.
int CassettePositions() { return std::clamp(theApp.m_InfoData.m_nFilterNum, 0, kSetupFilterPositions); }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSetupFiltercubes, CDlgSetupBase)
    ON_NOTIFY(TCN_SELCHANGE, IDC_CUBE_TAB, &CDlgSetupFiltercubes::OnTabChange)
    ON_LBN_SELCHANGE(IDC_CUBE_LIST, &CDlgSetupFiltercubes::OnListChange)
END_MESSAGE_MAP()

CDlgSetupFiltercubes::CDlgSetupFiltercubes() : CDlgSetupBase(IDD_SETUP_FILTERCUBES), m_nCubeCode{} {}

BOOL CDlgSetupFiltercubes::CreatePage(CDlgMainControl* parent) {
    m_pParent = parent;
    return Create(IDD_SETUP_FILTERCUBES, parent);
}

UINT CDlgSetupFiltercubes::GetGuidanceId() { return IDS_GUIDE_FILTER_CUBE; }
int CDlgSetupFiltercubes::GetPageId() { return IDD_SETUP_FILTERCUBES; }

BOOL CDlgSetupFiltercubes::OnInitDialog() {
    CDlgSetupBase::OnInitDialog();
    SetFixedFont(this, {IDC_CUBE_LIST, IDC_CUBE_NAME, IDC_CUBE_EXCITER, IDC_CUBE_DICHROIC, IDC_CUBE_BARRIER});
    RefreshPage();
    PlacePage();
    return TRUE;
}

void CDlgSetupFiltercubes::RefreshPage() {
    const int positions = CassettePositions();
    DlgItem<CTabCtrl> tab(this, IDC_CUBE_TAB);
    FillPositionTabs(&tab, positions);
    // The first two positions hold 0, the same value as the item data of their single row in
    // ShowPosition.
    for (int p = 0; p < positions; ++p) m_nCubeCode[p] = p < 2 ? 0 : theApp.m_SetupData.m_Setup.filter.nCubeCode[p];
    if (positions == 0) return;
    // With 6 positions this opens tab 2, with only 2 it opens tab 1. SetCurSel sends no
    // TCN_SELCHANGE, so ShowPosition has to be called by hand.
    const int first = std::min(2, positions - 1);
    tab->SetCurSel(first);
    ShowPosition(first);
}

void CDlgSetupFiltercubes::ShowPosition(int position) {
    if (position < 0 || position >= CassettePositions()) return;
    DlgItem<CListBox> list(this, IDC_CUBE_LIST);
    list->ResetContent();
    for (int id : kFields) SetItemText(this, id, u"");
    const CListRowLayout& layout = CListRowLayout::FilterBlock();
    const SetupRecord& setup = theApp.m_SetupData.m_Setup;
    const CInfoData& info = theApp.m_InfoData;
    if (position < 2) {
        AddListItem(&list, layout.Build({position == 0 ? u"BF" : u"DF", kTenDashes, kTenDashes, kTenDashes}).c_str(), 0);
    } else if (position < 4) {
        const FilterBlockEntry& user = setup.filter.optional[position];
        if (user.nCode != 0)
            AddListItem(&list, SetupLoadString(IDS_OPTIONAL_SETTING).c_str(), static_cast<DWORD>(user.nCode));
        AddListItem(&list, layout.Dashes().c_str(), 0);
        for (int k = 0; k < std::clamp(info.m_nFilterBlockNum, 0, kInfoFilterCapacity); ++k) {
            const FilterBlockEntry& block = info.m_FilterBlock[k];
            // Blocks 1 and 2 are the fixed positions'; the DIC block fits position 3 with a DIC unit only.
            if (block.nCode == 1 || block.nCode == 2 || block.nCode >= kUserCodeFirst) continue;
            if (block.nCode == kDicCube && (position == 3 || !setup.composeCurrent.bDic)) continue;
            AddListItem(&list,
                        layout
                            .Build({block.szName, CatalogueFilterName(info, FilterKind::Exciter, block.nExcitation),
                                    CatalogueFilterName(info, FilterKind::Dichroic, block.nDichroic),
                                    CatalogueFilterName(info, FilterKind::Barrier, block.nBarrier)})
                            .c_str(),
                        static_cast<DWORD>(block.nCode));
        }
    }
    // A position from index 4 on gets no rows, so ShowDetails finds no selection and leaves the
    // stored code alone.
    SelectItemData(&list, m_nCubeCode[position]);
    ShowDetails();
}

void CDlgSetupFiltercubes::ShowDetails() {
    const int position = DlgItem<CTabCtrl>(this, IDC_CUBE_TAB)->GetCurSel();
    DlgItem<CListBox> list(this, IDC_CUBE_LIST);
    const int row = list->GetCurSel();
    if (position < 0 || position >= CassettePositions() || row < 0) return;
    const int code = static_cast<int>(list->GetItemData(row));
    const SetupFilter& filter = theApp.m_SetupData.m_Setup.filter;
    const FilterBlockEntry& user = filter.optional[position];
    // The user block's row shows only a general caption, so its texts come from the record. Filter
    // codes below kUserCodeFirst are looked up in the catalogue, the others among the user's own
    // filters.
    if (code >= kUserCodeFirst && code == user.nCode) {
        SetItemText(this, IDC_CUBE_NAME, user.szName);
        for (size_t k = 0; k < std::size(kFilterKinds); ++k) {
            const int filterCode = BlockFilterCode(user, kFilterKinds[k]);
            SetItemText(this, kFields[k + 1],
                        filterCode < kUserCodeFirst
                            ? CatalogueFilterName(theApp.m_InfoData, kFilterKinds[k], filterCode)
                            : UserFilterName(filter, kFilterKinds[k], filterCode));
        }
    } else {
        CString text;
        list->GetText(row, text);
        // The other rows already hold the texts in columns, so each field is cut from the row
        // itself.
        for (size_t i = 0; i < std::size(kFields); ++i)
            SetItemText(this, kFields[i], CListRowLayout::FilterBlock().Cut(text.GetString(), static_cast<int>(i)));
    }
    if (position >= 2) m_nCubeCode[position] = code;
}

BOOL CDlgSetupFiltercubes::ApplyPage() {
    // Starting at 2 leaves the record's codes for the two fixed positions as they are, instead of
    // overwriting them with the page's 0.
    for (int p = 2; p < CassettePositions(); ++p) theApp.m_SetupData.m_Setup.filter.nCubeCode[p] = m_nCubeCode[p];
    return TRUE;
}

void CDlgSetupFiltercubes::OnTabChange(NMHDR*, LRESULT* result) {
    *result = 0;
    const int position = DlgItem<CTabCtrl>(this, IDC_CUBE_TAB)->GetCurSel();
    if (position >= 0) ShowPosition(position);
}
