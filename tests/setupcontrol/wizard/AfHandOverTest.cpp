// The hand-over of the microscope to the autofocus console, on an emulated
// type-2 controller with the autofocus module, against a stand-in console
// that signals early, late or never and exits or crashes: the host hidden
// and shown again, the port released while the console runs, the
// objectives it changed read back, and End during a hand-over.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Windows.h"
#include "tests/setupcontrol/wizard/WizardSession.h"
#include "setupcontrol/wizard/BusyWindow.h"
#include "setupcontrol/wizard/QMMessageBox.h"
#include "tests/setupcontrol/wizard/WizardFixture.h"
#include "tests/support/StandInConsole.h"
#include "tests/support/TestWaits.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

// How long the emulated controller may take to see a closed connection.
constexpr std::chrono::seconds kConnectionsSettle{20};

std::vector<std::string> StatusEvents(const LoadSession& s) {
    std::vector<std::string> events;
    for (const auto& e : s.sink.events)
        if (e.rfind("WindowStatus", 0) == 0) events.push_back(e);
    return events;
}

// A loaded type-2 controller with the autofocus module; the hand-over
// starts the stand-in.
void Prepare(LoadSession& s, std::u16string console = StandInConsole::Path()) {
    s.Load(u"abc");
    ASSERT_TRUE(UiDriver::Shown(s.Item(IDC_AF_SETTING))) << "the autofocus module is mounted";
    s.Frame().m_strAfConsolePath = std::move(console);
    s.sink.events.clear();
}

// A thread waiting for another process counts as blocked, so PumpUntil may
// give up before that process has signalled: it is asked again, within a
// real-time bound.
bool PumpUntilPosted(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!qm::ui::PumpUntil(done)) {
        if (std::chrono::steady_clock::now() > until) return false;
    }
    return true;
}

bool HandedBack(LoadSession& s) {
    return qm::ui::PumpUntil([&] { return s.Count("WindowStatus 1") == 1 && s.Frame().m_hAfThread == nullptr; });
}

TEST(AfHandOver, TheConsoleRunsAloneAndTheObjectivesItChangedAreReadBack) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        Prepare(s);
        StandInConsole console("signal,wait,signal,exit");
        theApp.m_SetupData.m_Setup.filter.nCubeCode[3] = 0;  // an unsent choice of another section
        const int before = s.Model([](auto& m) { return m.Turrets().ObjectiveCodeAt(1); });
        const int changed = before == 5 ? 4 : 5;
        // The busy window is up before the microscope is taken back, and
        // paints while this thread is held, as it is by the read.
        bool busyBeforeTakenBack = false;
        bool paintedWhileHeld = false;
        const int paintsBefore = qm::setup::CurrentBusyWindow().m_nPaintCount;
        s.sink.onEvent = [&](const std::string& event) {
            if (event != "WindowBusy 1") return;
            busyBeforeTakenBack = s.Frame().BusyRunning() && !s.Connected(theApp.m_pDevice);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!(paintedWhileHeld = qm::setup::CurrentBusyWindow().m_nPaintCount > paintsBefore) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        };
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_AF_SETTING)));
        EXPECT_FALSE(UiDriver::Enabled(s.Frame().m_hWnd));

        ASSERT_TRUE(qm::ui::PumpUntil([&] { return s.Count("WindowStatus 0") == 1; }));
        EXPECT_EQ(s.Frame().m_pMessageBox, nullptr) << "the message window goes once the console is up";
        EXPECT_FALSE(UiDriver::Enabled(s.Frame().m_hWnd));
        // The emulated controller sees the wizard's connection end on a thread of its own.
        EXPECT_TRUE(s.m_device->WaitForOpenConnections(0, kConnectionsSettle)) << "the console has the microscope alone";
        // What a person does in the console.
        s.Model([changed](auto& m) {
            m.Turrets().SetObjectiveCodeAt(1, changed);
            return 0;
        });
        console.Step();

        ASSERT_TRUE(HandedBack(s));
        s.sink.onEvent = nullptr;
        // The read goes on behind the busy window; the host shows itself after it.
        EXPECT_EQ(s.sink.events,
                  (std::vector<std::string>{"WindowStatus 0", "WindowBusy 1", "WindowBusy 0", "WindowStatus 1"}));
        EXPECT_TRUE(busyBeforeTakenBack);
        EXPECT_TRUE(paintedWhileHeld) << "the busy window shows through the read";
        EXPECT_FALSE(s.Frame().BusyRunning());
        EXPECT_TRUE(UiDriver::Enabled(s.Frame().m_hWnd));
        EXPECT_TRUE(s.Connected(theApp.m_pDevice));
        EXPECT_GT(s.m_device->OpenConnections(), 0u);
        EXPECT_EQ(theApp.m_SetupData.m_Setup.nosepiece.nObjectiveCode[0], changed);
        EXPECT_EQ(theApp.m_SetupData.m_Setup.filter.nCubeCode[3], 0) << "other sections stay";
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_PAGE_OBJECTIVE)));
        EXPECT_EQ(s.Page(), IDD_SETUP_OBJECTIVE);
        const std::string log = ReadWindowsFile(theApp.m_Log.FilePath());
        EXPECT_EQ(log.find("none error!"), std::string::npos) << "the \".exe\" name finds the console";
    });
}

