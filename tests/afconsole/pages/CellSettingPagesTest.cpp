// The AF speed page and the five cell setting pages of the customise
// dialog, driven as a person drives them against the emulated unit, directly
// and through the controller.
#include <gtest/gtest.h>

#include <algorithm>

#include "afconsole/rules/ExchangeRules.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/afconsole/pages/RecipePagesFixture.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

using emulator::Exchange;

// Drives the AF speed page and the five cell pages with mouse and keyboard input, then checks
// three places: the commands sent, the emulated unit's settings and what the pages show. Connect
// prepares the unit and opens the dialog, Show switches to a page through its button, and message
// boxes are announced before the click that raises them. The tests rely on Sent() giving just the
// commands since its previous call, so an unread command would spoil the next comparison. A change
// marks m_bCustomizeChanged, which later decides whether leaving or loading asks to save.
class CustomisePages : public RecipePagesFixture {
protected:
    // Connects to a unit on that revolver address and observation method,
    // makes `recipe` current and opens the customise dialog.
    void Connect(std::size_t kind, int address = 1, int method = 1, int recipe = 4) {
        // The unit gets its address and method through the model, not through commands, so the
        // dialog learns them by connecting.
        RecipePagesFixture::Connect(BothConnectionKinds()[kind], [&](emulator::ControllerModel& model) {
            emulator::AutofocusUnitModel& unit = Unit(model).Autofocus();
            unit.SetRevolverAddress(address);
            unit.SetObservationMethod(method);
        });
        // This sets the recipe on the dialog's side alone. A test that depends on the unit's own
        // current recipe has to set that too.
        m_dlg->m_nCurrentRecipe = recipe;
        // Where the recipe lists are not filled on connecting yet.
        for (CustomiseRecipePage* page : RecipePages())
            if (page->m_cmbRecipe.GetCount() == 0)
                for (int r = 0; r < 10; ++r) {
                    CString name;
                    name.Format(u"SAMPLE%d", r + 1);
                    page->m_cmbRecipe.AddString(name);
                }
        Cus_Dlg01& dialog = m_dlg->m_cusDlg01;
        dialog.CenterWindow();
        dialog.ShowWindow(SW_SHOW);
        ::SetActiveWindow(dialog.m_hWnd);
        // A failed ASSERT in a helper ends the helper, not the test that called it.
        ASSERT_TRUE(ui::PumpUntilQuiescent());
    }
    // The order is that of the unit's cell tables: m_tab03 is table 1 and m_tab07 is table 5, as
    // in the rRCD reads.
    std::vector<CellSettingPage*> CellPages() {
        Cus_Dlg01& dlg = m_dlg->m_cusDlg01;
        return {&dlg.m_tab03, &dlg.m_tab04, &dlg.m_tab05, &dlg.m_tab06, &dlg.m_tab07};
    }
    std::vector<CustomiseRecipePage*> RecipePages() {
        // The speed page comes first because Show turns the index in this list into a button id.
        // Reordering the list would click the wrong buttons.
        std::vector<CustomiseRecipePage*> pages{&m_dlg->m_cusDlg01.m_tab02};
        for (CellSettingPage* page : CellPages()) pages.push_back(page);
        return pages;
    }
    // Shows a page with its button in the dialog, as the person does.
    void Show(CustomiseRecipePage& page) {
        const std::vector<CustomiseRecipePage*> pages = RecipePages();
        const auto index = std::find(pages.begin(), pages.end(), &page) - pages.begin();
        ASSERT_TRUE(m_ui.Click(m_dlg->m_cusDlg01.m_hWnd, static_cast<int>(IDC_CUS_AFSPEED + index)));
        ASSERT_TRUE(UiDriver::Shown(page.m_hWnd));
    }
    template <typename Fn>
    auto Settings(Fn fn) {
        // The model is reached inside WithModel, so the value is copied out through this variable.
        // The type that fn returns must therefore be default constructible.
        decltype(fn(std::declval<emulator::AutofocusCustomSettings&>())) result{};
        m_device->WithModel([&](emulator::ControllerModel& model) { result = fn(Unit(model).Autofocus().CustomSettings()); });
        return result;
    }
    HWND Item(CWnd& page, UINT id) { return UiDriver::Item(page.m_hWnd, static_cast<int>(id)); }
    static std::vector<std::u16string> Column(CListCtrl& list, int rows) {
        std::vector<std::u16string> texts;
        for (int row = 0; row < rows; ++row) texts.push_back(list.GetItemText(row, 0).GetString());
        return texts;
    }
    // Which rows of each list are selected (bit per row).
    static std::vector<int> Selected(CellSettingPage& page) {
        std::vector<int> rows;
        for (CListCtrl& list : page.m_lstCell) {
            int bits = 0;
            // Row 0 counts 1, row 1 counts 2 and row 2 counts 4. A list with just its middle row
            // selected gives 2, and one with no selection gives 0.
            for (int row = 0; row < list.GetItemCount(); ++row)
                if (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) bits |= 1 << row;
            rows.push_back(bits);
        }
        return rows;
    }
    // A command scripted for the unit, relayed or not.
    void ScriptUnit(const std::string& command, Exchange exchange) {
        m_device->ScriptCommand(command, exchange);
        // Through the controller the same command travels with the prefix "cTRN3:". Scripting both
        // forms lets a test ignore which kind of connection it runs on.
        m_device->ScriptCommand("cTRN3:" + command, exchange);
    }
};

