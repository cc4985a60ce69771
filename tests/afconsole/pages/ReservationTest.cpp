// The set-up reservations as a person drives them against the emulated unit
// and controller: the reservation form and table, Setup Start, the run of
// every reserved job with its progress window, and the run's ends. The
// tests hand the console each status block at the step they mean it for, as
// the status poller decodes it: procedure and progress stored, a running
// procedure latched, the progress window repainted.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "afconsole/rules/ExchangeRules.h"
#include "platform/base/Clock.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/input/InputPath.h"
#include "tests/afconsole/core/ConsoleFixture.h"
#include "tests/afconsole/core/RecipeRefresh.h"
#include "tests/support/ScaleScope.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

using emulator::EmulatedDeviceConfig;
using emulator::Exchange;

struct Connection {
    const char* name;
    EmulatedDeviceConfig config;
};

const Connection kConnections[] = {
    {"unit", EmulatedDeviceConfig::ForProductId(0x7803)},
    {"controller", EmulatedDeviceConfig::ForAutofocusController()},
};

enum class Job { FocusInfo, Calibration };

// The main dialog with the status poller's blocks set aside until a test
// lets them through: a test that writes the status fields itself would
// otherwise have them overwritten, at any later step, by a block the
// poller read before that step.
class HandFedDlg : public CountingDlg {
public:
    void OnStatusChanged(const BYTE* block, DWORD count) override {
        if (m_decodeBlocks.load()) CountingDlg::OnStatusChanged(block, count);
    }
    std::atomic<bool> m_decodeBlocks{false};
};

class Reservations : public ConsoleFixture {
protected:
    // Connects to the device; addresses 1 and 3 carry 100x, 2 2.5x, 4 20x, 5 none.
    // Unless `stuck` is false the unit's jobs stay where they start: the test
    // hands the console each block, moving them on itself.
    void Connect(const EmulatedDeviceConfig& config = kConnections[0].config, bool stuck = true) {
        m_own = std::make_unique<emulator::Emulator>();
        m_device = &m_own->AddDevice(stuck ? WithStuckProcedures(config) : config);
        m_device->WithModel([](emulator::ControllerModel& model) {
            UnitOf(model).Turrets().SetAfMagnifications("100,2.5,100,20,0");
            UnitOf(model).Autofocus().SetObjectiveCodes("26,23,26,3,0");
        });
        Start<HandFedDlg>();
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        m_device->ClearCommands();
    }
    void Disconnect() {
        TearDown();
        m_device = nullptr;
        m_own.reset();
    }

    Dlg01& Dialog() { return m_dlg->m_dlg01; }
    HWND Form() { return Dialog().m_tab01.m_hWnd; }
    HWND Table() { return Dialog().m_tab02.m_hWnd; }
    HWND Progress() { return Dialog().m_progress1.m_hWnd; }
    std::u16string TableText(UINT id) { return UiDriver::Text(UiDriver::Item(Table(), id)); }
    std::u16string ProgressText(UINT id) { return UiDriver::Text(UiDriver::Item(Progress(), id)); }

    // What a step page's Set does: the device's position recorded, the form shown.
    void Record(int address, int z, int mic = 1) {
        m_dlg->m_status.m_nRevoAddress = address;
        m_dlg->m_status.m_nZPos = z;
        m_dlg->m_status.m_nMic = mic;
        m_dlg->m_setup.ReserveCurrentPosition();
        Dialog().ShowReservationForm();
        ASSERT_TRUE(ui::PumpUntilQuiescent());
    }
    // Reserve on the form, with the page button of the job's kind checked.
    void Reserve(Job job) {
        ::CheckRadioButton(m_dlg->m_hWnd, IDC_MAIN, IDC_CALIBRATION,
                           job == Job::FocusInfo ? IDC_FOCUS_INFO : IDC_CALIBRATION);
        ASSERT_TRUE(m_ui.Click(Form(), IDC_RESERVE));
    }
    void RecordAndReserve(int address, int z, Job job, int mic = 1) {
        Record(address, z, mic);
        Reserve(job);
    }
    // `message`: the run ends at once with it.
    void StartSetup(const char16_t* message = nullptr) {
        m_ui.ExpectMessageBox(u"The setup will be started.", IDYES);
        if (message != nullptr) m_ui.ExpectMessageBox(message, IDOK);
        ASSERT_TRUE(m_ui.Click(Table(), IDC_RESERVE));
    }

