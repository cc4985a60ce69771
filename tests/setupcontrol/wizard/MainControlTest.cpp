// The wizard frame driven as a person would: the pages each controller
// reaches, the buttons on each page, sub-pages, a page that refuses its
// input or cannot be made, the status and error areas and the events.
#include <memory>

#include "platform/base/Format.h"
#include "platform/base/Utf.h"

#include "tests/setupcontrol/wizard/WizardFixture.h"

namespace qm::test {
namespace {

using MainControlTest = WizardFixture;

// Walks Next from the first page to the Ending page.
std::vector<int> WalkNext(MainControlTest& test, UiDriver& driver, CDlgMainControl& frame) {
    // A page is recorded before Next is tested, so the last page, where Next is disabled, is still
    // in the returned list. A disabled Next ends the walk normally.
    std::vector<int> pages;
    // Asking for the Accessories page starts the walk at the first page the controller reaches,
    // which is 707 for type 2 on a real device and 718 for type 3.
    frame.ShowPage(IDD_SETUP_COMPOSE, FALSE);
    driver.Pump();
    // The longest list expected here has nine pages, so the limit of twelve only ends a walk in
    // which Next stays enabled for ever, and the caller's comparison then fails instead of
    // hanging.
    for (int guard = 0; guard < 12 && frame.CurrentPage() != nullptr; ++guard) {
        pages.push_back(frame.CurrentPage()->GetPageId());
        HWND next = ::GetDlgItem(frame.m_hWnd, IDC_NEXT);
        if (!::IsWindowEnabled(next)) break;
        EXPECT_TRUE(driver.Click(next));
    }
    (void)test;
    return pages;
}

// Needs no controller data: the sizes come from the template alone, and no page exists until
// ShowPage is called.
TEST_F(MainControlTest, TheFrameMeasuresItsTemplateAndStartsWithoutAPage) {
    CDlgMainControl& frame = Open();
    EXPECT_EQ(frame.m_nWidth, 752);
    EXPECT_EQ(frame.m_nHeight, 418);
    EXPECT_EQ(frame.CurrentPage(), nullptr);
    EXPECT_FALSE(UiDriver::Shown(Item(IDC_AF_SETTING)));
    RECT pageFrame = UiDriver::ScreenRect(Item(IDC_PAGE_FRAME));
    // The frame keeps the page position in its own client coordinates, so the corner measured on
    // the screen has to be converted before the two can be compared.
    POINT origin{pageFrame.left, pageFrame.top};
    ::ScreenToClient(frame.m_hWnd, &origin);
    EXPECT_EQ(frame.m_nPageX, origin.x);
    EXPECT_EQ(frame.m_nPageY, origin.y);
    for (int id : {IDC_CONNECT, IDC_PAGE_ACCESSORIES, IDC_PAGE_SYSTEMNAME, IDC_CHANGE_PASSWORD})
        EXPECT_TRUE(UiDriver::Enabled(Item(id))) << id;
}

TEST_F(MainControlTest, TheRevolverFamilyStartsWithThePageButtonsOfOtherTypesDisabled) {
    // The type is set before Open here, so the frame is created already knowing it. The page walk
    // below does it the other way round.
    SetControllerType(6);
    Open();
    for (int id : {IDC_CONNECT, IDC_PAGE_ACCESSORIES, IDC_PAGE_SYSTEMNAME, IDC_PAGE_FILTERCUBE, IDC_PAGE_INTERLOCK,
                   IDC_PAGE_CONTROL, IDC_PAGE_LAMP, IDC_CHANGE_PASSWORD})
        EXPECT_FALSE(UiDriver::Enabled(Item(id))) << id;
    for (int id : {IDC_PAGE_SETUPMODE, IDC_PAGE_OBJECTIVE, IDC_PAGE_ENDING, IDC_QUIT})
        EXPECT_TRUE(UiDriver::Enabled(Item(id))) << id;
}

// The flags and the firmware decide which optional pages turn up. Type 1 with neither nosepiece
// nor cube skips 713 and 710, while type 7 with only a cube keeps 710 and drops 713.
TEST_F(MainControlTest, NextWalksThePagesEachControllerReaches) {
    struct Case {
        int type;
        bool realDevice, nosepiece, cube;
        // Matters in the two type 4 rows: the V2.20 row expects the lamp page 719 and the V2.10
        // row goes straight from 710 to 711.
        const WCHAR* firmware;
        std::vector<int> pages;
    };
    // The lists hold page ids in walking order, so a page that is missing, extra or out of place
    // fails the comparison.
    const Case cases[] = {
        {2, true, true, true, u"V1.00", {707, 718, 717, 713, 710, 719, 711, 708, 709}},
        {2, false, true, true, u"V1.00", {718, 717, 713, 710, 719, 711, 708, 709}},  // no Accessories on the simulator
        {1, true, false, false, u"V1.00", {707, 718, 717, 711, 708, 709}},
        {3, true, true, true, u"V1.00", {718, 717, 716, 708, 709}},  // objectives on their optional page
        {4, true, true, false, u"V2.20", {707, 718, 717, 713, 719, 711, 708, 709}},
        {4, true, true, true, u"V2.10", {707, 718, 717, 713, 710, 711, 708, 709}},
        {6, true, true, false, u"V1.00", {718, 717, 713, 709}},
        {7, true, false, true, u"V1.00", {718, 717, 710, 709}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " real " << c.realDevice);
        // The frame exists before the load tells it the controller.
        CDlgMainControl& frame = Open();
        Microscope(c.type, c.realDevice, c.nosepiece, c.cube);
        // The count of 16 includes the terminator, so at most 15 characters are copied. It follows
        // Microscope, so that the row's own firmware text is the one in force during the walk.
        lstrcpynW(theApp.m_SetupData.m_Setup.szFirmwareVersion, c.firmware, 16);
        EXPECT_EQ(WalkNext(*this, m_driver, frame), c.pages);
        EXPECT_EQ(UiDriver::Checked(Item(IDC_PAGE_ENDING)), BST_CHECKED);
        // The control must have dropped its pointer to the frame before the next round opens
        // another one. The reference is not used after this call.
        frame.DestroyWindow();
        EXPECT_EQ(m_control.m_frame, nullptr);
        // Puts the type back before the next Open. Left at 6, for example, the next frame would
        // start with most of its page buttons disabled.
        SetControllerType(2);
    }
}

TEST_F(MainControlTest, PreviousWalksBackAndStopsOnTheFirstReachablePage) {
    CDlgMainControl& frame = Open();
    // A simulator with a nosepiece and no cube, so neither 707 nor 710 may turn up on the way
    // back.
    Microscope(2, false, true, false);
    frame.ShowPage(IDD_SETUP_COMPOSE, FALSE);  // not reachable on the simulator: the first that is
    EXPECT_EQ(CurrentPage(), IDD_SETUP_SYSTEMNAME);
    EXPECT_EQ(UiDriver::Checked(Item(IDC_PAGE_SYSTEMNAME)), BST_CHECKED);
    EXPECT_FALSE(UiDriver::Enabled(Item(IDC_PREVIOUS)));
    EXPECT_TRUE(UiDriver::Enabled(Item(IDC_NEXT)));
    // Finish jumps from the first page straight to Ending, passing the pages between, which the
    // walk back then visits one by one.
    ASSERT_TRUE(Click(IDC_FINISH));
    EXPECT_EQ(CurrentPage(), IDD_SETUP_ENDING);
    EXPECT_FALSE(UiDriver::Enabled(Item(IDC_NEXT)));
    EXPECT_FALSE(UiDriver::Enabled(Item(IDC_FINISH)));
    EXPECT_EQ(UiDriver::Checked(Item(IDC_FINISH)), BST_UNCHECKED) << "a command button unchecks itself";
    std::vector<int> back;
    // The page is noted after the click, so Ending, where the walk starts, is not in the list. The
    // loop stops on 718 because Previous is disabled there.
    while (UiDriver::Enabled(Item(IDC_PREVIOUS))) {
        ASSERT_TRUE(Click(IDC_PREVIOUS));
        back.push_back(CurrentPage());
    }
    EXPECT_EQ(back, (std::vector<int>{708, 711, 719, 713, 717, 718}));
    EXPECT_EQ(UiDriver::Checked(Item(IDC_PAGE_SYSTEMNAME)), BST_CHECKED);
    EXPECT_EQ(UiDriver::Checked(Item(IDC_PAGE_CONTROL)), BST_UNCHECKED);
}

TEST_F(MainControlTest, PageButtonsShowTheirPagesAndTheShownOneDoesNothing) {
    CDlgMainControl& frame = Open();
    Microscope(2, true, true, true);
    frame.ShowPage(IDD_SETUP_COMPOSE, FALSE);
    // No row repeats the page before it, so each click makes a real change of page. Accessories
    // comes last so that the click after the loop lands on the button of the page already shown.
    const struct {
        int button, page;
        UINT guidance;
    } rows[] = {{IDC_PAGE_INTERLOCK, 711, IDS_GUIDE_INTERLOCK}, {IDC_PAGE_CONTROL, 708, IDS_GUIDE_CONTROL},
                {IDC_PAGE_LAMP, 719, IDS_GUIDE_LAMP},           {IDC_PAGE_SETUPMODE, 717, IDS_GUIDE_SETUP_MODE},
                {IDC_PAGE_SYSTEMNAME, 718, IDS_GUIDE_SYSTEM_NAME}, {IDC_PAGE_ENDING, 709, IDS_GUIDE_ENDING},
                {IDC_PAGE_ACCESSORIES, 707, IDS_GUIDE_COMPOSE}};
    for (const auto& row : rows) {
        ASSERT_TRUE(Click(row.button));
        EXPECT_EQ(CurrentPage(), row.page);
        EXPECT_EQ(frame.m_nStatusId, row.guidance);
        EXPECT_EQ(UiDriver::Checked(Item(row.button)), BST_CHECKED);
    }
    // Comparing the page object and not just its id is what tells a page left alone from one made
    // again with the same id.
    CDlgSetupBase* shown = frame.CurrentPage();
    ASSERT_TRUE(Click(IDC_PAGE_ACCESSORIES));
    EXPECT_EQ(frame.CurrentPage(), shown) << "the page shown is not made again";
}

TEST_F(MainControlTest, ResetSystemShowsOnTheAccessoriesPageOrForTheRevolverFamilyOnSystemName) {
    CDlgMainControl& frame = Open();
    Microscope(2, true, true, true);
    theApp.m_SetupData.m_bLoaded = TRUE;
    frame.ShowPage(IDD_SETUP_COMPOSE, FALSE);
    EXPECT_TRUE(UiDriver::Shown(Item(IDC_RESET_SYSTEM)));
    EXPECT_FALSE(UiDriver::Enabled(Item(IDC_RESET_SYSTEM))) << "no password accepted yet";
    // The flag changes while the Accessories page is up, so the test leaves that page and comes
    // back before it looks at the button again.
    theApp.m_bPasswordAccepted = TRUE;
    ASSERT_TRUE(Click(IDC_PAGE_SYSTEMNAME));
    EXPECT_FALSE(UiDriver::Shown(Item(IDC_RESET_SYSTEM)));
    ASSERT_TRUE(Click(IDC_PAGE_ACCESSORIES));
    EXPECT_TRUE(UiDriver::Enabled(Item(IDC_RESET_SYSTEM)));

    // The type changes under an open frame, and the next page changes must follow the new type:
    // Reset System moves from the Accessories page to System Name.
    SetControllerType(5);
    ASSERT_TRUE(Click(IDC_PAGE_SETUPMODE));  // the Accessories button is now out of reach
    ASSERT_TRUE(Click(IDC_PAGE_SYSTEMNAME));
    EXPECT_TRUE(UiDriver::Shown(Item(IDC_RESET_SYSTEM)));
    EXPECT_TRUE(UiDriver::Enabled(Item(IDC_RESET_SYSTEM)));
    EXPECT_EQ(frame.m_nStatusId, 0u) << "no guidance for System Name on this controller";
}

TEST_F(MainControlTest, SubPageSelectorsMoveBetweenTheSubPagesOfTheirPage) {
    CDlgMainControl& frame = Open();
    Microscope(2, true, true, true);
    frame.ShowPage(IDD_SETUP_COMPOSE, FALSE);
    // The Accessories page has no sub-pages, so the three selectors stay hidden.
    for (int id : {IDC_SUBPAGE1, IDC_SUBPAGE2, IDC_SUBPAGE3}) EXPECT_FALSE(UiDriver::Shown(Item(id)));

    ASSERT_TRUE(Click(IDC_PAGE_FILTERCUBE));
    // The same three radio buttons serve the Filter Cube and the Objective pages, so their
    // captions have to change with the page. The captions are checked again below for Objective.
    EXPECT_EQ(UiDriver::Text(Item(IDC_SUBPAGE1)), u"Filter Cube");
    EXPECT_EQ(UiDriver::Text(Item(IDC_SUBPAGE2)), u"Optional Cube");
    EXPECT_EQ(UiDriver::Text(Item(IDC_SUBPAGE3)), u"Optional Item");
    EXPECT_EQ(UiDriver::Checked(Item(IDC_SUBPAGE1)), BST_CHECKED);
    // The order 2, 3, 1, 3 covers a step forward, a return to the main page and a jump over the
    // middle one: 714, 715, 710, 715.
    const struct {
        int radio, page;
        UINT guidance;
    } steps[] = {{IDC_SUBPAGE2, 714, IDS_GUIDE_OPTIONAL_CUBE}, {IDC_SUBPAGE3, 715, IDS_GUIDE_OPTIONAL_ITEM},
                 {IDC_SUBPAGE1, 710, IDS_GUIDE_FILTER_CUBE},   {IDC_SUBPAGE3, 715, IDS_GUIDE_OPTIONAL_ITEM}};
    for (const auto& step : steps) {
        ASSERT_TRUE(Click(step.radio));
        EXPECT_EQ(CurrentPage(), step.page);
        EXPECT_EQ(frame.m_nStatusId, step.guidance);
        EXPECT_EQ(UiDriver::Checked(Item(IDC_PAGE_FILTERCUBE)), BST_CHECKED) << "the page button stays";
    }
    ASSERT_TRUE(Click(IDC_NEXT));  // from a sub-page, Next goes on after its page
    EXPECT_EQ(CurrentPage(), IDD_SETUP_LAMP);
    EXPECT_FALSE(UiDriver::Shown(Item(IDC_SUBPAGE1)));

    ASSERT_TRUE(Click(IDC_PAGE_OBJECTIVE));
    EXPECT_EQ(UiDriver::Text(Item(IDC_SUBPAGE1)), u"Objective");
    EXPECT_EQ(UiDriver::Text(Item(IDC_SUBPAGE2)), u"Optional Obj.");
    EXPECT_EQ(UiDriver::Text(Item(IDC_SUBPAGE3)), u"Limit Control");
    EXPECT_TRUE(UiDriver::Enabled(Item(IDC_SUBPAGE3))) << "type 2 has the safety lock";
    ASSERT_TRUE(Click(IDC_SUBPAGE3));
    EXPECT_EQ(CurrentPage(), IDD_SETUP_LIMITCONTROL);
    ASSERT_TRUE(Click(IDC_SUBPAGE2));
    EXPECT_EQ(CurrentPage(), IDD_SETUP_OPTIONALOBJ);
    EXPECT_EQ(frame.m_nStatusId, static_cast<UINT>(IDS_GUIDE_OPTIONAL_OBJ));
    // Leaving from the second sub-page of Objective must open Filter Cube at its first sub-page.
    // The selector position does not carry over from one page to the other.
    ASSERT_TRUE(Click(IDC_PAGE_FILTERCUBE));
    EXPECT_EQ(CurrentPage(), IDD_SETUP_FILTERCUBES);
}

TEST_F(MainControlTest, TheAutofocusControllerShowsItsObjectivesOnTheOptionalPage) {
    CDlgMainControl& frame = Open();
    Microscope(3, true, true, true);
    // The main Objective page is asked for, but this controller gets the optional one in its
    // place, so the first selector is disabled and the second is checked.
    frame.ShowPage(IDD_SETUP_OBJECTIVE, FALSE);
    EXPECT_EQ(CurrentPage(), IDD_SETUP_OPTIONALOBJ);
    EXPECT_EQ(UiDriver::Checked(Item(IDC_PAGE_OBJECTIVE)), BST_CHECKED);
    EXPECT_FALSE(UiDriver::Enabled(Item(IDC_SUBPAGE1)));
    EXPECT_EQ(UiDriver::Checked(Item(IDC_SUBPAGE2)), BST_CHECKED);
    EXPECT_TRUE(UiDriver::Enabled(Item(IDC_SUBPAGE3)));
    EXPECT_TRUE(UiDriver::Enabled(Item(IDC_PREVIOUS))) << "not the first page: 718 comes first";
    ASSERT_TRUE(Click(IDC_PAGE_CONTROL));
    // The same page has a different guidance text on this controller; type 2 shows
    // IDS_GUIDE_CONTROL for it.
    EXPECT_EQ(frame.m_nStatusId, static_cast<UINT>(IDS_GUIDE_CONTROL_AF));
}

TEST_F(MainControlTest, WithTheAutofocusModuleTheObjectivePageHasNoGuidanceAndNoOptionalObjectives) {
    CDlgMainControl& frame = Open();
    Microscope(2, true, true, true);
    theApp.m_nZDriveType = 2;
    // Starting on Setup Mode makes the click on Objective a real change of page, so the guidance
    // and the selectors are worked out afresh with the drive type set above.
    frame.ShowPage(IDD_SETUP_SETUPMODE, FALSE);
    ASSERT_TRUE(Click(IDC_PAGE_OBJECTIVE));
    EXPECT_EQ(CurrentPage(), IDD_SETUP_OBJECTIVE);
    EXPECT_EQ(frame.m_nStatusId, 0u);
    EXPECT_FALSE(UiDriver::Enabled(Item(IDC_SUBPAGE2)));
}

// A page made from a page's template without the page's own behaviour: it
// refuses its input, counts its deletion and can fail to be made.
class TestPage : public CDlgSetupBase {
public:
    TestPage(int id, bool create, int* deleted)
        : CDlgSetupBase(static_cast<UINT>(id)), m_id(id), m_create(create), m_deleted(deleted) {}
    // The count is written through a pointer to the test's own variable, so the page has to be
    // gone before that variable goes out of scope.
    ~TestPage() override { ++*m_deleted; }
    BOOL CreatePage(CDlgMainControl* parent) override {
        // Fails before a window exists, so there is no window whose destruction could delete the
        // page. Whoever called must delete it.
        if (!m_create) return FALSE;
        // Create runs OnInitDialog before it returns, so the parent has to be stored first.
        m_pParent = parent;
        return Create(static_cast<UINT>(m_id), parent);
    }
    int GetPageId() override { return m_id; }
    // The answer the frame asks for before it leaves the page; FALSE keeps the page up.
    BOOL ApplyPage() override { return m_accept; }
    // Refuses until a test sets it. Public so that a test can change its mind while the page is
    // shown.
    bool m_accept = false;

protected:
    BOOL OnInitDialog() override {
        CDlgSetupBase::OnInitDialog();
        PlacePage();
        return TRUE;
    }

private:
    int m_id;
    bool m_create;
    int* m_deleted;
};

TEST_F(MainControlTest, APageThatRefusesItsInputStaysAndTheButtonsGoBackToIt) {
    CDlgMainControl& frame = Open();
    Microscope(2, true, true, true);
    int deleted = 0;
    frame.ShowPage(IDD_SETUP_OBJECTIVE, FALSE);
    // Not held by a smart pointer because the page deletes itself with its window. The pointer is
    // good only until the page is replaced; after that the test reads just the counter.
    auto* page = new TestPage(IDD_SETUP_OPTIONALOBJ, true, &deleted);
    ASSERT_TRUE(Click(IDC_SUBPAGE2));  // the real sub-page first, for the radios' state
    // Takes the place of the real sub-page under the same page id, so the frame's buttons and
    // selectors already stand where this page belongs.
    ASSERT_TRUE(frame.CreatePageObject(page));
    m_driver.Pump();

    // The click has already checked the new button by the time the page refuses, so the frame must
    // uncheck it and check the button of the page that stays. The selectors below need the same.
    ASSERT_TRUE(Click(IDC_PAGE_INTERLOCK));
    EXPECT_EQ(frame.CurrentPage(), page);
    EXPECT_EQ(UiDriver::Checked(Item(IDC_PAGE_INTERLOCK)), BST_UNCHECKED);
    EXPECT_EQ(UiDriver::Checked(Item(IDC_PAGE_OBJECTIVE)), BST_CHECKED);
    ASSERT_TRUE(Click(IDC_SUBPAGE3));
    EXPECT_EQ(frame.CurrentPage(), page);
    EXPECT_EQ(UiDriver::Checked(Item(IDC_SUBPAGE3)), BST_UNCHECKED);
    EXPECT_EQ(UiDriver::Checked(Item(IDC_SUBPAGE2)), BST_CHECKED);
    ASSERT_TRUE(Click(IDC_NEXT));
    EXPECT_EQ(frame.CurrentPage(), page);
    EXPECT_EQ(deleted, 0);

    page->m_accept = true;
    ASSERT_TRUE(Click(IDC_PAGE_INTERLOCK));
    EXPECT_EQ(CurrentPage(), IDD_SETUP_INTERLOCK);
    EXPECT_EQ(deleted, 1) << "the page deleted itself with its window";
}

TEST_F(MainControlTest, APageThatCannotBeMadeIsDeletedAndTheOldPageStays) {
    CDlgMainControl& frame = Open();
    Microscope(2, true, true, true);
    frame.ShowPage(IDD_SETUP_CONTROL, FALSE);
    CDlgSetupBase* old = frame.CurrentPage();
    // An error is put up beforehand so that a frame which cleared its error before trying the new
    // page would be caught showing 0 instead of 826.
    SendMessageW(frame.m_hWnd, WM_USER_ERROR, 826, static_cast<LPARAM>(0x80004005u));
    int deleted = 0;
    // The frame takes over the page even when it fails: the caller keeps no pointer and must not
    // delete it, and the count of exactly 1 rules out both a leak and a second deletion.
    EXPECT_FALSE(frame.CreatePageObject(new TestPage(IDD_SETUP_LAMP, false, &deleted)));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(frame.CurrentPage(), old);
    EXPECT_EQ(frame.m_nErrorId, 826u) << "nothing of the frame changed";
    EXPECT_EQ(UiDriver::Checked(Item(IDC_PAGE_CONTROL)), BST_CHECKED);
}

TEST_F(MainControlTest, ReshowingMakesTheCurrentPageAnewWithoutAskingIt) {
    CDlgMainControl& frame = Open();
    Microscope(2, true, true, true);
    SendMessageW(frame.m_hWnd, WM_USER_RESHOWPAGE, 0, 0);
    EXPECT_EQ(CurrentPage(), IDD_SETUP_COMPOSE) << "the Accessories page when there is none";
    int deleted = 0;
    // The page keeps its refusing default, so an ordinary change of page would leave it up.
    // Reshowing replaces it with the real page of the same id.
    auto* page = new TestPage(IDD_SETUP_SETUPMODE, true, &deleted);
    ASSERT_TRUE(frame.CreatePageObject(page));
    SendMessageW(frame.m_hWnd, WM_USER_RESHOWPAGE, 0, 0);
    EXPECT_EQ(deleted, 1) << "a refusing page is not asked";
    EXPECT_EQ(CurrentPage(), IDD_SETUP_SETUPMODE);
}

TEST_F(MainControlTest, QuitAsksTheHostAndErrorNoticeFiresBeforeShowingTheError) {
    CDlgMainControl& frame = Open();
    ASSERT_TRUE(Click(IDC_QUIT));
    EXPECT_EQ(UiDriver::Checked(Item(IDC_QUIT)), BST_UNCHECKED);
    // The first parameter is the message's string id and the second the failing call's code.
    // SendMessageW returns only after the frame has handled it, so the results can be checked
    // without pumping.
    SendMessageW(frame.m_hWnd, WM_USER_ERRORNOTICE, 830, static_cast<LPARAM>(0xE00A0005u));
    // The code reaches the host as a signed number, so 0xE00A0005 is expected as -536215547. The
    // list also shows that Quit raised its event once, and the frame is still there to take the
    // message after it.
    EXPECT_EQ(m_control.m_events,
              (std::vector<std::string>{"EndNotice", "ErrorNotice 1 " + std::to_string(static_cast<LONG>(0xE00A0005u))}));
    EXPECT_EQ(frame.m_nErrorId, 830u);
    EXPECT_EQ(static_cast<DWORD>(frame.m_hrError), 0xE00A0005u);
}

TEST_F(MainControlTest, TheStatusAndErrorAreasPaintTheirTextsAndColours) {
    CDlgMainControl& frame = Open();
    theApp.m_strVersion = u"Ver. 1.0.0.1";
    lstrcpynW(theApp.m_SetupData.m_Setup.szSystemName, u"Bench 3", 16);
    Microscope(2, true, true, true);
    frame.ShowPage(IDD_SETUP_COMPOSE, FALSE);
    // The colours are compared exactly, so these points have to lie on bare ground, clear of text
    // and borders.
    const POINT status = Inside(IDC_STATUS_AREA, 300, 28);
    const POINT error = Inside(IDC_ERROR_AREA, 300, 2);
    const POINT band = Inside(IDC_BAND_LEFT, 1, 380);
    EXPECT_EQ(Pixel(status.x, status.y), RGB(255, 255, 234));
    EXPECT_EQ(Pixel(band.x, band.y), RGB(192, 192, 192));
    // The bare dialog colour is read and kept, not written in as a number, so that clearing the
    // error later can be checked against whatever the dialog really shows.
    const COLORREF face = Pixel(error.x, error.y);
    EXPECT_NE(face, RGB(255, 72, 48)) << "no error: the area is not painted";

    SendMessageW(frame.m_hWnd, WM_USER_ERROR, 830, static_cast<LPARAM>(0xE00A0005u));
    EXPECT_EQ(Pixel(error.x, error.y), RGB(255, 72, 48));
    ASSERT_TRUE(qm::gdi::CaptureWindowToPng(m_control.m_hWnd, WizardArtifactPath("wizard-frame-en.png").c_str()));
    SendMessageW(frame.m_hWnd, WM_USER_ERROR, 0, 0);
    EXPECT_EQ(Pixel(error.x, error.y), face);
    EXPECT_EQ(frame.m_nErrorId, 0u);
}

TEST_F(MainControlTest, TheStatusRepaintsOnlyWhenItsTextChanges) {
    CDlgMainControl& frame = Open();
    const POINT p = Inside(IDC_STATUS_AREA, 400, 20);
    // Puts a single odd-coloured pixel straight into the window, outside any painting. It survives
    // until the area is next painted, so finding it or not tells whether a repaint took place.
    auto mark = [&] {
        HDC dc = GetDC(frame.m_hWnd);
        SetPixel(dc, p.x, p.y, RGB(1, 2, 3));
        ReleaseDC(frame.m_hWnd, dc);
    };
    SendMessageW(frame.m_hWnd, WM_USER_STATUS, IDS_GUIDE_LAMP, 0);
    mark();
    SendMessageW(frame.m_hWnd, WM_USER_STATUS, IDS_GUIDE_LAMP, 0);
    EXPECT_EQ(Pixel(p.x, p.y), RGB(1, 2, 3)) << "the same text: not repainted";
    SendMessageW(frame.m_hWnd, WM_USER_STATUS, IDS_GUIDE_COMPOSE, 0);
    EXPECT_EQ(Pixel(p.x, p.y), RGB(255, 255, 234)) << "repainted at once";
    // The repaint has wiped the first mark, so a new one is needed for the next check.
    mark();
    // There is no error before or after this call, yet the mark in the status area must go, so the
    // repaint is not skipped for an unchanged error and it covers the status area too.
    frame.SetError(0, 0);
    EXPECT_EQ(Pixel(p.x, p.y), RGB(255, 255, 234)) << "the error area always repaints";
}

TEST_F(MainControlTest, TheFrameInJapaneseKeepsItsIdsAndLayout) {
    // Set before Open so that the frame is created in this language.
    UiLanguage japanese("ja_JP.UTF-8");
    CDlgMainControl& frame = Open();
    theApp.m_strVersion = u"Ver. 1.0.0.1";
    lstrcpynW(theApp.m_SetupData.m_Setup.szSystemName, u"Bench 3", 16);
    Microscope(2, true, true, true);
    frame.ShowPage(IDD_SETUP_FILTERCUBES, FALSE);
    EXPECT_EQ(UiDriver::Text(Item(IDC_PAGE_ACCESSORIES)), u"アクセサリ");
    EXPECT_EQ(UiDriver::Text(Item(IDC_SUBPAGE2)), u"オプションキューブ");
    // The same width as in English, so the longer captions have to fit the unchanged layout.
    EXPECT_EQ(frame.m_nWidth, 752);
    SendMessageW(frame.m_hWnd, WM_USER_ERROR, 826, static_cast<LPARAM>(0x80004005u));
    ASSERT_TRUE(qm::gdi::CaptureWindowToPng(m_control.m_hWnd, WizardArtifactPath("wizard-frame-ja.png").c_str()));
}

// Every message the error area shows fits it whole, in either language: the
// ink the frame paints in the area is all the ink the message's lines make
// when drawn with room to spare, none of it cut at an edge.
class ErrorAreaTest : public WizardFixture, public testing::WithParamInterface<const char*> {
protected:
    // Text ink, white on the area's red: brighter green than the red has.
    static bool Ink(COLORREF c) { return GetGValue(c) >= 164; }

