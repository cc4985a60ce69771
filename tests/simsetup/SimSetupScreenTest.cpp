// OrvekQmSimSet-up on a real screen (the tests' own Xvfb): its dialog shows
// as a window, and a click on OK through the server ends the program with
// its OK code.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/base/PrivateProfile.h"
#include "platform/ui/gdi/Gdi.h"
#include "simsetup/MainDlg.h"
#include "simsetup/SimSettings.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/XvfbScreen.h"

CAppModule _Module;

namespace {

using qm::test::PixelAt;
using qm::test::XvfbScreen;

// Where OK lies in the dialog: the same dialog made in this process, which
// stays headless since it makes its windows before the server starts.
RECT OkInDialog() {
    qm::res::Registration registration(&kSimSetupResources);
    _Module.Init(nullptr, nullptr);
    CMainDlg dlg;
    RECT ok{-1, -1, -1, -1};
    if (dlg.Create(nullptr)) {
        RECT dialog;
        dlg.GetWindowRect(&dialog);
        ::GetWindowRect(dlg.GetDlgItem(IDOK), &ok);
        OffsetRect(&ok, -dialog.left, -dialog.top);
        dlg.DestroyWindow();
    }
    _Module.Term();
    return ok;
}

TEST(SimSetupScreenTest, TheDialogShowsOnTheScreenAndOkEndsTheProgramWithItsOkCode) {
    const RECT ok = OkInDialog();
    ASSERT_GE(ok.left, 0);
    XvfbScreen& screen = XvfbScreen::Get();
    ASSERT_TRUE(screen.Ok()) << "Xvfb did not start (scripts/install-deps installs it)";

    qm::test::Program tool({(qm::test::BinDir() / "OrvekQmSimSet-up").string()});
    ASSERT_TRUE(tool.Started());
    const xcb_window_t window = screen.WaitForWindow("OrvekQmSimSetup");
    ASSERT_NE(window, 0u);
    int rect[4];
    ASSERT_TRUE(screen.Geometry(window, rect));

    // The program has painted once the window's corner shows the dialog's face
    // colour and OK, its last control, shows its dark caption.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const unsigned faceColour = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    const auto okCaptionShows = [&](cairo_surface_t* s) {
        for (LONG y = ok.top + 3; y < ok.bottom - 3; ++y)
            for (LONG x = ok.left + 3; x < ok.right - 3; ++x)
                if ((PixelAt(s, rect[0] + x, rect[1] + y) & 0xC0C0C0) == 0) return true;
        return false;
    };
    // The geometry is read again each time: the dialog may still be placed
    // after its window first shows (a slow start, under the sanitizers).
    cairo_surface_t* shot = screen.CaptureWhen(window, [&](cairo_surface_t* s) {
        return screen.Geometry(window, rect) && PixelAt(s, rect[0] + 1, rect[1] + 1) == faceColour &&
               okCaptionShows(s);
    });
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(okCaptionShows(shot)) << "the dialog's controls never showed";
    cairo_surface_t* part = cairo_surface_create_for_rectangle(shot, rect[0], rect[1], rect[2] - rect[0],
                                                                rect[3] - rect[1]);
    std::filesystem::create_directories(QM_ARTIFACT_DIR);
    EXPECT_EQ(cairo_surface_write_to_png(part, QM_ARTIFACT_DIR "/simsetup-screen.png"), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(part);
    cairo_surface_destroy(shot);

    const LONG okX = rect[0] + (ok.left + ok.right) / 2, okY = rect[1] + (ok.top + ok.bottom) / 2;
    ASSERT_EQ(screen.Xdotool({"mousemove", std::to_string(okX), std::to_string(okY), "click", "1"}), 0);
    const int status = tool.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // OK stored the first type with its default composition.
    WCHAR device[16] = {};
    GetPrivateProfileStringW(u"SIMULATION", u"DEVICE", u"", device, 16, GetSettingsFile().c_str());
    EXPECT_EQ(std::u16string(device), u"1");
}

}  // namespace
