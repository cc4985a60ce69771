// The System Name, Setup Mode, Illuminator and Limit Control pages: what
// each shows for the set-up and the controller, what leaving it stores, the
// import of set-up file sections, and the pages as they look.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/CrtFiles.h"
#include "platform/base/Paths.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/wizard/DlgSetupLamp.h"
#include "setupcontrol/wizard/DlgSetupLimitcontrol.h"
#include "setupcontrol/wizard/DlgSetupSetupmode.h"
#include "setupcontrol/wizard/DlgSetupSystemname.h"
#include "tests/setupcontrol/wizard/WizardFixture.h"
#include "tests/setupcontrol/wizard/WizardSession.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

// Puts one wizard page at a time on a real frame window, operates its controls through the UI
// driver and compares the outcome with the set-up record, the frame's error id, the commands sent
// and the log file. Most tests fill the record first and then call ShowPageObject, which sets the
// controller type and a non-simulating device before the page is made. Clicking a page button or
// Next leaves the page and makes it store. The record lives in the global theApp and carries over
// between table rows, so rows set the fields they depend on. Tests on LoadSession run the whole
// control in a child process.
class SmallPagesTest : public WizardFixture {
protected:
    // Looks among the children of the current page, while the fixture's Item looks among those of
    // the frame, such as Next and the page buttons. It needs a page to be showing, since
    // CurrentPage() is dereferenced at once.
    HWND PageItem(int id) { return UiDriver::Item(Frame().CurrentPage()->m_hWnd, id); }
    // Hands out the live record, not a copy, so a reference taken before a click also shows what
    // the click stored.
    SetupRecord& Record() { return theApp.m_SetupData.m_Setup; }
};

// ---- System Name ------------------------------------------------------------------

