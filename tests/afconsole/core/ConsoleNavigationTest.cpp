// The main dialog's navigation as a person drives it: page buttons, the
// wizard's Next and Return, Finish, Return Size, the guidance line and the
// Next caption in both languages, Enter, and the enabling around exchanges.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/dialogs/Dialogs.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/afconsole/core/ConsoleFixture.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

// The guidance in both languages for one page. Tables of this kind are indexed by page number
// minus one, as pages count from 1.
struct PageText {
    std::u16string english;
    std::u16string japanese;
};
// What the guidance line says on each page.
const PageText kGuidance[8] = {
    {u"", u""},
    {u"Click the revo address tab, and select the objective lens in the list. And press the [Set].",
     u"設定したいレボルバのアドレスタブをクリックし、リストから対物レンズを選択してください。設定できたら、[登録]を押してください。"},
    {u"Select the recipe in the list. And press the [Next].",
     u"レシピを選択してください。よろければ、「次へ」を押してください。"},
    {u"Select the MIC, objective lens. And press the [Next].", u"設定したい検鏡法、対物レンズを選択してください。"},
    {u"Focus on the sample by moving the focusing module. And press the [Setup Reservation].",
     u"上下動を動かし、目視でピントを合わせてください。"},
    {u"Enter up to 15 English one byte characters in the new name. And press the [Set].",
     u"\uFF62変更後の名前\uFF63の欄に半角英数15文字以内で入力し、[Set]ボタンを押してください。"},
    {u"Select the MIC and objective lens. And press the [Next].",
     u"検鏡法、対物レンズを選択してください。よろしければ、[次へ]ボタンを押してください。"},
    {u"Focus on the sample by moving the focusing module. And press the [Setup Reservation].",
     u"上下動を動かし、目視でピントを合わせてください。上記\uFF62設定条件\uFF63でよろしければ、[セットアップ予約]ボタンを押してください。"},
};
// The section button checked on each page.
constexpr int kSection[8] = {IDC_MAIN,       IDC_OBJ_INFO, IDC_FOCUS_INFO, IDC_FOCUS_INFO,
                             IDC_FOCUS_INFO, IDC_RECIPE,   IDC_CALIBRATION, IDC_CALIBRATION};
// The buttons that stand for sections. There are five for eight pages, so several pages share one:
// pages 3 to 5 belong to IDC_FOCUS_INFO, 7 and 8 to IDC_CALIBRATION.
constexpr int kPageButtons[] = {IDC_MAIN, IDC_OBJ_INFO, IDC_FOCUS_INFO, IDC_RECIPE, IDC_CALIBRATION};
// The controls that are expected to be locked and released together by DisableAllControls and
// EnableAllControls.
constexpr int kNavigation[] = {IDC_MAIN,   IDC_OBJ_INFO, IDC_FOCUS_INFO, IDC_RECIPE, IDC_CALIBRATION,
                               IDC_NEXT,   IDC_RETURN,   IDC_FINISH,     IDC_CUSTOMIZE};

