#pragma once
// What a process costs while it waits: its CPU time and context switches,
// a message loop left by a timer after a while, and the cost of idling there.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include "bench/BarePeriodicThread.h"
#include "bench/CpuTime.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/Timers.h"

namespace qm::bench {

inline double ProcessCpuSeconds() {
    return CpuSeconds(RUSAGE_SELF);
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

// The same for a process that ran a bare periodic thread beside the program
// during the measurement: the process's figures hold the bare thread's, the
// program's are the rest. Adds the floor's own figures and the ratio of the
// program's CPU time per minute to the floor's.
inline void ReportIdleAgainst(benchmark::State& state, IdleCost cost, const BarePeriodicThread::Cost& floor) {
    cost.m_cpu -= floor.m_cpu;
    cost.m_switches -= floor.m_switches;
    ReportIdle(state, cost);
    const double programPerMinute = cost.m_wall > 0 ? cost.m_cpu / cost.m_wall * 60'000.0 : 0;
    const double barePerMinute = floor.m_wall > 0 ? floor.m_cpu / floor.m_wall * 60'000.0 : 0;
    state.counters["cpu_ms_per_idle_minute"] = programPerMinute;
    state.counters["bare_cpu_ms_per_minute"] = barePerMinute;
    state.counters["bare_context_switches_per_s"] =
        floor.m_wall > 0 ? static_cast<double>(floor.m_switches) / floor.m_wall : 0;
    state.counters["bare_wakes_per_s"] = floor.m_wall > 0 ? static_cast<double>(floor.m_wakes) / floor.m_wall : 0;
    state.counters["client_to_bare"] = barePerMinute > 0 ? programPerMinute / barePerMinute : 0;
}

}  // namespace qm::bench