TEST_F(SmallPagesTest, SystemNameListsTheConnectedAccessoriesOfEachControllerType) {
    struct Case {
        const char* name;
        int type;
        // Goes to composeCurrent.bManual: 1 makes the list follow composeManual, 0 makes it list
        // what the controller type can have.
        BOOL manual;
        const WCHAR* epi;
        bool editable;
        UINT guidance;
        std::vector<std::u16string> lines;
    };
    const std::u16string head = u"Connected Accessories";
    // The same held values give different lines by type. The focus text "FM" reads "Auto Focus" on
    // type 3, "ZKA/ZKB" on types 2 and 6, and gives no line on type 1. Type 3 also drops the
    // filter cube and both lamps, although the record holds them.
    const Case cases[] = {
        {"type 3: nosepiece and autofocus only", 3, 1, u"OUTER", false, 0,
         {head, u"    Nosepiece", u"    Focusing Module: Auto Focus"}},
        {"hand-set: what it holds; an LED lamp has no row", 2, 1, u"LED", true, IDS_GUIDE_SYSTEM_NAME,
         {head, u"    Nosepiece", u"    Filter Cube(KORT7B)", u"    DIA Illuminator: Inner", u"    Focusing Module: ZKA/ZKB"}},
        {"hand-set on type 1: no focus row", 1, 1, u"EXFO", true, IDS_GUIDE_SYSTEM_NAME,
         {head, u"    Nosepiece", u"    Filter Cube(KORT7B)", u"    EPI Illuminator: EXFO X-Cite",
          u"    DIA Illuminator: Inner"}},
        {"not hand-set on type 1: every row but focus", 1, 0, u"OUTER", true, IDS_GUIDE_SYSTEM_NAME,
         {head, u"    Nosepiece", u"    Filter Cube(KORT7B)", u"    Aperture Stop(KORT7B)",
          u"    EPI Illuminator: Inner", u"    EPI Illuminator: Outer", u"    EPI Illuminator: EXFO X-Cite",
          u"    EPI Illuminator: Orvek FX-LUM", u"    DIA Illuminator: Inner", u"    DIA Illuminator: Outer",
          u"    DIC Unit"}},
        {"type 6: no name to edit", 6, 1, u"FIBER", false, 0,
         {head, u"    Nosepiece", u"    Filter Cube(KORT7B)", u"    EPI Illuminator: Orvek FX-LUM",
          u"    DIA Illuminator: Inner", u"    Focusing Module: ZKA/ZKB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled for the row that is not hand-set too. There the aperture stop and the DIC unit
        // are 0, yet both lines are expected, which shows that the list does not come from these
        // values.
        SetupComposition& manual = Record().composeManual;
        manual.bNosepiece = manual.bFilterCube = 1;
        manual.bApertureStop = manual.bDic = 0;
        SetupCopyText(manual.szEpiLamp, c.epi);
        SetupCopyText(manual.szDiaLamp, u"INNER");
        SetupCopyText(manual.szFocus, u"FM");
        Record().composeCurrent.bManual = c.manual;
        SetupCopyText(Record().szSystemName, u"Bench 1");
        // Comes after the record is filled, because the page takes its list and name from the
        // record when it is made. The frame stays open from row to row and only the page is
        // replaced.
        ShowPageObject(new CDlgSetupSystemname, c.type);
        EXPECT_EQ(UiDriver::Items(PageItem(IDC_CONNECTED_LIST)), c.lines);
        EXPECT_EQ(UiDriver::Text(PageItem(IDC_SYSTEM_NAME)), u"Bench 1");
        EXPECT_EQ(UiDriver::Enabled(PageItem(IDC_SYSTEM_NAME)), c.editable);
        EXPECT_EQ(Frame().CurrentPage()->GetGuidanceId(), c.guidance);
    }
}

TEST_F(SmallPagesTest, SystemNameStoresAValidNameAndRefusesOthersWhileTheNameCanBeEdited) {
    // The log has to be started before the loop, as accepted rows read its file back to see the
    // tag.
    theApp.m_Log.Start(u"QMSetup");
    struct Case {
        int type;
        // `held` is the name in the record before the page opens. `typed` is what the user enters,
        // and null leaves the edit untouched.
        const WCHAR *held, *typed;
        bool accepted;
        const WCHAR* stored;
    };
    // The third row types 18 characters and the edit keeps the first 15, so "0123456789abcde" is
    // stored. The asterisk that is refused on type 2 passes on type 6, where the name cannot be
    // edited and so is not checked.
    const Case cases[] = {
        {2, u"Bench 1", u"a,b (2)", true, u"a,b (2)"},
        {2, u"Bench 1", u"a*b", false, u"Bench 1"},
        {4, u"Bench 1", u"0123456789abcdefgh", true, u"0123456789abcde"},  // the edit takes 15
        {6, u"x*y", nullptr, true, u"x*y"},  // a controller's own name passes untouched
        {3, u"A|B", nullptr, true, u"A|B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        SetupCopyText(Record().szSystemName, c.held);
        ShowPageObject(new CDlgSetupSystemname, c.type);
        HWND edit = PageItem(IDC_SYSTEM_NAME);
        if (c.typed != nullptr) {
            ::SetWindowTextW(edit, u"");
            ASSERT_TRUE(m_driver.Type(edit, c.typed));
        }
        // The frame is shared by the rows, so the error id is cleared here. Otherwise the id from
        // the refused second row could be taken for the result of a later one.
        Frame().m_nErrorId = 0;
        // True only says that the click was made. The refused row gets true as well, so whether
        // the page was left is judged by CurrentPage below.
        ASSERT_TRUE(Click(IDC_PAGE_SETUPMODE));
        EXPECT_EQ(std::u16string(Record().szSystemName), c.stored);
        if (!c.accepted) {
            EXPECT_EQ(CurrentPage(), IDD_SETUP_SYSTEMNAME);
            EXPECT_EQ(Frame().m_nErrorId, static_cast<UINT>(IDS_INPUT_AGAIN));
            EXPECT_EQ(::GetFocus(), edit);
            // Start values that differ from the expected 0 and 3, so a message that filled in
            // nothing would fail the test. The 3 is the length of "a*b".
            DWORD start = 1, end = 0;
            ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, 0u);
            EXPECT_EQ(end, 3u) << "the whole text is selected";
            continue;
        }
        EXPECT_EQ(CurrentPage(), IDD_SETUP_SETUPMODE);
        EXPECT_EQ(Frame().m_nErrorId, 0u);
        if (c.typed == nullptr) continue;
        theApp.m_Log.Print(u"probe\n");
        const std::string log = ReadWindowsFile(theApp.m_Log.FilePath());
        // Narrows character by character, which is enough because the accepted names in the table
        // are plain ASCII.
        const std::string stored(c.stored, c.stored + std::char_traits<char16_t>::length(c.stored));
        // Tag, tab and text are searched as one string. The names typed and accepted differ
        // between rows, so a line logged for an earlier row cannot match.
        EXPECT_NE(log.rfind("[" + stored + "]\tprobe"), std::string::npos) << "the log is tagged with the name";
    }
}

// A typed name reaches the record, the log's tag and the top band, on the
// simulator (where the wizard starts on System Name) and on a controller.
class TypedNameTest : public SetupAppFixture, public testing::WithParamInterface<Backend> {};

TEST_P(TypedNameTest, ATypedNameReachesTheRecordTheLogAndTheTopBand) {
    const Backend backend = GetParam();
    // The session starts COM, registers modules and fills theApp. In a process of its own none of
    // that reaches the other tests. The backend is captured by value for the same body to serve
    // both.
    InChildProcess([backend] {
        const bool emulator = backend == Backend::Emulator;
        LoadSession s(backend, emulator ? 4 : 2);
        // LoadSession gives each emulated controller the password "abc", so the load there has a
        // question to answer. For the simulator no answer is queued.
        s.Load(emulator ? std::optional<std::u16string>(u"abc") : std::nullopt);
        if (emulator) {
            ASSERT_TRUE(s.driver.Click(s.Item(IDC_PAGE_SYSTEMNAME)));
        }
        ASSERT_EQ(s.Page(), IDD_SETUP_SYSTEMNAME);
        HWND edit = UiDriver::Item(s.Frame().CurrentPage()->m_hWnd, IDC_SYSTEM_NAME);
        // Only the simulator run has the page opened by the wizard itself. On the emulator the
        // test has just clicked its way there, so the focus is not checked.
        if (!emulator) {
            EXPECT_EQ(::GetFocus(), edit) << "the page opens on the name";
        }
        ::SetWindowTextW(edit, u"");
        ASSERT_TRUE(s.driver.Type(edit, u"Line 7"));
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_NEXT)));
        EXPECT_EQ(s.Page(), IDD_SETUP_SETUPMODE);
        EXPECT_EQ(std::u16string(theApp.m_SetupData.m_Setup.szSystemName), u"Line 7");
        theApp.m_Log.Print(u"probe\n");
        EXPECT_NE(ReadWindowsFile(theApp.m_Log.FilePath()).rfind("[Line 7]\tprobe"), std::string::npos);
        // Lets pending paint messages run, so that the picture shows the top band with the new
        // name.
        s.driver.Pump();
        EXPECT_TRUE(qm::gdi::CaptureWindowToPng(
            s.Frame().m_hWnd, WizardArtifactPath("wizard-718-typed-" + BackendName(backend) + ".png").c_str()));
    });
}

