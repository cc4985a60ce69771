// The device command engine's own cost per exchange, beside the raw round
// trip it is built on (one send and one receive I/O control to the emulated
// controller). Run with QM_TIME_SCALE=0 so that the controller's pauses
// vanish and only the work remains.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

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

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0", [] { delete g_bench; }); }
