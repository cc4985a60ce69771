// Which window is active and which control has the focus around modal
// dialogs and message boxes, window showing and hiding, and mouse capture,
// headless: the windows a person would use next are the ones that take the
// keys and the clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Focus.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/input/InputPath.h"
#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

constexpr DWORD kNotifyingButton = BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP;
enum : int { kFirstButton = 100, kSecondButton };

const DialogItem kTwoButtons[] = {Control(kFirstButton, WC_BUTTON, u"First", kNotifyingButton, 5, 5, 40, 14),
                             Control(kSecondButton, WC_BUTTON, u"Second", kNotifyingButton, 50, 5, 40, 14)};
const DialogTemplate kConsoleDialog{20, 0x0409, kHiddenPopup | WS_VISIBLE, 0, 0, 0, 200, 120, u"Console", 9, nullptr, kTwoButtons};
const DialogTemplate kReservationDialog{21, 0x0409, kHiddenPopup, 0, 10, 10, 150, 80, u"Reservation", 9, nullptr, kTwoButtons};
const DialogTemplate kProgressDialog{22, 0x0409, kHiddenPopup, 0, 20, 20, 100, 40, u"Progress", 9, nullptr, kTwoButtons};
const DialogItem kBoxButtons[] = {Control(IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 5, 40, 14)};
const DialogTemplate kBoxDialog{23, 0x0409, kHiddenPopup, 0, 0, 0, 60, 30, u"Box", 9, nullptr, kBoxButtons};

// The console's windows: a main window, a reservation dialog it owns and a
// progress window the reservation dialog owns, each with two buttons that
// report when they get and lose the focus.
class ConsoleWindows : public testing::Test {
protected:
    ConsoleWindows()
        : m_console(kConsoleDialog), m_reservation(kReservationDialog, m_console.Hwnd()), m_progress(kProgressDialog, m_reservation.Hwnd()) {
        m_driver.RunDialogLoop(m_console.Hwnd());
        m_driver.RunDialogLoop(m_reservation.Hwnd());
        m_driver.RunDialogLoop(m_progress.Hwnd());
    }
    void Show(TestDialog& dialog) {
        ShowWindow(dialog.Hwnd(), SW_SHOW);
        m_driver.Pump();
    }
    void ForgetHeard() {
        for (TestDialog* dialog : {&m_console, &m_reservation, &m_progress}) dialog->TakeHeard();
    }
    // Whether the button was clicked since ForgetHeard (what else it heard stays).
    static bool Clicked(TestDialog& dialog, int id) {
        const std::vector<int> codes = Codes(dialog.HeardSoFar(), id);
        return std::find(codes.begin(), codes.end(), BN_CLICKED) != codes.end();
    }
    // The controls that heard they got the focus since ForgetHeard.
    std::vector<std::string> Focused() {
        std::vector<std::string> focused;
        for (auto [dialog, name] : {std::pair{&m_console, "console"}, std::pair{&m_reservation, "reservation"},
                                    std::pair{&m_progress, "progress"}})
            for (const Heard& h : dialog->TakeHeard())
                if (h.message == WM_COMMAND && h.code == BN_SETFOCUS)
                    focused.push_back(std::string(name) + (h.id == kFirstButton ? " first" : " second"));
        return focused;
    }

    UiDriver m_driver;
    TestDialog m_console, m_reservation, m_progress;
};

// How a modal thing is raised, answered by a script while it is up.
struct ModalKind {
    const char* m_name;
    void (*m_raise)(UiDriver& driver, HWND owner, const std::function<void()>& whileUp);
};
void PrintTo(const ModalKind& kind, std::ostream* out) { *out << kind.m_name; }

const ModalKind kModalKinds[] = {
    {"message_box",
     [](UiDriver& driver, HWND owner, const std::function<void()>& whileUp) {
         driver.ExpectMessageBox(u"Abort?", IDNO, whileUp);
         MessageBoxW(owner, u"Abort?", u"Console", MB_YESNO);
     }},
    {"dialog_box",
     [](UiDriver& driver, HWND owner, const std::function<void()>& whileUp) {
         driver.OnModalDialog([whileUp](HWND box) {
             whileUp();
             EndDialog(box, IDCANCEL);
         });
         TestDialog::Handler plain = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; };
         DialogBoxIndirectParamW(nullptr, &kBoxDialog, owner, &ModalHandlerProc, reinterpret_cast<LPARAM>(&plain));
     }},
};

