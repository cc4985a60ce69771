// Named events across processes, per second of real time:
//  - zero-time waits on a manual-reset event that stays set, by one, two
//    and four processes at once ("waits");
//  - one auto-reset event's set passed around by four processes: each waits
//    for it, and sets it again once it has taken it ("sets").
// Meant to be run on a fixed set of cores, say two, side by side with
// another build:
//     taskset -c 0,1 build/bin/named_event_bench --benchmark_min_time=3
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "bench/ForkedLoopers.h"
#include "platform/base/Windows.h"

namespace {

using qm::bench::LoopClock;

void BM_ZeroTimeWaits(benchmark::State& state) {
    HANDLE made = CreateEventW(nullptr, TRUE, TRUE, u"QmBenchAlwaysSet");
    qm::bench::RunProcesses(state, static_cast<int>(state.range(0)), "waits", [](LoopClock::time_point end) {
        HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, u"QmBenchAlwaysSet");
        uint64_t waits = 0;
        while (event && LoopClock::now() < end) {
            if (WaitForSingleObject(event, 0) != WAIT_OBJECT_0) return uint64_t{0};
            ++waits;
        }
        return waits;
    });
    CloseHandle(made);
}
BENCHMARK(BM_ZeroTimeWaits)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The set starts with the event; a looper past the end sets it once more,
// so that nobody is left waiting for it.
void BM_SetPassedAround(benchmark::State& state) {
    qm::bench::RunProcesses(state, static_cast<int>(state.range(0)), "sets", [](LoopClock::time_point end) {
        HANDLE event = CreateEventW(nullptr, FALSE, TRUE, u"QmBenchPassedAround");
        uint64_t sets = 0;
        while (event && WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) {
            SetEvent(event);
            if (LoopClock::now() >= end) break;
            ++sets;
        }
        if (event) CloseHandle(event);
        return sets;
    });
}
BENCHMARK(BM_SetPassedAround)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "1"); }
