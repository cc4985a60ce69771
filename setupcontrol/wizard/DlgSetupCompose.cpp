/*
 * Lets the user pick the accessories and turns the picks into a composition. RefreshPage lists the
 * table rows that LeftOutRows allows for the controller type, with the table row as item data, and
 * SelectCompositionRows marks those that composeManual holds. On ApplyPage, CollectComposition
 * goes the other way, from selected rows to composeManual, which is copied to composeCurrent
 * before CDataControl talks to the microscope. A refused selection ends the step before any device
 * call.
 */
#include "setupcontrol/wizard/DlgSetupCompose.h"

#include <memory>
#include <string_view>

#include "SDK/core/OrvekQmTypes.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/AccessoryTable.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/WizardIds.h"

namespace {

// Rows each controller type lacks, one bit per table row.
unsigned LeftOutRows(int type) {
    // Types 5 and 6 keep only rows 0 and 6 and type 7 only row 0, so their masks are written as
    // all rows minus the kept ones. Type 2 gives 0x88, bits 3 and 7. A type without a case lacks
    // nothing.
    constexpr unsigned kAll = (1u << kAccessoryRowCount) - 1;
    switch (type) {
        case 1: return 1u << 8 | 1u << 9 | 1u << 10 | 1u << 11;
        case 2: return 1u << 3 | 1u << 7;
        case 4: return 1u << 5 | 1u << 9 | 1u << 10 | 1u << 11;
        case 5:
        case 6: return kAll & ~(1u << 0 | 1u << 6);
        case 7: return kAll & ~1u;
        default: return 0;
    }
}

constexpr int kZDriveTypeModuleAF = 2;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSetupCompose, CDlgSetupBase)
    ON_BN_CLICKED(IDC_COMPOSE_MANUAL, &CDlgSetupCompose::OnManual)
END_MESSAGE_MAP()

CDlgSetupCompose::CDlgSetupCompose() : CDlgSetupBase(IDD_SETUP_COMPOSE), m_nErrorId(0) {}

BOOL CDlgSetupCompose::CreatePage(CDlgMainControl* parent) {
    // Set before Create, because OnInitDialog runs inside it and the page's messages go through
    // m_pParent.
    m_pParent = parent;
    return Create(IDD_SETUP_COMPOSE, parent);
}

UINT CDlgSetupCompose::GetGuidanceId() { return IDS_GUIDE_COMPOSE; }
int CDlgSetupCompose::GetPageId() { return IDD_SETUP_COMPOSE; }

void CDlgSetupCompose::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, IDC_ACCESSORY_LIST, m_listAccessories); }

BOOL CDlgSetupCompose::OnInitDialog() {
    // The base call binds m_listAccessories through DoDataExchange, so it must come before the
    // list is used.
    CDlgSetupBase::OnInitDialog();
    if (m_pFixedFont != nullptr) m_listAccessories.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pFixedFont), TRUE);
    RefreshPage();
    PlacePage();
    return TRUE;
}

bool CDlgSetupCompose::RowListed(int type, int row) {
    // The range test comes first, since shifting by a negative or too large row is undefined.
    return row >= 0 && row < kAccessoryRowCount && (LeftOutRows(type) & (1u << row)) == 0;
}

void CDlgSetupCompose::RefreshPage() {
    m_listAccessories.ResetContent();
    const int type = theApp.m_InfoData.m_nControllerType;
    for (int row = 0; row < kAccessoryRowCount; ++row) {
        if (!RowListed(type, row)) continue;
        // Left-out rows make list index and table row differ: type 2 lacks row 3, so its row 4
        // stands at index 3. The row is therefore kept as item data.
        AddListItem(&m_listAccessories, SetupLoadString(kAccessoryRows[row].textId).c_str(), static_cast<DWORD>(row));
    }
    theApp.m_SetupData.m_Setup.composeCurrent.bManual = 1;
    CheckDlgButton(IDC_COMPOSE_MANUAL, BST_CHECKED);
    CheckDlgButton(IDC_COMPOSE_AUTO, BST_UNCHECKED);
    SelectCompositionRows();
}

void CDlgSetupCompose::OnManual() { SelectCompositionRows(); }

int CDlgSetupCompose::FindCompositionRow(int kind) {
    const SetupComposition& manual = theApp.m_SetupData.m_Setup.composeManual;
    for (int row = 0; row < kAccessoryRowCount; ++row) {
        const AccessoryRow& r = kAccessoryRows[row];
        if (r.kind != kind) continue;
        if (CompositionHolds(manual, r)) return row;
        // A flag stands in its kind's first row only.
        if (r.word == nullptr) return -1;
    }
    return -1;
}