TEST(AfHandOver, OnTheManualClockTheEndIsASecondSignalOrTheConsolesExit) {
    struct Case {
        const char* name;
        const char* script;
        bool firstSignal;  // the console signals before the first wait ends
        int quietSeconds;  // the console runs this long without ending it
        bool lateSignal;   // a first signal after the first wait
    };
    const Case cases[] = {
        {"silent for a minute", "wait,exit", false, 60, false},
        {"crash", "signal,wait,crash", true, 3, false},
        {"late first signal", "wait,signal,wait,signal,exit", false, 3, true},
        {"late first signal, slow to come", "wait,pause:40,signal,wait,signal,exit", false, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InChildProcess([&c] {
            LoadSession s(Backend::Emulator, 2);
            Prepare(s);
            StandInConsole console(c.script);
            // The clock stops once the port is released (the release itself pauses on it).
            ASSERT_TRUE(s.driver.Click(s.Item(IDC_AF_SETTING)));
            qm::clock::SetManual(true);
            // However the case ends, its session ends on the moving clock.
            struct MovingAgain {
                ~MovingAgain() { qm::clock::SetManual(false); }
            } movingAgain;
            if (c.firstSignal) {
                console.WaitDone();
            } else {
                ASSERT_TRUE(qm::ui::PumpUntilQuiescent());
                qm::clock::Advance(5000);
            }
            ASSERT_TRUE(PumpUntilPosted([&] { return s.Count("WindowStatus 0") == 1; }));
            if (c.lateSignal) console.Step();
            for (int second = 0; second < c.quietSeconds; ++second) {
                ASSERT_TRUE(qm::ui::PumpUntilQuiescent());
                qm::clock::Advance(1000);
            }
            ASSERT_TRUE(qm::ui::PumpUntilQuiescent());
            EXPECT_EQ(s.Count("WindowStatus 1"), 0u) << "the host stays hidden while the console runs";
            EXPECT_TRUE(s.m_device->WaitForOpenConnections(0, kConnectionsSettle));
            EXPECT_FALSE(UiDriver::Enabled(s.Frame().m_hWnd));

            // Its closing signal or its end; the watch sees either as it
            // comes, with the clock standing still.
            console.Step();
            ASSERT_EQ(WaitReal(s.Frame().m_hAfThread, "the end of the hand-over's watch"), WAIT_OBJECT_0);
            // Taking the port back runs on the moving clock.
            qm::clock::SetManual(false);
            ASSERT_TRUE(HandedBack(s));
            EXPECT_EQ(StatusEvents(s), (std::vector<std::string>{"WindowStatus 0", "WindowStatus 1"}));
            EXPECT_TRUE(s.Connected(theApp.m_pDevice));
            EXPECT_TRUE(UiDriver::Enabled(s.Frame().m_hWnd));
        });
    }
}

// The console itself, on the controller with the autofocus unit: started by
// its Windows name, it takes the microscope while the wizard has let it go,
// reads the unit, ends, and the wizard takes the microscope back.
TEST(AfHandOver, TheConsoleTakesTheMicroscopeAndTheWizardTakesItBack) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2, 1, true);
        const std::string console = (BinDir() / "QM-RMX").string() + ".exe";
        Prepare(s, std::u16string(console.begin(), console.end()));
        s.m_device->ClearCommands();
        bool releasedWhileHidden = false;
        s.sink.onEvent = [&](const std::string& event) {
            if (event == "WindowStatus 0") releasedWhileHidden = !s.Connected(theApp.m_pDevice);
        };
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_AF_SETTING)));
        // The console runs as a person's would, in time of its own.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!HandedBack(s) && std::chrono::steady_clock::now() < until) {
        }
        s.sink.onEvent = nullptr;
        ASSERT_EQ(s.Frame().m_hAfThread, nullptr) << "the console never handed back";
        EXPECT_EQ(StatusEvents(s), (std::vector<std::string>{"WindowStatus 0", "WindowStatus 1"}));
        EXPECT_TRUE(releasedWhileHidden) << "the wizard let the microscope go";
        EXPECT_TRUE(s.Sent("cTRN3:cWES3:00")) << "the console's own leaving, to its unit";
        EXPECT_TRUE(s.Connected(theApp.m_pDevice));
        EXPECT_TRUE(UiDriver::Enabled(s.Frame().m_hWnd));
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
        EXPECT_TRUE(s.driver.MessageBoxes().empty());
        const std::string log = ReadWindowsFile(theApp.m_Log.FilePath());
        EXPECT_EQ(log.find("none error!"), std::string::npos);
        EXPECT_EQ(log.find("hModule=00000000"), std::string::npos);
        EXPECT_NE(log.find("WM_USER_AFSETUPFIN, 1"), std::string::npos);
        // The wizard reads the microscope again and goes on with it.
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_PAGE_OBJECTIVE)));
        EXPECT_EQ(s.Page(), IDD_SETUP_OBJECTIVE);
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