    // One status block as the poller decodes it; the progress window paints
    // only when the block comes while the console is idle enough to paint.
    void Deliver(int procedure, int progress, bool paint = true) {
        StatusFields& status = m_dlg->m_status;
        status.m_nProgress = progress;
        status.m_nProcedure = procedure;
        if ((procedure >= 1 && procedure <= 3) || procedure == 11) status.m_nProcedureSeen = procedure;
        if (!paint) return;
        Dialog().m_progress1.Invalidate();
        Dialog().m_progress2.Invalidate();
        ASSERT_TRUE(ui::PumpUntilQuiescent());
    }
    // From here on the poller decodes the emulated unit's own blocks.
    void DecodeTheUnitsBlocks() { static_cast<HandFedDlg&>(*m_dlg).m_decodeBlocks = true; }
    // The emulated unit reports the procedure in its next block, and the
    // progress window repaints once the poller has decoded it.
    void Report(int procedure, int progress) {
        m_device->AtTheMicroscope([&](emulator::ControllerModel& model) {
            UnitOf(model).Autofocus().Procedures().Set(procedure, progress);
        });
        ASSERT_TRUE(ui::PumpUntil([&] {
            return m_dlg->m_status.m_nProcedure == procedure && m_dlg->m_status.m_nProgress == progress;
        }));
        Dialog().m_progress1.Invalidate();
        ASSERT_TRUE(ui::PumpUntilQuiescent());
    }
    // The emulated unit's next block. The block its last procedure start
    // gave comes first; the console may not have painted since.
    int Block(bool paint = true) {
        int procedure = 0;
        int progress = 0;
        const auto read = [&](emulator::ControllerModel& model) {
            const emulator::AutofocusProcedures& procedures = UnitOf(model).Autofocus().Procedures();
            procedure = procedures.Procedure();
            progress = procedures.Progress();
        };
        m_device->WithModel(read);
        if (procedure != 0 && procedure != m_dlg->m_status.m_nProcedure) Deliver(procedure, progress, false);
        m_device->AtTheMicroscope([&](emulator::ControllerModel& model) {
            UnitOf(model).Autofocus().Procedures().Step();
            read(model);
        });
        Deliver(procedure, progress, paint);
        return procedure;
    }
    // Blocks until the running job has ended and the next one started (or the run ended).
    void RunJob() {
        for (int i = 0; i < 20 && Block() != 0; ++i) {
        }
    }
    emulator::AutofocusProcedures& Procedures() {
        emulator::AutofocusProcedures* procedures = nullptr;
        m_device->WithModel([&](emulator::ControllerModel& model) { procedures = &UnitOf(model).Autofocus().Procedures(); });
        return *procedures;
    }
    // The commands as written for the connection.
    std::vector<std::string> Routed(std::vector<std::string> commands) const {
        for (std::string& c : commands) c = console::RouteCommand(m_dlg->m_nConnectKind, c);
        return commands;
    }
    // The last command sent, leaving out the main page's read of the offset
    // range, which it makes whenever it repaints showing a new objective.
    std::string LastCommand() const {
        const std::vector<std::string> sent = m_device->CommandTexts();
        auto last = std::find_if(sent.rbegin(), sent.rend(), [](const std::string& c) { return c != "rSVC"; });
        return last == sent.rend() ? std::string() : *last;
    }
    // The commands of a run up to its "rPNM0"; the rest is the connect
    // sequence it starts and the closing "cWES3:01".
    std::vector<std::string> RunCommands() const {
        std::vector<std::string> sent = m_device->CommandTexts();
        auto end = std::find(sent.begin(), sent.end(), "rPNM0");
        if (end != sent.end()) {
            EXPECT_EQ(LastCommand(), Routed({"cWES3:01"})[0]);
            sent.erase(end + 1, sent.end());
        }
        return sent;
    }
    bool ConsoleReleased() { return m_dlg->m_nDisableHolds == 0 && !m_dlg->m_setup.IsRunning(); }
    // On a unit that runs its own jobs: the run goes on until it has ended.
    // The unit's jobs last much longer than the console's exchanges between
    // them, as on a real unit; at the tests' scale they would not.
    bool RunToTheEnd() {
        ScaleScope scale(kUnitsPace);
        return ui::PumpUntil([&] { return ConsoleReleased(); });
    }
    static constexpr double kUnitsPace = 0.2;

    // One emulator per connection, so a test can connect again afresh.
    std::unique_ptr<emulator::Emulator> m_own;
    emulator::EmulatedDevice* m_device = nullptr;
};

