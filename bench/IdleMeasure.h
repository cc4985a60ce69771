#pragma once
// What a process costs while it waits: its CPU time and context switches,
// a message loop left by a timer after a while, and the cost of idling there.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include "platform/ui/Messaging.h"
#include "platform/ui/Timers.h"

namespace qm::bench {

inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

inline long ContextSwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// A program's message loop, left by a timer after `milliseconds`.
inline void IdleInMessageLoop(UINT milliseconds) {
    UINT_PTR timer = SetTimer(nullptr, 0, milliseconds, nullptr);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        // A window's own timer may carry the same id: only the thread's ends the loop.
        if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer) break;
        DispatchMessage(&msg);
    }
    KillTimer(nullptr, timer);
}

struct IdleCost {
    double m_cpu = 0;   // seconds of the process's CPU time
    double m_wall = 0;  // seconds idle
    long m_switches = 0;
};

// Each of the benchmark's iterations idles for `milliseconds` in the loop.
inline IdleCost MeasureIdle(benchmark::State& state, UINT milliseconds) {
    IdleCost cost;
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuSeconds();
        const long switchesBefore = ContextSwitches();
        const auto start = std::chrono::steady_clock::now();
        IdleInMessageLoop(milliseconds);
        cost.m_wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cost.m_cpu += ProcessCpuSeconds() - cpuBefore;
        cost.m_switches += ContextSwitches() - switchesBefore;
    }
    return cost;
}

// The counters every idle benchmark reports: a share of one core and the switches per second.
inline void ReportIdle(benchmark::State& state, const IdleCost& cost) {
    state.counters["cpu_percent_of_core"] = cost.m_cpu / cost.m_wall * 100.0;
    state.counters["context_switches_per_s"] = static_cast<double>(cost.m_switches) / cost.m_wall;
}

}  // namespace qm::bench
