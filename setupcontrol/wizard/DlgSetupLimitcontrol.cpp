/*
 * Shows the nosepiece's safety lock as a choice between two radio buttons and stores it in the
 * shared setup record when the page is applied.
 */
#include "setupcontrol/wizard/DlgSetupLimitcontrol.h"

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/WizardIds.h"

CDlgSetupLimitcontrol::CDlgSetupLimitcontrol() : CDlgSetupBase(IDD_SETUP_LIMITCONTROL) {}

BOOL CDlgSetupLimitcontrol::CreatePage(CDlgMainControl* parent) {
    m_pParent = parent;
    return Create(IDD_SETUP_LIMITCONTROL, parent);
}

UINT CDlgSetupLimitcontrol::GetGuidanceId() { return IDS_GUIDE_LIMIT_CONTROL; }
int CDlgSetupLimitcontrol::GetPageId() { return IDD_SETUP_LIMITCONTROL; }

BOOL CDlgSetupLimitcontrol::OnInitDialog() {
    CDlgSetupBase::OnInitDialog();
    RefreshPage();
    PlacePage();
    return TRUE;
}

void CDlgSetupLimitcontrol::RefreshPage() {
    // A nonzero lock selects "no rotation"; 0 selects "always rotates".
    const BOOL locked = theApp.m_SetupData.m_Setup.nosepiece.bSafetyLock != 0;
    ::CheckRadioButton(m_hWnd, IDC_ALWAYS_ROTATES, IDC_NO_ROTATION, locked ? IDC_NO_ROTATION : IDC_ALWAYS_ROTATES);
    // The long caption follows the string table's language.
    SetDlgItemText(IDC_NO_ROTATION, SetupLoadString(IDS_NO_ROTATION).c_str());
}

BOOL CDlgSetupLimitcontrol::ApplyPage() {
    // The sense is inverted: checking "always rotates" stores 0. If neither button were checked,
    // the lock would be stored as 1.
    theApp.m_SetupData.m_Setup.nosepiece.bSafetyLock = IsDlgButtonChecked(IDC_ALWAYS_ROTATES) == BST_CHECKED ? 0 : 1;
    return TRUE;
}
