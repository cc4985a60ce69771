// What a full repaint of the sample dialog (every control, its frame, its
// texts) costs, in English and in Japanese: the whole dialog invalidated,
// erased and painted at once. A repaint must stay well under one 60 Hz
// frame (16.7 ms).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "platform/ui/User.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/platform/ui/SampleDialog.h"

namespace {

void BM_SampleDialogFullRepaint(benchmark::State& state) {
    const bool japanese = state.range(0) != 0;
    HWND dialog = CreateDialogIndirectParamW(nullptr, &qm::test::SampleTemplate(japanese), nullptr,
                                             &qm::test::SampleProc, japanese ? 1 : 0);
    if (!dialog) {
        state.SkipWithError("the sample dialog was not created");
        return;
    }
    SendMessageW(GetDlgItem(dialog, qm::test::kProgress), PBM_SETPOS, 60, 0);
    SendMessageW(GetDlgItem(dialog, qm::test::kList), LB_SETCURSEL, 1, 0);
    SetFocus(GetDlgItem(dialog, qm::test::kNumber));
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    for (auto _ : state)
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Proof that something was painted: the surface holds the face colour.
    if (qm::gdi::SurfacePixel(dialog, 1, 1) != GetSysColor(COLOR_BTNFACE)) state.SkipWithError("nothing was painted");
    state.SetLabel(japanese ? "Japanese" : "English");
    DestroyWindow(dialog);
}
BENCHMARK(BM_SampleDialogFullRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0"); }
