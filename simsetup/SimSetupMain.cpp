// OrvekQmSimSet-up: chooses the controller type and the accessories that the
// SDK's simulator plays. Takes no command line.
#include "platform/com/Com.h"
#include "simsetup/MainDlg.h"

CAppModule _Module;

QM_RESOURCES(kSimSetupResources)

int main() {
    CoInitialize(nullptr);
    _Module.Init(nullptr, nullptr);
    int nRet = Run(nullptr, SW_SHOW);
    _Module.Term();
    CoUninitialize();
    return nRet;
}