class CustomisePagesOnEachKind : public CustomisePages, public testing::WithParamInterface<std::size_t> {};
// The values are indexes into BothConnectionKinds(), and the name of the kind becomes the test's
// suffix.
INSTANTIATE_TEST_SUITE_P(Kinds, CustomisePagesOnEachKind, testing::Values(0u, 1u),
                         [](const auto& info) { return std::string(BothConnectionKinds()[info.param].name); });

TEST_P(CustomisePagesOnEachKind, SpeedSliderWritesOncePerGestureAndSettlesOnTheStoredPosition) {
    Connect(GetParam());
    Cus_Tab02& page = m_dlg->m_cusDlg01.m_tab02;
    Show(page);

    // A tab change reads its address.
    ASSERT_TRUE(m_ui.SelectTab(Item(page, IDC_CUS_TAB02_TABS), 1));
    // Tab index 1 is revolver address 2, so the read names recipe 4 and address 2.
    EXPECT_EQ(Sent(), std::vector<std::string>{"rVCR4,2"});
    EXPECT_EQ(UiDriver::Position(Item(page, IDC_CUS_TAB02_SLIDER1 + 2)), 20);
    EXPECT_EQ(UiDriver::Text(Item(page, IDC_CUS_TAB02_SPEEDS[2])), u"125");

    // The mouse: one write at the release, then the read-back.
    HWND third = Item(page, IDC_CUS_TAB02_SLIDER1 + 2);
    // The callback looks at the device during the drag, when no command may have gone out yet.
    ASSERT_TRUE(m_ui.DragTrackbar(third, 12, [&] { EXPECT_TRUE(m_device->CommandTexts().empty()); }));
    // The write carries recipe 4, address 2, slider index 2 counted from zero, and position 12.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"cI4S4,2,2,12", "rVCR4,2"}));
    EXPECT_EQ(Settings([](auto& s) { return s.SpeedPosition(4, 2, 2); }), 12);
    EXPECT_EQ(UiDriver::Position(third), 12);
    EXPECT_EQ(UiDriver::Text(Item(page, IDC_CUS_TAB02_SPEEDS[2])), u"30");
    EXPECT_EQ(m_dlg->m_bCustomizeChanged, 1);

    // The keyboard: a held key is one gesture.
    ::SetFocus(Item(page, IDC_CUS_TAB02_SLIDER1));
    ASSERT_TRUE(m_ui.HoldKey(VK_RIGHT, 2));
    // However many steps the held key makes, just the final position 33 is written.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"cI4S4,2,0,33", "rVCR4,2"}));
    EXPECT_EQ(UiDriver::Text(Item(page, IDC_CUS_TAB02_SPEEDS[0])), u"1250");

    // A refused value: the read-back puts the slider back.
    ScriptUnit("cI4S4,2,5,*", Exchange::Refuse('2'));
    HWND last = Item(page, IDC_CUS_TAB02_SLIDER1 + 5);
    ASSERT_TRUE(m_ui.DragTrackbar(last, 30));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"cI4S4,2,5,30", "rVCR4,2"}));
    EXPECT_EQ(UiDriver::Position(last), 5);
    EXPECT_EQ(UiDriver::Text(Item(page, IDC_CUS_TAB02_SPEEDS[5])), u"6");
}

