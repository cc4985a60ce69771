// The main operation page driven as a person drives it, against the emulated
// unit and through the controller: what each action sends, what the paint
// draws and enables from the device state, and the recipe lists and cell
// display the main dialog fills.
#include <gtest/gtest.h>

#include <climits>

#include "afconsole/rules/ExchangeRules.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/input/InputPath.h"
#include "tests/afconsole/core/ConsoleFixture.h"
#include "tests/afconsole/core/RecipeRefresh.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

using emulator::EmulatedDeviceConfig;

class MainPage : public ConsoleFixture {
protected:
    // Connects to a unit (or the controller in front of one) whose objectives
    // are 2.5x, 5x, 20x, 100x and none.
    void Connect(emulator::Emulator& on, bool throughController,
                 const std::function<void(emulator::AutofocusUnitModel&)>& setUp = {}) {
        m_device = &on.AddDevice(throughController ? EmulatedDeviceConfig::ForAutofocusController()
                                                           : EmulatedDeviceConfig::ForProductId(0x7803));
        // Made at the microscope, so the unit's status block shows it too.
        m_device->AtTheMicroscope([&](emulator::ControllerModel& model) {
            emulator::ControllerModel& target = UnitOf(model);
            target.Turrets().SetAfMagnifications("2.5,5,20,100,0");
            target.Autofocus().SetObjectiveCodes("17,41,19,44,0");
            if (setUp) setUp(target.Autofocus());
        });
        Start();
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        m_device->ClearCommands();
    }
    // Changes the emulated unit as a person's microscope would change, and
    // waits until the status poller has brought that to the page.
    void ChangeUnit(const std::function<void(emulator::ControllerModel&)>& change, const std::function<bool()>& shown) {
        m_device->AtTheMicroscope([&](emulator::ControllerModel& model) { change(UnitOf(model)); });
        ASSERT_TRUE(ui::PumpUntil(shown));
        ASSERT_TRUE(ui::PumpUntilQuiescent());
    }
    Tab01& Page() { return m_dlg->m_tab01; }
    HWND Item(unsigned id) { return UiDriver::Item(Page().m_hWnd, static_cast<int>(id)); }
    // What the device was sent since the last look.
    std::vector<std::string> Sent() {
        std::vector<std::string> sent = m_device->CommandTexts();
        m_device->ClearCommands();
        return sent;
    }
    // The commands as the connection routes them.
    std::vector<std::string> Routed(std::vector<std::string> commands) const {
        for (std::string& c : commands) c = console::RouteCommand(m_dlg->m_nConnectKind, c);
        return commands;
    }
    void CheckSpeed(int index) {
        for (int i = 0; i < kJogSpeeds; ++i)
            Page().CheckDlgButton(static_cast<int>(IDC_JOG_SPEED1 + i), i == index ? BST_CHECKED : BST_UNCHECKED);
    }
    int CheckedSpeed() {
        for (int i = 0; i < kJogSpeeds; ++i)
            if (UiDriver::Checked(Item(IDC_JOG_SPEED1 + i)) == BST_CHECKED) return i;
        return -1;
    }
    void Repaint() {
        Page().Invalidate(FALSE);
        ASSERT_TRUE(ui::PumpUntilQuiescent());
    }
    // The colour drawn at the middle of an anchor's place.
    COLORREF LampColour(UINT anchor) {
        RECT r = UiDriver::ScreenRect(Item(anchor));
        POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ScreenToClient(Page().m_hWnd, &centre);
        return gdi::SurfacePixel(Page().m_hWnd, centre.x, centre.y);
    }
    void TypeValue(unsigned edit, const char16_t* value) {
        ::SetWindowTextW(Item(edit), value);
    }

    // Messages pass the pages' pre-translation as in the program's loop.
    ui::LoopFilterScope m_loop{[this](MSG* msg) {
        return m_dlg && m_dlg->m_hWnd && CWnd::WalkPreTranslateTree(m_dlg->m_hWnd, msg) != FALSE;
    }};
    emulator::EmulatedDevice* m_device = nullptr;
};