INSTANTIATE_TEST_SUITE_P(Backends, TypedNameTest, testing::Values(Backend::Simulator, Backend::Emulator),
                         [](const testing::TestParamInfo<Backend>& info) { return BackendName(info.param); });

// ---- Setup Mode --------------------------------------------------------------------

TEST_F(SmallPagesTest, SetupModeOffersTheSectionsTheSetUpAndTheControllerHave) {
    struct Case {
        int type;
        const WCHAR* firmware;
        BOOL nosepiece, cube;
        std::vector<std::u16string> sections;
    };
    // The first two rows differ only in the accessories, which takes away Objective and Filter
    // Cube. Type 3 has its cube flag set and still lists no Filter Cube. Type 4 lists no
    // Illuminator with V2.10, while the lamp tests further down use its lamp page with V2.20. Type
    // 7 without a nosepiece leaves the list empty.
    const Case cases[] = {
        {2, u"V1.00", 1, 1, {u"Objective", u"Filter Cube", u"Illuminator", u"Interlock", u"Control"}},
        {2, u"V1.00", 0, 0, {u"Illuminator", u"Interlock", u"Control"}},
        {4, u"V2.10", 1, 0, {u"Objective", u"Interlock", u"Control"}},
        {3, u"V1.00", 1, 1, {u"Objective", u"Control"}},
        {6, u"V1.00", 1, 1, {u"Objective"}},
        {7, u"V1.00", 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        SetupCopyText(Record().szFirmwareVersion, c.firmware);
        Record().composeCurrent.bNosepiece = c.nosepiece;
        Record().composeCurrent.bFilterCube = c.cube;
        ShowPageObject(new CDlgSetupSetupmode, c.type);
        EXPECT_EQ(UiDriver::Items(PageItem(IDC_SECTION_LIST)), c.sections);
        EXPECT_EQ(UiDriver::Checked(PageItem(IDC_MODE_NORMAL)), BST_CHECKED);
        EXPECT_TRUE(UiDriver::Enabled(PageItem(IDC_SECTION_LIST)));
    }
    // Works on the page of the last row, whose list is empty. Enabling therefore follows the radio
    // button alone and not the content of the list.
    ASSERT_TRUE(m_driver.Click(PageItem(IDC_MODE_FILE)));
    EXPECT_FALSE(UiDriver::Enabled(PageItem(IDC_SECTION_LIST))) << "the list goes with Normal";
    ASSERT_TRUE(m_driver.Click(PageItem(IDC_MODE_NORMAL)));
    EXPECT_TRUE(UiDriver::Enabled(PageItem(IDC_SECTION_LIST)));
}

class SetupModeImportTest : public SmallPagesTest {
protected:
    // Each test gets an empty folder named after itself, so files from an earlier run cannot be
    // picked up and "missing.xml" is truly absent. HostPath turns the Windows path into one that
    // std::filesystem can use.
    SetupModeImportTest() {
        m_dir = u"C:\\import\\" + Wide(testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(*qm::HostPath(m_dir.c_str()));
        std::filesystem::create_directories(*qm::HostPath(m_dir.c_str()));
    }
    // Widens one byte to one character, which is right for ASCII only. Test names and file names
    // here are ASCII.
    static std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
    std::u16string At(const char* name) const { return m_dir + u"\\" + Wide(name); }
    void WriteText(const std::u16string& path, const std::string& text) {
        // Binary mode writes the bytes exactly as given, without line end conversion.
        FILE* file = _wfopen(path.c_str(), u"wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

    // A file written by the program itself from a set-up other than the
    // microscope's in every section, and the microscope's set-up.
    std::u16string PrepareSetUps(int type) {
        // The type has to be set before WriteXml, because what the file holds depends on it: for
        // type 3 it has no system section.
        SetControllerType(type);
        SetupCopyText(Record().szFirmwareVersion, u"V1.00");
        // A separate object, so that preparing the file leaves the record of theApp alone. Its
        // values differ from those given to the microscope below, for example objective code 7
        // against 2, so a check can tell where a value came from.
        CDataControl file;
        SetupRecord& f = file.m_Setup;
        SetupCopyText(f.szSystemName, u"From File");
        f.nosepiece.nObjectiveCode[0] = 7;
        f.filter.nCubeCode[1] = 5;
        f.control.bBuzzer = 0;
        f.interlock.bOptionalControl = 1;
        f.nEpiLampType = 1;
        const std::u16string path = At("setup.xml");
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this
        // function returns the path.
        EXPECT_TRUE(file.WriteXml(path.c_str()));

        SetupCopyText(Record().szSystemName, u"Microscope");
        Record().nosepiece.nObjectiveCode[0] = 2;
        Record().filter.nCubeCode[1] = 3;
        Record().control.bBuzzer = 1;
        Record().interlock.bOptionalControl = 0;
        Record().interlock.bLampMode = 0;  // a microscope without lamps
        Record().nEpiLampType = 0;
        theApp.m_SetupData.m_bLoaded = TRUE;
        // Tags the log with the microscope's name, so that a failed or cancelled import can be
        // seen to leave the tag as it was.
        theApp.m_Log.SetTag(Record().szSystemName);
        return path;
    }
    // Shows the page with "File" chosen.
    void ShowFileMode(int type) {
        // Goes through the frame's own ShowPage and not ShowPageObject, as the import ends with
        // the frame moving to another page. Call it after PrepareSetUps. Microscope sets both the
        // nosepiece and the cube, so Objective and Filter Cube are among the sections offered.
        Open();
        Microscope(type, true, true, true);
        Frame().ShowPage(IDD_SETUP_SETUPMODE, FALSE);
        m_driver.Pump();
        ASSERT_EQ(CurrentPage(), IDD_SETUP_SETUPMODE);
        ASSERT_TRUE(m_driver.Click(PageItem(IDC_MODE_FILE)));
    }
    // Answers the next section chooser with the lines named, or Cancel.
    void ChooseSections(std::vector<std::u16string> lines, bool ok, std::vector<std::u16string>* offered) {
        // Only queues the answer; it runs later, while a click has the dialog open. `lines` and
        // `ok` are copied, but `offered` is a pointer, so the caller's vector must live until that
        // click returns.
        m_driver.OnModalDialog([this, lines, ok, offered](HWND dialog) {
            HWND list = UiDriver::Item(dialog, IDC_SETUP_ITEMS);
            *offered = UiDriver::Items(list);
            ::SendMessageW(list, LB_SETSEL, FALSE, -1);
            // The LB_SETSEL with -1 has just cleared any selection the dialog opened with, so
            // exactly the named lines end up chosen. A name that is not offered selects nothing
            // and raises no failure here.
            for (const auto& line : lines) {
                for (size_t i = 0; i < offered->size(); ++i)
                    if ((*offered)[i] == line) {
                        EXPECT_TRUE(m_driver.SelectListItem(list, static_cast<int>(i), true));
                    }
            }
            EXPECT_TRUE(m_driver.Click(dialog, ok ? IDOK : IDCANCEL));
        });
    }

    std::u16string m_dir;
};

TEST_F(SetupModeImportTest, TheChosenSectionsAndTheNameComeInAndTheFrameMovesOn) {
    const std::u16string path = PrepareSetUps(2);
    ShowFileMode(2);
    // Both answers are queued before Next is clicked, because the file dialog and then the section
    // chooser open inside that click.
    m_driver.ExpectFileDialog(path);
    std::vector<std::u16string> offered;
    ChooseSections({u"Filter Cube", u"Control"}, true, &offered);
    ASSERT_TRUE(Click(IDC_NEXT));
    EXPECT_EQ(offered, (std::vector<std::u16string>{u"Objective", u"Filter Cube", u"Illuminator", u"Interlock",
                                                    u"Control"}));
    ASSERT_EQ(m_driver.FileDialogs().size(), 1u);
    const qm::ui::FileDialogRequest& asked = m_driver.FileDialogs()[0];
    EXPECT_EQ(asked.m_defaultExtension, u"xml");
    EXPECT_EQ(asked.m_fileName, theApp.m_strMyDocuments + u"\\*.xml") << "no file yet: the documents folder";
    ASSERT_EQ(asked.m_filters.size(), 1u);
    EXPECT_EQ(asked.m_filters[0].second, u"*.xml");
    EXPECT_EQ(CurrentPage(), IDD_SETUP_OBJECTIVE) << "the page showed again and the frame went on";
    EXPECT_EQ(Frame().m_nErrorId, 0u);
    // A reference to the live record, so the checks after the second import below read the new
    // values through it.
    const SetupRecord& r = Record();
    EXPECT_EQ(std::u16string(r.szSystemName), u"From File");
    EXPECT_EQ(r.filter.nCubeCode[1], 5);
    EXPECT_EQ(r.control.bBuzzer, 0);
    EXPECT_EQ(r.nosepiece.nObjectiveCode[0], 2) << "not chosen";
    EXPECT_EQ(r.interlock.bOptionalControl, 0) << "not chosen";
    EXPECT_EQ(r.nEpiLampType, 0) << "not chosen";

    // The interlock section again: the microscope keeps its lamp mode.
    Frame().ShowPage(IDD_SETUP_SETUPMODE, FALSE);
    ASSERT_TRUE(m_driver.Click(PageItem(IDC_MODE_FILE)));
    m_driver.ExpectFileDialog(path);
    // The order of the names does not matter, since each is looked up in the list. These are two
    // sections left out the first time, so their values are still the microscope's until this
    // import.
    ChooseSections({u"Interlock", u"Illuminator"}, true, &offered);
    ASSERT_TRUE(Click(IDC_NEXT));
    EXPECT_EQ(r.interlock.bOptionalControl, 1);
    EXPECT_EQ(r.nEpiLampType, 1);
    EXPECT_EQ(r.interlock.bLampMode, 0) << "a file names no accessories";
}

TEST_F(SetupModeImportTest, TheAutofocusControllerTakesTheObjectivesAndControlWithoutAsking) {
    const std::u16string path = PrepareSetUps(3);
    ShowFileMode(3);
    m_driver.ExpectFileDialog(path);
    // No section chooser is answered here, as this type takes its sections without one. The buzzer
    // turns to 0 from the file, while cube code 3 stays because type 3 has no filter section.
    ASSERT_TRUE(Click(IDC_NEXT));
    EXPECT_NE(CurrentPage(), IDD_SETUP_SETUPMODE);
    // Its files carry no system section, so the name taken is empty.
    EXPECT_EQ(std::u16string(Record().szSystemName), u"");
    EXPECT_EQ(Record().control.bBuzzer, 0);
    EXPECT_EQ(Record().filter.nCubeCode[1], 3);
}

TEST_F(SetupModeImportTest, CancelAndBrokenFilesChangeNothing) {
    struct Case {
        const char* name;
        // An empty string means the good file from PrepareSetUps. Null means no file: with an
        // error expected it becomes a path that does not exist, without one the file dialog is
        // cancelled.
        const char* file;  // written as it stands; null: none
        bool chooserCancelled;
        UINT error;
    };
    // The last two rows are well-formed XML that is refused for one character: 9 in the system
    // name, 127 in a filter name. A bad name in either section stops the whole import.
    const Case cases[] = {
        {"file dialog cancelled", nullptr, false, 0},
        {"chooser cancelled", "", true, 0},
        {"no such file", nullptr, false, IDS_FILE_OPENING_ERROR},
        {"not XML", "QMSetup, but not as a document", false, IDS_FILE_OPENING_ERROR},
        {"another document", "<?xml version=\"1.0\"?><Other/>", false, IDS_XML_FORMAT_ERROR},
        {"a control character in a name",
         "<?xml version=\"1.0\"?><QMSetup><SYSTEM><QMNAME NAME=\"A&#9;B\"/></SYSTEM></QMSetup>", false,
         IDS_XML_FORMAT_ERROR},
        {"a delete character in a name",
         "<?xml version=\"1.0\"?><QMSetup><FILTER><OPTIONAL POSITION=\"1\" CODE=\"241\" NAME=\"G&#127;\"/></FILTER>"
         "</QMSetup>",
         false, IDS_XML_FORMAT_ERROR},
    };
    const std::u16string written = PrepareSetUps(2);
    ShowFileMode(2);
    theApp.m_Log.Start(u"QMSetup");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Works out the answer to the file dialog. "chooser cancelled" keeps the good file, "no
        // such file" gets missing.xml, "file dialog cancelled" gets an empty path and so nullopt,
        // and the others get broken.xml, rewritten for each row.
        std::u16string path = written;
        if (c.file != nullptr && *c.file != 0) WriteText(path = At("broken.xml"), c.file);
        if (c.file == nullptr) path = c.error != 0 ? At("missing.xml") : u"";
        if (path.empty()) m_driver.ExpectFileDialog(std::nullopt);
        else m_driver.ExpectFileDialog(path);
        std::vector<std::u16string> offered;
        // Queued for the one row that gets as far as the chooser. The broken files are refused
        // before any section is asked for.
        if (c.chooserCancelled) ChooseSections({}, false, &offered);
        // A copy by value taken just before the click. The memcmp below then covers every field at
        // once, including any that a half-done import would have touched.
        const SetupRecord before = Record();
        Frame().m_nErrorId = 0;
        ASSERT_TRUE(Click(IDC_NEXT));
        EXPECT_EQ(CurrentPage(), IDD_SETUP_SETUPMODE);
        EXPECT_EQ(UiDriver::Checked(PageItem(IDC_MODE_FILE)), BST_CHECKED) << "File stays chosen";
        EXPECT_EQ(Frame().m_nErrorId, c.error);
        EXPECT_EQ(std::memcmp(&before, &Record(), sizeof(SetupRecord)), 0);
        theApp.m_Log.Print(u"probe\n");
        EXPECT_NE(ReadWindowsFile(theApp.m_Log.FilePath()).rfind("[Microscope]\tprobe"), std::string::npos)
            << "the log keeps the set-up's name";
    }
}

// ---- Illuminator and Limit Control -------------------------------------------------------

TEST_F(SmallPagesTest, ALampTypeChangeTheControllerMustHearReachesTheFrame) {
    struct Case {
        int type;
        const WCHAR* firmware;
        // Control ids of the radio buttons. In the record Halogen is 0 and LED is 1.
        int clickEpi, clickDia;  // the radio clicked, 0 for none
        int epi, dia;
        bool told;
    };
    // In the last row the clicked buttons are the ones already chosen, so nothing changes and
    // nothing is sent. The second row stores the EPI lamp as 1 although the controller is not
    // told.
    const Case cases[] = {
        {2, u"V1.00", IDC_EPI_LED, 0, 1, 0, true},
        {4, u"V2.20", IDC_EPI_LED, 0, 1, 0, false},  // type 4 is not told of its EPI lamp
        {4, u"V2.20", 0, IDC_DIA_LED, 0, 1, true},
        {2, u"V1.00", IDC_EPI_HALOGEN, IDC_DIA_HALOGEN, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " epi " << c.clickEpi << " dia " << c.clickDia);
        SetupCopyText(Record().szFirmwareVersion, c.firmware);
        // Both lamps go back to Halogen, because the row before may have stored LED and the same
        // click would then be no change.
        Record().nEpiLampType = 0;
        Record().nDiaLampType = 0;
        ShowPageObject(new CDlgSetupLamp, c.type);
        EXPECT_EQ(UiDriver::Checked(PageItem(IDC_EPI_HALOGEN)), BST_CHECKED);
        EXPECT_EQ(UiDriver::Checked(PageItem(IDC_DIA_HALOGEN)), BST_CHECKED);
        for (int radio : {c.clickEpi, c.clickDia}) {
            if (radio != 0) {
                ASSERT_TRUE(m_driver.Click(PageItem(radio)));
            }
        }
        // Cleared after the radio clicks, so that what remains is only what leaving the page
        // sends.
        m_scope->commands.clear();
        ASSERT_TRUE(Click(IDC_PAGE_SETUPMODE));
        EXPECT_EQ(Record().nEpiLampType, c.epi);
        EXPECT_EQ(Record().nDiaLampType, c.dia);
        // The rfind at position 0 tests whether the text begins with cLRJ. Only the first command
        // counts, so a lamp command sent after another one would not pass as told.
        const bool sent = !m_scope->commands.empty() && m_scope->commands[0].rfind(u"cLRJ", 0) == 0;
        EXPECT_EQ(sent, c.told);
    }
    // The opposite direction: a stored LED is shown when the page opens. The DIA lamp is still 0
    // from the last row.
    Record().nEpiLampType = 1;
    ShowPageObject(new CDlgSetupLamp, 2);
    EXPECT_EQ(UiDriver::Checked(PageItem(IDC_EPI_LED)), BST_CHECKED);
    EXPECT_EQ(UiDriver::Checked(PageItem(IDC_DIA_HALOGEN)), BST_CHECKED);
}

using LampEmulatorTest = SetupAppFixture;

TEST_F(LampEmulatorTest, TheControllerHearsOfADiaChangeButNotOfTheEpiLampOnTypeFour) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 4);
        // Set before Load, since the load reads the version and the pages depend on it.
        s.m_device->WithModel([](qm::emulator::ControllerModel& m) { m.SetVersionText("V2.20"); });
        s.Load(u"abc");
        // Keeps only the lamp commands, as the controller may receive other traffic between
        // clearing and reading.
        auto lampCommands = [&s] {
            std::vector<std::string> sent;
            for (const std::string& command : s.Commands())
                if (command.rfind("cLRJ", 0) == 0) sent.push_back(command);
            return sent;
        };
        // EPI goes first and must send nothing. Its LED is then already stored when the DIA lamp
        // changes, and that change must send exactly one command.
        for (int radio : {IDC_EPI_LED, IDC_DIA_LED}) {
            SCOPED_TRACE(radio);
            ASSERT_TRUE(s.driver.Click(s.Item(IDC_PAGE_LAMP)));
            ASSERT_EQ(s.Page(), IDD_SETUP_LAMP);
            ASSERT_TRUE(s.driver.Click(UiDriver::Item(s.Frame().CurrentPage()->m_hWnd, radio)));
            s.m_device->ClearCommands();
            ASSERT_TRUE(s.driver.Click(s.Item(IDC_NEXT)));
            EXPECT_EQ(s.Frame().m_nErrorId, 0u);
            EXPECT_EQ(lampCommands().size(), radio == IDC_DIA_LED ? 1u : 0u);
        }
        // The EPI lamp is in the record as LED even though no command went out for it.
        EXPECT_EQ(theApp.m_SetupData.m_Setup.nEpiLampType, 1);
        EXPECT_EQ(theApp.m_SetupData.m_Setup.nDiaLampType, 1);
    });
}