TEST_F(CustomisePages, SpeedAnswerMovesOnlyWhatItCarries) {
    Connect(0);
    Cus_Tab02& page = m_dlg->m_cusDlg01.m_tab02;
    // Starting values for the cases below, which run in order on the same page. What one case
    // leaves untouched must still show the result of the case before.
    page.SetSpeedValues(CString(u"1,30,25,20,15,10,5,1000,500,250,50,20,6"));
    struct Case {
        const char16_t* data;
        std::vector<int> positions;
        std::vector<std::u16string> speeds;
    };
    // After the first value come six positions and then six speeds. "9,7,8,9" therefore moves
    // three sliders and leaves the rest. At "x" reading stops, so the 1 behind it does not reach
    // the second slider.
    const Case cases[] = {
        // The first value is not a position.
        {u"9,1,2,3,4,5,6,1,2,3,4,5,6", {1, 2, 3, 4, 5, 6}, {u"1", u"2", u"3", u"4", u"5", u"6"}},
        {u"9,7,8,9", {7, 8, 9, 4, 5, 6}, {u"1", u"2", u"3", u"4", u"5", u"6"}},
        {u"9,10,11,12,13,14,15,100,200", {10, 11, 12, 13, 14, 15}, {u"100", u"200", u"3", u"4", u"5", u"6"}},
        {u"", {10, 11, 12, 13, 14, 15}, {u"100", u"200", u"3", u"4", u"5", u"6"}},
        {u"9,x,1", {10, 11, 12, 13, 14, 15}, {u"100", u"200", u"3", u"4", u"5", u"6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.data).Utf8());
        page.SetSpeedValues(CString(c.data));
        for (int i = 0; i < Cus_Tab02::kSpeeds; ++i) {
            EXPECT_EQ(UiDriver::Position(Item(page, IDC_CUS_TAB02_SLIDER1 + i)), c.positions[i]) << i;
            EXPECT_EQ(UiDriver::Text(Item(page, IDC_CUS_TAB02_SPEEDS[i])), c.speeds[i]) << i;
        }
    }
}

TEST_P(CustomisePagesOnEachKind, LoadAsksAboutAPendingChangeAndSaveLeavesNothingToAsk) {
    Connect(GetParam(), 1, 1, 0);
    Cus_Dlg01& dialog = m_dlg->m_cusDlg01;
    for (CustomiseRecipePage* page : RecipePages()) {
        SCOPED_TRACE(page->GetDlgCtrlID());
        Show(*page);
        // Drops whatever showing the page has sent, so that the next list starts with the Load.
        Sent();
        // Load with a change pending: the question first, then the chosen recipe.
        m_dlg->m_bCustomizeChanged = 1;
        ASSERT_TRUE(m_ui.SelectComboItem(Item(*page, IDC_CUS_RECIPE_LIST), 6));
        m_ui.ExpectMessageBox(u"Do you want to save the changes?", IDYES);
        m_ui.ExpectMessageBox(u"Complete", IDOK);
        ASSERT_TRUE(m_ui.Click(Item(*page, IDC_CUS_LOAD)));
        std::vector<std::string> sent = Sent();
        // The erase and the iterator range below need at least three commands.
        ASSERT_GE(sent.size(), 3u);
        // Answering Yes saves the pending change before the recipe is switched. In the other order
        // the change would belong to a recipe that is no longer current.
        EXPECT_EQ(sent[0], "cDEA7");
        sent.erase(sent.begin());
        // Just the selection of recipe 6 and its read-back are compared. The reads that follow
        // them are not checked here.
        EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 2),
                  (std::vector<std::string>{"cI2S19,6", "rI2R19"}));

        // Save, No: nothing stored, the change stays pending.
        m_dlg->m_bCustomizeChanged = 1;
        m_ui.ExpectMessageBox(u"The above setup will be saved.", IDNO);
        ASSERT_TRUE(m_ui.Click(Item(*page, IDC_CUS_SAVE)));
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(m_dlg->m_bCustomizeChanged, 1);

        // Save, Yes: stored, and leaving the page asks nothing more.
        m_ui.ExpectMessageBox(u"The above setup will be saved.", IDYES);
        m_ui.ExpectMessageBox(u"Complete", IDOK);
        ASSERT_TRUE(m_ui.Click(Item(*page, IDC_CUS_SAVE)));
        EXPECT_EQ(Sent(), std::vector<std::string>{"cDEA7"});
        EXPECT_EQ(m_dlg->m_bCustomizeChanged, 0);
        // Moving to the soft limit page is how the test leaves this one. No message box is
        // announced, because the save has cleared the pending change.
        ASSERT_TRUE(m_ui.Click(dialog.m_hWnd, IDC_CUS_SOFTLIMIT));
        EXPECT_TRUE(Sent().empty());
    }
    // Each page raises five boxes: two for Load, one for the refused Save and two for the accepted
    // one. A further question on leaving would raise the total.
    EXPECT_EQ(m_ui.MessageBoxes().size(), 5u * RecipePages().size());
}

