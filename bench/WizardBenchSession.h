#pragma once
// What the wizard's page benchmarks share: an emulated controller of one
// type, the application connected to it with its set-up read as a load
// leaves it, and a wizard frame in a control window whose events go nowhere.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/SetupBenchConnection.h"
#include "platform/base/Resources.h"
#include "platform/mfc/Mfc.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/MainControlSite.h"
#include "setupcontrol/wizard/WizardResources.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"

namespace qm::bench {

class WizardBenchSite : public CWnd, public IMainControlSite {
public:
    WizardBenchSite() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"QMWizardBenchSite";
        RegisterClassW(&wc);
        Attach(CreateWindowExW(0, u"QMWizardBenchSite", u"QMSetup", WS_POPUP | WS_VISIBLE, 0, 0, 752, 418, nullptr,
                               nullptr, nullptr, nullptr));
    }
    ~WizardBenchSite() override {
        if (m_hWnd != nullptr) ::DestroyWindow(Detach());
    }
    void FireEndNotice() override {}
    void FireErrorNotice(BOOL, LONG) override {}
    void FireWindowStatus(BOOL) override {}
    void FireWindowBusy(BOOL) override {}
    void MainControlDestroyed() override {}
};

// Runs `measure(controller, frame)` on a frame connected to an emulated
// controller of `controllerType` (with the accessory string `accessories`
// when given); skips the benchmark when the SDK or the controller cannot be
// reached.
template <class Measure>
void RunOnWizardFrame(benchmark::State& state, int controllerType, const char* accessories, Measure measure) {
    qm::emulator::PlaceModelDataTablesOfEveryType();
    qm::emulator::Emulator emulator;
    auto& controller = emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForControllerType(controllerType));
    if (accessories != nullptr) {
        const std::string text = accessories;
        controller.WithModel([&](qm::emulator::ControllerModel& model) { model.SetAccessoryString(text); });
    }
    HMODULE module = StartSetupSdk();
    if (module == nullptr) {
        state.SkipWithError("the OrvekQm module cannot be registered");
        return;
    }
    static const qm::res::ModuleResources resources{SetupStringTables(), {}, nullptr, WizardDialogs(), WizardImages()};
    qm::res::Registration registration(&resources);
    {
        CComPtr<IOrvekQm> root;
        CComPtr<IOrvekQmDevice> device;
        if (!ConnectApplication(root, device)) {
            state.SkipWithError("the emulated controller cannot be connected");
        } else {
            LoadDeviceInformation();
            CDataControl read;
            read.ReceiveDevice();
            read.CopyTo(theApp.m_SetupData);
            WizardBenchSite site;
            auto* frame = new CDlgMainControl;
            frame->Create(&site, &site);
            measure(controller, *frame);
            frame->DestroyWindow();
            theApp.m_pOrvekQm = nullptr;
            theApp.m_pDevice = nullptr;
            device->Disconnect();
        }
    }
    CoUninitialize();
    FreeLibrary(module);
}

template <class Measure>
void RunOnWizardFrame(benchmark::State& state, int controllerType, Measure measure) {
    RunOnWizardFrame(state, controllerType, nullptr, measure);
}

}  // namespace qm::bench
