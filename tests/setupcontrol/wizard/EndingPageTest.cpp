// The Ending page: the list of the set-up about to be sent (built from a
// small record, and read from the simulator and emulated controllers), the
// send on its thread with its busy phase, refusals and a second press, and
// the saving of the set-up file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Windows.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/wizard/DlgSetupEnding.h"
#include "setupcontrol/wizard/SetupList.h"
#include "tests/setupcontrol/wizard/WizardSession.h"

namespace qm::test {
namespace {

using Lines = std::vector<std::u16string>;

// The block headings: the lines that are neither empty nor indented.
Lines Headings(const Lines& lines) {
    // Indentation alone tells a heading from its contents: "Nosepiece" is kept, "  Objective[1] :
    // NAME=CAT20, MAG=20x" is not. The test for an empty line comes first because line[0] is read
    // after it.
    Lines headings;
    for (const auto& line : lines)
        if (!line.empty() && line[0] != u' ') headings.push_back(line);
    return headings;
}

// The lines of one block: from its heading to the next empty line.
Lines Block(const Lines& lines, const std::u16string& heading) {
    // The heading must match a whole line and becomes element 0, so the first content line is
    // element 1. A heading that does not occur gives an empty block, hence the size checks before
    // some of the lookups.
    auto it = std::find(lines.begin(), lines.end(), heading);
    Lines block;
    for (; it != lines.end() && !it->empty(); ++it) block.push_back(*it);
    return block;
}

// ---- the list, from a record made for the case ----

class SetupListTest : public SetupAppFixture {
protected:
    SetupRecord& Record() { return theApp.m_SetupData.m_Setup; }
    // The defaults describe a real device with the password accepted and no selectable lamp, so a
    // test names only what it changes.
    Lines Build(int type, BOOL password = TRUE, BOOL simulation = FALSE, BOOL lampSelectable = FALSE) {
        // The type goes into the shared device data as well as into the input, so that the two
        // cannot disagree while the list is built.
        theApp.m_InfoData.m_nControllerType = type;
        const SetupListInput input{Record(), theApp.m_InfoData, type, password, simulation, TRUE, lampSelectable};
        return BuildSetupList(input).lines;
    }
};

TEST_F(SetupListTest, TheBlocksFollowTheControllerTheDeviceAndTheComposition) {
    const struct {
        int type;
        BOOL simulation, nosepiece, cube, lampSelectable;
        Lines headings;
    } cases[] = {
        {2, FALSE, TRUE, TRUE, TRUE,
         {u"System Information", u"Accessories", u"Nosepiece", u"Filter Cube", u"Illuminator", u"Interlock", u"Control"}},
        {2, TRUE, TRUE, TRUE, TRUE,
         {u"System Information", u"Nosepiece", u"Filter Cube", u"Illuminator", u"Interlock", u"Control"}},
        {1, FALSE, FALSE, FALSE, FALSE, {u"System Information", u"Accessories", u"Interlock", u"Control"}},
        {3, FALSE, TRUE, FALSE, FALSE, {u"Nosepiece", u"Control"}},
        {4, FALSE, TRUE, FALSE, TRUE,
         {u"System Information", u"Accessories", u"Nosepiece", u"Illuminator", u"Interlock", u"Control"}},
        {5, FALSE, FALSE, TRUE, FALSE, {u"Filter Cube"}},
        {7, FALSE, TRUE, FALSE, FALSE, {u"Nosepiece"}},
    };
    // The first two cases differ only in simulation, which takes away the Accessories block and
    // nothing else.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " simulation " << c.simulation);
        // The record lives on from one case to the next, so both flags are written every time.
        Record().composeCurrent.bNosepiece = c.nosepiece;
        Record().composeCurrent.bFilterCube = c.cube;
        // Both counts stay above zero throughout. A missing Nosepiece or Filter Cube block
        // therefore comes from the type or the composition, not from an empty turret.
        theApp.m_InfoData.m_nNosepieceNum = 5;
        theApp.m_InfoData.m_nFilterNum = 4;
        EXPECT_EQ(Headings(Build(c.type, TRUE, c.simulation, c.lampSelectable)), c.headings);
    }
}

TEST_F(SetupListTest, WithoutThePasswordTheInterlockBlockShowsNoObservation) {
    Record().composeCurrent.bNosepiece = TRUE;
    theApp.m_InfoData.m_nNosepieceNum = 2;
    // A value of its own for the illumination mode shows that this line still comes from the
    // record when the observations are left out.
    SetupCopyText(Record().interlock.szIlluminationMode, u"EPI");
    for (int type : {1, 2, 4}) {
        SCOPED_TRACE(type);
        const Lines withPassword = Block(Build(type, TRUE), u"Interlock");
        EXPECT_GT(withPassword.size(), 3u);
        EXPECT_EQ(withPassword[1].rfind(u"  Observation Mode : ", 0), 0u) << "observations come first";
        const Lines without = Block(Build(type, FALSE), u"Interlock");
        // Types 1 and 2 keep their two general lines without the password, while type 4 has
        // nothing left but the heading.
        const Lines expected = type == 4 ? Lines{u"Interlock"}
                                         : Lines{u"Interlock", u"  Interlock Mode : DEFAULT", u"  Illumination Mode : EPI"};
        EXPECT_EQ(without, expected);
    }
}

TEST_F(SetupListTest, PresetNumbersOutsideTheirTablesPrintDashes) {
    Record().composeCurrent.bNosepiece = TRUE;
    // With a single nosepiece position each observation mode prints one line, so block[2] is the
    // line of the cell changed below.
    theApp.m_InfoData.m_nNosepieceNum = 1;
    // Filter position 3 prints FL1, while 0, 5 and -1 print dashes. Illuminant 8 prints dashes in
    // both of its fields, whereas 9 and -1 give a single dash group. Apertures 0 and 2 have names;
    // 3 and -1 do not.
    const struct {
        int filterPosition, illuminant, aperture;
        const char16_t* line;
    } cases[] = {
        {3, 1, 2, u"             NOSEPIECE=1, FL1(MEM,OFF), APERTURE=ThreeQuartersOfIris"},
        {0, 8, 0, u"             NOSEPIECE=1, ---(---,---), APERTURE=KeepingRadius"},
        {5, 9, 3, u"             NOSEPIECE=1, ---(---), APERTURE=---"},
        {-1, -1, -1, u"             NOSEPIECE=1, ---(---), APERTURE=---"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filterPosition << " " << c.illuminant << " " << c.aperture);
        // Cell 0 belongs to nosepiece position 1, the number printed at the start of the line.
        PresetCell& cell = Record().interlock.observation[1].cell[0];  // BF
        // While this flag is set, the line reads DEFAULT and none of the numbers is printed, as
        // the end of this test shows.
        cell.bDefault = FALSE;
        cell.nFilterPosition = c.filterPosition;
        cell.nIlluminantPreset = c.illuminant;
        cell.nAperturePreset = c.aperture;
        const Lines block = Block(Build(4), u"Interlock");
        ASSERT_GE(block.size(), 3u);
        EXPECT_EQ(block[1], u"  Observation Mode : BF");
        EXPECT_EQ(block[2], c.line);
    }
    // The cell still holds the -1 values of the last case, yet they no longer appear once the
    // default applies.
    Record().interlock.observation[1].cell[0].bDefault = TRUE;
    EXPECT_EQ(Block(Build(4), u"Interlock")[2], u"             NOSEPIECE=1, DEFAULT");
}

TEST_F(SetupListTest, ACassetteListsBrightAndDarkFieldFirstAndOwnFilterNamesOnlyForUserCodes) {
    SetupRecord& r = Record();
    r.composeCurrent.bFilterCube = TRUE;
    theApp.m_InfoData.m_nFilterNum = 4;
    // The same user code stands in the turret and in the own entry, which is how cube 3 finds the
    // name MINE.
    r.filter.nCubeCode[2] = 245;
    // The filter codes 241 to 249 stand for the nine own names, so the index is the code minus
    // 241. The exciter code 241 gives szExciter[0], the barrier code 249 gives szBarrier[8], and
    // 250 would be index 9, which prints dashes.
    r.filter.optional[2] = FilterBlockEntry{245, u"MINE", 241, 250, 249};
    // Code 0 means an empty position; cube 4 therefore has no line in either group.
    r.filter.nCubeCode[3] = 0;
    SetupCopyText(r.filter.szExciter[0], u"EX-ONE");
    SetupCopyText(r.filter.szBarrier[8], u"BA-NINE");
    const Lines block = Block(Build(2), u"Filter Cube");
    // Positions 1 and 2 read BF and DF although the test gives them no code, and their filters
    // print as unnamed.
    const Lines expected = {
        u"Filter Cube",
        u"  Filter Cube[1] : NAME=BF, EX=----------, DM=----------, BA=----------",
        u"  Filter Cube[2] : NAME=DF, EX=----------, DM=----------, BA=----------",
        // 250 lies past the nine own names.
        u"  Filter Cube[3] : NAME=MINE, EX=EX-ONE, DM=---, BA=BA-NINE",
        u"  Optional Cube[1] : NAME=BF, EX=----------, DM=----------, BA=----------",
        u"  Optional Cube[2] : NAME=DF, EX=----------, DM=----------, BA=----------",
        u"  Optional Cube[3] : NAME=MINE, EX=EX-ONE, DM=---, BA=BA-NINE",
    };
    // Nine more lines must follow, one for each set of own filter names, whether or not it is
    // filled.
    ASSERT_GE(block.size(), expected.size() + 9);
    EXPECT_EQ(Lines(block.begin(), block.begin() + static_cast<long>(expected.size())), expected);
    // A name that exists but is empty prints as nothing after the equals sign, unlike the dashes
    // for a code outside the table.
    EXPECT_EQ(block[expected.size()], u"  Optional Item[1] : EX=EX-ONE, DM=, BA=");
    EXPECT_EQ(block.back(), u"  Optional Item[9] : EX=, DM=, BA=BA-NINE");
}

TEST_F(SetupListTest, ObjectivesComeFromTheCatalogueOrTheOwnEntry) {
    SetupRecord& r = Record();
    r.composeCurrent.bNosepiece = TRUE;
    theApp.m_InfoData.m_nNosepieceNum = 4;
    // The catalogue is cut to one entry, so code 12 can be found and code 13 cannot.
    theApp.m_InfoData.m_nObjectiveNum = 1;
    theApp.m_InfoData.m_Objective[0] = ObjectiveEntry{12, 0, 0, 20.0, 1.0, 0.5, u"CAT20", 0};
    r.nosepiece.nObjectiveCode[0] = 12;
    r.nosepiece.nObjectiveCode[1] = 13;  // not in the catalogue: no line
    r.nosepiece.nObjectiveCode[2] = 243;
    r.nosepiece.nObjectiveCode[3] = 0;
    // Entry 2 carries code 243, the same as position 3 of the nosepiece. The list takes the name
    // and magnification from here, not from the catalogue.
    r.nosepiece.optional[2] = OptionalObjective{243, u"OWN", u"S1", u"T1", 2.5, 0.17, 0.075, u"A", 0};
    const Lines block = Block(Build(2), u"Nosepiece");
    // The lines keep the number of their position, so Objective[3] follows Objective[1] directly
    // when position 2 is left out.
    const Lines expected = {
        u"Nosepiece",
        u"  Objective[1] : NAME=CAT20, MAG=20x",
        u"  Objective[3] : NAME=OWN, MAG=2.5x",
        u"  Optional Obj.[3] : NAME=OWN, SERIES=S1, TYPE=T1",
        u"                      MAG=2.5x, WD=0.17, NA=0.075, DIC=A",
        u"  Safety Setting : OFF",
    };
    EXPECT_EQ(block, expected);
    // For type 3 the names are omitted, and the objective from the catalogue shows dashes while
    // the own entry still gives its magnification. A line also stands between the two here, so the
    // index equals the position.
    const Lines autofocus = Block(Build(3), u"Nosepiece");
    EXPECT_EQ(autofocus[1], u"  Objective[1] : MAG=-----");
    EXPECT_EQ(autofocus[3], u"  Objective[3] : MAG=2.5x");
}

// ---- the page on the simulator and emulated controllers ----

class EndingPageTest : public SetupAppFixture, public testing::WithParamInterface<Backend> {};

// The tests that use this run a type 2 controller, which asks for a password only when emulated.
std::optional<std::u16string> PasswordOf(Backend backend) {
    return backend == Backend::Emulator ? std::optional<std::u16string>(u"abc") : std::nullopt;
}

CDlgSetupEnding* ShowEnding(LoadSession& s) {
    // These are EXPECT checks because a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(s.driver.Click(s.Item(IDC_PAGE_ENDING)));
    EXPECT_EQ(s.Page(), IDD_SETUP_ENDING);
    // The result is null if another page is showing, so callers that use the pointer check it
    // first.
    return dynamic_cast<CDlgSetupEnding*>(s.Frame().CurrentPage());
}

HWND EndingItem(LoadSession& s, int id) { return ::GetDlgItem(s.Frame().CurrentPage()->m_hWnd, id); }

bool WaitForSend(LoadSession& s, CDlgSetupEnding* page) {
    // The send is over only when its thread handle is gone and the busy phase has ended. The
    // second wait then delivers the messages still queued, so the frame and the events can be
    // checked in their final state.
    return qm::ui::PumpUntil([&] { return page->m_hSendThread == nullptr && !s.Frame().BusyRunning(); }) &&
           qm::ui::PumpUntilQuiescent();
}

TEST(EndingListOnControllers, EachTypeListsItsBlocksAndNeverThePassword) {
    const struct {
        Backend backend;
        int type;
        bool password;
        Lines headings;
    } cases[] = {
        {Backend::Emulator, 1, true, {u"System Information", u"Accessories", u"Nosepiece", u"Filter Cube", u"Interlock", u"Control"}},
        {Backend::Emulator, 2, false,
         {u"System Information", u"Accessories", u"Nosepiece", u"Filter Cube", u"Illuminator", u"Interlock", u"Control"}},
        {Backend::Emulator, 3, true, {u"Nosepiece", u"Control"}},
        {Backend::Emulator, 4, false, {u"System Information", u"Accessories", u"Nosepiece", u"Filter Cube", u"Interlock", u"Control"}},
        {Backend::Emulator, 5, true, {u"Nosepiece"}},
        {Backend::Simulator, 2, true,
         {u"System Information", u"Nosepiece", u"Filter Cube", u"Illuminator", u"Interlock", u"Control"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << BackendName(c.backend) << " type " << c.type << " password " << c.password);
        InChildProcess([&c] {
            LoadSession s(c.backend, c.type);
            // The password gate, where it asks, is answered or cancelled.
            if (c.backend == Backend::Emulator && (c.type == 1 || c.type == 2 || c.type == 4)) {
                if (c.password) {
                    s.Load(u"abc");
                } else {
                    // The answer is laid down before the load, because the password box opens
                    // while the load is running. No text means that it is cancelled.
                    s.AnswerPassword(std::nullopt);
                    s.Load();
                }
            } else {
                s.Load();
            }
            ShowEnding(s);
            const Lines lines = UiDriver::Items(EndingItem(s, IDC_ENDING_LIST));
            EXPECT_EQ(Headings(lines), c.headings);
            // The list includes names and accessories read from the device, so every line is
            // searched and not just those under one heading.
            for (const auto& line : lines) EXPECT_EQ(line.find(u"abc"), std::u16string::npos) << "password shown";
            const bool observations =
                std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.rfind(u"  Observation Mode", 0) == 0; });
            // Only these three types have an Interlock block that can list observations.
            const bool interlock = c.type == 1 || c.type == 2 || c.type == 4;
            // The flag held by the application is used rather than the column of the table, since
            // types that never ask are also marked with a password there.
            EXPECT_EQ(observations, interlock && theApp.m_bPasswordAccepted) << "password " << theApp.m_bPasswordAccepted;
            EXPECT_TRUE(UiDriver::Enabled(EndingItem(s, IDC_ENDING_SEND))) << "read from the microscope";
        });
    }
}