TEST_F(CustomisePages, SavedSpeedsAndCellsComeBackWhenTheRecipeIsSelectedAgain) {
    Connect(0, 2, 1, 0);
    // The unit's own current recipe must match the dialog's recipe 0, since saving and dropping
    // changes act on the recipe current in the unit.
    m_device->WithModel([](emulator::ControllerModel& model) { model.Autofocus().Customise().SetCurrentRecipe(0); });
    Cus_Tab04& page = m_dlg->m_cusDlg01.m_tab04;
    page.SelectCurrentCell();
    Show(page);
    ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_CELL_VALUE1)));  // 25, not yet saved
    m_ui.ExpectMessageBox(u"The above setup will be saved.", IDYES);
    m_ui.ExpectMessageBox(u"Complete", IDOK);
    ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_SAVE)));
    ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_CELL_VALUE1 + 8)));  // 100, dropped below
    // Answering No must discard the 100 in the unit as well, not just on the page.
    m_ui.ExpectMessageBox(u"Do you want to save the changes?", IDNO);
    ASSERT_TRUE(m_ui.Click(m_dlg->m_cusDlg01.m_hWnd, IDC_CUS_SOFTLIMIT));
    // The arguments are table 2, recipe 0, method 1 and address 2. The saved 25 has to be back in
    // place of the dropped 100.
    EXPECT_EQ(Settings([](auto& s) { return s.Cell(2, 0, 1, 2); }), 25);
}

TEST_F(CustomisePages, CellTextsFollowEachPagesRule) {
    Connect(0);
    Cus_Dlg01& dlg = m_dlg->m_cusDlg01;
    struct Case {
        CellSettingPage* page;
        const char16_t* data;  // two characters, then addresses 1-5
        std::vector<std::u16string> texts;
    };
    // The first two characters are skipped, so "2125" starts with the value 25. For the depth
    // pages 25 shows as 0.25, larger values are cut to tenths (55 gives 0.5, 26 gives 0.2), and
    // 100 or the tested values below 25 show plain DOF. CCD mode reads Low Ref. from 10 up, and
    // for gain control a value other than zero is ON.
    const Case cases[] = {
        {&dlg.m_tab04, u"2125,30,55,100,20", {u"0.25DOF", u"0.3DOF", u"0.5DOF", u"DOF", u"DOF"}},
        {&dlg.m_tab05, u"3126,99,0,-5,24", {u"0.2DOF", u"0.9DOF", u"DOF", u"DOF", u"DOF"}},
        {&dlg.m_tab06, u"4110,9,0,11,5", {u"Low Ref.", u"Normal", u"Normal", u"Low Ref.", u"Normal"}},
        {&dlg.m_tab07, u"51100,0,50,7,100", {u"100%", u"0%", u"50%", u"7%", u"100%"}},
        {&dlg.m_tab03, u"112,0,1,0,-1", {u"ON", u"OFF", u"ON", u"OFF", u"ON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.data).Utf8());
        // Method 1 fills row 0. The five values go to the five lists, one list per address.
        c.page->ParseCellValues(CString(c.data), 1);
        c.page->RefreshCellList();
        for (int address = 0; address < 5; ++address)
            EXPECT_EQ(c.page->m_lstCell[address].GetItemText(0, 0).GetString(), c.texts[address]) << address;
    }
    // Gain control refreshes on its own; an answer too short to carry values,
    // or for no such method, parses nothing. Column OP is set here, not left
    // to what the unit's recipe holds.
    dlg.m_tab03.ParseCellValues(CString(u"120,0,0,0,0"), 3);
    dlg.m_tab03.ParseCellValues(CString(u"120,0,0,0,1"), 2);
    // Row 0 is still ON from the -1 parsed in the loop above. Rows 1 and 2 come from the two calls
    // just made.
    EXPECT_EQ(Column(dlg.m_tab03.m_lstCell[4], 3), (std::vector<std::u16string>{u"ON", u"ON", u"OFF"}));
    dlg.m_tab03.ParseCellValues(CString(u"12"), 2);
    // Methods run from 1 to 3 and serve as an index less one, so 9 and 0 would fall outside the
    // value table.
    dlg.m_tab03.ParseCellValues(CString(u"120,0"), 9);
    dlg.m_tab03.ParseCellValues(CString(u"120,0"), 0);
    // The 1 parsed for method 2 must survive the three calls that carry nothing usable.
    EXPECT_EQ(dlg.m_tab03.m_nCellValue[4][1], 1);
    EXPECT_EQ(dlg.m_tab03.m_nCellValue[0][1], 0);
}

TEST_P(CustomisePagesOnEachKind, ValueButtonWritesTheSelectedCellAndReadsTheTableBack) {
    Connect(GetParam(), 3, 2, 1);
    Cus_Tab04& page = m_dlg->m_cusDlg01.m_tab04;
    // Opening the dialog selects the device's cell on every page.
    for (CellSettingPage* each : CellPages()) {
        each->SelectCurrentCell();
        // The CCD page has a single row, so its selection is row 0 (bit value 1). The other pages
        // select method 2, which is row 1 (bit value 2).
        const bool ccd = each == &m_dlg->m_cusDlg01.m_tab06;
        EXPECT_EQ(Selected(*each), (std::vector<int>{0, 0, ccd ? 1 : 2, 0, 0}));
    }
    Show(page);
    ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_CELL_VALUE1 + 3)));  // "0.5 DOF"
    // The write names recipe 1, method 2, address 3, the page's own number 19 and the value 50.
    // The other pages tested send 20, 22 and 23 in that place. All three methods are then read
    // again, not just the one written.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"cI1S1,2,3,19,50", "rRCD2,1,1", "rRCD2,1,2", "rRCD2,1,3"}));
    EXPECT_EQ(Settings([](auto& s) { return s.Cell(2, 1, 2, 3); }), 50);
    // The indexes are address less one and method less one, so address 3 with method 2 is [2][1].
    EXPECT_EQ(page.m_nCellValue[2][1], 50);
    EXPECT_EQ(Column(page.m_lstCell[2], 3), (std::vector<std::u16string>{u"DOF", u"0.5DOF", u"DOF"}));
    EXPECT_EQ(m_dlg->m_bCustomizeChanged, 1);
}

