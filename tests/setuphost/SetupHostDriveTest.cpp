// The set-up host on a microscope, driven as a person would from start to
// quit: the host starts, the control connects the simulator or an emulated
// controller, asks a controller's password, loads; the person moves through
// the pages, thinks better of quitting, then quits (on the controller by
// resetting the system), and the host ends once asked. The program
// itself runs the same road without a screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/ComPtr.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "setuphost/LoadedSetupReport.h"
#include "setuphost/QmSetupTestDlg.h"
#include "setuphost/SetupHostResources.h"
#include "tests/emulator/ControllerModel.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"
#include "tests/setuphost/HostTestSupport.h"
#include "tests/support/ParameterComponent.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

enum class Backend { Simulator, Emulator };
constexpr int kControllerType = 2;
constexpr const char16_t* kPassword = u"abc";

// The microscope the host meets: the SDK's simulator alone, or an emulated
// controller plugged in beside it (with a password of its own).
class HostOnAMicroscope : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Emulator) {
            ASSERT_TRUE(emulator::PlaceModelDataTablesOfEveryType());
            m_emulator = std::make_unique<emulator::Emulator>();
            m_device = &m_emulator->AddDevice(emulator::EmulatedDeviceConfig::ForControllerType(kControllerType));
            m_device->WithModel([](emulator::ControllerModel& model) { model.SetPassword("abc"); });
        }
        RegisterParameterComponent();
        ASSERT_EQ(m_modules.Register("OrvekQm"), S_OK);
        ASSERT_EQ(m_modules.Register("QMSetup"), S_OK);
    }

    bool Emulated() const { return GetParam() == Backend::Emulator; }
    bool Sent(const std::string& text) const {
        for (const auto& command : m_device->Commands())
            if (command.text == text) return true;
        return false;
    }

    TestModules m_modules;  // unloaded last, once the host and its objects are gone
    std::unique_ptr<emulator::Emulator> m_emulator;
    emulator::EmulatedDevice* m_device = nullptr;
};

// The host dialog in this process.
class HostDriveTest : public HostOnAMicroscope {
protected:
    void SetUp() override {
        HostOnAMicroscope::SetUp();
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
    void TearDown() override { CoUninitialize(); }

    HWND FrameItem(CQmSetupTestDlg& dlg, int id) {
        HWND frame = ::GetWindow(dlg.m_qmsetupctrl1.m_hWnd, GW_CHILD);
        return ::GetDlgItem(frame, id);
    }

    res::Registration m_resources{&kSetupHostResources};
    UiDriver m_ui;
};

TEST_P(HostDriveTest, StartLoadWalkThePagesResetAndQuit) {
    CQmSetupTestDlg dlg;
    std::string first, last;
    int moves = 0;
    m_ui.OnModalDialog([&](HWND dialog) {
        ASSERT_TRUE(WaitForLoad(dlg));
        HWND control = dlg.m_qmsetupctrl1.m_hWnd;
        first = DescribeLoadedSetup(control);
        // Through the pages with Next as far as it goes, and back with Previous.
        for (int button : {IDC_NEXT, IDC_PREVIOUS}) {
            for (int page = 0; page < 12; ++page) {
                HWND move = FrameItem(dlg, button);
                if (!UiDriver::Shown(move) || !UiDriver::Enabled(move)) break;
                const std::string shown = DescribeLoadedSetup(control);
                ASSERT_TRUE(m_ui.Click(move));
                EXPECT_NE(DescribeLoadedSetup(control), shown) << "the page changed";
                ++moves;
            }
            if (button == IDC_NEXT) last = DescribeLoadedSetup(control);
        }
        EXPECT_EQ(DescribeLoadedSetup(control), first) << "back at the first page";
        // Quit asks; Cancel keeps the wizard running on its page.
        m_ui.ExpectMessageBox(u"Finish QM Setup.", IDCANCEL);
        ASSERT_TRUE(m_ui.Click(FrameItem(dlg, IDC_QUIT)));
        EXPECT_TRUE(UiDriver::Shown(dialog));
        EXPECT_EQ(DescribeLoadedSetup(control), first);
        HWND reset = FrameItem(dlg, IDC_RESET_SYSTEM);
        if (Emulated()) {
            // The controller's first page offers Reset System, which ends the host through the same question.
            ASSERT_TRUE(UiDriver::Shown(reset) && UiDriver::Enabled(reset));
            m_ui.ExpectMessageBox(u"Really ?", IDOK);
            m_ui.ExpectMessageBox(u"Please reboot a system.", IDOK);
            m_ui.ExpectMessageBox(u"Finish QM Setup.", IDOK);
            EXPECT_TRUE(m_ui.Click(reset));
        } else {
            m_ui.ExpectMessageBox(u"Finish QM Setup.", IDOK);
            EXPECT_TRUE(m_ui.Click(FrameItem(dlg, IDC_QUIT)));
        }
        EXPECT_FALSE(UiDriver::Shown(dialog));
    });
    if (Emulated()) {
        // A controller asks its password once it is read; a wrong one is refused.
        m_ui.ExpectMessageBox(u"Password is not correct.", IDOK);
        for (const char16_t* answer : {u"abd", kPassword})
            m_ui.OnModalDialog([this, answer](HWND password) {
                EXPECT_TRUE(m_ui.Type(UiDriver::Item(password, IDC_PASSWORD_EDIT), answer));
                EXPECT_TRUE(m_ui.Click(password, IDOK));
            });
    }
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_NE(first.find("> "), std::string::npos) << first;
    EXPECT_NE(last, first);
    EXPECT_GT(moves, 1);
    if (Emulated()) {
        EXPECT_TRUE(Sent("cISD0"));
    }
    // The host gave the SDK back: a new root is not locked out.
    CComPtr<IOrvekQm> root;
    ASSERT_EQ(CoCreateInstance(CLSID_OrvekQm, nullptr, CLSCTX_ALL, IID_IOrvekQm, reinterpret_cast<void**>(&root)), S_OK);
    LONG locked = 1;
    EXPECT_EQ(root->get_IsLocked(&locked), S_OK);
    EXPECT_EQ(locked, 0);
}

// The program without a screen: it loads, prints what the wizard shows and ends with 0.
class HostProgramTest : public HostOnAMicroscope {};

TEST_P(HostProgramTest, HeadlessItLoadsPrintsTheWizardAndEnds) {
    const ProgramRun run = RunHostProgram();
    const std::string& output = run.output;
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_NE(output.find("QM Setup: the set-up was loaded"), std::string::npos) << output;
    EXPECT_NE(output.find("> "), std::string::npos) << output;
    // The end question was answered by its default, OK.
    EXPECT_NE(output.find("Finish QM Setup."), std::string::npos) << output;
}

std::string BackendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Simulator ? "Simulator" : "Emulator";
}
INSTANTIATE_TEST_SUITE_P(Backends, HostDriveTest, testing::Values(Backend::Simulator, Backend::Emulator), BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, HostProgramTest, testing::Values(Backend::Simulator, Backend::Emulator),
                         BackendName);

}  // namespace
}  // namespace qm::test