// One job's positioning and start, as the run sends it: the recipe switch
// refreshes the recipe lists while the revolver is still at `before`.
std::vector<std::string> JobCommands(int recipe, int z, int address, const char* job, int before, int mic = 0) {
    std::vector<std::string> commands = {"cWES3:00"};
    if (mic != 0) commands.push_back("cOBS" + std::to_string(mic));
    commands = Then(commands, Then({"cI2S19," + std::to_string(recipe), "rI2R19"}, RecipeListsRefresh(recipe, before)));
    for (std::string c : {"cZMA" + std::to_string(z), "cRDM0" + std::to_string(address), std::string(job)})
        commands.push_back(c);
    return commands;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(Reservations, RunsEveryJobHighestMagnificationFirstCalibrationBeforeFocusOnBothConnections) {
    for (const Connection& c : kConnections) {
        SCOPED_TRACE(c.name);
        Connect(c.config);
        RecordAndReserve(1, 2000, Job::FocusInfo);
        RecordAndReserve(1, 2000, Job::Calibration);  // the same position, the other kind
        RecordAndReserve(4, 100, Job::Calibration, 2);
        RecordAndReserve(3, -410, Job::FocusInfo);
        m_dlg->m_status.m_nMic = 1;
        // The pages repaint on their timer only when the test moves the clock, so
        // the main page's own read for a new address stays out of the run's commands.
        clock::SetManual(true);
        m_device->ClearCommands();

        StartSetup();
        EXPECT_FALSE(ConsoleReleased());
        EXPECT_TRUE(UiDriver::Shown(Progress()));
        EXPECT_EQ(ProgressText(IDC_PROGRESS_TEXT1), u"100x");
        EXPECT_EQ(ProgressText(IDC_PROGRESS_TEXT3), u"0%");
        // The title and percentage follow the blocks.
        for (const char16_t* percent : {u"33%", u"66%", u"100%"}) {
            Block();
            EXPECT_EQ(ProgressText(IDC_PROGRESS_TEXT3), percent);
            EXPECT_EQ(ProgressText(IDC_PROGRESS_TEXT2), u"Calibration");
        }
        EXPECT_EQ(UiDriver::Position(UiDriver::Item(Progress(), IDC_PROGRESS_BAR)), 100);
        Block();  // ended: judged, and the same address's focus job started
        EXPECT_EQ(TableText(IDC_RESERVE_CALIBRATION_RESULT[0]), u"Success");
        EXPECT_EQ(ProgressText(IDC_PROGRESS_TEXT3), u"0%");
        Block();
        EXPECT_EQ(ProgressText(IDC_PROGRESS_TEXT2), u"Focus Info. Setup");
        RunJob();
        RunJob();
        m_ui.ExpectMessageBox(u"Complete", IDOK);
        RunJob();

        // A job's refresh reads the speeds of the address the revolver is
        // still at: the previous job's, or the last one recorded.
        EXPECT_EQ(RunCommands(),
                  Routed(Joined({{"cAFG1"},
                                 JobCommands(0, 2000, 1, "cAJT6", 3),
                                 {"rERR"},
                                 JobCommands(0, 2000, 1, "cAJT7", 1),
                                 {"rERR"},
                                 JobCommands(0, -410, 3, "cAJT7", 1),
                                 {"rERR"},
                                 JobCommands(0, 100, 4, "cAJT6", 3, 2),
                                 {"rERR", "cWES3:00", "rPNM0"}})));
        for (UINT cell : {IDC_RESERVE_FOCUS_RESULT[0], IDC_RESERVE_CALIBRATION_RESULT[0], IDC_RESERVE_FOCUS_RESULT[2],
                          IDC_RESERVE_CALIBRATION_RESULT[3]})
            EXPECT_EQ(TableText(cell), u"Success") << cell;
        EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_RESULT[3]), u"");
        EXPECT_FALSE(UiDriver::Shown(Progress()));
        EXPECT_TRUE(ConsoleReleased());
        for (int address = 1; address <= 5; ++address) {
            EXPECT_EQ(m_dlg->m_setup.IsFocusInfoPending(address), 0);
            EXPECT_EQ(m_dlg->m_setup.IsCalibrationPending(address), 0);
        }
        clock::SetManual(false);
        Disconnect();
    }
}

TEST_F(Reservations, TheRunEndsWithTheLastJobsResult) {
    struct Case {
        const char* name;
        int abortedJob;  // 0 none, 1 the first (100x), 2 the last (20x)
        const char16_t* message;
        const char16_t* first;
        const char16_t* last;
    };
    const Case cases[] = {
        {"abort the last", 2, u"The setup was aborted.", u"Success", u"Abort"},
        {"abort an earlier", 1, u"Complete", u"Abort", u"Success"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect();
        RecordAndReserve(4, 100, Job::FocusInfo);
        RecordAndReserve(1, 200, Job::FocusInfo);
        StartSetup();
        for (int job = 1; job <= 2; ++job) {
            Block();
            if (job == c.abortedJob) {
                m_ui.ExpectMessageBox(u"The setup will be aborted.", IDYES);
                ASSERT_TRUE(m_ui.Click(Progress(), IDC_RESERVE_EXIT));
            }
            if (job == 2) m_ui.ExpectMessageBox(c.message, IDOK);
            RunJob();
        }
        EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_RESULT[0]), c.first);
        EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_RESULT[3]), c.last);
        EXPECT_TRUE(ConsoleReleased());
        Disconnect();
    }
}

TEST_F(Reservations, AbortAnsweredNoSendsNothing) {
    Connect();
    RecordAndReserve(1, 0, Job::Calibration);
    StartSetup();
    Block();
    m_device->ClearCommands();
    m_ui.ExpectMessageBox(u"The setup will be aborted.", IDNO);
    ASSERT_TRUE(m_ui.Click(Progress(), IDC_RESERVE_EXIT));
    EXPECT_TRUE(m_device->CommandTexts().empty());
    m_ui.ExpectMessageBox(u"Complete", IDOK);
    RunJob();
}

