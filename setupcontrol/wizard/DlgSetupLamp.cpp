/*
 * Shows the two stored lamp types as radio button pairs and writes the choice back to the shared
 * setup record when the page is applied. The frame is told with a synchronous message after the
 * record holds the new types, so its handler can read them there.
 */
#include "setupcontrol/wizard/DlgSetupLamp.h"

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/WizardIds.h"

namespace {
constexpr int kLed = 1;
constexpr int kHalogen = 0;
}  // namespace

CDlgSetupLamp::CDlgSetupLamp() : CDlgSetupBase(IDD_SETUP_LAMP) {}

BOOL CDlgSetupLamp::CreatePage(CDlgMainControl* parent) {
    m_pParent = parent;
    return Create(IDD_SETUP_LAMP, parent);
}

UINT CDlgSetupLamp::GetGuidanceId() { return IDS_GUIDE_LAMP; }
int CDlgSetupLamp::GetPageId() { return IDD_SETUP_LAMP; }

BOOL CDlgSetupLamp::OnInitDialog() {
    CDlgSetupBase::OnInitDialog();
    RefreshPage();
    PlacePage();
    return TRUE;
}

void CDlgSetupLamp::RefreshPage() {
    // Any stored type other than LED is shown as halogen.
    const SetupRecord& setup = theApp.m_SetupData.m_Setup;
    ::CheckRadioButton(m_hWnd, IDC_EPI_HALOGEN, IDC_EPI_LED, setup.nEpiLampType == kLed ? IDC_EPI_LED : IDC_EPI_HALOGEN);
    ::CheckRadioButton(m_hWnd, IDC_DIA_HALOGEN, IDC_DIA_LED, setup.nDiaLampType == kLed ? IDC_DIA_LED : IDC_DIA_HALOGEN);
}

BOOL CDlgSetupLamp::ApplyPage() {
    SetupRecord& setup = theApp.m_SetupData.m_Setup;
    const int epi = IsDlgButtonChecked(IDC_EPI_LED) == BST_CHECKED ? kLed : kHalogen;
    const int dia = IsDlgButtonChecked(IDC_DIA_LED) == BST_CHECKED ? kLed : kHalogen;
    // Both comparisons must be made before the record is overwritten, or no change would be found.
    // Applying an unchanged page sends no message.
    const bool epiChanged = epi != setup.nEpiLampType;
    const bool diaChanged = dia != setup.nDiaLampType;
    setup.nEpiLampType = epi;
    setup.nDiaLampType = dia;
    // Only type 2 ties its EPI lamp's type to what the controller reports.
    if (diaChanged || (epiChanged && theApp.m_InfoData.m_nControllerType == 2))
        m_pParent->SendMessage(WM_USER_LAMPCHANGED, 0, 0);
    return TRUE;
}
