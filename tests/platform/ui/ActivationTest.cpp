// Which top-level window is active and in front when windows are shown,
// placed and hidden, where a click goes when the screen names the window
// under the pointer, and mouse capture when a window stops taking input.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/ui/Focus.h"
#include "platform/ui/input/InputPath.h"
#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

enum : int { kOnlyButton = 100 };

const DialogItem kOneButton[] = {Control(kOnlyButton, WC_BUTTON, u"Button", BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 40, 14)};
// Two windows on the same place: whichever is in front takes the clicks there.
const DialogTemplate kOwnerDialog{30, 0x0409, kHiddenPopup | WS_VISIBLE | DS_ABSALIGN, 0, 10, 10, 150, 100, u"Owner", 9, nullptr, kOneButton};
const DialogTemplate kOwnedDialog{31, 0x0409, kHiddenPopup | DS_ABSALIGN, 0, 10, 10, 150, 100, u"Owned", 9, nullptr, kOneButton};

struct ShowCommandCase {
    const char* m_name;
    bool m_shownBefore;  // visible (behind the owner) before the command
    void (*m_show)(HWND);
    bool m_activates;
    bool m_inFront;
};
void PrintTo(const ShowCommandCase& c, std::ostream* out) { *out << c.m_name; }

void ShowPlain(HWND hwnd) { ShowWindow(hwnd, SW_SHOW); }
void ShowNormalCommand(HWND hwnd) { ShowWindow(hwnd, SW_SHOWNORMAL); }
void ShowNaCommand(HWND hwnd) { ShowWindow(hwnd, SW_SHOWNA); }
void ShowNoActivateCommand(HWND hwnd) { ShowWindow(hwnd, SW_SHOWNOACTIVATE); }
void PlaceOnTopCommand(HWND hwnd) { SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW); }
void PlaceOnTopNoActivateCommand(HWND hwnd) {
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
}
void PlaceTopmostCommand(HWND hwnd) { SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW); }

const ShowCommandCase kShowCommands[] = {
    {"show", false, ShowPlain, true, true},
    {"show_normal", false, ShowNormalCommand, true, true},
    {"show_normal_when_shown", true, ShowNormalCommand, true, true},
    {"show_when_shown", true, ShowPlain, false, false},  // already shown: nothing to do
    {"show_na", false, ShowNaCommand, false, false},
    {"show_no_activate", false, ShowNoActivateCommand, false, false},
    {"set_window_pos", false, PlaceOnTopCommand, true, true},
    {"set_window_pos_when_shown", true, PlaceOnTopCommand, true, true},
    {"set_window_pos_topmost", false, PlaceTopmostCommand, true, true},
    // Raised to the top of the order, yet not active.
    {"set_window_pos_no_activate", false, PlaceOnTopNoActivateCommand, false, true},
};

class ShowActivationTest : public testing::TestWithParam<ShowCommandCase> {
protected:
    UiDriver m_driver;
};

TEST_P(ShowActivationTest, AWindowShownToBeUsedIsActiveAndInFront) {
    const ShowCommandCase& c = GetParam();
    TestDialog owner(kOwnerDialog), owned(kOwnedDialog, owner.Hwnd());
    if (c.m_shownBefore) ShowWindow(owned.Hwnd(), SW_SHOWNA);
    // The owner in front and active, the owned window behind it.
    SetWindowPos(owner.Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const RECT button = UiDriver::ScreenRect(owner.Item(kOnlyButton));
    const POINT at{button.left + 1, button.top + 1};
    ASSERT_EQ(ui::input::MouseTarget(at), owner.Item(kOnlyButton));

    c.m_show(owned.Hwnd());
    m_driver.Pump();
    const HWND clicked = ui::input::MouseTarget(at);
    EXPECT_TRUE(IsWindowVisible(owned.Hwnd()));
    EXPECT_EQ(GetActiveWindow(), c.m_activates ? owned.Hwnd() : owner.Hwnd());
    EXPECT_EQ(clicked, (c.m_inFront ? owned : owner).Item(kOnlyButton)) << "the window in front takes the click";
}

INSTANTIATE_TEST_SUITE_P(Commands, ShowActivationTest, testing::ValuesIn(kShowCommands),
                         [](const testing::TestParamInfo<ShowCommandCase>& info) { return std::string(info.param.m_name); });

// A window another thread shows (the set-up's busy window) does not take
// the keyboard from the dialog a person is using.
TEST(ShowActivationFromAnotherThreadTest, AWindowOfAnotherThreadLeavesTheActiveDialogActive) {
    UiDriver driver;
    TestDialog dialog(kOwnerDialog);
    SetActiveWindow(dialog.Hwnd());
    HWND busy = nullptr;
    std::thread other([&] {
        TestDialog window(kOwnedDialog);
        ShowWindow(window.Hwnd(), SW_SHOW);
        busy = window.Hwnd();
        EXPECT_EQ(GetActiveWindow(), nullptr) << "not active on its own thread either";
    });
    other.join();
    EXPECT_NE(busy, nullptr);
    EXPECT_EQ(GetActiveWindow(), dialog.Hwnd());
    EXPECT_TRUE(IsChild(dialog.Hwnd(), GetFocus()));
}

TEST(HideActivationTest, HidingTheActiveWindowActivatesTheWindowItBelongsToOrTheNextOneInFront) {
    UiDriver driver;
    TestDialog other(kOwnerDialog), owner(kOwnerDialog), owned(kOwnedDialog, owner.Hwnd());
    ShowWindow(owned.Hwnd(), SW_SHOW);
    ASSERT_EQ(GetActiveWindow(), owned.Hwnd());
    ShowWindow(owned.Hwnd(), SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), owner.Hwnd()) << "its owner";
    EXPECT_TRUE(IsChild(owner.Hwnd(), GetFocus()));

    // An owner that takes no input (a modal dialog holds it) is passed over.
    ShowWindow(owned.Hwnd(), SW_SHOW);
    EnableWindow(owner.Hwnd(), FALSE);
    SetActiveWindow(other.Hwnd());
    SetActiveWindow(owned.Hwnd());
    ShowWindow(owned.Hwnd(), SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), other.Hwnd());

    // With nothing left to use, nothing is active and the hidden window keeps no keys.
    ShowWindow(other.Hwnd(), SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(ui::input::KeyTarget(), nullptr);
}

