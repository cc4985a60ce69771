// The autofocus console's costs: one exchange of the console pane against a
// bare driver round trip to the same emulated unit (in-process, so both pay
// the same transport), and what the console costs while it waits, connected
// (status notification and status polling) and with no device (the arrival
// watcher), against a unit served by another process. Run at QM_TIME_SCALE=1:
// the watcher's and the poller's periods are what is being measured. Also the
// whole connect sequence, a full recipe refresh, and how long the program takes from its start to
// its first hand-over signal (the set-up control gives it 5000 ms).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "afconsole/core/DebugYmLog.h"
#include "afconsole/core/QMRMXDlg.h"
#include "afconsole/core/QMRMXResources.h"
#include "bench/BenchMain.h"
#include "bench/IdleMeasure.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Paths.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/usb/DeviceIo.h"
#include "platform/usb/DevicePath.h"
#include "platform/usb/DriverControlCodes.h"
#include "platform/usb/DriverInterfaceClasses.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/EmulatorProcess.h"
#include "tests/support/PaintCounter.h"

namespace {

// The console's main dialog, modeless on this thread, once it shows a device (or gave up looking).
std::unique_ptr<CQMRMXDlg> StartConsole(bool expectDevice) {
    auto dlg = std::make_unique<CQMRMXDlg>();
    if (!dlg->Create(IDD_QMRMX_DIALOG)) return nullptr;
    if (expectDevice) {
        CString shown;
        qm::ui::PumpUntil([&] {
            dlg->GetDlgItemText(IDC_DEVICE, shown);
            return !shown.IsEmpty();
        });
        if (shown.IsEmpty()) return nullptr;
    }
    qm::ui::PumpUntilQuiescent(1000);
    return dlg;
}

// With the emulator's wire log off (0) and on (1, into /dev/null): what the
// log costs a round trip, and that it costs nothing when off.
void BM_BareDriverRoundTrip(benchmark::State& state) {
    qm::emulator::Emulator emulator;
    if (state.range(0) != 0) emulator.SetLog(qm::emulator::WireLog::AppendTo("/dev/null"));
    emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForProductId(0x7803));
    const std::string path = qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 0});
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        state.SkipWithError("the emulated unit cannot be opened");
        return;
    }
    char command[] = "rAFR";
    for (auto _ : state) {
        char reply[120] = {};
        DWORD count = 0;
        DeviceIoControl(handle, IOCTL_QM_WRITE_COMMAND, command, 4, nullptr, 0, &count, nullptr);
        if (!DeviceIoControl(handle, IOCTL_QM_READ_REPLY, nullptr, 0, reply, sizeof reply, &count, nullptr))
            state.SkipWithError("no reply");
    }
    CloseHandle(handle);
}
BENCHMARK(BM_BareDriverRoundTrip)->ArgName("log")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Everything one exchange of the pane does around the same round trip:
// routing, the controls, the debug log, matching, classification, framing.
void BM_ConsoleExchange(benchmark::State& state) {
    std::filesystem::create_directories(qm::HostPath(kDebugYmLogName)->parent_path());
    qm::emulator::Emulator emulator;
    emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForProductId(0x7803));
    std::unique_ptr<CQMRMXDlg> dlg = StartConsole(true);
    if (!dlg) {
        state.SkipWithError("the console did not connect");
        return;
    }
    for (auto _ : state) dlg->SendCommand(CString(u"rAFR"));
    if (dlg->m_strReplyText.Find(u"aAFR") != 0) state.SkipWithError("the exchange failed");
    dlg->DestroyWindow();
}
BENCHMARK(BM_ConsoleExchange)->Unit(benchmark::kMicrosecond);

// The identification's reply runs the whole sequence of reads and the two
// closing writes, each one exchange with the unit.
void BM_ConnectSequence(benchmark::State& state) {
    qm::emulator::Emulator emulator;
    emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForProductId(0x7803));
    std::unique_ptr<CQMRMXDlg> dlg = StartConsole(true);
    if (!dlg || !dlg->m_bConnected) {
        state.SkipWithError("the console did not connect");
        return;
    }
    for (auto _ : state) dlg->DispatchReply(CString(u"aPNM0:DA-DA\r\n"));
    dlg->DestroyWindow();
}
BENCHMARK(BM_ConnectSequence)->Unit(benchmark::kMillisecond);

// The recipe refresh: names and codes of the ten recipes and the current one
// (21 exchanges), then every list and the customise reads of the current
// recipe (19 more), all synchronous on the window thread.
void BM_ReadRecipeNames(benchmark::State& state) {
    qm::emulator::Emulator emulator;
    emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForProductId(0x7803));
    std::unique_ptr<CQMRMXDlg> dlg = StartConsole(true);
    if (!dlg || !dlg->m_bConnected) {
        state.SkipWithError("the console did not connect");
        return;
    }
    for (auto _ : state) dlg->ReadRecipeNames();
    if (dlg->m_strRecipeName[9] != u"Recipe10") state.SkipWithError("the names were not read");
    dlg->DestroyWindow();
}
BENCHMARK(BM_ReadRecipeNames)->Unit(benchmark::kMillisecond);

