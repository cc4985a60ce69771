// The sample dialog on a real X server, used through the server as a person
// would: clicks and typing with xdotool, a message box answered by a click.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/ui/QuiescencePump.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/input/InputPath.h"
#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/platform/ui/SampleDialog.h"
#include "tests/support/UiDriver.h"
#include "tests/support/XvfbScreen.h"

namespace qm::test {
namespace {

std::string Number(int value) { return std::to_string(value); }

// The sample dialog's program, in English.
INT_PTR English(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only WM_INITDIALOG has its lParam replaced by 0; other messages keep theirs, which may carry
    // a control's handle or a pointer.
    return SampleProc(hwnd, message, wParam, message == WM_INITDIALOG ? 0 : lParam);
}

class DialogScreenTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing server gives one
        // clear message.
        ASSERT_TRUE(m_screen.Ok()) << "Xvfb did not start (scripts/install-deps installs it)";
        ASSERT_TRUE(ui::display::IsReal());
    }
    static void Settle() { SettleScreen(); }
    // A click through the server at the middle of a window.
    void Click(HWND hwnd) {
        RECT r;
        // An ASSERT here leaves only Click, not the test that called it; the test still counts as
        // failed.
        ASSERT_TRUE(GetWindowRect(hwnd, &r));
        ASSERT_EQ(m_screen.Xdotool({"mousemove", Number((r.left + r.right) / 2), Number((r.top + r.bottom) / 2),
                                    "click", "1"}),
                  0);
    }

    // A reference to the screen that XvfbScreen::Get hands out; the fixture neither starts nor
    // closes it.
    XvfbScreen& m_screen = XvfbScreen::Get();
};

TEST_F(DialogScreenTest, TheScreenShowsTheDialogsControlsAtTheirPlaces) {
    TestDialog dialog(SampleTemplate(), nullptr, English);
    Settle();
    ASSERT_NE(m_screen.FindWindow("Sample"), 0u);
    RECT frame;
    GetWindowRect(dialog.Hwnd(), &frame);
    cairo_surface_t* shot = m_screen.Capture();
    std::filesystem::create_directories(QM_ARTIFACT_DIR);
    cairo_surface_write_to_png(shot, QM_ARTIFACT_DIR "/display-sample-dialog.png");
    // Each control's corners and middle on the screen are what the dialog drew there.
    int probed = 0;
    for (int id : std::initializer_list<int>{kLabel, kNumber, kApply, kCheck, kRadio1, kList, kCombo, kTable, kTabs, kSlider, kCount, kProgress,
                   kSave, IDOK, IDCANCEL}) {
        RECT r;
        ASSERT_TRUE(GetWindowRect(dialog.Item(id), &r)) << id;
        // A RECT's right and bottom lie just outside the window, hence the -1 for the last corner.
        for (POINT p : {POINT{r.left, r.top}, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2},
                        POINT{r.right - 1, r.bottom - 1}}) {
            // The capture is in screen coordinates and the dialog's drawing starts at its own
            // frame, so with the frame at 100 a screen x of 130 is compared with column 30.
            EXPECT_EQ(PixelAt(shot, p.x, p.y), DrawnPixel(dialog.Hwnd(), p.x - frame.left, p.y - frame.top)) << "control " << id << " at " << p.x << "," << p.y;
            ++probed;
        }
    }
    cairo_surface_destroy(shot);
    // 15 controls with 3 points each; a control dropped from the list would show here.
    EXPECT_EQ(probed, 45);
}

TEST_F(DialogScreenTest, AClickAndTypingThroughTheServerReachTheDialog) {
    TestDialog dialog(SampleTemplate(), nullptr, English);
    Settle();
    ASSERT_NE(m_screen.FindWindow("Sample"), 0u);
    HWND number = dialog.Item(kNumber);

    Click(number);
    // xdotool returns before the dialog has handled the click, so the test pumps messages until
    // the focus arrives. The typing must wait for that.
    EXPECT_TRUE(ui::PumpUntil([&] { return GetFocus() == number; }));
    ASSERT_EQ(m_screen.Xdotool({"type", "--delay", "0", "60"}), 0);
    EXPECT_TRUE(ui::PumpUntil([&] { return UiDriver::Text(number) == u"60"; }));

    // Discards what was heard so far, so the check below sees only the click on Apply.
    dialog.TakeHeard();
    Click(dialog.Item(kApply));
    EXPECT_TRUE(ui::PumpUntil([&] { return UiDriver::Position(dialog.Item(kProgress)) == 60; }));
    EXPECT_EQ(Codes(dialog.TakeHeard(), kApply), std::vector<int>{BN_CLICKED});
}

