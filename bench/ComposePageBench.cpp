// How long leaving the Accessories page takes on an emulated controller:
// the selection collected, the EPI lamp's range read and the composition
// sent, as the frame asks for it. Meant for QM_TIME_SCALE=0, so the figure
// is the exchange's own work without the pauses the SDK keeps.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchMain.h"
#include "bench/SetupBenchConnection.h"
#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/Atl.h"
#include "platform/base/Module.h"
#include "platform/mfc/Mfc.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/InfoControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/DlgSetupCompose.h"
#include "setupcontrol/wizard/WizardResources.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"

namespace {

void BM_ComposeApplyPage(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    qm::emulator::PlaceModelDataTablesOfEveryType();
    qm::emulator::Emulator emulator;
    auto& controller = emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForControllerType(type));
    HMODULE module = qm::bench::StartSetupSdk();
    if (module == nullptr) {
        state.SkipWithError("the OrvekQm module cannot be registered");
        return;
    }
    static const qm::res::ModuleResources resources{SetupStringTables(), {}, nullptr, WizardDialogs(), WizardImages()};
    qm::res::Registration registration(&resources);
    {
        CComPtr<IOrvekQm> root;
        CComPtr<IOrvekQmDevice> device;
        if (!qm::bench::ConnectApplication(root, device)) {
            state.SkipWithError("the emulated controller cannot be connected");
        } else {
            CInfoControl info;
            info.LoadSystem();
            info.CopyTo(theApp.m_InfoData);
            CDataControl read;
            read.ReceiveDeviceCompose();
            read.CopyTo(theApp.m_SetupData);
            // The emulator's composition names the autofocus drive, which
            // only the autofocus module may choose.
            SetupCopyText(theApp.m_SetupData.m_Setup.composeManual.szFocus, u"FM");

            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"QMSetupBenchHost";
            RegisterClassW(&wc);
            CWnd host;
            host.Attach(CreateWindowExW(0, u"QMSetupBenchHost", u"QM Setup", WS_POPUP | WS_VISIBLE, 0, 0, 752, 418,
                                        nullptr, nullptr, nullptr, nullptr));
            auto* frame = new CDlgMainControl;
            frame->Create(&host);
            auto* page = new CDlgSetupCompose;
            frame->CreatePageObject(page);

            double commands = 0;
            std::string failure;  // outlives the loop: the error text is kept by pointer
            for (auto _ : state) {
                controller.ClearCommands();
                if (!page->ApplyPage()) {
                    failure = "the page refused to be left: " + std::to_string(frame->m_nErrorId);
                    state.SkipWithError(failure.c_str());
                    break;
                }
                commands += static_cast<double>(controller.CommandTexts().size());
            }
            state.counters["commands"] = commands / static_cast<double>(state.iterations() ? state.iterations() : 1);
            frame->DestroyWindow();
            ::DestroyWindow(host.Detach());
            theApp.m_pOrvekQm = nullptr;
            theApp.m_pDevice = nullptr;
            device->Disconnect();
        }
    }
    CoUninitialize();
    FreeLibrary(module);
}
BENCHMARK(BM_ComposeApplyPage)->Arg(2)->Arg(4)->ArgName("type")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0"); }
