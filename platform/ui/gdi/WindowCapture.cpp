// Painting what is due at once, and writing a window's pixels to PNG.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/Threads.h"
#include "platform/ui/User.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/WindowSurface.h"

namespace qm::gdi {
namespace {

// Paints windows at once and reads their pixels back. PaintTreeNow brings a window and its
// descendants up to date for both RedrawWindow and CaptureWindowToPng. Child windows have no
// pixels of their own: they share the surface of their top-level window, so SurfacePixel and the
// capture first ask where the window lies on it. The capture copies that part into a memory
// bitmap, inside a frame that DrawFrame paints when the window has a caption. SurfacePixel reads
// what is there without painting first.
constexpr int kFrame = 4;     // the classic dialog frame: a raised edge and two pixels of face
constexpr int kCaption = 18;  // caption bar height, its bottom line included

// Handles are collected before any child is painted, because a paint handler may create, destroy
// or reorder windows while the chain is being walked.
std::vector<HWND> Children(HWND hwnd) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// Paints the window and then its children, each in the order the message
// loop would (the first created first).
void PaintTreeNow(HWND hwnd) {
    UpdateWindow(hwnd);
    for (HWND child : Children(hwnd)) PaintTreeNow(child);
}

bool OwnedByCaller(HWND hwnd) { return GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId(); }

// Draws a caption bar with its title and close box, and the frame, around
// the client picture.
void DrawFrame(HDC hdc, int width, int height, HWND hwnd) {
    RECT outer{0, 0, width, height};
    // BF_ADJUST shrinks the rectangle to the inside of the edge, so the fill below does not paint
    // over it.
    DrawEdge(hdc, &outer, EDGE_RAISED, BF_RECT | BF_ADJUST);
    FillRect(hdc, &outer, GetSysColorBrush(COLOR_BTNFACE));
    // For a width of 200 the bar runs from 3 to 197 across and from 3 to 20 down; the client
    // picture starts at 22.
    RECT bar{kFrame - 1, kFrame - 1, width - kFrame + 1, kFrame - 1 + kCaption - 1};
    // A two-colour gradient, a column at a time.
    const COLORREF from = GetSysColor(COLOR_ACTIVECAPTION), to = GetSysColor(COLOR_GRADIENTACTIVECAPTION);
    // Dividing by the last column's index makes that column exactly the end colour. The minimum of
    // 1 avoids dividing by zero in a very narrow window.
    const int span = std::max<LONG>(bar.right - bar.left - 1, 1);
    for (int x = bar.left; x < bar.right; ++x) {
        const int t = x - bar.left;
        auto mix = [&](BYTE a, BYTE b) { return static_cast<BYTE>(a + (b - a) * t / span); };
        HBRUSH brush = CreateSolidBrush(RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                                            mix(GetBValue(from), GetBValue(to))));
        RECT column{x, bar.top, x + 1, bar.bottom};
        FillRect(hdc, &column, brush);
        DeleteObject(brush);
    }
    WCHAR title[256] = {};
    InternalGetWindowText(hwnd, title, 256);
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
    HGDIOBJ old = SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_CAPTIONTEXT));
    // The 20 pixels on the right keep a long title, cut with an ellipsis, clear of the close box.
    RECT text{bar.left + 4, bar.top, bar.right - 20, bar.bottom};
    DrawTextW(hdc, title, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The font must be out of the DC before it is deleted.
    SelectObject(hdc, old);
    DeleteObject(font);
    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_SYSMENU) {
        RECT close{bar.right - 18, bar.top + 2, bar.right - 2, bar.top + 16};
        DrawFrameControl(hdc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    }
}

}  // namespace

COLORREF SurfacePixel(HWND hwnd, int x, int y) {
    std::shared_ptr<ui::WindowSurface> surface;
    RECT onSurface;
    if (!ui::FindWindowSurface(hwnd, surface, onSurface)) return CLR_INVALID;
    // The point is relative to the window: (5, 5) in a child lying at (30, 40) is (35, 45) on the
    // surface.
    const int sx = onSurface.left + x, sy = onSurface.top + y;
    if (x < 0 || y < 0 || sx >= onSurface.right || sy >= onSurface.bottom || sx >= surface->m_width ||
        sy >= surface->m_height)
        return CLR_INVALID;
    // Drawing still pending must reach the memory before it is read directly.
    cairo_surface_flush(surface->m_surface);
    const unsigned char* data = cairo_image_surface_get_data(surface->m_surface);
    uint32_t pixel;
    std::memcpy(&pixel, data + sy * cairo_image_surface_get_stride(surface->m_surface) + sx * 4, sizeof(pixel));
    // The pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x00D4D0C8 gives
    // RGB(212, 208, 200).
    return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

}  // namespace qm::gdi

BOOL RedrawWindow(HWND hwnd, const RECT* update, HRGN, UINT flags) {
    if (!IsWindow(hwnd)) return FALSE;
    // Invalidating comes before painting, so an area marked in this call is painted by it too.
    if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, update, (flags & RDW_ERASE) ? TRUE : FALSE);
    if (flags & RDW_VALIDATE) ValidateRect(hwnd, update);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        if (flags & RDW_NOCHILDREN)
            UpdateWindow(hwnd);
        else
            qm::gdi::PaintTreeNow(hwnd);
    }
    return TRUE;
}

namespace qm::gdi {

BOOL CaptureWindowToPng(HWND hwnd, const char* path) {
    if (!IsWindow(hwnd) || !path) return FALSE;
    // Painting is done only on the window's own thread; from another thread the surface is taken
    // as it stands. The whole tree is painted from the root because it shares one surface.
    if (OwnedByCaller(hwnd)) PaintTreeNow(GetAncestor(hwnd, GA_ROOT));
    std::shared_ptr<ui::WindowSurface> surface;
    RECT part;
    if (!ui::FindWindowSurface(hwnd, surface, part)) return FALSE;
    const int width = part.right - part.left, height = part.bottom - part.top;
    // WS_CAPTION is made of two style bits, and a window with just one of them has no caption,
    // hence the comparison.
    const bool framed = !(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) &&
                        (GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    const int left = framed ? kFrame : 0, top = framed ? kFrame + kCaption : 0;
    // A framed client area of 200 by 100 gives an image of 208 by 126: 4 on each side, 22 above
    // and 4 below.
    const int imageWidth = std::max(width + 2 * left, 1), imageHeight = std::max(height + top + left, 1);

    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, imageWidth, imageHeight);
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (framed) DrawFrame(memory, imageWidth, imageHeight, hwnd);
    DeviceContext* dc = FindDc(memory);
    cairo_t* cr = dc->Begin();
    // The offset puts the window's corner on the surface at (left, top) of the image; the
    // rectangle then keeps its neighbours out.
    cairo_set_source_surface(cr, surface->m_surface, left - part.left, top - part.top);
    cairo_rectangle(cr, left, top, width, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    // The PNG is written while the bitmap is still selected, since the DC's target is what gets
    // saved.
    cairo_status_t status = cairo_surface_write_to_png(dc->Target(), path);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return status == CAIRO_STATUS_SUCCESS ? TRUE : FALSE;
}

}  // namespace qm::gdi
