// The AF speed page and the five cell setting pages of the customise
// dialog, driven as a person drives them against the emulated unit, directly
// and through the controller.
#include <gtest/gtest.h>

#include "afconsole/core/ExchangeRules.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/afconsole/core/ConsoleFixture.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

using emulator::EmulatedDeviceConfig;
using emulator::Exchange;

emulator::AutofocusCustomSettings& SettingsOf(emulator::ControllerModel& model) {
    emulator::ControllerModel* unit = model.Unit(console::kAutofocusPort);
    return (unit != nullptr ? *unit : model).Autofocus().CustomSettings();
}

class CustomisePages : public ConsoleFixture {
protected:
    // Connects to a unit on the given address and method (directly or through
    // the controller), opens the customise dialog and makes `recipe` current.
    void Connect(emulator::Emulator& on, bool throughController, int address = 1, int method = 1, int recipe = 4) {
        m_controller = throughController;
        m_device = &on.AddDevice(throughController ? EmulatedDeviceConfig::ForAutofocusController()
                                                   : EmulatedDeviceConfig::ForProductId(0x7803));
        m_device->WithModel([&](emulator::ControllerModel& model) {
            emulator::ControllerModel* unit = model.Unit(console::kAutofocusPort);
            emulator::AutofocusUnitModel& af = (unit != nullptr ? *unit : model).Autofocus();
            af.SetRevolverAddress(address);
            af.SetObservationMethod(method);
        });
        Start();
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
        m_dlg->m_nCurrentRecipe = recipe;
        Prepare();
        m_device->ClearCommands();
    }
    // What opening the customise dialog gives the pages, where the dialog
    // has not done it yet: tabs, slider ranges, lists, spin, recipe combos.
    void Prepare() {
        Cus_Dlg01& dlg = m_dlg->m_cusDlg01;
        if (dlg.m_tab02.m_tabAddress.GetItemCount() == 0) {
            for (int i = 0; i < 5; ++i) {
                CString label;
                label.Format(u"OBJ. %d", i + 1);
                dlg.m_tab02.m_tabAddress.InsertItem(i, label);
            }
            for (CSliderCtrl& slider : dlg.m_tab02.m_sliderSpeed) {
                slider.SetRange(0, 37);
                slider.SetTicFreq(1);
                slider.SetPageSize(5);
                slider.SetLineSize(1);
            }
            for (CellSettingPage* page : CellPages()) page->InitCellLists();
            dlg.m_tab07.m_spinContrast.SetRange(0, 100);
            dlg.m_tab07.m_spinContrast.SetPos(100);
        }
        for (CustomiseRecipePage* page : RecipePages())
            if (page->m_cmbRecipe.GetCount() == 0)
                for (int r = 0; r < 10; ++r) {
                    CString name;
                    name.Format(u"SAMPLE%d", r + 1);
                    page->m_cmbRecipe.AddString(name);
                }
        dlg.ShowWindow(SW_SHOW);
    }
    std::vector<CellSettingPage*> CellPages() {
        Cus_Dlg01& dlg = m_dlg->m_cusDlg01;
        return {&dlg.m_tab03, &dlg.m_tab04, &dlg.m_tab05, &dlg.m_tab06, &dlg.m_tab07};
    }
    std::vector<CustomiseRecipePage*> RecipePages() {
        std::vector<CustomiseRecipePage*> pages{&m_dlg->m_cusDlg01.m_tab02};
        for (CellSettingPage* page : CellPages()) pages.push_back(page);
        return pages;
    }
    // Shows one page alone, as the customise dialog's page buttons do.
    void Show(CConsolePage& page) {
        for (CustomiseRecipePage* each : RecipePages()) each->ShowWindow(SW_HIDE);
        m_dlg->m_cusDlg01.m_tab01.ShowWindow(SW_HIDE);
        m_dlg->m_cusDlg01.m_tab08.ShowWindow(SW_HIDE);
        // Beside the dialog's page buttons.
        RECT buttons = UiDriver::ScreenRect(UiDriver::Item(m_dlg->m_cusDlg01.m_hWnd, IDC_CUS_SOFTLIMIT));
        ::ScreenToClient(m_dlg->m_cusDlg01.m_hWnd, reinterpret_cast<POINT*>(&buttons.right));
        ::SetWindowPos(page.m_hWnd, HWND_TOP, buttons.right + 8, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        // In front of the main dialog, as when the person opened it.
        ::SetWindowPos(m_dlg->m_cusDlg01.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::SetActiveWindow(m_dlg->m_cusDlg01.m_hWnd);
        ASSERT_TRUE(m_ui.Pump());
    }
    // The commands as the device receives them: wrapped for the unit behind the controller.
    std::vector<std::string> Sent(std::vector<std::string> commands) const {
        if (m_controller)
            for (std::string& c : commands)
                if (!console::IsKeptByController(c)) c = "cTRN3:" + c;
        return commands;
    }
    std::string Pattern(const std::string& command) const { return m_controller ? "cTRN3:" + command : command; }
    template <typename Fn>
    auto Settings(Fn fn) {
        decltype(fn(std::declval<emulator::AutofocusCustomSettings&>())) result{};
        m_device->WithModel([&](emulator::ControllerModel& model) { result = fn(SettingsOf(model)); });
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
            for (int row = 0; row < list.GetItemCount(); ++row)
                if (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) bits |= 1 << row;
            rows.push_back(bits);
        }
        return rows;
    }

    bool m_controller = false;
    emulator::EmulatedDevice* m_device = nullptr;
};

TEST_F(CustomisePages, SpeedSliderWritesOncePerGestureAndSettlesOnTheStoredPosition) {
    for (bool controller : {false, true}) {
        SCOPED_TRACE(controller ? "through the controller" : "direct");
        emulator::Emulator emulator;
        Connect(emulator, controller);
        Cus_Tab02& page = m_dlg->m_cusDlg01.m_tab02;
        Show(page);

        // A tab change reads its address.
        ASSERT_TRUE(m_ui.SelectTab(Item(page, IDC_CUS_TAB02_TABS), 1));
        EXPECT_EQ(m_device->CommandTexts(), Sent({"rVCR4,2"}));
        EXPECT_EQ(UiDriver::Position(Item(page, IDC_CUS_TAB02_SLIDER1 + 2)), 20);
        EXPECT_EQ(UiDriver::Text(Item(page, IDC_CUS_TAB02_SPEEDS[2])), u"125");

        // The mouse: one write at the release, then the read-back.
        m_device->ClearCommands();
        HWND third = Item(page, IDC_CUS_TAB02_SLIDER1 + 2);
        ASSERT_TRUE(m_ui.DragTrackbar(third, 12, [&] { EXPECT_TRUE(m_device->CommandTexts().empty()); }));
        EXPECT_EQ(m_device->CommandTexts(), Sent({"cI4S4,2,2,12", "rVCR4,2"}));
        EXPECT_EQ(Settings([](auto& s) { return s.SpeedPosition(4, 2, 2); }), 12);
        EXPECT_EQ(UiDriver::Position(third), 12);
        EXPECT_EQ(UiDriver::Text(Item(page, IDC_CUS_TAB02_SPEEDS[2])), u"30");
        EXPECT_EQ(m_dlg->m_bCustomizeChanged, 1);

        // The keyboard: a held key is one gesture.
        m_device->ClearCommands();
        HWND first = Item(page, IDC_CUS_TAB02_SLIDER1);
        ::SetFocus(first);
        ASSERT_TRUE(m_ui.HoldKey(VK_RIGHT, 2));
        EXPECT_EQ(m_device->CommandTexts(), Sent({"cI4S4,2,0,33", "rVCR4,2"}));
        EXPECT_EQ(UiDriver::Text(Item(page, IDC_CUS_TAB02_SPEEDS[0])), u"1250");

        // A refused value: the read-back puts the slider back.
        m_device->ClearCommands();
        m_device->ScriptCommand(Pattern("cI4S4,2,5,*"), Exchange::Refuse('2'));
        HWND last = Item(page, IDC_CUS_TAB02_SLIDER1 + 5);
        ASSERT_TRUE(m_ui.DragTrackbar(last, 30));
        EXPECT_EQ(m_device->CommandTexts(), Sent({"cI4S4,2,5,30", "rVCR4,2"}));
        EXPECT_EQ(UiDriver::Position(last), 5);
        EXPECT_EQ(UiDriver::Text(Item(page, IDC_CUS_TAB02_SPEEDS[5])), u"6");
        TearDown();
    }
}

TEST_F(CustomisePages, SpeedAnswerMovesOnlyWhatItCarries) {
    Connect(m_emulator, false);
    Cus_Tab02& page = m_dlg->m_cusDlg01.m_tab02;
    page.SetSpeedValues(CString(u"1,30,25,20,15,10,5,1000,500,250,50,20,6"));
    struct Case {
        const char16_t* data;
        std::vector<int> positions;
        std::vector<std::u16string> speeds;
    };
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

TEST_F(CustomisePages, LoadMakesTheChosenRecipeCurrentAndSaveClearsThePendingChange) {
    Connect(m_emulator, false);
    for (CustomiseRecipePage* page : RecipePages()) {
        SCOPED_TRACE(page->GetDlgCtrlID());
        Show(*page);
        m_device->ClearCommands();
        ASSERT_TRUE(m_ui.SelectComboItem(Item(*page, IDC_CUS_RECIPE), 6));
        ASSERT_TRUE(m_ui.Click(Item(*page, IDC_CUS_LOAD)));
        // Then the refresh of every recipe list and customise page.
        const std::vector<std::string> sent = m_device->CommandTexts();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 2), (std::vector<std::string>{"cI2S19,6", "rI2R19"}));

        // No: nothing stored, the change stays pending.
        m_dlg->m_bCustomizeChanged = 1;
        m_device->ClearCommands();
        m_ui.ExpectMessageBox(u"The above setup will be saved.", IDNO);
        ASSERT_TRUE(m_ui.Click(Item(*page, IDC_CUS_SAVE)));
        EXPECT_TRUE(m_device->CommandTexts().empty());
        EXPECT_EQ(m_dlg->m_bCustomizeChanged, 1);

        m_device->ScriptCommand("cDEA7", Exchange::Reply({"oDEA"}));
        m_ui.ExpectMessageBox(u"The above setup will be saved.", IDYES);
        m_ui.ExpectMessageBox(u"Complete", IDOK);
        ASSERT_TRUE(m_ui.Click(Item(*page, IDC_CUS_SAVE)));
        EXPECT_EQ(m_device->CommandTexts(), std::vector<std::string>{"cDEA7"});
        EXPECT_EQ(m_dlg->m_bCustomizeChanged, 0);
    }
}

