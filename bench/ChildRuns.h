#pragma once
// Programs a benchmark runs to their end, one after another: the wall time
// and the CPU time (user and system) each took, and medians of a series.
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "bench/CpuTime.h"
#include "tests/support/ChildProgram.h"

namespace qm::bench {

// The CPU time of this process's children that have ended and been waited for.
inline double ChildrenCpuSeconds() {
    return CpuSeconds(RUSAGE_CHILDREN);
}

struct ChildRun {
    int exitCode = -1;
    double wall = 0;  // seconds
    double cpu = 0;   // seconds
};

// Runs `args` (the program first) with `extraEnv` added, its output
// discarded, to its end.
inline ChildRun RunQuietly(std::vector<std::string> args, std::vector<std::string> extraEnv) {
    ChildRun run;
    const double cpuBefore = ChildrenCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    qm::test::Program program(std::move(args), std::move(extraEnv), true);
    if (program.Started()) {
        const int status = program.Wait();
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = ChildrenCpuSeconds() - cpuBefore;
    return run;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The wall and CPU times of one program's runs.
struct ChildSeries {
    std::vector<double> wall, cpu;
    void Add(const ChildRun& run) {
        wall.push_back(run.wall);
        cpu.push_back(run.cpu);
    }
    double WallMs() const { return Median(wall) * 1e3; }
    double CpuMs() const { return Median(cpu) * 1e3; }
};

}  // namespace qm::bench
