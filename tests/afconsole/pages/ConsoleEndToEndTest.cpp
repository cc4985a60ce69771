// The merged console driven as a person drives it against the emulated unit,
// with the state coming only from the unit: its status blocks as the poller
// decodes them and the pages repaint them, and its replies as they arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "afconsole/rules/ExchangeRules.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/afconsole/core/RecipeRefresh.h"
#include "tests/afconsole/pages/RecipePagesFixture.h"

namespace qm::test {
namespace {

using emulator::ControllerModel;
using emulator::Exchange;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The main dialog, looking at its controls when a reply has arrived but the
// exchange that waited for it has not ended yet.
class WatchingDlg : public CountingDlg {
public:
    void DispatchReply(const CString& reply) override {
        if (m_onReply) m_onReply(reply.Utf8());
        CQMRMXDlg::DispatchReply(reply);
    }
    std::function<void(const std::string&)> m_onReply;
};

class ConsoleEndToEnd : public RecipePagesFixture {
protected:
    void TearDown() override {
        // The poller calls into the dialog: it ends before the dialog goes.
        if (m_dlg) m_dlg->CloseDevice();
        RecipePagesFixture::TearDown();
    }
    // Connects to the unit on its own, the dialog watching its exchanges.
    void ConnectWatching() {
        m_device = &AddUnit();
        auto dlg = std::make_unique<WatchingDlg>();
        m_watching = dlg.get();
        m_dlg = std::move(dlg);
        ASSERT_TRUE(m_dlg->Create(IDD_QMRMX_DIALOG));
        m_dlg->ShowWindow(SW_SHOW);
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        m_device->ClearCommands();
    }
    // A change made at the unit, as its status blocks then report it.
    void AtTheUnit(const std::function<void(ControllerModel&)>& fn) {
        m_device->AtTheMicroscope([&](ControllerModel& model) { fn(Unit(model)); });
    }
    Tab01& MainPage() { return m_dlg->m_tab01; }
    HWND MainItem(unsigned id) { return UiDriver::Item(MainPage().m_hWnd, static_cast<int>(id)); }
    // The colour drawn at the middle of an anchor's place on the main page.
    COLORREF LampColour(UINT anchor) {
        RECT r = UiDriver::ScreenRect(MainItem(anchor));
        POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ScreenToClient(MainPage().m_hWnd, &centre);
        return gdi::SurfacePixel(MainPage().m_hWnd, centre.x, centre.y);
    }
    bool Enabled(HWND window) const { return window != nullptr && UiDriver::Enabled(window); }

    // The recipe page of the customise dialog, opened as a person opens it.
    Cus_Tab08& OpenRecipePage() {
        Open();
        // The customise dialog is left under the main one on opening (the
        // recipe transfer tests raise it the same way).
        ::SetActiveWindow(Dialog().m_hWnd);
        EXPECT_TRUE(m_ui.Click(Dialog().m_hWnd, IDC_CUS_RECIPE));
        EXPECT_TRUE(ui::PumpUntilQuiescent());
        return Dialog().m_tab08;
    }
    CPRG02& CopyProgress() { return m_dlg->m_dlg01.m_progress2; }
    // Recipe 2 onto recipe 5, confirmed.
    void StartCopy(Cus_Tab08& page) {
        ASSERT_TRUE(m_ui.SelectListItem(Item(page, IDC_CUS_TAB08_SOURCE), 2));
        ASSERT_TRUE(m_ui.SelectListItem(Item(page, IDC_CUS_TAB08_DESTINATION), 5));
        Sent();
        m_ui.ExpectMessageBox(u"The source recipe will be copied to the destination recipe.", IDYES);
        ASSERT_TRUE(m_ui.Click(page.m_hWnd, IDC_CUS_TAB08_COPY));
        EXPECT_EQ(Sent(), std::vector<std::string>{"cCPY2,5"});
    }
    // Whether the console takes a person's clicks: its navigation and the copy button.
    std::vector<bool> ConsoleEnabled(Cus_Tab08& page) {
        std::vector<bool> enabled;
        for (unsigned id : {IDC_CUSTOMIZE, IDC_MAIN, IDC_NEXT})
            enabled.push_back(Enabled(UiDriver::Item(m_dlg->m_hWnd, static_cast<int>(id))));
        enabled.push_back(Enabled(MainItem(IDC_TAB01_LOAD)));
        enabled.push_back(Enabled(Item(page, IDC_CUS_TAB08_COPY)));
        return enabled;
    }
    // The main page repaints as it does at every status block.
    void RepaintMainPage() {
        MainPage().Invalidate(FALSE);
        ASSERT_TRUE(ui::PumpUntilQuiescent());
    }

