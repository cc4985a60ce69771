// The device command engine's own cost per exchange, beside the raw round
// trip it is built on (one send and one receive I/O control to the emulated
// controller). Run with QM_TIME_SCALE=0 so that the controller's pauses
// vanish and only the work remains.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "SDK/core/DeviceCommandEngine.h"
#include "SDK/core/DeviceLog.h"
#include "SDK/core/SdkFolders.h"
#include "SDK/core/UsbPort.h"
#include "platform/base/Clock.h"
#include "platform/base/CodePage.h"
#include "platform/base/HandleTable.h"
#include "platform/usb/DeviceIo.h"
#include "platform/usb/DriverControlCodes.h"
#include "tests/emulator/Emulator.h"

// Allocations of the process, counted so each benchmark can report its own.
namespace {
std::atomic<std::size_t> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The replaced operator new allocates with malloc, so free is its match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// Logs to the device log as the device object does when `log` is set.
class NullHost : public qm::engine::IDeviceEngineHost {
public:
    void WriteLog(const char* function, const char* text, LONG level) override {
        if (log) WriteDeviceLog(0, function, text, level);
    }
    bool log = false;
    void FireStatusLine(const std::string&) override {}
    bool EnsurePortOpen() override { return true; }
    bool AnswerLocally(const std::string&, std::string&) override { return false; }
    HRESULT ReadStatusValue(LONG, LONG* value) override {
        *value = 0;
        return S_OK;
    }
    void GetLastStatusBlock(BYTE block[qm::engine::kStatusBlockBytes]) override {
        std::fill(block, block + qm::engine::kStatusBlockBytes, BYTE{0});
    }
};

// One emulated controller of type 1 and a command handle to it, for the whole run.
struct Bench {
    Bench() {
        ResetUsbPortState();
        device = &emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForControllerType(1));
        SelectInterfaceGuid(0);
        handle = OpenDeviceHandle(0, nullptr);
        engine.SetSlot(1);
        engine.SetUsbInstance(0);
        engine.SetPortHandle(handle);
        engine.SetControllerType(1);
    }
    ~Bench() {
        if (handle) CloseHandle(handle);
    }
    qm::emulator::Emulator emulator;
    qm::emulator::EmulatedDevice* device = nullptr;
    HANDLE handle = nullptr;
    NullHost host;
    qm::engine::CDeviceCommandEngine engine{host};
};

Bench* g_bench = nullptr;

Bench& Shared() {
    if (!g_bench) g_bench = new Bench;
    return *g_bench;
}

// The device keeps a record of every command; start each run with an empty one.
void Report(benchmark::State& state, std::size_t allocations) {
    state.counters["allocs/exchange"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    Shared().device->ClearCommands();
}

// The round trip under the engine: the read command's send and its one reply.
void BM_RawRoundTrip(benchmark::State& state) {
    Bench& bench = Shared();
    const char command[] = "rLRK";
    char reply[qm::engine::kReplyBufferSize];
    std::size_t before = g_allocations.load();
    for (auto _ : state) {
        DWORD bytes = 0;
        if (!DeviceIoControl(bench.handle, IOCTL_QM_WRITE_COMMAND, const_cast<char*>(command), 4, nullptr, 0,
                             &bytes, nullptr) ||
            !DeviceIoControl(bench.handle, IOCTL_QM_READ_REPLY, nullptr, 0, reply, sizeof reply - 1, &bytes,
                             nullptr)) {
            state.SkipWithError("round trip failed");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
    Report(state, g_allocations.load() - before);
}
BENCHMARK(BM_RawRoundTrip)->UseRealTime();

// The same read through GetStringData: lock, rules, cache look-up, log
// lines, pauses (zero here), the port's transfers and the reply handling.
void BM_EngineExchange(benchmark::State& state) {
    Bench& bench = Shared();
    BSTR command = SysAllocString(u"rLRK");
    std::size_t before = g_allocations.load();
    for (auto _ : state) {
        BSTR answer = nullptr;
        if (bench.engine.GetStringData(nullptr, command, &answer) != S_OK) {
            state.SkipWithError("exchange failed");
            break;
        }
        SysFreeString(answer);
    }
    Report(state, g_allocations.load() - before);
    SysFreeString(command);
}
BENCHMARK(BM_EngineExchange)->UseRealTime();

// The same with the device log written, as a device object writes it.
void BM_EngineExchangeLogged(benchmark::State& state) {
    InitSdkLogFileNames();
    Shared().host.log = true;
    BM_EngineExchange(state);
    Shared().host.log = false;
}
BENCHMARK(BM_EngineExchangeLogged)->UseRealTime();

// The three in turn, each timed on its own, so that all three meet the same
// load: the engine's overhead over the raw round trip, log off and on, as
// the medians' differences.
void BM_EngineOverRawRoundTrip(benchmark::State& state) {
    InitSdkLogFileNames();
    Bench& bench = Shared();
    const char command[] = "rLRK";
    char reply[qm::engine::kReplyBufferSize];
    BSTR engineCommand = SysAllocString(u"rLRK");
    std::vector<double> raw, engine, logged;
    using Clock = std::chrono::steady_clock;
    auto micros = [](Clock::time_point from) {
        return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
    };
    auto exchange = [&](bool log, std::vector<double>& into) {
        bench.host.log = log;
        BSTR answer = nullptr;
        const auto start = Clock::now();
        const bool ok = bench.engine.GetStringData(nullptr, engineCommand, &answer) == S_OK;
        into.push_back(micros(start));
        SysFreeString(answer);
        return ok;
    };
    for (auto _ : state) {
        DWORD bytes = 0;
        const auto start = Clock::now();
        const bool ok = DeviceIoControl(bench.handle, IOCTL_QM_WRITE_COMMAND, const_cast<char*>(command), 4, nullptr,
                                        0, &bytes, nullptr) &&
                        DeviceIoControl(bench.handle, IOCTL_QM_READ_REPLY, nullptr, 0, reply, sizeof reply - 1,
                                        &bytes, nullptr);
        raw.push_back(micros(start));
        if (!ok || !exchange(false, engine) || !exchange(true, logged)) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    bench.host.log = false;
    SysFreeString(engineCommand);
    Shared().device->ClearCommands();
    auto median = [](std::vector<double> values) {
        if (values.empty()) return 0.0;
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    const double rawMedian = median(raw);
    state.counters["raw_us"] = rawMedian;
    state.counters["engine_over_raw_us"] = median(engine) - rawMedian;
    state.counters["logged_over_raw_us"] = median(logged) - rawMedian;
}
BENCHMARK(BM_EngineOverRawRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0", [] { delete g_bench; }); }
