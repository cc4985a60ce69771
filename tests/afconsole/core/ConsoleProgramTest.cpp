// The console's main dialog against the emulated unit and controller: the
// connect sequence, the replies turned into state, the page it ends on, the
// hand-over event and the shut-down.
#include <gtest/gtest.h>

#include <algorithm>

#include "afconsole/rules/ExchangeRules.h"
#include "afconsole/rules/ObjectiveTables.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "tests/afconsole/core/ConsoleFixture.h"
#include "tests/afconsole/core/RecipeRefresh.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TestWaits.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

using emulator::EmulatedDeviceConfig;
using emulator::Exchange;

using ConsoleProgram = ConsoleFixture;

// Gives the commands as the controller case receives them. One that IsKeptByController accepts
// stays as it is, and any other is wrapped, so a command X becomes "cTRN3:X". The list is taken by
// value, so kConnectSequence itself keeps the direct form.
std::vector<std::string> Relayed(std::vector<std::string> commands) {
    for (std::string& c : commands)
        if (!console::IsKeptByController(c)) c = "cTRN3:" + c;
    return commands;
}


// The connect test compares this list as a whole, so order and count matter as much as the texts.
// It fits a unit prepared with rotation inhibit 1 and revolver address 4: with inhibit 0 the
// write-back would be "cRFS1:0". "rSVC" has to stay at index 11, because the connect test finds it
// there by number.
const std::vector<std::string> kConnectSequence = [] {
    // Recipe 0 is current and the revolver at address 4.
    std::vector<std::string> commands = {"rPNM0", "rVEN3", "rAFR", "rOMY", "rZLM", "rRAR",  "rRFR1",
                                         "cRFS1:1", "rOBR", "rMGR", "rMGS", "rSVC", "rGSR", "rAFS", "rSPR"};
    commands = Then(Then(Then(commands, RecipeNamesRefresh(0, 4)), {"rPRR19"}), CustomiseReads(0, 4));
    // These two switch on what closing switches off again: the cancel test expects "cWES3:00" and
    // "cWBS3:0" as their counterparts.
    commands.push_back("cWES3:01");
    commands.push_back("cWBS3:1");
    return commands;
}();

