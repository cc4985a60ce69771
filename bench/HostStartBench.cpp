// The set-up host's start: QMSet-up run headless on the simulator from start
// to exit, against a bare program linking the same libraries that returns at
// once, both in turn in the same run. Each iteration starts in a fresh system
// root with the host's modules registered. Reports the medians of the wall
// and CPU times (the children's user and system time) and their ratios, and
// beside them a program linking only the C++ runtime: the bare program's
// excess over it is what mapping the platform's libraries costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchMain.h"
#include "tests/support/ChildProgram.h"

namespace {

namespace fs = std::filesystem;
using qm::test::BinDir;

double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Run {
    int exitCode = -1;
    double wall = 0;  // seconds
    double cpu = 0;   // seconds
};

// Runs `args` (the program first) with `extraEnv` added, its output
// discarded, to its end.
Run RunQuietly(std::vector<std::string> args, std::vector<std::string> extraEnv) {
    Run run;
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

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void BM_HostStartOverBare(benchmark::State& state) {
    const fs::path bin = BinDir();
    const fs::path registered = fs::path(getenv("QM_SYSTEM_ROOT")) / "registered";
    fs::create_directories(registered);
    const std::string registeredRoot = "QM_SYSTEM_ROOT=" + registered.string();
    for (const char* module : {"QelParam2.so", "OrvekQm.so", "QMSetup.so"}) {
        if (RunQuietly({(bin / "qm-regsvr").string(), (bin / module).string()}, {registeredRoot}).exitCode != 0) {
            state.SkipWithError("the host's modules cannot be registered");
            return;
        }
    }
    std::vector<double> hostWall, hostCpu, bareWall, bareCpu, runtimeWall, runtimeCpu;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path root = fs::path(getenv("QM_SYSTEM_ROOT")) / ("start-" + std::to_string(round++));
        fs::copy(registered, root, fs::copy_options::recursive);
        state.ResumeTiming();
        const Run runtime = RunQuietly({(bin / "host_start_runtime_only").string()}, {});
        const Run bare = RunQuietly({(bin / "host_start_bare").string()}, {});
        const Run host = RunQuietly({(bin / "QMSet-up").string()}, {"QM_HEADLESS=1", "QM_SYSTEM_ROOT=" + root.string()});
        state.PauseTiming();
        if (host.exitCode != 0 || bare.exitCode != 0 || runtime.exitCode != 0) {
            state.SkipWithError("the host did not load its set-up");
            break;
        }
        runtimeWall.push_back(runtime.wall);
        runtimeCpu.push_back(runtime.cpu);
        bareWall.push_back(bare.wall);
        bareCpu.push_back(bare.cpu);
        hostWall.push_back(host.wall);
        hostCpu.push_back(host.cpu);
        std::error_code error;
        fs::remove_all(root, error);
        state.ResumeTiming();
    }
    if (hostWall.empty()) return;
    state.counters["host_wall_ms"] = Median(hostWall) * 1e3;
    state.counters["bare_wall_ms"] = Median(bareWall) * 1e3;
    state.counters["wall_ratio"] = Median(hostWall) / Median(bareWall);
    state.counters["host_cpu_ms"] = Median(hostCpu) * 1e3;
    state.counters["bare_cpu_ms"] = Median(bareCpu) * 1e3;
    state.counters["cpu_ratio"] = Median(hostCpu) / Median(bareCpu);
    state.counters["runtime_only_wall_ms"] = Median(runtimeWall) * 1e3;
    state.counters["runtime_only_cpu_ms"] = Median(runtimeCpu) * 1e3;
}
BENCHMARK(BM_HostStartOverBare)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "1"); }
