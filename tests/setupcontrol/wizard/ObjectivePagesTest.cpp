// The Objective and Optional Obj. pages in the frame, driven as a person
// would: the list of each nosepiece position, what leaving the pages
// stores, the checks of the user objective's fields, the one question for
// incomplete positions, the autofocus controller's magnification-only page
// and nosepieces larger than the SDK's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/gdi/Gdi.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgSetupObjective.h"
#include "setupcontrol/wizard/DlgSetupOptionalobj.h"
#include "setupcontrol/wizard/ListRowLayout.h"
#include "setupcontrol/wizard/ObjectiveCubeIds.h"
#include "tests/setupcontrol/wizard/PageFixture.h"

namespace qm::test {
namespace {

// Drives the catalogue page and the user objective page against a small catalogue and checks the
// nosepiece part of the set-up record. Each test puts codes into the record, shows a page, acts on
// its controls and then leaves, because the pages write to the record on leaving. A position's
// code is 0 for empty, a catalogue code, or 241 plus its index for a user objective. The
// constructor sets five positions and controller type 2; tests that need another nosepiece, focus
// drive or controller change that before the page is shown.
class ObjectivePagesTest : public PageFixture {
protected:
    ObjectivePagesTest() {
        Microscope(2, true, true, true);
        CInfoData& info = theApp.m_InfoData;
        info.m_nNosepieceNum = 5;
        ObjectiveNames();
        info.m_nObjectiveNum = 3;
        info.m_Objective[0] = {1, 1, 1, 2.5, 8.8, 0.075, u"PA 2.5x", 0};
        info.m_Objective[1] = {2, 2, 2, 10, 0.16, 0.3, u"PF 10x", 1};
        info.m_Objective[2] = {241, 1, 1, 20, 1, 0.5, u"NOT LISTED", 0};  // a user code is never a catalogue row
    }
    SetupNosepiece& Nosepiece() { return theApp.m_SetupData.m_Setup.nosepiece; }
    // Fills only the optional entry, starting from a cleared one so that nothing of an earlier
    // case remains. The position does not use it until nObjectiveCode holds the same code, which
    // the caller sets where needed.
    void UserObjective(int position, const WCHAR* name, double magnification) {
        OptionalObjective& o = Nosepiece().optional[position];
        o = OptionalObjective{};
        o.nCode = kUserCodeFirst + position;
        SetupCopyText(o.szName, name);
        SetupCopyText(o.szSeries, u"Plan Apo");
        SetupCopyText(o.szType, u"Oil");
        o.dMagnification = magnification;
        o.dWorkingDistance = 0.2;
        o.dNumericalAperture = 1.4;
    }
    // Returns the texts in a fixed order: series, type, magnification, working distance, aperture,
    // name, DIC. The expected vectors must follow that order.
    std::vector<std::u16string> Fields() {
        std::vector<std::u16string> texts;
        for (int id : {IDC_OBJECTIVE_SERIES, IDC_OBJECTIVE_TYPE, IDC_OBJECTIVE_MAG, IDC_OBJECTIVE_WD, IDC_OBJECTIVE_NA,
                       IDC_OBJECTIVE_NAME, IDC_OBJECTIVE_DIC})
            texts.push_back(UiDriver::Text(PageItem(id)));
        return texts;
    }
};

// Puts one position in each state: 0 holds the user code 241, 1 is empty and 2 holds catalogue
// code 2. The catalogue entry with code 241 must not appear as a row.
TEST_F(ObjectivePagesTest, EachPositionListsItsUserObjectiveTheDashesAndTheCatalogue) {
    UserObjective(0, u"MINE 60x", 60);
    Nosepiece().nObjectiveCode[0] = 241;
    Nosepiece().nObjectiveCode[1] = 0;
    Nosepiece().nObjectiveCode[2] = 2;
    Show(IDD_SETUP_OBJECTIVE);
    ASSERT_EQ(CurrentPage(), IDD_SETUP_OBJECTIVE);
    HWND list = PageItem(IDC_OBJECTIVE_LIST);
    const std::u16string dashes = CListRowLayout::Objective().Dashes();
    EXPECT_EQ(UiDriver::Items(PageItem(IDC_OBJECTIVE_TAB)).size(), 5u);
    EXPECT_EQ(UiDriver::Items(list),
              (std::vector<std::u16string>{
                  u"(Optional setting)", dashes,
                  u"Plan Apo            Dry        2.5x    8.80    0.075   PA 2.5x                 ",
                  u"Plan Fluor          Oil        10x     0.16    0.300   PF 10x                 N"}));
    // Code 241 at position 0 is the user objective, which stands on the optional row above the
    // dashes.
    EXPECT_EQ(UiDriver::Selection(list), 0);
    EXPECT_EQ(Fields(),
              (std::vector<std::u16string>{u"Plan Apo", u"Oil", u"60x", u"0.20", u"1.400", u"MINE 60x", u""}));

    ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_OBJECTIVE_TAB), 1));
    // Without the optional row the rest moves up by one, so the dashes are row 0 and an empty
    // position selects them.
    EXPECT_EQ(UiDriver::Items(list).front(), dashes) << "no user objective, no optional row";
    EXPECT_EQ(UiDriver::Selection(list), 0);
    ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_OBJECTIVE_TAB), 2));
    // Here row 0 is the dashes, row 1 code 1 and row 2 code 2. On tab 0 code 2 would be row 3, so
    // a row number has meaning only together with its tab.
    EXPECT_EQ(UiDriver::Selection(list), 2);
    EXPECT_EQ(Fields(),
              (std::vector<std::u16string>{u"Plan Fluor", u"Oil", u"10x", u"0.16", u"0.300", u"PF 10x", u"N"}));
}