TEST_F(CustomisePages, CellTextsFollowEachPagesRule) {
    Connect(m_emulator, false);
    Cus_Dlg01& dlg = m_dlg->m_cusDlg01;
    struct Case {
        CellSettingPage* page;
        const char16_t* data;  // two characters, then addresses 1-5
        std::vector<std::u16string> texts;
    };
    const Case cases[] = {
        {&dlg.m_tab04, u"2125,30,55,100,20", {u"0.25DOF", u"0.3DOF", u"0.5DOF", u"DOF", u"DOF"}},
        {&dlg.m_tab05, u"3126,99,0,-5,24", {u"0.2DOF", u"0.9DOF", u"DOF", u"DOF", u"DOF"}},
        {&dlg.m_tab06, u"4110,9,0,11,5", {u"Low Ref.", u"Normal", u"Normal", u"Low Ref.", u"Normal"}},
        {&dlg.m_tab07, u"51100,0,50,7,100", {u"100%", u"0%", u"50%", u"7%", u"100%"}},
        {&dlg.m_tab03, u"112,0,1,0,-1", {u"ON", u"OFF", u"ON", u"OFF", u"ON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.data).Utf8());
        c.page->ParseCellValues(CString(c.data), 1);
        c.page->RefreshCellList();
        for (int address = 0; address < 5; ++address)
            EXPECT_EQ(c.page->m_lstCell[address].GetItemText(0, 0).GetString(), c.texts[address]) << address;
    }
    // Gain control refreshes on its own; an answer too short to carry values parses nothing.
    dlg.m_tab03.ParseCellValues(CString(u"120,0,0,0,0"), 3);
    dlg.m_tab03.ParseCellValues(CString(u"120,0,0,0,1"), 2);
    EXPECT_EQ(Column(dlg.m_tab03.m_lstCell[4], 3), (std::vector<std::u16string>{u"ON", u"ON", u"OFF"}));
    dlg.m_tab03.ParseCellValues(CString(u"12"), 2);
    dlg.m_tab03.ParseCellValues(CString(u"120,0"), 9);
    EXPECT_EQ(dlg.m_tab03.m_nCellValue[4][1], 1);
    EXPECT_EQ(dlg.m_tab03.m_nCellValue[0][1], 0);
}

TEST_F(CustomisePages, ValueButtonWritesTheSelectedCellAndReadsTheTableBack) {
    for (bool controller : {false, true}) {
        SCOPED_TRACE(controller ? "through the controller" : "direct");
        emulator::Emulator emulator;
        Connect(emulator, controller, 3, 2, 1);
        Cus_Tab04& page = m_dlg->m_cusDlg01.m_tab04;
        // Opening the dialog selects the device's cell on every page.
        for (CellSettingPage* each : CellPages()) {
            each->SelectCurrentCell();
            const bool ccd = each == &m_dlg->m_cusDlg01.m_tab06;
            EXPECT_EQ(Selected(*each), (std::vector<int>{0, 0, ccd ? 1 : 2, 0, 0}));
        }
        Show(page);
        ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_CELL_VALUE1 + 3)));  // "0.5 DOF"
        EXPECT_EQ(m_device->CommandTexts(), Sent({"cI1S1,2,3,19,50", "rRCD2,1,1", "rRCD2,1,2", "rRCD2,1,3"}));
        EXPECT_EQ(Settings([](auto& s) { return s.Cell(2, 1, 2, 3); }), 50);
        EXPECT_EQ(page.m_nCellValue[2][1], 50);
        EXPECT_EQ(Column(page.m_lstCell[2], 3), (std::vector<std::u16string>{u"DOF", u"0.5DOF", u"DOF"}));
        EXPECT_EQ(m_dlg->m_bCustomizeChanged, 1);
        TearDown();
    }
}