TEST_F(DialogScreenTest, AMessageBoxIsAWindowOfItsOwnAnsweredByAClick) {
    TestDialog dialog(SampleTemplate(), nullptr, English);
    Settle();
    const xcb_window_t dialogWindow = m_screen.FindWindow("Sample");
    ASSERT_NE(dialogWindow, 0u);
    // Not a number, so Apply answers with a message box.
    SetDlgItemTextW(dialog.Hwnd(), kNumber, u"abc");

    // The box runs its own modal loop on this thread: a helper answers it
    // once the server shows it.
    std::atomic<bool> answered{false};
    // Written by the helper thread and read by this one, hence atomic.
    std::atomic<xcb_window_t> boxWindow{0};
    std::thread person([&] {
        // The box has the same title as the dialog, so the dialog's own window is excluded from
        // the search.
        xcb_window_t box = m_screen.WaitForWindow("Sample", {dialogWindow});
        boxWindow = box;
        int rect[4];
        if (!box || !m_screen.Geometry(box, rect)) return;
        // The middle of the box may belong to a control inside it; GetAncestor goes up to the box
        // itself.
        HWND boxHwnd = GetAncestor(WindowFromPoint(POINT{(rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2}), GA_ROOT);
        RECT ok;
        if (!GetWindowRect(GetDlgItem(boxHwnd, IDOK), &ok)) return;
        answered = m_screen.Xdotool({"mousemove", Number((ok.left + ok.right) / 2), Number((ok.top + ok.bottom) / 2),
                                     "click", "1"}) == 0;
    });
    Click(dialog.Item(kApply));
    // The click is handled in here, and the box's loop runs within it. Waiting for the focus as
    // well makes sure the box has closed and the dialog is back in use.
    EXPECT_TRUE(ui::PumpUntil([&] { return answered && GetFocus() == dialog.Item(kNumber); }));
    // The helper uses this function's locals by reference, so it must finish before they are read
    // for the last time and go away.
    person.join();
    EXPECT_NE(boxWindow.load(), 0u);
    EXPECT_TRUE(answered);
    EXPECT_EQ(m_screen.WindowsTitled("Sample").size(), 1u) << "the box is gone";
    EXPECT_TRUE(IsWindowEnabled(dialog.Hwnd()));
}

TEST_F(DialogScreenTest, TheWindowTheProgramActivatesTakesTheKeyboard) {
    // The pointer rests away from every window: keys reach the dialog only
    // through the focus the program gave it.
    ASSERT_EQ(m_screen.Xdotool({"mousemove", "1270", "1010"}), 0);
    TestDialog dialog(SampleTemplate(), nullptr, English);
    Settle();
    const xcb_window_t dialogWindow = m_screen.FindWindow("Sample");
    ASSERT_NE(dialogWindow, 0u);
    EXPECT_TRUE(ui::PumpUntil([&] { return m_screen.InputFocus() == dialogWindow; }));
    HWND number = dialog.Item(kNumber);
    SetFocus(number);
    ASSERT_EQ(m_screen.Xdotool({"type", "--delay", "0", "42"}), 0);
    EXPECT_TRUE(ui::PumpUntil([&] { return UiDriver::Text(number) == u"42"; }));

    // A message box takes the keyboard while it is up and gives it back.
    SetDlgItemTextW(dialog.Hwnd(), kNumber, u"abc");
    bool boxHadFocus = false;
    // The hook must be in place before the click below, because that call does not return until
    // the box is answered.
    ui::ModalHook previous = ui::SetModalDialogHook([&](HWND box) {
        // Removes itself first, so that it acts for this one box only.
        ui::SetModalDialogHook(nullptr);
        xcb_window_t boxWindow = m_screen.WaitForWindow("Sample", {dialogWindow});
        // The key is sent only once the server reports the focus on the box; otherwise it could
        // land in the dialog. If the focus never comes, EndDialog closes the box so the test can
        // go on and fail.
        boxHadFocus = boxWindow && ui::PumpUntil([&] { return m_screen.InputFocus() == boxWindow; });
        if (boxHadFocus) m_screen.Xdotool({"key", "Return"});
        else EndDialog(box, IDOK);
    });
    // Sent and not posted: Apply's handler, box included, runs to its end inside this call.
    SendMessageW(dialog.Item(kApply), BM_CLICK, 0, 0);
    ui::SetModalDialogHook(previous);
    EXPECT_TRUE(boxHadFocus);
    EXPECT_EQ(m_screen.WindowsTitled("Sample").size(), 1u) << "the box is gone";
    EXPECT_TRUE(ui::PumpUntil([&] { return m_screen.InputFocus() == dialogWindow; }));
}

}  // namespace
}  // namespace qm::test
