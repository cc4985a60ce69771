// How long leaving the Accessories page takes on an emulated controller:
// the selection collected, the EPI lamp's range read and the composition
// sent, as the frame asks for it. Meant for QM_TIME_SCALE=0, so the figure
// is the exchange's own work without the pauses the SDK keeps.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchMain.h"
#include "bench/WizardBenchSession.h"
#include "setupcontrol/wizard/DlgSetupCompose.h"

namespace {

void BM_ComposeApplyPage(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    qm::bench::RunOnWizardFrame(state, type, [&state](qm::emulator::EmulatedDevice& controller,
                                                      CDlgMainControl& frame) {
        // The emulator's composition names the autofocus drive, which only
        // the autofocus module may choose.
        SetupCopyText(theApp.m_SetupData.m_Setup.composeManual.szFocus, u"FM");
        auto* page = new CDlgSetupCompose;
        frame.CreatePageObject(page);

        double commands = 0;
        std::string failure;  // outlives the loop: the error text is kept by pointer
        for (auto _ : state) {
            controller.ClearCommands();
            if (!page->ApplyPage()) {
                failure = "the page refused to be left: " + std::to_string(frame.m_nErrorId);
                state.SkipWithError(failure.c_str());
                break;
            }
            commands += static_cast<double>(controller.CommandTexts().size());
        }
        state.counters["commands"] = commands / static_cast<double>(state.iterations() ? state.iterations() : 1);
    });
}
BENCHMARK(BM_ComposeApplyPage)->Arg(2)->Arg(4)->ArgName("type")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0"); }
