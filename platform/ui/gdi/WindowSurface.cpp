// Top-level surfaces and the window DCs on them.
#include "platform/ui/gdi/WindowSurface.h"

#include <algorithm>

#include "platform/ui/DrawingHooks.h"
#include "platform/ui/User.h"
#include "platform/ui/UserState.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

namespace qm::ui {
namespace {

cairo_rectangle_int_t Box(const RECT& r) {
    return cairo_rectangle_int_t{r.left, r.top, std::max(0, static_cast<int>(r.right - r.left)),
                                 std::max(0, static_cast<int>(r.bottom - r.top))};
}

RECT Offset(const RECT& r, POINT by) { return RECT{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// Under the lock: the top-level window of `window`.
WindowObject* TopOf(UserState& state, WindowObject* window) {
    while (window && window->m_parent) window = state.Windows().Find(window->m_parent);
    return window;
}

// Under the lock: the surface of a top-level window, made or resized to its size.
std::shared_ptr<WindowSurface> SurfaceOf(WindowObject& top) {
    const int width = std::max<LONG>(Width(top.m_rect), 1), height = std::max<LONG>(Height(top.m_rect), 1);
    auto& surface = top.m_surface;
    if (surface && surface->m_width == width && surface->m_height == height) return surface;
    auto made = std::make_shared<WindowSurface>(width, height);
    if (surface) {  // keep what was drawn until it is painted again
        cairo_t* cr = cairo_create(made->m_surface);
        cairo_set_source_surface(cr, surface->m_surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    surface = made;
    return surface;
}

// Under the lock: subtracts the visible windows in `list` before `stop`
// (or all of them) from `region`; `origin` is their parent's client origin.
void SubtractWindows(UserState& state, cairo_region_t* region, const std::vector<HWND>& list, HWND stop,
                     POINT origin) {
    for (HWND hwnd : list) {
        if (hwnd == stop) break;
        WindowObject* w = state.Windows().Find(hwnd);
        if (!w || !(w->m_style & WS_VISIBLE)) continue;
        cairo_rectangle_int_t box = Box(Offset(w->m_rect, origin));
        cairo_region_subtract_rectangle(region, &box);
    }
}

// Under the lock: leaves out of `region` what the window's visible children
// show. A see-through child (a group box) shows its parent wherever no child
// above it covers: the parent paints there, also over a child below it, which
// the group box clips. A parent with WS_CLIPCHILDREN leaves out every child.
void SubtractChildren(UserState& state, cairo_region_t* region, const WindowObject& window, POINT origin) {
    if (window.m_style & WS_CLIPCHILDREN) {
        SubtractWindows(state, region, window.m_children, nullptr, origin);
        return;
    }
    cairo_region_t* covered = cairo_region_create();
    for (auto it = window.m_children.rbegin(); it != window.m_children.rend(); ++it) {  // bottom first
        WindowObject* w = state.Windows().Find(*it);
        if (!w || !(w->m_style & WS_VISIBLE)) continue;
        cairo_rectangle_int_t box = Box(Offset(w->m_rect, origin));
        if (w->m_seeThrough)
            cairo_region_subtract_rectangle(covered, &box);
        else
            cairo_region_union_rectangle(covered, &box);
    }
    cairo_region_subtract(region, covered);
    cairo_region_destroy(covered);
}

}  // namespace

WindowSurface::WindowSurface(int width, int height)
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), m_width(width), m_height(height) {
    // A new surface starts as the classic face colour rather than black.
    cairo_t* cr = cairo_create(m_surface);
    gdi::SetColor(cr, GetSysColor(COLOR_BTNFACE));
    cairo_paint(cr);
    cairo_destroy(cr);
}

WindowSurface::~WindowSurface() { cairo_surface_destroy(m_surface); }

bool PlaceWindowDc(HWND hwnd, const RECT* clip, DcPlacement& placement) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* window = state.Find(hwnd);
    if (!window) return false;
    WindowObject* top = TopOf(state, window);
    if (!top) return false;
    placement.m_surface = SurfaceOf(*top);
    const POINT topOrigin = state.ClientOrigin(*top);
    const POINT origin = state.ClientOrigin(*window);
    placement.m_origin = POINT{origin.x - topOrigin.x, origin.y - topOrigin.y};

    const RECT client{0, 0, Width(window->m_rect), Height(window->m_rect)};
    cairo_rectangle_int_t box = Box(Offset(client, placement.m_origin));
    cairo_region_t* region = cairo_region_create_rectangle(&box);
    if (!state.IsVisible(*window)) {
        cairo_region_destroy(region);
        region = cairo_region_create();  // a hidden window draws nowhere
    }
    if (clip) {
        cairo_rectangle_int_t c = Box(Offset(*clip, placement.m_origin));
        cairo_region_intersect_rectangle(region, &c);
    }
    SubtractChildren(state, region, *window, placement.m_origin);
    // Up the tree: each ancestor's client area bounds it; a window with
    // WS_CLIPSIBLINGS leaves out the siblings above it.
    for (WindowObject* w = window; w->m_parent;) {
        WindowObject* parent = state.Windows().Find(w->m_parent);
        if (!parent) break;
        const POINT p = state.ClientOrigin(*parent);
        const POINT parentOrigin{p.x - topOrigin.x, p.y - topOrigin.y};
        cairo_rectangle_int_t parentBox =
            Box(Offset(RECT{0, 0, Width(parent->m_rect), Height(parent->m_rect)}, parentOrigin));
        cairo_region_intersect_rectangle(region, &parentBox);
        if (w->m_style & WS_CLIPSIBLINGS) SubtractWindows(state, region, parent->m_children, w->m_handle, parentOrigin);
        w = parent;
    }
    cairo_rectangle_int_t whole{0, 0, placement.m_surface->m_width, placement.m_surface->m_height};
    cairo_region_intersect_rectangle(region, &whole);
    placement.m_visible = region;
    return true;
}

bool FindWindowSurface(HWND hwnd, std::shared_ptr<WindowSurface>& surface, RECT& onSurface) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* window = state.Find(hwnd);
    WindowObject* top = TopOf(state, window);
    if (!top) return false;
    surface = SurfaceOf(*top);
    const POINT topOrigin = state.ClientOrigin(*top);
    const POINT origin = state.ClientOrigin(*window);
    onSurface = Offset(RECT{0, 0, Width(window->m_rect), Height(window->m_rect)},
                       POINT{origin.x - topOrigin.x, origin.y - topOrigin.y});
    return true;
}

namespace {

HDC MakeWindowDc(HWND hwnd, const RECT* clip, gdi::DeviceContext::Kind kind) {
    DcPlacement placement;
    if (!PlaceWindowDc(hwnd, clip, placement)) return nullptr;
    auto dc = std::make_unique<gdi::DeviceContext>(kind, hwnd);
    dc->m_surface = std::move(placement.m_surface);
    dc->m_origin = placement.m_origin;
    dc->m_visible = placement.m_visible;
    return gdi::AddDc(std::move(dc));
}

// What a window DC drew goes to the screen when the DC is let go.
void PresentDc(const gdi::DeviceContext& dc) {
    if (!dc.m_surface || !dc.m_visible || cairo_region_is_empty(dc.m_visible) || !display::IsReal()) return;
    cairo_rectangle_int_t box;
    cairo_region_get_extents(dc.m_visible, &box);
    display::Present(GetAncestor(dc.m_hwnd, GA_ROOT), dc.m_surface->m_surface,
                     RECT{box.x, box.y, box.x + box.width, box.y + box.height});
}

}  // namespace

HDC CreatePaintDc(HWND hwnd, const RECT& update) {
    return MakeWindowDc(hwnd, &update, gdi::DeviceContext::Kind::Paint);
}

void ReleasePaintDc(HDC hdc) {
    gdi::DeviceContext* dc = gdi::FindDc(hdc);
    if (!dc || dc->m_kind != gdi::DeviceContext::Kind::Paint) return;
    PresentDc(*dc);
    gdi::RemoveDc(hdc);
}

bool EraseBackground(HWND hwnd, HDC hdc) {
    HBRUSH brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND));
    if (!brush) return false;
    RECT client;
    if (!GetClientRect(hwnd, &client)) return false;
    FillRect(hdc, &client, brush);
    return true;
}

HBRUSH DefaultControlColor(UINT message, HDC hdc) {
    const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
    return GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE);
}

}  // namespace qm::ui

HDC GetDC(HWND hwnd) {
    if (!hwnd) return nullptr;  // there is no screen to draw on
    return qm::ui::MakeWindowDc(hwnd, nullptr, qm::gdi::DeviceContext::Kind::Window);
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND, HDC hdc) {
    qm::gdi::DeviceContext* dc = qm::gdi::FindDc(hdc);
    if (!dc || dc->m_kind != qm::gdi::DeviceContext::Kind::Window) return 0;
    qm::ui::PresentDc(*dc);
    qm::gdi::RemoveDc(hdc);
    return 1;
}

BOOL GdiFlush() {
    qm::ui::display::Flush();
    return TRUE;
}

HWND WindowFromDC(HDC hdc) {
    qm::gdi::DeviceContext* dc = qm::gdi::FindDc(hdc);
    return dc ? dc->m_hwnd : nullptr;
}