class ConsoleNavigation : public ConsoleFixture {
protected:
    // A connected console on its main page, Enter going through its
    // pre-translation as in its own modal loop.
    void Connect(bool japanese) {
        m_japanese = japanese;
        // Connect may run again after a TearDown, once per language in the wizard test. The unit
        // is added the first time and reused afterwards, so no second one appears.
        if (m_unit == nullptr) m_unit = &AddUnit();
        // The magnifications are put into the model before Start, so they are in place when the
        // console connects and reads the device.
        m_unit->WithModel([](emulator::ControllerModel& model) { model.Turrets().SetAfMagnifications("10,20,0,50,100"); });
        Start();
        // The window handle is captured by value, so the filter keeps using this dialog's handle
        // until it is reset. It has to be installed again after each Start, which makes a new
        // dialog.
        m_filter = std::make_unique<ui::LoopFilterScope>(
            [hwnd = m_dlg->m_hWnd](MSG* msg) { return CWnd::WalkPreTranslateTree(hwnd, msg) != FALSE; });
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
        ASSERT_TRUE(ui::PumpUntilQuiescent());
    }
    void TearDown() override {
        // The filter goes first because it refers to the dialog's window, which the fixture's
        // TearDown takes down.
        m_filter.reset();
        ConsoleFixture::TearDown();
    }
    // Gives the number of the single visible page, 0 when none is shown and -1 when several are.
    // With pages 2 and 5 visible the value becomes 2 and then -1, and stays -1 whatever follows.
    int VisiblePage() const {
        const CWnd* pages[8] = {&m_dlg->m_tab01, &m_dlg->m_tab02, &m_dlg->m_tab03, &m_dlg->m_tab04,
                                &m_dlg->m_tab05, &m_dlg->m_tab06, &m_dlg->m_tab07, &m_dlg->m_tab08};
        int visible = 0;
        for (int i = 0; i < 8; ++i)
            if (UiDriver::Shown(pages[i]->m_hWnd)) visible = visible == 0 ? i + 1 : -1;
        return visible;  // -1: more than one
    }
    bool On(int id) const { return UiDriver::Enabled(UiDriver::Item(m_dlg->m_hWnd, id)); }
    // Works like VisiblePage with control ids: 0 for no checked section, -1 for more than one, so
    // a doubly checked state cannot pass for a valid section.
    int CheckedSection() const {
        int checked = 0;
        for (int id : kPageButtons)
            if (UiDriver::Checked(UiDriver::Item(m_dlg->m_hWnd, id)) == BST_CHECKED) checked = checked == 0 ? id : -1;
        return checked;
    }
    // The page shown alone, its section checked, its guidance and Next's caption.
    void ExpectPage(int page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(VisiblePage(), page);
        EXPECT_EQ(CheckedSection(), kSection[page - 1]);
        EXPECT_EQ(Text(IDC_GUIDANCE), m_japanese ? kGuidance[page - 1].japanese : kGuidance[page - 1].english);
        const std::u16string next = page == 1 ? (m_japanese ? u"設定ウィザード" : u"Setup Wizard")
                                              : (m_japanese ? u"次へ" : u"Next");
        EXPECT_EQ(Text(IDC_NEXT), next);
        EXPECT_EQ(On(IDC_RETURN), page != 1);
        EXPECT_EQ(On(IDC_NEXT), page != 8);
        ExpectAtTheFrame(page);
    }
    // The page sits at the guidance line's left edge, at the top of the window.
    void ExpectAtTheFrame(int page) {
        const RECT frame = UiDriver::ScreenRect(UiDriver::Item(m_dlg->m_hWnd, IDC_GUIDANCE));
        const RECT window = UiDriver::ScreenRect(m_dlg->m_hWnd);
        const RECT placed = UiDriver::ScreenRect(VisiblePageWindow(page));
        POINT corner{placed.left, placed.top};
        ScreenToClient(m_dlg->m_hWnd, &corner);
        EXPECT_EQ(corner.x, frame.left - window.left);
        EXPECT_EQ(corner.y, 0);
    }
    // The page counts from 1 and is not checked here, so callers must pass 1 to 8.
    HWND VisiblePageWindow(int page) const {
        const CWnd* pages[8] = {&m_dlg->m_tab01, &m_dlg->m_tab02, &m_dlg->m_tab03, &m_dlg->m_tab04,
                                &m_dlg->m_tab05, &m_dlg->m_tab06, &m_dlg->m_tab07, &m_dlg->m_tab08};
        return pages[page - 1]->m_hWnd;
    }
    bool ClickNavigation(int id) { return m_ui.Click(m_dlg->m_hWnd, id); }

    bool m_japanese = false;
    // Null until the first Connect; it points to the unit that AddUnit returned.
    emulator::EmulatedDevice* m_unit = nullptr;
    std::unique_ptr<ui::LoopFilterScope> m_filter;
};

