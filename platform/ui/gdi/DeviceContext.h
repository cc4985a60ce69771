#pragma once
// Inside the drawing layer: the state behind an HDC. A DC is used by one
// thread at a time, as on Windows.
#include "platform/ui/gdi/DrawingLibraries.h"

#include <memory>
#include <vector>

#include "platform/ui/gdi/GdiObjects.h"

namespace qm::ui {
struct WindowSurface;
}

namespace qm::gdi {

struct DcState {
    HGDIOBJ m_penHandle = nullptr;
    HGDIOBJ m_brushHandle = nullptr;
    HGDIOBJ m_fontHandle = nullptr;
    HGDIOBJ m_bitmapHandle = nullptr;
    ObjectPtr m_pen, m_brush, m_font, m_bitmap;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    COLORREF m_dcBrushColor = RGB(255, 255, 255);
    COLORREF m_dcPenColor = RGB(0, 0, 0);
    int m_bkMode = OPAQUE;
    int m_mapMode = MM_TEXT;
    int m_rop2 = R2_COPYPEN;
    int m_stretchMode = BLACKONWHITE;
    UINT m_textAlign = TA_TOP | TA_LEFT;
    POINT m_position{0, 0};
    POINT m_viewportOrigin{0, 0};
    cairo_region_t* m_clip = nullptr;  // narrowed clip in device coordinates; null: none
};

class DeviceContext {
public:
    enum class Kind { Window, Paint, Memory };

    DeviceContext(Kind kind, HWND hwnd);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    Kind m_kind;
    HWND m_hwnd;
    HDC m_handle = nullptr;
    std::shared_ptr<ui::WindowSurface> m_surface;  // window DCs
    POINT m_origin{0, 0};                          // the window's client origin on the surface
    cairo_region_t* m_visible = nullptr;           // device coordinates; null: the whole target
    DcState m_state;
    std::vector<DcState> m_saved;
    HGDIOBJ m_defaultBitmap = nullptr;  // a memory DC's own 1x1 bitmap, freed with it

    // The surface drawn into: the window's, or the selected bitmap's.
    cairo_surface_t* Target() const;
    // A cairo context on the target, clipped, with the origin at the
    // logical point (0, 0); anti-aliasing off. Destroy it after use.
    cairo_t* Begin() const;
    // The clip in device coordinates (visible area and narrowed clip).
    cairo_region_t* ClipRegion() const;
    POINT DeviceOffset() const {
        return POINT{m_origin.x + m_state.m_viewportOrigin.x, m_origin.y + m_state.m_viewportOrigin.y};
    }

    const Pen& CurrentPen() const;
    const Brush& CurrentBrush() const;
    const Font& CurrentFont() const;
    std::shared_ptr<Bitmap> CurrentBitmap() const;
};

// The DC behind a handle, or null.
DeviceContext* FindDc(HDC hdc);
HDC AddDc(std::unique_ptr<DeviceContext> dc);
bool RemoveDc(HDC hdc);

// Sets a cairo source colour from a COLORREF.
void SetColor(cairo_t* cr, COLORREF color);
// The brush behind a handle (system-colour values too); null when unknown.
const Brush* BrushOf(const ObjectPtr& object);
// The colour a brush paints with on that DC; `ok` false for a null or
// unknown brush.
COLORREF BrushColorOf(HBRUSH brush, HDC hdc, bool& ok);

}  // namespace qm::gdi
