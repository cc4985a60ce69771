// Buttons and statics: state, messages in, notifications out.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/input/InputPath.h"
#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

// WS_VISIBLE has the dialog on screen from its creation; the tests below click at screen points
// and wait for paints, and a hidden window gets neither.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_VISIBLE;

// Keeps the ids in the order heard, so one comparison checks both how many clicks came and from
// which buttons. The message is tested as well as the code because BN_CLICKED is 0, a code that
// other messages can carry too.
std::vector<int> Clicks(const std::vector<Heard>& heard) {
    std::vector<int> ids;
    for (const Heard& h : heard)
        if (h.message == WM_COMMAND && h.code == BN_CLICKED) ids.push_back(h.id);
    return ids;
}

// The order of the members matters: the template points at m_items, the dialog is built from the
// template, and its callback writes to the two vectors. Declared before m_dialog, they exist when
// the first message arrives and outlive the window.
class ButtonTest : public ::testing::Test {
protected:
    // WS_GROUP cuts the radio buttons into two groups: 10 starts one that runs to 12, and 20
    // starts the next, which ends the first. Moving an item, or dropping the flag at 20, changes
    // which buttons clear each other. The array size has to follow the list, since missing entries
    // would become zeroed items.
    const DialogItem m_items[11] = {
        Control(1, WC_BUTTON, u"Push", BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 40, 14),
        Control(2, WC_BUTTON, u"Auto check", BS_AUTOCHECKBOX | WS_TABSTOP, 5, 25, 60, 10),
        Control(3, WC_BUTTON, u"Check", BS_CHECKBOX | WS_TABSTOP, 5, 40, 60, 10),
        Control(4, WC_BUTTON, u"Three", BS_AUTO3STATE | WS_TABSTOP, 5, 55, 60, 10),
        Control(10, WC_BUTTON, u"A1", BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_GROUP | WS_TABSTOP, 80, 5, 30, 12),
        Control(11, WC_BUTTON, u"A2", BS_AUTORADIOBUTTON | BS_PUSHLIKE, 80, 20, 30, 12),
        Control(12, WC_BUTTON, u"A3", BS_AUTORADIOBUTTON | BS_PUSHLIKE, 80, 35, 30, 12),
        Control(20, WC_BUTTON, u"B1", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 120, 5, 30, 12),
        Control(21, WC_BUTTON, u"B2", BS_RADIOBUTTON, 120, 20, 30, 12),
        Control(30, WC_BUTTON, u"Drawn", BS_OWNERDRAW, 120, 40, 30, 14),
        Control(40, WC_BUTTON, u"Frame", BS_GROUPBOX, 160, 5, 40, 60),
    };
    const DialogTemplate m_template{20, 0x0409, kPopup, 0, 0, 0, 210, 80, u"Buttons", 9, nullptr, m_items};
    std::vector<int> m_checkedAtClick;  // what the parent saw when BN_CLICKED came
    std::vector<UINT> m_drawStates;
    // Records and then reports the message as not handled, except WM_INITDIALOG, where TRUE lets
    // the dialog choose the first focus, and WM_DRAWITEM.
    TestDialog m_dialog{m_template, nullptr, [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        // The check is read inside the notification itself; read after the click, it could not
        // show whether the button changed before or after its parent was told.
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
            m_checkedAtClick.push_back(static_cast<int>(IsDlgButtonChecked(hwnd, LOWORD(wParam))));
        if (message == WM_DRAWITEM) {
            // The structure belongs to the sender and is good only during the message, so the
            // state is copied out.
            m_drawStates.push_back(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->itemState);
            return TRUE;
        }
        return message == WM_INITDIALOG;
    }};
    UiDriver m_driver;
    HWND Item(int id) { return m_dialog.Item(id); }
};