    WatchingDlg* m_watching = nullptr;
};

const std::vector<bool> kAllEnabled(5, true);
const std::vector<bool> kNoneEnabled(5, false);

// The navigation of the main dialog and the main page's commands.
std::vector<std::pair<HWND, unsigned>> NavigationAndMainPage(CWnd& dlg, CWnd& page) {
    std::vector<std::pair<HWND, unsigned>> items;
    for (unsigned id : {IDC_NEXT, IDC_CUSTOMIZE, IDC_FINISH, IDC_MAIN, IDC_OBJ_INFO, IDC_FOCUS_INFO, IDC_RECIPE,
                        IDC_CALIBRATION})
        items.emplace_back(UiDriver::Item(dlg.m_hWnd, static_cast<int>(id)), id);
    for (unsigned id : {IDC_TAB01_ADDRESS1, IDC_TAB01_ADDRESS1 + 1, IDC_TAB01_ADDRESS1 + 2, IDC_TAB01_LOAD,
                        IDC_TAB01_MIC, IDC_JOG_UP, IDC_JOG_DOWN, IDC_TAB01_AF_ON, IDC_TAB01_AF_OFF, IDC_TAB01_INHIBIT})
        items.emplace_back(UiDriver::Item(page.m_hWnd, static_cast<int>(id)), id);
    return items;
}

TEST_F(ConsoleEndToEnd, EveryControlIsDisabledWhileASlowReplyIsPending) {
    ConnectWatching();
    struct Case {
        const char* name;
        unsigned button;
        std::string command;
    };
    const Case cases[] = {
        {"revolver address", IDC_TAB01_ADDRESS1 + 2, "cRDM03"},
        {"observation method", IDC_TAB01_MIC, "cOBS*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = NavigationAndMainPage(*m_dlg, MainPage());
        std::map<unsigned, bool> before;
        for (const auto& [window, id] : items) before[id] = Enabled(window);
        ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](const auto& b) { return b.second; }));

        // The reply comes only after the console has asked several times.
        m_device->ScriptCommand(c.command, Exchange::NotReady(3), 1);
        std::vector<unsigned> enabledDuringExchange;
        int replies = 0;
        // Only the scripted command's reply: what the click starts afterwards is not watched.
        m_watching->m_onReply = [&](const std::string& reply) {
            if (reply.find(c.command.substr(1, 3)) != 1) return;
            ++replies;
            for (const auto& [window, id] : items)
                if (Enabled(window)) enabledDuringExchange.push_back(id);
        };
        ASSERT_TRUE(m_ui.Click(MainItem(c.button)));
        m_watching->m_onReply = nullptr;
        ASSERT_TRUE(ui::PumpUntilQuiescent());

        EXPECT_EQ(replies, 1);
        EXPECT_EQ(enabledDuringExchange, std::vector<unsigned>{});
        for (const auto& [window, id] : items) EXPECT_EQ(Enabled(window), before[id]) << id;
        m_device->ClearScripts();
        Sent();
    }
}

