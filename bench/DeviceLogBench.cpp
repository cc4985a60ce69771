// The cost of one device log line: formatting, the rotation check and the
// append, as every logged step of an exchange pays it. Beside it, the floor
// the line cannot go below: the same ask of the log folder's watch and the
// same unbuffered append, with nothing else around them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "bench/BenchMain.h"
#include "SDK/core/DeviceLog.h"
#include "SDK/core/SdkFolders.h"
#include "platform/base/CrtFiles.h"

namespace {

constexpr const char* kText = "RECEIVE[aWHO1411111000000000]<End>";

void BM_DeviceLogLine(benchmark::State& state) {
    InitSdkLogFileNames();
    for (auto _ : state) WriteDeviceLog(1, "GetStringData", kText, 0);
}
BENCHMARK(BM_DeviceLogLine)->Unit(benchmark::kMicrosecond);

// A read exchange's two lines (SEND and RECEIVE), each appended on its own,
// beside the same two lines held by the exchange and appended together.
void BM_TwoLinesApart(benchmark::State& state) {
    InitSdkLogFileNames();
    for (auto _ : state) {
        WriteDeviceLog(1, "GetStringData", "SEND[rWHO]", 0);
        WriteDeviceLog(1, "GetStringData", kText, 0);
    }
}
BENCHMARK(BM_TwoLinesApart)->Unit(benchmark::kMicrosecond);

void BM_TwoLinesOfOneExchange(benchmark::State& state) {
    InitSdkLogFileNames();
    for (auto _ : state) {
        DeviceLogExchange exchange;
        WriteDeviceLog(1, "GetStringData", "SEND[rWHO]", 0);
        WriteDeviceLog(1, "GetStringData", kText, 0);
    }
}
BENCHMARK(BM_TwoLinesOfOneExchange)->Unit(benchmark::kMicrosecond);

// One ask of a folder's watch and one write of a line of the log's length:
// the two system calls a line keeps so that rotation by another process is
// never missed.
void BM_TwoSystemCallsFloor(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::path(getenv("QM_SYSTEM_ROOT")) / "floor";
    std::filesystem::create_directories(folder);
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const int file = openat(dir, "floor.log", O_WRONLY | O_CREAT | O_APPEND, 0644);
    qm::FolderWatch watch = qm::WatchFolder(folder.c_str());
    if (dir < 0 || file < 0 || watch.descriptor < 0) {
        state.SkipWithError("cannot open or watch the floor's file");
        return;
    }
    char line[96];
    std::snprintf(line, sizeof line, "2026/12/15 04:10:00.000 [1] GetStringData : %s\r\n", kText);
    const size_t size = std::strlen(line);
    for (auto _ : state) {
        benchmark::DoNotOptimize(qm::NamesMayHaveChanged(watch));
        benchmark::DoNotOptimize(write(file, line, size));
    }
    qm::StopWatching(watch);
    close(file);
    close(dir);
}
BENCHMARK(BM_TwoSystemCallsFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0"); }