TEST_F(MainPage, EachActionSendsItsCommandsDirectlyAndThroughTheController) {
    for (bool controller : {false, true}) {
        SCOPED_TRACE(controller ? "controller" : "unit");
        emulator::Emulator emulator;
        Connect(emulator, controller, [](emulator::AutofocusUnitModel& unit) { unit.SetObservationMethod(2); });
        // A status block read before the method reached it may still be shown first.
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_status.m_nMic == 2; }));
        CheckSpeed(5);  // 63 um/s

        ASSERT_TRUE(HoldJog(Item(IDC_JOG_UP), *m_device));
        ASSERT_TRUE(m_ui.Release(Item(IDC_JOG_UP), true));
        EXPECT_EQ(Sent(), Routed(std::vector<std::string>{"cZGO0,5", "cZST"}));
        ASSERT_TRUE(HoldJog(Item(IDC_JOG_DOWN), *m_device));
        ASSERT_TRUE(m_ui.Release(Item(IDC_JOG_DOWN), false));
        EXPECT_EQ(Sent(), Routed(std::vector<std::string>{"cZGO1,5", "cZST"}));

        ASSERT_TRUE(m_ui.Click(Item(IDC_TAB01_MIC)));
        EXPECT_EQ(Sent(), Routed(std::vector<std::string>{"cOBS3"}));
        ChangeUnit([](emulator::ControllerModel& unit) { unit.Autofocus().SetObservationMethod(0); },
                   [&] { return m_dlg->m_status.m_nMic == 0; });
        Sent();
        ASSERT_TRUE(m_ui.Click(Item(IDC_TAB01_MIC)));
        EXPECT_TRUE(Sent().empty());

        ASSERT_TRUE(m_ui.Click(Item(IDC_TAB01_ADDRESS1 + 2)));
        EXPECT_EQ(m_dlg->m_nRequestedAddress, 3);
        // The revolver turns (behind the controller the unit may report it at
        // once); the page follows it and reads the new offset range once.
        ChangeUnit([](emulator::ControllerModel& unit) { unit.Autofocus().SetRevolverAddress(3); },
                   [&] { return m_dlg->m_status.m_nTab01LastAddress == 3; });
        EXPECT_EQ(Sent(), Routed(std::vector<std::string>{"cRDM03", "rSVC"}));

        ASSERT_TRUE(m_ui.Click(Item(IDC_TAB01_AF_ON)));
        ASSERT_TRUE(m_ui.Click(Item(IDC_TAB01_AF_OFF)));
        EXPECT_EQ(Sent(), Routed(std::vector<std::string>{"cAFG2", "cAFG1"}));

        ASSERT_TRUE(m_ui.Click(Item(IDC_TAB01_OFFSET_ON)));
        EXPECT_EQ(Sent(), Routed(std::vector<std::string>{"cOMS1", "rSVC"}));
        // The slider opens once the unit reports the offset mode on.
        ASSERT_TRUE(ui::PumpUntil([&] { return UiDriver::Enabled(Item(IDC_TAB01_OFFSET)); }));
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        EXPECT_EQ(m_dlg->m_status.m_nOffsetMode, 1);
        Sent();
        // The slider sends once, when the drag ends.
        int moves = 0;
        ASSERT_TRUE(m_ui.DragTrackbar(Item(IDC_TAB01_OFFSET), 40, [&] { moves = static_cast<int>(Sent().size()); }));
        EXPECT_EQ(moves, 0);
        const std::string offset = "cOFS" + std::to_string(UiDriver::Position(Item(IDC_TAB01_OFFSET)));
        EXPECT_EQ(Sent(), Routed(std::vector<std::string>{offset}));

        ASSERT_TRUE(ui::PumpUntilQuiescent());
        TearDown();
    }
}

