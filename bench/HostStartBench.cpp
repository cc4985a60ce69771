// The set-up host's start: QMSet-up run headless on the simulator from start
// to exit, against its fair floor, a bare program linking the same libraries
// that loads the same modules and starts the same font and drawing
// libraries and returns (HostStartBare.cpp), all in turn in the same run.
// Each iteration starts in a fresh system root with the host's modules
// registered. Reports the medians of the wall and CPU times (the children's
// user and system time) and their ratios, and beside them two programs that
// return at once: one linking what the host links (what mapping the
// libraries costs) and one linking only the C++ runtime (a process start).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/BenchMain.h"
#include "bench/ChildRuns.h"
#include "tests/support/ChildProgram.h"

namespace {

namespace fs = std::filesystem;
using qm::bench::ChildRun;
using qm::bench::ChildSeries;
using qm::bench::RunQuietly;
using qm::test::BinDir;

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
    ChildSeries host, bare, linked, runtime;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path hostRoot = fs::path(getenv("QM_SYSTEM_ROOT")) / ("start-" + std::to_string(round));
        const fs::path bareRoot = fs::path(getenv("QM_SYSTEM_ROOT")) / ("bare-" + std::to_string(round++));
        fs::copy(registered, hostRoot, fs::copy_options::recursive);
        fs::copy(registered, bareRoot, fs::copy_options::recursive);
        state.ResumeTiming();
        const ChildRun runtimeRun = RunQuietly({(bin / "host_start_runtime_only").string()}, {});
        const ChildRun linkedRun = RunQuietly({(bin / "host_start_linked").string()}, {});
        const ChildRun bareRun =
            RunQuietly({(bin / "host_start_bare").string()}, {"QM_HEADLESS=1", "QM_SYSTEM_ROOT=" + bareRoot.string()});
        const ChildRun hostRun =
            RunQuietly({(bin / "QMSet-up").string()}, {"QM_HEADLESS=1", "QM_SYSTEM_ROOT=" + hostRoot.string()});
        state.PauseTiming();
        if (hostRun.exitCode != 0 || bareRun.exitCode != 0 || linkedRun.exitCode != 0 || runtimeRun.exitCode != 0) {
            state.SkipWithError("the host did not load its set-up, or a floor program failed");
            break;
        }
        runtime.Add(runtimeRun);
        linked.Add(linkedRun);
        bare.Add(bareRun);
        host.Add(hostRun);
        std::error_code error;
        fs::remove_all(hostRoot, error);
        fs::remove_all(bareRoot, error);
        state.ResumeTiming();
    }
    if (host.wall.empty()) return;
    state.counters["host_wall_ms"] = host.WallMs();
    state.counters["bare_wall_ms"] = bare.WallMs();
    state.counters["wall_ratio"] = host.WallMs() / bare.WallMs();
    state.counters["host_cpu_ms"] = host.CpuMs();
    state.counters["bare_cpu_ms"] = bare.CpuMs();
    state.counters["cpu_ratio"] = host.CpuMs() / bare.CpuMs();
    state.counters["linked_only_cpu_ms"] = linked.CpuMs();
    state.counters["cpu_ratio_to_linked_only"] = host.CpuMs() / linked.CpuMs();
    state.counters["runtime_only_wall_ms"] = runtime.WallMs();
    state.counters["runtime_only_cpu_ms"] = runtime.CpuMs();
}
BENCHMARK(BM_HostStartOverBare)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "1"); }
