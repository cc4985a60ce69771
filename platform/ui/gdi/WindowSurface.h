#pragma once
// Inside the drawing layer: the surface of a top-level window, and where a
// window's DC lies on it.
#include "platform/ui/gdi/DrawingLibraries.h"

#include <memory>
#include <mutex>

#include "platform/ui/UiTypes.h"

namespace qm::ui {

struct WindowSurface {
    WindowSurface(int width, int height);
    ~WindowSurface();
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

    cairo_surface_t* m_surface;  // RGB24
    int m_width;
    int m_height;
};

struct DcPlacement {
    std::shared_ptr<WindowSurface> m_surface;
    POINT m_origin{0, 0};               // the window's client origin on the surface
    cairo_region_t* m_visible = nullptr;  // owned by the caller
};

// The surface of the window's top-level window (made or resized to fit) and
// the window's visible part of it, narrowed to `clip` (client coordinates)
// when given. False when the window does not exist.
bool PlaceWindowDc(HWND hwnd, const RECT* clip, DcPlacement& placement);

// The window's top-level surface and its client rectangle on it, without
// making one; false when the window has no surface yet.
bool FindWindowSurface(HWND hwnd, std::shared_ptr<WindowSurface>& surface, RECT& onSurface);

}  // namespace qm::ui
