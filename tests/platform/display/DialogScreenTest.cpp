// The sample dialog on a real X server: the screen shows what it drew.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/QuiescencePump.h"
#include "platform/ui/display/Display.h"
#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/platform/ui/SampleDialog.h"
#include "tests/support/XvfbScreen.h"

namespace qm::test {
namespace {

// The sample dialog's program, in English.
INT_PTR English(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return SampleProc(hwnd, message, wParam, message == WM_INITDIALOG ? 0 : lParam);
}

class DialogScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_screen.Ok()) << "Xvfb did not start (scripts/install-deps installs it)";
        ASSERT_TRUE(ui::display::IsReal());
    }
    static void Settle() { SettleScreen(); }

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
        for (POINT p : {POINT{r.left, r.top}, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2},
                        POINT{r.right - 1, r.bottom - 1}}) {
            EXPECT_EQ(PixelAt(shot, p.x, p.y), DrawnPixel(dialog.Hwnd(), p.x - frame.left, p.y - frame.top)) << "control " << id << " at " << p.x << "," << p.y;
            ++probed;
        }
    }
    cairo_surface_destroy(shot);
    EXPECT_EQ(probed, 45);
}

}  // namespace
}  // namespace qm::test