TEST_P(CustomisePagesOnEachKind, AValueWrittenShowsOnTheMainDialogsCellDisplay) {
    // The device stands on the DF cell of OBJ. 3, which the main dialog shows.
    Connect(GetParam(), 3, 2, 1);
    Cus_Dlg01& dlg = m_dlg->m_cusDlg01;
    struct Case {
        CellSettingPage* page;
        UINT button;
        const char16_t* contrast;  // typed into the contrast edit first
        int kind;                  // of the unit's cell tables
        int value;
        int display;               // 0-3: AF DOF, indicator DOF, CCD mode, contrast
        std::u16string text;
    };
    const Case cases[] = {
        {&dlg.m_tab04, IDC_CUS_CELL_VALUE1 + 3, nullptr, 2, 50, 0, u"0.50"},  // "0.5 DOF"
        {&dlg.m_tab05, IDC_CUS_CELL_VALUE1 + 1, nullptr, 3, 30, 1, u"0.30"},
        {&dlg.m_tab07, IDC_CUS_CELL_VALUE1, u"40", 5, 40, 3, u"40"},
    };
    // The four display fields have consecutive ids, so the index is added to the first one.
    const auto display = [&](int index) { return Text(static_cast<int>(IDC_CELL_VALUE1) + index); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        // If the field already showed the expected text, the test could not tell whether the write
        // had updated it.
        ASSERT_NE(display(c.display), c.text);
        // The other three fields are compared with these texts afterwards, so a write that
        // disturbs a neighbour is caught too.
        const std::vector<std::u16string> before = {display(0), display(1), display(2), display(3)};
        c.page->SelectCurrentCell();
        // The first case starts with nothing pending. Later ones inherit the change made by the
        // case before, and the question comes up as Show leaves that page.
        if (m_dlg->m_bCustomizeChanged == 1) {
            // Leaving the last page asks about its change: kept.
            m_ui.ExpectMessageBox(u"Do you want to save the changes?", IDYES);
            m_ui.ExpectMessageBox(u"Complete", IDOK);
        }
        Show(*c.page);
        if (c.contrast) ::SetWindowTextW(Item(*c.page, IDC_CUS_TAB07_CONTRAST), c.contrast);
        ASSERT_TRUE(m_ui.Click(Item(*c.page, c.button)));
        EXPECT_EQ(Settings([&](auto& s) { return s.Cell(c.kind, 1, 2, 3); }), c.value);
        // The page shows it at once, with no status block to do it.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(display(i), i == c.display ? c.text : before[i]) << i;
    }
}

