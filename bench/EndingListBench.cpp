// How long the Ending page takes to build its list for a full type-2
// set-up: every block, seven objectives with their own entries, eight
// filter positions and every observation with its seven cells.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/wizard/SetupList.h"

namespace {

void FillFullRecord() {
    CInfoData& info = theApp.m_InfoData;
    info.m_nControllerType = 2;
    info.m_nNosepieceNum = kSetupNosepiecePositions;
    info.m_nFilterNum = kSetupFilterPositions;
    SetupRecord& r = theApp.m_SetupData.m_Setup;
    SetupCopyText(r.szSystemName, u"BENCH");
    SetupComposition& c = r.composeCurrent;
    c.bNosepiece = c.bFilterCube = c.bApertureStop = c.bDic = TRUE;
    for (int p = 0; p < kSetupNosepiecePositions; ++p) {
        r.nosepiece.nObjectiveCode[p] = kUserCodeFirst + p;
        r.nosepiece.optional[p] = OptionalObjective{kUserCodeFirst + p, u"OWN", u"S", u"T", 10.0, 0.17, 0.3, u"A", 0};
    }
    for (int p = 2; p < kSetupFilterPositions; ++p) {
        r.filter.nCubeCode[p] = kUserCodeFirst + p;
        r.filter.optional[p] = FilterBlockEntry{kUserCodeFirst + p, u"CUBE", 241, 242, 243};
    }
    for (auto& o : r.interlock.observation) SetupCopyText(o.szLamp, u"EPI,DIA");
}

void BM_EndingListOfAFullType2SetUp(benchmark::State& state) {
    FillFullRecord();
    const SetupListInput input{theApp.m_SetupData.m_Setup, theApp.m_InfoData, 2, TRUE, FALSE, TRUE, TRUE};
    size_t lines = 0;
    for (auto _ : state) {
        SetupList list = BuildSetupList(input);
        lines = list.lines.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_EndingListOfAFullType2SetUp)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0"); }