// The question belongs to the progress window: while it is up, Abort (and
// the dialogs behind) cannot be pressed again to stack a second question.
TEST_F(Reservations, WhileTheAbortQuestionIsUpAbortAndTheConsoleTakeNoInput) {
    Connect();
    RecordAndReserve(1, 0, Job::Calibration);
    StartSetup();
    Block();
    bool held = false;
    m_ui.ExpectMessageBox(u"The setup will be aborted.", IDNO, [&] {
        held = !qm::ui::input::TakesInput(GetDlgItem(Progress(), IDC_RESERVE_EXIT)) &&
               !IsWindowEnabled(Dialog().m_hWnd) && !IsWindowEnabled(m_dlg->m_hWnd);
    });
    ASSERT_TRUE(m_ui.Click(Progress(), IDC_RESERVE_EXIT));
    EXPECT_TRUE(held);
    EXPECT_TRUE(qm::ui::input::TakesInput(GetDlgItem(Progress(), IDC_RESERVE_EXIT)));
    m_ui.ExpectMessageBox(u"Complete", IDOK);
    RunJob();
}

TEST_F(Reservations, SetupStartWithNothingPendingFinishesAtOnce) {
    struct Case {
        const char* name;
        int previousResult;
        const char16_t* message;
    };
    for (const Case& c : {Case{"after a success", 0, u"Complete"},
                          Case{"after an aborted last job", 100, u"The setup was aborted."}}) {
        SCOPED_TRACE(c.name);
        Connect();
        RecordAndReserve(1, 0, Job::FocusInfo);
        ASSERT_TRUE(m_ui.Click(Table(), IDC_RESERVE_DELETE[0]));
        m_dlg->m_setup.m_nResult = c.previousResult;
        m_device->ClearCommands();
        StartSetup(c.message);
        EXPECT_EQ(RunCommands(), (std::vector<std::string>{"cAFG1", "cWES3:00", "rPNM0"}));
        EXPECT_FALSE(UiDriver::Shown(Progress()));
        EXPECT_TRUE(ConsoleReleased());
        Disconnect();
    }
}

TEST_F(Reservations, TheProgressTitleFollowsTheReportedProcedure) {
    struct Case {
        const char* name;
        Job job;
        bool innerSurface;
        int procedure;
        const char16_t* title;
    };
    const Case cases[] = {
        {"calibration running", Job::Calibration, false, 1, u"Calibration"},
        {"calibration not yet reported", Job::Calibration, false, 0, u"Focus Info. Setup"},
        {"inner surface reporting 1", Job::FocusInfo, true, 1, u"Focus Info. Setup"},
        {"focus information", Job::FocusInfo, false, 2, u"Focus Info. Setup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect();
        RecordAndReserve(2, 0, c.job);
        m_dlg->m_setup.m_reservation[1].bInnerSurface = c.innerSurface ? 1 : 0;
        DecodeTheUnitsBlocks();
        const char* start = c.job == Job::Calibration ? "cAJT6" : c.innerSurface ? "cAJT9" : "cAJT7";
        // A unit that accepted the start but whose blocks do not show it yet.
        if (c.procedure == 0) m_device->ScriptCommand(start, Exchange::Reply({std::string("oAJT\r\n")}), 1);
        m_device->ClearCommands();
        StartSetup();
        EXPECT_EQ(LastCommand(), start);
        Report(c.procedure, 40);
        EXPECT_EQ(ProgressText(IDC_PROGRESS_TEXT2), c.title);
        EXPECT_EQ(ProgressText(IDC_PROGRESS_TEXT1), u"2.5x");
        EXPECT_EQ(ProgressText(IDC_PROGRESS_TEXT3), u"40%");
        Disconnect();
    }
}

// Runs that used to leave the console disabled for ever: each ends, and
// gives the console back.
TEST_F(Reservations, FaultsEndTheJobAndTheRunGoesOn) {
    Connect();
    // A job that starts and ends while the console cannot paint: the poller
    // latched the procedure, and the next paint sees it has ended.
    RecordAndReserve(1, 0, Job::FocusInfo);
    RecordAndReserve(4, 0, Job::Calibration);
    StartSetup();
    for (int i = 0; i < 4; ++i) Block(false);
    EXPECT_EQ(Procedures().Procedure(), 0);
    Deliver(0, 0);
    EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_RESULT[0]), u"Success");
    EXPECT_EQ(LastCommand(), "cAJT6");
    m_ui.ExpectMessageBox(u"Complete", IDOK);
    RunJob();
    EXPECT_TRUE(ConsoleReleased());
    Disconnect();

    struct Case {
        const char* name;
        Exchange exchange;
    };
    for (const Case& c : {Case{"refused", Exchange::Refuse('1')}, Case{"unanswered", Exchange::NoReply()}}) {
        SCOPED_TRACE(c.name);
        Connect();
        m_device->ScriptCommand("cAJT7", c.exchange, 1);
        RecordAndReserve(1, 0, Job::FocusInfo);
        RecordAndReserve(4, 0, Job::Calibration);
        StartSetup();
        // The refused job failed at once; the next one runs.
        EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_RESULT[0]), u"Failure");
        EXPECT_EQ(LastCommand(), "cAJT6");
        EXPECT_FALSE(ConsoleReleased());
        m_ui.ExpectMessageBox(u"Complete", IDOK);
        RunJob();
        EXPECT_EQ(TableText(IDC_RESERVE_CALIBRATION_RESULT[3]), u"Success");
        EXPECT_TRUE(ConsoleReleased());
        Disconnect();
    }
}

