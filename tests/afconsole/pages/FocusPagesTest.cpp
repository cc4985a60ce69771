// The objective registration, recipe, MIC/address and focus step pages of
// the console, driven as a person drives them against the emulated unit and
// controller: what they send, what they show and what they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "afconsole/rules/ExchangeRules.h"
#include "afconsole/rules/ObjectiveTables.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/input/InputPath.h"
#include "tests/afconsole/core/ConsoleFixture.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

using emulator::ControllerModel;
using emulator::EmulatedDeviceConfig;

std::u16string NameOf(int code) { return CString(console::ObjectiveNameOf(code).c_str()).GetString(); }

// One cell of a list view, as the table shows it.
std::u16string CellText(HWND table, int row, int column) {
    char16_t buffer[64] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 64;
    ::SendMessageW(table, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

class FocusPages : public ConsoleFixture {
protected:
    // Connects the console to a unit, directly or through the controller,
    // with the unit's state as `prepare` leaves it.
    emulator::EmulatedDevice& Connect(bool throughController,
                                      const std::function<void(ControllerModel&)>& prepare = {}) {
        // A fresh emulator for every connection a test makes.
        m_caseEmulator.reset();
        m_caseEmulator = std::make_unique<emulator::Emulator>();
        emulator::EmulatedDevice& device = m_caseEmulator->AddDevice(
            throughController ? EmulatedDeviceConfig::ForAutofocusController() : EmulatedDeviceConfig::ForProductId(0x7803));
        // Made at the microscope, so the unit's status block shows it too: a
        // block still showing the state before could be decoded after the
        // connect sequence's replies and undo them.
        if (prepare) device.AtTheMicroscope([&](ControllerModel& model) { prepare(UnitOf(model)); });
        Start();
        EXPECT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
        m_device = &device;
        return device;
    }
    void Unit(const std::function<void(ControllerModel&)>& change) {
        m_device->WithModel([&](ControllerModel& model) { change(UnitOf(model)); });
    }
    // A change made at the microscope, waited for until the console shows it.
    void AtTheMicroscope(const std::function<void(ControllerModel&)>& change, const std::function<bool()>& shown) {
        m_device->AtTheMicroscope([&](ControllerModel& model) { change(UnitOf(model)); });
        ASSERT_TRUE(ui::PumpUntil(shown));
        ASSERT_TRUE(ui::PumpUntilQuiescent());
    }
    // The commands the device took since the last call.
    std::vector<std::string> Sent() {
        std::vector<std::string> sent = m_device->CommandTexts();
        m_device->ClearCommands();
        return sent;
    }
    // The page shown as the navigation shows it (`section` is its page button).
    // The section's button opens its first page, Next the following ones.
    void Show(CConsolePage& page, UINT section) {
        m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(section, BN_CLICKED), 0);
        for (int step = 0; step < 8 && !page.IsWindowVisible(); ++step)
            m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEXT, BN_CLICKED), 0);
        ASSERT_TRUE(page.IsWindowVisible());
        ASSERT_TRUE(ui::PumpUntilQuiescent());
    }
    // A list entry as a person reaches one below the visible rows: the first
    // entry clicked, then the arrow key.
    bool Choose(HWND list, int index) {
        if (!m_ui.SelectListItem(list, 0)) return false;
        return index == 0 || m_ui.HoldKey(VK_DOWN, index - 1);
    }
    static std::u16string ItemText(CWnd& page, int id) { return UiDriver::Text(UiDriver::Item(page.m_hWnd, id)); }
    // The colour at the middle of a control, as the page drew it.
    static COLORREF ColourAt(CWnd& page, int id) {
        RECT rect = UiDriver::ScreenRect(UiDriver::Item(page.m_hWnd, id));
        POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ::ScreenToClient(page.m_hWnd, &middle);
        HDC dc = ::GetDC(page.m_hWnd);
        const COLORREF colour = ::GetPixel(dc, middle.x, middle.y);
        ::ReleaseDC(page.m_hWnd, dc);
        return colour;
    }

    std::unique_ptr<emulator::Emulator> m_caseEmulator;
    emulator::EmulatedDevice* m_device = nullptr;
};

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST_F(FocusPages, RegistrationSendsTheChoiceInTheFormOfTheConnectionAndReadsItBack) {
    struct Case {
        const char* name;
        bool throughController;
        int codes[5];
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"direct",
         false,
         {1, 0, 0, 12, 30},
         {"cMGC1,0,0,12,30", "cMGA5,0,0,50,150", "cDEA2", "rMGR", "rMGS"}},
        // Code 1 is the controller's 40, 23 its 1, 12 its 24, 30 its 151; nothing is 0.
        {"through the controller",
         true,
         {1, 23, 0, 12, 30},
         {"cOSA1", "cOIS40", "cOSA2", "cOIS1", "cOSA3", "cOIS0", "cOSA4", "cOIS24", "cOSA5", "cOIS151", "cDEC2:1",
          "cTRN3:rMGR", "cTRN3:rMGS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(c.throughController);
        m_dlg->OnBnClickedObjInfo();
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        Tab02& page = m_dlg->m_tab02;
        HWND tabs = UiDriver::Item(page.m_hWnd, IDC_TAB02_TABS);
        for (int address = 0; address < 5; ++address) {
            ASSERT_TRUE(m_ui.SelectTab(tabs, address));
            // Only the list of the chosen tab shows.
            for (int other = 0; other < 5; ++other)
                EXPECT_EQ(UiDriver::Shown(UiDriver::Item(page.m_hWnd, IDC_TAB02_LIST1 + other)), other == address);
            ASSERT_TRUE(Choose(UiDriver::Item(page.m_hWnd, IDC_TAB02_LIST1 + address),
                               Tab02::CodeToListIndex(c.codes[address])));
        }
        // The choice shows at once; switching tabs keeps every list's choice.
        const std::u16string chosen = ItemText(page, IDC_TAB02_NAMES2);
        EXPECT_NE(chosen.find(u"OBJ. 2:" + NameOf(c.codes[1]) + u"\r\n"),
                  std::u16string::npos)
            << CString(chosen.c_str()).Utf8();
        ASSERT_TRUE(m_ui.SelectTab(tabs, 1));
        ASSERT_TRUE(m_ui.SelectTab(tabs, 4));
        EXPECT_EQ(ItemText(page, IDC_TAB02_NAMES2), chosen);

        Sent();
        const std::size_t boxes = m_ui.MessageBoxes().size();
        m_ui.ExpectMessageBox(u"Calibrate for the setup objecteve lens.", IDOK);
        ASSERT_TRUE(m_ui.Click(page.m_hWnd, IDC_TAB02_SET));
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(m_ui.MessageBoxes().size(), boxes + 1) << "the hint once";
        EXPECT_EQ(m_dlg->m_bObjectiveChanged, 0);
        // Set was disabled for the exchange the hint came in: the keys go back to it all the same.
        EXPECT_EQ(::GetFocus(), UiDriver::Item(page.m_hWnd, IDC_TAB02_SET));

        // What the unit read back shows on the page and in the lists.
        std::u16string registered;
        for (int address = 0; address < 5; ++address) {
            EXPECT_EQ(m_dlg->m_nObjectiveCode[address], c.codes[address]) << address;
            registered += u"OBJ. " + std::u16string(1, char16_t(u'1' + address)) + u":" +
                          NameOf(c.codes[address]) + u"\r\n";
            EXPECT_EQ(UiDriver::Selection(UiDriver::Item(page.m_hWnd, IDC_TAB02_LIST1 + address)),
                      Tab02::CodeToListIndex(c.codes[address]));
        }
        EXPECT_EQ(ItemText(page, IDC_TAB02_NAMES1), registered);
        EXPECT_EQ(ItemText(page, IDC_TAB02_NAMES2), registered);
        // The calibration page and the reservation table label the new
        // objectives at once, not from the next connect on.
        for (int address = 0; address < 5; ++address) {
            const std::u16string label = CString(console::ObjectiveLabelOf(c.codes[address]).c_str()).GetString();
            EXPECT_EQ(ItemText(m_dlg->m_tab07, IDC_TAB07_LABELS[address]), label) << address;
            EXPECT_EQ(ItemText(m_dlg->m_dlg01.m_tab02, IDC_DLG01_TAB02_LABEL1 + address), label) << address;
        }
        EXPECT_EQ(m_dlg->m_strMagnification[0], CString(u"5x"));
        EXPECT_EQ(m_dlg->m_strMagnification[2], CString(u" "));
        EXPECT_EQ(m_dlg->m_strMagnification[4], CString(u"150x"));
        if (c.throughController) {
            EXPECT_EQ(m_dlg->m_strMagnification[1], CString(u"2.5x"));
        }

        if (!c.throughController) {
            // The hint was taken: the next registration acknowledged without Set is "Complete".
            m_ui.ExpectMessageBox(u"Complete", IDOK);
            for (const char16_t* command : {u"cMGC1,0,0,12,30", u"cMGA5,0,0,50,150", u"cDEA2"}) Send(command);
            EXPECT_EQ(m_ui.MessageBoxes().size(), boxes + 2);
        }
        TearDown();
    }
}

TEST_F(FocusPages, RecipeTableKeepsOneRowChosenAndShowsItOnTheFocusPages) {
    Connect(false);
    for (int recipe = 0; recipe < 10; ++recipe) {
        m_dlg->m_strRecipeName[recipe] = CString(recipe == 2 ? u"SAMPLE" : u"R") ;
        for (int address = 0; address < 5; ++address) m_dlg->m_strRecipeObjectiveLabel[recipe][address] = u"-";
    }
    m_dlg->m_strRecipeName[9] = u"INNER";
    m_dlg->m_strRecipeObjectiveLabel[9][1] = u"M20x";
    Tab03& page = m_dlg->m_tab03;
    page.FillRecipeTable();
    Show(page, IDC_FOCUS_INFO);
    HWND table = UiDriver::Item(page.m_hWnd, IDC_TAB03_TABLE);
    EXPECT_EQ(ItemText(page, IDC_TAB03_RECIPE10_NAME), u"INNER");
    EXPECT_EQ(ItemText(page, IDC_TAB03_RECIPE10_MARK1 + 1), u"M20x");

    ASSERT_TRUE(m_ui.ClickRow(table, 2));
    EXPECT_EQ(page.GetSelectedRecipe(), 2);
    for (CConsolePage* each : std::initializer_list<CConsolePage*>{&m_dlg->m_tab03, &m_dlg->m_tab04, &m_dlg->m_tab05})
        EXPECT_EQ(ItemText(*each, IDC_RECIPE_VALUE), u"Recipe 3(SAMPLE)");
    // A click below the rows keeps the row.
    ASSERT_TRUE(m_ui.ClickRow(table, -1));
    EXPECT_EQ(page.GetSelectedRecipe(), 2);
    EXPECT_EQ(UiDriver::Selection(table), 2);

    // Recipe 10 is the device's current recipe: Inside Setup and row 0; the
    // recipe-10 statics turn yellow and the guidance says so.
    struct Case {
        int current;
        bool inside;
        int row;
        COLORREF colour;
        const char16_t* guidance;
    };
    for (const Case& c : {Case{9, true, 0, RGB(255, 255, 0), u"The inner surface setup is selected."},
                          Case{4, false, 4, RGB(236, 233, 216), u"Select the recipe in the list. And press the [Next]."}}) {
        SCOPED_TRACE(c.current);
        page.SelectRecipeRow(c.current);
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        EXPECT_EQ(page.InsideSetup(), c.inside);
        EXPECT_EQ(page.GetSelectedRecipe(), c.row);
        EXPECT_EQ(ColourAt(page, IDC_TAB03_RECIPE10_MARK1 + 3), c.colour);
        EXPECT_EQ(Text(IDC_GUIDANCE).rfind(c.guidance, 0), 0u) << CString(Text(IDC_GUIDANCE).c_str()).Utf8();
    }
    // Ticking Inside Setup by hand recolours as well.
    ASSERT_TRUE(m_ui.Click(page.m_hWnd, IDC_TAB03_INSIDE));
    EXPECT_EQ(ColourAt(page, IDC_TAB03_RECIPE10_NAME), RGB(255, 255, 0));
}

TEST_F(FocusPages, RecipeTableFollowsEveryRefreshOfTheUnitsRecipes) {
    Connect(false, [](ControllerModel& unit) {
        emulator::AutofocusRecipes& recipes = unit.Autofocus().Recipes();
        recipes.SetName(0, "WAFER");
        recipes.SetCodes(0, {23, 0, 3, 0, 0});
        recipes.SetName(9, "INNER");
        recipes.SetCurrent(3);
    });
    Tab03& page = m_dlg->m_tab03;
    HWND table = UiDriver::Item(page.m_hWnd, IDC_TAB03_TABLE);
    EXPECT_EQ(CellText(table, 0, 0), u"WAFER");
    EXPECT_EQ(CellText(table, 0, 1), CString(console::ObjectiveLabelOf(23).c_str()).GetString());
    EXPECT_EQ(CellText(table, 0, 2), u"-");
    EXPECT_EQ(ItemText(page, IDC_TAB03_RECIPE10_NAME), u"INNER");
    EXPECT_EQ(page.GetSelectedRecipe(), 3);
    EXPECT_FALSE(page.InsideSetup());

    // Loading recipe 10 on the main page makes it the inner-surface recipe.
    Unit([](ControllerModel& unit) { unit.Autofocus().Recipes().SetName(0, "LOT2"); });
    // The last entry lies below the dropped list: the arrow key reaches it.
    HWND combo = UiDriver::Item(m_dlg->m_tab01.m_hWnd, IDC_TAB01_RECIPE);
    ASSERT_TRUE(m_ui.SelectComboItem(combo, 6));
    ASSERT_TRUE(m_ui.HoldKey(VK_DOWN, 3));
    ASSERT_EQ(UiDriver::Selection(combo), 9);
    ASSERT_TRUE(m_ui.Click(m_dlg->m_tab01.m_hWnd, IDC_TAB01_LOAD));
    EXPECT_TRUE(page.InsideSetup());
    EXPECT_EQ(page.GetSelectedRecipe(), 0);
    // Renaming on the recipe-names page reads the names again into the table.
    Show(m_dlg->m_tab06, IDC_RECIPE);
    ::SetWindowTextW(UiDriver::Item(m_dlg->m_tab06.m_hWnd, IDC_TAB06_NEW[1]), u"");
    ASSERT_TRUE(m_ui.Type(UiDriver::Item(m_dlg->m_tab06.m_hWnd, IDC_TAB06_NEW[1]), u"LOT3"));
    ASSERT_TRUE(m_ui.Click(m_dlg->m_tab06.m_hWnd, IDC_TAB06_SET1 + 1));
    EXPECT_EQ(CellText(table, 0, 0), u"LOT2");
    EXPECT_EQ(CellText(table, 1, 0), u"LOT3");
}

TEST_F(FocusPages, SetOffersThePositionWithTheRecipeChosenHereForReservation) {
    Connect(false, [](ControllerModel& unit) {
        unit.Turrets().SetAfMagnifications("2.5,10,0,50,100");
        unit.Autofocus().SetRevolverAddress(2);
        unit.Autofocus().SetObservationMethod(2);
        unit.Focus().SetPosition(4000);
    });
    // The person picks recipe 6 for the inner surface, then goes on to step 3.
    Tab03& page = m_dlg->m_tab03;
    Show(page, IDC_FOCUS_INFO);
    ASSERT_TRUE(m_ui.ClickRow(UiDriver::Item(page.m_hWnd, IDC_TAB03_TABLE), 5));
    ASSERT_TRUE(m_ui.Click(page.m_hWnd, IDC_TAB03_INSIDE));
    Show(m_dlg->m_tab05, IDC_FOCUS_INFO);
    ASSERT_TRUE(m_ui.Click(m_dlg->m_tab05.m_hWnd, IDC_STEP_SET));

    Dlg01_Tab01& form = m_dlg->m_dlg01.m_tab01;
    ASSERT_TRUE(UiDriver::Shown(form.m_hWnd));
    std::vector<std::u16string> shown;
    for (UINT id = IDC_RESERVE_VALUE1; id < IDC_RESERVE_VALUE1 + 6; ++id) shown.push_back(ItemText(form, static_cast<int>(id)));
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"6", u"2", u"10x", u"DF", u"200um", u"TRUE"}));
    EXPECT_TRUE(gdi::CaptureWindowToPng(m_dlg->m_dlg01.m_hWnd, ArtifactPath("reservation-form-from-set.png").c_str()));
}