TEST(EndingListOnControllers, TheType2ControllerListsItsWholeSetUpLineByLine) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        s.Load(u"abc");
        ShowEnding(s);
        // The complete list is compared, so blank lines, indentation and order count as well.
        const Lines lines = UiDriver::Items(EndingItem(s, IDC_ENDING_LIST));
        const Lines expected = {
#include "tests/setupcontrol/wizard/EndingType2List.inc"
        };
        EXPECT_EQ(lines, expected);
    });
}

TEST_P(EndingPageTest, SendShowsTheBusyPhaseAndMarksTheSetUpSent) {
    const Backend backend = GetParam();
    InChildProcess([backend] {
        LoadSession s(backend, 2);
        s.Load(PasswordOf(backend));
        CDlgSetupEnding* page = ShowEnding(s);
        ASSERT_NE(page, nullptr);
        // Reset so that the TRUE checked below can only come from this send.
        theApp.m_SetupData.m_bSent = FALSE;
        // A name found nowhere else, so that its command can be picked out of the log.
        SetupCopyText(theApp.m_SetupData.m_Setup.szSystemName, u"SENT-NAME");
        // Events from loading are dropped, so the comparison below sees only the busy phase of the
        // send.
        s.sink.events.clear();
        // The answer has to be ready before the click, because the question is asked inside it.
        s.driver.ExpectMessageBox(u"Really ?", IDOK);
        ASSERT_TRUE(s.driver.Click(EndingItem(s, IDC_ENDING_SEND)));
        ASSERT_TRUE(WaitForSend(s, page));
        // Exactly one start and one end: the busy phase must neither repeat nor stay open.
        EXPECT_EQ(s.sink.events, (std::vector<std::string>{"WindowBusy 1", "WindowBusy 0"}));
        EXPECT_TRUE(theApp.m_SetupData.m_bSent);
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
        EXPECT_EQ(s.Frame().m_nStatusId, static_cast<UINT>(IDS_GUIDE_ENDING));
        EXPECT_EQ(s.Frame().m_nLastTextKind, kProgressSending);
        EXPECT_GT(s.Frame().m_nLastPercent, 0);
        EXPECT_TRUE(UiDriver::Enabled(s.Frame().m_hWnd));
        if (backend == Backend::Emulator) {
            // The name goes before the closing command that commits the set-up.
            const auto commands = s.Commands();
            const auto name = std::find_if(commands.begin(), commands.end(), [](const std::string& c) {
                return c.rfind("cNMS", 0) == 0 && c.find(":SENT-NAME") != std::string::npos;
            });
            const auto close = std::find(commands.begin(), commands.end(), "cDEC0:1");
            EXPECT_NE(name, commands.end());
            EXPECT_NE(close, commands.end());
            // Comparing the iterators compares places in the log. The two checks before it make
            // sure that both commands were found at all.
            EXPECT_LT(name, close);
        }
    });
}

