#pragma once
// The set-up control's application object on the SDK's current device, as
// a load leaves it: the root and device pointers, the password accepted and
// the device information block read.
#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/Atl.h"
#include "setupcontrol/core/InfoControl.h"
#include "setupcontrol/core/QMSetupApp.h"

namespace qm::bench {

// False when the root object cannot be made or its device not connected.
inline bool ConnectSetupApp(CComPtr<IOrvekQm>& root, CComPtr<IOrvekQmDevice>& device) {
    if (CoCreateInstance(CLSID_OrvekQm, nullptr, CLSCTX_ALL, IID_IOrvekQm, reinterpret_cast<void**>(&root)) != S_OK ||
        root->get_Device(&device) != S_OK || device->Connect() != S_OK || root->put_Device(device) != S_OK) {
        return false;
    }
    theApp.m_pOrvekQm = root;
    theApp.m_pDevice = device;
    theApp.m_bPasswordAccepted = TRUE;
    CInfoControl info;
    info.LoadSystem();
    info.LoadNoespiece();
    info.LoadFilter();
    info.LoadInterlock();
    info.LoadControl();
    info.CopyTo(theApp.m_InfoData);
    return true;
}

}  // namespace qm::bench
