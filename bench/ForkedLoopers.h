#pragma once
// Loopers for the named-object benchmarks: threads of this process, or
// children made by fork() (each opens its objects by name, as another
// program would), that each repeat one step until a common end. What they
// did comes back as a count a looper (a child's through a shared page), and
// is reported per second of real time, averaged over the iterations: so
// --benchmark_min_time says how long a benchmark runs.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace qm::bench {

using LoopClock = std::chrono::steady_clock;

// One iteration's span: short, so that the minimum time decides how many.
inline constexpr std::chrono::milliseconds kLoopSpan{250};

// A looper: repeats its step until `end`; the steps it made.
using Looper = std::function<uint64_t(LoopClock::time_point end)>;

inline void ReportRate(benchmark::State& state, const char* counter, double ratesAddedUp) {
    state.counters[counter] = benchmark::Counter(ratesAddedUp, benchmark::Counter::kAvgIterations);
}

inline double PerSecond(uint64_t steps, LoopClock::duration span) {
    return static_cast<double>(steps) / std::chrono::duration<double>(span).count();
}

// `threads` threads of this process, each running `loop`; its counter
// `counter` is the steps of all of them per second.
inline void RunThreads(benchmark::State& state, int threads, const char* counter, const Looper& loop) {
    double rates = 0;
    for (auto _ : state) {
        std::atomic<uint64_t> steps{0};
        const LoopClock::time_point start = LoopClock::now(), end = start + kLoopSpan;
        std::vector<std::thread> loopers;
        for (int i = 0; i < threads; ++i) loopers.emplace_back([&] { steps += loop(end); });
        for (auto& looper : loopers) looper.join();
        rates += PerSecond(steps, LoopClock::now() - start);
    }
    ReportRate(state, counter, rates);
}

// `processes` children made by fork(), each running `loop`; one that made
// no step counts as failed.
inline void RunProcesses(benchmark::State& state, int processes, const char* counter, const Looper& loop) {
    auto* counts = static_cast<std::atomic<uint64_t>*>(
        mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (counts == MAP_FAILED) {
        state.SkipWithError("no shared page");
        return;
    }
    double rates = 0;
    for (auto _ : state) {
        for (int i = 0; i < processes; ++i) counts[i] = 0;
        const LoopClock::time_point start = LoopClock::now(), end = start + kLoopSpan;
        std::vector<pid_t> children;
        std::fflush(nullptr);
        for (int i = 0; i < processes; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                const uint64_t steps = loop(end);
                counts[i] = steps;
                _exit(steps > 0 ? 0 : 1);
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
        uint64_t steps = 0;
        for (int i = 0; i < processes; ++i) steps += counts[i];
        rates += PerSecond(steps, LoopClock::now() - start);
    }
    ReportRate(state, counter, rates);
    munmap(counts, 4096);
}

}  // namespace qm::bench
