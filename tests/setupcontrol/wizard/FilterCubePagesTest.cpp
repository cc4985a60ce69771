// The Filter Cube, Optional Cube and Optional Item pages in the frame: the
// list of each cassette position with and without the DIC unit, codes the
// lists cannot show, the user blocks of positions 3 and 4, the question for
// a block without a name, and the user filter names in the set-up and in
// the catalogues.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/ListRowLayout.h"
#include "setupcontrol/wizard/ObjectiveCubeIds.h"
#include "tests/setupcontrol/wizard/PageFixture.h"

namespace qm::test {
namespace {

class FilterCubePagesTest : public PageFixture {
protected:
    FilterCubePagesTest() {
        Microscope(2, true, true, true);
        CInfoData& info = theApp.m_InfoData;
        info.m_nFilterNum = 6;
        // As the load leaves them: compacted, user codes from 241 on where the SDK has names.
        info.m_nExciterNum = 3;
        info.m_Exciter[0] = {1, u"EX330-380"};
        info.m_Exciter[1] = {2, u"EX450-490"};
        info.m_Exciter[2] = {241, u"UV-OWN"};
        info.m_nDichroicNum = 1;
        info.m_Dichroic[0] = {1, u"DM400"};
        info.m_nBarrierNum = 1;
        info.m_Barrier[0] = {1, u"BA420"};
        info.m_nFilterBlockNum = 5;
        // After the name come the exciter, dichroic and barrier codes, with 0 for no filter, which
        // the pages show as dashes. UV-2A with 1, 1, 1 therefore reads EX330-380, DM400, BA420.
        info.m_FilterBlock[0] = {1, u"BF", 0, 0, 0};
        info.m_FilterBlock[1] = {2, u"DF", 0, 0, 0};
        info.m_FilterBlock[2] = {3, u"DIC", 0, 0, 0};
        info.m_FilterBlock[3] = {5, u"UV-2A", 1, 1, 1};
        info.m_FilterBlock[4] = {243, u"USER", 241, 1, 1};
        theApp.m_SetupData.m_Setup.composeCurrent.bDic = FALSE;
        SetupFilter& f = Filter();
        // Indices 2 to 5 are positions 3 to 6. Indices 0 and 1 stay untouched because the first
        // two positions have fixed rows and store no choice.
        for (int p = 2; p < 6; ++p) f.nCubeCode[p] = 5;
        // Index r belongs to user code 241 + r, so this name must match catalogue entry 241 above.
        // The barrier names are left empty on purpose: the Optional Item test depends on the
        // difference between empty and dashes.
        SetupCopyText(f.szExciter[0], u"UV-OWN");
        for (int r = 1; r < 9; ++r) SetupCopyText(f.szExciter[r], u"----------");
    }
    SetupFilter& Filter() { return theApp.m_SetupData.m_Setup.filter; }
    // Reads the code kept as item data of each row, so that tests can check which blocks are
    // offered without depending on the row texts. A list without rows gives an empty vector.
    std::vector<int> ListData(int id) {
        std::vector<int> data;
        HWND list = PageItem(id);
        for (int i = 0; i < static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i)
            data.push_back(static_cast<int>(::SendMessageW(list, LB_GETITEMDATA, i, 0)));
        return data;
    }
    // The order is name, exciter, dichroic, barrier, and the expected vectors in the tests rely on
    // it.
    std::vector<std::u16string> CubeFields() {
        std::vector<std::u16string> texts;
        for (int id : {IDC_CUBE_NAME, IDC_CUBE_EXCITER, IDC_CUBE_DICHROIC, IDC_CUBE_BARRIER})
            texts.push_back(UiDriver::Text(PageItem(id)));
        return texts;
    }
};

TEST_F(FilterCubePagesTest, EachPositionListsWhatFitsThereWithAndWithoutTheDicUnit) {
    struct Case {
        BOOL dic;
        int position;  // 0-based tab
        std::vector<int> data;
    };
    // On the first two tabs the single row carries 0, although the catalogue codes of BF and DF
    // are 1 and 2. User block 243 is in the catalogue too, yet appears in none of these lists
    // because no position holds it.
    const Case cases[] = {
        {TRUE, 0, {0}},       {TRUE, 1, {0}},      // the fixed BF and DF rows
        {TRUE, 2, {0, 3, 5}}, {FALSE, 2, {0, 5}},  // the DIC block only with the DIC unit
        {TRUE, 3, {0, 5}},    {TRUE, 4, {}},       // never at position 4; nothing from position 5 on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        theApp.m_SetupData.m_Setup.composeCurrent.bDic = c.dic;
        // The page is built anew for each case so that its lists reflect the flag just set.
        Close();
        Show(IDD_SETUP_FILTERCUBES);
        ASSERT_EQ(UiDriver::Selection(PageItem(IDC_CUBE_TAB)), 2) << "the page opens on position 3";
        ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_CUBE_TAB), c.position));
        EXPECT_EQ(ListData(IDC_CUBE_LIST), c.data);
    }
    EXPECT_EQ(UiDriver::Items(PageItem(IDC_CUBE_TAB)).size(), 6u);
    ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_CUBE_TAB), 0));
    // Each column is padded to 20 characters: BF with 18 blanks, ten dashes with ten blanks. The
    // last column has no padding.
    EXPECT_EQ(UiDriver::Items(PageItem(IDC_CUBE_LIST)),
              (std::vector<std::u16string>{u"BF                  ----------          ----------          ----------"}));
    EXPECT_EQ(CubeFields(), (std::vector<std::u16string>{u"BF", u"----------", u"----------", u"----------"}));
}