TEST_F(ConsoleNavigation, WizardWalksEveryPageBothWaysInBothLanguages) {
    for (const char* locale : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(locale);
        UiLanguage language(locale);
        // The first letter of the locale, j or e, decides which texts ExpectPage compares with.
        Connect(locale[0] == 'j');
        const auto keepPicture = [&](int page) {
            const std::string name = "console-page" + std::to_string(page) + (m_japanese ? "-ja" : "-en") + ".png";
            EXPECT_TRUE(ui::PumpUntilQuiescent());
            EXPECT_TRUE(gdi::CaptureWindowToPng(m_dlg->m_hWnd, ArtifactPath(name).c_str()));
        };
        ExpectPage(1);
        keepPicture(1);
        // Seven presses of Next lead from page 1 to page 8, and seven of Return lead back. Pages 2
        // to 7 are thus reached from both neighbours.
        for (int page = 2; page <= 8; ++page) {
            ASSERT_TRUE(ClickNavigation(IDC_NEXT));
            ExpectPage(page);
            if (page == 4 && m_japanese) {
                // ExpectPage has already compared the whole line. This keeps the rule visible on
                // its own, even if the table is edited: the Japanese text of page 4 does not
                // mention Next.
                EXPECT_EQ(Text(IDC_GUIDANCE).find(u"次へ"), std::u16string::npos);
            }
            keepPicture(page);
        }
        for (int page = 7; page >= 1; --page) {
            ASSERT_TRUE(ClickNavigation(IDC_RETURN));
            ExpectPage(page);
        }
        // The dialog is taken down so that the next language starts with a newly created one.
        TearDown();
    }
}

TEST_F(ConsoleNavigation, PageButtonsShowTheirSectionsFirstPage) {
    Connect(false);
    struct Case {
        int button;
        int page;
    };
    // Starts from page 2, so the first button is pressed in the middle of the wizard and not from
    // the main page.
    ASSERT_TRUE(ClickNavigation(IDC_NEXT));
    // The order mixes jumps forward and back. Calibration is entered twice, from page 6 and from
    // page 2, and must open page 7 both times.
    for (const Case& c : {Case{IDC_FOCUS_INFO, 3}, Case{IDC_RECIPE, 6}, Case{IDC_CALIBRATION, 7}, Case{IDC_OBJ_INFO, 2},
                          Case{IDC_CALIBRATION, 7}, Case{IDC_MAIN, 1}}) {
        ASSERT_TRUE(ClickNavigation(c.button));
        ExpectPage(c.page);
    }
    // The objective page shows the list of the selected address tab alone.
    ASSERT_TRUE(ClickNavigation(IDC_OBJ_INFO));
    int shownLists = 0;
    // Counts on the five list ids being consecutive from IDC_TAB02_LIST1; a visible list adds 1 to
    // the sum.
    for (int i = 0; i < 5; ++i) shownLists += UiDriver::Shown(UiDriver::Item(m_dlg->m_tab02.m_hWnd, IDC_TAB02_LIST1 + i));
    EXPECT_EQ(shownLists, 1);
    EXPECT_TRUE(UiDriver::Shown(UiDriver::Item(m_dlg->m_tab02.m_hWnd, IDC_TAB02_LIST1)));
}

TEST_F(ConsoleNavigation, FinishReturnsToMainWithoutEnablingTheConsole) {
    Connect(false);
    // Four presses lead from page 1 to page 5, the last page of the focus section.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ClickNavigation(IDC_NEXT));
    ASSERT_EQ(VisiblePage(), 5);
    ASSERT_TRUE(ClickNavigation(IDC_FINISH));
    ExpectPage(1);

    // From a locked console Finish shows the main page but leaves it locked.
    ASSERT_TRUE(ClickNavigation(IDC_NEXT));
    m_dlg->DisableAllControls();
    for (int id : kNavigation) EXPECT_FALSE(On(id)) << id;
    // The handler is called directly, since the button is disabled here and would not take a
    // click.
    m_dlg->OnBnClickedFinish();
    EXPECT_EQ(VisiblePage(), 1);
    EXPECT_EQ(CheckedSection(), IDC_MAIN);
    for (int id : kNavigation) EXPECT_FALSE(On(id)) << id;
    m_dlg->EnableAllControls();
    // After release the main page's own rule applies again: Return stays disabled because there is
    // no page before page 1.
    for (int id : kNavigation) EXPECT_EQ(On(id), id != IDC_RETURN) << id;
}