TEST_F(ConsoleEndToEnd, TheMainPageFollowsTheUnitsAfStatusAndSearch) {
    ConnectWatching();
    const unsigned searches[] = {IDC_TAB01_SEARCH1, IDC_TAB01_SEARCH1 + 1, IDC_TAB01_SEARCH1 + 2,
                                 IDC_TAB01_SEARCH1 + 3};
    const auto searchesEnabled = [&](bool enabled) {
        return std::all_of(std::begin(searches), std::end(searches),
                           [&](unsigned id) { return Enabled(MainItem(id)) == enabled; });
    };

    // AF status 9 at the unit: the DISABLE lamp lights and the searches open.
    AtTheUnit([](ControllerModel& unit) { unit.Focus().SetAfStatusCode(9); });
    ASSERT_TRUE(ui::PumpUntil([&] { return LampColour(1158) == kRed && searchesEnabled(true); }));
    AtTheUnit([](ControllerModel& unit) { unit.Focus().SetAfStatusCode(1); });
    ASSERT_TRUE(ui::PumpUntil([&] { return LampColour(1158) == kWhite && searchesEnabled(false); }));

    // A search running at the unit locks the console but its own OFF.
    AtTheUnit([](ControllerModel& unit) {
        unit.Focus().SetAfStatusCode(9);
        unit.Autofocus().RunSearch(2);
    });
    const unsigned locked[] = {IDC_TAB01_SEARCH1, IDC_TAB01_SEARCH1 + 1, IDC_TAB01_SEARCH1 + 2, IDC_JOG_UP,
                               IDC_TAB01_LOAD, IDC_TAB01_ADDRESS1, IDC_TAB01_INHIBIT};
    ASSERT_TRUE(ui::PumpUntil([&] {
        return Enabled(MainItem(IDC_TAB01_SEARCH1 + 3)) &&
               std::none_of(std::begin(locked), std::end(locked), [&](unsigned id) { return Enabled(MainItem(id)); });
    }));
    EXPECT_FALSE(Enabled(UiDriver::Item(m_dlg->m_hWnd, IDC_CUSTOMIZE)));
    Sent();

    // Its OFF stops it at the unit, and the console comes back.
    ASSERT_TRUE(m_ui.Click(MainItem(IDC_TAB01_SEARCH1 + 3)));
    EXPECT_EQ(Sent(), std::vector<std::string>{"cGST"});
    ASSERT_TRUE(ui::PumpUntil([&] {
        return Enabled(MainItem(IDC_JOG_UP)) && Enabled(MainItem(IDC_TAB01_LOAD)) &&
               Enabled(UiDriver::Item(m_dlg->m_hWnd, IDC_CUSTOMIZE)) && searchesEnabled(true);
    }));
}

TEST_F(ConsoleEndToEnd, ACopyShowsItsProgressToTheEndThenRereadsTheNames) {
    Connect(WithStuckProcedures(BothConnectionKinds()[0]));
    Cus_Tab08& page = OpenRecipePage();
    CPRG02& progress = CopyProgress();
    const auto progressText = [&](UINT id) { return UiDriver::Text(UiDriver::Item(progress.m_hWnd, id)); };
    ASSERT_EQ(ConsoleEnabled(page), kAllEnabled);
    const int holds = m_dlg->m_nDisableHolds;

    ASSERT_TRUE(m_ui.SelectListItem(Item(page, IDC_CUS_TAB08_SOURCE), 2));
    ASSERT_TRUE(m_ui.SelectListItem(Item(page, IDC_CUS_TAB08_DESTINATION), 5));
    EXPECT_TRUE(gdi::CaptureWindowToPng(Dialog().m_hWnd, ArtifactPath("end-to-end-copy-page.png").c_str()));
    StartCopy(page);
    EXPECT_TRUE(UiDriver::Shown(progress.m_hWnd));
    EXPECT_EQ(m_dlg->m_nDisableHolds, holds + 1);

    // The unit reports the copy's progress; the window follows it, and the
    // main page's repaints leave the console disabled.
    struct Step {
        int percent;
        std::u16string shown;
    };
    for (const Step& step : {Step{20, u"20%"}, Step{60, u"60%"}}) {
        AtTheUnit([&](ControllerModel& unit) { unit.Autofocus().AdvanceCopy(step.percent); });
        ASSERT_TRUE(ui::PumpUntil([&] { return progressText(IDC_CPRG02_PERCENT) == step.shown; }));
        m_dlg->m_enables = 0;
        RepaintMainPage();
        EXPECT_EQ(m_dlg->m_enables, 0);
        EXPECT_EQ(ConsoleEnabled(page), kNoneEnabled);
    }
    EXPECT_TRUE(UiDriver::Shown(progress.m_hWnd));
    EXPECT_EQ(progressText(IDC_CPRG02_TITLE), u"Copy...");
    EXPECT_TRUE(gdi::CaptureWindowToPng(progress.m_hWnd, ArtifactPath("end-to-end-copy-progress.png").c_str()));
    EXPECT_TRUE(gdi::CaptureWindowToPng(Dialog().m_hWnd, ArtifactPath("end-to-end-copy-page-held.png").c_str()));
    EXPECT_TRUE(gdi::CaptureWindowToPng(m_dlg->m_hWnd, ArtifactPath("end-to-end-copy-console-held.png").c_str()));

    // At the end the window goes, the names are read again and the console comes back.
    AtTheUnit([](ControllerModel& unit) { unit.Autofocus().AdvanceCopy(100); });
    ASSERT_TRUE(ui::PumpUntil([&] { return !UiDriver::Shown(progress.m_hWnd); }));
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_EQ(Sent(), RecipeNamesRefresh(m_dlg->m_nCurrentRecipe, m_dlg->m_status.m_nRevoAddress));
    EXPECT_EQ(ConsoleEnabled(page), kAllEnabled);
    EXPECT_EQ(m_dlg->m_nDisableHolds, holds);
}