TEST_F(CustomisePages, CcdModeWritesTheFirstMethodAndReadsAllThree) {
    Connect(m_emulator, false, 5, 3, 2);
    Cus_Tab06& page = m_dlg->m_cusDlg01.m_tab06;
    page.SelectCurrentCell();
    Show(page);
    ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_CELL_VALUE1 + 1)));  // low reflectivity
    EXPECT_EQ(m_device->CommandTexts(),
              (std::vector<std::string>{"cI1S2,1,5,22,10", "rRCD4,2,1", "rRCD4,2,2", "rRCD4,2,3"}));
    EXPECT_EQ(page.m_lstCell[4].GetItemText(0, 0).GetString(), std::u16string(u"Low Ref."));
}

TEST_F(CustomisePages, AFailedReadParsesNothingAndNoCellSendsNothing) {
    Connect(m_emulator, false, 1, 1, 0);
    Cus_Tab05& page = m_dlg->m_cusDlg01.m_tab05;
    Show(page);
    // No cell selected yet: the value buttons have nowhere to write.
    ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_CELL_VALUE1)));
    EXPECT_TRUE(m_device->CommandTexts().empty());

    // The read of method 2 goes unanswered: the answer kept from method 1 must not land in it.
    page.SelectCurrentCell();
    page.ParseCellValues(CString(u"3270,70,70,70,70"), 2);
    m_device->ScriptCommand("rRCD3,0,2", Exchange::NoReply());
    ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_CELL_VALUE1)));  // "0.25 DOF"
    EXPECT_EQ(m_device->CommandTexts(),
              (std::vector<std::string>{"cI1S0,1,1,20,25", "rRCD3,0,1", "rRCD3,0,2", "rRCD3,0,3"}));
    EXPECT_EQ(page.m_nCellValue[0][0], 25);
    for (int address = 0; address < 5; ++address) EXPECT_EQ(page.m_nCellValue[address][1], 70) << address;
    EXPECT_EQ(page.m_nCellValue[0][2], 100);
}