    // The ink of the text's lines, each drawn alone on a wide red ground
    // in the areas' font.
    static int InkNeeded(const std::u16string& text) {
        // Wide and high enough that a single line drawn from (10, 10) is meant to keep clear of
        // the edges, which makes its ink count the full amount.
        constexpr int kWidth = 1400, kHeight = 200;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        HFONT font = theApp.m_Util.CreateFixedFont();
        HGDIOBJ oldFont = SelectObject(dc, font);
        RECT all{0, 0, kWidth, kHeight};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        int ink = 0;
        size_t start = 0;
        // Splits at line feeds: "ab\ncd" gives "ab" from 0 to 2, then start becomes 3 and the
        // rest, "cd", is the last line. An empty text gives one empty line and no ink.
        for (;;) {
            const size_t end = text.find(u'\n', start);
            const std::u16string line = text.substr(start, end == std::u16string::npos ? end : end - start);
            HBRUSH ground = CreateSolidBrush(RGB(255, 72, 48));
            // Painting the whole ground again removes the line before it, whose ink would
            // otherwise be counted twice.
            FillRect(dc, &all, ground);
            DeleteObject(ground);
            RECT at{10, 10, kWidth, kHeight};
            // Without DT_NOPREFIX an ampersand would vanish and underline the next letter, which
            // would change the count.
            DrawTextW(dc, line.c_str(), -1, &at, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) ink += Ink(GetPixel(dc, x, y)) ? 1 : 0;
            if (end == std::u16string::npos) break;
            start = end + 1;
        }
        // The old objects go back first because GDI does not properly delete a font or bitmap that
        // is still selected into a device context.
        SelectObject(dc, oldFont);
        DeleteObject(font);
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return ink;
    }
};

TEST_P(ErrorAreaTest, EveryMessageShowsWhole) {
    UiLanguage language(GetParam());
    CDlgMainControl& frame = Open();
    // What reaches the area: the exchange's errors with the failing call's code.
    const struct {
        UINT id;
        // Zero means the message is shown without a code.
        HRESULT hr;
    } messages[] = {
        {IDS_CONNECT_ERROR, E_FAIL},
        {IDS_RECEIVE_ERROR, E_FAIL},
        {IDS_SDK_ACCESS_ERROR, E_FAIL},
        {IDS_SEND_ERROR, E_FAIL},
        {IDS_DEFAULT_DATA_LOAD_ERROR, E_FAIL},
        {IDS_INPUT_AGAIN, 0},
        {IDS_SAFETY_LOCK, 0},
        {IDS_SAME_ACCESSORIES, 0},
        {IDS_AUTO_FOCUS_REFUSED, 0},
        {IDS_FILE_ACCESS_ERROR, 0},
        {IDS_FILE_OPENING_ERROR, 0},
        {IDS_XML_FORMAT_ERROR, 0},
    };
    // The screen rectangle only supplies the width and height; the corner comes from Inside, in
    // the coordinates that Pixel takes.
    const RECT onScreen = UiDriver::ScreenRect(Item(IDC_ERROR_AREA));
    const POINT topLeft = Inside(IDC_ERROR_AREA, 0, 0);
    const RECT rect{topLeft.x, topLeft.y, topLeft.x + onScreen.right - onScreen.left,
                    topLeft.y + onScreen.bottom - onScreen.top};
    for (const auto& m : messages) {
        std::u16string text = SetupLoadString(m.id);
        // Must match the text the frame puts together, since the ink of the two is compared.
        // E_FAIL adds " [80004005]".
        if (m.hr != 0) text += qm::Format(u" [%08lX]", m.hr);
        SCOPED_TRACE(qm::utf::Utf16ToUtf8(text));
        // The step through DWORD keeps a negative code from being sign-extended: with a 64-bit
        // LPARAM, E_FAIL would otherwise arrive as 0xFFFFFFFF80004005.
        SendMessageW(frame.m_hWnd, WM_USER_ERROR, m.id, static_cast<LPARAM>(static_cast<DWORD>(m.hr)));
        int shown = 0;
        bool cut = false;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x) {
                // The threshold in Ink is halfway between the two greens, (72 + 255) / 2 = 163.5,
                // so a smoothed edge pixel counts once it is nearer to white than to the red.
                if (!Ink(Pixel(x, y))) continue;
                ++shown;
                // Ink in the last three columns or the bottom row means the text ran into the
                // edge. With a right edge of 700, columns 697 to 699 count as cut.
                cut = cut || x >= rect.right - 3 || y == rect.bottom - 1;  // the text keeps 2 pixels in
            }
        // The count does not depend on where a line sits, so the frame may place or break the
        // lines as it likes; fewer pixels than needed means that part of a letter is lost.
        EXPECT_GE(shown, InkNeeded(text));
        EXPECT_FALSE(cut) << "ink at the area's edge";
    }
    if (std::string(GetParam()).starts_with("ja")) {
        SendMessageW(frame.m_hWnd, WM_USER_ERROR, IDS_INPUT_AGAIN, 0);
        ASSERT_TRUE(qm::gdi::CaptureWindowToPng(m_control.m_hWnd, WizardArtifactPath("wizard-error-816-ja.png").c_str()));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ErrorAreaTest, testing::Values("en_US.UTF-8", "ja_JP.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // full locale with its dot and hyphen cannot be used. The first two
                             // letters give "en" and "ja", and a further locale must differ in
                             // them.
                             return std::string(info.param).substr(0, 2);
                         });

}  // namespace
}  // namespace qm::test
