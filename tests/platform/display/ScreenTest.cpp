// Top-level windows on a real X server (the tests' own Xvfb): each shows as
// an X window with its caption and its surface, and follows the program and
// the window manager.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/mfc/FileDialog.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/XvfbScreen.h"

namespace qm::test {
namespace {

constexpr unsigned kRed = 0xFF0000, kWhite = 0xFFFFFF;

class ScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_screen.Ok()) << "Xvfb did not start (scripts/install-deps installs it)";
        ASSERT_TRUE(ui::display::IsReal());
    }
    void TearDown() override {
        if (m_window) DestroyWindow(m_window);
    }

    // A captioned window painted white with a red block at (10,10)-(60,40).
    HWND Show(RECT rect, LPCWSTR title) {
        m_window = m_class.Create(&m_paint, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, nullptr, 0, rect, title);
        Settle();
        return m_window;
    }
    // Everything painted has reached the server.
    static void Settle() {
        ui::PumpUntilQuiescent();
        GdiFlush();
    }
    unsigned Pixel(int x, int y) {
        cairo_surface_t* shot = m_screen.Capture();
        unsigned pixel = PixelAt(shot, x, y);
        cairo_surface_destroy(shot);
        return pixel;
    }

    XvfbScreen& m_screen = XvfbScreen::Get();
    HandlerWindowClass m_class;
    HWND m_window = nullptr;
    Handler m_paint = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT all{0, 0, 1000, 1000}, block{10, 10, 60, 40};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &block, red);
        DeleteObject(red);
        EndPaint(hwnd, &ps);
        return 0;
    };
};

TEST_F(ScreenTest, AShownWindowIsAnXWindowWithItsCaptionShowingItsSurface) {
    HWND hwnd = Show(RECT{100, 80, 300, 200}, u"Display test");
    xcb_window_t id = m_screen.FindWindow("Display test");
    ASSERT_NE(id, 0u);
    int rect[4];
    ASSERT_TRUE(m_screen.Geometry(id, rect));
    EXPECT_EQ((std::vector<int>{rect, rect + 4}), (std::vector<int>{100, 80, 300, 200}));

    cairo_surface_t* shot = m_screen.Capture();
    std::filesystem::create_directories(QM_ARTIFACT_DIR);
    cairo_surface_write_to_png(shot, QM_ARTIFACT_DIR "/display-window.png");
    EXPECT_EQ(PixelAt(shot, 100 + 10, 80 + 10), kRed);
    EXPECT_EQ(PixelAt(shot, 100 + 59, 80 + 39), kRed);
    EXPECT_EQ(PixelAt(shot, 100 + 60, 80 + 40), kWhite);
    EXPECT_EQ(PixelAt(shot, 100 + 199, 80 + 119), kWhite);
    cairo_surface_destroy(shot);

    // A new caption reaches the window manager.
    SetWindowTextW(hwnd, u"Renamed");
    Settle();
    EXPECT_EQ(m_screen.FindWindow("Renamed"), id);
    EXPECT_EQ(m_screen.FindWindow("Display test"), 0u);
}

TEST_F(ScreenTest, TheXWindowFollowsTheProgramsMovesAndShowsWhatItRepaints) {
    HWND hwnd = Show(RECT{100, 80, 300, 200}, u"Moved by the program");
    xcb_window_t id = m_screen.FindWindow("Moved by the program");
    ASSERT_NE(id, 0u);
    MoveWindow(hwnd, 400, 300, 250, 150, TRUE);
    Settle();
    int rect[4];
    ASSERT_TRUE(m_screen.Geometry(id, rect));
    EXPECT_EQ((std::vector<int>{rect, rect + 4}), (std::vector<int>{400, 300, 650, 450}));
    EXPECT_EQ(Pixel(400 + 20, 300 + 20), kRed);
    EXPECT_EQ(Pixel(400 + 240, 300 + 140), kWhite);  // the grown part is painted too
}

