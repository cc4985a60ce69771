// OrvekQmSimSet-up on a real screen (the tests' own Xvfb): its dialog shows
// as a window, and a click on OK through the server ends the program with
// its OK code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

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

// Where controls lie in the dialog: the same dialog made in this process,
// which stays headless since it makes its windows before the server starts.
std::vector<RECT> PlacesInDialog(std::initializer_list<int> ids) {
    qm::res::Registration registration(&kSimSetupResources);
    _Module.Init(nullptr, nullptr);
    CMainDlg dlg;
    std::vector<RECT> places(ids.size(), RECT{-1, -1, -1, -1});
    if (dlg.Create(nullptr)) {
        RECT dialog;
        dlg.GetWindowRect(&dialog);
        size_t n = 0;
        for (int id : ids) {
            ::GetWindowRect(dlg.GetDlgItem(id), &places[n]);
            OffsetRect(&places[n++], -dialog.left, -dialog.top);
        }
        dlg.DestroyWindow();
    }
    _Module.Term();
    return places;
}

RECT OkInDialog() { return PlacesInDialog({IDOK})[0]; }

// The box around the dark pixels of a part of the screen; empty when none.
RECT DarkBox(cairo_surface_t* s, const RECT& part) {
    RECT box{part.right, part.bottom, part.left, part.top};
    for (LONG y = part.top; y < part.bottom; ++y)
        for (LONG x = part.left; x < part.right; ++x)
            if ((PixelAt(s, x, y) & 0xC0C0C0) == 0) {
                box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1)};
            }
    return box;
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

    // The looks of a row: a drop arrow a person can see, and the label's
    // letters on the line of the list's text.
    const std::vector<RECT> row = PlacesInDialog({IDC_ROW_LABEL_FIRST, IDC_ROW_LIST_FIRST});
    RECT label = row[0], list = row[1];
    OffsetRect(&label, rect[0], rect[1]);
    OffsetRect(&list, rect[0], rect[1]);
    const int arrowWidth = GetSystemMetrics(SM_CXVSCROLL);
    const RECT arrow = DarkBox(shot, RECT{list.right - arrowWidth, list.top + 2, list.right - 2, list.top + 18});
    EXPECT_GE(arrow.right - arrow.left, 7) << "the drop arrow's width";
    EXPECT_GE(arrow.bottom - arrow.top, 4) << "the drop arrow's height";
    const RECT labelText = DarkBox(shot, label);
    const RECT listText = DarkBox(shot, RECT{list.left + 3, list.top + 3, list.right - arrowWidth, list.top + 18});
    EXPECT_NEAR(labelText.top, listText.top, 1) << "the label's capitals beside the list's";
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
