#pragma once
// A client program's session with the registered OrvekQm module: the module
// loaded and registered, COM initialised, the root object made by its
// ProgID and its current device connected. With an emulated controller
// served before Start, the root picks it (slot 1) over the simulator.
#include <gtest/gtest.h>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/Atl.h"
#include "tests/SDK/module/RegisteredModule.h"
#include "tests/support/ScaleScope.h"

namespace qm::test {

class ClientSession {
public:
    ClientSession() {
        m_module.Load();
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
    }
    ~ClientSession() {
        device.Release();
        root.Release();
        CoUninitialize();
    }
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    // The root by ProgID and its device connected; false when that failed.
    // On a controller the first connect reads its name tables, over a
    // thousand paced exchanges: the tests check what they hold, not the
    // pauses, so the connect goes without them and the test then runs at
    // its own scale.
    bool Start() {
        ScaleScope unpaced(0);
        return Connect();
    }
    bool IsSimulation() {
        LONG simulation = 0;
        device->get_IsSimulation(&simulation);
        return simulation != 0;
    }

    CComPtr<IOrvekQm> root;
    CComPtr<IOrvekQmDevice> device;

private:
    bool Connect() {
        CLSID clsid{};
        if (CLSIDFromProgID(u"Orvek.QmMic.OrvekQm", &clsid) != S_OK) return false;
        if (CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvekQm, reinterpret_cast<void**>(&root)) !=
            S_OK)
            return false;
        return root->get_Device(&device) == S_OK && device->Connect() == S_OK;
    }

    RegisteredModule m_module;  // unloaded after the root and COM are gone
};

}  // namespace qm::test
