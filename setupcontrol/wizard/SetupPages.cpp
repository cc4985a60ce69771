// The page of each page id: the one place that names the page classes.
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/DlgSetupEmptyPage.h"
#include "setupcontrol/wizard/DlgSetupInterlock.h"
#include "setupcontrol/wizard/WizardIds.h"

CDlgSetupBase* CDlgMainControl::NewPage(int pageId) {
    switch (pageId) {
        case IDD_SETUP_COMPOSE:
        case IDD_SETUP_CONTROL:
        case IDD_SETUP_ENDING:
        case IDD_SETUP_FILTERCUBES:
        case IDD_SETUP_LIMITCONTROL:
        case IDD_SETUP_OBJECTIVE:
        case IDD_SETUP_OPTIONALCUBE:
        case IDD_SETUP_OPTIONALITEM:
        case IDD_SETUP_OPTIONALOBJ:
        case IDD_SETUP_SETUPMODE:
        case IDD_SETUP_SYSTEMNAME:
        case IDD_SETUP_LAMP: return new CDlgSetupEmptyPage(pageId);
        case IDD_SETUP_INTERLOCK: return new CDlgSetupInterlock;
        default: return nullptr;
    }
}