// Both ways of connecting must lead to the same state and the same pages. The rows therefore
// differ just in device name, connect kind and the wrapping of the commands, and every check after
// the sequence is shared.
TEST_F(ConsoleProgram, ConnectsDirectlyAndThroughTheControllerWithOneSequence) {
    struct Case {
        const char* name;
        EmulatedDeviceConfig config;
        std::u16string device;
        int kind;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"unit", EmulatedDeviceConfig::ForProductId(0x7803), u"7803:QM-RMX", console::kConnectDirect, kConnectSequence},
        {"controller", EmulatedDeviceConfig::ForAutofocusController(), u"7802:QM-XEPO", console::kConnectController,
         Relayed(kConnectSequence)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emulator::Emulator emulator;
        emulator::EmulatedDevice& device = emulator.AddDevice(c.config);
        // The model is filled before Start because the connect sequence reads these values. UnitOf
        // lets the same lines serve a unit of its own and the unit behind the controller.
        device.WithModel([&](emulator::ControllerModel& model) {
            // Chosen to cover a fraction that is displayed (2.5), an empty place (0), a fraction
            // that is dropped (20.9) and two whole values.
            UnitOf(model).Turrets().SetAfMagnifications("2.5,0,20.9,100,150");
            emulator::AutofocusUnitModel& unit = UnitOf(model).Autofocus();
            unit.SetObjectiveCodes("23,0,3,26,61");
            unit.SetRotationInhibit(1);
            unit.SetRevolverAddress(4);
            unit.SetObservationMethod(5);
            // Polling skips a block equal to the last one this process read:
            // each case's blocks differ from the previous case's.
            unit.SetProcedure(0, c.kind);
        });
        Start();
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
        EXPECT_EQ(Text(IDC_DEVICE), c.device);
        EXPECT_EQ(m_dlg->m_nConnectKind, c.kind);
        // The main page's paints may add an "rSVC" for each address it shows
        // (the sequence's, then the status blocks'), wherever they came.
        std::vector<std::string> sent = device.CommandTexts();
        // Takes the surplus "rSVC" commands out one at a time until the lengths agree. With A,
        // rSVC, B expected and A, rSVC, rSVC, B sent, the lists first differ at index 2, where the
        // repeated rSVC is erased. Since sent is longer than c.sent inside the loop, the iterator
        // from mismatch points at a real element even when the whole expected list matched.
        while (sent.size() > c.sent.size()) {
            const auto extra = std::mismatch(c.sent.begin(), c.sent.end(), sent.begin()).second;
            // Anything other than "rSVC" is left in place, so the comparison below fails and
            // prints it. Taking the text from c.sent gives the wrapped form in the controller
            // case.
            if (*extra != c.sent[11]) break;
            sent.erase(extra);
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(Text(IDC_DEVICE_VERSION), u"V1.00");
        EXPECT_EQ(Text(IDC_CONSOLE_VERSION), u"V2.21");

        // What the sequence read. The unit's blocks say the same once the
        // poller has shown the last one (an older one may still be on its way).
        EXPECT_TRUE(ui::PumpUntil([&] { return m_dlg->m_status.m_nRevoAddress == 4 && m_dlg->m_status.m_nMic == 3; }));
        // Repeats the condition just waited for, so that a failure prints the actual values and
        // not merely that the wait ran out.
        EXPECT_EQ(m_dlg->m_status.m_nRevoAddress, 4);
        EXPECT_EQ(m_dlg->m_status.m_nMic, 3);  // 4 and 5 are both OP
        // The integers drop the fraction: 2.5 is kept as 2 and 20.9 as 20.
        EXPECT_EQ(std::vector<int>(m_dlg->m_nMagnification, m_dlg->m_nMagnification + 5),
                  (std::vector<int>{2, 0, 20, 100, 150}));
        // The text keeps the half that the integer loses, while 20.9 is shown as 20x and a
        // magnification of 0 as a single blank.
        EXPECT_EQ(m_dlg->m_strMagnification[0], CString(u"2.5x"));
        EXPECT_EQ(m_dlg->m_strMagnification[1], CString(u" "));
        EXPECT_EQ(m_dlg->m_strMagnification[2], CString(u"20x"));
        EXPECT_EQ(m_dlg->m_strObjectiveName[1], CString(u"NO MOUNT"));
        EXPECT_EQ(m_dlg->m_strObjectiveName[4], CString(u"Unknown (61)"));
        EXPECT_EQ(std::vector<int>(m_dlg->m_nBlock19Code, m_dlg->m_nBlock19Code + 5),
                  (std::vector<int>{23, 0, 3, 26, 61}));
        // The inhibit was ticked and written back.
        EXPECT_EQ(UiDriver::Checked(UiDriver::Item(m_dlg->m_tab01.m_hWnd, IDC_TAB01_INHIBIT)), BST_CHECKED);

        // The objective page: names, labels of the reservation table and of
        // calibration, and list selections; an unknown code keeps its list as it was.
        const std::u16string names = UiDriver::Text(UiDriver::Item(m_dlg->m_tab02.m_hWnd, IDC_TAB02_NAMES1));
        // The page numbers objectives from 1, so array index 1 appears as "OBJ. 2" and index 4 as
        // "OBJ. 5".
        EXPECT_NE(names.find(u"OBJ. 2:NO MOUNT\r\n"), std::u16string::npos);
        EXPECT_NE(names.find(u"OBJ. 5:Unknown (61)\r\n"), std::u16string::npos);
        EXPECT_EQ(UiDriver::Text(UiDriver::Item(m_dlg->m_tab02.m_hWnd, IDC_TAB02_NAMES2)), names);
        // A list position is not the objective code. Codes 0 and 3 sit at their own numbers, but
        // 26 is at position 19 and 23 at 24. The last 0 is not a match for code 61; it is the
        // selection that list already had.
        const int selections[] = {24, 0, 3, 19, 0};  // 23 is listed after 26
        for (int i = 0; i < 5; ++i) {
            HWND list = UiDriver::Item(m_dlg->m_tab02.m_hWnd, IDC_TAB02_LIST1 + i);
            EXPECT_EQ(UiDriver::Selection(list), selections[i]) << i;
            EXPECT_EQ(UiDriver::Items(list).size(), 61u);
        }
        // The empty second place is labelled "-", and the fifth, whose code 61 is unknown, "?"
        // even though its magnification was read as 150. The same labels must appear on both the
        // calibration and the reservation page.
        const char16_t* labels[] = {u"M2.5x", u"-", u"M20x", u"X100x", u"?"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(UiDriver::Text(UiDriver::Item(m_dlg->m_dlg01.m_tab02.m_hWnd, IDC_DLG01_TAB02_LABEL1 + i)),
                      labels[i]);
            EXPECT_EQ(UiDriver::Text(UiDriver::Item(m_dlg->m_tab07.m_hWnd, IDC_TAB07_LABELS[i])), labels[i]);
        }
        // Not all labels are blank: the main page.
        EXPECT_TRUE(UiDriver::Shown(m_dlg->m_tab01.m_hWnd));
        EXPECT_FALSE(UiDriver::Shown(m_dlg->m_tab02.m_hWnd));
        EXPECT_TRUE(UiDriver::Shown(UiDriver::Item(m_dlg->m_hWnd, IDC_MAIN)));
        // Closes this case's dialog while its emulator still exists, since the emulator goes at
        // the end of the loop body. The framework calls TearDown once more after the test, so the
        // fixture has to bear a second call.
        TearDown();
    }
}

// A refused magnification read must not be taken for a revolver without objectives. Both could
// leave zeros behind, but only the successful read of five zeros leads to the objective page and
// its message.
TEST_F(ConsoleProgram, EndsOnTheObjectivePageOnlyWhenNoObjectiveIsRegistered) {
    struct Case {
        const char* name;
        const char* magnifications;  // null: the read is refused
        bool objectivePage;
    };
    for (const Case& c : {Case{"none registered", "0,0,0,0,0", true}, Case{"the read failed", nullptr, false},
                          Case{"one registered", "0,0,10,0,0", false}}) {
        SCOPED_TRACE(c.name);
        emulator::Emulator emulator;
        emulator::EmulatedDevice& unit = emulator.AddDevice(EmulatedDeviceConfig::ForProductId(0x7803));
        if (c.magnifications)
            unit.WithModel([&](emulator::ControllerModel& model) { model.Turrets().SetAfMagnifications(c.magnifications); });
        else
            unit.ScriptCommand("rMGR", Exchange::Refuse('1'));
        // Announced before Start because the box comes up during the connect sequence, inside the
        // pumping below. The other two cases announce none.
        if (c.objectivePage) m_ui.ExpectMessageBox(u"Set the objective lens", IDOK);
        Start();
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
        // Page and button are checked together: exactly one of the two pages is visible, and the
        // button checked is the one belonging to it.
        EXPECT_EQ(UiDriver::Shown(m_dlg->m_tab02.m_hWnd), c.objectivePage);
        EXPECT_EQ(UiDriver::Shown(m_dlg->m_tab01.m_hWnd), !c.objectivePage);
        EXPECT_EQ(UiDriver::Checked(UiDriver::Item(m_dlg->m_hWnd, c.objectivePage ? IDC_OBJ_INFO : IDC_MAIN)),
                  BST_CHECKED);
        TearDown();
    }
}

TEST_F(ConsoleProgram, UsesTheUsersLanguageAndOpensAboutFromTheSystemMenu) {
    struct Case {
        const char* locale;
        // Compared as the decimal numbers 409 and 411, not as 0x409 and 0x411.
        int language;
        std::u16string about;
        std::u16string noObjective;
    };
    const Case cases[] = {
        {"en_US.UTF-8", 409, u"About QM-RMX...", u"Set the objective lens"},
        {"ja_JP.UTF-8", 411, u"バージョン情報 QM-RMX(A)...", u"対物レンズを登録してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Set before Start so that the dialog is built in this language. As the first object of
        // the loop body it is also the last destroyed, after the emulator and after TearDown.
        UiLanguage language(c.locale);
        emulator::Emulator emulator;
        emulator.AddDevice(EmulatedDeviceConfig::ForProductId(0x7803)).WithModel([](emulator::ControllerModel& model) {
            model.Turrets().SetAfMagnifications("0,0,0,0,0");
        });
        // Five zero magnifications bring up this message on connecting, which makes it a check of
        // the translated text as well.
        m_ui.ExpectMessageBox(c.noObjective, IDOK);
        Start();
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
        EXPECT_EQ(m_dlg->m_nLanguage, c.language);

        std::u16string caption;
        const std::string picture = std::string("console-about-") + (c.language == 411 ? "ja" : "en") + ".png";
        // The handler is registered before the menu item is chosen, because a modal dialog holds
        // up its opener until it is closed. The handler takes the caption and the picture and then
        // clicks OK, without which the choice below would not return.
        m_ui.OnModalDialog([&](HWND about) {
            caption = UiDriver::Text(about);
            EXPECT_TRUE(ui::PumpUntilQuiescent());
            EXPECT_TRUE(gdi::CaptureWindowToPng(about, ArtifactPath(picture).c_str()));
            m_ui.Click(about, IDOK);
        });
        ASSERT_TRUE(m_ui.ChooseSystemMenuItem(m_dlg->m_hWnd, c.about));
        // The caption is the same in both languages; only the menu text differs. If the handler
        // never ran, caption would still be empty and this check would fail.
        EXPECT_EQ(caption, u"Version Information QM-RMX");
        TearDown();
    }
}

TEST_F(ConsoleProgram, MainDialogBeforeAndAfterConnectingInBothLanguages) {
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        UiLanguage language(lang);
        const std::string suffix = std::string("-") + (lang[0] == 'e' ? "en" : "ja") + ".png";
        // The emulator starts without a device, so the dialog first settles unconnected and can be
        // captured in that state.
        emulator::Emulator emulator;
        Start();
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        EXPECT_FALSE(UiDriver::Shown(UiDriver::Item(m_dlg->m_hWnd, IDC_MAIN)));
        EXPECT_TRUE(gdi::CaptureWindowToPng(m_dlg->m_hWnd, ArtifactPath("console-main-before" + suffix).c_str()));

        // The device is added while the dialog is already running, so connecting must start
        // without a restart. Some magnifications are not 0, which keeps the "Set the objective
        // lens" message from interrupting.
        emulator.AddDevice(EmulatedDeviceConfig::ForProductId(0x7803)).WithModel([](emulator::ControllerModel& model) {
            model.Autofocus().SetRotationInhibit(1);
            model.Turrets().SetAfMagnifications("2.5,10,0,50,100");
        });
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
        // The connected flag can be set while paints are still pending; the picture has to wait
        // for them.
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        EXPECT_TRUE(UiDriver::Shown(UiDriver::Item(m_dlg->m_hWnd, IDC_MAIN)));
        EXPECT_TRUE(gdi::CaptureWindowToPng(m_dlg->m_hWnd, ArtifactPath("console-main-after" + suffix).c_str()));
        TearDown();
    }
}

TEST_F(ConsoleProgram, RefusesAnotherDeviceAndReadsNothingMore) {
    emulator::EmulatedDevice& unit = AddUnit();
    // The identification reply is replaced by one the console does not accept, so the sequence
    // must end after its first command.
    unit.ScriptCommand("rPNM0", Exchange::Reply({"aPNM1:DA-DA"}));
    m_ui.ExpectMessageBox(u"The connected device is not correct.", IDOK);
    Start();
    ASSERT_TRUE(WaitForDevice(u"7803:QM-RMX"));
    // Gives any further command time to arrive; checking straight after the device name appears
    // could miss one that was sent late.
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_EQ(unit.CommandTexts(), std::vector<std::string>{"rPNM0"});
    EXPECT_EQ(m_dlg->m_nConnectKind, console::kConnectUnknown);
    EXPECT_EQ(m_dlg->m_bConnected, 0);
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    // The type also holds the button bits, so the mask leaves just the icon to compare.
    EXPECT_EQ(m_ui.MessageBoxes()[0].m_type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
}

TEST_F(ConsoleProgram, SignalsTheHandOverAtStartAndAtCancelAfterItsTwoCommands) {
    // An auto-reset event, initially not signalled. It is created before Start because the console
    // does not create it: without one its handle stays null, as the test of running alone shows.
    HANDLE handOver = CreateEventW(nullptr, FALSE, FALSE, u"Global\\ORVEK_QM_AF2");
    ASSERT_NE(handOver, nullptr);
    emulator::EmulatedDevice& unit = AddUnit();
    Start();
    // A successful wait also resets the event. The timeout after connecting therefore shows that
    // connecting does not signal, and the later success can only come from the cancel.
    EXPECT_EQ(WaitForSingleObject(handOver, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
    EXPECT_EQ(WaitForSingleObject(handOver, 0), WAIT_TIMEOUT);
    unit.ClearCommands();
    // SendMessage returns after the dialog has handled the cancel, so the commands and the event
    // can be checked at once without pumping.
    m_dlg->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_EQ(unit.CommandTexts(), (std::vector<std::string>{"cWES3:00", "cWBS3:0"}));
    EXPECT_EQ(WaitForSingleObject(handOver, 0), WAIT_OBJECT_0);
    // A named event exists as long as a handle to it is open, and the next test relies on there
    // being none.
    CloseHandle(handOver);
}

TEST_F(ConsoleProgram, RunsAloneWithoutTheHandOverEvent) {
    Start();
    EXPECT_EQ(m_dlg->m_hHandOverEvent, nullptr);
    // Without a device both closing commands are refused with the not-connected message.
    m_ui.ExpectMessageBox(u"", IDOK);
    m_ui.ExpectMessageBox(u"", IDOK);
    m_dlg->SendMessage(WM_COMMAND, IDCANCEL);
    // Two boxes show that the second closing command is still tried after the first was refused.
    EXPECT_EQ(m_ui.MessageBoxes().size(), 2u);
}

TEST_F(ConsoleProgram, AsAChildWithoutADisplaySignalsTheHandOverAndEnds) {
    // A bound for a hang, not a pause: every wait ends on the event or the
    // exit. The event's wait runs on the platform clock, which tests scale.
    constexpr int kBoundMs = 30000;
    // Created before the child starts, so that the console finds it under its name from another
    // process.
    HANDLE handOver = CreateEventW(nullptr, FALSE, FALSE, u"Global\\ORVEK_QM_AF2");
    ASSERT_NE(handOver, nullptr);
    struct Case {
        const char* name;
        bool unit;
        int exitCode;
    };
    // The hand-over is signalled with and without a unit; only the exit code tells the cases
    // apart, 0 when connected and 1 when no device was there.
    for (const Case& c : {Case{"connected", true, 0}, Case{"no device", false, 1}}) {
        SCOPED_TRACE(c.name);
        emulator::Emulator emulator;
        if (c.unit) emulator.AddDevice(EmulatedDeviceConfig::ForProductId(0x7803));
        Program console({(BinDir() / "QM-RMX").string()}, {"QM_HEADLESS=1"});
        ASSERT_TRUE(console.Started());
        // The event resets itself: the signal at cancel can fold into the one
        // at start when both come before this wait, so one is what is sure.
        const std::chrono::milliseconds bound(kBoundMs);
        EXPECT_EQ(WaitReal(handOver, "the console's hand-over signal", bound), WAIT_OBJECT_0);
        int status = 0;
        ASSERT_TRUE(console.WaitFor(kBoundMs, status));
        // The exit code means something only after a normal exit, so an end by a signal is ruled
        // out first.
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    }
    CloseHandle(handOver);
}

// Replies handed to the dispatcher as the exchange hands them, on a
// connected unit so that nested exchanges reach it.
class ConsoleDispatch : public ConsoleFixture {
protected:
    // Connects fully and then forgets the commands of the connect sequence, so that CommandTexts
    // holds just what the dispatched replies caused.
    void SetUp() override {
        ConsoleFixture::SetUp();
        m_unit = &AddUnit();
        Start();
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
        m_unit->ClearCommands();
    }
    // Calls the dispatcher directly, so its effects can be checked as soon as this returns.
    void Dispatch(const char16_t* reply) { m_dlg->DispatchReply(CString(reply)); }
    bool Enabled(int id) const { return UiDriver::Enabled(UiDriver::Item(m_dlg->m_tab01.m_hWnd, id)); }
    // Not owned: it points at the device that AddUnit handed out.
    emulator::EmulatedDevice* m_unit = nullptr;
};

// While a search runs, one button stays enabled: the second for mode 1, the fourth for mode 2. In
// mode 0 the autofocus status decides, with 9 enabling all four and 3 none.
TEST_F(ConsoleDispatch, SearchButtonsFollowTheSearchMode) {
    struct Case {
        const char16_t* reply;
        int afStatus;
        int mode;
        std::vector<bool> enabled;  // 1035-1038
    };
    const Case cases[] = {
        {u"aGSR1\r\n", 0, 1, {false, true, false, false}},
        {u"aGSR2\r\n", 0, 2, {false, false, false, true}},
        {u"aGSR0\r\n", 9, 0, {true, true, true, true}},
        {u"aGSR0\r\n", 3, 0, {false, false, false, false}},
        {u"aGSR7\r\n", 3, 0, {false, false, false, false}},  // other data: nothing changes
    };
    // The order of the rows matters. The last reply changes nothing, so its expected values are
    // those the row before it left behind.
    for (const Case& c : cases) {
        m_dlg->m_status.m_nAfStatus = c.afStatus;
        Dispatch(c.reply);
        EXPECT_EQ(m_dlg->m_status.m_nSearchMode2, c.mode);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Enabled(IDC_TAB01_SEARCH1 + i), c.enabled[i]) << i;
    }
}

TEST_F(ConsoleDispatch, RotationInhibitIsWrittenBack) {
    for (const char16_t* reply : {u"aRFR1,0\r\n", u"aRFR1,1\r\n"}) {
        m_unit->ClearCommands();
        Dispatch(reply);
        // Index 6 is the digit after the comma in "aRFR1,0", the inhibit value; index 4 is the 1
        // that precedes the comma.
        const bool on = reply[6] == u'1';
        EXPECT_EQ(m_dlg->m_tab01.m_nRotationInhibit, on ? 1 : 0);
        EXPECT_EQ(m_unit->CommandTexts(), std::vector<std::string>{on ? "cRFS1:1" : "cRFS1:0"});
    }
}

TEST_F(ConsoleDispatch, ADownloadEndShowsTheHintOnceThenComplete) {
    // With the transfer flag set, the end of a download stays silent, although the same reply
    // shows a message in the steps below.
    m_dlg->m_bTransferring = 1;
    Dispatch(u"oDEA\r\n");  // during a recipe download: nothing
    m_dlg->m_bTransferring = 0;
    // A pending change turns the next download end into the hint and is cleared by it. That is why
    // the second "oDEA" shows "Complete" instead.
    m_dlg->m_bObjectiveChanged = 1;
    m_ui.ExpectMessageBox(u"Calibrate for the setup", IDOK);
    Dispatch(u"oDEA\r\n");
    m_ui.ExpectMessageBox(u"Complete", IDOK);
    Dispatch(u"oDEA\r\n");
    // "oDEC" shares the hint with "oDEA" but not the "Complete" message.
    Dispatch(u"oDEC\r\n");  // no change pending: nothing
    m_dlg->m_bObjectiveChanged = 1;
    m_ui.ExpectMessageBox(u"Calibrate for the setup", IDOK);
    Dispatch(u"oDEC\r\n");
    // The count also covers the two silent replies: the five dispatches must have raised three
    // boxes between them.
    ASSERT_EQ(m_ui.MessageBoxes().size(), 3u);
    EXPECT_EQ(m_ui.MessageBoxes()[0].m_type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(m_dlg->m_bObjectiveChanged, 0);
}

// The replies run one after another on the same dialog, so a value set by one line is still there
// for the next. Some end in a line break and some do not, and both forms must be read.
TEST_F(ConsoleDispatch, RepliesToStateTable) {
    // The "oTRN3:" wrapping is taken off, and the inner reply is handled like a direct one.
    Dispatch(u"oTRN3:aRAR2\r\n");
    EXPECT_EQ(m_dlg->m_status.m_nRevoAddress, 2);
    // "oRDM" carries no address of its own, so the new one comes from the last requested address.
    m_dlg->m_nRequestedAddress = 5;
    Dispatch(u"oRDM\r\n");
    EXPECT_EQ(m_dlg->m_status.m_nRevoAddress, 5);
    // The digit in the reply is one higher than the stored mode: 1 gives 0 and 2 gives 1.
    Dispatch(u"aAFR1\r\n");
    EXPECT_EQ(m_dlg->m_status.m_nAfMode, 0);
    Dispatch(u"aAFR2\r\n");
    EXPECT_EQ(m_dlg->m_status.m_nAfMode, 1);
    Dispatch(u"aOMY0");
    EXPECT_EQ(m_dlg->m_status.m_nOffsetMode, 0);
    Dispatch(u"aZLM2");
    Dispatch(u"aZLMx");  // unreadable: kept
    EXPECT_EQ(m_dlg->m_status.m_nLimitStatus, 2);
    // The text after "aPRR" is kept for any block, but only block 19 goes on to fill the objective
    // codes.
    Dispatch(u"aPRR18:9,9,9,9,9");
    EXPECT_EQ(m_dlg->m_strLastParameterBlock, CString(u"18:9,9,9,9,9"));
    EXPECT_EQ(m_dlg->m_nBlock19Code[0], 1);  // not block 19: as the connect sequence read it
    Dispatch(u"aPRR19:7,8,9,10,11");
    EXPECT_EQ(m_dlg->m_nBlock19Code[4], 11);
    // The number after "aI2R" selects the meaning: 19 carries the current recipe's number, 20 a
    // recipe name.
    Dispatch(u"aI2R19,3");
    EXPECT_EQ(m_dlg->m_nCurrentRecipe, 3);
    Dispatch(u"aI2R20,SAMPLE4");
    EXPECT_EQ(m_dlg->m_strLastRecipeName, CString(u"SAMPLE4"));
    // The upper limit comes before the lower one.
    Dispatch(u"aFLR8,19000,-1000");
    EXPECT_EQ(m_dlg->m_nUpperSoftLimit, 19000);
    EXPECT_EQ(m_dlg->m_nLowerSoftLimit, -1000);
    Dispatch(u"aALR1,200");
    EXPECT_EQ(m_dlg->m_nAutoLowerLimitOn, 1);
    EXPECT_EQ(m_dlg->m_nAutoLowerLimit, 200);
    Dispatch(u"aERR100");
    EXPECT_EQ(m_dlg->m_setup.m_nResult, 100);
    // Three values fill the first three places, and the fourth reads 0.
    Dispatch(u"aAJO1,2,3");
    EXPECT_EQ(m_dlg->m_nLastAjo[2], 3);
    EXPECT_EQ(m_dlg->m_nLastAjo[3], 0);
    Dispatch(u"aRCD181,2,3,4,5");
    EXPECT_EQ(m_dlg->m_strLastCellReply, CString(u"181,2,3,4,5"));
    Dispatch(u"aBLAname");
    EXPECT_EQ(UiDriver::Text(UiDriver::Item(m_dlg->m_tab06.m_hWnd, IDC_TAB06_NAME_EDIT)), u"name");
    // After the colon come a field not checked here, the position, the upper and the lower limit.
    // The slider's range is given lowest first, so 4000,-4000 becomes -4000 to 4000.
    Dispatch(u"aSVC1:0,250,4000,-4000");
    HWND slider = UiDriver::Item(m_dlg->m_tab01.m_hWnd, IDC_TAB01_OFFSET);
    EXPECT_EQ(UiDriver::Range(slider), (std::pair<int, int>{-4000, 4000}));
    EXPECT_EQ(UiDriver::Position(slider), 250);
    // Nothing in this table may send a command, unlike the rotation inhibit reply, which is
    // answered with a write.
    EXPECT_EQ(m_unit->CommandTexts(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qm::test