TEST_F(CustomisePages, AClickBesideTheRowsKeepsOneCellSelected) {
    Connect(m_emulator, false, 2, 1);
    struct Case {
        CellSettingPage* page;
        std::vector<int> afterClickOnList2;  // list 2 had the device's cell
        std::vector<int> afterClickOnList4;  // list 4 had none
    };
    Cus_Dlg01& dlg = m_dlg->m_cusDlg01;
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
        EXPECT_EQ(c.page->FindSelectedRow(1), -1);
    }
    // A click on a row moves the one selection there.
    Show(dlg.m_tab04);
    ASSERT_TRUE(m_ui.ClickRow(Item(dlg.m_tab04, IDC_CUS_CELL_LIST1), 1));
    EXPECT_EQ(Selected(dlg.m_tab04), (std::vector<int>{2, 0, 0, 0, 0}));
    EXPECT_TRUE(m_device->CommandTexts().empty());
}

TEST_F(CustomisePages, ContrastIsSetFromTheEditWithinItsRange) {
    Connect(m_emulator, false, 4, 3, 7);
    Cus_Tab07& page = m_dlg->m_cusDlg01.m_tab07;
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
    EXPECT_TRUE(m_device->CommandTexts().empty());
    EXPECT_EQ(m_dlg->m_bCustomizeChanged, 0);

    ::SetWindowTextW(edit, u"40");
    ASSERT_TRUE(m_ui.Click(Item(page, IDC_CUS_CELL_VALUE1)));
    EXPECT_EQ(m_device->CommandTexts(),
              (std::vector<std::string>{"cI1S7,3,4,23,40", "rRCD5,7,1", "rRCD5,7,2", "rRCD5,7,3"}));
    EXPECT_EQ(page.m_lstCell[3].GetItemText(2, 0).GetString(), std::u16string(u"40%"));

    // Enter in the edit sets too, and closes nothing.
    ui::LoopFilterScope preTranslate([](MSG* msg) { return CWnd::WalkPreTranslateTree(nullptr, msg) != FALSE; });
    m_device->ClearCommands();
    ::SetWindowTextW(edit, u"");
    ASSERT_TRUE(m_ui.Type(edit, u"55\r"));
    EXPECT_EQ(m_device->CommandTexts(),
              (std::vector<std::string>{"cI1S7,3,4,23,55", "rRCD5,7,1", "rRCD5,7,2", "rRCD5,7,3"}));
    EXPECT_TRUE(UiDriver::Shown(page.m_hWnd));
}