TEST_F(ButtonTest, ClicksChangeTheCheckOfAutomaticButtonsBeforeTheParentHears) {
    struct Case {
        int id;
        std::vector<int> checks;  // after each of three clicks
    };
    // Every button starts unchecked. The three-state one goes 0 to 1 to 2 and back to 0, which is
    // why three clicks are made: two would not show it coming round.
    const Case cases[] = {
        {1, {0, 0, 0}},  // a push button has no check
        {2, {1, 0, 1}},
        {3, {0, 0, 0}},  // a plain check box leaves it to its parent
        {4, {1, 2, 0}},
        {21, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Both records are emptied for each case, or the clicks of the previous button would count
        // for this one.
        m_checkedAtClick.clear();
        m_dialog.TakeHeard();
        std::vector<int> checks;
        for (int i = 0; i < 3; ++i) {
            m_driver.Click(Item(c.id));
            checks.push_back(UiDriver::Checked(Item(c.id)));
        }
        EXPECT_EQ(checks, c.checks) << "button " << c.id;
        EXPECT_EQ(m_checkedAtClick, c.checks) << "the parent sees the new check with BN_CLICKED, button " << c.id;
        // Each click is heard exactly once, also from the buttons whose check stays 0.
        EXPECT_EQ(Clicks(m_dialog.TakeHeard()), std::vector<int>(3, c.id));
    }
}

TEST_F(ButtonTest, AutoRadioGroupsFollowWsGroupAndProgrammaticChecksStaySilent) {
    m_driver.Click(Item(20));
    m_driver.Click(Item(11));
    // Buttons 20 and 11 are in different groups, so each reports itself checked and neither clears
    // the other.
    EXPECT_EQ(m_checkedAtClick, (std::vector<int>{1, 1}));
    // Button 12 shares the group of 11 and takes the check from it; 20 lies behind the next
    // WS_GROUP and keeps its own.
    m_driver.Click(Item(12));
    struct Expect {
        int id;
        int checked;
    };
    for (const Expect& e : {Expect{10, 0}, Expect{11, 0}, Expect{12, 1}, Expect{20, 1}, Expect{21, 0}})
        EXPECT_EQ(UiDriver::Checked(Item(e.id)), e.checked) << "button " << e.id << ": the other group keeps its check";
    // Drops the clicks made so far, so that the check for silence at the end sees only what the
    // programmatic changes sent.
    m_dialog.TakeHeard();
    // Afterwards 10 and 12 are both checked: clearing the rest of the group is part of a click,
    // not of setting a check.
    CheckDlgButton(m_dialog.Hwnd(), 10, BST_CHECKED);
    EXPECT_EQ(UiDriver::Checked(Item(12)), 1) << "a programmatic check leaves the siblings alone";
    SendMessageW(Item(2), BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(UiDriver::Checked(Item(2)), 1);
    SendMessageW(Item(3), BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(UiDriver::Checked(Item(3)), 1) << "only three-state buttons are indeterminate";
    // A notification that was posted rather than sent would still be in the queue; pumping first
    // brings it into the record.
    m_driver.Pump();
    EXPECT_TRUE(m_dialog.TakeHeard().empty()) << "programmatic changes send nothing";
}

TEST_F(ButtonTest, PressAndReleaseOutsideGiveNoClickDisabledButtonsTakeNone) {
    m_dialog.TakeHeard();
    m_driver.Press(Item(1));
    // BM_GETSTATE returns check and focus bits along with the pushed bit, so the answer is masked
    // before it is compared.
    EXPECT_EQ(SendMessageW(Item(1), BM_GETSTATE, 0, 0) & BST_PUSHED, static_cast<LRESULT>(BST_PUSHED));
    // The capture is what brings the release to the button even when the pointer has left it.
    EXPECT_EQ(GetCapture(), Item(1));
    // With false the release happens off the button: the press ends and the capture goes, but no
    // click is sent.
    m_driver.Release(Item(1), false);
    EXPECT_TRUE(Clicks(m_dialog.TakeHeard()).empty());
    EXPECT_EQ(GetCapture(), nullptr);
    m_driver.Press(Item(1));
    m_driver.Release(Item(1), true);
    EXPECT_EQ(Clicks(m_dialog.TakeHeard()), std::vector<int>{1});

    EnableWindow(Item(2), FALSE);
    // The driver itself fails a click on such a button, and this macro passes only when that
    // failure, with this text, is raised. The button is therefore tried again below through the
    // input path, which has no such check.
    EXPECT_NONFATAL_FAILURE(m_driver.Click(Item(2)), "hidden or disabled");
    RECT r = UiDriver::ScreenRect(Item(2));
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_EQ(qm::ui::input::MouseTarget(centre), m_dialog.Hwnd()) << "a disabled control passes the mouse to its parent";
    qm::ui::input::ButtonPressed(qm::ui::input::Button::Left, centre);
    qm::ui::input::ButtonReleased(qm::ui::input::Button::Left, centre);
    m_driver.Pump();
    EXPECT_EQ(UiDriver::Checked(Item(2)), 0);
    ShowWindow(Item(1), SW_HIDE);
    EXPECT_NONFATAL_FAILURE(m_driver.Click(Item(1)), "hidden or disabled");
    // Covers both attempts at once: nothing has been taken from the record since the disabled
    // button was tried.
    EXPECT_TRUE(Clicks(m_dialog.TakeHeard()).empty());
}

TEST_F(ButtonTest, SpaceClicksTheFocusedButtonAndBmClickActsAsAClick) {
    // The focus is moved before the record is emptied, so anything sent because of the move is not
    // counted with the key press.
    SetFocus(Item(2));
    m_dialog.TakeHeard();
    m_driver.Key(VK_SPACE);
    EXPECT_EQ(UiDriver::Checked(Item(2)), 1);
    SendMessageW(Item(11), BM_CLICK, 0, 0);
    EXPECT_EQ(UiDriver::Checked(Item(11)), 1);
    // BM_CLICK moves the focus to the button as well, away from button 2, which had it for the
    // space key.
    EXPECT_EQ(GetFocus(), Item(11));
    EXPECT_EQ(Clicks(m_dialog.TakeHeard()), (std::vector<int>{2, 11}));
    SendMessageW(Item(40), BM_CLICK, 0, 0);
    EXPECT_TRUE(Clicks(m_dialog.TakeHeard()).empty()) << "a group box is no button";
}

TEST_F(ButtonTest, OwnerDrawnButtonsAskTheParentToDrawEachState) {
    // The first paint of the dialog also asks for a drawing; it is run and forgotten here so that
    // the states below come from the press.
    m_driver.Pump();
    m_drawStates.clear();
    m_dialog.TakeHeard();
    m_driver.Press(Item(30));
    ASSERT_FALSE(m_drawStates.empty());
    // One gesture may draw the button several times, for the focus and for the push, so the last
    // state is the one that counts.
    EXPECT_EQ(m_drawStates.back() & (ODS_SELECTED | ODS_FOCUS), ODS_SELECTED | ODS_FOCUS);
    m_driver.Release(Item(30));
    EXPECT_EQ(m_drawStates.back() & ODS_SELECTED, 0u);
    EXPECT_EQ(Clicks(m_dialog.TakeHeard()), std::vector<int>{30});
    EnableWindow(Item(30), FALSE);
    // Lets a repaint still waiting after the button was disabled reach the parent before the state
    // is read.
    m_driver.Pump();
    EXPECT_EQ(m_drawStates.back() & ODS_DISABLED, ODS_DISABLED);
}

TEST(StaticTest, PaintAsksTheParentForColoursClicksNotifyOnlyWithSsNotify) {
    // The third item is written out without Control() and is the one expected not to paint, so it
    // never asks for a colour.
    const DialogItem items[] = {
        Control(1, WC_STATIC, u"Label", SS_LEFT, 5, 5, 40, 10),
        Control(2, WC_STATIC, u"Notify", SS_CENTER | SS_NOTIFY, 5, 20, 40, 10),
        {3, WC_STATIC, u"Hidden", SS_RIGHT, 0, 5, 35, 40, 10},
    };
    const DialogTemplate t{21, 0x0409, kPopup, 0, 0, 0, 100, 60, u"Statics", 9, nullptr, items};
    std::vector<int> coloured;
    // The callback writes to coloured by reference, which is why the vector is declared before the
    // dialog. Returning 0 for the colour message leaves the default colours in place.
    TestDialog dialog(t, nullptr, [&](HWND, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
        if (message == WM_CTLCOLORSTATIC) coloured.push_back(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
        return message == WM_INITDIALOG;
    });
    UiDriver driver;
    driver.Pump();
    // Sorting makes the check independent of the paint order, while a static that asked twice
    // would still show as a repeated id.
    std::sort(coloured.begin(), coloured.end());
    EXPECT_EQ(coloured, (std::vector<int>{1, 2})) << "every visible static asks before it paints";
    coloured.clear();
    SetWindowTextW(dialog.Item(1), u"Changed");
    driver.Pump();
    // The new text repaints that one label; its neighbour is not asked for again.
    EXPECT_EQ(coloured, std::vector<int>{1});
    EXPECT_EQ(UiDriver::Text(dialog.Item(1)), u"Changed");

    dialog.TakeHeard();
    driver.Click(dialog.Item(2));
    // The whole record is compared, so the click may bring nothing besides this one notification.
    EXPECT_EQ(dialog.TakeHeard(), (std::vector<Heard>{{WM_COMMAND, 2, STN_CLICKED}}));
    RECT r = UiDriver::ScreenRect(dialog.Item(1));
    EXPECT_EQ(qm::ui::input::MouseTarget(POINT{r.left + 1, r.top + 1}), dialog.Hwnd()) << "a plain label lets the click through";

    // An invented handle is enough, because it is only stored and handed back. Setting an image
    // returns the one before: first 0, then this value when it is taken out again, with no pump in
    // between that could paint it.
    auto image = reinterpret_cast<HBITMAP>(0x1234);
    EXPECT_EQ(SendMessageW(dialog.Item(2), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image)), 0);
    EXPECT_EQ(SendMessageW(dialog.Item(2), STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(image));
    EXPECT_EQ(SendMessageW(dialog.Item(2), STM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(image));
}

}  // namespace
}  // namespace qm::test
