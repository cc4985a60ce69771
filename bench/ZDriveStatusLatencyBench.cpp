// How long a position change in the controller's status block takes to reach
// a client as the Position parameter's ValueChanged: the status thread's
// poll, the change report on the window thread, the routing through the root
// object and the Z drive's value line. The client pumps its messages as a
// client program would. Run with QM_TIME_SCALE=0, so that the status poll's
// pause (30 ms at scale 1) vanishes and only the work remains, or with
// QM_TIME_SCALE=1 for what a client waits (p99 within one poll interval plus
// 1 ms); the counter poll_interval_ms shows that pause at the scale of the
// run, p50_ms and p99_ms the spread of the iterations up to the event, and
// handled_p99_ms up to the end of the window thread's handling of the change
// (the status thread, not this one, writes the status dump).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/BenchMain.h"
#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/atl/Atl.h"
#include "platform/base/Clock.h"
#include "platform/base/Module.h"
#include "platform/ui/QuiescencePump.h"
#include "tests/SDK/module/ValueChangedSink.h"
#include "tests/emulator/Emulator.h"

namespace {

constexpr double kStatusPollMs = 30.0;

void SetPosition(qm::emulator::StatusBlock& block, int32_t position) {
    const auto bits = static_cast<uint32_t>(position);
    for (int i = 0; i < 4; ++i) block[56 + i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
}

void BM_StatusBlockToValueChanged(benchmark::State& state) {
    qm::emulator::Emulator emulator;
    auto& controller = emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForProductId(0x7801));
    HMODULE module = LoadLibraryA("OrvekQm");
    auto registerServer = module ? GetProcAddressAs<HRESULT (*)()>(module, "DllRegisterServer") : nullptr;
    if (registerServer == nullptr || registerServer() != S_OK || CoInitialize(nullptr) != S_OK) {
        state.SkipWithError("the OrvekQm module cannot be registered");
        return;
    }
    qm::test::ValueChangedSink sink;
    DWORD cookie = 0;
    // The first connect reads the controller's name tables, over a thousand
    // paced exchanges: done without the pauses, the measured part at the run's scale.
    const double scale = qm::clock::Scale();
    qm::clock::SetScale(0);
    {
        CLSID clsid{};
        CComPtr<IOrvekQm> root;
        CComPtr<IOrvekQmDevice> device;
        CComPtr<IZDrive> drive;
        CComVariant parameter;
        CComPtr<IQelParameter> position;
        if (CLSIDFromProgID(u"Orvek.QmMic.OrvekQm", &clsid) != S_OK ||
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvekQm, reinterpret_cast<void**>(&root)) !=
                S_OK ||
            root->get_Device(&device) != S_OK || device->Connect() != S_OK || root->get_ZDrive(&drive) != S_OK ||
            drive->get_Position(&parameter) != S_OK || parameter.vt != VT_DISPATCH ||
            parameter.pdispVal->QueryInterface(IID_IQelParameter, reinterpret_cast<void**>(&position)) != S_OK ||
            AtlAdvise(position, &sink, IID_IQelParameterEvents, &cookie) != S_OK) {
            state.SkipWithError("the Z drive cannot be reached");
        } else {
            qm::ui::PumpUntilQuiescent();
            qm::clock::SetScale(scale);
            qm::emulator::StatusBlock block = controller.GetStatusBlock();
            int32_t pulses = 0;
            std::vector<double> latencies;
            std::vector<double> handled;  // until the window thread is done with the change
            for (auto _ : state) {
                pulses = pulses == 1000 ? 2000 : 1000;
                SetPosition(block, pulses);
                const int before = sink.valueChanged;
                const auto start = std::chrono::steady_clock::now();
                controller.SetStatusBlock(block);
                if (!qm::ui::PumpUntil([&] { return sink.valueChanged > before; })) {
                    state.SkipWithError("no ValueChanged");
                    break;
                }
                // Up to the event itself: what the window thread does after
                // firing it (the status dump) is not the client's wait.
                const auto fired = std::chrono::steady_clock::time_point(
                    std::chrono::steady_clock::duration(sink.lastValueChangedNs.load()));
                const double seconds = std::chrono::duration<double>(fired - start).count();
                latencies.push_back(seconds);
                handled.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                state.SetIterationTime(seconds);
            }
            if (!latencies.empty()) {
                std::sort(latencies.begin(), latencies.end());
                std::sort(handled.begin(), handled.end());
                auto at = [](const std::vector<double>& sorted, double share) {
                    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(share * sorted.size()))] * 1000.0;
                };
                state.counters["p50_ms"] = at(latencies, 0.50);
                state.counters["p99_ms"] = at(latencies, 0.99);
                state.counters["max_ms"] = latencies.back() * 1000.0;
                state.counters["handled_p99_ms"] = at(handled, 0.99);
            }
            AtlUnadvise(position, IID_IQelParameterEvents, cookie);
            device->Disconnect();
        }
    }
    state.counters["poll_interval_ms"] = kStatusPollMs * qm::clock::Scale();
    CoUninitialize();
    FreeLibrary(module);
}
BENCHMARK(BM_StatusBlockToValueChanged)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0"); }