// All positions start with code 1, so that a changed position stands out from an untouched one.
// Only position 1 has a user objective, which makes row 0 mean different things on tabs 0 and 1.
TEST_F(ObjectivePagesTest, TheRowsChosenOnEachTabAreStoredOnLeaving) {
    UserObjective(1, u"MINE", 60);
    for (int i = 0; i < 5; ++i) Nosepiece().nObjectiveCode[i] = 1;
    Show(IDD_SETUP_OBJECTIVE);
    HWND tab = PageItem(IDC_OBJECTIVE_TAB), list = PageItem(IDC_OBJECTIVE_LIST);
    ASSERT_TRUE(m_driver.SelectListItem(list, 0));  // the dash row
    ASSERT_TRUE(m_driver.SelectTab(tab, 1));
    ASSERT_TRUE(m_driver.SelectListItem(list, 0));  // the user objective
    ASSERT_TRUE(m_driver.SelectTab(tab, 3));
    ASSERT_TRUE(m_driver.SelectListItem(list, 2));  // catalogue code 2
    // The page keeps the choices of the tabs itself until it is left. Writing earlier would change
    // the record even if the page were dropped without applying.
    EXPECT_EQ(Nosepiece().nObjectiveCode[0], 1) << "nothing is stored before the page is left";
    Leave();
    // Tab 0 took the dashes, giving 0; tab 1 its user objective, giving 242; tab 3 catalogue code
    // 2. Tabs 2 and 4 were not shown and keep 1.
    EXPECT_EQ(std::vector<int>(Nosepiece().nObjectiveCode, Nosepiece().nObjectiveCode + 5),
              (std::vector<int>{0, 242, 1, 2, 1}));
}

// The drive type must be set before the page is shown. The tab stays usable, so the fields still
// follow the position even though the list takes no choice.
TEST_F(ObjectivePagesTest, WithTheAutofocusModuleTheListIsDisabledButTheTabsStillShowTheChoice) {
    theApp.m_nZDriveType = 2;
    Nosepiece().nObjectiveCode[1] = 2;
    Show(IDD_SETUP_OBJECTIVE);
    EXPECT_FALSE(UiDriver::Enabled(PageItem(IDC_OBJECTIVE_LIST)));
    ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_OBJECTIVE_TAB), 1));
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OBJECTIVE_NAME)), u"PF 10x");
}

// The number of tabs comes from m_nNosepieceNum, and the last one must reach index 6 of the code
// array. Putting code 2 there proves that position 7 is read and not only drawn.
TEST_F(ObjectivePagesTest, ASevenPositionNosepieceShowsSevenTabsOnBothPages) {
    theApp.m_InfoData.m_nNosepieceNum = 7;
    Nosepiece().nObjectiveCode[6] = 2;
    Show(IDD_SETUP_OBJECTIVE);
    EXPECT_EQ(UiDriver::Items(PageItem(IDC_OBJECTIVE_TAB)),
              (std::vector<std::u16string>{u"1", u"2", u"3", u"4", u"5", u"6", u"7"}));
    ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_OBJECTIVE_TAB), 6));
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OBJECTIVE_NAME)), u"PF 10x");
    Show(IDD_SETUP_OPTIONALOBJ);
    EXPECT_EQ(UiDriver::Items(PageItem(IDC_OPTOBJ_TAB)).size(), 7u);
}

// ---- Optional Obj. ----------------------------------------------------------------