TEST_F(SmallPagesTest, LimitControlStoresTheSafetyLock) {
    // Both directions are run. With FALSE the page opens on IDC_ALWAYS_ROTATES, the click picks
    // IDC_NO_ROTATION and 1 is stored; with TRUE it is the reverse and 0 is stored.
    for (BOOL lock : {FALSE, TRUE}) {
        SCOPED_TRACE(lock);
        Record().nosepiece.bSafetyLock = lock;
        ShowPageObject(new CDlgSetupLimitcontrol, 2);
        EXPECT_EQ(UiDriver::Checked(PageItem(lock ? IDC_NO_ROTATION : IDC_ALWAYS_ROTATES)), BST_CHECKED);
        ASSERT_TRUE(m_driver.Click(PageItem(lock ? IDC_ALWAYS_ROTATES : IDC_NO_ROTATION)));
        ASSERT_TRUE(Click(IDC_PAGE_SETUPMODE));
        EXPECT_EQ(Record().nosepiece.bSafetyLock, lock ? 0 : 1);
    }
    // Switches the language until the end of the test. The page is made again afterwards, because
    // its texts are loaded when it is created.
    UiLanguage japanese("ja_JP.UTF-8");
    ShowPageObject(new CDlgSetupLimitcontrol, 2);
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_NO_ROTATION)), SetupLoadString(IDS_NO_ROTATION));
    // Compares the first 11 characters, the length of "No rotation". Without this the check above
    // would also pass if both sides fell back to English.
    EXPECT_NE(UiDriver::Text(PageItem(IDC_NO_ROTATION)).substr(0, 11), u"No rotation");
}