TEST_F(MainPage, TheOffsetSliderTakesWhateverRangeTheUnitReports) {
    emulator::Emulator emulator;
    Connect(emulator, false);
    HWND slider = Item(IDC_TAB01_OFFSET);
    struct Case {
        const char* reply;
        std::pair<int, int> range;
        int position;
        LRESULT ticks;
    };
    const Case cases[] = {
        {"aSVC0:0,0,2000000000,-2000000000", {-2000000000, 2000000000}, 0, 11},
        {"aSVC0:0,0,2147483647,0", {0, INT_MAX}, 0, 12},
        {"aSVC0:0,5,2147483647,2147483600", {2147483600, INT_MAX}, 2147483600, 13},
        // No range: the slider keeps the one it had.
        {"aSVC0:0,0,100,200", {2147483600, INT_MAX}, 2147483600, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        m_device->ScriptNextExchange(emulator::Exchange::Reply({c.reply}));
        Send(u"rSVC");
        Repaint();
        ::RedrawWindow(slider, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(UiDriver::Range(slider), c.range);
        EXPECT_EQ(UiDriver::Position(slider), c.position);
        EXPECT_EQ(::SendMessageW(slider, TBM_GETNUMTICS, 0, 0), c.ticks);
    }
    EXPECT_TRUE(gdi::CaptureWindowToPng(Page().m_hWnd, ArtifactPath("offset-slider-wide-range.png").c_str()));
}

TEST_F(MainPage, HoldingUpRaisesTheFocusShownUntilReleased) {
    for (bool controller : {false, true}) {
        SCOPED_TRACE(controller ? "controller" : "unit");
        emulator::Emulator emulator;
        Connect(emulator, controller);
        // 1 um/s: however slowly the test runs, the drive stays far from its upper limit.
        CheckSpeed(8);
        const int start = m_dlg->m_status.m_nZPos;
        ASSERT_TRUE(HoldJog(Item(IDC_JOG_UP), *m_device));
        // Block after block the console shows it higher.
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_status.m_nZPos > start; }));
        const int risen = m_dlg->m_status.m_nZPos;
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_status.m_nZPos > risen; }));

        ASSERT_TRUE(m_ui.Release(Item(IDC_JOG_UP), true));
        bool moving = true;
        int stopped = 0;
        m_device->WithModel([&](emulator::ControllerModel& model) {
            moving = model.Moving();
            stopped = model.Focus().Position();
        });
        EXPECT_FALSE(moving);
        // The console ends on the position the drive stopped at.
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_status.m_nZPos == stopped; }));
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        EXPECT_EQ(m_dlg->m_status.m_nZPos, stopped);
        TearDown();
    }
}

