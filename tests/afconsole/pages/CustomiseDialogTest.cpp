// The customise dialog: its page buttons, the save question on leaving a
// page or the dialog, and the page buttons held during an exchange.
#include <gtest/gtest.h>

#include "platform/ui/gdi/Gdi.h"
#include "tests/afconsole/pages/RecipePagesFixture.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

// The pixels a control keeps from the customise dialog's edges.
constexpr LONG kEdgeClearance = 6;

// Fixture for the tests of the customise dialog. A single index from 0 to 7 names both a page and
// its button, so the order in Pages() and the button ids counted from IDC_CUS_SOFTLIMIT must stay
// in step.
class CustomiseDialog : public RecipePagesFixture {
protected:
    // The order is that of the page buttons, so entry 0 belongs to IDC_CUS_SOFTLIMIT and entry 7,
    // m_tab08, to the eighth button. A page moved here without its button makes the visibility
    // checks fail.
    std::vector<CConsolePage*> Pages() {
        Cus_Dlg01& d = Dialog();
        return {&d.m_tab01, &d.m_tab02, &d.m_tab03, &d.m_tab04, &d.m_tab05, &d.m_tab06, &d.m_tab07, &d.m_tab08};
    }
    // Adds the index to the first button's id, which needs the eight ids to be consecutive: index
    // 7 clicks IDC_CUS_SOFTLIMIT + 7.
    bool ClickPageButton(int index) { return m_ui.Click(Dialog().m_hWnd, static_cast<int>(IDC_CUS_SOFTLIMIT) + index); }
};