TEST_F(Reservations, AnUnansweredResultQueryIsAFailureNotThePreviousResult) {
    Connect();
    RecordAndReserve(1, 0, Job::FocusInfo);
    RecordAndReserve(4, 0, Job::FocusInfo);
    m_device->ScriptCommand("rERR", Exchange::NoReply(), -1);
    m_dlg->m_setup.m_nResult = 0;
    StartSetup();
    RunJob();
    EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_RESULT[0]), u"Failure");
    m_ui.ExpectMessageBox(u"Complete", IDOK);
    RunJob();
    EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_RESULT[3]), u"Failure");
}

TEST_F(Reservations, RemovalMidRunEndsTheRunAndGivesTheConsoleBack) {
    Connect();
    RecordAndReserve(1, 0, Job::FocusInfo);
    RecordAndReserve(4, 0, Job::FocusInfo);
    StartSetup();
    Block();
    EXPECT_FALSE(ConsoleReleased());
    m_device->Unplug();
    ASSERT_TRUE(WaitForDevice(u""));
    ASSERT_TRUE(ui::PumpUntil([&] { return ConsoleReleased(); }));
    EXPECT_FALSE(UiDriver::Shown(Progress()));
    // A late paint of the ended run judges nothing.
    Deliver(0, 0);
    EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_RESULT[0]), u"");
}

TEST_F(Reservations, TheTableShowsOneMarkPerReservedJob) {
    Connect();
    RecordAndReserve(2, 0, Job::FocusInfo);
    RecordAndReserve(2, 0, Job::FocusInfo);
    EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_MARK[1]), u"O");
    EXPECT_EQ(TableText(IDC_RESERVE_CALIBRATION_MARK[1]), u"");
    RecordAndReserve(2, 0, Job::Calibration);
    EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_MARK[1]), u"O");
    EXPECT_EQ(TableText(IDC_RESERVE_CALIBRATION_MARK[1]), u"O");
    EXPECT_TRUE(UiDriver::Shown(Table()));
    EXPECT_FALSE(UiDriver::Shown(Form()));
    for (int i : {0, 2, 3, 4}) {
        EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_MARK[i]), u"") << i;
        EXPECT_EQ(TableText(IDC_RESERVE_CALIBRATION_MARK[i]), u"") << i;
    }
    // Reserve sends the recipe of the form and refreshes it.
    Record(2, 0);
    m_device->ClearCommands();
    Reserve(Job::FocusInfo);
    EXPECT_EQ(m_device->CommandTexts(), Then({"cI2S19,0", "rI2R19"}, RecipeListsRefresh(0, 2)));

    // Delete clears both jobs of its row, but not the recorded position.
    ASSERT_TRUE(m_ui.Click(Table(), IDC_RESERVE_DELETE[1]));
    EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_MARK[1]), u"");
    EXPECT_EQ(TableText(IDC_RESERVE_CALIBRATION_MARK[1]), u"");
    EXPECT_EQ(m_dlg->m_setup.IsFocusInfoPending(2) + m_dlg->m_setup.IsCalibrationPending(2), 0);
    EXPECT_EQ(m_dlg->m_setup.m_reservation[1].nAddress, 2);
}

TEST_F(Reservations, ReserveFlagsTheRecordedPositionNotWhereTheRevolverIsNow) {
    Connect();
    Record(3, 800);
    // The revolver turned after the position was recorded.
    m_dlg->m_status.m_nRevoAddress = 5;
    Reserve(Job::FocusInfo);
    EXPECT_EQ(m_dlg->m_setup.IsFocusInfoPending(3), 1);
    EXPECT_EQ(m_dlg->m_setup.IsFocusInfoPending(5), 0);
    EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_MARK[2]), u"O");
    EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_MARK[4]), u"");
    Disconnect();

    // Nothing recorded (the revolver address was not detected): nothing flagged.
    Connect();
    Record(0, 800);
    Reserve(Job::Calibration);
    for (int address = 1; address <= 5; ++address) EXPECT_EQ(m_dlg->m_setup.IsCalibrationPending(address), 0);
}

