// OrvekQmSimSet-up: chooses the controller type and the accessories that the
// SDK's simulator plays. Takes no command line.
#include <cstdio>

#include "platform/com/Com.h"
#include "platform/ui/display/Display.h"
#include "simsetup/MainDlg.h"

CAppModule _Module;

QM_RESOURCES(kSimSetupResources)

int main() {
    // Nothing here can run without a person at a screen. Not 1 or 2: those
    // are the dialog's own OK and Cancel.
    if (!qm::ui::display::IsReal()) {
        std::fputs("OrvekQmSimSet-up: there is no display to show the dialog on (DISPLAY is not set or cannot be opened).\n",
                   stderr);
        return qm::ui::display::kScreenLostExitCode;
    }
    CoInitialize(nullptr);
    _Module.Init(nullptr, nullptr);
    int nRet = Run(nullptr, SW_SHOW);
    _Module.Term();
    CoUninitialize();
    return nRet;
}
