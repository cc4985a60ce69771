// Surfaces of top-level windows: children painting into their part, clipping,
// update regions, background erasing, window DCs and PNG capture.
#include <gtest/gtest.h>

#include "platform/ui/gdi/DrawingLibraries.h"

#include "tests/platform/ui/gdi/DrawingTestSupport.h"

namespace qm::test {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Fills the full client size whatever needs painting; the clipping of the DC decides which pixels
// really change.
void FillClient(HWND hwnd, HDC hdc, COLORREF color) {
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &client, brush);
    DeleteObject(brush);
}

// Paints the whole client area in one colour on WM_PAINT.
Handler Painter(COLORREF color, int* paints = nullptr) {
    // The captures are copies, so the handler can outlive this call, but a counter passed as
    // paints must live as long as the handler does.
    return [color, paints](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        FillClient(hwnd, hdc, color);
        EndPaint(hwnd, &ps);
        if (paints) ++*paints;
        return 0;
    };
}

// WM_PAINT keeps coming while a window has an update region. The loop therefore ends only if each
// handler validates its window, as Painter does through BeginPaint.
void PumpPaints() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(SurfaceTest, ChildrenPaintIntoTheirPartOfTheTopLevelSurfaceClipped) {
    HandlerWindowClass windows;
    Handler parentPaint = Painter(kRed), childPaint = Painter(kBlue), grandPaint = Painter(kBlack);
    HWND parent = windows.Create(&parentPaint, WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{100, 100, 300, 250});
    HWND child = windows.Create(&childPaint, WS_CHILD | WS_VISIBLE, parent, 1, RECT{20, 30, 80, 70});
    // A grandchild reaching out of its parent is cut at the parent's edge.
    HWND grand = windows.Create(&grandPaint, WS_CHILD | WS_VISIBLE, child, 2, RECT{50, 10, 100, 20});
    PumpPaints();
    EXPECT_EQ(gdi::SurfacePixel(parent, 10, 10), kRed);
    EXPECT_EQ(gdi::SurfacePixel(parent, 20, 30), kBlue) << "the child's origin";
    EXPECT_EQ(gdi::SurfacePixel(child, 0, 0), kBlue);
    // The grandchild starts at (50, 10) in the child, which is (70, 40) in the parent. It is 50
    // wide, but the child ends at column 80, so column 75 shows it and column 85 does not.
    EXPECT_EQ(gdi::SurfacePixel(parent, 75, 45), kBlack) << "the grandchild";
    EXPECT_EQ(gdi::SurfacePixel(parent, 85, 45), kRed) << "the grandchild is clipped to its parent";
    EXPECT_EQ(gdi::SurfacePixel(parent, 81, 30), kRed);

    // The parent repainting alone (as with WS_CLIPCHILDREN) leaves the children's pixels.
    SetWindowLongW(parent, GWL_STYLE, GetWindowLongW(parent, GWL_STYLE) | WS_CLIPCHILDREN);
    InvalidateRect(parent, nullptr, TRUE);
    Handler green = Painter(RGB(0, 255, 0));
    // The window was created with the address of parentPaint, so assigning to it changes how the
    // existing window paints.
    parentPaint = green;
    PumpPaints();
    EXPECT_EQ(gdi::SurfacePixel(parent, 10, 10), RGB(0, 255, 0));
    EXPECT_EQ(gdi::SurfacePixel(parent, 21, 31), kBlue);
    // The windows go while the handlers they were given still exist.
    DestroyWindow(grand);
    DestroyWindow(parent);
}