// The reservation table's Continue shows a page by number, often one never
// shown before: it must stand at the frame, not at its template's place over
// the left column, and the guidance and Next's caption must be its own.
TEST_F(ConsoleNavigation, ShowPageHidesAllAndShowsOnlyAPageThatExistsAtTheFrame) {
    Connect(false);
    // 0 and 9 lie just outside the valid range and must leave no page visible. The valid numbers
    // that follow them, 7 and 3, show that a page comes up again from that empty state.
    for (int page : {0, 7, 9, 3, 8, 1}) {
        SCOPED_TRACE(page);
        m_dlg->ShowPage(page);
        const bool exists = page >= 1 && page <= 8;
        ASSERT_EQ(VisiblePage(), exists ? page : 0);
        if (!exists) continue;
        EXPECT_EQ(Text(IDC_GUIDANCE), kGuidance[page - 1].english);
        EXPECT_EQ(Text(IDC_NEXT), page == 1 ? u"Setup Wizard" : u"Next");
        ExpectAtTheFrame(page);
    }
}

TEST_F(ConsoleNavigation, ReturnSizeHidesTheConsolePaneAgain) {
    Connect(false);
    const RECT frame = UiDriver::ScreenRect(UiDriver::Item(m_dlg->m_hWnd, IDC_GUIDANCE));
    RECT window = UiDriver::ScreenRect(m_dlg->m_hWnd);
    // The narrowed window ends 15 pixels to the right of the guidance line, which is the measure
    // for the hidden pane here and after Return Size.
    EXPECT_EQ(window.right, frame.right + 15) << "narrowed at start";
    ShowConsolePane();
    ASSERT_TRUE(m_ui.Click(m_dlg->m_hWnd, IDC_RETURN_SIZE));
    const RECT narrowed = UiDriver::ScreenRect(m_dlg->m_hWnd);
    EXPECT_EQ(narrowed.right, frame.right + 15);
    // The other three edges are compared with the rectangle taken before the pane was opened: the
    // window may change its width, but neither its place nor its height.
    EXPECT_EQ(narrowed.left, window.left);
    EXPECT_EQ(narrowed.top, window.top);
    EXPECT_EQ(narrowed.bottom, window.bottom);
}

TEST_F(ConsoleNavigation, EnterPressesNothingAndClosesNothing) {
    Connect(false);
    ShowConsolePane();
    m_unit->ClearCommands();
    // The command edit has a default button beside it; the page buttons have focus too.
    ASSERT_TRUE(m_ui.Type(UiDriver::Item(m_dlg->m_hWnd, IDC_COMMAND), u"rAFR"));
    ASSERT_TRUE(m_ui.Key(VK_RETURN));
    // With the focus on Next, an Enter that pressed the button would lead to page 2, which the
    // check for page 1 below would catch.
    SetFocus(UiDriver::Item(m_dlg->m_hWnd, IDC_NEXT));
    ASSERT_TRUE(m_ui.Key(VK_RETURN));
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_TRUE(m_unit->CommandTexts().empty());
    EXPECT_EQ(VisiblePage(), 1);
    // By default a dialog treats Enter as OK and closes. That the window still exists and is shown
    // proves the key was swallowed.
    EXPECT_TRUE(IsWindow(m_dlg->m_hWnd));
    EXPECT_TRUE(UiDriver::Shown(m_dlg->m_hWnd));
}

TEST_F(ConsoleNavigation, GuidanceLineIsWhiteWithOneBrush) {
    Connect(false);
    HWND guidance = UiDriver::Item(m_dlg->m_hWnd, IDC_GUIDANCE);
    HDC dc = GetDC(guidance);
    // Sends the message a static control sends its parent before painting. The result is the brush
    // handle, so equal results mean the same brush.
    const auto askColour = [&](HWND control) {
        return SendMessageW(m_dlg->m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                            reinterpret_cast<LPARAM>(control));
    };
    const LRESULT first = askColour(guidance);
    EXPECT_EQ(askColour(guidance), first) << "one brush, made once";
    // A different static control must get another brush, which shows that the white is meant for
    // the guidance line and not for static controls in general.
    EXPECT_NE(askColour(UiDriver::Item(m_dlg->m_hWnd, IDC_SETUP_MENU)), first);
    RECT rect{};
    GetClientRect(guidance, &rect);
    // The pixel is taken 3 in from the lower right corner, to read the background and not the text
    // or the edge.
    EXPECT_EQ(GetPixel(dc, rect.right - 3, rect.bottom - 3), RGB(255, 255, 255));
    ReleaseDC(guidance, dc);
}

}  // namespace
}  // namespace qm::test
