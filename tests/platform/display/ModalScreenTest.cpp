// Modal loops, activation, focus and capture on a real X server under a
// window manager (openbox), used through the server as a person would:
// clicks and keys with xdotool. A modal loop runs on the test's thread, so
// the person is a thread of its own that watches the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/ui/Focus.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/display/Display.h"
#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/PersonAtTheScreen.h"
#include "tests/support/UiDriver.h"
#include "tests/support/XvfbScreen.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

constexpr int kBoundMs = 5000;  // how long a person waits for a window to react before calling it dead

// Control ids of the windows below.
enum : int { kExit = 100, kGo, kStart, kClose, kAbort, kCombo, kLoad };

// A console of the tests below: a main window with one button.
const DialogItem kGoItems[] = {Control(kGo, WC_BUTTON, u"Go", BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 50, 14)};
const DialogTemplate kConsoleTemplate{3, 0x0409, kHiddenPopup | WS_VISIBLE, 0, 40, 40, 300, 200, u"Console", 9, nullptr,
                                      kGoItems};

class ModalScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_screen.Ok()) << "Xvfb did not start (scripts/install-deps installs it)";
        ASSERT_TRUE(ui::display::IsReal());
        ASSERT_TRUE(m_screen.StartWindowManager()) << "openbox did not start (scripts/install-deps installs it)";
    }

    bool Click(HWND control) const { return m_screen.ClickControl(control); }
    bool Key(const char* key) const { return m_screen.Xdotool({"key", key}) == 0; }

    XvfbScreen& m_screen = XvfbScreen::Get();
};

