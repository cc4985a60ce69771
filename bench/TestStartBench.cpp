// What a trivial test costs as its own process, as CTest runs it (its
// environment, its filter): start, system root, the test, end. Reports the
// medians of its wall and CPU times (user and system), beside a program
// linking only the C++ runtime. The test programs are taken from this
// program's folder, or from QM_TEST_BIN when set (QM_TEST_BIN=build-asan/bin
// measures the sanitizer tree; give it the sanitizer options the test
// script gives, ASAN_OPTIONS and LSAN_OPTIONS).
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

fs::path TestBin() {
    const char* given = getenv("QM_TEST_BIN");
    return given && *given ? fs::path(given) : qm::test::BinDir();
}

void BM_TrivialTestProcess(benchmark::State& state, const char* program, const char* test) {
    const fs::path path = TestBin() / program;
    ChildSeries runs, runtime;
    for (auto _ : state) {
        const ChildRun runtimeRun = RunQuietly({(qm::test::BinDir() / "host_start_runtime_only").string()}, {});
        const ChildRun run = RunQuietly({path.string(), std::string("--gtest_filter=") + test},
                                        {"QM_TIME_SCALE=0.02", "QM_HEADLESS=1"});
        if (run.exitCode != 0 || runtimeRun.exitCode != 0) {
            state.SkipWithError("the test failed or did not start");
            break;
        }
        runs.Add(run);
        runtime.Add(runtimeRun);
    }
    if (runs.wall.empty()) return;
    state.counters["test_cpu_ms"] = runs.CpuMs();
    state.counters["test_wall_ms"] = runs.WallMs();
    state.counters["runtime_only_cpu_ms"] = runtime.CpuMs();
}
BENCHMARK_CAPTURE(BM_TrivialTestProcess, sdk, "sdk_tests", "TypeLibrary.BlockNamesTheLibraryAndItsVersion")
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TrivialTestProcess, platform, "platform_tests", "CrtLocale.WindowsNamesChooseTheCodePage")
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "1"); }
