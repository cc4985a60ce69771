// The Accessories page: the rows each controller type lists, the rows of
// the hand-set composition it selects, and what leaving it makes of the
// selection: the composition, the lamp mode and the commands sent, or the
// reason the page stays.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "setupcontrol/wizard/DlgSetupCompose.h"
#include "tests/setupcontrol/wizard/WizardFixture.h"
#include "tests/setupcontrol/wizard/WizardSession.h"

namespace qm::test {
namespace {

// These texts are compared whole with the list's items and are also used to find rows to click, so
// they must match the page's strings exactly.
const std::u16string kNosepiece = u"Nosepiece", kCube = u"Filter Cube(KORT7B)", kStop = u"Aperture Stop(KORT7B)",
                     kEpiInner = u"EPI Illuminator: Inner", kEpiOuter = u"EPI Illuminator: Outer",
                     kEpiExfo = u"EPI Illuminator: EXFO X-Cite", kEpiFiber = u"EPI Illuminator: Orvek FX-LUM",
                     kDiaInner = u"DIA Illuminator: Inner", kDiaOuter = u"DIA Illuminator: Outer",
                     kFocusFm = u"Focusing Module: ZKA/ZKB", kFocusAf = u"Focusing Module: Auto Focus",
                     kDic = u"DIC Unit";

// The rows a controller type lists, in order.
std::vector<std::u16string> RowsOf(int type) {
    // The order matters, since the tests compare the whole list. Type 3 takes the default branch,
    // which has all twelve rows; the other types tested leave some out.
    switch (type) {
        case 1: return {kNosepiece, kCube, kStop, kEpiInner, kEpiOuter, kEpiExfo, kEpiFiber, kDiaInner};
        case 2: return {kNosepiece, kCube, kStop, kEpiOuter, kEpiExfo, kEpiFiber, kDiaOuter, kFocusFm, kFocusAf, kDic};
        case 4: return {kNosepiece, kCube, kStop, kEpiInner, kEpiOuter, kEpiFiber, kDiaInner, kDiaOuter};
        case 5:
        case 6: return {kNosepiece, kEpiFiber};
        case 7: return {kNosepiece};
        default:
            return {kNosepiece, kCube, kStop, kEpiInner, kEpiOuter, kEpiExfo, kEpiFiber, kDiaInner, kDiaOuter, kFocusFm,
                    kFocusAf, kDic};
    }
}

// The four accessory flags are set together; bManual is left as it was.
void SetComposition(SetupComposition& c, bool flags, const WCHAR* epi, const WCHAR* dia, const WCHAR* focus) {
    c.bNosepiece = c.bFilterCube = c.bApertureStop = c.bDic = flags;
    SetupCopyText(c.szEpiLamp, epi);
    SetupCopyText(c.szDiaLamp, dia);
    SetupCopyText(c.szFocus, focus);
}

// Turns the selected indices into texts, so expectations don't depend on where a row stands in a
// given type's list.
std::vector<std::u16string> SelectedTexts(HWND list) {
    std::vector<std::u16string> texts;
    const auto items = UiDriver::Items(list);
    for (int i : UiDriver::Selections(list)) texts.push_back(items[static_cast<size_t>(i)]);
    return texts;
}

// Leaves only `rows` selected, each chosen with Ctrl as a person adds to a selection.
void Choose(UiDriver& driver, HWND list, const std::vector<std::u16string>& rows) {
    ::SendMessageW(list, LB_SETSEL, FALSE, -1);
    const auto items = UiDriver::Items(list);
    for (const auto& row : rows) {
        const auto at = std::find(items.begin(), items.end(), row);
        // The labels are plain ASCII, so narrowing each character keeps the message readable. A
        // failed assertion returns from Choose only; the calling test goes on.
        ASSERT_NE(at, items.end()) << std::string(row.begin(), row.end());
        ASSERT_TRUE(driver.SelectListItem(list, static_cast<int>(at - items.begin()), true));
    }
}

class ComposePageTest : public WizardFixture {
protected:
    // The page's list; the page made directly, so for any controller type.
    HWND ShowCompose(int type) {
        return UiDriver::Item(ShowPageObject(new CDlgSetupCompose, type), IDC_ACCESSORY_LIST);
    }
    // Returns the application's own record by reference, so a test sees what the page writes and
    // must copy it to keep an earlier state.
    SetupRecord& Record() { return theApp.m_SetupData.m_Setup; }
};

TEST_F(ComposePageTest, EachControllerTypeListsItsRowsWithTheHandSetCompositionSelected) {
    struct Case {
        int type;
        bool flags;
        const WCHAR *epi, *dia, *focus;
        std::vector<std::u16string> selected;
    };
    // A stored value without a row for the type selects nothing. Type 4 lists neither EXFO nor a
    // focus row, so only the inner DIA lamp remains, and "LED" on type 6 matches no row at all.
    const Case cases[] = {
        {1, true, u"INNER", u"OUTER", u"OFF", {kNosepiece, kCube, kStop, kEpiInner}},  // DIA "OUTER" is not listed
        {2, false, u"OUTER", u"INNER", u"AF", {kEpiOuter, kFocusAf}},                  // nor DIA "INNER" on type 2
        {3, true, u"FIBER", u"OUTER", u"FM", {kNosepiece, kCube, kStop, kEpiFiber, kDiaOuter, kFocusFm, kDic}},
        {4, false, u"EXFO", u"INNER", u"FM", {kDiaInner}},
        {5, true, u"FIBER", u"OFF", u"OFF", {kNosepiece, kEpiFiber}},
        {6, false, u"LED", u"OFF", u"OFF", {}},
        {7, true, u"OUTER", u"OUTER", u"FM", {kNosepiece}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        // The composition has to be in place before the page is shown, because the selection is
        // made from it.
        SetComposition(Record().composeManual, c.flags, c.epi, c.dia, c.focus);
        // Starts at 0 so that the 1 expected below can only come from showing the page.
        Record().composeCurrent.bManual = 0;
        HWND list = ShowCompose(c.type);
        EXPECT_EQ(UiDriver::Items(list), RowsOf(c.type));
        EXPECT_EQ(SelectedTexts(list), c.selected);
        EXPECT_EQ(Record().composeCurrent.bManual, 1) << "the page works on the hand-set composition";
        HWND page = Frame().CurrentPage()->m_hWnd;
        // Both choice buttons are hidden, yet the manual one must still be checked.
        EXPECT_FALSE(UiDriver::Shown(UiDriver::Item(page, IDC_COMPOSE_AUTO)));
        EXPECT_FALSE(UiDriver::Shown(UiDriver::Item(page, IDC_COMPOSE_MANUAL)));
        EXPECT_EQ(UiDriver::Checked(UiDriver::Item(page, IDC_COMPOSE_MANUAL)), BST_CHECKED);
        EXPECT_EQ(Frame().m_nStatusId, static_cast<UINT>(IDS_GUIDE_COMPOSE));
    }
}

TEST_F(ComposePageTest, LeavingSendsTheSelectionOrStaysWithTheReason) {
    // An error of 0 means the page may be left; the fields after it then give the expected
    // composition, lamp mode and commands. Refused cases leave them at their defaults, which are
    // not read.
    struct Case {
        const char* name;
        int type, zDriveType;
        std::vector<std::u16string> chosen;
        UINT error;
        const WCHAR *epi = nullptr, *dia = nullptr, *focus = nullptr;
        BOOL nosepiece = 0, lampMode = 0;
        std::vector<std::u16string> sent = {};
    };
    // In the sent commands 9 stands for an accessory that is not chosen. cCSA2 carries the EPI
    // lamp, cCSA4 the DIA lamp, cCSA1 the nosepiece and cCSA8 the focus, so choosing fiber gives
    // cCSA2:4 and autofocus cCSA8:2. Autofocus passes with a drive type of 2 and is refused with
    // 0; the case with two focus drives uses 2, so the clash alone is the reason. Type 4 gets five
    // commands, without cCSA9 and cCSA8.
    const Case cases[] = {
        {"two EPI lamps", 1, 0, {kEpiInner, kEpiOuter}, IDS_SAME_ACCESSORIES},
        {"two focus drives", 3, 2, {kFocusFm, kFocusAf}, IDS_SAME_ACCESSORIES},
        {"autofocus without its module", 2, 0, {kNosepiece, kFocusAf}, IDS_AUTO_FOCUS_REFUSED},
        {"nothing", 2, 0, {}, 0, u"OFF", u"OFF", u"OFF", 0, 0,
         {u"cCSA2:9", u"cCSA4:9", u"cCSA1:9", u"cCSA6:9", u"cCSA7:9", u"cCSA9:9", u"cCSA8:9"}},
        {"only the outer DIA lamp", 2, 0, {kDiaOuter}, 0, u"OFF", u"OUTER", u"OFF", 0, 1,
         {u"cCSA2:9", u"cCSA4:2", u"cCSA1:9", u"cCSA6:9", u"cCSA7:9", u"cCSA9:9", u"cCSA8:9"}},
        {"autofocus with its module", 2, 2, {kNosepiece, kEpiFiber, kFocusAf}, 0, u"FIBER", u"OFF", u"AF", 1, 1,
         {u"cCSA2:4", u"cCSA4:9", u"cCSA1:1", u"cCSA6:9", u"cCSA7:9", u"cCSA9:9", u"cCSA8:2"}},
        {"type 4 has no DIC or focus setting", 4, 0, {kNosepiece, kEpiInner}, 0, u"INNER", u"OFF", u"OFF", 1, 1,
         {u"cCSA2:1", u"cCSA4:9", u"cCSA1:1", u"cCSA6:9", u"cCSA7:9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old composition has every flag set and a lamp or drive in each text, so a value that
        // leaving fails to overwrite shows up in the comparison.
        SetComposition(Record().composeManual, true, u"OUTER", u"OUTER", u"FM");
        // Starting from 1 makes the "nothing" case prove that the mode drops to 0, and the refused
        // cases that it is left untouched.
        Record().interlock.bLampMode = 1;
        theApp.m_nZDriveType = c.zDriveType;
        HWND list = ShowCompose(c.type);
        Choose(m_driver, list, c.chosen);
        // A copy and not a reference, taken just before the click, for the comparison in the
        // refused cases.
        const SetupRecord before = Record();
        // Drops anything sent while the page opened, so the list holds only what leaving sends.
        m_scope->commands.clear();
        // The refused cases leave their error id in the frame; clearing it ties the id read below
        // to this click.
        Frame().m_nErrorId = 0;
        // Leaves through another page's button here; the next test uses Next.
        ASSERT_TRUE(Click(IDC_PAGE_SYSTEMNAME));
        // A refusal must change nothing: the hand-set composition stays the same byte for byte,
        // the lamp mode keeps its value and no command goes out.
        if (c.error != 0) {
            EXPECT_EQ(CurrentPage(), IDD_SETUP_COMPOSE);
            EXPECT_EQ(Frame().m_nErrorId, c.error);
            EXPECT_EQ(std::memcmp(&before.composeManual, &Record().composeManual, sizeof(SetupComposition)), 0);
            EXPECT_EQ(Record().interlock.bLampMode, 1);
            EXPECT_TRUE(m_scope->commands.empty());
            continue;
        }
        EXPECT_EQ(CurrentPage(), IDD_SETUP_SYSTEMNAME);
        EXPECT_EQ(Frame().m_nErrorId, 0u);
        // Leaving writes the selection to both compositions, so they must agree.
        for (const SetupComposition* composition : {&Record().composeManual, &Record().composeCurrent}) {
            EXPECT_EQ(std::u16string(composition->szEpiLamp), c.epi);
            EXPECT_EQ(std::u16string(composition->szDiaLamp), c.dia);
            EXPECT_EQ(std::u16string(composition->szFocus), c.focus);
            EXPECT_EQ(composition->bNosepiece, c.nosepiece);
            EXPECT_EQ(composition->bManual, 1);
        }
        EXPECT_EQ(Record().interlock.bLampMode, c.lampMode);
        EXPECT_EQ(m_scope->commands, c.sent);
    }
}

// Unlike a refused selection, a failed send comes after the new composition is stored, and that
// composition is not rolled back.
TEST_F(ComposePageTest, AFailedSendKeepsThePageAndTheNewComposition) {
    HWND list = ShowCompose(2);
    Choose(m_driver, list, {kNosepiece, kDiaOuter});
    // Fails the command for the outer DIA lamp, the second of the sequence, so the failure comes
    // partway through sending.
    m_scope->faults["SendData:cCSA4:2"] = E_FAIL;
    ASSERT_TRUE(Click(IDC_NEXT));
    EXPECT_EQ(CurrentPage(), IDD_SETUP_COMPOSE) << "the user may try again";
    EXPECT_EQ(Frame().m_nErrorId, static_cast<UINT>(IDS_SEND_ERROR));
    EXPECT_EQ(Frame().m_hrError, E_FAIL);
    EXPECT_EQ(Frame().m_nStatusId, static_cast<UINT>(IDS_GUIDE_COMPOSE));
    EXPECT_EQ(std::u16string(Record().composeCurrent.szDiaLamp), u"OUTER");
    EXPECT_EQ(std::u16string(Record().composeCurrent.szEpiLamp), u"OFF");
    m_scope->faults.clear();
    // Nothing is chosen again before this click: the selection still stands, and a second try is
    // enough to leave.
    ASSERT_TRUE(Click(IDC_NEXT));
    EXPECT_EQ(CurrentPage(), IDD_SETUP_SYSTEMNAME);
}

// ---- on a controller ----------------------------------------------------------------

using ComposeEmulatorTest = SetupAppFixture;

TEST_F(ComposeEmulatorTest, TheChosenAccessoriesReachTheController) {
    struct Case {
        int type;
        std::vector<std::u16string> chosen;
        std::vector<std::string> sent;
    };
    // Type 1 lists no DIC or focus row but is still sent cCSA9:9 and cCSA8:9, while type 4 is sent
    // neither. Cube and stop are chosen together on type 2, where cCSA6 and cCSA7 both turn to 1.
    const Case cases[] = {
        {1, {kNosepiece, kEpiExfo, kDiaInner}, {"cCSA2:3", "cCSA4:1", "cCSA1:1", "cCSA6:9", "cCSA7:9", "cCSA9:9", "cCSA8:9"}},
        {2, {kCube, kStop, kDiaOuter, kFocusFm, kDic},
         {"cCSA2:9", "cCSA4:2", "cCSA1:9", "cCSA6:1", "cCSA7:1", "cCSA9:1", "cCSA8:1"}},
        {4, {kNosepiece, kEpiOuter}, {"cCSA2:2", "cCSA4:9", "cCSA1:1", "cCSA6:9", "cCSA7:9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        // Each type gets a process of its own, so theApp and the session start afresh for every
        // case.
        InChildProcess([&c] {
            LoadSession s(Backend::Emulator, c.type);
            s.Load(u"abc");
            ASSERT_EQ(s.Page(), IDD_SETUP_COMPOSE);
            HWND list = UiDriver::Item(s.Frame().CurrentPage()->m_hWnd, IDC_ACCESSORY_LIST);
            EXPECT_EQ(UiDriver::Items(list), RowsOf(c.type));
            Choose(s.driver, list, c.chosen);
            // Loading has already sent commands to the device; they are cleared so that only those
            // of the click are compared.
            s.m_device->ClearCommands();
            ASSERT_TRUE(s.driver.Click(s.Item(IDC_NEXT)));
            EXPECT_EQ(s.Page(), IDD_SETUP_SYSTEMNAME);
            EXPECT_EQ(s.Frame().m_nErrorId, 0u);
            // Leaving may send other commands too; only those beginning with cCSA are kept, in the
            // order received.
            std::vector<std::string> sent;
            for (const std::string& command : s.Commands())
                if (command.rfind("cCSA", 0) == 0) sent.push_back(command);
            EXPECT_EQ(sent, c.sent);
            const SetupRecord& setup = theApp.m_SetupData.m_Setup;
            EXPECT_EQ(std::memcmp(&setup.composeManual, &setup.composeCurrent, sizeof(SetupComposition)), 0);
            // Every case here chooses at least one lamp, so the mode is 1 throughout.
            EXPECT_EQ(setup.interlock.bLampMode, 1);
        });
    }
}

}  // namespace
}  // namespace qm::test