// The console's set-up start: a modal main dialog owns a modeless window
// whose Start asks a question and, once it is answered, reports with a
// second box; both boxes belong to the main dialog. The second box opens
// while the window manager is still busy with the first one's going.
TEST_F(ModalScreenTest, ABoxOpenedRightAfterAQuestionTakesEnterAndAClickAtOnce) {
    const DialogItem mainItems[] = {Control(kExit, WC_BUTTON, u"Exit", BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 50, 14)};
    const DialogTemplate mainTemplate{1, 0x0409, kHiddenPopup | WS_VISIBLE, 0, 40, 40, 300, 200, u"Main", 9,
                                      nullptr, mainItems};
    // Large enough to lie under the boxes, its button away from theirs.
    const DialogItem popupItems[] = {Control(kStart, WC_BUTTON, u"Start", BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 50, 14),
                                     Control(kClose, WC_BUTTON, u"Close", BS_PUSHBUTTON | WS_TABSTOP, 60, 5, 50, 14)};
    const DialogTemplate popupTemplate{2, 0x0409, kHiddenPopup, 0, 10, 20, 280, 160, u"Reservation", 9, nullptr,
                                       popupItems};
    constexpr int kRounds = 6;

    std::unique_ptr<TestDialog> popup;
    std::atomic<int> reports{0}, answeredAtOnce{0};
    HWND mainHwnd = nullptr;
    std::thread person;
    TestDialog::Handler main = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            mainHwnd = hwnd;
            popup = std::make_unique<TestDialog>(popupTemplate, hwnd, [&](HWND, UINT m, WPARAM w, LPARAM) -> INT_PTR {
                if (m == WM_COMMAND && LOWORD(w) == kStart &&
                    MessageBoxW(mainHwnd, u"Start?", u"Question", MB_YESNO | MB_ICONQUESTION) == IDYES) {
                    MessageBoxW(mainHwnd, u"Complete", u"Report", MB_OK | MB_ICONINFORMATION);
                    ++reports;
                }
                return m == WM_INITDIALOG;
            });
            return TRUE;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(hwnd, IDCANCEL);
        return FALSE;
    };
    ModalWatch watch([&](HWND) {
        ShowWindow(popup->Hwnd(), SW_SHOW);
        SetActiveWindow(popup->Hwnd());
        person = std::thread([&] {
            if (!m_screen.WaitForWindow("Reservation")) return;
            for (int round = 0; round < kRounds; ++round) {
                const int boxes = watch.Count();
                if (!Click(popup->Item(kStart))) break;
                const xcb_window_t question = m_screen.WaitForWindow("Question", {}, kBoundMs);
                if (!question) break;
                Key("Return");
                // The report is the second box of the round.
                const xcb_window_t report = m_screen.WaitForWindow("Report", {}, kBoundMs);
                if (!report || !ui::PumpUntil([&] { return watch.Count() == boxes + 2; })) {
                    watch.Rescue(IDNO);
                    break;
                }
                // Half the rounds with the keyboard, half with the mouse.
                if (round % 2 == 0) Key("Return");
                else Click(GetDlgItem(watch.Newest(), IDOK));
                if (m_screen.WaitUntilGone(report, kBoundMs)) ++answeredAtOnce;
                else watch.Rescue(IDOK);
                m_screen.WaitUntilGone(report, kBoundMs);
            }
            PostMessageW(mainHwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
    });
    DialogBoxIndirectParamW(nullptr, &mainTemplate, nullptr, &ModalHandlerProc, reinterpret_cast<LPARAM>(&main));
    person.join();
    EXPECT_EQ(reports.load(), kRounds);
    EXPECT_EQ(answeredAtOnce.load(), kRounds) << "every report box took its Enter or its click";
}

// A question asked from an owned window (the console's progress window
// asking before it aborts) keeps that window and the windows it belongs to
// from taking clicks while it is up: its button cannot be pressed again.
TEST_F(ModalScreenTest, AQuestionDisablesTheWindowThatAskedAndTheWindowsItBelongsTo) {
    const DialogItem progressItems[] = {Control(kAbort, WC_BUTTON, u"Abort", BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 50, 14)};
    const DialogTemplate progressTemplate{4, 0x0409, kHiddenPopup, 0, 150, 120, 120, 40, u"Progress", 9, nullptr,
                                          progressItems};
    std::atomic<int> questions{0}, goes{0};
    std::atomic<bool> progressHeld{false}, consoleHeld{false};
    TestDialog console(kConsoleTemplate, nullptr, [&](HWND, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == kGo) ++goes;
        return message == WM_INITDIALOG;
    });
    HWND progressHwnd = nullptr;
    TestDialog progress(progressTemplate, console.Hwnd(), [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == kAbort) {
            ++questions;
            MessageBoxW(hwnd, u"The setup will be aborted.", u"Abort question", MB_YESNO);
        }
        return message == WM_INITDIALOG;
    });
    progressHwnd = progress.Hwnd();
    ShowWindow(progressHwnd, SW_SHOW);
    SetActiveWindow(progressHwnd);
    ModalWatch watch;
    EXPECT_TRUE(WhileAPersonActs([&] {
        if (!m_screen.WaitForWindow("Progress") || !Click(progress.Item(kAbort))) return;
        if (const xcb_window_t question = m_screen.WaitForWindow("Abort question", {}, kBoundMs)) {
            progressHeld = !IsWindowEnabled(progressHwnd);
            consoleHeld = !IsWindowEnabled(console.Hwnd());
            // A person clicks Abort again, and the console behind, before answering.
            Click(progress.Item(kAbort));
            Click(console.Item(kGo));
            Key("n");
            if (!m_screen.WaitUntilGone(question, kBoundMs)) watch.Rescue(IDNO);
        }
    }));
    SettleScreen();
    EXPECT_TRUE(progressHeld);
    EXPECT_TRUE(consoleHeld);
    EXPECT_EQ(questions.load(), 1) << "no second question";
    EXPECT_EQ(goes.load(), 0) << "the console took no click while the question was up";
    EXPECT_TRUE(IsWindowEnabled(progressHwnd));
    EXPECT_TRUE(IsWindowEnabled(console.Hwnd()));
}