class ConsoleEndToEndOnEachKind : public ConsoleEndToEnd, public testing::WithParamInterface<std::size_t> {};
INSTANTIATE_TEST_SUITE_P(Kinds, ConsoleEndToEndOnEachKind, testing::Values(0u, 1u), KindName);

TEST_P(ConsoleEndToEndOnEachKind, ACopyWhoseEndNeverComesGivesTheConsoleBack) {
    Connect(WithStuckProcedures(BothConnectionKinds()[GetParam()]));
    Cus_Tab08& page = OpenRecipePage();
    CPRG02& progress = CopyProgress();
    const int holds = m_dlg->m_nDisableHolds;

    // Refused: the unit runs no procedure whose end would close the window.
    for (const char* pattern : {"cCPY*", "cTRN3:cCPY*"}) m_device->ScriptCommand(pattern, Exchange::Refuse('2'), 1);
    StartCopy(page);
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_FALSE(UiDriver::Shown(progress.m_hWnd));
    EXPECT_EQ(m_dlg->m_nDisableHolds, holds);
    RepaintMainPage();
    EXPECT_EQ(ConsoleEnabled(page), kAllEnabled);

    // The unit removed mid-copy.
    StartCopy(page);
    AtTheUnit([](ControllerModel& unit) { unit.Autofocus().AdvanceCopy(40); });
    ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_status.m_nProgress == 40; }));
    RepaintMainPage();
    EXPECT_EQ(ConsoleEnabled(page), kNoneEnabled);
    m_device->Unplug();
    ASSERT_TRUE(WaitForDevice(u""));
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_FALSE(UiDriver::Shown(progress.m_hWnd));
    EXPECT_EQ(m_dlg->m_nDisableHolds, holds);
    EXPECT_EQ(ConsoleEnabled(page), kAllEnabled);

    // The unit back with no procedure running: the window, shown again by an
    // upload, takes no end of the copy that was cut off.
    m_dlg->m_status.m_nProcedure = 0;
    progress.ShowWindow(SW_SHOW);
    progress.Invalidate(FALSE);
    m_dlg->m_enables = 0;
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_TRUE(UiDriver::Shown(progress.m_hWnd));
    EXPECT_EQ(m_dlg->m_enables, 0);
    progress.ShowWindow(SW_HIDE);
}

// On a unit that runs the copy to its end, the console sees the end by
// itself: the window goes, the names are read again and show the copy.
TEST_P(ConsoleEndToEndOnEachKind, ACopyOnTheUnitEndsByItself) {
    Connect(BothConnectionKinds()[GetParam()]);
    Cus_Tab08& page = OpenRecipePage();
    CPRG02& progress = CopyProgress();
    const CString source = m_dlg->m_strRecipeName[2];
    ASSERT_NE(m_dlg->m_strRecipeName[5], source);
    ASSERT_TRUE(m_ui.SelectListItem(Item(page, IDC_CUS_TAB08_SOURCE), 2));
    ASSERT_TRUE(m_ui.SelectListItem(Item(page, IDC_CUS_TAB08_DESTINATION), 5));
    Sent();
    m_ui.ExpectMessageBox(u"The source recipe will be copied to the destination recipe.", IDYES);
    ASSERT_TRUE(m_ui.Click(page.m_hWnd, IDC_CUS_TAB08_COPY));
    ASSERT_TRUE(ui::PumpUntil([&] { return !UiDriver::Shown(progress.m_hWnd); }));
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    const std::vector<std::string> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "cCPY2,5");
    EXPECT_EQ(m_dlg->m_strRecipeName[5], source);
    EXPECT_EQ(ConsoleEnabled(page), kAllEnabled);
}

}  // namespace
}  // namespace qm::test
