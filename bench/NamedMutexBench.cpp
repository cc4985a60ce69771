// Takes of one named mutex per second, by loopers that take it and let it go
// at once: two and four threads of one process, and two, four and eight
// processes. The cost of a take should not grow with the processes in line:
// four processes keep at least half the takes of two on the same cores.
// Meant to be run on a fixed set of cores, say two:
//     taskset -c 0,1 build/bin/named_mutex_bench --benchmark_min_time=3
// The counter "takes" is per second of real time.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "bench/ForkedLoopers.h"
#include "platform/base/Windows.h"

namespace {

using qm::bench::LoopClock;

// Takes and lets go until `end`; the takes made.
uint64_t Loop(HANDLE mutex, LoopClock::time_point end) {
    uint64_t takes = 0;
    while (LoopClock::now() < end) {
        const DWORD result = WaitForSingleObject(mutex, INFINITE);
        if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) break;
        ++takes;
        ReleaseMutex(mutex);
    }
    return takes;
}

void BM_NamedMutexThreads(benchmark::State& state) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmBenchThreads");
    qm::bench::RunThreads(state, static_cast<int>(state.range(0)), "takes",
                          [&](LoopClock::time_point end) { return Loop(mutex, end); });
    CloseHandle(mutex);
}
BENCHMARK(BM_NamedMutexThreads)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each looper is a child made by fork(), which opens the mutex by name.
void BM_NamedMutexProcesses(benchmark::State& state) {
    qm::bench::RunProcesses(state, static_cast<int>(state.range(0)), "takes", [](LoopClock::time_point end) {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmBenchProcesses");
        return mutex ? Loop(mutex, end) : 0;
    });
}
BENCHMARK(BM_NamedMutexProcesses)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "1"); }
