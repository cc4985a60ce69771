// The set-up host on a real screen (the tests' own Xvfb): its window appears
// titled "QM Setup" with the loaded wizard in it, and the program closes
// after its end question is answered on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/base/StringResource.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "platform/ui/display/Display.h"
#include "setuphost/SetupHostIds.h"
#include "setuphost/SetupHostResources.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "tests/emulator/EmulatedDeviceConfig.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"
#include "tests/setuphost/HostTestSupport.h"
#include "tests/support/UiLanguage.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/ParameterComponent.h"
#include "tests/support/UiDriver.h"
#include "tests/support/XvfbScreen.h"

namespace qm::test {
namespace {

// The window of that id anywhere inside `root`.
HWND Descendant(HWND root, int id) {
    for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id) return child;
        if (HWND inside = Descendant(child, id)) return inside;
    }
    return nullptr;
}

class SetupHostScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_screen.Ok()) << "Xvfb did not start (scripts/install-deps installs it)";
        RegisterParameterComponent();
        ASSERT_EQ(RegisterModule("OrvekQm"), S_OK);
        ASSERT_EQ(RegisterModule("QMSetup"), S_OK);
    }

    // The host dialog in this process, on the screen: `look` runs once the
    // wizard has loaded and the window is up, then the host is closed.
    // `during` scripts what the load itself shows.
    void WithLoadedHost(const std::function<void(HWND dialog, CQmSetupTestDlg& dlg, xcb_window_t window)>& look,
                        const std::function<void(UiDriver& ui)>& during = {}) {
        ASSERT_TRUE(ui::display::IsReal());
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        res::Registration resources(&kSetupHostResources);
        UiDriver ui;
        CQmSetupTestDlg dlg;
        ui.OnModalDialog([&](HWND dialog) {
            if (m_holdLoadEnd) {
                std::vector<MSG> held;
                {
                    ui::LoopFilterScope hold([&](MSG* msg) {
                        if (msg->message != WM_USER_LOADFIN || !m_holdLoadEnd()) return false;
                        held.push_back(*msg);
                        return true;
                    });
                    EXPECT_TRUE(ui::PumpUntil([&] { return !m_holdLoadEnd(); }, 30000));
                }
                for (const MSG& msg : held) PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            }
            ASSERT_TRUE(WaitForLoad(dlg));
            SettleScreen();
            const xcb_window_t window = m_screen.FindWindow("QM Setup");
            ASSERT_NE(window, 0u);
            look(dialog, dlg, window);
            // The end question, in the UI language.
            WCHAR* finish = nullptr;
            const int length = LoadStringW(nullptr, IDS_FINISH_SETUP, reinterpret_cast<LPWSTR>(&finish), 0);
            ui.ExpectMessageBox(std::u16string(finish, static_cast<size_t>(std::max(length, 0))), IDOK);
            ui.Close(dialog);
        });
        if (during) during(ui);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        CoUninitialize();
    }

    // Waits until a host program's window shows guidance in its status area:
    // its wizard has loaded, so it holds the SDK (its window shows before).
    bool ShowsGuidance(xcb_window_t window) { return ShowsGuidance(m_screen, window); }
    bool ShowsGuidance(const XvfbScreen& on, xcb_window_t window) {
        bool shown = false;
        // The window shows before the wizard has loaded: an instrumented
        // host on a busy machine can take a while longer to get there.
        constexpr int kLoadBoundMs = 90000;
        cairo_surface_destroy(on.CaptureWhen(
            window,
            [&](cairo_surface_t* screen) {
                // Read at each look: the window may still be placed after it maps.
                int rect[4] = {};
                if (!on.Geometry(window, rect)) return false;
                int letters = 0, paper = 0;
                for (int y = rect[1] + 342; y < rect[1] + 380; ++y)
                    for (int x = rect[0] + 116; x < rect[0] + 740; ++x) {
                        const unsigned pixel = PixelAt(screen, x, y);
                        // Letters are smoothed: few of their pixels are pure black.
                        letters += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 0x80;
                        paper += pixel == 0xFFFFEA;
                    }
                // Black where nothing is painted yet is the screen's own:
                // letters sit on the status area's paper.
                shown = letters > 20 && paper > (38 * 624) / 2;
                return shown;
            },
            kLoadBoundMs));
        return shown;
    }

    // A program that ended gave the SDK back: a new root is not locked out.
    void ExpectTheSdkGivenBack() {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        IOrvekQm* root = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_OrvekQm, nullptr, CLSCTX_ALL, IID_IOrvekQm, reinterpret_cast<void**>(&root)), S_OK);
        LONG locked = 1;
        EXPECT_EQ(root->get_IsLocked(&locked), S_OK);
        EXPECT_EQ(locked, 0);
        root->Release();
        CoUninitialize();
    }

    XvfbScreen& m_screen = XvfbScreen::Get();
    // While it holds, the wizard's load is kept from ending.
    std::function<bool()> m_holdLoadEnd;
};