// ---- how they look --------------------------------------------------------------------------

TEST_F(SmallPagesTest, PicturesOfThePagesInBothLanguages) {
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        UiLanguage language(lang);
        // The first two letters, "en" or "ja", which keep the pictures of the two languages apart.
        const std::string suffix = std::string(lang).substr(0, 2);
        for (int page : {IDD_SETUP_COMPOSE, IDD_SETUP_SYSTEMNAME, IDD_SETUP_SETUPMODE, IDD_SETUP_LAMP,
                         IDD_SETUP_LIMITCONTROL}) {
            // A frame of its own for each page: what a page leaves behind
            // when the next one replaces it is the frame's matter.
            if (m_control.m_frame != nullptr) m_control.m_frame->DestroyWindow();
            // Destroying the old frame makes the control window set m_frame to null, and Open then
            // stores the new one. Frame() must not be used in between.
            Open();
            Microscope(2, true, true, true);
            // The name and the firmware version are written before ShowPage, so the page is made
            // with them.
            SetupCopyText(Record().szSystemName, u"Bench 1");
            SetupCopyText(Record().szFirmwareVersion, u"V1.00");
            Frame().ShowPage(page, FALSE);
            m_driver.Pump();
            ASSERT_EQ(CurrentPage(), page);
            // Takes the whole control window and not just the page. Only the making of the picture
            // is checked; what it shows is left to whoever looks at it.
            EXPECT_TRUE(qm::gdi::CaptureWindowToPng(
                m_control.m_hWnd, WizardArtifactPath("wizard-" + std::to_string(page) + "-" + suffix + ".png").c_str()));
        }
    }
}

}  // namespace
}  // namespace qm::test