TEST_F(ScreenTest, AMoveAndResizeByTheWindowManagerReachesTheProgram) {
    MessageLog log;
    Handler recorder = log.Recorder(m_paint);
    m_window = m_class.Create(&recorder, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, nullptr, 0, RECT{100, 80, 300, 200},
                              u"Moved by the manager");
    Settle();
    xcb_window_t id = m_screen.FindWindow("Moved by the manager");
    ASSERT_NE(id, 0u);
    const size_t mark = log.Mark();
    m_screen.Configure(id, 500, 400, 320, 180);
    RECT now{};
    EXPECT_TRUE(ui::PumpUntil([&] {
        GetWindowRect(m_window, &now);
        return now.left == 500 && now.top == 400 && now.right == 820 && now.bottom == 580;
    }));
    EXPECT_EQ(log.Messages({WM_MOVE, WM_SIZE}, mark), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
    Settle();
    EXPECT_EQ(Pixel(500 + 20, 400 + 20), kRed);
    EXPECT_EQ(Pixel(500 + 310, 400 + 170), kWhite);
    DestroyWindow(m_window);  // while its handler lives
    m_window = nullptr;
}

TEST_F(ScreenTest, HidingUnmapsAndDestroyingRemovesTheXWindow) {
    HWND hwnd = Show(RECT{100, 80, 300, 200}, u"Hidden and destroyed");
    xcb_window_t id = m_screen.FindWindow("Hidden and destroyed");
    ASSERT_NE(id, 0u);
    ShowWindow(hwnd, SW_HIDE);
    Settle();
    EXPECT_FALSE(m_screen.IsMapped(id));
    ShowWindow(hwnd, SW_SHOW);
    Settle();
    EXPECT_TRUE(m_screen.IsMapped(id));
    DestroyWindow(hwnd);
    m_window = nullptr;
    Settle();
    EXPECT_TRUE(m_screen.WindowsTitled("Hidden and destroyed").empty());
}

TEST_F(ScreenTest, TheCloseBoxOfTheWindowManagerClosesTheWindow) {
    Show(RECT{100, 80, 300, 200}, u"Closed by the manager");
    xcb_window_t id = m_screen.FindWindow("Closed by the manager");
    ASSERT_NE(id, 0u);
    m_screen.AskToClose(id);
    EXPECT_TRUE(ui::PumpUntil([&] { return !IsWindow(m_window); }));  // DefWindowProc's WM_CLOSE destroys it
    m_window = nullptr;
}

TEST_F(ScreenTest, OwnedAndTopmostWindowsCarryTheirHints) {
    Show(RECT{100, 80, 300, 200}, u"Owner");
    xcb_window_t owner = m_screen.FindWindow("Owner");
    HWND owned = m_class.Create(&m_paint, WS_POPUP | WS_CAPTION | WS_VISIBLE, m_window, 0, RECT{120, 100, 220, 160},
                                u"Owned");
    HWND topmost = CreateWindowExW(WS_EX_TOPMOST, m_class.Name(), u"Topmost", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0,
                                   50, 50, nullptr, nullptr, nullptr, &m_paint);
    Settle();
    xcb_window_t ownedId = m_screen.FindWindow("Owned"), topmostId = m_screen.FindWindow("Topmost");
    ASSERT_NE(ownedId, 0u);
    ASSERT_NE(topmostId, 0u);
    EXPECT_EQ(m_screen.AtomsOf(ownedId, "WM_TRANSIENT_FOR"), (std::vector<xcb_atom_t>{owner}));
    EXPECT_EQ(m_screen.AtomsOf(ownedId, "_NET_WM_WINDOW_TYPE"),
              (std::vector<xcb_atom_t>{m_screen.AtomNamed("_NET_WM_WINDOW_TYPE_DIALOG")}));
    EXPECT_EQ(m_screen.AtomsOf(topmostId, "_NET_WM_STATE"),
              (std::vector<xcb_atom_t>{m_screen.AtomNamed("_NET_WM_STATE_ABOVE")}));
    EXPECT_TRUE(m_screen.AtomsOf(owner, "_NET_WM_STATE").empty());
    DestroyWindow(topmost);
    DestroyWindow(owned);
}

TEST_F(ScreenTest, AWindowWithoutASizingBorderTellsTheWindowManagerItsOneSize) {
    constexpr uint32_t kMinSize = 16, kMaxSize = 32, kResize = 2, kMaximize = 16;
    struct Case {
        DWORD style;
        bool fixed, maximizable;
    };
    for (const Case& c : {Case{WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, true, false},
                          Case{WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX | WS_VISIBLE, true, true},
                          Case{WS_OVERLAPPEDWINDOW | WS_VISIBLE, false, true}}) {
        HWND hwnd = m_class.Create(&m_paint, c.style, nullptr, 0, RECT{100, 80, 300, 200}, u"Hints");
        SetWindowPos(hwnd, nullptr, 0, 0, 240, 130, SWP_NOMOVE | SWP_NOZORDER);
        Settle();
        const xcb_window_t id = m_screen.FindWindow("Hints");
        ASSERT_NE(id, 0u);
        const std::vector<xcb_atom_t> hints = m_screen.AtomsOf(id, "WM_NORMAL_HINTS");
        ASSERT_GE(hints.size(), 9u);
        EXPECT_EQ((hints[0] & (kMinSize | kMaxSize)) != 0, c.fixed) << std::hex << c.style;
        if (c.fixed) {
            EXPECT_EQ((std::vector<xcb_atom_t>{hints.begin() + 5, hints.begin() + 9}),
                      (std::vector<xcb_atom_t>{240, 130, 240, 130}));
        }
        const std::vector<xcb_atom_t> motif = m_screen.AtomsOf(id, "_MOTIF_WM_HINTS");
        ASSERT_GE(motif.size(), 2u);
        EXPECT_EQ((motif[1] & kResize) != 0, !c.fixed) << std::hex << c.style;
        EXPECT_EQ((motif[1] & kMaximize) != 0, c.maximizable) << std::hex << c.style;
        DestroyWindow(hwnd);
        Settle();
    }
}

TEST_F(ScreenTest, UnderAWindowManagerAWindowIsFramedAndStillFoundByItsTitle) {
    ASSERT_TRUE(m_screen.StartWindowManager()) << "openbox did not start (scripts/install-deps installs it)";
    Show(RECT{100, 80, 300, 200}, u"Framed");
    xcb_window_t id = 0;
    EXPECT_TRUE(ui::PumpUntil([&] { return (id = m_screen.FindWindow("Framed")) != 0; }));
    ASSERT_NE(id, 0u);
    int rect[4];
    ASSERT_TRUE(m_screen.Geometry(id, rect));
    EXPECT_EQ(rect[2] - rect[0], 200);
    EXPECT_EQ(rect[3] - rect[1], 120);
    DestroyWindow(m_window);
    m_window = nullptr;
    Settle();
    EXPECT_TRUE(ui::PumpUntil([&] { return m_screen.WindowsTitled("Framed").empty(); }));
}

// Where the window manager puts a window (its framing, a move) is known as
// soon as the server says so, while the window's thread is busy elsewhere:
// what another window is placed by in the meantime lands where it shows.
// The thread hears of the move once it takes its messages.
TEST_F(ScreenTest, WhereTheWindowManagerPutsAWindowIsKnownWhileItsThreadIsBusy) {
    ASSERT_TRUE(m_screen.StartWindowManager()) << "openbox did not start (scripts/install-deps installs it)";
    MessageLog log;
    Handler recorder = log.Recorder(m_paint);
    m_window = m_class.Create(&recorder, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, nullptr, 0, RECT{100, 80, 300, 200},
                              u"Placed while busy");
    // Bounded in real time; this thread takes no message meanwhile. The
    // client area shows somewhere else than `from`, and the program knows
    // it there: its rectangle is the frame's, its client origin the
    // window's own on the screen.
    auto knownWhere = [&](xcb_window_t id, POINT from) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            int shown[4] = {}, frame[4] = {};
            RECT known{};
            POINT client{0, 0};
            GetWindowRect(m_window, &known);
            ClientToScreen(m_window, &client);
            if (id != 0 && m_screen.Geometry(id, shown) && m_screen.FrameGeometry(id, frame) &&
                (shown[0] != from.x || shown[1] != from.y) && client.x == shown[0] && client.y == shown[1] &&
                known.left == frame[0] && known.top == frame[1] && known.right - known.left == shown[2] - shown[0] &&
                known.bottom - known.top == shown[3] - shown[1])
                return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::yield();
        }
    };
    xcb_window_t id = m_screen.WaitForWindow("Placed while busy");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(knownWhere(id, POINT{100, 80})) << "framed";
    POINT framed{0, 0};
    ClientToScreen(m_window, &framed);
    const size_t mark = log.Mark();
    m_screen.Configure(id, 500, 400, 200, 120);
    EXPECT_TRUE(knownWhere(id, framed)) << "moved";
    EXPECT_TRUE(log.Messages({WM_MOVE}, mark).empty()) << "not yet told";
    Settle();
    EXPECT_GE(log.Messages({WM_MOVE}, mark).size(), 1u);
    DestroyWindow(m_window);  // while its handler lives
    m_window = nullptr;
}