TEST_F(MainPage, AJogStopsWhenThePageGoesOrTheDeviceDoes) {
    Connect(m_emulator, false);
    CheckSpeed(6);
    const RECT up = UiDriver::ScreenRect(Item(IDC_JOG_UP));
    const POINT centre{(up.left + up.right) / 2, (up.top + up.bottom) / 2};
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"another page shown", [&] { m_dlg->OnBnClickedObjInfo(); }},
        {"device removed", [&] { m_dlg->SendMessage(WM_USER_DEVICE_REMOVED); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dlg->OnBnClickedMain();
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        Sent();
        ASSERT_TRUE(HoldJog(Item(IDC_JOG_UP), *m_device));
        c.end();
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        // (A unit found again is connected again afterwards.)
        std::vector<std::string> sent = Sent();
        sent.resize(std::min<size_t>(sent.size(), 2));
        EXPECT_EQ(sent, (std::vector<std::string>{"cZGO0,6", "cZST"}));
        // The button let go afterwards sends nothing more.
        ui::input::ButtonReleased(ui::input::Button::Left, centre);
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(MainPage, SearchesSendTheirRangesAndRefuseValuesOutside) {
    Connect(m_emulator, false);
    // A unit ready to search, with no search running.
    const auto ready = [&] {
        ChangeUnit(
            [](emulator::ControllerModel& unit) {
                unit.Focus().SetAfStatusCode(9);
                unit.Autofocus().SetSearchMode(0);
            },
            [&] {
                return m_dlg->m_status.m_nAfStatus == 9 && m_dlg->m_status.m_nSearchMode2 == 0 &&
                       UiDriver::Enabled(Item(IDC_TAB01_SEARCH1));
            });
        Sent();
    };
    struct Case {
        const char16_t* range1;
        const char16_t* upper2;
        const char16_t* lower2;
        unsigned button;
        std::vector<std::string> sent;
        bool refused;
    };
    const Case cases[] = {
        {u"15", u"15", u"15", IDC_TAB01_SEARCH1, {"fGSC1,15,1"}, false},
        {u"15", u"3", u"7", IDC_TAB01_SEARCH1 + 2, {"fGSC2,3,7"}, false},
        {u"0", u"3", u"7", IDC_TAB01_SEARCH1, {}, true},
        {u"15", u"21", u"7", IDC_TAB01_SEARCH1 + 2, {}, true},
        {u"15", u"3", u"0", IDC_TAB01_SEARCH1 + 2, {}, true},
        {u"21", u"3", u"7", IDC_TAB01_SEARCH1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sent));
        ready();
        // The spins keep the edits' values, as typing does through their buddies.
        TypeValue(IDC_TAB01_RANGE1, c.range1);
        TypeValue(IDC_TAB01_UPPER2, c.upper2);
        TypeValue(IDC_TAB01_LOWER2, c.lower2);
        if (c.refused) m_ui.ExpectMessageBox(u"Please enter an integer between 1 and 20.", IDOK);
        ASSERT_TRUE(m_ui.Click(Item(c.button)));
        EXPECT_EQ(Sent(), c.sent);
        // The search ends in focus. Shown only after the next case made the
        // unit ready, that block would disable the buttons again.
        if (!c.refused) {
            ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_status.m_nAfStatus == emulator::FocusModel::kJustFocus; }));
        }
    }
    // Either OFF stops the search.
    ready();
    ASSERT_TRUE(m_ui.Click(Item(IDC_TAB01_SEARCH1 + 1)));
    EXPECT_EQ(Sent(), std::vector<std::string>{"cGST"});
}

TEST_F(MainPage, PaintFollowsTheDeviceState) {
    Connect(m_emulator, false);
    StatusFields& s = m_dlg->m_status;
    constexpr COLORREF kGreen = RGB(0, 255, 0), kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255);

    // AF status 9 with no search: the DISABLE lamp and the four search buttons.
    s.m_nAfStatus = 9;
    Repaint();
    EXPECT_EQ(LampColour(1158), kRed);
    EXPECT_EQ(LampColour(1174), kWhite);
    for (unsigned id = IDC_TAB01_SEARCH1; id < IDC_TAB01_SEARCH1 + 4; ++id) EXPECT_TRUE(UiDriver::Enabled(Item(id))) << id;
    s.m_nAfStatus = 1;
    Repaint();
    EXPECT_EQ(LampColour(1158), kWhite);
    EXPECT_EQ(LampColour(1174), kGreen);
    for (unsigned id = IDC_TAB01_SEARCH1; id < IDC_TAB01_SEARCH1 + 4; ++id) EXPECT_FALSE(UiDriver::Enabled(Item(id))) << id;

    // A running search locks the console but its own OFF.
    s.m_nSearchMode2 = 2;
    Repaint();
    EXPECT_EQ(LampColour(1170), kGreen);
    EXPECT_TRUE(UiDriver::Enabled(Item(IDC_TAB01_SEARCH1 + 3)));
    for (unsigned id : {IDC_TAB01_SEARCH1, IDC_TAB01_SEARCH1 + 1, IDC_TAB01_SEARCH1 + 2, IDC_JOG_UP, IDC_TAB01_LOAD,
                        IDC_TAB01_ADDRESS1, IDC_TAB01_INHIBIT})
        EXPECT_FALSE(UiDriver::Enabled(Item(id))) << id;

    // Once it ends the console comes back, unless a set-up run holds it.
    s.m_nSearchMode2 = 0;
    m_dlg->m_nDisableHolds = 1;
    m_dlg->DisableAllControls();
    Page().DisableControls();
    m_dlg->m_enables = 0;
    Repaint();
    EXPECT_FALSE(UiDriver::Enabled(Item(IDC_JOG_UP)));
    EXPECT_EQ(m_dlg->m_enables, 0);
    m_dlg->m_nDisableHolds = 0;
    Repaint();
    EXPECT_GT(m_dlg->m_enables, 0);

    // The limit, mode, method and address lamps.
    s.m_nLimitStatus = 2;
    s.m_nAfMode = 1;
    s.m_nMic = 3;
    s.m_nOffsetMode = 1;
    Repaint();
    EXPECT_EQ(LampColour(1156), kRed);
    EXPECT_EQ(LampColour(1157), kWhite);
    EXPECT_EQ(LampColour(1159), kGreen);
    EXPECT_EQ(LampColour(1162), kGreen);
    EXPECT_EQ(LampColour(1160), kWhite);
    EXPECT_EQ(LampColour(1168), kGreen);
    EXPECT_EQ(UiDriver::Checked(Item(IDC_TAB01_AF_ON)), BST_CHECKED);
    EXPECT_EQ(UiDriver::Checked(Item(IDC_TAB01_OFFSET_ON)), BST_CHECKED);
    EXPECT_TRUE(UiDriver::Enabled(Item(IDC_TAB01_OFFSET)));
}

