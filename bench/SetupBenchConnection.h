#pragma once
// What the set-up control's benchmarks do before they measure: the SDK
// module registered, COM started, and the application connected to the
// first device (an emulated controller).
#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/Atl.h"
#include "platform/base/Module.h"
#include "setupcontrol/core/InfoControl.h"
#include "setupcontrol/core/QMSetupApp.h"

namespace qm::bench {

// The module loaded and registered and COM started; null when either fails.
inline HMODULE StartSetupSdk() {
    HMODULE module = LoadLibraryA("OrvekQm");
    auto registerServer = module ? GetProcAddressAs<HRESULT (*)()>(module, "DllRegisterServer") : nullptr;
    if (registerServer == nullptr || registerServer() != S_OK || CoInitialize(nullptr) != S_OK) return nullptr;
    return module;
}

// The root and its first device connected and handed to the application,
// with the password taken as given.
inline bool ConnectApplication(CComPtr<IOrvekQm>& root, CComPtr<IOrvekQmDevice>& device) {
    if (CoCreateInstance(CLSID_OrvekQm, nullptr, CLSCTX_ALL, IID_IOrvekQm, reinterpret_cast<void**>(&root)) != S_OK ||
        root->get_Device(&device) != S_OK || device->Connect() != S_OK || root->put_Device(device) != S_OK)
        return false;
    theApp.m_pOrvekQm = root;
    theApp.m_pDevice = device;
    theApp.m_bPasswordAccepted = TRUE;
    return true;
}

// The device information block read into the application, as a load leaves it.
inline void LoadDeviceInformation() {
    CInfoControl info;
    info.LoadSystem();
    info.LoadNoespiece();
    info.LoadFilter();
    info.LoadInterlock();
    info.LoadControl();
    info.CopyTo(theApp.m_InfoData);
}

}  // namespace qm::bench
