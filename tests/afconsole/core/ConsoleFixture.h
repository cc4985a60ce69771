#pragma once
// What the console's tests share: an emulator on the test's own system root,
// the main dialog made modeless on the test's thread, and the console pane
// read back as a person sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "afconsole/core/DebugYmLog.h"
#include "afconsole/rules/ExchangeRules.h"
#include "afconsole/core/QMRMXDlg.h"
#include "afconsole/core/QMRMXResources.h"
#include "platform/base/Paths.h"
#include "platform/ui/QuiescencePump.h"
#include "tests/emulator/Emulator.h"
#include "tests/support/UiDriver.h"

namespace qm::test {

// The emulated autofocus unit: the one behind the controller, or the device
// itself when the console talks to the unit directly.
inline emulator::ControllerModel& UnitOf(emulator::ControllerModel& model) {
    emulator::ControllerModel* unit = model.Unit(console::kAutofocusPort);
    return unit != nullptr ? *unit : model;
}

// The main dialog, counting what the tests look for.
class CountingDlg : public CQMRMXDlg {
public:
    BOOL OpenDevice() override {
        ++m_opens;
        return CQMRMXDlg::OpenDevice();
    }
    BOOL StartDeviceWatch() override {
        ++m_watches;
        return CQMRMXDlg::StartDeviceWatch();
    }
    void EnableAllControls() override {
        ++m_enables;
        CQMRMXDlg::EnableAllControls();
    }
    int m_opens = 0;
    int m_watches = 0;
    int m_enables = 0;
};

inline emulator::EmulatedDeviceConfig OnAlternativeKind(emulator::EmulatedDeviceConfig config) {
    config.interfaceClass = emulator::kAlternativeInterfaceClass;
    return config;
}

// The unit's set-up jobs and recipe copies stay at their start: the test
// moves them on itself.
inline emulator::EmulatedDeviceConfig WithStuckProcedures(emulator::EmulatedDeviceConfig config) {
    config.stuckProcedures = true;
    return config;
}

class ConsoleFixture : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(LogPath().parent_path()); }
    void TearDown() override {
        if (m_dlg && m_dlg->m_hWnd) m_dlg->DestroyWindow();
        m_dlg.reset();
    }

    emulator::EmulatedDevice& Add(emulator::EmulatedDeviceConfig config) { return m_emulator.AddDevice(std::move(config)); }
    emulator::EmulatedDevice& AddUnit(int instance = 0) {
        return Add(emulator::EmulatedDeviceConfig::ForProductId(0x7803, instance));
    }

    // Makes the main dialog (a test may bring its own kind); it looks for a
    // device at once.
    template <typename Dlg = CountingDlg>
    CountingDlg& Start() {
        m_dlg = std::make_unique<Dlg>();
        EXPECT_TRUE(m_dlg->Create(IDD_QMRMX_DIALOG));
        m_dlg->ShowWindow(SW_SHOW);
        return *m_dlg;
    }
    // The console pane lies beyond the narrowed window until revealed: the
    // window widened to take in its widest row.
    void ShowConsolePane() {
        RECT window{}, row{};
        GetWindowRect(m_dlg->m_hWnd, &window);
        GetWindowRect(UiDriver::Item(m_dlg->m_hWnd, IDC_REPLY2), &row);
        SetWindowPos(m_dlg->m_hWnd, nullptr, window.left, window.top, row.right + 15 - window.left,
                     window.bottom - window.top, SWP_NOZORDER);
    }
    std::u16string Text(int id) const { return UiDriver::Text(UiDriver::Item(m_dlg->m_hWnd, id)); }
    bool WaitForDevice(const std::u16string& text) {
        return ui::PumpUntil([&] { return Text(IDC_DEVICE) == text; });
    }
    // One exchange as a page makes it.
    void Send(const char16_t* command) { m_dlg->SendCommand(CString(command)); }
    // Holds a jog button until its command ("cZGO", relayed or not) reached
    // the device: the drive then moves, and the blocks it reports keep the
    // console busy until the button is let go.
    bool HoldJog(HWND button, const emulator::EmulatedDevice& device) {
        return m_ui.PressUntil(button, [&] {
            for (const std::string& command : device.CommandTexts())
                if (command.find("ZGO") != std::string::npos) return true;
            return false;
        });
    }

    // Where a picture for a person to look at is kept.
    static std::string ArtifactPath(const std::string& name) {
        const std::filesystem::path dir = QM_ARTIFACT_DIR;
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }
    static std::filesystem::path LogPath() { return *HostPath(kDebugYmLogName); }
    static std::string LogText() {
        std::ifstream in(LogPath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    res::Registration m_resources{&kQMRMXResources};
    emulator::Emulator m_emulator;
    UiDriver m_ui;
    std::unique_ptr<CountingDlg> m_dlg;
};

}  // namespace qm::test