// Under a window manager a top-level window's position is its frame's: the
// frame stands where the program put it, the program reads back what it
// set, and placing the window where it says it is moves nothing (the
// widening of a window used to drop it by its caption's height each time).
TEST_F(ScreenTest, UnderAWindowManagerTheFrameStandsWhereTheProgramPutsItWithoutDrift) {
    ASSERT_TRUE(m_screen.StartWindowManager()) << "openbox did not start (scripts/install-deps installs it)";
    Show(RECT{100, 80, 300, 200}, u"Put by the program");
    xcb_window_t id = 0;
    ASSERT_TRUE(ui::PumpUntil([&] {
        return (id = m_screen.FindWindow("Put by the program")) != 0 &&
               m_screen.AtomsOf(id, "_NET_FRAME_EXTENTS").size() == 4;
    }));
    // The frame on the screen, the program's window rectangle, and the
    // client area's origin as the program and the screen see it.
    auto standsAt = [&](RECT want) {
        int frame[4] = {}, content[4] = {};
        RECT known{};
        POINT origin{0, 0};
        return m_screen.FrameGeometry(id, frame) && m_screen.Geometry(id, content) && GetWindowRect(m_window, &known) &&
               ClientToScreen(m_window, &origin) && frame[0] == want.left && frame[1] == want.top &&
               content[2] - content[0] == want.right - want.left && content[3] - content[1] == want.bottom - want.top &&
               known.left == want.left && known.top == want.top && known.right == want.right &&
               known.bottom == want.bottom && origin.x == content[0] && origin.y == content[1];
    };
    EXPECT_TRUE(ui::PumpUntil([&] { return standsAt(RECT{100, 80, 300, 200}); })) << "as created";

    struct Case {
        const char* what;
        RECT to;
    };
    for (const Case& c : {Case{"moved", {400, 300, 600, 420}}, Case{"moved and sized", {60, 50, 320, 200}},
                          Case{"to the corner", {0, 0, 260, 150}}, Case{"back", {400, 300, 600, 420}}}) {
        MoveWindow(m_window, c.to.left, c.to.top, c.to.right - c.to.left, c.to.bottom - c.to.top, TRUE);
        EXPECT_TRUE(ui::PumpUntil([&] { return standsAt(c.to); })) << c.what;
    }
    // Widened where it stands, again and again: its place stays.
    for (int i = 1; i <= 4; ++i) {
        RECT now{};
        GetWindowRect(m_window, &now);
        SetWindowPos(m_window, nullptr, now.left, now.top, now.right - now.left + 10, now.bottom - now.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_TRUE(ui::PumpUntil([&] { return standsAt(RECT{400, 300, 600 + 10 * i, 420}); })) << "widening " << i;
    }
    // What the program drew shows in the client area, where it says it is.
    Settle();
    POINT origin{0, 0};
    ClientToScreen(m_window, &origin);
    EXPECT_EQ(Pixel(origin.x + 20, origin.y + 20), kRed);
    EXPECT_EQ(Pixel(origin.x + 5, origin.y + 5), kWhite);
}

// A window centred on the screen is centred as a person sees it: its frame,
// caption included, in the middle.
TEST_F(ScreenTest, UnderAWindowManagerACentredWindowsFrameStandsInTheMiddle) {
    ASSERT_TRUE(m_screen.StartWindowManager()) << "openbox did not start (scripts/install-deps installs it)";
    Show(RECT{40, 30, 340, 230}, u"Centred");
    xcb_window_t id = 0;
    ASSERT_TRUE(ui::PumpUntil([&] {
        POINT client{0, 0};
        int shown[4] = {};
        return (id = m_screen.FindWindow("Centred")) != 0 && m_screen.Geometry(id, shown) &&
               ClientToScreen(m_window, &client) && client.x == shown[0] && client.y == shown[1] && client.y > 30;
    })) << "framed";
    ASSERT_TRUE(ui::CenterWindow(m_window));
    int frame[4] = {};
    auto middle = [](int from, int to, int extent) { return std::abs((from + to) - extent) <= 1; };
    EXPECT_TRUE(ui::PumpUntil([&] {
        return m_screen.FrameGeometry(id, frame) && middle(frame[0], frame[2], GetSystemMetrics(SM_CXSCREEN)) &&
               middle(frame[1], frame[3], GetSystemMetrics(SM_CYSCREEN));
    })) << frame[0] << "," << frame[1] << " " << frame[2] << "," << frame[3];
}

// A window whose thread is busy keeps its picture: covered and uncovered,
// or minimised and restored, it shows what it last drew before its thread
// takes a message again.
TEST_F(ScreenTest, ABusyWindowKeepsItsPictureWhenUncoveredOrRestored) {
    ASSERT_TRUE(m_screen.StartWindowManager()) << "openbox did not start (scripts/install-deps installs it)";
    Show(RECT{100, 80, 300, 200}, u"Busy picture");
    xcb_window_t id = 0;
    ASSERT_TRUE(ui::PumpUntil([&] { return (id = m_screen.FindWindow("Busy picture")) != 0; }));
    Settle();
    int at[4];
    ASSERT_TRUE(m_screen.Geometry(id, at));
    // From here this thread takes no message; the waits are bounded in real time.
    auto showsWithin = [&](unsigned colour) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            if (m_screen.IsMapped(id) && Pixel(at[0] + 20, at[1] + 20) == colour) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::yield();
        }
    };
    ASSERT_TRUE(showsWithin(kRed));

    // Another program's window over it, then gone.
    constexpr unsigned kBlue = 0x0000FF;
    xcb_connection_t* other = xcb_connect(m_screen.Name().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t cover = xcb_generate_id(other);
    const uint32_t values[] = {kBlue, 1};
    xcb_create_window(other, XCB_COPY_FROM_PARENT, cover, xcb_setup_roots_iterator(xcb_get_setup(other)).data->root,
                      static_cast<int16_t>(at[0] - 10), static_cast<int16_t>(at[1] - 10), 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(other, cover);
    xcb_flush(other);
    EXPECT_TRUE(showsWithin(kBlue)) << "covered";
    xcb_destroy_window(other, cover);
    xcb_flush(other);
    xcb_disconnect(other);
    EXPECT_TRUE(showsWithin(kRed)) << "uncovered";

    ASSERT_EQ(m_screen.Xdotool({"windowminimize", "--sync", std::to_string(id)}), 0);
    ASSERT_EQ(m_screen.Xdotool({"windowactivate", std::to_string(id)}), 0);
    EXPECT_TRUE(showsWithin(kRed)) << "restored";
    Settle();
}

TEST_F(ScreenTest, TheCursorTheProgramSetsShowsOverItsWindows) {
    // The images the server's own arrow and watch make, from windows of the test's own.
    const std::vector<uint32_t> arrow = m_screen.GlyphCursorImage(68), watch = m_screen.GlyphCursorImage(150);
    ASSERT_FALSE(arrow.empty());
    ASSERT_NE(arrow, watch);
    Show(RECT{300, 300, 500, 450}, u"Cursor");
    m_screen.MovePointer(400, 400);
    GdiFlush();
    EXPECT_EQ(m_screen.CursorImage(), arrow) << "the arrow until the program says otherwise";
    {
        CWaitCursor wait;
        GdiFlush();
        EXPECT_EQ(m_screen.CursorImage(), watch);
        // A window shown while the program is busy shows it too.
        HWND other = m_class.Create(&m_paint, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, nullptr, 0,
                                    RECT{600, 300, 700, 400}, u"Busy");
        Settle();
        m_screen.MovePointer(650, 350);
        GdiFlush();
        EXPECT_EQ(m_screen.CursorImage(), watch);
        DestroyWindow(other);
        m_screen.MovePointer(400, 400);
    }
    GdiFlush();
    EXPECT_EQ(m_screen.CursorImage(), arrow) << "the arrow once the wait is over";
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace
}  // namespace qm::test
