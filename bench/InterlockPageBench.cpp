// How long the Interlock page takes to open on an emulated controller (its
// working copy, the nosepiece read, the first observation with its cassette
// move, lamp combination and the exchange of every value of its cell) and
// to change the nosepiece position with a tab. Meant for QM_TIME_SCALE=0
// (the default here), so that the figures are the program's own time and
// not the SDK's prescribed pauses; counters: open_ms, tab_ms, commands sent
// by each. Also one DIC scale with its relayout and repaint.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/BenchMain.h"
#include "bench/WizardBenchSession.h"
#include "platform/ui/controls/CommCtrl.h"
#include "setupcontrol/wizard/DlgSetupBase.h"
#include "setupcontrol/wizard/DlgSetupInterlock.h"
#include "setupcontrol/wizard/InterlockPageIds.h"
#include "setupcontrol/wizard/WizardIds.h"

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_InterlockPage(benchmark::State& state) {
    qm::bench::RunOnWizardFrame(state, 2, [&state](qm::emulator::EmulatedDevice& controller, CDlgMainControl& frame) {
        double openMs = 0;
        double tabMs = 0;
        double openCommands = 0;
        double tabCommands = 0;
        int tab = 1;
        for (auto _ : state) {
            controller.ClearCommands();
            auto start = std::chrono::steady_clock::now();
            frame.ShowPage(IDD_SETUP_INTERLOCK, FALSE);
            const double open = MsSince(start);
            CDlgSetupBase* page = frame.CurrentPage();
            if (page == nullptr || page->GetPageId() != IDD_SETUP_INTERLOCK) {
                state.SkipWithError("the page did not open");
                break;
            }
            openCommands += static_cast<double>(controller.CommandTexts().size());
            controller.ClearCommands();

            HWND tabs = ::GetDlgItem(page->m_hWnd, IDC_IL_TAB);
            start = std::chrono::steady_clock::now();
            ::SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
            NMHDR header{tabs, static_cast<UINT_PTR>(IDC_IL_TAB), TCN_SELCHANGE};
            ::SendMessageW(page->m_hWnd, WM_NOTIFY, IDC_IL_TAB, reinterpret_cast<LPARAM>(&header));
            const double change = MsSince(start);
            tabCommands += static_cast<double>(controller.CommandTexts().size());
            tab = tab == 1 ? 2 : 1;

            state.SetIterationTime((open + change) / 1000.0);
            openMs += open;
            tabMs += change;
            // Another page takes its place, outside the measured time.
            frame.ShowPage(IDD_SETUP_CONTROL, FALSE);
        }
        const double n = static_cast<double>(state.iterations() ? state.iterations() : 1);
        state.counters["open_ms"] = openMs / n;
        state.counters["tab_ms"] = tabMs / n;
        state.counters["open_commands"] = openCommands / n;
        state.counters["tab_commands"] = tabCommands / n;
    });
}
BENCHMARK(BM_InterlockPage)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// One DIC scale on a controller with a DIC unit: the prism's range read,
// the slider and its ticks set, the labels moved, and the page repainted.
void BM_DicScale(benchmark::State& state) {
    qm::bench::RunOnWizardFrame(state, 2, "1421121000000000", [&](qm::emulator::EmulatedDevice& controller,
                                                                   CDlgMainControl& frame) {
        frame.ShowPage(IDD_SETUP_INTERLOCK, FALSE);
        auto* page = dynamic_cast<CDlgSetupInterlock*>(frame.CurrentPage());
        if (page == nullptr) {
            state.SkipWithError("the page did not open");
            return;
        }
        double commands = 0;
        for (auto _ : state) {
            controller.ClearCommands();
            const auto start = std::chrono::steady_clock::now();
            page->SetDicScale(FALSE, FALSE);
            ::RedrawWindow(page->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            state.SetIterationTime(MsSince(start) / 1000.0);
            commands += static_cast<double>(controller.CommandTexts().size());
        }
        state.counters["commands"] = commands / static_cast<double>(state.iterations() ? state.iterations() : 1);
    });
}
BENCHMARK(BM_DicScale)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0"); }