TEST_F(Reservations, TheFormShowsTheRecordedPosition) {
    struct Case {
        int address;
        int z;
        int mic;
        const char16_t* magnification;
        const char16_t* method;
        const char16_t* position;
    };
    const Case cases[] = {
        {2, 2019, 1, u"2.5x", u"BF", u"100um"},
        {1, -39, 2, u"100x", u"DF", u"-1um"},
        {4, 0, 3, u"20x", u"OP", u"0um"},
    };
    Connect();
    for (const Case& c : cases) {
        Record(c.address, c.z, c.mic);
        const std::u16string address(1, static_cast<char16_t>(u'0' + c.address));
        const std::u16string expected[] = {u"1", address, c.magnification, c.method, c.position, u"FALSE"};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(UiDriver::Text(UiDriver::Item(Form(), IDC_RESERVE_VALUE1 + i)), expected[i]) << c.address << i;
    }
}

TEST_F(Reservations, ReserveEmptiesEveryResultAndNoInTheQuestionSendsNothing) {
    Connect();
    RecordAndReserve(1, 0, Job::FocusInfo);
    RecordAndReserve(4, 0, Job::Calibration);
    StartSetup();
    RunJob();
    m_ui.ExpectMessageBox(u"Complete", IDOK);
    RunJob();
    EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_RESULT[0]), u"Success");
    EXPECT_EQ(TableText(IDC_RESERVE_CALIBRATION_RESULT[3]), u"Success");

    RecordAndReserve(2, 0, Job::FocusInfo);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_RESULT[i]), u"") << i;
        EXPECT_EQ(TableText(IDC_RESERVE_CALIBRATION_RESULT[i]), u"") << i;
    }

    m_device->ClearCommands();
    m_ui.ExpectMessageBox(u"The setup will be started.", IDNO);
    ASSERT_TRUE(m_ui.Click(Table(), IDC_RESERVE));
    EXPECT_TRUE(m_device->CommandTexts().empty());
    EXPECT_EQ(m_dlg->m_setup.IsFocusInfoPending(2), 1);

    // Exit hides the dialog; the reservations stay.
    ASSERT_TRUE(m_ui.Click(Table(), IDC_RESERVE_EXIT));
    EXPECT_FALSE(UiDriver::Shown(Dialog().m_hWnd));
    EXPECT_EQ(m_dlg->m_setup.IsFocusInfoPending(2), 1);
}

// Reserve hides the form while its own button has the keyboard: the focus
// must move to the table shown in its place, or Space would press the hidden
// Reserve again.
TEST_F(Reservations, AfterReserveTheKeysReachTheTableNotTheHiddenForm) {
    Connect();
    Record(1, 0);
    ::SetFocus(UiDriver::Item(Form(), IDC_RESERVE));
    Reserve(Job::FocusInfo);
    ASSERT_TRUE(UiDriver::Shown(Table()));
    const HWND focus = ::GetFocus();
    EXPECT_TRUE(focus != nullptr && ::IsChild(Table(), focus)) << "the focus is in the table";
    EXPECT_TRUE(::IsWindowVisible(focus));
}

// A step page's Set shows the form for a person to use next, and the keys go
// with it: Escape there neither ends the console behind it nor sends its
// closing commands, and Space presses the form's Reserve, not the page's Set
// again.
TEST_F(Reservations, TheFormASetShowsTakesTheKeys) {
    struct Case {
        const char* name;
        UINT section;
    };
    const Case cases[] = {{"focus information", IDC_FOCUS_INFO}, {"calibration", IDC_CALIBRATION}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect();
        const qm::ui::LoopFilterScope keys(
            [this](MSG* msg) { return m_dlg && CWnd::WalkPreTranslateTree(m_dlg->m_hWnd, msg) != FALSE; });
        FocusStepPage& page = c.section == IDC_CALIBRATION ? static_cast<FocusStepPage&>(m_dlg->m_tab08) : m_dlg->m_tab05;
        ASSERT_TRUE(m_ui.Click(m_dlg->m_hWnd, c.section));
        for (int step = 0; step < 8 && !page.IsWindowVisible(); ++step) ASSERT_TRUE(m_ui.Click(m_dlg->m_hWnd, IDC_NEXT));
        ASSERT_TRUE(page.IsWindowVisible());
        m_dlg->m_status.m_nRevoAddress = 1;
        m_dlg->m_status.m_nZPos = 0;
        ASSERT_TRUE(m_ui.Click(page.m_hWnd, IDC_STEP_SET));
        ASSERT_TRUE(UiDriver::Shown(Form()));
        const HWND focus = ::GetFocus();
        EXPECT_TRUE(focus != nullptr && ::IsChild(Form(), focus)) << "the keyboard is on the form";
        m_device->ClearCommands();
        ASSERT_TRUE(m_ui.Key(VK_ESCAPE));
        EXPECT_TRUE(m_device->CommandTexts().empty()) << "Escape sent " << testing::PrintToString(m_device->CommandTexts());
        ASSERT_NE(m_dlg->m_hWnd, nullptr);
        EXPECT_TRUE(::IsWindowVisible(m_dlg->m_hWnd)) << "the console is still there";
        EXPECT_TRUE(UiDriver::Shown(Form()));
        ASSERT_TRUE(m_ui.Key(VK_SPACE));
        // Reserve's exchanges alone: the page's Set would have sent "rFLR8" first.
        EXPECT_EQ(m_device->CommandTexts(), Routed(Then({"cI2S19,0", "rI2R19"}, RecipeListsRefresh(0, 1))));
        EXPECT_TRUE(UiDriver::Shown(Table())) << "Space pressed Reserve";
        Disconnect();
    }
}