TEST_F(FilterCubePagesTest, ViewingATabWhoseCodeItsListCannotShowKeepsTheCode) {
    Filter().nCubeCode[2] = 3;  // the DIC block, but no DIC unit
    Filter().nCubeCode[3] = 3;  // the DIC block at position 4
    Filter().nCubeCode[4] = 7;
    Filter().nCubeCode[5] = 9;
    Filter().nCubeCode[0] = 1;
    Show(IDD_SETUP_FILTERCUBES);
    for (int p = 0; p < 6; ++p) ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_CUBE_TAB), p));
    // The loop ends on position 6, whose list has no rows, so there is no selection even though
    // the position holds code 9.
    EXPECT_EQ(UiDriver::Selection(PageItem(IDC_CUBE_LIST)), -1);
    Leave();
    // Position 2 was never given a code here and is still 0 after its DF row was on show. Codes 3,
    // 3, 7 and 9 survive although their lists had no row for them.
    EXPECT_EQ(std::vector<int>(Filter().nCubeCode, Filter().nCubeCode + 6), (std::vector<int>{1, 0, 3, 3, 7, 9}))
        << "only a choice changes a code; positions 1 and 2 are never written";
}

TEST_F(FilterCubePagesTest, AChosenRowIsStoredAndTheUserBlockShowsItsFilterNames) {
    FilterBlockEntry& user = Filter().optional[2];
    // The set-up's own entry wins over the catalogue's block of the same code: the name field
    // shows MINE, not USER. Barrier 250 matches nothing and gives an empty field, unlike 0, which
    // gives dashes.
    user = {243, u"MINE", 241, 1, 250};  // 250: a file's code, no user filter
    Filter().nCubeCode[2] = 243;
    Show(IDD_SETUP_FILTERCUBES);
    // The user block gets the first row because position 3 holds its code. The DIC block is absent
    // since the fixture switches the DIC unit off.
    EXPECT_EQ(ListData(IDC_CUBE_LIST), (std::vector<int>{243, 0, 5}));
    EXPECT_EQ(UiDriver::Items(PageItem(IDC_CUBE_LIST)).front(), u"(Optional setting)");
    EXPECT_EQ(CubeFields(), (std::vector<std::u16string>{u"MINE", u"UV-OWN", u"DM400", u""}));
    ASSERT_TRUE(m_driver.SelectListItem(PageItem(IDC_CUBE_LIST), 2));
    EXPECT_EQ(CubeFields(), (std::vector<std::u16string>{u"UV-2A", u"EX330-380", u"DM400", u"BA420"}));
    ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_CUBE_TAB), 3));
    // Position 4 does not hold a user code, so its rows are 0 and 5, and row 0 is the empty choice
    // rather than the user block.
    ASSERT_TRUE(m_driver.SelectListItem(PageItem(IDC_CUBE_LIST), 0));
    Leave();
    EXPECT_EQ(Filter().nCubeCode[2], 5);
    EXPECT_EQ(Filter().nCubeCode[3], 0);
}

// ---- Optional Cube ----------------------------------------------------------------