class ModalOwnersTest : public ConsoleWindows, public testing::WithParamInterface<ModalKind> {};

// Asked from the progress window: the progress window, the reservation
// dialog and the console take no input until it is answered; a window the
// program had disabled itself stays so; the focus comes back to the button.
TEST_P(ModalOwnersTest, TheWindowThatAsksAndTheWindowsItBelongsToWaitForTheAnswer) {
    Show(m_reservation);
    Show(m_progress);
    HWND abort = m_progress.Item(kSecondButton);
    ASSERT_TRUE(m_driver.Click(abort));
    EnableWindow(m_console.Item(kFirstButton), FALSE);
    bool held = false;
    GetParam().m_raise(m_driver, abort, [&] {
        held = !IsWindowEnabled(m_progress.Hwnd()) && !IsWindowEnabled(m_reservation.Hwnd()) &&
               !IsWindowEnabled(m_console.Hwnd()) && !ui::input::TakesInput(abort);
    });
    EXPECT_TRUE(held);
    for (HWND w : {m_progress.Hwnd(), m_reservation.Hwnd(), m_console.Hwnd()}) EXPECT_TRUE(IsWindowEnabled(w));
    EXPECT_FALSE(IsWindowEnabled(m_console.Item(kFirstButton))) << "the program's own disabling stays";
    EXPECT_EQ(GetFocus(), abort);
    EXPECT_EQ(GetActiveWindow(), m_progress.Hwnd());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModalOwnersTest, testing::ValuesIn(kModalKinds),
                         [](const testing::TestParamInfo<ModalKind>& info) { return std::string(info.param.m_name); });

// Where the focus goes when a box owned by the console closes, after what
// happened meanwhile to the control that had it.
class FocusBackTest : public ConsoleWindows {
protected:
    // A box of the console's, answered; `whileUp` runs while it is up.
    void Box(const std::function<void()>& whileUp = {}) {
        ForgetHeard();
        m_driver.ExpectMessageBox(u"Complete", IDOK, whileUp);
        MessageBoxW(m_console.Hwnd(), u"Complete", u"Console", MB_OK);
        m_driver.Pump();
    }
};

TEST_F(FocusBackTest, TheControlInAnOwnedWindowGetsItBackAndNoOtherHearsOfIt) {
    Show(m_reservation);
    ASSERT_TRUE(m_driver.Click(m_reservation.Item(kSecondButton)));
    // A dialog of the console's own, as a box on the screen is.
    ForgetHeard();
    m_driver.OnModalDialog([](HWND box) { EndDialog(box, IDOK); });
    TestDialog::Handler plain = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; };
    DialogBoxIndirectParamW(nullptr, &kBoxDialog, m_console.Hwnd(), &ModalHandlerProc, reinterpret_cast<LPARAM>(&plain));
    m_driver.Pump();
    EXPECT_EQ(GetActiveWindow(), m_reservation.Hwnd());
    EXPECT_EQ(GetFocus(), m_reservation.Item(kSecondButton));
    EXPECT_EQ(Focused(), std::vector<std::string>{"reservation second"})
        << "the console's remembered button never had the focus on the way";
}

// A dialog with no control to take the focus leaves it where it was while
// it is up; its window becomes active again afterwards, not the console.
TEST_F(FocusBackTest, AfterADialogWithoutControlsTheWindowOfTheFocusIsActiveAgain) {
    Show(m_reservation);
    ASSERT_TRUE(m_driver.Click(m_reservation.Item(kSecondButton)));
    const DialogTemplate empty{24, 0x0409, kHiddenPopup, 0, 0, 0, 60, 30, u"Empty", 9, nullptr, {}};
    m_driver.OnModalDialog([](HWND box) { EndDialog(box, IDOK); });
    TestDialog::Handler plain = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; };
    DialogBoxIndirectParamW(nullptr, &empty, m_console.Hwnd(), &ModalHandlerProc, reinterpret_cast<LPARAM>(&plain));
    m_driver.Pump();
    EXPECT_EQ(GetActiveWindow(), m_reservation.Hwnd());
    EXPECT_EQ(GetFocus(), m_reservation.Item(kSecondButton));
}