TEST_F(FocusPages, MicAndAddressStepsLightTheirOwnPlaceholdersAndSendTheirCommands) {
    for (bool throughController : {false, true}) {
        SCOPED_TRACE(throughController);
        Connect(throughController, [](ControllerModel& unit) {
            unit.Autofocus().SetRevolverAddress(2);
            unit.Autofocus().SetObservationMethod(2);
            unit.Turrets().SetAfMagnifications("2.5,10,0,50,100");
        });
        struct Page {
            MicAddressPage& page;
            UINT section;
            UINT address2Lamp;
            UINT address3Lamp;
        };
        for (const Page& p : {Page{m_dlg->m_tab04, IDC_FOCUS_INFO, 1161, 1162}, Page{m_dlg->m_tab07, IDC_CALIBRATION, 1162, 1161}}) {
            Show(p.page, p.section);
            EXPECT_EQ(ColourAt(p.page, p.address2Lamp), kGreen);
            EXPECT_EQ(ColourAt(p.page, p.address3Lamp), kWhite);
            EXPECT_EQ(ColourAt(p.page, IDC_LAMP_BF + 1), kGreen);  // DF
            EXPECT_EQ(ColourAt(p.page, IDC_LAMP_BF), kWhite);
            EXPECT_EQ(ItemText(p.page, IDC_ADDRESS1), u"2.5x");
            EXPECT_EQ(ItemText(p.page, IDC_ADDRESS1 + 2), u" ");
            EXPECT_EQ(ItemText(p.page, IDC_MIC_VALUE), u"DF");
            EXPECT_EQ(ItemText(p.page, IDC_OBJECTIVE_VALUE), u"10x");
        }
        MicAddressPage& page = m_dlg->m_tab04;
        Show(page, IDC_FOCUS_INFO);
        Sent();
        // MIC steps BF, DF, OP (with its variants 4 and 5), BF; with no method
        // known it sends nothing.
        struct Mic {
            int method;  // as the unit reports it
            const char* sent;
        };
        for (const Mic& m : {Mic{1, "cOBS2"}, Mic{2, "cOBS3"}, Mic{3, "cOBS1"}, Mic{5, "cOBS1"}, Mic{0, nullptr},
                             Mic{6, nullptr}}) {
            const int field = m.method == 4 || m.method == 5 ? 3 : m.method;
            AtTheMicroscope([&](ControllerModel& unit) { unit.Autofocus().SetObservationMethod(m.method); },
                            [&] { return m_dlg->m_status.m_nMic == field; });
            Sent();
            ASSERT_TRUE(m_ui.Click(page.m_hWnd, IDC_STEP_MIC));
            const std::vector<std::string> expected =
                m.sent ? std::vector<std::string>{console::RouteCommand(m_dlg->m_nConnectKind, m.sent)}
                       : std::vector<std::string>{};
            EXPECT_EQ(Sent(), expected) << m.method;
            // The unit takes the method sent: its next status shows it. Seen
            // before the next change, so that a status sent in between is not
            // taken for that change's.
            if (m.sent) {
                const int taken = m.sent[4] - '0';
                ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_status.m_nMic == taken; })) << m.method;
            }
        }
        ASSERT_TRUE(m_ui.Click(page.m_hWnd, IDC_ADDRESS1 + 2));
        EXPECT_EQ(Sent(), std::vector<std::string>{"cRDM03"});
        EXPECT_EQ(m_dlg->m_nRequestedAddress, 3);
        // The revolver turns and the unit reports it; the timer repaints.
        AtTheMicroscope([](ControllerModel& unit) { unit.Autofocus().SetRevolverAddress(3); },
                        [&] { return m_dlg->m_status.m_nRevoAddress == 3 && ColourAt(page, 1162) == kGreen; });
        EXPECT_EQ(ColourAt(page, 1162), kGreen);
        EXPECT_EQ(ColourAt(page, 1161), kWhite);
        TearDown();
    }
}