TEST_F(MainPage, ANewAddressSelectsItsDefaultSpeedAndReadsTheOffsetOnce) {
    Connect(m_emulator, false);
    StatusFields& s = m_dlg->m_status;
    struct Step {
        int address;
        int speed;  // checked afterwards
        std::vector<std::string> sent;
    };
    const Step steps[] = {
        {4, 8, {"rSVC"}},  // 100x: 1 um/s
        {3, 4, {"rSVC"}},  // 20x: 125 um/s
        {3, 4, {}},        // no change: nothing
        {0, 4, {}},        // no address: nothing
        {2, 1, {"rSVC"}},  // 5x: 1250 um/s
        {9, 1, {"rSVC"}},  // not an address of the revolver: the speed stays
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.address);
        s.m_nRevoAddress = step.address;
        Repaint();
        EXPECT_EQ(CheckedSpeed(), step.speed);
        EXPECT_EQ(Sent(), step.sent);
    }
    EXPECT_EQ(UiDriver::Text(Item(IDC_TAB01_ADDRESS1)), u"2.5x");
    EXPECT_EQ(UiDriver::Text(Item(IDC_TAB01_ADDRESS1 + 4)), u" ");
}

TEST_F(MainPage, InhibitWithALowMagnificationDisablesTheAddressesWithoutClearance) {
    Connect(m_emulator, false, [](emulator::AutofocusUnitModel& unit) {
        unit.SetObjectiveCodes("17,21,19,24,0");
        unit.SetRevolverAddress(2);
    });
    struct Case {
        int address;
        std::vector<bool> enabled;
    };
    // 2.5x, 5x, 20x, 100x and none; codes 21, 24 and 0 have no clearance.
    const Case cases[] = {
        {2, {true, false, true, false, false}},  // "5x" in place
        {3, {true, true, true, true, true}},     // 20x: nothing disabled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Until the page has followed the address, its read of the new
        // offset range may still come.
        ChangeUnit([&](emulator::ControllerModel& unit) { unit.Autofocus().SetRevolverAddress(c.address); },
                   [&] { return m_dlg->m_status.m_nTab01LastAddress == c.address; });
        if (UiDriver::Checked(Item(IDC_TAB01_INHIBIT)) == BST_CHECKED) {
            ASSERT_TRUE(m_ui.Click(Item(IDC_TAB01_INHIBIT)));
        }
        Sent();
        ASSERT_TRUE(m_ui.Click(Item(IDC_TAB01_INHIBIT)));
        EXPECT_EQ(Sent(), std::vector<std::string>{"cRFS1:1"});
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(UiDriver::Enabled(Item(IDC_TAB01_ADDRESS1 + i)), c.enabled[i]) << i;
            for (CWnd* page : {static_cast<CWnd*>(&m_dlg->m_tab04), static_cast<CWnd*>(&m_dlg->m_tab07)})
                EXPECT_EQ(UiDriver::Enabled(UiDriver::Item(page->m_hWnd, IDC_ADDRESS1 + i)), c.enabled[i]) << i;
        }
    }
    // Unticked, every address can be chosen again.
    ASSERT_TRUE(m_ui.Click(Item(IDC_TAB01_INHIBIT)));
    EXPECT_EQ(Sent(), std::vector<std::string>{"cRFS1:0"});
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(UiDriver::Enabled(Item(IDC_TAB01_ADDRESS1 + i))) << i;
}