// A window shown to be used takes the keyboard with it also when it has no
// control to give it to (a progress window with a bar and a line of text):
// the dialog holds it itself, so no key reaches the window behind.
TEST(FocusOnActivationTest, AWindowWithNoControlForTheKeysTakesThemItself) {
    UiDriver driver;
    const DialogItem text[] = {Control(kOnlyButton, WC_STATIC, u"Copy...", SS_LEFT, 5, 5, 60, 10)};
    const DialogTemplate progressTemplate{32, 0x0409, kHiddenPopup | DS_ABSALIGN, 0, 20, 20, 100, 40, u"Progress", 9,
                                          nullptr, text};
    TestDialog owner(kOwnerDialog), progress(progressTemplate, owner.Hwnd());
    SetFocus(owner.Item(kOnlyButton));
    SetWindowPos(progress.Hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    driver.Pump();
    EXPECT_EQ(GetActiveWindow(), progress.Hwnd());
    EXPECT_EQ(GetFocus(), progress.Hwnd());
    EXPECT_EQ(ui::input::KeyTarget(), progress.Hwnd());
}

// The screen says which window lies under the pointer: the click goes
// there even when the program's own order of its windows has another in
// front at that point (a window manager focused it behind the program's back).
TEST(PointerTest, APressOnTheWindowTheScreenNamesReachesThatWindow) {
    UiDriver driver;
    TestDialog front(kOwnerDialog), under(kOwnerDialog);
    SetActiveWindow(front.Hwnd());
    const RECT r = UiDriver::ScreenRect(under.Item(kOnlyButton));
    const POINT p{r.left + 2, r.top + 2};
    ASSERT_EQ(ui::input::MouseTarget(p), front.Item(kOnlyButton));
    EXPECT_EQ(ui::input::ButtonPressed(ui::input::Button::Left, p, under.Hwnd()), under.Item(kOnlyButton));
    EXPECT_EQ(ui::input::ButtonReleased(ui::input::Button::Left, p, under.Hwnd()), under.Item(kOnlyButton));
    driver.Pump();
    EXPECT_EQ(Codes(under.TakeHeard(), kOnlyButton), std::vector<int>{BN_CLICKED});
    EXPECT_TRUE(Codes(front.TakeHeard(), kOnlyButton).empty());
    // A window that takes no input gets nothing, whatever the screen says.
    EnableWindow(under.Hwnd(), FALSE);
    EXPECT_EQ(ui::input::ButtonPressed(ui::input::Button::Left, p, under.Hwnd()), nullptr);
    ui::input::ButtonReleased(ui::input::Button::Left, p, under.Hwnd());
}

// A button held down keeps the mouse; when its window stops taking input
// (a modal box disables it) the mouse is let go, so the box gets the clicks.
TEST(CaptureTest, DisablingAWindowLetsGoOfTheMouseItsControlHolds) {
    UiDriver driver;
    TestDialog owner(kOwnerDialog), other(kOwnedDialog);
    ShowWindow(other.Hwnd(), SW_SHOWNA);
    SetWindowPos(other.Hwnd(), nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(driver.Press(owner.Item(kOnlyButton)));
    ASSERT_EQ(GetCapture(), owner.Item(kOnlyButton));
    EnableWindow(owner.Hwnd(), FALSE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(driver.Click(other.Item(kOnlyButton)));
    EXPECT_EQ(Codes(other.TakeHeard(), kOnlyButton), std::vector<int>{BN_CLICKED});
    EnableWindow(owner.Hwnd(), TRUE);
}

}  // namespace
}  // namespace qm::test