TEST_F(FocusPages, SetRefusesWhatCannotBeReservedAndShowsTheReservationOtherwise) {
    for (bool throughController : {false, true}) {
        SCOPED_TRACE(throughController);
        // Soft limits 380000 (upper) and -20000 (lower); no objective at address 3.
        Connect(throughController, [](ControllerModel& unit) {
            unit.Turrets().SetAfMagnifications("2.5,10,0,50,100");
        });
        struct Case {
            const char* name;
            int address;
            int z;
            const char16_t* message;  // null: reserved
            const char* limits = nullptr;  // the unit's answer to rFLR8 when not its own
        };
        constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
        const char* const kWidest = "8:2147483647,-2147483648";
        const Case cases[] = {
            {"no address", 0, 100000, u"The addrees is not detected."},
            {"address out of range", 7, 100000, u"The addrees is not detected."},
            {"nothing registered", 3, 100000, u"Set the objective lens"},
            // Positions and limits at the ends of the int range.
            {"the lowest position", 1, kMin, u"too close to the lower limit"},
            {"the widest limits", 1, 0, nullptr, kWidest},
            {"999 below the highest limit", 2, kMax - 999, u"too close to the upper limit", kWidest},
            {"1000 above the lowest limit", 2, kMin + 1000, nullptr, kWidest},
            {"999 below the upper limit", 1, 379001, u"too close to the upper limit"},
            {"1000 below the upper limit", 1, 379000, nullptr},
            {"beyond the upper limit", 1, 381000, u"too close to the upper limit"},
            {"999 above the lower limit", 2, -19001, u"too close to the lower limit"},
            {"1000 above the lower limit", 2, -19000, nullptr},
            {"beyond the lower limit", 2, -25000, u"too close to the lower limit"},
        };
        for (FocusStepPage* page : {static_cast<FocusStepPage*>(&m_dlg->m_tab05), static_cast<FocusStepPage*>(&m_dlg->m_tab08)}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                Show(*page, page == &m_dlg->m_tab05 ? IDC_FOCUS_INFO : IDC_CALIBRATION);
                m_dlg->m_dlg01.ShowWindow(SW_HIDE);
                // One focusing module: the controller's block and the unit's
                // own reply report the same position.
                m_device->WithModel([&](ControllerModel& model) { model.Focus().SetPosition(c.z); });
                AtTheMicroscope(
                    [&](ControllerModel& unit) {
                        unit.Autofocus().SetRevolverAddress(c.address);
                        unit.Focus().SetPosition(c.z);
                    },
                    [&] { return m_dlg->m_status.m_nRevoAddress == c.address && m_dlg->m_status.m_nZPos == c.z; });
                Send(u"rSPR");
                Sent();
                if (c.limits)
                    m_device->ScriptCommand(throughController ? "cTRN3:rFLR8" : "rFLR8",
                                            emulator::Exchange::Reply({std::string(throughController ? "oTRN3:" : "") +
                                                                       "aFLR" + c.limits}),
                                            1);
                if (c.message) m_ui.ExpectMessageBox(c.message, IDOK);
                ASSERT_TRUE(m_ui.Click(page->m_hWnd, IDC_STEP_SET));
                // The limits are read only once the address and objective pass.
                const bool limitsRead = c.address >= 1 && c.address <= 2;
                EXPECT_EQ(Sent(), limitsRead ? std::vector<std::string>{console::RouteCommand(m_dlg->m_nConnectKind, "rFLR8")} : std::vector<std::string>{});
                EXPECT_EQ(UiDriver::Shown(m_dlg->m_dlg01.m_hWnd), c.message == nullptr);
                if (c.message == nullptr) {
                    EXPECT_TRUE(UiDriver::Shown(m_dlg->m_dlg01.m_tab01.m_hWnd));
                }
                // Without an address or an objective the objective page is where to go.
                EXPECT_EQ(UiDriver::Shown(m_dlg->m_tab02.m_hWnd), !limitsRead);
            }
        }
        EXPECT_EQ(m_dlg->GetUpperSoftLimit(), 380000);
        EXPECT_EQ(m_dlg->GetLowerSoftLimit(), -20000);
        TearDown();
    }
}