TEST_F(MainPage, RecipeListsFollowTheUnitsRecipesAndLoadRefreshesThem) {
    Connect(m_emulator, true, [](emulator::AutofocusUnitModel& unit) {
        unit.Recipes().SetName(0, "Wafer");
        unit.Recipes().SetName(9, "Last");
        unit.Recipes().SetCurrent(3);
        unit.SetRevolverAddress(2);
    });
    HWND combo = Item(IDC_TAB01_RECIPE);
    ASSERT_EQ(UiDriver::Items(combo).size(), 10u);
    EXPECT_EQ(UiDriver::Items(combo)[0], u"Wafer");
    EXPECT_EQ(UiDriver::Selection(combo), 3);
    // The recipe-copy page numbers its entries (when its lists are there).
    if (HWND labels = ::GetDlgItem(m_dlg->m_cusDlg01.m_tab08.m_hWnd, 1055)) {
        ASSERT_EQ(UiDriver::Items(labels).size(), 10u);
        EXPECT_EQ(UiDriver::Items(labels)[9], u"Recipe 10 (Last)");
    }

    ASSERT_TRUE(m_ui.SelectComboItem(combo, 6));
    ASSERT_TRUE(m_ui.Click(Item(IDC_TAB01_LOAD)));
    EXPECT_EQ(Sent(), Routed(Then({"cI2S19,6", "rI2R19"}, RecipeListsRefresh(6, 2))));
    EXPECT_EQ(m_dlg->m_nCurrentRecipe, 6);
    EXPECT_EQ(UiDriver::Selection(combo), 6);
}

TEST_F(MainPage, CustomizeReadsTheCurrentRecipeAndOpensOnTheSoftLimitPage) {
    Connect(m_emulator, false, [](emulator::AutofocusUnitModel& unit) {
        unit.Recipes().SetCurrent(3);
        unit.SetRevolverAddress(2);
        unit.CustomSettings().SetCell(4, 3, 1, 2, 7);  // CCD mode, recipe 3, BF, address 2
    });
    ASSERT_TRUE(m_ui.Click(UiDriver::Item(m_dlg->m_hWnd, IDC_CUSTOMIZE)));
    EXPECT_EQ(Sent(), CustomiseReads(3, 2));
    EXPECT_EQ(m_dlg->m_cusDlg01.m_tab06.m_nCellValue[1][0], 7);
    EXPECT_TRUE(UiDriver::Shown(m_dlg->m_cusDlg01.m_hWnd));
    EXPECT_TRUE(UiDriver::Shown(m_dlg->m_cusDlg01.m_tab01.m_hWnd));
    // In front, taking the keys, its soft-limit button pressed.
    EXPECT_EQ(::GetActiveWindow(), m_dlg->m_cusDlg01.m_hWnd);
    EXPECT_EQ(UiDriver::Checked(UiDriver::Item(m_dlg->m_cusDlg01.m_hWnd, IDC_CUS_SOFTLIMIT)), BST_CHECKED);
    EXPECT_EQ(UiDriver::Checked(UiDriver::Item(m_dlg->m_cusDlg01.m_hWnd, IDC_CUS_AFSPEED)), BST_UNCHECKED);
    // The position it opened at is the one the reservation form now offers.
    EXPECT_EQ(m_dlg->m_setup.m_reservation[1].nAddress, 2);
}