TEST_P(EndingPageTest, CancelSendsNothing) {
    const Backend backend = GetParam();
    InChildProcess([backend] {
        LoadSession s(backend, 2);
        s.Load(PasswordOf(backend));
        ShowEnding(s);
        // Counted after the page is shown, so the commands of loading and listing do not matter.
        const size_t before = s.Commands().size();
        s.sink.events.clear();
        s.driver.ExpectMessageBox(u"Really ?", IDCANCEL);
        ASSERT_TRUE(s.driver.Click(EndingItem(s, IDC_ENDING_SEND)));
        // Pumping gives a send started by mistake the time to show itself in the log or the
        // events.
        ASSERT_TRUE(qm::ui::PumpUntilQuiescent());
        EXPECT_EQ(s.Commands().size(), before);
        EXPECT_TRUE(s.sink.events.empty());
        EXPECT_FALSE(theApp.m_SetupData.m_bSent);
    });
}

INSTANTIATE_TEST_SUITE_P(Backends, EndingPageTest, testing::Values(Backend::Simulator, Backend::Emulator),
                         [](const auto& info) { return BackendName(info.param); });

TEST(EndingSendOnTheEmulator, ARefusalShowsItsErrorAndCodeAndGivesTheFrameBack) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        s.Load(u"abc");
        CDlgSetupEnding* page = ShowEnding(s);
        ASSERT_NE(page, nullptr);
        // Only the closing command is refused. The settings before it go through, so the test
        // shows that the set-up counts as sent only once it is committed.
        s.m_device->ScriptCommand("cDEC0:1", qm::emulator::Exchange::Refuse('1'), 1);
        s.sink.events.clear();
        s.driver.ExpectMessageBox(u"Really ?", IDOK);
        ASSERT_TRUE(s.driver.Click(EndingItem(s, IDC_ENDING_SEND)));
        ASSERT_TRUE(WaitForSend(s, page));
        EXPECT_EQ(s.Frame().m_nErrorId, static_cast<UINT>(IDS_SEND_ERROR));
        EXPECT_NE(s.Frame().m_hrError, 0) << "the refusal's code is shown";
        EXPECT_FALSE(theApp.m_SetupData.m_bSent);
        EXPECT_TRUE(UiDriver::Enabled(s.Frame().m_hWnd));
        // The busy phase has to be closed after a failure too, or the frame would stay disabled.
        EXPECT_EQ(s.sink.events, (std::vector<std::string>{"WindowBusy 1", "WindowBusy 0"}));
        EXPECT_EQ(s.Frame().m_nStatusId, static_cast<UINT>(IDS_GUIDE_ENDING));
    });
}

