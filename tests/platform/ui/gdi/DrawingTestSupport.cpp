/*
 * Gives drawing tests a real top-level window and the means to read its pixels back. Paint stores
 * a drawing function and forces an immediate repaint, in which the window procedure finds the
 * object through the window's user data and runs the function between BeginPaint and EndPaint.
 * What was drawn stays on the window's surface, so the counting and bounding-box methods can read
 * it pixel by pixel afterwards. The CountColour functions do the same for a bare window handle.
 */
#include "tests/platform/ui/gdi/DrawingTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>

namespace qm::test {

PaintedWindow::PaintedWindow(int width, int height, DWORD style) {
    static std::atomic<int> next{0};
    // The counter gives each object a window class of its own, so windows can exist side by side
    // and one destructor does not touch another's class.
    std::string name = "QmPaintedWindow" + std::to_string(next++);
    m_className.assign(name.begin(), name.end());
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &Proc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = m_className.c_str();
    RegisterClassExW(&wc);
    m_hwnd = CreateWindowExW(0, m_className.c_str(), u"Drawing", style, 0, 0, width, height, nullptr, nullptr,
                             nullptr, this);
}

PaintedWindow::~PaintedWindow() {
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(m_hwnd);
    UnregisterClassW(m_className.c_str(), nullptr);
}

void PaintedWindow::Paint(DrawFunction draw) {
    m_draw = std::move(draw);
    // RDW_UPDATENOW delivers WM_PAINT before this returns, so callers can read pixels and captured
    // variables at once. The function stays stored and runs again on a later WM_PAINT.
    RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

LRESULT PaintedWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<PaintedWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // With an empty function the message goes to DefWindowProcW, which leaves just the class
    // background.
    if (message == WM_PAINT && self && self->m_draw) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        self->m_draw(hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

int PaintedWindow::Count(const RECT& area, COLORREF color) const {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) count += Pixel(x, y) == color;
    return count;
}

int PaintedWindow::Ink(const RECT& area, COLORREF background) const {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) count += Pixel(x, y) != background;
    return count;
}

RECT PaintedWindow::InkBox(const RECT& area, COLORREF background) const {
    // The box starts inside out so that the first inked pixel sets all four sides: one pixel at
    // (5, 7) gives {5, 7, 6, 8}. Without ink it is returned inverted, with right below left.
    RECT box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (Pixel(x, y) != background) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

int CountColour(HWND hwnd, const RECT& area, COLORREF color, int tolerance) {
    auto near = [&](COLORREF c) {
        return std::abs(GetRValue(c) - GetRValue(color)) <= tolerance &&
               std::abs(GetGValue(c) - GetGValue(color)) <= tolerance &&
               std::abs(GetBValue(c) - GetBValue(color)) <= tolerance;
    };
    int n = 0;
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x) n += near(gdi::SurfacePixel(hwnd, x, y));
    return n;
}

int CountColour(HWND hwnd, COLORREF color, int tolerance) {
    RECT client{};
    GetClientRect(hwnd, &client);
    return CountColour(hwnd, client, color, tolerance);
}

std::string ArtifactPath(const std::string& name) {
    std::filesystem::path dir = QM_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

}  // namespace qm::test