TEST_F(CustomisePages, CcdModeWritesTheFirstMethodAndReadsAllThree) {
    Connect(0, 5, 3, 2);
    Cus_Tab06& page = m_dlg->m_cusDlg01.m_tab06;
    page.SelectCurrentCell();
    Show(page);
    ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_CELL_VALUE1 + 1)));  // low reflectivity
    // The unit stands on method 3, yet the write names method 1, because this page keeps one
    // setting per address.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"cI1S2,1,5,22,10", "rRCD4,2,1", "rRCD4,2,2", "rRCD4,2,3"}));
    EXPECT_EQ(page.m_lstCell[4].GetItemText(0, 0).GetString(), std::u16string(u"Low Ref."));
}

// With the observation method unknown, the current cell is BF at the
// device's address: one cell selected, the one a value button writes.
TEST_F(CustomisePages, AnUnknownMethodSelectsTheBfCellAloneAndWritesIt) {
    Connect(0, 2, 0, 1);
    // The rest of the test means nothing unless the dialog really holds the method as unknown.
    ASSERT_EQ(m_dlg->m_status.m_nMic, 0);
    Cus_Tab04& page = m_dlg->m_cusDlg01.m_tab04;
    page.SelectCurrentCell();
    // Bit value 1 in the second list is row 0 at address 2. The four other lists must stay without
    // a selection.
    EXPECT_EQ(Selected(page), (std::vector<int>{0, 1, 0, 0, 0}));
    Show(page);
    ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_CELL_VALUE1 + 3)));  // "0.5 DOF"
    const std::vector<std::string> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "cI1S1,1,2,19,50");
}

TEST_F(CustomisePages, AFailedReadParsesNothingAndNoCellSendsNothing) {
    Connect(0, 1, 1, 0);
    Cus_Tab05& page = m_dlg->m_cusDlg01.m_tab05;
    Show(page);
    // No cell selected yet: the value buttons have nowhere to write.
    ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_CELL_VALUE1)));
    EXPECT_TRUE(Sent().empty());

    // The read of method 2 goes unanswered: the answer kept from method 1 must not land in it.
    page.SelectCurrentCell();
    // Fills row 1 with 70 at all five addresses, a value the test can recognise after the failed
    // read.
    page.ParseCellValues(CString(u"3270,70,70,70,70"), 2);
    ScriptUnit("rRCD3,0,2", Exchange::NoReply());
    ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_CELL_VALUE1)));  // "0.25 DOF"
    // The unanswered read does not end the sequence: method 3 is still asked for afterwards.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"cI1S0,1,1,20,25", "rRCD3,0,1", "rRCD3,0,2", "rRCD3,0,3"}));
    EXPECT_EQ(page.m_nCellValue[0][0], 25);
    // Had the answer to method 1 been parsed again for method 2, the first address would hold 25
    // here.
    for (int address = 0; address < 5; ++address) EXPECT_EQ(page.m_nCellValue[address][1], 70) << address;
    EXPECT_EQ(page.m_nCellValue[0][2], 100);
}