// The program started as the set-up control starts it, without a display
// and its output dropped; timed from the start to the first signal.
void BM_StartToFirstHandOver(benchmark::State& state) {
    HANDLE handOver = CreateEventW(nullptr, FALSE, FALSE, u"Global\\ORVEK_QM_AF2");
    const std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "QM-RMX").string();
    setenv("QM_HEADLESS", "1", 1);
    for (auto _ : state) {
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = -1;
        const bool started = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&quiet);
        if (!started || WaitForSingleObject(handOver, 30000) != WAIT_OBJECT_0) {
            state.SkipWithError("the console did not signal");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        WaitForSingleObject(handOver, 30000);  // its end
        waitpid(pid, nullptr, 0);
    }
    CloseHandle(handOver);
}
BENCHMARK(BM_StartToFirstHandOver)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// A connected console, its connect sequence run.
std::unique_ptr<CQMRMXDlg> StartConnectedConsole() {
    std::unique_ptr<CQMRMXDlg> dlg = StartConsole(true);
    if (dlg && !qm::ui::PumpUntil([&] { return dlg->m_bConnected == 1; }, 30000)) dlg.reset();
    return dlg;
}

// Idle in the message loop with the console open (after its connect
// sequence when `connected`); the argument is the idle time in seconds.
void IdleConsole(benchmark::State& state, const std::vector<std::string>& emulatorArguments, bool connected = false) {
    std::unique_ptr<qm::test::EmulatorProcess> emulator;
    if (!emulatorArguments.empty()) {
        emulator = std::make_unique<qm::test::EmulatorProcess>(emulatorArguments);
        if (emulator->ReadServing().empty()) {
            state.SkipWithError("qm-emulator did not start");
            return;
        }
    }
    std::unique_ptr<CQMRMXDlg> dlg = connected ? StartConnectedConsole() : StartConsole(emulator != nullptr);
    if (!dlg) {
        state.SkipWithError("the console did not start as expected");
        return;
    }
    const qm::bench::IdleCost cost = qm::bench::MeasureIdle(state, static_cast<UINT>(state.range(0) * 1000));
    qm::bench::ReportIdle(state, cost);
    dlg->DestroyWindow();
}

void BM_ConsoleIdleNotified(benchmark::State& state) { IdleConsole(state, {"--type", "3"}); }
void BM_ConsoleIdlePolling(benchmark::State& state) {
    IdleConsole(state, {"--type", "3", "--driver-version", "fail"});
}
void BM_ConsoleIdleWaitingForADevice(benchmark::State& state) { IdleConsole(state, {}); }
BENCHMARK(BM_ConsoleIdleNotified)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ConsoleIdlePolling)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ConsoleIdleWaitingForADevice)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// From the unit changing its status block to the main page painting it:
// the poller, the monitor's decoding and the 100 ms timer's tick.
void BM_StatusBlockToRepaintedPage(benchmark::State& state) {
    qm::emulator::Emulator emulator;
    qm::emulator::EmulatedDevice& unit =
        emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForProductId(0x7803));
    std::unique_ptr<CQMRMXDlg> dlg = StartConnectedConsole();
    if (!dlg) {
        state.SkipWithError("the console did not connect");
        return;
    }
    qm::ui::PumpUntilQuiescent(1000);
    qm::test::PaintCounter mainPage(dlg->m_tab01.m_hWnd);
    int progress = 0;
    for (auto _ : state) {
        mainPage.Take();
        progress = progress % 100 + 1;
        unit.AtTheMicroscope([&](qm::emulator::ControllerModel& model) { model.Autofocus().SetProcedure(0, progress); });
        int paints = 0;
        if (!qm::ui::PumpUntil([&] { return (paints += mainPage.Take()) > 0; }, 10000)) {
            state.SkipWithError("the page did not repaint");
            break;
        }
    }
    dlg->DestroyWindow();
}
BENCHMARK(BM_StatusBlockToRepaintedPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// Idle once the connect sequence has run, the 100 ms timer repainting the
// pages; the argument is the idle time in seconds.
void BM_ConnectedConsoleIdleWithTimer(benchmark::State& state) { IdleConsole(state, {"--type", "3"}, true); }
BENCHMARK(BM_ConnectedConsoleIdleWithTimer)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qm::res::Registration resources(&kQMRMXResources);
    return qm::bench::RunInOwnRoot(argc, argv, "1");
}

