// The OrvekQm in-process server: what happens when a process loads and
// unloads it, and its four entry points.
#include "SDK/accessories/RootMutex.h"
#include "SDK/core/IoMutex.h"
#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/SdkFolders.h"
#include "SDK/core/SdkModule.h"
#include "SDK/core/SdkResources.h"
#include "SDK/core/SimulatorDevice.h"
#include "SDK/core/UsbPort.h"
#include "SDK/module/OrvekQmClassTable.h"
#include "platform/atl/ComModule.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Module.h"
#include "platform/base/Synchronization.h"

namespace {

// Made in the process attach and destroyed in the detach: at process exit the
// detach may come after the module's static objects are gone.
CComModule* g_module = nullptr;

void ProcessAttach(HINSTANCE instance) {
    SetSdkModuleInstance(instance);
    (void)SdkResources();  // the module's string, message and version tables
    ResetUsbPortState();
    InitSdkLogFileNames();
    qm::simulator::LoadSimulatorSettings();
    g_module = new CComModule;
    g_module->Init(OrvekQmClassTable(), instance, &LIBID_ORVEKQMLib);
    DisableThreadLibraryCalls(instance);
}

void ProcessDetach(bool processEnding) {
    OutputDebugStringA("QmMic:DLL_PROCESS_DETACH:Term...");
    if (g_module != nullptr) {
        g_module->Term();
        delete g_module;
        g_module = nullptr;
    }
    OutputDebugStringA("QmMic:DLL_PROCESS_DETACH:Term done.");
    if (g_hIOMutex != nullptr) {
        // By the thread that holds it; a process that ends gives it up with its threads.
        ReleaseRootMutex(processEnding);
        OutputDebugStringA("QmMic:DLL_PROCESS_DETACH:ReleaseMutex done.");
    }
}

}  // namespace

QM_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) ProcessAttach(instance);
    if (reason == DLL_PROCESS_DETACH) ProcessDetach(reserved != nullptr);
    return TRUE;
}

QM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
    if (g_module == nullptr) {
        if (object != nullptr) *object = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return g_module->GetClassObject(clsid, riid, object);
}

QM_EXPORT HRESULT DllCanUnloadNow() { return g_module == nullptr ? S_OK : g_module->DllCanUnloadNow(); }

QM_EXPORT HRESULT DllRegisterServer() { return g_module == nullptr ? E_UNEXPECTED : g_module->RegisterServer(TRUE); }

QM_EXPORT HRESULT DllUnregisterServer() {
    return g_module == nullptr ? E_UNEXPECTED : g_module->UnregisterServer(TRUE);
}
