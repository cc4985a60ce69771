// What a program with a real window costs while nobody uses it: the sample
// dialog shown on an X server of the benchmark's own (Xvfb), the program
// waiting in its message loop and the display's reader thread in the
// connection. Reports the process's CPU time as a share of one core, and the
// machine's load over the last minute (the figure is only as quiet as the
// machine). The idle period is the benchmark's argument in seconds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "bench/BenchMain.h"
#include "bench/IdleMeasure.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/User.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "platform/ui/display/Display.h"
#include "tests/platform/ui/SampleDialog.h"
#include "tests/support/XvfbScreen.h"

namespace {

void BM_IdleDialogOnScreen(benchmark::State& state) {
    qm::test::XvfbScreen& screen = qm::test::XvfbScreen::Get();
    if (!screen.Ok() || !qm::ui::display::IsReal()) {
        state.SkipWithError("Xvfb cannot be started");
        return;
    }
    HWND dialog = CreateDialogIndirectParamW(nullptr, &qm::test::SampleTemplate(), nullptr, &qm::test::SampleProc, 0);
    if (!dialog || !screen.WaitForWindow("Sample")) {
        state.SkipWithError("the dialog is not on the screen");
        return;
    }
    qm::test::SettleScreen();
    const auto idleMs = static_cast<UINT>(state.range(0) * 1000);
    const qm::bench::IdleCost cost = qm::bench::MeasureIdle(state, idleMs);
    double load[1] = {0};
    getloadavg(load, 1);
    qm::bench::ReportIdle(state, cost);
    state.counters["cpu_ms"] = cost.m_cpu * 1000.0;
    state.counters["machine_load_1min"] = load[0];
    DestroyWindow(dialog);
}
BENCHMARK(BM_IdleDialogOnScreen)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "1"); }