TEST(EndingSendOnTheEmulator, ASecondPressWhileASendIsStillHeldShowsTheSendErrorAndStartsNothing) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        s.Load(u"abc");
        CDlgSetupEnding* page = ShowEnding(s);
        ASSERT_NE(page, nullptr);
        // The closing command goes unanswered: the send waits on the
        // clock, which stands still until the test lets it go.
        s.m_device->ScriptCommand("cDEC0:1", qm::emulator::Exchange::NoReply(), 1);
        s.sink.events.clear();
        // The clock is stopped before the press; otherwise the wait for the missing reply could
        // run out before the second press.
        qm::clock::SetManual(true);
        s.driver.ExpectMessageBox(u"Really ?", IDOK);
        ASSERT_TRUE(s.driver.Click(EndingItem(s, IDC_ENDING_SEND)));
        // This waits only for the messages to settle. WaitForSend would not return true here,
        // since the thread is still held.
        ASSERT_TRUE(qm::ui::PumpUntilQuiescent());
        // Without a running thread the second press would be an ordinary send, and the rest of the
        // test would mean nothing.
        ASSERT_NE(page->m_hSendThread, nullptr);
        EXPECT_FALSE(UiDriver::Enabled(s.Frame().m_hWnd)) << "the frame is disabled while sending";
        EXPECT_EQ(s.Frame().m_nStatusId, static_cast<UINT>(IDS_BUSY_SENDING));

        // The press reaches the page as the button's own notification would.
        s.driver.ExpectMessageBox(u"Send error.", IDOK);
        // The frame is disabled, so the press is sent straight to the page, with the button
        // checked first as a real click would leave it.
        HWND send = EndingItem(s, IDC_ENDING_SEND);
        ::SendMessageW(send, BM_SETCHECK, BST_CHECKED, 0);
        ::SendMessageW(page->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ENDING_SEND, BN_CLICKED), reinterpret_cast<LPARAM>(send));
        // The first question and the error make two boxes, so the second press does not ask again
        // before it is turned down.
        EXPECT_EQ(s.driver.MessageBoxes().size(), 2u);

        // Once the clock runs again, the wait for the reply can time out and the send can end.
        qm::clock::SetManual(false);
        ASSERT_TRUE(WaitForSend(s, page));
        EXPECT_EQ(s.sink.events, (std::vector<std::string>{"WindowBusy 1", "WindowBusy 0"})) << "one send only";
        const auto commands = s.Commands();
        // The unanswered closing command is not repeated, neither by the held send nor by the
        // second press.
        EXPECT_EQ(std::count(commands.begin(), commands.end(), std::string("cDEC0:1")), 1);
        EXPECT_TRUE(UiDriver::Enabled(s.Frame().m_hWnd));
    });
}