void CDlgSetupCompose::SelectCompositionRows() {
    m_listAccessories.EnableWindow(TRUE);
    static const int kKinds[] = {AccessoryEpiLamp,        AccessoryDiaLamp,  AccessoryNosepiece, AccessoryFilterBlockCassette,
                                 AccessoryEpiApertureStop, AccessoryDICPrism, AccessoryZDrive};
    const int count = m_listAccessories.GetCount();
    for (int kind : kKinds) {
        const int row = FindCompositionRow(kind);
        if (row < 0) continue;
        // A row that the controller type leaves out is not found here, and nothing is selected for
        // that kind.
        for (int i = 0; i < count; ++i) {
            if (static_cast<int>(m_listAccessories.GetItemData(i)) != row) continue;
            m_listAccessories.SetSel(i, TRUE);
            break;
        }
    }
}

BOOL CDlgSetupCompose::CollectComposition() {
    SetupComposition c{};
    c.bManual = 1;
    // OFF remains for a lamp or focus drive that has no selected row.
    SetupCopyText(c.szEpiLamp, u"OFF");
    SetupCopyText(c.szDiaLamp, u"OFF");
    SetupCopyText(c.szFocus, u"OFF");
    int previousKind = 0;
    const int count = m_listAccessories.GetCount();
    for (int i = 0; i < count; ++i) {
        if (m_listAccessories.GetSel(i) != 1) continue;
        const int row = static_cast<int>(m_listAccessories.GetItemData(i));
        if (row < 0 || row >= kAccessoryRowCount) continue;
        const AccessoryRow& r = kAccessoryRows[row];
        // Only the preceding selected row is compared, so the rows of one kind must stand together
        // in the accessory table. Two selected rows of the same lamp kind, for example, meet here
        // and are refused.
        if (r.kind == previousKind) {
            m_nErrorId = IDS_SAME_ACCESSORIES;
            return FALSE;
        }
        previousKind = r.kind;
        switch (r.kind) {
            case AccessoryNosepiece: c.bNosepiece = 1; break;
            case AccessoryFilterBlockCassette: c.bFilterCube = 1; break;
            case AccessoryEpiApertureStop: c.bApertureStop = 1; break;
            case AccessoryDICPrism: c.bDic = 1; break;
            case AccessoryEpiLamp: SetupCopyText(c.szEpiLamp, r.word); break;
            case AccessoryDiaLamp: SetupCopyText(c.szDiaLamp, r.word); break;
            case AccessoryZDrive:
                if (std::u16string_view(r.word) == u"AF" && theApp.m_nZDriveType != kZDriveTypeModuleAF) {
                    m_nErrorId = IDS_AUTO_FOCUS_REFUSED;
                    return FALSE;
                }
                SetupCopyText(c.szFocus, r.word);
                break;
            default: break;
        }
    }
    SetupRecord& setup = theApp.m_SetupData.m_Setup;
    const bool lamp = std::u16string_view(c.szEpiLamp) != u"OFF" || std::u16string_view(c.szDiaLamp) != u"OFF";
    // FillObservationCombos offers the user options only while this flag is 1, that is, while at
    // least one lamp is not OFF.
    setup.interlock.bLampMode = lamp ? 1 : 0;
    setup.composeManual = c;
    return TRUE;
}

BOOL CDlgSetupCompose::ApplyPage() {
    SetupRecord& setup = theApp.m_SetupData.m_Setup;
    setup.composeCurrent.bManual = 1;
    if (!CollectComposition()) {
        SendError(static_cast<UINT>(m_nErrorId), 0);
        return FALSE;
    }
    setup.composeCurrent = setup.composeManual;
    SendStatus(IDS_COMMUNICATING);
    // Both steps run whatever the other gave; the page stays for a retry.
    auto work = std::make_unique<CDataControl>(theApp.m_SetupData);
    const BOOL range = work->ReceiveDeviceEpiRange();
    const BOOL sent = work->SendDeviceCompose();
    SendStatus(GetGuidanceId());
    // The work object holds one error id and one result, so a single message is sent even when
    // both steps failed.
    if (!range || !sent) SendError(static_cast<UINT>(work->m_nErrorId), work->m_hResult);
    theApp.m_Util.FlushMouseMessages(m_hWnd);
    return range && sent;
}
