// QMSet-up on a real screen (the tests' own Xvfb): the host's window appears
// titled "QM Setup" with the loaded wizard in it, and closing it as a window
// manager does asks for the end, which Enter confirms.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/setuphost/HostTestSupport.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/ParameterComponent.h"
#include "tests/support/XvfbScreen.h"

namespace qm::test {
namespace {

TEST(SetupHostScreenTest, TheHostShowsTheLoadedWizardAndClosesAfterTheQuestion) {
    RegisterParameterComponent();
    ASSERT_EQ(RegisterModule("OrvekQm"), S_OK);
    ASSERT_EQ(RegisterModule("QMSetup"), S_OK);
    XvfbScreen& screen = XvfbScreen::Get();
    ASSERT_TRUE(screen.Ok()) << "Xvfb did not start (scripts/install-deps installs it)";
    cairo_surface_t* before = screen.Capture();
    ASSERT_NE(before, nullptr);

    Program host({(BinDir() / "QMSet-up").string()});
    ASSERT_TRUE(host.Started());
    const xcb_window_t window = screen.WaitForWindow("QM Setup");
    ASSERT_NE(window, 0u);
    int rect[4];
    ASSERT_TRUE(screen.Geometry(window, rect));
    EXPECT_EQ(rect[2] - rect[0], 752);
    EXPECT_EQ(rect[3] - rect[1], 418);

    // Drawn all over once no corner of the window shows the screen as it was.
    const POINT probes[] = {{rect[0] + 2, rect[1] + 2}, {rect[2] - 3, rect[1] + 2}, {rect[0] + 2, rect[3] - 3},
                            {rect[2] - 3, rect[3] - 3}, {(rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2}};
    cairo_surface_t* shot = screen.CaptureWhen(window, [&](cairo_surface_t* s) {
        for (const POINT& p : probes)
            if (PixelAt(s, p.x, p.y) == PixelAt(before, p.x, p.y)) return false;
        return true;
    });
    ASSERT_NE(shot, nullptr);
    cairo_surface_t* part =
        cairo_surface_create_for_rectangle(shot, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
    std::filesystem::create_directories(QM_ARTIFACT_DIR);
    EXPECT_EQ(cairo_surface_write_to_png(part, QM_ARTIFACT_DIR "/setuphost-screen.png"), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(part);
    cairo_surface_destroy(shot);
    cairo_surface_destroy(before);

    // The close box asks "Finish QM Setup."; Enter takes its default, OK.
    screen.AskToClose(window);
    const xcb_window_t question = screen.WaitForWindow("QM Setup", {window});
    ASSERT_NE(question, 0u);
    ASSERT_EQ(screen.Xdotool({"key", "Return"}), 0);
    const int status = host.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace qm::test