// The console's run: Start disables itself and shows a progress window
// that takes the keyboard; when the job ends the program hides it and
// reports in a box. Once the box is answered, the keys reach the control a
// person used last that is still there (Close, which had the focus before
// the progress window came), not the hidden window's Abort nor the first
// control of the main window.
TEST_F(ModalScreenTest, AfterABoxTheKeysReachTheControlThatHadThemBefore) {
    const DialogItem mainItems[] = {Control(kExit, WC_BUTTON, u"Exit", BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 50, 14)};
    const DialogTemplate mainTemplate{5, 0x0409, kHiddenPopup | WS_VISIBLE, 0, 40, 40, 300, 200, u"Console", 9, nullptr,
                                      mainItems};
    const DialogItem popupItems[] = {Control(kStart, WC_BUTTON, u"Start", BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 50, 14),
                                     Control(kClose, WC_BUTTON, u"Close", BS_PUSHBUTTON | WS_TABSTOP, 60, 5, 50, 14)};
    const DialogTemplate popupTemplate{6, 0x0409, kHiddenPopup, 0, 20, 20, 200, 100, u"Reservation", 9, nullptr,
                                       popupItems};
    const DialogItem progressItems[] = {Control(kAbort, WC_BUTTON, u"Abort", BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 50, 14)};
    const DialogTemplate progressTemplate{7, 0x0409, kHiddenPopup, 0, 10, 10, 120, 40, u"Progress", 9, nullptr,
                                          progressItems};
    constexpr UINT kJobEnded = WM_APP + 1;
    TestDialog console(mainTemplate, nullptr, [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
        return message == WM_INITDIALOG;
    });
    std::unique_ptr<TestDialog> progress;
    TestDialog popup(popupTemplate, console.Hwnd(), [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == kStart) {
            EnableWindow(GetDlgItem(hwnd, kStart), FALSE);
            SetWindowPos(progress->Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
            SetActiveWindow(progress->Hwnd());
            PostMessageW(hwnd, kJobEnded, 0, 0);
        }
        if (message == kJobEnded) {
            ShowWindow(progress->Hwnd(), SW_HIDE);
            MessageBoxW(console.Hwnd(), u"Complete", u"Report", MB_OK | MB_ICONINFORMATION);
            EnableWindow(GetDlgItem(hwnd, kStart), TRUE);
        }
        return message == WM_INITDIALOG;
    });
    progress = std::make_unique<TestDialog>(progressTemplate, popup.Hwnd());
    ShowWindow(popup.Hwnd(), SW_SHOW);
    SetActiveWindow(popup.Hwnd());
    ModalWatch watch;
    EXPECT_TRUE(WhileAPersonActs([&] {
        if (!m_screen.WaitForWindow("Reservation") || !Click(popup.Item(kStart))) return;
        if (const xcb_window_t report = m_screen.WaitForWindow("Report", {}, kBoundMs)) {
            Key("Return");
            if (!m_screen.WaitUntilGone(report, kBoundMs)) watch.Rescue(IDOK);
        }
    }));
    SettleScreen();
    console.TakeHeard();
    popup.TakeHeard();
    progress->TakeHeard();
    ASSERT_TRUE(Key("space"));
    EXPECT_TRUE(ui::PumpUntil([&] { return !popup.HeardSoFar().empty() || !console.HeardSoFar().empty() ||
                                           !progress->HeardSoFar().empty(); }));
    EXPECT_EQ(Codes(popup.TakeHeard(), kClose), std::vector<int>{BN_CLICKED});
    EXPECT_TRUE(console.TakeHeard().empty()) << "Exit was not pressed";
    EXPECT_TRUE(progress->TakeHeard().empty()) << "the hidden window's Abort was not pressed";
    EXPECT_EQ(m_screen.InputFocus(), m_screen.WindowOf(popup.Hwnd()));
}