TEST_F(SetupHostScreenTest, TheHostsWindowShowsTheLoadedWizard) {
    WithLoadedHost([&](HWND dialog, CQmSetupTestDlg&, xcb_window_t window) {
        int rect[4];
        ASSERT_TRUE(m_screen.Geometry(window, rect));
        EXPECT_EQ(rect[2] - rect[0], 752);
        EXPECT_EQ(rect[3] - rect[1], 418);
        cairo_surface_t* shot = m_screen.Capture();
        ASSERT_NE(shot, nullptr);
        // The screen shows what the host and its wizard drew, corner to corner.
        for (POINT p : {POINT{2, 2}, POINT{376, 209}, POINT{749, 415}, POINT{60, 300}, POINT{700, 40}})
            EXPECT_EQ(PixelAt(shot, rect[0] + p.x, rect[1] + p.y), DrawnPixel(dialog, p.x, p.y)) << p.x << "," << p.y;
        cairo_surface_t* part =
            cairo_surface_create_for_rectangle(shot, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
        std::filesystem::create_directories(QM_ARTIFACT_DIR);
        EXPECT_EQ(cairo_surface_write_to_png(part, QM_ARTIFACT_DIR "/setuphost-loaded-wizard.png"),
                  CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(part);
        cairo_surface_destroy(shot);
    });
}

TEST_F(SetupHostScreenTest, TheProgramClosesAfterItsQuestionIsAnsweredOnTheScreen) {
    Program host({(BinDir() / "QMSet-up").string()});
    ASSERT_TRUE(host.Started());
    const xcb_window_t window = m_screen.WaitForWindow("QM Setup");
    ASSERT_NE(window, 0u);
    // A close while the control is busy loading is refused; ask until the question comes.
    xcb_window_t question = 0;
    for (int attempt = 0; attempt < 20 && question == 0; ++attempt) {
        m_screen.AskToClose(window);
        question = m_screen.WaitForWindow("QM Setup", {window}, 1000);
    }
    ASSERT_NE(question, 0u);
    // Enter takes the question's default, OK, once the question has the keys.
    ASSERT_TRUE(m_screen.WaitForFocus(question));
    ASSERT_EQ(m_screen.Xdotool({"key", "Return"}), 0);
    const int status = host.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SetupHostScreenTest, TheKeyboardWorksFromTheStartAndAfterTheEndingPage) {
    WithLoadedHost([&](HWND, CQmSetupTestDlg& dlg, xcb_window_t window) {
        ASSERT_TRUE(ui::PumpUntil([&] { return m_screen.InputFocus() == window; }));
        HWND control = dlg.m_qmsetupctrl1.m_hWnd;
        // Without a click the focus is on one of the wizard's controls, and Tab moves it.
        HWND first = GetFocus();
        EXPECT_TRUE(first && IsChild(control, first));
        ASSERT_EQ(m_screen.Xdotool({"key", "Tab"}), 0);
        EXPECT_TRUE(ui::PumpUntil([&] { return GetFocus() != first && GetFocus() && IsChild(control, GetFocus()); }));

        // Finish pressed with Space shows the Ending page, which disables the
        // focused button: the focus moves on and Tab still works.
        HWND finish = Descendant(control, IDC_FINISH);
        ASSERT_NE(finish, nullptr);
        SetFocus(finish);
        ASSERT_EQ(m_screen.Xdotool({"key", "space"}), 0);
        ASSERT_TRUE(ui::PumpUntil([&] { return !IsWindowEnabled(finish); }));
        HWND after = GetFocus();
        EXPECT_TRUE(after && after != finish && IsWindowEnabled(after) && IsChild(control, after));
        ASSERT_EQ(m_screen.Xdotool({"key", "Tab"}), 0);
        EXPECT_TRUE(ui::PumpUntil([&] { return GetFocus() != after && GetFocus() && IsWindowEnabled(GetFocus()); }));
    });
}

// The page the wizard shows now: a visible dialog among the page buttons.
HWND ShownPage(HWND pageButton) {
    HWND main = GetParent(pageButton);
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[16] = {};
        GetClassNameW(child, name, 16);
        if (IsWindowVisible(child) && std::u16string(name) == u"#32770") return child;
    }
    return nullptr;
}

// A page reached by its page button leaves nothing of the page before it on
// the screen: the old page's own background is marked, and no mark may
// remain once the new page is drawn.
TEST_F(SetupHostScreenTest, APageChangeLeavesNothingOfThePreviousPage) {
    WithLoadedHost([&](HWND dialog, CQmSetupTestDlg& dlg, xcb_window_t window) {
        constexpr COLORREF kMark = RGB(255, 0, 255);
        HWND control = dlg.m_qmsetupctrl1.m_hWnd;
        int rect[4];
        ASSERT_TRUE(m_screen.Geometry(window, rect));
        for (int id : {IDC_PAGE_INTERLOCK, IDC_PAGE_SYSTEMNAME, IDC_PAGE_CONTROL, IDC_PAGE_FILTERCUBE, IDC_PAGE_SETUPMODE,
                       IDC_PAGE_OBJECTIVE, IDC_PAGE_ENDING}) {
            HWND button = Descendant(control, id);
            ASSERT_NE(button, nullptr);
            if (!IsWindowEnabled(button) || SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED) continue;
            HWND old = ShownPage(button);
            ASSERT_NE(old, nullptr);
            HDC dc = GetDC(old);
            HBRUSH mark = CreateSolidBrush(kMark);
            RECT area{};
            GetClientRect(old, &area);
            FillRect(dc, &area, mark);
            DeleteObject(mark);
            ReleaseDC(old, dc);

            RECT place{};
            GetWindowRect(button, &place);
            POINT centre{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
            ScreenToClient(dialog, &centre);
            const std::string x = std::to_string(rect[0] + centre.x), y = std::to_string(rect[1] + centre.y);
            ASSERT_EQ(m_screen.Xdotool({"mousemove", x, y, "click", "1"}), 0);
            ASSERT_TRUE(ui::PumpUntil([&] { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; })) << id;
            SettleScreen();
            cairo_surface_t* shot = m_screen.Capture();
            ASSERT_NE(shot, nullptr);
            int marked = 0;
            for (int py = rect[1]; py < rect[3]; ++py)
                for (int px = rect[0]; px < rect[2]; ++px) marked += PixelAt(shot, px, py) == 0xFF00FF;
            EXPECT_EQ(marked, 0) << "pixels of the page before, after the change to page button " << id;
            cairo_surface_t* part =
                cairo_surface_create_for_rectangle(shot, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
            std::filesystem::create_directories(QM_ARTIFACT_DIR);
            cairo_surface_write_to_png(part, (QM_ARTIFACT_DIR "/setuphost-page-" + std::to_string(id) + ".png").c_str());
            cairo_surface_destroy(part);
            cairo_surface_destroy(shot);
        }
    });
}

// The first contact with a controller reads its tables for minutes while
// the SDK's root is made: the host's window is on the screen before that,
// drawn, with the wait cursor over it. Real time, as a person waits; the
// bound only tells "shown at once" from "shown after the reading".
TEST_F(SetupHostScreenTest, TheWindowShowsBeforeTheFirstContactReadsTheControllersTables) {
    emulator::Emulator emulator;
    emulator.AddDevice(emulator::EmulatedDeviceConfig::ForControllerType(2));  // no tables placed
    const std::vector<uint32_t> watch = m_screen.GlyphCursorImage(150);
    Program host({(BinDir() / "QMSet-up").string()}, {"QM_TIME_SCALE=1"});
    ASSERT_TRUE(host.Started());
    const xcb_window_t window = m_screen.WaitForWindow("QM Setup", {}, 20000);
    ASSERT_NE(window, 0u) << "no window while the controller's tables are read";
    int rect[4] = {};
    ASSERT_TRUE(m_screen.Geometry(window, rect));
    m_screen.MovePointer((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
    // Drawn: the dialog's face, not the black of a window nobody painted.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const unsigned faceRgb = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
    int faced = 0;
    cairo_surface_t* shot = m_screen.CaptureWhen(window, [&](cairo_surface_t* screen) {
        faced = 0;
        for (int y = rect[1]; y < rect[3]; y += 2)
            for (int x = rect[0]; x < rect[2]; x += 2) faced += PixelAt(screen, x, y) == faceRgb;
        return faced > (rect[2] - rect[0]) * (rect[3] - rect[1]) / 16;
    });
    ASSERT_NE(shot, nullptr);
    cairo_surface_t* part = cairo_surface_create_for_rectangle(shot, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
    std::filesystem::create_directories(QM_ARTIFACT_DIR);
    EXPECT_EQ(cairo_surface_write_to_png(part, QM_ARTIFACT_DIR "/setuphost-first-contact.png"), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(part);
    cairo_surface_destroy(shot);
    EXPECT_GT(faced, (rect[2] - rect[0]) * (rect[3] - rect[1]) / 16) << "the window drawn";
    EXPECT_EQ(m_screen.CursorImage(), watch) << "the wait cursor over the window";
    int status = 0;
    EXPECT_FALSE(host.WaitFor(0, status)) << "the host ended instead of reading the tables";
}

// The busy window during a load from an emulated controller, as a person
// sees it: its picture, its progress bar growing, centred on the page area
// where it is on the screen (under a window manager, below the host's
// title bar, which the manager adds while the first load starts).
struct BusyCase {
    const char* language;
    bool windowManager;
    const char* name;
};

class BusyWindowScreenTest : public SetupHostScreenTest, public testing::WithParamInterface<BusyCase> {};

TEST_P(BusyWindowScreenTest, TheBusyWindowShowsItsPictureAndProgressDuringALoad) {
    const BusyCase c = GetParam();
    UiLanguage language(c.language);
    if (c.windowManager) {
        ASSERT_TRUE(m_screen.StartWindowManager()) << "openbox did not start";
    }
    ASSERT_TRUE(emulator::PlaceModelDataTablesOfEveryType());
    emulator::Emulator emulator;
    emulator.AddDevice(emulator::EmulatedDeviceConfig::ForControllerType(2));
    constexpr unsigned kBar = 0x4060FF;
    int busyRect[4] = {};
    std::atomic<bool> looked{false}, seen{false};
    std::vector<unsigned> picture;
    // The program's own connection to the screen is made first: two first
    // connections at once share the X library's unguarded buffer.
    ASSERT_TRUE(ui::display::IsReal());
    // Untitled windows already there (the window manager's own) are not it.
    const std::vector<xcb_window_t> before = m_screen.WindowsTitled("");
    // The person watches the screen while the program loads.
    std::thread person([&] {
        const xcb_window_t busy = m_screen.WaitForWindow("", before);
        cairo_surface_t* shot = nullptr;
        if (busy && m_screen.Geometry(busy, busyRect))
            shot = m_screen.CaptureWhen(busy, [&](cairo_surface_t* screen) {
                return PixelAt(screen, busyRect[0] + 72, busyRect[1] + 138) == kBar;
            });
        if (shot) {
            seen = PixelAt(shot, busyRect[0] + 72, busyRect[1] + 138) == kBar;
            for (int y = 10; y < 120; y += 10) picture.push_back(PixelAt(shot, busyRect[0] + 190, busyRect[1] + y));
            cairo_surface_t* part = cairo_surface_create_for_rectangle(
                shot, busyRect[0], busyRect[1], busyRect[2] - busyRect[0], busyRect[3] - busyRect[1]);
            std::filesystem::create_directories(QM_ARTIFACT_DIR);
            cairo_surface_write_to_png(
                part, (std::string(QM_ARTIFACT_DIR "/busy-window-") + c.name + ".png").c_str());
            cairo_surface_destroy(part);
            cairo_surface_destroy(shot);
        }
        looked = true;
    });
    RECT pageArea{};
    // The load's end, which takes the busy window down, waits until the person has looked.
    m_holdLoadEnd = [&] { return !looked; };
    WithLoadedHost(
        [&](HWND dialog, CQmSetupTestDlg& dlg, xcb_window_t window) {
            // The page area where the screen shows it: the host's place there
            // and the area's place in the host.
            int host[4] = {};
            ASSERT_TRUE(m_screen.Geometry(window, host));
            RECT frame{};
            GetWindowRect(Descendant(dlg.m_qmsetupctrl1.m_hWnd, IDC_PAGE_FRAME), &frame);
            POINT corners[2] = {{frame.left, frame.top}, {frame.right, frame.bottom}};
            for (POINT& corner : corners) ScreenToClient(dialog, &corner);
            pageArea = RECT{host[0] + corners[0].x, host[1] + corners[0].y, host[0] + corners[1].x,
                            host[1] + corners[1].y};
        },
        // The controller's password, none here, is asked once it is read;
        // Enter answers it wherever the window manager puts the question.
        [](UiDriver& ui) {
            ui.OnModalDialog([&ui](HWND password) {
                EXPECT_TRUE(ui.Key(VK_RETURN));
                EXPECT_FALSE(IsWindowVisible(password));
            });
        });
    person.join();
    EXPECT_TRUE(seen) << "the progress bar on the screen";
    EXPECT_EQ(busyRect[2] - busyRect[0], 380);
    EXPECT_EQ(busyRect[3] - busyRect[1], 170);
    std::sort(picture.begin(), picture.end());
    EXPECT_GT(std::unique(picture.begin(), picture.end()) - picture.begin(), 1) << "the picture drawn";
    EXPECT_NEAR((busyRect[0] + busyRect[2]) / 2, (pageArea.left + pageArea.right) / 2, 1);
    EXPECT_NEAR((busyRect[1] + busyRect[3]) / 2, (pageArea.top + pageArea.bottom) / 2, 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, BusyWindowScreenTest,
                         testing::Values(BusyCase{"en_US.UTF-8", false, "en"}, BusyCase{"ja_JP.UTF-8", false, "ja"},
                                         BusyCase{"en_US.UTF-8", true, "en_framed"}),
                         [](const testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

TEST_F(SetupHostScreenTest, ASecondHostShowsWhyItCannotRunAndEndsAsItDoesHeadless) {
    Program first({(BinDir() / "QMSet-up").string()});
    ASSERT_TRUE(first.Started());
    const xcb_window_t window = m_screen.WaitForWindow("QM Setup");
    ASSERT_NE(window, 0u);
    if (!ShowsGuidance(window)) {
        int status = 0;
        const bool ended = first.WaitFor(0, status);
        FAIL() << "the first host's wizard never loaded; the host " << (ended ? "ended" : "still runs") << ", "
               << m_screen.WindowsTitled("QM Setup").size() << " windows titled \"QM Setup\"";
    }
    const ProgramRun headless = RunProgram("QM_HEADLESS=1 " + (BinDir() / "QMSet-up").string());
    EXPECT_NE(headless.exitCode, 0) << headless.output;

    Program second({(BinDir() / "QMSet-up").string()});
    ASSERT_TRUE(second.Started());
    // The second host's own window shows first (it is drawn before the
    // SDK's root is asked for), then its box, owned by it.
    const xcb_window_t one = m_screen.WaitForWindow("QM Setup", {window});
    ASSERT_NE(one, 0u);
    const xcb_window_t other = m_screen.WaitForWindow("QM Setup", {window, one});
    ASSERT_NE(other, 0u);
    const xcb_window_t box = m_screen.AtomsOf(one, "WM_TRANSIENT_FOR").empty() ? other : one;
    EXPECT_FALSE(m_screen.AtomsOf(box, "WM_TRANSIENT_FOR").empty());
    // The box may still be drawn or placed after it first shows: the picture
    // is taken once its letters are there (or the time-out passed).
    // A box not yet painted shows the screen's black: its face comes first.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const unsigned faceRgb = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
    int rect[4] = {};
    int dark = 0;
    cairo_surface_t* shot = m_screen.CaptureWhen(box, [&](cairo_surface_t* s) {
        dark = 0;
        if (!m_screen.Geometry(box, rect) || PixelAt(s, rect[0] + 1, rect[1] + 1) != faceRgb) return false;
        for (int y = rect[1]; y < rect[3]; ++y)
            for (int x = rect[0]; x < rect[2]; ++x) dark += PixelAt(s, x, y) == 0x000000;
        return dark > 100;
    });
    ASSERT_NE(shot, nullptr);
    cairo_surface_t* part = cairo_surface_create_for_rectangle(shot, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
    std::filesystem::create_directories(QM_ARTIFACT_DIR);
    cairo_surface_write_to_png(part, QM_ARTIFACT_DIR "/second-host-message.png");
    cairo_surface_destroy(part);
    cairo_surface_destroy(shot);
    EXPECT_GT(dark, 100) << "the message's letters";
    ASSERT_TRUE(m_screen.WaitForFocus(box));
    ASSERT_EQ(m_screen.Xdotool({"key", "Return"}), 0);
    const int status = second.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), headless.exitCode);
}

// A guidance of two lines in the status area, as the screen shows it: the
// lines are apart in both languages (the Japanese face's ink fills its cell).
class StatusScreenTest : public SetupHostScreenTest, public testing::WithParamInterface<const char*> {};

TEST_P(StatusScreenTest, TheLinesOfATwoLineGuidanceAreApart) {
    UiLanguage language(GetParam());
    WithLoadedHost([&](HWND dialog, CQmSetupTestDlg& dlg, xcb_window_t window) {
        HWND button = Descendant(dlg.m_qmsetupctrl1.m_hWnd, IDC_PAGE_OBJECTIVE);
        ASSERT_NE(button, nullptr);
        SendMessageW(button, BM_CLICK, 0, 0);
        SettleScreen();
        int rect[4] = {};
        ASSERT_TRUE(m_screen.Geometry(window, rect));
        RECT area{};
        GetWindowRect(Descendant(dlg.m_qmsetupctrl1.m_hWnd, IDC_STATUS_AREA), &area);
        POINT corner{area.left, area.top};
        ScreenToClient(dialog, &corner);
        OffsetRect(&area, rect[0] + corner.x - area.left, rect[1] + corner.y - area.top);
        cairo_surface_t* shot = m_screen.Capture();
        ASSERT_NE(shot, nullptr);
        // The rows with ink, as bands.
        std::vector<int> bandTops;
        bool inked = false;
        for (int y = area.top + 1; y < area.bottom - 1; ++y) {
            bool row = false;
            for (int x = area.left + 1; x < area.right - 1 && !row; ++x) row = PixelAt(shot, x, y) != 0xFFFFEA;
            if (row && !inked) bandTops.push_back(y - area.top);
            inked = row;
        }
        cairo_surface_t* part = cairo_surface_create_for_rectangle(shot, area.left, area.top, area.right - area.left,
                                                                   area.bottom - area.top);
        std::filesystem::create_directories(QM_ARTIFACT_DIR);
        cairo_surface_write_to_png(
            part, (std::string(QM_ARTIFACT_DIR "/status-two-lines-") + std::string(GetParam()).substr(0, 2) + ".png").c_str());
        cairo_surface_destroy(part);
        cairo_surface_destroy(shot);
        EXPECT_EQ(bandTops.size(), 2u) << "the guidance's two lines touch";
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, StatusScreenTest, testing::Values("en_US.UTF-8", "ja_JP.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, 2);
                         });

// The display goes while the first contact reads the tables: the reading
// cannot be cut short (the controller is mid-exchange), but once it is over
// the host ends, without starting the wizard for a screen that is gone, and
// gives the SDK back. The pace is raised so the reading takes seconds.
TEST_F(SetupHostScreenTest, ADisplayLostDuringTheFirstContactEndsTheHostOnceTheReadingIsOver) {
    emulator::Emulator emulator;
    emulator::EmulatedDevice& device = emulator.AddDevice(emulator::EmulatedDeviceConfig::ForControllerType(2));  // no tables placed
    // A server of its own to end: the tests after this one keep the process's.
    const std::unique_ptr<XvfbScreen> screen = XvfbScreen::Separate();
    ASSERT_TRUE(screen->Ok());
    Program host({(BinDir() / "QMSet-up").string()}, {"QM_TIME_SCALE=0.05", "DISPLAY=" + screen->Name()});
    ASSERT_TRUE(host.Started());
    ASSERT_NE(screen->WaitForWindow("QM Setup"), 0u);
    screen->Kill();
    int status = 0;
    ASSERT_TRUE(host.WaitFor(60000, status)) << "still running a minute after its display went";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), qm::ui::display::kScreenLostExitCode);
    // The wizard never started: the microscope was only read, nothing set.
    for (const emulator::RecordedCommand& command : device.Commands())
        EXPECT_NE(command.text.rfind('c', 0), 0u) << command.connection << " " << command.text;
    ExpectTheSdkGivenBack();
}

// A program whose X server goes away under it ends at once, with a failure
// code, instead of waiting for a display that will not come back.
struct ShownProgram {
    const char* m_program;
    const char* m_title;
};
class LostScreenTest : public SetupHostScreenTest, public testing::WithParamInterface<ShownProgram> {};

TEST_P(LostScreenTest, TheProgramEndsWhenItsDisplayGoes) {
    // A server of its own to end: the tests after this one keep the process's.
    const std::unique_ptr<XvfbScreen> screen = XvfbScreen::Separate();
    ASSERT_TRUE(screen->Ok());
    Program program({(BinDir() / GetParam().m_program).string()}, {"DISPLAY=" + screen->Name()});
    ASSERT_TRUE(program.Started());
    const xcb_window_t window = screen->WaitForWindow(GetParam().m_title);
    ASSERT_NE(window, 0u);
    // The host is left running, not starting, before its display goes.
    if (std::string(GetParam().m_program) == "QMSet-up") {
        ASSERT_TRUE(ShowsGuidance(*screen, window));
    }
    screen->Kill();
    int status = 0;
    // It ends at once; the bound only tells "ended" from "waits for ever"
    // on a loaded machine or under the sanitizers' exit checks.
    ASSERT_TRUE(program.WaitFor(10000, status)) << "still running ten seconds after its display went";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_NE(WEXITSTATUS(status), 0);
    ExpectTheSdkGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Programs, LostScreenTest,
                         testing::Values(ShownProgram{"QMSet-up", "QM Setup"},
                                         ShownProgram{"OrvekQmSimSet-up", "OrvekQmSimSetup"}),
                         [](const testing::TestParamInfo<ShownProgram>& info) {
                             return std::string(info.param.m_program) == "QMSet-up" ? "Host" : "SimulatorSetUp";
                         });

}  // namespace
}  // namespace qm::test