TEST_F(Reservations, ContinueGoesBackToTheFirstStepOfTheJobsKind) {
    Connect();
    for (Job job : {Job::FocusInfo, Job::Calibration}) {
        RecordAndReserve(1, 0, job);
        ASSERT_TRUE(m_ui.Click(Table(), IDC_RESERVE_CONTINUE));
        EXPECT_FALSE(UiDriver::Shown(Dialog().m_hWnd));
        EXPECT_FALSE(UiDriver::Shown(Table()));
        EXPECT_EQ(UiDriver::Shown(m_dlg->m_tab03.m_hWnd), job == Job::FocusInfo);
        EXPECT_EQ(UiDriver::Shown(m_dlg->m_tab07.m_hWnd), job == Job::Calibration);
        EXPECT_FALSE(UiDriver::Shown(m_dlg->m_tab01.m_hWnd));
    }
}

TEST_F(Reservations, EnterPressesNoButtonOfTheDialogOrTheProgressWindow) {
    Connect();
    // Keys go through the pre-translate walk, as the console's message loop sends them.
    const qm::ui::LoopFilterScope keys([this](MSG* msg) {
        for (HWND window : {Dialog().m_hWnd, Progress()})
            if (CWnd::WalkPreTranslateTree(window, msg)) return true;
        return false;
    });
    RecordAndReserve(1, 0, Job::FocusInfo);
    Record(1, 0);
    m_device->ClearCommands();
    // A box the Enter brought up would fail the test.
    ::SetFocus(UiDriver::Item(Form(), IDC_RESERVE));
    ASSERT_TRUE(m_ui.Key(VK_RETURN));
    EXPECT_TRUE(UiDriver::Shown(Form()));
    ASSERT_TRUE(m_ui.Click(Form(), IDC_RESERVE));
    ::SetFocus(UiDriver::Item(Table(), IDC_RESERVE));
    ASSERT_TRUE(m_ui.Key(VK_RETURN));
    EXPECT_EQ(m_device->CommandTexts(), Then({"cI2S19,0", "rI2R19"}, RecipeListsRefresh(0, 1)));
    StartSetup();
    ::SetFocus(UiDriver::Item(Progress(), IDC_RESERVE_EXIT));
    ASSERT_TRUE(m_ui.Key(VK_RETURN));
    EXPECT_EQ(LastCommand(), "cAJT7");
    EXPECT_TRUE(UiDriver::Shown(Progress()));
    m_ui.ExpectMessageBox(u"Complete", IDOK);
    RunJob();
}

TEST_F(Reservations, TheCopyProgressWindowClosesWhenProcedureElevenEnds) {
    for (bool painted : {true, false}) {
        SCOPED_TRACE(painted ? "seen running" : "started and ended between paints");
        Connect();
        CPRG02& window = Dialog().m_progress2;
        m_dlg->m_strProgressTitle = u"Copy";
        window.CenterWindow();
        window.ShowWindow(SW_SHOW);
        Deliver(11, 40, painted);
        if (painted) {
            EXPECT_EQ(UiDriver::Text(UiDriver::Item(window.m_hWnd, IDC_PROGRESS_TEXT1)), u"Copy");
            EXPECT_EQ(UiDriver::Text(UiDriver::Item(window.m_hWnd, IDC_PROGRESS_TEXT2)), u"40%");
        }
        // A set-up window's end is not the copy's.
        EXPECT_TRUE(UiDriver::Shown(window.m_hWnd));
        Deliver(0, 0);
        EXPECT_FALSE(UiDriver::Shown(window.m_hWnd));
        EXPECT_EQ(m_dlg->m_status.m_nProcedureSeen, 0);
        Disconnect();
    }
}

