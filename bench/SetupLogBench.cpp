// The cost of one set-up log line (time stamp, tag, text mode, append and
// the size check that decides rotation). Beside it, the way the size was
// learnt before: the same append, then a second open just to seek to the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/BenchMain.h"
#include "setupcontrol/core/SetupLog.h"

namespace {

constexpr const char16_t* kText = u"Receive:aWHO1411111000000000\n";

void BM_SetupLogLine(benchmark::State& state) {
    CSetupLog log;
    log.Start(u"BenchLog");
    for (auto _ : state) log.Print(u"%s", kText);
    log.End();
}
BENCHMARK(BM_SetupLogLine)->Unit(benchmark::kMicrosecond);

// The bare append of a line of the same length, with the size taken from
// its own handle (0) or, as before, from a second open (1).
void BM_AppendAndSize(benchmark::State& state) {
    const bool reopen = state.range(0) != 0;
    const std::filesystem::path path = std::filesystem::path(getenv("QM_SYSTEM_ROOT")) / "bare.log";
    const std::string line = "2026/12/15 04:10:00.000\t[BenchLog]\tReceive:aWHO1411111000000000\r\n";
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "a");
        std::fwrite(line.data(), 1, line.size(), file);
        if (reopen) {
            std::fclose(file);
            file = std::fopen(path.c_str(), "r");
        }
        std::fseek(file, 0, SEEK_END);
        benchmark::DoNotOptimize(std::ftell(file));
        std::fclose(file);
    }
}
BENCHMARK(BM_AppendAndSize)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0"); }
