// The cost of one device log line: formatting, the rotation check and the
// append, as every logged step of an exchange pays it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "bench/BenchMain.h"
#include "SDK/core/DeviceLog.h"
#include "SDK/core/SdkFolders.h"

namespace {

void BM_DeviceLogLine(benchmark::State& state) {
    InitSdkLogFileNames();
    for (auto _ : state) WriteDeviceLog(1, "GetStringData", "RECEIVE[aWHO1411111000000000]<End>", 0);
}
BENCHMARK(BM_DeviceLogLine)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0"); }
