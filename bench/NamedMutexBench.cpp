// Takes of one named mutex per second, by loopers that take it and let it go
// at once: two and four threads of one process, and two, four and eight
// processes. The cost of a take should not grow with the processes in line:
// four processes keep at least half the takes of two on the same cores.
// Meant to be run on a fixed set of cores, say two:
//     taskset -c 0,1 build/bin/named_mutex_bench
// The counter "takes" is per second of real time.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/BenchMain.h"
#include "platform/base/Windows.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kSpan{1000};

// Takes and lets go until `end`; the takes made.
uint64_t Loop(HANDLE mutex, Clock::time_point end) {
    uint64_t takes = 0;
    while (Clock::now() < end) {
        const DWORD result = WaitForSingleObject(mutex, INFINITE);
        if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) break;
        ++takes;
        ReleaseMutex(mutex);
    }
    return takes;
}

// Takes per second of one run, added up over the runs (shown as their mean).
double Rate(uint64_t takes, Clock::duration span) {
    return static_cast<double>(takes) / std::chrono::duration<double>(span).count();
}

void Report(benchmark::State& state, double rates) {
    state.counters["takes"] = benchmark::Counter(rates, benchmark::Counter::kAvgIterations);
}

void BM_NamedMutexThreads(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmBenchThreads");
    double rates = 0;
    for (auto _ : state) {
        std::atomic<uint64_t> takes{0};
        const Clock::time_point start = Clock::now(), end = start + kSpan;
        std::vector<std::thread> loopers;
        for (int i = 0; i < threads; ++i) loopers.emplace_back([&] { takes += Loop(mutex, end); });
        for (auto& looper : loopers) looper.join();
        rates += Rate(takes, Clock::now() - start);
    }
    Report(state, rates);
    CloseHandle(mutex);
}
BENCHMARK(BM_NamedMutexThreads)->Arg(2)->Arg(4)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each looper is a child made by fork(), which opens the mutex by name;
// their takes come back through a shared page.
void BM_NamedMutexProcesses(benchmark::State& state) {
    const int processes = static_cast<int>(state.range(0));
    auto* counts = static_cast<std::atomic<uint64_t>*>(
        mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (counts == MAP_FAILED) {
        state.SkipWithError("no shared page");
        return;
    }
    double rates = 0;
    for (auto _ : state) {
        for (int i = 0; i < processes; ++i) counts[i] = 0;
        const Clock::time_point start = Clock::now(), end = start + kSpan;
        std::vector<pid_t> children;
        std::fflush(nullptr);
        for (int i = 0; i < processes; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmBenchProcesses");
                counts[i] = mutex ? Loop(mutex, end) : 0;
                _exit(mutex ? 0 : 1);
            }
            if (pid > 0) children.push_back(pid);
        }
        bool ok = children.size() == static_cast<size_t>(processes);
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (!ok) {
            state.SkipWithError("a looper failed");
            break;
        }
        uint64_t takes = 0;
        for (int i = 0; i < processes; ++i) takes += counts[i];
        rates += Rate(takes, Clock::now() - start);
    }
    Report(state, rates);
    munmap(counts, 4096);
}
BENCHMARK(BM_NamedMutexProcesses)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "1"); }