// On a unit that runs its jobs to their end, a run goes through every job
// and ends by itself, each result in its cell.
TEST_F(Reservations, ARunOnTheUnitsOwnProceduresEndsByItself) {
    for (const Connection& c : kConnections) {
        SCOPED_TRACE(c.name);
        Connect(c.config, false);
        RecordAndReserve(1, 2000, Job::Calibration);
        RecordAndReserve(1, 2000, Job::FocusInfo);
        RecordAndReserve(4, 100, Job::FocusInfo);
        DecodeTheUnitsBlocks();
        {
            ScaleScope scale(kUnitsPace);
            StartSetup(u"Complete");
        }
        EXPECT_TRUE(RunToTheEnd());
        for (UINT cell : {IDC_RESERVE_CALIBRATION_RESULT[0], IDC_RESERVE_FOCUS_RESULT[0], IDC_RESERVE_FOCUS_RESULT[3]})
            EXPECT_EQ(TableText(cell), u"Success") << cell;
        EXPECT_FALSE(UiDriver::Shown(Progress()));
        const std::vector<std::string> sent = m_device->CommandTexts();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), Routed({"rERR"})[0]), 3);
        Disconnect();
    }
}

// Answers the Abort question Yes, pressing Abort once more while it is open.
class AbortPressedAgain : public ui::DialogResponder {
public:
    explicit AbortPressedAgain(HWND progress) : m_progress(progress), m_previous(ui::SetDialogResponder(this)) {}
    ~AbortPressedAgain() override { ui::SetDialogResponder(m_previous); }
    int AnswerMessageBox(const ui::MessageBoxRequest& request) override {
        m_questions.push_back(request.m_text);
        if (m_questions.size() == 1)
            ::SendMessageW(m_progress, WM_COMMAND, MAKEWPARAM(IDC_RESERVE_EXIT, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(m_progress, IDC_RESERVE_EXIT)));
        return IDYES;
    }
    std::optional<std::u16string> AnswerFileDialog(const ui::FileDialogRequest&) override { return std::nullopt; }
    std::vector<std::u16string> m_questions;

private:
    HWND m_progress;
    ui::DialogResponder* m_previous;
};

TEST_F(Reservations, AbortAsksOnceAndTheUnitEndsTheJob) {
    Connect(kConnections[0].config, false);
    RecordAndReserve(1, 2000, Job::FocusInfo);
    DecodeTheUnitsBlocks();
    // The job waits on the unit's clock until it is aborted.
    clock::SetManual(true);
    StartSetup();
    ASSERT_TRUE(UiDriver::Shown(Progress()));
    m_device->ClearCommands();
    {
        AbortPressedAgain answers(Progress());
        ASSERT_TRUE(m_ui.Click(Progress(), IDC_RESERVE_EXIT));
        EXPECT_EQ(answers.m_questions, std::vector<std::u16string>{u"The setup will be aborted."});
    }
    EXPECT_EQ(m_device->CommandTexts(), std::vector<std::string>{"cAJTC"});
    m_ui.ExpectMessageBox(u"The setup was aborted.", IDOK);
    clock::SetManual(false);
    EXPECT_TRUE(RunToTheEnd());
    EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_RESULT[0]), u"Abort");
}

TEST_F(Reservations, PicturesOfTheFormTheTableAfterARunAndTheProgressInBothLanguages) {
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        UiLanguage language(lang);
        const bool japanese = lang[0] == 'j';
        const std::string suffix = japanese ? "-ja.png" : "-en.png";
        Connect();
        Record(1, 2000);
        EXPECT_TRUE(gdi::CaptureWindowToPng(Dialog().m_hWnd, ArtifactPath("reservation-form" + suffix).c_str()));
        Reserve(Job::FocusInfo);
        RecordAndReserve(3, 100, Job::Calibration);
        RecordAndReserve(4, 100, Job::FocusInfo);
        m_ui.ExpectMessageBox(japanese ? u"セットアップを開始します。" : u"The setup will be started.", IDYES);
        ASSERT_TRUE(m_ui.Click(Table(), IDC_RESERVE));
        Block();
        Block();
        EXPECT_TRUE(gdi::CaptureWindowToPng(Progress(), ArtifactPath("reservation-progress" + suffix).c_str()));
        RunJob();
        m_ui.ExpectMessageBox(japanese ? u"セットアップを中止しますか?" : u"The setup will be aborted.", IDYES);
        ASSERT_TRUE(m_ui.Click(Progress(), IDC_RESERVE_EXIT));
        RunJob();
        m_ui.ExpectMessageBox(japanese ? u"完了しました。" : u"Complete", IDOK);
        RunJob();
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        EXPECT_TRUE(gdi::CaptureWindowToPng(Dialog().m_hWnd, ArtifactPath("reservation-table" + suffix).c_str()));
        EXPECT_EQ(TableText(IDC_DLG01_TAB02_LABEL1 + 3), u"M20x");
        if (japanese) {
            EXPECT_EQ(TableText(IDC_RESERVE_FOCUS_HEADING), u"ﾋﾟﾝﾄ情報の設定");
            EXPECT_EQ(TableText(IDC_RESERVE_DELETE[4]), u"予約取消");
            EXPECT_EQ(UiDriver::Text(UiDriver::Item(Form(), IDC_RESERVE)), u"上記設定で予約する");
            EXPECT_EQ(ProgressText(IDC_RESERVE_EXIT), u"中止");
        }
        Disconnect();
    }
}

}  // namespace
}  // namespace qm::test