TEST(SurfaceTest, BeginPaintClipsToTheUpdateRegionAndErasesWithTheClassBrush) {
    PaintedWindow window;
    window.Paint([](HDC hdc) { FillClient(WindowFromDC(hdc), hdc, kRed); });
    ASSERT_EQ(window.Pixel(0, 0), kRed);
    RECT part{10, 10, 30, 20};
    RECT clip{};
    HWND hwnd = window.Hwnd();
    InvalidateRect(hwnd, &part, TRUE);
    MSG msg;
    // WM_PAINT for this window is handled here and not dispatched, because the window's own
    // procedure would run the stored function again and fill the part red.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_PAINT && msg.hwnd == hwnd) {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            GetClipBox(hdc, &clip);
            SetPixel(hdc, 5, 5, kBlue);  // outside the update region: clipped away
            EndPaint(hwnd, &ps);
            continue;
        }
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(clip.left, 10);
    EXPECT_EQ(clip.bottom, 20);
    // Invalidating with TRUE makes BeginPaint erase the part with the white class brush, and
    // nothing is drawn over it: 20 columns by 10 rows.
    EXPECT_EQ(window.Count(RECT{0, 0, 200, 150}, kWhite), 20 * 10) << "erased with the class brush inside only";
    EXPECT_EQ(window.Pixel(5, 5), kRed);
}

TEST(SurfaceTest, WindowDcDrawsOutsidePaintAndHiddenWindowsDrawNowhere) {
    PaintedWindow window;
    // Settles the pending paint first, so the pixel set below is not erased by a later one.
    window.Paint([](HDC) {});
    HDC hdc = GetDC(window.Hwnd());
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(WindowFromDC(hdc), window.Hwnd());
    SetPixel(hdc, 3, 4, kBlue);
    EXPECT_EQ(GetPixel(hdc, 3, 4), kBlue);
    EXPECT_EQ(ReleaseDC(window.Hwnd(), hdc), 1);
    EXPECT_EQ(ReleaseDC(window.Hwnd(), hdc), 0) << "released once";
    EXPECT_EQ(window.Pixel(3, 4), kBlue);

    ShowWindow(window.Hwnd(), SW_HIDE);
    hdc = GetDC(window.Hwnd());
    SetPixel(hdc, 6, 6, kBlue);
    ReleaseDC(window.Hwnd(), hdc);
    EXPECT_EQ(window.Pixel(6, 6), kWhite);
    // No DC stands for the whole screen here, although Windows returns one for a null window.
    EXPECT_EQ(GetDC(nullptr), nullptr);
    EXPECT_EQ(window.Pixel(-1, 0), CLR_INVALID);
    // The client area is 200 wide, so column 199 is the last valid one.
    EXPECT_EQ(window.Pixel(200, 0), CLR_INVALID);
}

TEST(SurfaceTest, ResizingKeepsWhatWasDrawnAndCaptureWritesTheWindowWithItsFrame) {
    // The size is that of the client area even with a caption; the frame is added outside it, as
    // the size of the picture shows.
    PaintedWindow window(120, 80, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
    window.Paint([](HDC hdc) {
        FillClient(WindowFromDC(hdc), hdc, kBlue);
        SetBkMode(hdc, TRANSPARENT);
        TextOutW(hdc, 4, 4, u"Capture", 7);
    });
    // ArtifactPath also creates the directory, which must exist before the capture is written.
    const std::string plainPath = ArtifactPath("surface-capture.png");
    ASSERT_TRUE(gdi::CaptureWindowToPng(window.Hwnd(), plainPath.c_str()));
    cairo_surface_t* png = cairo_image_surface_create_from_png(plainPath.c_str());
    // Cairo returns a surface object even when loading fails, so the status has to be checked and
    // not the pointer.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 120 + 8) << "the frame on both sides";
    EXPECT_EQ(cairo_image_surface_get_height(png), 80 + 4 + 18 + 4) << "frame, caption and frame";
    cairo_surface_destroy(png);
    EXPECT_FALSE(gdi::CaptureWindowToPng(window.Hwnd(), "/nonexistent-dir/x.png"));

    window.Paint(nullptr);  // the white class background; nothing drawn on top
    // SWP_NOREDRAW holds back the repaint, so (140, 90), outside the old 120 by 80, shows what the
    // surface itself puts there and not the white class brush.
    SetWindowPos(window.Hwnd(), nullptr, 0, 0, 150, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    EXPECT_EQ(window.Pixel(140, 90), GetSysColor(COLOR_BTNFACE)) << "the new part of the surface";
}

}  // namespace
}  // namespace qm::test