// A recipe picked from a drop-down list with the keys, in a window whose
// program swallows Return (as the console's pages do): Return still closes
// the list on the pick, and the next click reaches what it was aimed at.
TEST_F(ModalScreenTest, AClickAfterAPickFromADropDownListByKeysReachesItsTarget) {
    const DialogItem items[] = {
        Control(kCombo, WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 5, 5, 80, 80),
        Control(kLoad, WC_BUTTON, u"Load", BS_PUSHBUTTON | WS_TABSTOP, 100, 5, 50, 14)};
    const DialogTemplate recipeTemplate{8, 0x0409, kHiddenPopup | WS_VISIBLE, 0, 40, 40, 200, 120, u"Recipe", 9, nullptr,
                                        items};
    TestDialog page(recipeTemplate);
    HWND combo = page.Item(kCombo);
    for (const char16_t* recipe : {u"Recipe1", u"Recipe2", u"Recipe3"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(recipe));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    // The program's pre-translation: Enter goes no further, then the dialog's keyboard.
    ui::LoopFilterScope program([&](MSG* msg) {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return true;
        return IsDialogMessageW(page.Hwnd(), msg) != FALSE;
    });
    SettleScreen();
    ASSERT_NE(m_screen.FindWindow("Recipe"), 0u);
    ASSERT_TRUE(Click(combo));
    ASSERT_TRUE(ui::PumpUntil([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }));
    page.TakeHeard();
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(ui::PumpUntil([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0; }))
        << "Return closes the list";
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    ASSERT_TRUE(Click(page.Item(kLoad)));
    EXPECT_TRUE(ui::PumpUntil([&] { return !Codes(page.HeardSoFar(), kLoad).empty(); }));
    const std::vector<Heard> heard = page.TakeHeard();
    EXPECT_EQ(Codes(heard, kLoad), std::vector<int>{BN_CLICKED});
    const std::vector<int> comboCodes = Codes(heard, kCombo);
    EXPECT_NE(std::find(comboCodes.begin(), comboCodes.end(), CBN_SELCHANGE), comboCodes.end());
}

// A window the program shows to be used next (as a console page shows its
// reservation dialog) comes in front of its owner and takes the keyboard,
// also when it was shown and hidden before; one shown without activation
// leaves the owner active.
struct ShowScreenCase {
    const char* m_name;
    void (*m_show)(HWND);
    bool m_activates;
};
void PrintTo(const ShowScreenCase& c, std::ostream* out) { *out << c.m_name; }

const ShowScreenCase kScreenShows[] = {
    {"show", [](HWND hwnd) { ShowWindow(hwnd, SW_SHOW); }, true},
    {"show_normal", [](HWND hwnd) { ShowWindow(hwnd, SW_SHOWNORMAL); }, true},
    {"set_window_pos", [](HWND hwnd) { SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW); }, true},
    {"show_na", [](HWND hwnd) { ShowWindow(hwnd, SW_SHOWNA); }, false},
    {"show_no_activate", [](HWND hwnd) { ShowWindow(hwnd, SW_SHOWNOACTIVATE); }, false},
    {"set_window_pos_no_activate",
     [](HWND hwnd) { SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE); },
     false},
};

class ShowScreenTest : public ModalScreenTest, public testing::WithParamInterface<ShowScreenCase> {};