// The console's run: the focus is on the progress window's Abort, the
// program hides the progress window and reports. The focus goes to the
// window that owned the progress window and the control it remembers, not
// to the hidden Abort nor to the console's first button.
TEST_F(FocusBackTest, AControlWhoseWindowWasHiddenGivesWayToTheWindowThatOwnedIt) {
    Show(m_reservation);
    ASSERT_TRUE(m_driver.Click(m_reservation.Item(kSecondButton)));
    Show(m_progress);
    ASSERT_TRUE(m_driver.Click(m_progress.Item(kSecondButton)));
    ShowWindow(m_progress.Hwnd(), SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), m_reservation.Hwnd()) << "hiding the active window activates its owner";
    EXPECT_EQ(GetFocus(), m_reservation.Item(kSecondButton));
    Box();
    EXPECT_EQ(GetActiveWindow(), m_reservation.Hwnd());
    EXPECT_EQ(GetFocus(), m_reservation.Item(kSecondButton));
    ForgetHeard();
    EXPECT_TRUE(m_driver.Key(VK_SPACE));
    EXPECT_TRUE(Clicked(m_reservation, kSecondButton));
    EXPECT_FALSE(Clicked(m_progress, kSecondButton));
}

TEST_F(FocusBackTest, WhenTheControlsWindowGoesAwayTheOwnerOfTheBoxTakesOver) {
    Show(m_reservation);
    ASSERT_TRUE(m_driver.Click(m_reservation.Item(kSecondButton)));
    Box([&] { ShowWindow(m_reservation.Hwnd(), SW_HIDE); });
    EXPECT_EQ(GetActiveWindow(), m_console.Hwnd());
    EXPECT_TRUE(GetFocus() == m_console.Hwnd() || IsChild(m_console.Hwnd(), GetFocus()));
}

TEST_F(FocusBackTest, AControlDisabledMeanwhileKeepsItsWindowActiveAndTheKeysWait) {
    Show(m_reservation);
    ASSERT_TRUE(m_driver.Click(m_reservation.Item(kSecondButton)));
    Box([&] { EnableWindow(m_reservation.Item(kSecondButton), FALSE); });
    EXPECT_EQ(GetActiveWindow(), m_reservation.Hwnd());
    ui::input::KeyPressed(VK_SPACE);
    ui::input::KeyReleased(VK_SPACE);
    m_driver.Pump();
    for (TestDialog* dialog : {&m_console, &m_reservation, &m_progress})
        for (int id : {kFirstButton, kSecondButton}) EXPECT_FALSE(Clicked(*dialog, id)) << "Space pressed a button";
}

// A real box of the console's is up and the console's own code, still run
// under the box's loop (a timer, a posted message), asks for the focus on
// one of its buttons: the console is disabled, so the request is refused and
// Return still answers the box instead of leaving it up, deaf to the keys.
TEST_F(FocusBackTest, TheOwnerOfABoxCannotTakeItsKeys) {
    bool answered = false;
    HWND focusAfterTheRequest = nullptr;
    m_driver.OnModalDialog([&](HWND box) {
        SetFocus(m_console.Item(kFirstButton));
        focusAfterTheRequest = GetFocus();
        m_driver.Key(VK_RETURN);
        if (!answered) EndDialog(box, IDCANCEL);  // a failing run still ends
    });
    TestDialog::Handler endsOnOk = [&](HWND box, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            answered = true;
            EndDialog(box, IDOK);
            return TRUE;
        }
        return message == WM_INITDIALOG;
    };
    const INT_PTR result =
        DialogBoxIndirectParamW(nullptr, &kBoxDialog, m_console.Hwnd(), &ModalHandlerProc, reinterpret_cast<LPARAM>(&endsOnOk));
    EXPECT_NE(focusAfterTheRequest, m_console.Item(kFirstButton)) << "the disabled owner took the focus";
    EXPECT_EQ(result, IDOK) << "Return did not answer the box";
}

}  // namespace
}  // namespace qm::test