TEST_F(CustomisePages, DisablingKeepsTheRecipeComboAndTheListsUsable) {
    Connect(m_emulator, false);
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
        for (bool enabled : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.page->GetDlgCtrlID() << (enabled ? " enabled" : " disabled"));
            if (enabled) c.page->EnableControls();
            else c.page->DisableControls();
            std::vector<UINT> switched = c.commands;
            switched.push_back(IDC_CUS_SAVE);
            switched.push_back(IDC_CUS_LOAD);
            for (UINT id : switched) EXPECT_EQ(UiDriver::Enabled(Item(*c.page, id)), enabled) << id;
            EXPECT_TRUE(UiDriver::Enabled(Item(*c.page, IDC_CUS_RECIPE)));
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

TEST_F(CustomisePages, PicturesOfTheSixPagesInBothLanguages) {
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        UiLanguage language(lang);
        const std::string suffix = std::string("-") + (lang[0] == 'e' ? "en" : "ja") + ".png";
        emulator::Emulator emulator;
        Connect(emulator, false, 3, 2, 1);
        Cus_Dlg01& dlg = m_dlg->m_cusDlg01;
        dlg.m_tab02.m_tabAddress.SetCurSel(2);
        m_dlg->SendCommand(CString(u"rVCR1,3"));
        for (CellSettingPage* page : CellPages()) {
            for (int method = 1; method <= 3; ++method) {
                m_dlg->SendCommand([&] {
                    CString command;
                    command.Format(u"rRCD%d,1,%d", static_cast<int>(page == &dlg.m_tab03   ? 1
                                                                    : page == &dlg.m_tab04 ? 2
                                                                    : page == &dlg.m_tab05 ? 3
                                                                    : page == &dlg.m_tab06 ? 4
                                                                                           : 5),
                                   method);
                    return command;
                }());
                page->ParseCellValues(m_dlg->m_strLastCellReply, method);
            }
            page->RefreshCellList();
            page->SelectCurrentCell();
        }
        dlg.m_tab07.ShowSelectedValue();
        const char* names[] = {"speed", "gain", "af-dof", "indicator-dof", "ccd", "contrast"};
        std::size_t n = 0;
        for (CustomiseRecipePage* page : RecipePages()) {
            if (m_dlg->m_nLanguage == 411) page->SetJapaneseLabels();
            page->m_cmbRecipe.SetCurSel(1);
            Show(*page);
            ASSERT_TRUE(ui::PumpUntilQuiescent());
            EXPECT_TRUE(gdi::CaptureWindowToPng(page->m_hWnd,
                                                ArtifactPath(std::string("customise-") + names[n++] + suffix).c_str()));
        }
        TearDown();
    }
}

}  // namespace
}  // namespace qm::test
