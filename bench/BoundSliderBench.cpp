// How long a bound slider takes from one value notification of its
// parameter object to its repaint: the transmitted lamp's setting of an
// emulated type-2 controller is changed through its parameter object (not
// timed), then the thread is pumped until the notifier's message has been
// handled (ValueNotified, the value read, the position set) and the slider
// has painted; the controller's status report of the change settles
// outside the timing. Run at QM_TIME_SCALE=0 (the default here).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchMain.h"
#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/Atl.h"
#include "platform/base/Module.h"
#include "platform/base/Resources.h"
#include "platform/ui/QuiescencePump.h"
#include "setupcontrol/wizard/ParamSlider.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"

namespace {

enum : int { kDialogId = 100, kSliderId = 256 };
const qm::res::DialogItem kItems[] = {
    {kSliderId, TRACKBAR_CLASS, nullptr, TBS_AUTOTICKS | WS_VISIBLE, 0, 7, 7, 150, 18},
};
const qm::res::DialogTemplate kDialogs[] = {
    {kDialogId, 0x0409, WS_POPUP | WS_VISIBLE, 0, 0, 0, 165, 32, nullptr, 9, nullptr, kItems},
};
const qm::res::ModuleResources kResources = {{}, {}, nullptr, kDialogs, {}};

class CSliderDlg : public CDialog {
public:
    CSliderDlg() : CDialog(kDialogId) {}
    CParamSlider m_slider;

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kSliderId, m_slider); }
};

bool Register(const char* name) {
    HMODULE module = LoadLibraryA(name);
    auto registerServer = module ? GetProcAddressAs<HRESULT (*)()>(module, "DllRegisterServer") : nullptr;
    const bool done = registerServer != nullptr && registerServer() == S_OK;
    if (module) FreeLibrary(module);
    return done;
}

// The lamp's setting as the SDK's parameter object.
CComPtr<IQelParameter> LampSetting(IOrvekQm* root) {
    CComPtr<IDiaLamp> lamp;
    CComVariant property;
    CComPtr<IQelParameter> parameter;
    if (root->get_DiaLamp(&lamp) == S_OK && lamp->get_Value(&property) == S_OK && property.vt == VT_DISPATCH)
        property.pdispVal->QueryInterface(IID_IQelParameter, reinterpret_cast<void**>(&parameter));
    return parameter;
}

void BM_BoundSliderNotificationToRepaint(benchmark::State& state) {
    qm::emulator::PlaceModelDataTablesOfEveryType();
    qm::emulator::Emulator emulator;
    auto& controller = emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForControllerType(2));
    if (!Register("QelParam2") || !Register("OrvekQm") || CoInitialize(nullptr) != S_OK) {
        state.SkipWithError("the SDK cannot be registered");
        return;
    }
    {
        const qm::res::Registration resources(&kResources);
        CComPtr<IOrvekQm> root;
        CComPtr<IOrvekQmDevice> device;
        CComPtr<IQelParameter> setting;
        if (CoCreateInstance(CLSID_OrvekQm, nullptr, CLSCTX_ALL, IID_IOrvekQm, reinterpret_cast<void**>(&root)) != S_OK ||
            root->get_Device(&device) != S_OK || device->Connect() != S_OK || root->put_Device(device) != S_OK ||
            (setting = LampSetting(root)) == nullptr) {
            state.SkipWithError("the emulated controller's lamp cannot be reached");
        } else {
            CSliderDlg dialog;
            dialog.Create(kDialogId);
            dialog.m_slider.SetParameter(setting);
            qm::ui::PumpUntilQuiescent();
            const std::vector<int> settings = {40, 80};
            std::size_t next = 0;
            std::size_t commands = 0;
            for (auto _ : state) {
                state.PauseTiming();
                const int wanted = settings[next++ % settings.size()];
                setting->put_Value(CComVariant(wanted));
                const std::size_t before = controller.Commands().size();
                state.ResumeTiming();
                const bool shown = qm::ui::PumpUntil([&] {
                    return dialog.m_slider.GetPos() + dialog.m_slider.Offset() == wanted &&
                           !GetUpdateRect(dialog.m_slider.m_hWnd, nullptr, FALSE);
                });
                state.PauseTiming();
                commands += controller.Commands().size() - before;
                // The controller's status report of the change settles outside the timing.
                qm::ui::PumpUntilQuiescent();
                state.ResumeTiming();
                if (!shown) {
                    state.SkipWithError("the slider did not follow and repaint");
                    break;
                }
            }
            // Reads of the device the notification's handling made.
            state.counters["device_commands"] =
                static_cast<double>(commands) / static_cast<double>(state.iterations() ? state.iterations() : 1);
            dialog.DestroyWindow();
            device->Disconnect();
        }
    }
    CoUninitialize();
}
BENCHMARK(BM_BoundSliderNotificationToRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0"); }