TEST_F(ObjectivePagesTest, TheFieldsAreCheckedInOrderAndARefusedFieldKeepsTheTab) {
    // One edit of one field over a valid user objective. The stored magnification varies because
    // the check depends on it: an unchanged value passes even when it is out of range.
    struct Case {
        int field;
        const char16_t* text;
        double storedMagnification;
        UINT error;  // 0: accepted
    };
    // The ends of the ranges belong to them: 0.5 and 200, 40, and 2 pass, while 0.4, 200.1, 40.01
    // and 2.001 do not. The text 200.1 is refused over a stored 10 but accepted over a stored
    // 200.1. An exponent or an empty field counts as not numeric, which is a different error from
    // a number out of range.
    const Case cases[] = {
        {IDC_OPTOBJ_MAG, u"0.4", 10, IDS_MAG_RANGE},
        {IDC_OPTOBJ_MAG, u"0.5", 10, 0},
        {IDC_OPTOBJ_MAG, u"200", 10, 0},
        {IDC_OPTOBJ_MAG, u"200.1", 10, IDS_MAG_RANGE},
        {IDC_OPTOBJ_MAG, u"200.1", 200.1, 0},
        {IDC_OPTOBJ_MAG, u"1e2", 10, IDS_NUMERIC_ONLY},
        {IDC_OPTOBJ_MAG, u"", 10, IDS_NUMERIC_ONLY},
        {IDC_OPTOBJ_WD, u"0.009", 10, IDS_WD_RANGE},
        {IDC_OPTOBJ_WD, u"40", 10, 0},
        {IDC_OPTOBJ_WD, u"40.01", 10, IDS_WD_RANGE},
        {IDC_OPTOBJ_WD, u"x", 10, IDS_NUMERIC_ONLY},
        {IDC_OPTOBJ_NA, u"2", 10, 0},
        {IDC_OPTOBJ_NA, u"2.001", 10, IDS_NA_RANGE},
        {IDC_OPTOBJ_NA, u"0", 10, IDS_NA_RANGE},
        {IDC_OPTOBJ_NAME, u"a&b", 10, IDS_INPUT_AGAIN},
        {IDC_OPTOBJ_NAME, u"Plan (60x)", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        // The record is rebuilt for each case, as an accepted case may have changed it.
        UserObjective(0, u"MINE", c.storedMagnification);
        Nosepiece().nObjectiveCode[0] = 241;
        // Closing applies nothing, so the record just set survives, and the page is made anew
        // without the text typed in the previous case.
        Close();
        Show(IDD_SETUP_OPTIONALOBJ);
        ASSERT_EQ(CurrentPage(), IDD_SETUP_OPTIONALOBJ);
        Type(c.field, c.text);
        // Changing the tab is what starts the check; typing alone reports nothing.
        ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_OPTOBJ_TAB), 1));
        EXPECT_EQ(Frame().m_nErrorId, c.error);
        // A refused field keeps tab 0 selected, so that the wrong entry stays in view; an accepted
        // one lets tab 1 through.
        EXPECT_EQ(UiDriver::Selection(PageItem(IDC_OPTOBJ_TAB)), c.error != 0 ? 0 : 1);
        if (c.error != 0) {
            EXPECT_EQ(::GetFocus(), PageItem(c.field));
            // The whole text is selected for retyping: for 0.4 the selection runs from 0 to 3.
            EXPECT_EQ(Selected(c.field),
                      (std::pair<int, int>{0, static_cast<int>(UiDriver::Text(PageItem(c.field)).size())}));
        }
    }
}

// Position 1 starts with catalogue code 2 and only its name is edited. The series, type,
// magnification and distance are copied from the catalogue into the user entry, under code 242.
// The DIC is the exception: the page shows N before the edit, but the stored entry has an empty
// text and 0.
TEST_F(ObjectivePagesTest, ChangingOnlyTheNameMakesTheCatalogueObjectiveAUserObjectiveWithoutDic) {
    Nosepiece().nObjectiveCode[1] = 2;
    Show(IDD_SETUP_OPTIONALOBJ);
    ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_OPTOBJ_TAB), 1));
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTOBJ_DIC)), u"N");
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTOBJ_SERIES)), u"Plan Fluor");
    Type(IDC_OPTOBJ_NAME, u"MY 10x");
    Leave();
    const OptionalObjective& stored = Nosepiece().optional[1];
    EXPECT_EQ(Nosepiece().nObjectiveCode[1], 242);
    EXPECT_EQ(stored.nCode, 242);
    EXPECT_EQ(std::u16string(stored.szName), u"MY 10x");
    EXPECT_EQ(std::u16string(stored.szSeries), u"Plan Fluor");
    EXPECT_EQ(std::u16string(stored.szType), u"Oil");
    EXPECT_EQ(stored.dMagnification, 10);
    EXPECT_DOUBLE_EQ(stored.dWorkingDistance, 0.16);
    EXPECT_EQ(std::u16string(stored.szDic), u"");
    EXPECT_EQ(stored.nDic, 0);
    EXPECT_EQ(Nosepiece().nObjectiveCode[0], 0) << "a position merely shown is not stored";
}

