/*
 * Serves many wizard pages with one class: the page id given at construction picks both the dialog
 * template and the guidance text.
 */
#include "setupcontrol/wizard/DlgSetupEmptyPage.h"

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/WizardIds.h"

CDlgSetupEmptyPage::CDlgSetupEmptyPage(int pageId) : CDlgSetupBase(static_cast<UINT>(pageId)), m_nPageId(pageId) {}

BOOL CDlgSetupEmptyPage::CreatePage(CDlgMainControl* parent) {
    m_pParent = parent;
    return Create(static_cast<UINT>(m_nPageId), parent);
}

// Two pages also depend on the controller type. With type 3 the control page gets
// IDS_GUIDE_CONTROL_AF and the system name page gets 0; with type 1 they get IDS_GUIDE_CONTROL and
// IDS_GUIDE_SYSTEM_NAME. An id not listed gives 0 too, so a caller must expect a page without
// guidance.
UINT CDlgSetupEmptyPage::GetGuidanceId() {
    const int type = theApp.m_InfoData.m_nControllerType;
    switch (m_nPageId) {
        case IDD_SETUP_COMPOSE: return IDS_GUIDE_COMPOSE;
        case IDD_SETUP_CONTROL: return type == 3 ? IDS_GUIDE_CONTROL_AF : IDS_GUIDE_CONTROL;
        case IDD_SETUP_ENDING: return IDS_GUIDE_ENDING;
        case IDD_SETUP_FILTERCUBES: return IDS_GUIDE_FILTER_CUBE;
        case IDD_SETUP_INTERLOCK: return IDS_GUIDE_INTERLOCK;
        case IDD_SETUP_LIMITCONTROL: return IDS_GUIDE_LIMIT_CONTROL;
        case IDD_SETUP_OBJECTIVE: return IDS_GUIDE_OBJECTIVE;
        case IDD_SETUP_OPTIONALCUBE: return IDS_GUIDE_OPTIONAL_CUBE;
        case IDD_SETUP_OPTIONALITEM: return IDS_GUIDE_OPTIONAL_ITEM;
        case IDD_SETUP_OPTIONALOBJ: return IDS_GUIDE_OPTIONAL_OBJ;
        case IDD_SETUP_SETUPMODE: return IDS_GUIDE_SETUP_MODE;
        case IDD_SETUP_SYSTEMNAME: return type == 1 || type == 2 || type == 4 ? IDS_GUIDE_SYSTEM_NAME : 0;
        case IDD_SETUP_LAMP: return IDS_GUIDE_LAMP;
        default: return 0;
    }
}

// The base initialisation runs first, so the window is set up before it is refreshed and placed.
BOOL CDlgSetupEmptyPage::OnInitDialog() {
    CDlgSetupBase::OnInitDialog();
    RefreshPage();
    PlacePage();
    return TRUE;
}