TEST(EndingSendOnTheEmulator, EndingTheControlDuringASendWaitsForItAndKeepsWhatItSent) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        s.Load(u"abc");
        // The returned page is not kept, because ending the control destroys it.
        ShowEnding(s);
        theApp.m_SetupData.m_bSent = FALSE;
        s.driver.ExpectMessageBox(u"Really ?", IDOK);
        ASSERT_TRUE(s.driver.Click(EndingItem(s, IDC_ENDING_SEND)));
        // End is called right after the click, without waiting for the send, so it has to do the
        // waiting itself.
        EXPECT_EQ(s.control->End(), 0);
        EXPECT_EQ(s.Frame().CurrentPage(), nullptr);
        EXPECT_TRUE(theApp.m_SetupData.m_bSent) << "the send ran to its end before the device went";
        EXPECT_FALSE(s.Frame().BusyRunning());
        EXPECT_TRUE(s.Sent("cDEC0:1"));
    });
}

// ---- save ----

class EndingSaveTest : public SetupAppFixture {};

TEST_F(EndingSaveTest, SaveWritesAFileThatReadsBackEqualAndAsksBeforeOverwriting) {
    InChildProcess([] {
        LoadSession s(Backend::Simulator, 2);
        s.Load();
        ShowEnding(s);
        // Changed only in memory, so finding this name in the file proves that the present record
        // was written and not the set-up as loaded.
        SetupCopyText(theApp.m_SetupData.m_Setup.szSystemName, u"SAVED");
        const std::u16string path = u"C:\\saved.xml";

        // Cancel in the file dialog writes nothing.
        s.driver.ExpectFileDialog(std::nullopt);
        ASSERT_TRUE(s.driver.Click(EndingItem(s, IDC_ENDING_SAVE)));
        // The attributes of a path that does not exist are reported as invalid, so this shows that
        // no file was created.
        EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
        ASSERT_EQ(s.driver.FileDialogs().size(), 1u);
        EXPECT_TRUE(s.driver.FileDialogs()[0].m_save);
        EXPECT_EQ(s.driver.FileDialogs()[0].m_defaultExtension, u"xml");

        s.driver.ExpectFileDialog(path);
        s.driver.ExpectMessageBox(u"Completed.", IDOK);
        ASSERT_TRUE(s.driver.Click(EndingItem(s, IDC_ENDING_SAVE)));
        // A separate reader starts without the values of the application, so what it holds comes
        // from the file.
        CDataControl reader;
        ASSERT_TRUE(reader.ReadXml(path.c_str()));
        EXPECT_EQ(Text(reader.m_Setup.szSystemName), u"SAVED");
        // The comparison is byte by byte and includes what follows the end of each string, so the
        // reader has to restore unused space in the same way too.
        EXPECT_EQ(std::memcmp(&reader.m_Setup.nosepiece, &theApp.m_SetupData.m_Setup.nosepiece,
                              sizeof reader.m_Setup.nosepiece), 0);
        EXPECT_EQ(std::memcmp(&reader.m_Setup.filter, &theApp.m_SetupData.m_Setup.filter, sizeof reader.m_Setup.filter), 0);
        // The numbers must come back bit for bit, with no tolerance, so the text in the file has
        // to keep their full precision.
        EXPECT_EQ(std::memcmp(&reader.m_Setup.control.dCompensation, &theApp.m_SetupData.m_Setup.control.dCompensation,
                              sizeof reader.m_Setup.control.dCompensation), 0);
        EXPECT_EQ(reader.m_Setup.interlock.bOptionalControl, theApp.m_SetupData.m_Setup.interlock.bOptionalControl);
        // The exact contents are kept to show later that a refused overwrite did not touch the
        // file.
        const std::string saved = ReadWindowsFile(path);

        // Over an existing file: Cancel keeps it as it was, OK replaces it.
        SetupCopyText(theApp.m_SetupData.m_Setup.szSystemName, u"CHANGED");
        // With the name changed, the outcome of each answer can be seen: the old bytes after
        // Cancel, the new name after OK.
        s.driver.ExpectFileDialog(path);
        s.driver.ExpectMessageBox(u"Overwrite ok?\nC:\\saved.xml", IDCANCEL);
        ASSERT_TRUE(s.driver.Click(EndingItem(s, IDC_ENDING_SAVE)));
        EXPECT_EQ(ReadWindowsFile(path), saved);
        // Three answers are lined up in the order in which they are asked: the path, the overwrite
        // question and the closing message.
        s.driver.ExpectFileDialog(path);
        s.driver.ExpectMessageBox(u"Overwrite ok?", IDOK);
        s.driver.ExpectMessageBox(u"Completed.", IDOK);
        ASSERT_TRUE(s.driver.Click(EndingItem(s, IDC_ENDING_SAVE)));
        // The reader still holds SAVED from before, so reading again must replace it.
        ASSERT_TRUE(reader.ReadXml(path.c_str()));
        EXPECT_EQ(Text(reader.m_Setup.szSystemName), u"CHANGED");
        // Neither of the two cancelled attempts may leave an error behind.
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

TEST_F(EndingSaveTest, AFileThatCannotBeWrittenShowsTheWritersError) {
    InChildProcess([] {
        LoadSession s(Backend::Simulator, 2);
        s.Load();
        ShowEnding(s);
        // The folder does not exist, so the file cannot be opened. No closing message is prepared,
        // since none may appear.
        s.driver.ExpectFileDialog(u"C:\\no such folder\\x.xml");
        ASSERT_TRUE(s.driver.Click(EndingItem(s, IDC_ENDING_SAVE)));
        EXPECT_EQ(s.Frame().m_nErrorId, static_cast<UINT>(IDS_FILE_OPENING_ERROR));
        // The failure is told by its message alone, without a code, unlike a refusal by the
        // controller, which leaves one here.
        EXPECT_EQ(s.Frame().m_hrError, 0);
    });
}

}  // namespace
}  // namespace qm::test