TEST_F(FocusPages, JogSpeedIsChosenOncePerAddressByItsMagnification) {
    Connect(false, [](ControllerModel& unit) { unit.Turrets().SetAfMagnifications("2.5,20,40,150,7"); });
    FocusStepPage& page = m_dlg->m_tab05;
    Show(page, IDC_FOCUS_INFO);
    auto checked = [&] {
        std::vector<int> on;
        for (int i = 0; i < 9; ++i)
            if (UiDriver::Checked(UiDriver::Item(page.m_hWnd, IDC_JOG_SPEED1 + i)) == BST_CHECKED) on.push_back(i);
        return on;
    };
    struct Case {
        int address;
        int speed;
    };
    // 2.5x the fastest, 20x 125 um/s, 40x 38 um/s, 150x 1 um/s, anything else the fastest.
    for (const Case& c : {Case{1, 0}, Case{2, 4}, Case{3, 6}, Case{4, 8}, Case{5, 0}}) {
        m_dlg->m_status.m_nRevoAddress = c.address;
        page.Invalidate();
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        EXPECT_EQ(checked(), std::vector<int>{c.speed}) << c.address;
    }
    // The user's choice stays until the address changes.
    ASSERT_TRUE(m_ui.Click(page.m_hWnd, IDC_JOG_SPEED1 + 2));
    page.Invalidate();
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_EQ(checked(), std::vector<int>{2});
    // An address the unit cannot have reads no magnification and changes nothing.
    m_dlg->m_status.m_nRevoAddress = 200;
    page.Invalidate();
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_EQ(checked(), std::vector<int>{2});
    m_dlg->m_status.m_nRevoAddress = 4;
    page.Invalidate();
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_EQ(checked(), std::vector<int>{8});
}

