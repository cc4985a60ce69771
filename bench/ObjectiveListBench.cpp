// How long the Objective page takes to fill its list for one nosepiece
// position from a full catalogue of 249 objectives: the optional row, the
// dash row and one formatted row per catalogue entry, then the selection
// and its details. The list is filled at every tab change, so it must stay
// well under a perceptible delay (100 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchMain.h"
#include "platform/ui/User.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgSetupObjective.h"
#include "setupcontrol/wizard/ObjectiveCubeIds.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "setupcontrol/wizard/WizardResources.h"

namespace {

const qm::res::ModuleResources kResources{SetupStringTables(), {}, nullptr, WizardDialogs(), WizardImages()};

void FullCatalogue() {
    CInfoData& info = theApp.m_InfoData;
    info.m_nNosepieceNum = 5;
    info.m_nObjectiveModelNum = 2;
    info.m_ObjectiveModel[0] = {1, u"Plan Apo"};
    info.m_ObjectiveModel[1] = {2, u"Plan Fluor"};
    info.m_nObjectiveTypeNum = 1;
    info.m_ObjectiveType[0] = {1, u"Dry"};
    info.m_nObjectiveDicNum = 1;
    info.m_ObjectiveDic[0] = {1, u"N"};
    info.m_nObjectiveNum = kInfoObjectiveCapacity;
    for (int k = 0; k < kInfoObjectiveCapacity; ++k) {
        ObjectiveEntry& e = info.m_Objective[k];
        e = {k + 1, k % 2 + 1, 1, 2.5 + k, 8.8, 0.075, u"", k % 2};
        SetupCopyText(e.szName, (u"OBJECTIVE " + std::u16string(1, static_cast<char16_t>(u'A' + k % 26))).c_str());
    }
    SetupNosepiece& nosepiece = theApp.m_SetupData.m_Setup.nosepiece;
    nosepiece.optional[0].nCode = 241;
    nosepiece.nObjectiveCode[0] = 200;  // near the end of the list
}

void BM_ObjectiveListFromFullCatalogue(benchmark::State& state) {
    qm::res::Registration registration(&kResources);
    FullCatalogue();
    HWND host = CreateWindowExW(0, WC_STATIC, u"host", WS_POPUP | WS_VISIBLE, 0, 0, 752, 418, nullptr, nullptr, nullptr,
                                nullptr);
    auto* page = new CDlgSetupObjective;
    if (!page->Create(IDD_SETUP_OBJECTIVE, CWnd::FromHandle(host))) {
        state.SkipWithError("the Objective page was not created");
        delete page;
        DestroyWindow(host);
        return;
    }
    HWND list = GetDlgItem(page->m_hWnd, IDC_OBJECTIVE_LIST);
    for (auto _ : state) page->ShowPosition(0);
    // Proof of the work: the optional row, the dashes and the 240 catalogue codes (241 and up are user
    // codes, never listed), with the code's row chosen.
    if (SendMessageW(list, LB_GETCOUNT, 0, 0) != 242 || SendMessageW(list, LB_GETCURSEL, 0, 0) != 201)
        state.SkipWithError("the list was not filled");
    state.counters["rows"] = static_cast<double>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    page->DestroyWindow();
    delete page;
    DestroyWindow(host);
}
BENCHMARK(BM_ObjectiveListFromFullCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0"); }
