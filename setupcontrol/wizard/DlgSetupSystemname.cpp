/*
 * Shows the set-up's system name and the accessories connected, both read from the global
 * application object by RefreshPage. The controller type decides whether the name can be edited
 * and which accessories are listed. ApplyPage checks an editable name and writes it to the set-up
 * record; a refused name leaves the record as it was and returns the focus to the field.
 */
#include "setupcontrol/wizard/DlgSetupSystemname.h"

#include <string>

#include "SDK/core/OrvekQmTypes.h"
#include "platform/base/Format.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/AccessoryTable.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/WizardIds.h"

namespace {

constexpr int kNameLimit = 15;
// After a refused name the frame puts the focus on its page button; the
// name takes it back once the frame is done.
constexpr UINT kRefocusName = WM_APP + 1;

// Any other type, 3 among them, gets a disabled field, and ApplyPage then returns TRUE without
// reading it.
bool NameEditable(int type) { return type == 1 || type == 2 || type == 4; }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSetupSystemname, CDlgSetupBase)
    ON_MESSAGE(kRefocusName, &CDlgSetupSystemname::OnRefocusName)
END_MESSAGE_MAP()

CDlgSetupSystemname::CDlgSetupSystemname() : CDlgSetupBase(IDD_SETUP_SYSTEMNAME) {}

BOOL CDlgSetupSystemname::CreatePage(CDlgMainControl* parent) {
    m_pParent = parent;
    return Create(IDD_SETUP_SYSTEMNAME, parent);
}

UINT CDlgSetupSystemname::GetGuidanceId() {
    return NameEditable(theApp.m_InfoData.m_nControllerType) ? IDS_GUIDE_SYSTEM_NAME : 0;
}
int CDlgSetupSystemname::GetPageId() { return IDD_SETUP_SYSTEMNAME; }

void CDlgSetupSystemname::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDC_SYSTEM_NAME, m_editName);
    DDX_Control(dx, IDC_CONNECTED_LIST, m_listConnected);
}

BOOL CDlgSetupSystemname::OnInitDialog() {
    CDlgSetupBase::OnInitDialog();
    if (m_pFixedFont != nullptr) {
        m_editName.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pFixedFont), TRUE);
        m_listConnected.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pFixedFont), TRUE);
    }
    // The limit holds for typing; text set by the program is not cut by it.
    m_editName.LimitText(kNameLimit);
    RefreshPage();
    PlacePage();
    // This comes after RefreshPage, so that the selection covers the name just filled in.
    FocusName();
    // The focus is placed here.
    return FALSE;
}

void CDlgSetupSystemname::FocusName() {
    m_editName.SetFocus();
    m_editName.SetSel(0, -1);
}

LRESULT CDlgSetupSystemname::OnRefocusName(WPARAM, LPARAM) {
    FocusName();
    return 0;
}

void CDlgSetupSystemname::RefreshPage() {
    const SetupRecord& setup = theApp.m_SetupData.m_Setup;
    const int type = theApp.m_InfoData.m_nControllerType;
    m_editName.SetWindowText(setup.szSystemName);
    m_editName.EnableWindow(NameEditable(type));

    m_listConnected.ResetContent();
    m_listConnected.AddString(SetupLoadString(IDS_CONNECTED_ACCESSORIES).c_str());
    const bool manual = setup.composeCurrent.bManual != 0;
    for (const AccessoryRow& row : kAccessoryRows) {
        const bool focus = row.kind == AccessoryZDrive;
        bool listed;
        // Type 3 is tested first, so bManual has no effect there: only the nosepiece and the Z
        // drive row with the word "AF" are listed. Type 1 lists no Z drive row. Otherwise every
        // row is listed unless the composition is manual, when composeManual must hold it.
        if (type == 3) {
            listed = row.kind == AccessoryNosepiece || (focus && std::u16string(row.word) == u"AF");
        } else if (focus && type == 1) {
            listed = false;
        } else {
            listed = !manual || CompositionHolds(setup.composeManual, row);
        }
        if (listed) m_listConnected.AddString(qm::Format(u"    %s", SetupLoadString(row.textId).c_str()).c_str());
    }
}

BOOL CDlgSetupSystemname::ApplyPage() {
    // A name the controller gave cannot be edited here, so it is not judged.
    if (!m_editName.IsWindowEnabled()) return TRUE;
    CString name;
    m_editName.GetWindowText(name);
    if (!theApp.m_Util.IsValidName(name)) {
        SendError(IDS_INPUT_AGAIN, 0);
        FocusName();
        // Posted rather than sent, so it is handled after this call has returned FALSE.
        PostMessage(kRefocusName, 0, 0);
        return FALSE;
    }
    SetupRecord& setup = theApp.m_SetupData.m_Setup;
    SetupCopyText(setup.szSystemName, name.GetString());
    // The tag is read from the record, so the log carries the name as stored.
    theApp.m_Log.SetTag(setup.szSystemName);
    return TRUE;
}