// A name without series and type makes a position incomplete, yet changing the tab is allowed. The
// question comes when the page is left and names tab 1, the first of the two, although both are
// affected.
TEST_F(ObjectivePagesTest, TwoIncompletePositionsAskOnceAndOkKeepsBoth) {
    Show(IDD_SETUP_OPTIONALOBJ);
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTOBJ_MAG)), u"0.5") << "an empty position shows the smallest values";
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTOBJ_WD)), u"0.01");
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTOBJ_NA)), u"0.001");
    Type(IDC_OPTOBJ_NAME, u"A");  // no series, no type
    ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_OPTOBJ_TAB), 1));
    Type(IDC_OPTOBJ_NAME, u"B");

    // The answer has to be arranged before the click, because the message box opens while the
    // click is being handled.
    m_driver.ExpectMessageBox(u"nosepiece tab[1]", IDCANCEL);
    ASSERT_TRUE(Click(IDC_PAGE_FILTERCUBE));
    EXPECT_EQ(CurrentPage(), IDD_SETUP_OPTIONALOBJ) << "Cancel keeps the page";

    m_driver.ExpectMessageBox(u"nosepiece tab[1]", IDOK);
    ASSERT_TRUE(Click(IDC_PAGE_FILTERCUBE));
    EXPECT_EQ(CurrentPage(), IDD_SETUP_FILTERCUBES);
    // Two boxes for two attempts to leave, the cancelled one and the confirmed one, with two
    // incomplete positions in each.
    EXPECT_EQ(m_driver.MessageBoxes().size(), 2u) << "one question per leaving, not one per position";
    // Confirming keeps both positions as the record had them, which is empty; the names A and B
    // are dropped.
    EXPECT_EQ(Nosepiece().nObjectiveCode[0], 0);
    EXPECT_EQ(Nosepiece().nObjectiveCode[1], 0);
    EXPECT_EQ(Nosepiece().optional[0].nCode, 0);
}

// Only tabs 0 and 1 are shown. Position 0 starts with a 10x catalogue objective, position 1 empty
// and position 3 with code 1, which covers a converted, an empty and an untouched position.
TEST_F(ObjectivePagesTest, AutofocusControllerMakesEveryTabLeftAUserObjective) {
    SetControllerType(3);
    Nosepiece().nObjectiveCode[0] = 2;
    Nosepiece().nObjectiveCode[3] = 1;
    Show(IDD_SETUP_OBJECTIVE);
    // The catalogue page was asked for, but with this controller the frame opens the user
    // objective page in its place.
    ASSERT_EQ(CurrentPage(), IDD_SETUP_OPTIONALOBJ) << "the autofocus controller's objective page";
    HWND magnifications = PageItem(IDC_OPTOBJ_MAG_LIST);
    EXPECT_EQ(UiDriver::Items(magnifications),
              (std::vector<std::u16string>{u"-----", u"1x", u"2x", u"2.5x", u"4x", u"5x", u"10x", u"20x", u"40x",
                                           u"50x", u"60x", u"100x", u"150x"}));
    for (int id : {IDC_OPTOBJ_MAG_LIST, IDC_OPTOBJ_NAME, IDC_OPTOBJ_SERIES_LIST, IDC_OPTOBJ_WD, IDC_OPTOBJ_DIC})
        EXPECT_FALSE(UiDriver::Enabled(PageItem(id))) << id;
    // Row 6 is 10x, found by the magnification of catalogue code 2. The name stays blank, as this
    // page takes over nothing but the magnification.
    EXPECT_EQ(UiDriver::Selection(magnifications), 6);
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTOBJ_MAG)), u"10");
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTOBJ_NAME)), u"");
    ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_OPTOBJ_TAB), 1));
    EXPECT_EQ(UiDriver::Selection(magnifications), 0);
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTOBJ_MAG)), u"-----") << "an empty position: the entry for none, as it is";
    Leave();
    // Tab 0 was left by the change to tab 1, and tab 1 by leaving the page, so both are stored.
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        const OptionalObjective& o = Nosepiece().optional[i];
        EXPECT_EQ(Nosepiece().nObjectiveCode[i], 241 + i);
        EXPECT_EQ(o.nCode, 241 + i);
        // The dashes are stored as magnification 0, and even the empty position gets a user code.
        // The distance and aperture are the fixed 0.1 and 0.01, not the 0.16 and 0.3 of the
        // catalogue objective.
        EXPECT_EQ(o.dMagnification, i == 0 ? 10 : 0);
        EXPECT_DOUBLE_EQ(o.dWorkingDistance, 0.1);
        EXPECT_DOUBLE_EQ(o.dNumericalAperture, 0.01);
        EXPECT_EQ(std::u16string(o.szName), u"");
    }
    EXPECT_EQ(Nosepiece().nObjectiveCode[3], 1) << "a tab never shown stays as it was";
}

}  // namespace
}  // namespace qm::test