TEST_F(MainPage, AReadWithoutAnswerKeepsItsTargetAsItWas) {
    Connect(m_emulator, false, [](emulator::AutofocusUnitModel& unit) {
        unit.Recipes().SetName(4, "Four");
        unit.Recipes().SetName(5, "Five");
    });
    ASSERT_EQ(m_dlg->m_strRecipeName[5], CString(u"Five"));
    const std::vector<int> codes5(m_dlg->m_nRecipeObjectiveCode[5], m_dlg->m_nRecipeObjectiveCode[5] + 5);
    int ccd[5];
    for (int a = 0; a < 5; ++a) ccd[a] = m_dlg->m_cusDlg01.m_tab06.m_nCellValue[a][0];
    // The answers just before each silent read differ from what it would read.
    m_device->WithModel([](emulator::ControllerModel& model) {
        model.Autofocus().Recipes().SetName(4, "Renamed");
        model.Autofocus().Recipes().SetCodes(4, {9, 9, 9, 9, 9});
        model.Autofocus().Recipes().SetSilentName(5);
        for (int address = 1; address <= 5; ++address) model.Autofocus().CustomSettings().SetCell(3, 0, 3, address, 77);
    });
    m_device->ScriptCommand("rAJO5", emulator::Exchange::NoReply());
    m_device->ScriptCommand("rRCD4,0,1", emulator::Exchange::NoReply());
    m_dlg->ReadRecipeNames();
    EXPECT_EQ(m_dlg->m_strRecipeName[4], CString(u"Renamed"));
    EXPECT_EQ(m_dlg->m_strRecipeName[5], CString(u"Five"));
    EXPECT_EQ(std::vector<int>(m_dlg->m_nRecipeObjectiveCode[5], m_dlg->m_nRecipeObjectiveCode[5] + 5), codes5);
    for (int a = 0; a < 5; ++a) EXPECT_EQ(m_dlg->m_cusDlg01.m_tab06.m_nCellValue[a][0], ccd[a]) << a;
}

TEST_F(MainPage, CellDisplayShowsTheCurrentCellInBothLanguages) {
    Connect(m_emulator, false);
    Cus_Dlg01& cus = m_dlg->m_cusDlg01;
    struct Case {
        int address, mic, dof, indicator, ccd, contrast;
        int language;
        std::vector<std::u16string> texts;  // 1121-1124
    };
    const Case cases[] = {
        {2, 1, 25, 50, 0, 100, 0, {u"0.25", u"0.50", u"Normal", u"100"}},
        {2, 1, 25, 50, 5, 100, 0, {u"0.25", u"0.50", u"Low Ref.", u"100"}},
        {2, 1, 25, 50, -1, 100, 411, {u"0.25", u"0.50", u"低反射", u"100"}},
        {2, 1, 25, 50, 4, 7, 411, {u"0.25", u"0.50", u"標準", u"7"}},
        {0, 1, 99, 99, 9, 9, 0, {u"0.25", u"0.50", u"標準", u"7"}},  // no address: kept
        {2, 0, 99, 99, 9, 9, 0, {u"0.25", u"0.50", u"標準", u"7"}},  // no method: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ccd);
        m_dlg->m_status.m_nRevoAddress = c.address;
        m_dlg->m_status.m_nMic = c.mic;
        m_dlg->m_nLanguage = c.language;
        const int a = 1, m = 0;
        cus.m_tab04.m_nCellValue[a][m] = c.dof;
        cus.m_tab05.m_nCellValue[a][m] = c.indicator;
        cus.m_tab06.m_nCellValue[a][m] = c.ccd;
        cus.m_tab07.m_nCellValue[a][m] = c.contrast;
        m_dlg->ShowCellSettings();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(IDC_CELL_VALUE1 + i), c.texts[i]) << i;
    }
}