TEST_F(FocusPages, FocusStepsJogWhileUpOrDownIsHeldAndStopOnAnyEnd) {
    for (bool throughController : {false, true}) {
        SCOPED_TRACE(throughController);
        Connect(throughController);
        // Messages pass the pages' pre-translation as the console's loop passes them.
        ui::LoopFilterScope loop{
            [this](MSG* msg) { return m_dlg && CWnd::WalkPreTranslateTree(m_dlg->m_hWnd, msg) != FALSE; }};
        struct Case {
            const char* name;
            bool calibration;
            unsigned button;
            int speed;
            enum { ReleaseInside, ReleaseOutside, PageHidden } end;
            std::vector<std::string> sent;
        };
        const Case cases[] = {
            {"up, released over it", false, IDC_JOG_UP, 4, Case::ReleaseInside, {"cZGO0,4", "cZST"}},
            {"down, released beside it", true, IDC_JOG_DOWN, 8, Case::ReleaseOutside, {"cZGO1,8", "cZST"}},
            {"up, the page left while held", true, IDC_JOG_UP, 0, Case::PageHidden, {"cZGO0,0", "cZST"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            FocusStepPage& page = c.calibration ? static_cast<FocusStepPage&>(m_dlg->m_tab08) : m_dlg->m_tab05;
            Show(page, c.calibration ? IDC_CALIBRATION : IDC_FOCUS_INFO);
            ASSERT_TRUE(m_ui.Click(page.m_hWnd, IDC_JOG_SPEED1 + c.speed));
            Sent();
            HWND button = UiDriver::Item(page.m_hWnd, c.button);
            ASSERT_TRUE(HoldJog(button, *m_device));
            std::vector<std::string> sent;
            if (c.end == Case::PageHidden) {
                // Stopped when the page goes, before the button is let go.
                m_dlg->ShowPage(1);
                ASSERT_TRUE(m_ui.Pump());
                sent = Sent();
                EXPECT_EQ(sent.size(), 2u) << "stopped before the release";
                ASSERT_TRUE(m_ui.Release(button, false));
            } else {
                ASSERT_TRUE(m_ui.Release(button, c.end == Case::ReleaseInside));
            }
            ASSERT_TRUE(m_ui.Pump());
            for (const std::string& command : Sent()) sent.push_back(command);
            std::vector<std::string> expected;
            for (const std::string& command : c.sent)
                expected.push_back(console::RouteCommand(m_dlg->m_nConnectKind, command));
            EXPECT_EQ(sent, expected);
        }
        TearDown();
    }
}

// A jog held while the console closes stops while the unit can still hear
// it, before the closing commands; a removal stops the jog of every page.
TEST_F(FocusPages, AHeldJogStopsBeforeTheConsoleClosesAndWhenTheDeviceGoes) {
    enum class End { Escape, CloseBox, ExitCommand, Removal };
    struct Case {
        const char* name;
        int page;  // 1 main, 5 focus information, 8 calibration
        End end;
    };
    const Case cases[] = {
        {"main page, Escape", 1, End::Escape},
        {"focus step, Escape", 5, End::Escape},
        {"calibration step, Escape", 8, End::Escape},
        {"main page, close box", 1, End::CloseBox},
        {"focus step, close box", 5, End::CloseBox},
        {"calibration step, close box", 8, End::CloseBox},
        {"focus step, Exit", 5, End::ExitCommand},
        {"calibration step, Exit", 8, End::ExitCommand},
        {"main page, removal", 1, End::Removal},
        {"focus step, removal", 5, End::Removal},
        {"calibration step, removal", 8, End::Removal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(false);
        ui::LoopFilterScope loop{
            [this](MSG* msg) { return m_dlg && CWnd::WalkPreTranslateTree(m_dlg->m_hWnd, msg) != FALSE; }};
        CConsolePage& page = c.page == 1 ? static_cast<CConsolePage&>(m_dlg->m_tab01)
                             : c.page == 5 ? static_cast<CConsolePage&>(m_dlg->m_tab05)
                                           : static_cast<CConsolePage&>(m_dlg->m_tab08);
        if (c.page == 1)
            m_dlg->OnBnClickedMain();
        else
            Show(page, c.page == 5 ? IDC_FOCUS_INFO : IDC_CALIBRATION);
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        Sent();
        HWND up = UiDriver::Item(page.m_hWnd, IDC_JOG_UP);
        const RECT rect = UiDriver::ScreenRect(up);
        ASSERT_TRUE(HoldJog(up, *m_device));
        switch (c.end) {
            case End::Escape: ASSERT_TRUE(m_ui.Key(VK_ESCAPE)); break;
            case End::CloseBox: ASSERT_TRUE(m_ui.Close(m_dlg->m_hWnd)); break;
            case End::ExitCommand: m_dlg->OnBnClickedExit(); break;
            case End::Removal:
                m_device->Unplug();
                ASSERT_TRUE(WaitForDevice(u""));
                break;
        }
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        if (c.end != End::Removal) {
            std::vector<std::string> sent = Sent();
            const auto at = [&](const char* command) { return std::find(sent.begin(), sent.end(), command) - sent.begin(); };
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.front().rfind("cZGO0,", 0), 0u);
            EXPECT_LT(at("cZST"), static_cast<long>(sent.size())) << "stopped";
            EXPECT_LT(at("cWES3:00"), static_cast<long>(sent.size())) << "closed";
            EXPECT_LT(at("cZST"), at("cWES3:00"));
            bool jogging = true;
            m_device->WithModel([&](ControllerModel& model) { jogging = UnitOf(model).Focus().Jogging(); });
            EXPECT_FALSE(jogging);
        }
        // The hold is over: the button let go at last sends nothing more (to
        // a unit that is gone, a send would be refused with a message).
        EXPECT_NE(::GetCapture(), up);
        ui::input::ButtonReleased(ui::input::Button::Left, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        for (const std::string& command : Sent()) EXPECT_NE(command, "cZST");
        TearDown();
    }
}

// Enter on these pages does nothing: not their focused button, not the
// main dialog's Send.
TEST_F(FocusPages, EnterOnTheObjectiveFocusAndCalibrationPagesSendsNothing) {
    struct Case {
        const char* name;
        int page;
        UINT section;
        UINT control;
    };
    const Case cases[] = {
        {"objective Set", 2, IDC_OBJ_INFO, IDC_TAB02_SET},
        {"objective list", 2, IDC_OBJ_INFO, IDC_TAB02_LIST1},
        {"recipe table", 3, IDC_FOCUS_INFO, IDC_TAB03_TABLE},
        {"focus information address", 4, IDC_FOCUS_INFO, IDC_ADDRESS1 + 2},
        {"focus information MIC", 4, IDC_FOCUS_INFO, IDC_STEP_MIC},
        {"calibration address", 7, IDC_CALIBRATION, IDC_ADDRESS1 + 2},
        {"calibration MIC", 7, IDC_CALIBRATION, IDC_STEP_MIC},
    };
    Connect(false);
    ui::LoopFilterScope loop{[this](MSG* msg) { return m_dlg && CWnd::WalkPreTranslateTree(m_dlg->m_hWnd, msg) != FALSE; }};
    // What Send would send again.
    Send(u"rSPR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CConsolePage& page = *m_dlg->ConsolePage(c.page);
        Show(page, c.section);
        ::SetFocus(UiDriver::Item(page.m_hWnd, static_cast<int>(c.control)));
        Sent();
        ASSERT_TRUE(m_ui.Key(VK_RETURN));
        EXPECT_EQ(Sent(), std::vector<std::string>{});
        EXPECT_TRUE(page.IsWindowVisible());
        EXPECT_TRUE(m_dlg->IsWindowVisible());
    }
}

// Set on a focusing step shows the form alone, also after a reservation
// left the table showing.
TEST_F(FocusPages, SetShowsTheReservationFormInPlaceOfTheTable) {
    Connect(false, [](ControllerModel& unit) {
        unit.Turrets().SetAfMagnifications("2.5,10,0,50,100");
        unit.Autofocus().SetRevolverAddress(2);
        unit.Focus().SetPosition(4000);
    });
    Dlg01& dialog = m_dlg->m_dlg01;
    for (FocusStepPage* page : {static_cast<FocusStepPage*>(&m_dlg->m_tab05), static_cast<FocusStepPage*>(&m_dlg->m_tab08)}) {
        SCOPED_TRACE(page == &m_dlg->m_tab05 ? "focus information" : "calibration");
        dialog.HideAll();
        Show(*page, page == &m_dlg->m_tab05 ? IDC_FOCUS_INFO : IDC_CALIBRATION);
        ASSERT_TRUE(m_ui.Click(page->m_hWnd, IDC_STEP_SET));
        ASSERT_TRUE(UiDriver::Shown(dialog.m_hWnd));
        EXPECT_TRUE(UiDriver::Shown(dialog.m_tab01.m_hWnd));
        EXPECT_FALSE(UiDriver::Shown(dialog.m_tab02.m_hWnd));
        ASSERT_TRUE(m_ui.Click(dialog.m_tab01.m_hWnd, IDC_RESERVE));
        EXPECT_TRUE(UiDriver::Shown(dialog.m_tab02.m_hWnd));
        EXPECT_FALSE(UiDriver::Shown(dialog.m_tab01.m_hWnd));
        // The table stays, the dialog moved aside; the next Set brings the
        // form back in its place.
        dialog.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(m_ui.Click(page->m_hWnd, IDC_STEP_SET));
        EXPECT_TRUE(UiDriver::Shown(dialog.m_tab01.m_hWnd));
        EXPECT_FALSE(UiDriver::Shown(dialog.m_tab02.m_hWnd));
    }
}

TEST_F(FocusPages, SixPagesInBothLanguages) {
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        UiLanguage language(lang);
        const std::string suffix = std::string("-") + (lang[0] == 'e' ? "en" : "ja") + ".png";
        Connect(false, [](ControllerModel& unit) {
            unit.Autofocus().SetRevolverAddress(2);
            unit.Turrets().SetAfMagnifications("2.5,10,0,50,100");
            unit.Autofocus().SetObjectiveCodes("23,2,0,4,5");
        });
        for (int recipe = 0; recipe < 10; ++recipe) {
            m_dlg->m_strRecipeName[recipe].Format(u"SAMPLE%d", recipe + 1);
            for (int address = 0; address < 5; ++address)
                m_dlg->m_strRecipeObjectiveLabel[recipe][address] = address == 2 ? u"-" : u"M10x";
        }
        m_dlg->m_tab03.FillRecipeTable();
        m_dlg->m_tab03.SelectRecipeRow(2);
        struct Shot {
            CConsolePage& page;
            UINT section;
            const char* name;
        };
        for (const Shot& s : {Shot{m_dlg->m_tab02, IDC_OBJ_INFO, "tab02"}, Shot{m_dlg->m_tab03, IDC_FOCUS_INFO, "tab03"},
                              Shot{m_dlg->m_tab04, IDC_FOCUS_INFO, "tab04"}, Shot{m_dlg->m_tab05, IDC_FOCUS_INFO, "tab05"},
                              Shot{m_dlg->m_tab07, IDC_CALIBRATION, "tab07"}, Shot{m_dlg->m_tab08, IDC_CALIBRATION, "tab08"}}) {
            if (m_dlg->m_nLanguage == 411) s.page.SetJapaneseLabels();
            if (&s.page == &m_dlg->m_tab02) m_dlg->OnBnClickedObjInfo();
            Show(s.page, s.section);
            EXPECT_TRUE(gdi::CaptureWindowToPng(m_dlg->m_hWnd, ArtifactPath(std::string("console-") + s.name + suffix).c_str()));
        }
        if (m_dlg->m_nLanguage == 411) {
            EXPECT_EQ(ItemText(m_dlg->m_tab05, IDC_STEP_SET), u"セットアップ予約");
        }
        TearDown();
    }
}

}  // namespace
}  // namespace qm::test