TEST_F(FilterCubePagesTest, TheFilterListsHoldTheCatalogueAndTheDefinedUserNames) {
    Filter().optional[2] = {243, u"MINE", 241, 1, 0};
    Filter().nCubeCode[2] = 243;
    Show(IDD_SETUP_OPTIONALCUBE);
    EXPECT_EQ(UiDriver::Items(PageItem(IDC_OPTCUBE_EXCITER_LIST)),
              (std::vector<std::u16string>{u"----------", u"EX330-380", u"EX450-490", u"UV-OWN"}));
    // Row and code part at the user name: 241 is in row 3. A choice must therefore be taken from
    // the item data, not from the row number.
    EXPECT_EQ(ListData(IDC_OPTCUBE_EXCITER_LIST), (std::vector<int>{0, 1, 2, 241}));
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTCUBE_NAME)), u"MINE");
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTCUBE_EXCITER)), u"UV-OWN");
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTCUBE_BARRIER)), u"----------");
    // Position 1 has a fixed block, so its name cannot be edited and the exciter list is hidden.
    ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_OPTCUBE_TAB), 0));
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTCUBE_NAME)), u"BF");
    EXPECT_FALSE(UiDriver::Enabled(PageItem(IDC_OPTCUBE_NAME)));
    EXPECT_FALSE(UiDriver::Shown(PageItem(IDC_OPTCUBE_EXCITER_LIST)));
    ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_OPTCUBE_TAB), 3));
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTCUBE_NAME)), u"UV-2A") << "a catalogue block starts the composition";
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTCUBE_EXCITER)), u"EX330-380");
}

// Positions 3 and 4 share the user codes 243 and 244. With 243 taken by position 4, the edited
// position 3 must get 244, both as its cube code and in its own block entry.
TEST_F(FilterCubePagesTest, EditingPosition3WhilePosition4HoldsItsCodeTakesTheOtherCode) {
    Filter().nCubeCode[3] = 243;
    Filter().optional[3] = {243, u"FOUR", 1, 1, 1};
    Show(IDD_SETUP_OPTIONALCUBE);
    Type(IDC_OPTCUBE_NAME, u"THREE");
    // Row 0 holds the dashes and row 1 EX330-380, so row 2 is code 2.
    ASSERT_TRUE(m_driver.SelectListItem(PageItem(IDC_OPTCUBE_EXCITER_LIST), 2));
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTCUBE_EXCITER)), u"EX450-490");
    Leave();
    EXPECT_EQ(Filter().nCubeCode[2], 244);
    EXPECT_EQ(Filter().optional[2].nCode, 244);
    EXPECT_EQ(std::u16string(Filter().optional[2].szName), u"THREE");
    EXPECT_EQ(Filter().optional[2].nExcitation, 2);
    EXPECT_EQ(Filter().optional[2].nDichroic, 1) << "the rest of the catalogue block it started from";
    EXPECT_EQ(Filter().nCubeCode[3], 243) << "position 4 was not edited";
}

TEST_F(FilterCubePagesTest, ABlockWithoutANameAsksOncePerPositionAndARefusedNameKeepsTheTab) {
    Show(IDD_SETUP_OPTIONALCUBE);
    Type(IDC_OPTCUBE_NAME, u"a&b");
    // The true result only says that the driver made the click. The refusal shows in the tab
    // staying at index 2, with the focus back in the name.
    ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_OPTCUBE_TAB), 3));
    EXPECT_EQ(Frame().m_nErrorId, static_cast<UINT>(IDS_INPUT_AGAIN));
    EXPECT_EQ(UiDriver::Selection(PageItem(IDC_OPTCUBE_TAB)), 2);
    EXPECT_EQ(::GetFocus(), PageItem(IDC_OPTCUBE_NAME));

    // An empty name, unlike a&b, does not stop the change of tab; the question about it waits
    // until the page is left.
    Type(IDC_OPTCUBE_NAME, u"");
    ASSERT_TRUE(m_driver.SelectTab(PageItem(IDC_OPTCUBE_TAB), 3));
    Type(IDC_OPTCUBE_NAME, u"");
    ASSERT_TRUE(m_driver.SelectListItem(PageItem(IDC_OPTCUBE_BARRIER_LIST), 0));  // the dashes: a change from 1
    // The answers must be queued before Leave, which raises the boxes in position order.
    m_driver.ExpectMessageBox(u"cassette tab[3]", IDOK);
    m_driver.ExpectMessageBox(u"cassette tab[4]", IDCANCEL);
    Leave();
    EXPECT_EQ(m_driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(CurrentPage(), IDD_SETUP_OPTIONALCUBE) << "Cancel keeps the page";
    // Cancel at position 4 also holds back position 3, although its question was answered with OK:
    // neither code changes.
    EXPECT_EQ(Filter().nCubeCode[2], 5);
    EXPECT_EQ(Filter().nCubeCode[3], 5);
}

