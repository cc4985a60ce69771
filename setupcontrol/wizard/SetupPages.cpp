// The page of each page id: the one place that names the page classes.
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/DlgSetupCompose.h"
#include "setupcontrol/wizard/DlgSetupControl.h"
#include "setupcontrol/wizard/DlgSetupEnding.h"
#include "setupcontrol/wizard/DlgSetupFiltercubes.h"
#include "setupcontrol/wizard/DlgSetupInterlock.h"
#include "setupcontrol/wizard/DlgSetupLamp.h"
#include "setupcontrol/wizard/DlgSetupLimitcontrol.h"
#include "setupcontrol/wizard/DlgSetupObjective.h"
#include "setupcontrol/wizard/DlgSetupOptionalcube.h"
#include "setupcontrol/wizard/DlgSetupOptionalitem.h"
#include "setupcontrol/wizard/DlgSetupOptionalobj.h"
#include "setupcontrol/wizard/DlgSetupSetupmode.h"
#include "setupcontrol/wizard/DlgSetupSystemname.h"
#include "setupcontrol/wizard/WizardIds.h"

// Picks the page class by dialog id. Each call makes a new object and hands it over as a raw
// pointer, and nothing here keeps or frees it, so asking twice for one id gives two pages. A
// further page needs its id in WizardIds.h, its header above and a case here; without the case its
// id falls through to the default.
CDlgSetupBase* CDlgMainControl::NewPage(int pageId) {
    switch (pageId) {
        case IDD_SETUP_CONTROL: return new CDlgSetupControl;
        case IDD_SETUP_INTERLOCK: return new CDlgSetupInterlock;
        case IDD_SETUP_ENDING: return new CDlgSetupEnding;
        case IDD_SETUP_COMPOSE: return new CDlgSetupCompose;
        case IDD_SETUP_FILTERCUBES: return new CDlgSetupFiltercubes;
        case IDD_SETUP_LIMITCONTROL: return new CDlgSetupLimitcontrol;
        case IDD_SETUP_OBJECTIVE: return new CDlgSetupObjective;
        case IDD_SETUP_OPTIONALCUBE: return new CDlgSetupOptionalcube;
        case IDD_SETUP_OPTIONALITEM: return new CDlgSetupOptionalitem;
        case IDD_SETUP_OPTIONALOBJ: return new CDlgSetupOptionalobj;
        case IDD_SETUP_SETUPMODE: return new CDlgSetupSetupmode;
        case IDD_SETUP_SYSTEMNAME: return new CDlgSetupSystemname;
        case IDD_SETUP_LAMP: return new CDlgSetupLamp;
        // An id that is no page, such as IDD_CONNECT, gives a null pointer, so the result has to
        // be checked before use.
        default: return nullptr;
    }
}
