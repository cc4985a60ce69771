// What a client costs while it does nothing: the SDK's root with its device
// connected to an emulated controller served by another process (qm-emulator,
// so that only the client's own work counts), and the client waiting in its
// message loop. Reports the client process's CPU time per idle minute and as
// a share of one core, beside the same of a bare thread that reads the status
// block from the same controller on its own 30 ms deadline, run at the same
// time, and the ratio of the two. Run with QM_TIME_SCALE=1: the status
// poll's 30 ms period is what is being measured. The idle period is the
// benchmark's argument in seconds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "bench/BareStatusPoller.h"
#include "bench/BenchMain.h"
#include "bench/IdleMeasure.h"
#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/Atl.h"
#include "platform/base/Module.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/Timers.h"
#include "tests/emulator/EmulatorProcess.h"
#include "tests/support/ScaleScope.h"

namespace {

constexpr long kStatusPeriodMs = 30;  // the SDK's status poll period

void BM_IdleClientOnController(benchmark::State& state) {
    qm::test::EmulatorProcess emulator({"--type", "1"});
    const std::filesystem::path serving = emulator.ReadServing();
    if (serving.empty()) {
        state.SkipWithError("qm-emulator did not start");
        return;
    }
    qm::bench::BareStatusPoller bare(serving, kStatusPeriodMs);
    if (!bare.Connected()) {
        state.SkipWithError("the bare poller cannot reach qm-emulator");
        return;
    }
    HMODULE module = LoadLibraryA("OrvekQm");
    auto registerServer = module ? GetProcAddressAs<HRESULT (*)()>(module, "DllRegisterServer") : nullptr;
    if (registerServer == nullptr || registerServer() != S_OK || CoInitialize(nullptr) != S_OK) {
        state.SkipWithError("the OrvekQm module cannot be registered");
        return;
    }
    const auto idleMs = static_cast<UINT>(state.range(0) * 1000);
    // The first connect reads the controller's name tables, over a thousand
    // paced exchanges: done without the pauses, the idle part at the run's scale.
    std::optional<qm::test::ScaleScope> unpaced(std::in_place, 0);
    {
        CLSID clsid{};
        CComPtr<IOrvekQm> root;
        CComPtr<IOrvekQmDevice> device;
        LONG simulation = 1;
        if (CLSIDFromProgID(u"Orvek.QmMic.OrvekQm", &clsid) != S_OK ||
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvekQm, reinterpret_cast<void**>(&root)) !=
                S_OK ||
            root->get_Device(&device) != S_OK || device->Connect() != S_OK ||
            device->get_IsSimulation(&simulation) != S_OK || simulation != 0) {
            state.SkipWithError("the emulated controller cannot be reached");
        } else {
            qm::ui::PumpUntilQuiescent();
            unpaced.reset();
            bare.Start();
            const qm::bench::IdleCost cost = qm::bench::MeasureIdle(state, idleMs);
            const qm::bench::BareStatusPoller::Cost floor = bare.Stop();
            qm::bench::ReportIdleAgainst(state, cost, floor);
            device->Disconnect();
        }
    }
    CoUninitialize();
    FreeLibrary(module);
}
BENCHMARK(BM_IdleClientOnController)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "1"); }