TEST_F(CustomisePages, AClickBesideTheRowsKeepsOneCellSelected) {
    Connect(0, 2, 1);
    struct Case {
        CellSettingPage* page;
        std::vector<int> afterClickOnList2;  // list 2 had the device's cell
        std::vector<int> afterClickOnList4;  // list 4 had none
    };
    Cus_Dlg01& dlg = m_dlg->m_cusDlg01;
    // Row -1 clicks beside the rows. A list that holds the selection keeps it, while another list
    // takes over with its last row: row 2 (bit value 4) on the depth page and the single row 0 on
    // the CCD page.
    const Case cases[] = {
        {&dlg.m_tab04, {0, 1, 0, 0, 0}, {0, 0, 0, 4, 0}},
        {&dlg.m_tab06, {0, 1, 0, 0, 0}, {0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        c.page->SelectCurrentCell();
        Show(*c.page);
        ASSERT_TRUE(m_ui.ClickRow(Item(*c.page, IDC_CUS_CELL_LIST1 + 1), -1));
        EXPECT_EQ(Selected(*c.page), c.afterClickOnList2);
        ASSERT_TRUE(m_ui.ClickRow(Item(*c.page, IDC_CUS_CELL_LIST1 + 3), -1));
        EXPECT_EQ(Selected(*c.page), c.afterClickOnList4);
        // The selection has moved to the fourth list, so the second one, at index 1, reports no
        // row.
        EXPECT_EQ(c.page->FindSelectedRow(1), -1);
    }
    // A click on a row moves the one selection there.
    Show(dlg.m_tab04);
    ASSERT_TRUE(m_ui.ClickRow(Item(dlg.m_tab04, IDC_CUS_CELL_LIST1), 1));
    EXPECT_EQ(Selected(dlg.m_tab04), (std::vector<int>{2, 0, 0, 0, 0}));
    // Selecting cells is local to the page and sends nothing. Just the value buttons write.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CustomisePages, ContrastIsSetFromTheEditWithinItsRange) {
    Connect(0, 4, 3, 7);
    Cus_Tab07& page = m_dlg->m_cusDlg01.m_tab07;
    // Parsing for method 3 puts 64 at address 4, the cell the device stands on. The other
    // addresses get 80, so picking the wrong list would show in the edit.
    page.ParseCellValues(CString(u"5380,80,80,64,80"), 3);
    page.RefreshCellList();
    page.SelectCurrentCell();
    page.ShowSelectedValue();
    Show(page);
    HWND edit = Item(page, IDC_CUS_TAB07_CONTRAST);
    EXPECT_EQ(UiDriver::Text(edit), u"64");

    // Out of range: the range message, nothing sent.
    ::SetWindowTextW(edit, u"150");
    m_ui.ExpectMessageBox(u"0 and 100", IDOK);
    ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_CELL_VALUE1)));
    EXPECT_TRUE(Sent().empty());
    // A rejected value must not mark the recipe as changed, or leaving the page would ask to save
    // nothing.
    EXPECT_EQ(m_dlg->m_bCustomizeChanged, 0);

    ::SetWindowTextW(edit, u"40");
    ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_CELL_VALUE1)));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"cI1S7,3,4,23,40", "rRCD5,7,1", "rRCD5,7,2", "rRCD5,7,3"}));
    // The fourth list is address 4 and row 2 is method 3.
    EXPECT_EQ(page.m_lstCell[3].GetItemText(2, 0).GetString(), std::u16string(u"40%"));

    // Enter in the edit sets too, and closes nothing.
    ::SetWindowTextW(edit, u"");
    ASSERT_TRUE(m_ui.Type(edit, u"55\r"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"cI1S7,3,4,23,55", "rRCD5,7,1", "rRCD5,7,2", "rRCD5,7,3"}));
    EXPECT_TRUE(UiDriver::Shown(page.m_hWnd));
    // In a Windows dialog Enter normally triggers the default button or OK, which would close the
    // page or the dialog around it.
    EXPECT_TRUE(UiDriver::Shown(m_dlg->m_cusDlg01.m_hWnd));
}

TEST_F(CustomisePages, DisablingKeepsTheRecipeComboAndTheListsUsable) {
    Connect(0);
    Cus_Dlg01& dlg = m_dlg->m_cusDlg01;
    struct Case {
        CustomiseRecipePage* page;
        std::vector<UINT> commands;  // besides Save and Load
        bool lists;
    };
    std::vector<UINT> speed{IDC_CUS_TAB02_TABS};
    for (UINT i = 0; i < 6; ++i) speed.push_back(IDC_CUS_TAB02_SLIDER1 + i);
    std::vector<UINT> depths;
    for (UINT i = 0; i < 9; ++i) depths.push_back(IDC_CUS_CELL_VALUE1 + i);
    const Case cases[] = {
        {&dlg.m_tab02, speed, false},
        {&dlg.m_tab03, {IDC_CUS_CELL_VALUE1, IDC_CUS_CELL_VALUE1 + 1}, true},
        {&dlg.m_tab04, depths, true},
        {&dlg.m_tab05, depths, true},
        {&dlg.m_tab06, {IDC_CUS_CELL_VALUE1, IDC_CUS_CELL_VALUE1 + 1}, true},
        {&dlg.m_tab07, {IDC_CUS_CELL_VALUE1}, true},
    };
    for (const Case& c : cases) {
        // Disabling comes first, so the second pass proves that EnableControls really switches the
        // controls back on.
        for (bool enabled : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.page->GetDlgCtrlID() << (enabled ? " enabled" : " disabled"));
            if (enabled) c.page->EnableControls();
            else c.page->DisableControls();
            std::vector<UINT> switched = c.commands;
            switched.push_back(IDC_CUS_SAVE);
            switched.push_back(IDC_CUS_LOAD);
            for (UINT id : switched) EXPECT_EQ(UiDriver::Enabled(Item(*c.page, id)), enabled) << id;
            // The recipe combo is checked in both passes, since DisableControls must leave it
            // alone.
            EXPECT_TRUE(UiDriver::Enabled(Item(*c.page, IDC_CUS_RECIPE_LIST)));
            if (c.lists) {
                for (UINT i = 0; i < 5; ++i) EXPECT_TRUE(UiDriver::Enabled(Item(*c.page, IDC_CUS_CELL_LIST1 + i)));
            }
        }
    }
    // The Japanese texts the pages set for themselves.
    dlg.m_tab06.SetJapaneseLabels();
    EXPECT_EQ(UiDriver::Text(Item(dlg.m_tab06, IDC_CUS_CELL_VALUE1 + 1)), u"低反射率モード");
    EXPECT_EQ(UiDriver::Text(Item(dlg.m_tab06, IDC_CUS_STEP1 + 3)), u"STEP4 保存する場合は[Save]ボタンを押してください");
    dlg.m_tab07.SetJapaneseLabels();
    EXPECT_EQ(UiDriver::Text(Item(dlg.m_tab07, IDC_CUS_STEP1 + 2)), u"STEP3 コントラスト比を設定してください。");
}