TEST(AfHandOver, AMissingConsoleIsReportedAndTheMicroscopeTakenBack) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        Prepare(s, std::u16string(u"/nonexistent/QM-RMX.exe"));
        s.driver.ExpectMessageBox(u"AF-Setup was not able to be started.", IDOK);
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_AF_SETTING)));
        ASSERT_TRUE(HandedBack(s));
        EXPECT_EQ(s.Count("WindowStatus 0"), 0u) << "the host is never hidden";
        EXPECT_EQ(s.driver.MessageBoxes().size(), 1u);
        EXPECT_EQ(s.Frame().m_pMessageBox, nullptr);
        EXPECT_TRUE(s.Connected(theApp.m_pDevice));
        EXPECT_GT(s.m_device->OpenConnections(), 0u);
        EXPECT_TRUE(UiDriver::Enabled(s.Frame().m_hWnd));
        const std::string log = ReadWindowsFile(theApp.m_Log.FilePath());
        EXPECT_NE(log.find("==== StartAfSetup()  [/nonexistent/QM-RMX.exe] none error! "), std::string::npos);
        EXPECT_NE(log.find("==== StartAfSetup() hModule=00000000 "), std::string::npos);
    });
}

TEST(AfHandOver, EndingTheControlDuringAHandOverStopsItAndShowsTheHost) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        Prepare(s);
        StandInConsole console("signal,wait,exit");
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_AF_SETTING)));
        ASSERT_TRUE(qm::ui::PumpUntil([&] { return s.Count("WindowStatus 0") == 1; }));
        EXPECT_EQ(s.control->End(), 0);
        EXPECT_EQ(s.Frame().m_hAfThread, nullptr) << "joined";
        EXPECT_EQ(StatusEvents(s), (std::vector<std::string>{"WindowStatus 0", "WindowStatus 1"}));
        EXPECT_TRUE(UiDriver::Enabled(s.Frame().m_hWnd));
        console.Step();  // the console ends on its own
    });
}

// ---- how it looks ----

TEST(AfHandOver, TheEndingPageAndTheMessageWindowInEnglishAndJapanese) {
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        const std::string suffix = std::string(lang).substr(0, 2);
        SCOPED_TRACE(suffix);
        InChildProcess([lang, suffix] {
            UiLanguage language(lang);
            LoadSession s(Backend::Emulator, 2);
            Prepare(s);
            theApp.m_strVersion = u"Ver. 1.0.0.1";
            ASSERT_TRUE(s.driver.Click(s.Item(IDC_PAGE_ENDING)));
            ASSERT_EQ(s.Page(), IDD_SETUP_ENDING);
            s.driver.Pump();
            EXPECT_TRUE(qm::gdi::CaptureWindowToPng(s.Frame().m_hWnd,
                                                    WizardArtifactPath("wizard-ending-" + suffix + ".png").c_str()));

            // The message window stays while the hand-over waits for the console's first signal.
            StandInConsole console("wait,exit");
            ASSERT_TRUE(s.driver.Click(s.Item(IDC_AF_SETTING)));
            qm::clock::SetManual(true);
            ASSERT_NE(s.Frame().m_pMessageBox, nullptr);
            HWND box = s.Frame().m_pMessageBox->m_hWnd;
            EXPECT_EQ(UiDriver::Text(UiDriver::Item(box, IDC_MESSAGE_TEXT)), u"AF-Setup is started.");
            s.driver.Pump();
            EXPECT_TRUE(qm::gdi::CaptureWindowToPng(box, WizardArtifactPath("wizard-af-message-" + suffix + ".png").c_str()));
            console.Step();
            qm::clock::SetManual(false);
            ASSERT_TRUE(HandedBack(s));
        });
    }
}

}  // namespace
}  // namespace qm::test
