// How long the Control page takes to open on an emulated controller while
// an imported compensation is pending: every one of the eleven observation
// modes at each of the five addresses read, and written where the
// controller holds another value (here everywhere, as the values alternate
// between iterations), then the labels, the limits and the illumination.
// Meant for QM_TIME_SCALE=0 (the default here); counters: open_ms and the
// commands sent.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/BenchMain.h"
#include "bench/WizardBenchSession.h"
#include "setupcontrol/wizard/DlgSetupBase.h"
#include "setupcontrol/wizard/WizardIds.h"

namespace {

void BM_ControlPagePendingSync(benchmark::State& state) {
    qm::bench::RunOnWizardFrame(state, 2, [&state](qm::emulator::EmulatedDevice& controller, CDlgMainControl& frame) {
        double openMs = 0;
        double commands = 0;
        double value = 1.0;
        for (auto _ : state) {
            SetupControl& control = theApp.m_SetupData.m_Setup.control;
            for (double& compensation : control.dCompensation) compensation = value;
            control.bCompensationPending = TRUE;
            value = value == 1.0 ? 2.0 : 1.0;
            controller.ClearCommands();
            const auto start = std::chrono::steady_clock::now();
            frame.ShowPage(IDD_SETUP_CONTROL, FALSE);
            const double open =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            CDlgSetupBase* page = frame.CurrentPage();
            if (page == nullptr || page->GetPageId() != IDD_SETUP_CONTROL || control.bCompensationPending) {
                state.SkipWithError("the page did not open or did not synchronise");
                break;
            }
            commands += static_cast<double>(controller.CommandTexts().size());
            state.SetIterationTime(open / 1000.0);
            openMs += open;
            // Another page takes its place, outside the measured time.
            frame.ShowPage(IDD_SETUP_LAMP, FALSE);
        }
        const double n = static_cast<double>(state.iterations() ? state.iterations() : 1);
        state.counters["open_ms"] = openMs / n;
        state.counters["commands"] = commands / n;
    });
}
BENCHMARK(BM_ControlPagePendingSync)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0"); }