TEST_F(CustomiseDialog, EachPageButtonShowsItsPageAloneBesideTheButtons) {
    Connect(BothConnectionKinds()[0]);
    Open();
    RECT anchor{};
    RECT outer{};
    ::GetWindowRect(Item(Dialog(), IDC_CUS_PAGE_ANCHOR), &anchor);
    Dialog().GetWindowRect(&outer);
    // The dialog opens on page 0, so starting at 1 makes each click a real change of page, and
    // ending at 0 shows that the first page comes back too.
    for (int shown : {1, 2, 3, 4, 5, 6, 7, 0}) {
        SCOPED_TRACE(shown);
        ASSERT_TRUE(ClickPageButton(shown));
        for (int i = 0; i < 8; ++i) EXPECT_EQ(Pages()[static_cast<size_t>(i)]->IsWindowVisible() != FALSE, i == shown) << i;
        EXPECT_EQ(UiDriver::Checked(Item(Dialog(), static_cast<int>(IDC_CUS_SOFTLIMIT) + shown)), BST_CHECKED);
        RECT page{};
        Pages()[static_cast<size_t>(shown)]->GetWindowRect(&page);
        Dialog().ScreenToClient(&page);
        // Both rectangles on the right are in screen coordinates, so their difference is the
        // anchor's offset from the dialog's outer left edge. The page's left is relative to the
        // client area, so the two agree only while the dialog has no border on that side.
        EXPECT_EQ(page.left, anchor.left - outer.left);
        EXPECT_EQ(page.top, 0);
        // Every page has the soft-limit page's size, and shows whole: each of
        // its controls inside the dialog, clear of its edges.
        RECT size{}, softLimit{};
        Pages()[static_cast<size_t>(shown)]->GetClientRect(&size);
        Dialog().m_tab01.GetClientRect(&softLimit);
        EXPECT_EQ(size.right, softLimit.right);
        EXPECT_EQ(size.bottom, softLimit.bottom);
        RECT client{};
        Dialog().GetClientRect(&client);
        // Walks the page's direct children in Z order; controls nested deeper are not visited.
        for (HWND child = ::GetWindow(Pages()[static_cast<size_t>(shown)]->m_hWnd, GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (!::IsWindowVisible(child)) continue;
            RECT control{};
            ::GetWindowRect(child, &control);
            Dialog().ScreenToClient(&control);
            // With a client width of 400, a control may reach 394 at most. Only the right and
            // bottom edges are checked.
            EXPECT_LE(control.right, client.right - kEdgeClearance) << ::GetDlgCtrlID(child);
            EXPECT_LE(control.bottom, client.bottom - kEdgeClearance) << ::GetDlgCtrlID(child);
        }
    }
    EXPECT_TRUE(Sent().empty());  // no change pending: nothing asked, nothing sent
    EXPECT_TRUE(m_ui.MessageBoxes().empty());
}

// The copy page opens with the current recipe as source and the next one
// as destination, each in view in its list, so Copy asks about that copy.
TEST_F(CustomiseDialog, OpeningPreselectsTheCopysSourceAndDestinationInView) {
    // The unit is put on its last recipe through the model, and the assertion below makes sure the
    // console has taken that over before the lists are looked at.
    Connect(BothConnectionKinds()[0], [](emulator::ControllerModel& model) { UnitOf(model).Autofocus().Recipes().SetCurrent(9); });
    ASSERT_EQ(m_dlg->m_nCurrentRecipe, 9);
    Cus_Tab08& page = Dialog().m_tab08;
    // Counts only rows that fit whole, as the division drops a partly shown one: a client height
    // of 100 with rows of 16 gives 6 rows, so with row 4 on top, rows 4 to 9 are in view. Testing
    // the height first keeps a zero from reaching the division.
    const auto inView = [](HWND list) {
        const int selected = UiDriver::Selection(list);
        const int top = static_cast<int>(::SendMessageW(list, LB_GETTOPINDEX, 0, 0));
        const int height = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        RECT client{};
        ::GetClientRect(list, &client);
        return height > 0 && selected >= top && selected < top + (client.bottom - client.top) / height;
    };
    // Recipes 7 to 10 lie below a list's first rows.
    for (int current : {9, 6, 0}) {
        // The case 9 covers the wrap, where the destination is (9 + 1) % 10 = 0; 6 and 0 give 7
        // and 1.
        SCOPED_TRACE(current);
        m_dlg->m_nCurrentRecipe = current;
        Open();
        const HWND source = Item(page, IDC_CUS_TAB08_SOURCE), destination = Item(page, IDC_CUS_TAB08_DESTINATION);
        EXPECT_EQ(UiDriver::Selection(source), current);
        EXPECT_EQ(UiDriver::Selection(destination), (current + 1) % 10);
        EXPECT_TRUE(inView(source));
        EXPECT_TRUE(inView(destination));
        // Hidden again so that the next pass opens the dialog anew and the selection is made from
        // the new current recipe.
        Dialog().ShowWindow(SW_HIDE);
    }
    m_dlg->m_nCurrentRecipe = 9;
    Open();
    ASSERT_TRUE(ClickPageButton(7));
    // Answering No ends the test at the question: it proves that Copy asks without any selection
    // made by hand, and that no copy command goes out.
    m_ui.ExpectMessageBox(u"The source recipe will be copied to the destination recipe.", IDNO);
    ASSERT_TRUE(m_ui.Click(page.m_hWnd, IDC_CUS_TAB08_COPY));
    EXPECT_TRUE(Sent().empty());
}

// The dialog opens in the middle of the screen, wherever the console stands.
TEST_F(CustomiseDialog, OpensCentredOnTheScreen) {
    Connect(BothConnectionKinds()[0]);
    for (const POINT at : {POINT{0, 0}, POINT{500, 300}}) {
        SCOPED_TRACE(at.x);
        m_dlg->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Open();
        const RECT dialog = UiDriver::ScreenRect(Dialog().m_hWnd);
        // The tolerance of 1 absorbs integer halving: a dialog 301 wide on a screen 1024 wide
        // starts at 361 and ends at 662, so its centre comes out as 511 against 512.
        EXPECT_NEAR((dialog.left + dialog.right) / 2, ::GetSystemMetrics(SM_CXSCREEN) / 2, 1);
        EXPECT_NEAR((dialog.top + dialog.bottom) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 1);
        Dialog().ShowWindow(SW_HIDE);
    }
}

// The parameter is an index into BothConnectionKinds(), so each TEST_P below runs once for either
// kind of connection.
class CustomiseDialogOnEachKind : public CustomiseDialog, public testing::WithParamInterface<size_t> {};
INSTANTIATE_TEST_SUITE_P(Kinds, CustomiseDialogOnEachKind, testing::Values(0u, 1u), KindName);

TEST_P(CustomiseDialogOnEachKind, LeavingAPageWithAChangeAsksToSaveOnce) {
    Connect(BothConnectionKinds()[GetParam()]);
    Open();
    // Console and unit are both set to recipe 4: saving stores into the unit's current recipe,
    // while declining sends the console's number back to the unit.
    m_dlg->m_nCurrentRecipe = 4;
    m_device->WithModel([&](emulator::ControllerModel& model) {
        emulator::AutofocusCustomiseModel& unit = Unit(model).Autofocus().Customise();
        unit.SetCurrentRecipe(4);
        unit.SetLiveValues("changed");
    });

    // Yes: the unit stores the current recipe and the console says so.
    m_dlg->m_bCustomizeChanged = 1;
    // The answers are queued in the order the boxes appear, and before the click, because the
    // boxes come up while the click is being handled.
    m_ui.ExpectMessageBox(u"Do you want to save the changes?", IDYES);
    m_ui.ExpectMessageBox(u"Complete", IDOK);
    ASSERT_TRUE(ClickPageButton(1));
    // Sent() hands over the commands recorded so far and starts afresh, so the later check for an
    // empty list covers only the second click.
    EXPECT_EQ(Sent(), std::vector<std::string>{"cDEA7"});
    EXPECT_EQ(m_dlg->m_bCustomizeChanged, 0);
    ASSERT_TRUE(ClickPageButton(2));  // cleared: asks nothing
    EXPECT_TRUE(Sent().empty());

    // No: the current recipe is selected again, which brings back its
    // stored values, and the pages are read again.
    m_device->WithModel([&](emulator::ControllerModel& model) {
        // Live values must differ from the stored ones here, or the check after No could not tell
        // a restore from doing nothing.
        Unit(model).Autofocus().Customise().SetLiveValues("changed again");
    });
    m_dlg->m_bCustomizeChanged = 1;
    m_ui.ExpectMessageBox(u"Do you want to save the changes?", IDNO);
    ASSERT_TRUE(ClickPageButton(3));
    const std::vector<std::string> sent = Sent();
    ASSERT_FALSE(sent.empty());
    // Selecting the recipe has to come first, since pages read before it would show the values
    // being dropped. Only the first and last commands are pinned, leaving the reads between them
    // free to change.
    EXPECT_EQ(sent.front(), "cI2S19,4");
    EXPECT_EQ(sent.back(), "rSVC");
    EXPECT_EQ(m_dlg->m_bCustomizeChanged, 0);
    m_device->WithModel([&](emulator::ControllerModel& model) {
        emulator::AutofocusCustomiseModel& unit = Unit(model).Autofocus().Customise();
        EXPECT_EQ(unit.LiveValues(), "changed");  // what Yes stored, not the later change
        EXPECT_EQ(unit.StoredValues(4), "changed");
    });
    ASSERT_TRUE(ClickPageButton(4));
    EXPECT_TRUE(Sent().empty());
    // Two boxes for Yes, the question and its confirmation, and one for No; the page changes with
    // nothing pending add none.
    EXPECT_EQ(m_ui.MessageBoxes().size(), 3u);
}

TEST_F(CustomiseDialog, ExitTheCloseBoxAndEscapeAskWhenPendingAndHide) {
    Connect(BothConnectionKinds()[0]);
    enum class Way { Exit, CloseBox, Escape };
    for (Way way : {Way::Exit, Way::CloseBox, Way::Escape}) {
        SCOPED_TRACE(static_cast<int>(way));
        Open();
        // Set again in each pass, because saving clears it and the next way out would then ask
        // nothing.
        m_dlg->m_bCustomizeChanged = 1;
        m_ui.ExpectMessageBox(u"Do you want to save the changes?", IDYES);
        m_ui.ExpectMessageBox(u"Complete", IDOK);
        switch (way) {
            case Way::Exit: ASSERT_TRUE(m_ui.Click(Dialog().m_hWnd, IDC_CUS_EXIT)); break;
            case Way::CloseBox: ASSERT_TRUE(m_ui.Close(Dialog().m_hWnd)); break;
            case Way::Escape:
                // The key goes to the focused window, so focus in an edit of the page checks that
                // Escape reaches the dialog from a control inside a page.
                Dialog().m_tab01.GetDlgItem(IDC_CUS_TAB01_LOWER_EDIT)->SetFocus();
                ASSERT_TRUE(m_ui.Key(VK_ESCAPE));
                break;
        }
        EXPECT_EQ(Sent(), std::vector<std::string>{"cDEA7"});
        EXPECT_FALSE(Dialog().IsWindowVisible());
        EXPECT_FALSE(Dialog().m_tab01.IsWindowVisible());
        EXPECT_TRUE(m_dlg->IsWindowVisible());  // the console stays
    }
    Open();
    ASSERT_TRUE(m_ui.Click(Dialog().m_hWnd, IDC_CUS_EXIT));  // nothing pending: no question
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(Dialog().IsWindowVisible());
}

TEST_F(CustomiseDialog, EnterNeitherClosesTheDialogNorPressesAButton) {
    Connect(BothConnectionKinds()[0]);
    Open();
    Dialog().m_tab01.GetDlgItem(IDC_CUS_TAB01_LOWER_EDIT)->SetFocus();
    ASSERT_TRUE(m_ui.Key(VK_RETURN));
    ::SetFocus(Item(Dialog(), IDC_CUS_EXIT));
    // With the focus on Exit, Enter would by default press that button and hide the dialog, which
    // makes this the stricter of the two cases.
    ASSERT_TRUE(m_ui.Key(VK_RETURN));
    EXPECT_TRUE(Dialog().IsWindowVisible());
    EXPECT_TRUE(Dialog().m_tab01.IsWindowVisible());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CustomiseDialog, AnExchangeHoldsThePageButtonsButNotExit) {
    Connect(BothConnectionKinds()[0]);
    Open();
    // The page's command buttons follow too; its edits, sliders and list stay usable.
    const std::vector<UINT> pageButtons = {1010, 1011, 1012, 1013, 1014, 1016, 1017, 1018, 1019};
    const std::vector<UINT> pageInputs = {1001, 1002, 1026, 1027, 1055};
    // Disabling comes first so that the second pass proves the buttons come back. The two methods
    // are called directly, with no exchange running.
    for (bool enable : {false, true}) {
        SCOPED_TRACE(enable);
        if (enable) Dialog().EnableControls();
        else Dialog().DisableControls();
        // Relies on the page button ids running without a gap from IDC_CUS_SOFTLIMIT to
        // IDC_CUS_RECIPE.
        for (UINT id = IDC_CUS_SOFTLIMIT; id <= IDC_CUS_RECIPE; ++id) EXPECT_EQ(UiDriver::Enabled(Item(Dialog(), id)), enable) << id;
        EXPECT_TRUE(UiDriver::Enabled(Item(Dialog(), IDC_CUS_EXIT)));
        for (UINT id : pageButtons) EXPECT_EQ(UiDriver::Enabled(Item(Dialog().m_tab01, id)), enable) << id;
        for (UINT id : pageInputs) EXPECT_TRUE(UiDriver::Enabled(Item(Dialog().m_tab01, id))) << id;
    }
}

TEST_F(CustomiseDialog, TheSoftLimitSlidersSpanTheLimitRange) {
    Connect(BothConnectionKinds()[0]);
    // Both sliders must accept -1000 to 20000, negative positions included.
    for (int slider : {1026, 1027}) EXPECT_EQ(UiDriver::Range(Item(Dialog().m_tab01, slider)), std::make_pair(-1000, 20000));
}

TEST_F(CustomiseDialog, JapaneseCaptionsOnThePageButtons) {
    Connect(BothConnectionKinds()[0]);
    Dialog().SetJapaneseLabels();
    const std::u16string expected[] = {u"ソフトリミット", u"AF速度",   u"ゲイン制御",    u"AF DOF",
                                       u"表示DOF",        u"CCDモード", u"コントラスト比", u"レシピ操作"};
    // The expected captions stand in button id order, so a reordered button shows up as a wrong
    // caption.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ItemText(Dialog(), static_cast<int>(IDC_CUS_SOFTLIMIT) + i), expected[i]);
    // Exit and the window title keep their English text when the Japanese labels are set.
    EXPECT_EQ(ItemText(Dialog(), IDC_CUS_EXIT), u"Exit");
    EXPECT_EQ(UiDriver::Text(Dialog().m_hWnd), u"Customize");
}

}  // namespace
}  // namespace qm::test