TEST_P(ShowScreenTest, AWindowShownToBeUsedComesToTheFrontWithTheKeyboard) {
    const ShowScreenCase& c = GetParam();
    const DialogItem popupItems[] = {Control(kStart, WC_BUTTON, u"Reserve", BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 50, 14)};
    const DialogTemplate popupTemplate{10, 0x0409, kHiddenPopup, 0, 20, 20, 200, 100, u"Reservation", 9, nullptr,
                                       popupItems};
    TestDialog console(kConsoleTemplate);
    TestDialog popup(popupTemplate, console.Hwnd());
    // Shown once and put away, as the console's dialogs are between uses:
    // the program may put it away before the window manager has shown it.
    ShowWindow(popup.Hwnd(), SW_SHOW);
    SetActiveWindow(popup.Hwnd());
    SettleScreen();
    ShowWindow(popup.Hwnd(), SW_HIDE);
    SettleScreen();
    // Once the window manager has done what it was asked, the window is off the screen.
    ASSERT_TRUE(m_screen.WaitForWindowManager());
    for (xcb_window_t window : m_screen.WindowsTitled("Reservation"))
        ASSERT_TRUE(m_screen.WaitUntilGone(window, kBoundMs)) << "put away";
    const xcb_window_t consoleWindow = m_screen.WaitForWindow("Console");
    ASSERT_NE(consoleWindow, 0u);
    // A person works in the console.
    ASSERT_TRUE(Click(console.Item(kGo)));
    ASSERT_TRUE(ui::PumpUntil([&] { return GetActiveWindow() == console.Hwnd() && m_screen.InputFocus() == consoleWindow; }));

    c.m_show(popup.Hwnd());
    SettleScreen();
    const xcb_window_t popupWindow = m_screen.WaitForWindow("Reservation");
    ASSERT_NE(popupWindow, 0u);
    if (c.m_activates) {
        EXPECT_TRUE(ui::PumpUntil([&] { return m_screen.InputFocus() == popupWindow; })) << "the keyboard";
        EXPECT_EQ(GetActiveWindow(), popup.Hwnd());
        EXPECT_TRUE(m_screen.IsAbove(popupWindow, consoleWindow)) << "in front of its owner";
        // Keys typed now reach it.
        popup.TakeHeard();
        ASSERT_TRUE(Key("space"));
        EXPECT_TRUE(ui::PumpUntil([&] { return !Codes(popup.HeardSoFar(), kStart).empty(); }));
    } else {
        // What the window manager does with a new window is over once the
        // program has heard the server out.
        SettleScreen();
        EXPECT_EQ(m_screen.InputFocus(), consoleWindow);
        EXPECT_EQ(GetActiveWindow(), console.Hwnd());
    }
}

INSTANTIATE_TEST_SUITE_P(Shows, ShowScreenTest, testing::ValuesIn(kScreenShows),
                         [](const testing::TestParamInfo<ShowScreenCase>& info) { return std::string(info.param.m_name); });

// The console's copy: the progress window belongs to the reservation
// dialog, which is hidden, while a person works in the customise dialog;
// the page shows it on top of everything. It comes in front of the
// customise dialog with the keyboard.
TEST_F(ModalScreenTest, AWindowOwnedByAHiddenOneComesInFrontOfTheWindowInUse) {
    const DialogTemplate customiseTemplate{12, 0x0409, kHiddenPopup, 0, 10, 10, 260, 160, u"Customize", 9, nullptr, kGoItems};
    const DialogTemplate reservationTemplate{13, 0x0409, kHiddenPopup, 0, 20, 20, 200, 100, u"Reservation", 9, nullptr,
                                             kGoItems};
    const DialogTemplate progressTemplate{14, 0x0409, kHiddenPopup, 0, 60, 40, 120, 40, u"Progress", 9, nullptr, kGoItems};
    TestDialog console(kConsoleTemplate);
    TestDialog customise(customiseTemplate, console.Hwnd());
    TestDialog reservation(reservationTemplate, console.Hwnd());
    TestDialog progress(progressTemplate, reservation.Hwnd());
    SetWindowPos(customise.Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetActiveWindow(customise.Hwnd());
    const xcb_window_t customiseWindow = m_screen.WaitForWindow("Customize");
    ASSERT_NE(customiseWindow, 0u);
    ASSERT_TRUE(Click(customise.Item(kGo)));
    ASSERT_TRUE(ui::PumpUntil([&] { return m_screen.InputFocus() == customiseWindow; }));

    SetWindowPos(progress.Hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    const xcb_window_t progressWindow = m_screen.WaitForWindow("Progress");
    ASSERT_NE(progressWindow, 0u);
    EXPECT_TRUE(ui::PumpUntil([&] { return m_screen.InputFocus() == progressWindow; })) << "the keyboard";
    EXPECT_TRUE(m_screen.IsAbove(progressWindow, customiseWindow)) << "in front of the window in use";
    EXPECT_EQ(GetActiveWindow(), progress.Hwnd());
}

}  // namespace
}  // namespace qm::test