// Until the unit reports a revolver address and an observation method the
// display has no cell to show: it keeps its template texts, not empty places.
TEST_F(MainPage, CellDisplayShowsItsTemplateTextsUntilThereIsACell) {
    const std::u16string templateTexts[] = {u"0.25", u"0.5", u"Normal", u"100"};
    struct Case {
        const char* name;
        int address, method;
    };
    for (const Case& c : {Case{"no address", 0, 1}, Case{"no method", 2, 0}}) {
        SCOPED_TRACE(c.name);
        emulator::Emulator emulator;
        Connect(emulator, false, [&](emulator::AutofocusUnitModel& unit) {
            unit.SetRevolverAddress(c.address);
            unit.SetObservationMethod(c.method);
        });
        ASSERT_EQ(m_dlg->m_status.m_nRevoAddress, c.address);
        ASSERT_EQ(m_dlg->m_status.m_nMic, c.method);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Text(IDC_CELL_VALUE1 + i), templateTexts[i]) << i;
            EXPECT_TRUE(UiDriver::Shown(UiDriver::Item(m_dlg->m_hWnd, IDC_CELL_VALUE1 + i))) << i;
        }
        const std::string name = std::string("console-cells-") + (c.address == 0 ? "no-address" : "no-method") + ".png";
        EXPECT_TRUE(gdi::CaptureWindowToPng(m_dlg->m_hWnd, ArtifactPath(name).c_str()));
        TearDown();
    }
}

// The status poller shows the current cell from the cell tables on its own
// thread while this thread writes them (a read of the unit's answers): no
// data race between the two, which ThreadSanitizer finds on plain values.
TEST_F(MainPage, TheCellDisplayReadsTheTablesWhileThisThreadWritesThem) {
    Connect(m_emulator, false, [](emulator::AutofocusUnitModel& unit) { unit.SetRevolverAddress(2); });
    ASSERT_EQ(m_dlg->m_status.m_nRevoAddress, 2);
    ASSERT_EQ(m_dlg->m_status.m_nMic, 1);
    Cus_Tab04& page = m_dlg->m_cusDlg01.m_tab04;
    // What Status::Update does on the poller's thread for each block.
    HANDLE poller = ::CreateThread(
        nullptr, 0, [](LPVOID dlg) -> DWORD { static_cast<CQMRMXDlg*>(dlg)->ShowCellSettings(); return 0; },
        m_dlg.get(), 0, nullptr);
    ASSERT_NE(poller, nullptr);
    for (int i = 0; i < 100; ++i) page.ParseCellValues(CString(u"2,25,30,35,40,45"), 1);
    // The poller's window texts wait for this thread.
    EXPECT_TRUE(ui::PumpUntil([&] { return ::WaitForSingleObject(poller, 0) == WAIT_OBJECT_0; }));
    ::CloseHandle(poller);
    m_dlg->ShowCellSettings();
    EXPECT_EQ(Text(IDC_CELL_VALUE1), u"0.30");
}

TEST_F(MainPage, ConnectedPageInBothLanguages) {
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        UiLanguage language(lang);
        emulator::Emulator emulator;
        Connect(emulator, false);
        StatusFields& s = m_dlg->m_status;
        s.m_nAfStatus = 9;
        s.m_nAfMode = 1;
        s.m_nMic = 1;
        s.m_nOffsetMode = 1;
        Repaint();
        const std::string name = std::string("console-tab01-") + (lang[0] == 'e' ? "en" : "ja") + ".png";
        EXPECT_TRUE(gdi::CaptureWindowToPng(m_dlg->m_hWnd, ArtifactPath(name).c_str()));
        TearDown();
    }
}

}  // namespace
}  // namespace qm::test