// ---- Optional Item ----------------------------------------------------------------

TEST_F(FilterCubePagesTest, UserNamesGoToTheSetUpAndToTheCatalogueEntryOfTheirCode) {
    Show(IDD_SETUP_OPTIONALITEM);
    // The ids run across rows of three, with the exciter first and the barrier last. Row 9 starts
    // at 24, so its barrier is at 24 + 2 = 26.
    const int exciter1 = IDC_OPTITEM_FIRST, exciter2 = IDC_OPTITEM_FIRST + 3, barrier9 = IDC_OPTITEM_FIRST + 26;
    EXPECT_EQ(UiDriver::Text(PageItem(exciter1)), u"UV-OWN");
    EXPECT_EQ(UiDriver::Text(PageItem(IDC_OPTITEM_FIRST + 1)), u"----------") << "an empty name shows as dashes";
    EXPECT_EQ(::GetFocus(), PageItem(exciter1));

    Type(barrier9, u"a&b");
    Leave();
    EXPECT_EQ(Frame().m_nErrorId, static_cast<UINT>(IDS_INPUT_AGAIN));
    // The range 0 to 3 covers all of a&b, so the refused text is ready to be overtyped.
    EXPECT_EQ(Selected(barrier9), (std::pair<int, int>{0, 3})) << "the frame then focuses its page button";
    EXPECT_EQ(CurrentPage(), IDD_SETUP_OPTIONALITEM);

    Type(barrier9, u"BA-OWN");
    Type(exciter1, u"");
    Type(exciter2, u"EX-TWO");
    Leave();
    ASSERT_EQ(CurrentPage(), IDD_SETUP_SYSTEMNAME);
    const CInfoData& info = theApp.m_InfoData;
    EXPECT_EQ(std::u16string(Filter().szExciter[0]), u"----------");
    EXPECT_EQ(std::u16string(Filter().szExciter[1]), u"EX-TWO");
    EXPECT_EQ(std::u16string(Filter().szBarrier[8]), u"BA-OWN");
    // The catalogue is compacted: code 241 sits at index 2, and 242 and 249 are added after the others.
    ASSERT_EQ(info.m_nExciterNum, 4);
    EXPECT_EQ(info.m_Exciter[0].nCode, 1);
    EXPECT_EQ(std::u16string(info.m_Exciter[0].szName), u"EX330-380");
    // Emptying the name does not remove entry 241; it keeps its place and gets dashes.
    EXPECT_EQ(std::u16string(info.m_Exciter[2].szName), u"----------");
    // Codes 243 to 249 are not added, as their exciter names were dashes before and after.
    EXPECT_EQ(info.m_Exciter[3].nCode, 242);
    EXPECT_EQ(std::u16string(info.m_Exciter[3].szName), u"EX-TWO");
    // Names never set were stored empty: they become dashes, in the set-up and under their codes.
    ASSERT_EQ(info.m_nBarrierNum, 10);
    // BA420 and the nine codes 241 to 249 make 10, which puts 249 at index 9.
    EXPECT_EQ(info.m_Barrier[9].nCode, 249);
    EXPECT_EQ(std::u16string(info.m_Barrier[9].szName), u"BA-OWN");
    EXPECT_EQ(std::u16string(Filter().szBarrier[0]), u"----------");

    // Entry 241 is still in the catalogue, so the list has to leave it out by its dashes.
    Show(IDD_SETUP_OPTIONALCUBE);
    EXPECT_EQ(UiDriver::Items(PageItem(IDC_OPTCUBE_EXCITER_LIST)),
              (std::vector<std::u16string>{u"----------", u"EX330-380", u"EX450-490", u"EX-TWO"}))
        << "the emptied name has left the list, the new one has joined it";
}

}  // namespace
}  // namespace qm::test