class CustomisePagesInEachLanguage : public CustomisePages, public testing::WithParamInterface<const char*> {};
// The first two letters of the locale name the test, "en" or "ja".
INSTANTIATE_TEST_SUITE_P(Languages, CustomisePagesInEachLanguage, testing::Values("en_US.UTF-8", "ja_JP.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

TEST_P(CustomisePagesInEachLanguage, PicturesOfTheSixPages) {
    // The language is set before Connect, so it is in place while the dialog connects and opens.
    UiLanguage language(GetParam());
    // Appends two characters of the locale, which gives "-en.png" or "-ja.png".
    const std::string suffix = std::string("-").append(GetParam(), 2).append(".png");
    Connect(0, 3, 2, 1);
    m_device->WithModel([](emulator::ControllerModel& model) {
        emulator::AutofocusCustomSettings& settings = model.Autofocus().CustomSettings();
        // There is one row per table. Even addresses take the first value and odd ones the second,
        // so for table 2 addresses 2 and 4 get 25 while 1, 3 and 5 get 60. Table 4 is filled for
        // method 1, the one its page shows.
        const int values[5][2] = {{0, 1}, {25, 60}, {30, 90}, {10, 0}, {80, 45}};
        for (int kind = 1; kind <= 5; ++kind)
            for (int address = 1; address <= 5; ++address)
                settings.SetCell(kind, 1, kind == 4 ? 1 : 2, address, values[kind - 1][address % 2]);
        settings.SetSpeedPosition(1, 3, 0, 37);
    });
    Cus_Dlg01& dlg = m_dlg->m_cusDlg01;
    // Setting the tab from code raises no change notification, so the page does not read the
    // address by itself. The command below fetches the speeds of recipe 1 at address 3 to match
    // the tab.
    dlg.m_tab02.m_tabAddress.SetCurSel(2);
    m_dlg->SendCommand(CString(u"rVCR1,3"));
    for (CellSettingPage* page : CellPages()) {
        // The values were changed in the model behind the dialog's back, so they must be read
        // before the lists are refilled from them.
        page->ReadCellValues();
        page->RefreshCellList();
        page->SelectCurrentCell();
    }
    dlg.m_tab07.ShowSelectedValue();
    // The names follow the order of RecipePages(). A page added there needs a name at the same
    // place.
    const char* names[] = {"speed", "gain", "af-dof", "indicator-dof", "ccd", "contrast"};
    std::size_t n = 0;
    for (CustomiseRecipePage* page : RecipePages()) {
        if (m_dlg->m_nLanguage == 411) page->SetJapaneseLabels();
        page->m_cmbRecipe.SetCurSel(1);
        Show(*page);
        // Pending paint messages have to be handled before the capture, or the picture could show
        // the previous page.
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        EXPECT_TRUE(gdi::CaptureWindowToPng(dlg.m_hWnd, ArtifactPath("customise-" + std::string(names[n++]) + suffix).c_str()));
    }
}

}  // namespace
}  // namespace qm::test
