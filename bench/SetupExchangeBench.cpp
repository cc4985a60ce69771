// How long the set-up control takes to read a whole set-up from an emulated
// controller and to send it back, beside the pauses the SDK must keep for
// the commands that reach the controller: 56 ms before each write, 5 ms
// before each send and 2 ms before each receive, and 100 ms after each
// write of a command ('c' or 'f'). Run at QM_TIME_SCALE=1 (the default
// here): the counters give the measured time, the sum of those pauses and
// their ratio, per exchange. Steps that need an SDK class not built yet are
// left out and counted in skipped_steps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/SetupBenchConnection.h"
#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/Atl.h"
#include "platform/base/Clock.h"
#include "platform/base/Module.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/InfoControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"

namespace {

using Step = BOOL (CDataControl::*)();

constexpr double kPauseBeforeWriteMs = 56.0 + 5.0;
constexpr double kPauseBeforeReceiveMs = 2.0;
constexpr double kPauseAfterCommandMs = 100.0;

const std::vector<Step>& ReadSteps() {
    static const std::vector<Step> steps = {
        &CDataControl::ReceiveDeviceSystem,    &CDataControl::ReceiveDeviceCompose, &CDataControl::ReceiveDeviceNosepiece,
        &CDataControl::ReceiveDeviceFilter,    &CDataControl::ReceiveDeviceInterlock,
        &CDataControl::ReceiveDeviceControl,   &CDataControl::ReceiveDeviceLamp,    &CDataControl::ReceiveDevicePassword,
    };
    return steps;
}

const std::vector<Step>& SendSteps() {
    static const std::vector<Step> steps = {
        &CDataControl::SendDeviceSystem,    &CDataControl::SendDeviceCompose, &CDataControl::SendDeviceNosepiece,
        &CDataControl::SendDeviceFilter,    &CDataControl::SendDeviceInterlock, &CDataControl::SendDeviceControl,
        &CDataControl::SendDeviceLamp,      &CDataControl::SendDevicePassword,
    };
    return steps;
}

// The commit command that closes a send.
bool Close(CDataControl& data, int type) {
    if (type >= 5) return data.SendDeviceCommand(u"cUPD");
    if (type == 4) return data.SendDeviceCommand(u"cDEC0:10") && data.SendDeviceCommand(u"cDEC0:11");
    return type == 3 || data.SendDeviceCommand(u"cDEC0:1");
}

bool ClassNotBuilt(HRESULT hr) { return hr == REGDB_E_CLASSNOTREG || hr == CLASS_E_CLASSNOTAVAILABLE; }

// Runs the steps; false on a failure other than a missing class, with the
// step's number (from 1) and result in `failure`.
bool Run(CDataControl& data, const std::vector<Step>& steps, int& skipped, std::string* failure = nullptr) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if ((data.*steps[i])()) continue;
        if (!ClassNotBuilt(data.m_hResult)) {
            if (failure) {
                char text[64];
                std::snprintf(text, sizeof text, "step %zu failed with %08X", i + 1,
                              static_cast<unsigned>(data.m_hResult));
                *failure = text;
            }
            return false;
        }
        ++skipped;
    }
    return true;
}

// The pauses prescribed for the commands the controller took.
double PrescribedMs(const std::vector<std::string>& commands) {
    double ms = 0;
    for (const std::string& command : commands) {
        ms += kPauseBeforeWriteMs + kPauseBeforeReceiveMs;
        if (!command.empty() && (command[0] == 'c' || command[0] == 'f')) ms += kPauseAfterCommandMs;
    }
    return ms;
}

void BM_SetupExchange(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const bool send = state.range(1) != 0;
    qm::emulator::PlaceModelDataTablesOfEveryType();
    qm::emulator::Emulator emulator;
    auto& controller = emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForControllerType(type));
    HMODULE module = qm::bench::StartSetupSdk();
    if (module == nullptr) {
        state.SkipWithError("the OrvekQm module cannot be registered");
        return;
    }
    const double scale = qm::clock::Scale();
    {
        CComPtr<IOrvekQm> root;
        CComPtr<IOrvekQmDevice> device;
        // Connecting reads the controller's name tables: done without the pauses.
        qm::clock::SetScale(0);
        if (!qm::bench::ConnectApplication(root, device)) {
            state.SkipWithError("the emulated controller cannot be connected");
        } else {
            qm::bench::LoadDeviceInformation();
            CDataControl warm;
            int skipped = 0;
            Run(warm, ReadSteps(), skipped);
            qm::clock::SetScale(scale);

            double measuredMs = 0;
            double prescribedMs = 0;
            std::size_t commands = 0;
            std::string failure;  // outlives the loop: the error text is kept by pointer
            for (auto _ : state) {
                CDataControl data(warm);
                skipped = 0;
                controller.ClearCommands();
                const auto start = std::chrono::steady_clock::now();
                failure = "a step failed";
                bool ok = send ? (data.SendEnableDEC(0) && Run(data, SendSteps(), skipped, &failure) &&
                                  data.SendEnableDEC(1) && Close(data, type))
                               : Run(data, ReadSteps(), skipped, &failure);
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (!ok) {
                    state.SkipWithError(failure.c_str());
                    break;
                }
                state.SetIterationTime(seconds);
                const std::vector<std::string> taken = controller.CommandTexts();
                measuredMs += seconds * 1000.0;
                prescribedMs += PrescribedMs(taken) * scale;
                commands += taken.size();
            }
            const double n = static_cast<double>(state.iterations() ? state.iterations() : 1);
            state.counters["measured_ms"] = measuredMs / n;
            state.counters["prescribed_pause_ms"] = prescribedMs / n;
            state.counters["ratio"] = prescribedMs > 0 ? measuredMs / prescribedMs : 0;
            state.counters["commands"] = static_cast<double>(commands) / n;
            state.counters["skipped_steps"] = skipped;
            theApp.m_pOrvekQm = nullptr;
            theApp.m_pDevice = nullptr;
            device->Disconnect();
        }
    }
    qm::clock::SetScale(scale);
    CoUninitialize();
    FreeLibrary(module);
}
BENCHMARK(BM_SetupExchange)
    ->ArgsProduct({{1, 2, 4, 6}, {0, 1}})
    ->ArgNames({"type", "send"})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "1"); }
