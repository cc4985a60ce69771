// Which top-level window is active and in front when windows are shown,
// placed and hidden, where a click goes when the screen names the window
// under the pointer, and mouse capture when a window stops taking input.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Focus.h"
#include "platform/ui/input/InputPath.h"
#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

enum : int { kButton = 100 };

const DialogItem kItems[] = {Control(kButton, WC_BUTTON, u"Button", BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 40, 14)};
// Two windows on the same place: whichever is in front takes the clicks there.
const DialogTemplate kOwner{30, 0x0409, kHiddenPopup | WS_VISIBLE | DS_ABSALIGN, 0, 10, 10, 150, 100, u"Owner", 9, nullptr, kItems};
const DialogTemplate kOwned{31, 0x0409, kHiddenPopup | DS_ABSALIGN, 0, 10, 10, 150, 100, u"Owned", 9, nullptr, kItems};

struct ShowCase {
    const char* m_name;
    bool m_shownBefore;  // visible (behind the owner) before the command
    void (*m_show)(HWND);
    bool m_activates;
    bool m_inFront;
};
void PrintTo(const ShowCase& c, std::ostream* out) { *out << c.m_name; }

void Show(HWND hwnd) { ShowWindow(hwnd, SW_SHOW); }
void ShowNormal(HWND hwnd) { ShowWindow(hwnd, SW_SHOWNORMAL); }
void ShowNa(HWND hwnd) { ShowWindow(hwnd, SW_SHOWNA); }
void ShowNoActivate(HWND hwnd) { ShowWindow(hwnd, SW_SHOWNOACTIVATE); }
void PlaceOnTop(HWND hwnd) { SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW); }
void PlaceOnTopNoActivate(HWND hwnd) {
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
}
void PlaceTopmost(HWND hwnd) { SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW); }

const ShowCase kShows[] = {
    {"show", false, Show, true, true},
    {"show_normal", false, ShowNormal, true, true},
    {"show_normal_when_shown", true, ShowNormal, true, true},
    {"show_when_shown", true, Show, false, false},  // already shown: nothing to do
    {"show_na", false, ShowNa, false, false},
    {"show_no_activate", false, ShowNoActivate, false, false},
    {"set_window_pos", false, PlaceOnTop, true, true},
    {"set_window_pos_when_shown", true, PlaceOnTop, true, true},
    {"set_window_pos_topmost", false, PlaceTopmost, true, true},
    // Raised to the top of the order, yet not active.
    {"set_window_pos_no_activate", false, PlaceOnTopNoActivate, false, true},
};

class ShowActivationTest : public testing::TestWithParam<ShowCase> {
protected:
    UiDriver m_driver;
};

TEST_P(ShowActivationTest, AWindowShownToBeUsedIsActiveAndInFront) {
    const ShowCase& c = GetParam();
    TestDialog owner(kOwner), owned(kOwned, owner.Hwnd());
    if (c.m_shownBefore) ShowWindow(owned.Hwnd(), SW_SHOWNA);
    // The owner in front and active, the owned window behind it.
    SetWindowPos(owner.Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const RECT button = UiDriver::ScreenRect(owner.Item(kButton));
    const POINT at{button.left + 1, button.top + 1};
    ASSERT_EQ(ui::input::MouseTarget(at), owner.Item(kButton));

    c.m_show(owned.Hwnd());
    m_driver.Pump();
    const HWND clicked = ui::input::MouseTarget(at);
    EXPECT_TRUE(IsWindowVisible(owned.Hwnd()));
    EXPECT_EQ(GetActiveWindow(), c.m_activates ? owned.Hwnd() : owner.Hwnd());
    EXPECT_EQ(clicked, (c.m_inFront ? owned : owner).Item(kButton)) << "the window in front takes the click";
}

INSTANTIATE_TEST_SUITE_P(Commands, ShowActivationTest, testing::ValuesIn(kShows),
                         [](const testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.m_name); });

TEST(HideActivationTest, HidingTheActiveWindowActivatesTheWindowItBelongsToOrTheNextOneInFront) {
    UiDriver driver;
    TestDialog other(kOwner), owner(kOwner), owned(kOwned, owner.Hwnd());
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

// The screen says which window lies under the pointer: the click goes
// there even when the program's own order of its windows has another in
// front at that point (a window manager focused it behind the program's back).
TEST(PointerTest, APressOnTheWindowTheScreenNamesReachesThatWindow) {
    UiDriver driver;
    TestDialog front(kOwner), under(kOwner);
    SetActiveWindow(front.Hwnd());
    const RECT r = UiDriver::ScreenRect(under.Item(kButton));
    const POINT p{r.left + 2, r.top + 2};
    ASSERT_EQ(ui::input::MouseTarget(p), front.Item(kButton));
    EXPECT_EQ(ui::input::ButtonPressed(ui::input::Button::Left, p, under.Hwnd()), under.Item(kButton));
    EXPECT_EQ(ui::input::ButtonReleased(ui::input::Button::Left, p, under.Hwnd()), under.Item(kButton));
    driver.Pump();
    EXPECT_EQ(Codes(under.TakeHeard(), kButton), std::vector<int>{BN_CLICKED});
    EXPECT_TRUE(Codes(front.TakeHeard(), kButton).empty());
    // A window that takes no input gets nothing, whatever the screen says.
    EnableWindow(under.Hwnd(), FALSE);
    EXPECT_EQ(ui::input::ButtonPressed(ui::input::Button::Left, p, under.Hwnd()), nullptr);
    ui::input::ButtonReleased(ui::input::Button::Left, p, under.Hwnd());
}

// A button held down keeps the mouse; when its window stops taking input
// (a modal box disables it) the mouse is let go, so the box gets the clicks.
TEST(CaptureTest, DisablingAWindowLetsGoOfTheMouseItsControlHolds) {
    UiDriver driver;
    TestDialog owner(kOwner), other(kOwned);
    ShowWindow(other.Hwnd(), SW_SHOWNA);
    SetWindowPos(other.Hwnd(), nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(driver.Press(owner.Item(kButton)));
    ASSERT_EQ(GetCapture(), owner.Item(kButton));
    EnableWindow(owner.Hwnd(), FALSE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(driver.Click(other.Item(kButton)));
    EXPECT_EQ(Codes(other.TakeHeard(), kButton), std::vector<int>{BN_CLICKED});
    EnableWindow(owner.Hwnd(), TRUE);
}

}  // namespace
}  // namespace qm::test
