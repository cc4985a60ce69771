// Lines, shapes, rectangles and pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/PixelPen.h"

namespace qm::gdi {
namespace {

// Runs `draw` with a cairo context on the DC; false for an unknown DC.
template <class Draw>
BOOL WithDc(HDC hdc, Draw&& draw) {
    // The context belongs to this function and is gone when it returns, so `draw` must neither
    // destroy nor keep it. The result says that the DC exists: a `draw` that returns early still
    // gives TRUE.
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    cairo_t* cr = dc->Begin();
    draw(*dc, cr);
    cairo_destroy(cr);
    return TRUE;
}

// Adds to the current path without painting. Empty or reversed boxes add nothing, so callers can
// inset a rectangle freely; cairo itself would accept a negative width and draw it.
void Box(cairo_t* cr, int left, int top, int right, int bottom) {
    if (right > left && bottom > top) cairo_rectangle(cr, left, top, right - left, bottom - top);
}

// The brush colour, false for the null brush.
bool BrushColor(const DeviceContext& dc, const ObjectPtr& object, COLORREF& color) {
    const Brush* brush = BrushOf(object);
    if (!brush || brush->m_null) return false;
    // DC_BRUSH is recognised by identity, since its colour is kept in the DC and not in the brush.
    color = object == StockObject(DC_BRUSH) ? dc.m_state.m_dcBrushColor : brush->m_color;
    return true;
}

// The path is cleared even when the null brush paints nothing. Without that, the interior would
// still be in the path when the outline is stroked or filled. Callers that need the shape again
// must rebuild or copy it.
void FillWithCurrentBrush(const DeviceContext& dc, cairo_t* cr) {
    COLORREF color;
    if (BrushColor(dc, dc.m_state.m_brush, color)) {
        SetColor(cr, color);
        cairo_fill_preserve(cr);
    }
    cairo_new_path(cr);
}

// Lets callers name the corners in either order; after the swap the larger edge is the one outside
// the shape.
void Normalize(int& a, int& b) {
    if (a > b) std::swap(a, b);
}

// Two-colour frame one pixel wide: top and left in `topLeft`, bottom and
// right in `bottomRight`.
void Frame3d(cairo_t* cr, const RECT& r, COLORREF topLeft, COLORREF bottomRight, UINT sides) {
    // The top and left strips stop one pixel short, so the top-right and bottom-left corner pixels
    // take the colour of the bottom and right sides.
    if (r.right <= r.left || r.bottom <= r.top) return;
    SetColor(cr, topLeft);
    if (sides & BF_TOP) Box(cr, r.left, r.top, r.right - 1, r.top + 1);
    if (sides & BF_LEFT) Box(cr, r.left, r.top, r.left + 1, r.bottom - 1);
    cairo_fill(cr);
    SetColor(cr, bottomRight);
    if (sides & BF_BOTTOM) Box(cr, r.left, r.bottom - 1, r.right, r.bottom);
    if (sides & BF_RIGHT) Box(cr, r.right - 1, r.top, r.right, r.bottom);
    cairo_fill(cr);
}

// Moves in just the sides that were drawn, so the next ring lies directly inside them.
void Shrink(RECT& r, UINT sides) {
    if (sides & BF_LEFT) ++r.left;
    if (sides & BF_TOP) ++r.top;
    if (sides & BF_RIGHT) --r.right;
    if (sides & BF_BOTTOM) --r.bottom;
}

}  // namespace

// The DC is needed even to look up a brush, because DC_BRUSH takes its colour from there. A system
// colour works as well: handle 6 is COLOR_WINDOW, 5, plus one. The returned colour means something
// only when `ok` is true.
COLORREF BrushColorOf(HBRUSH brush, HDC hdc, bool& ok) {
    COLORREF color = 0;
    DeviceContext* dc = FindDc(hdc);
    ok = dc && BrushColor(*dc, FindObject(brush), color);
    return color;
}

}  // namespace qm::gdi

using qm::gdi::DeviceContext;

// Draws nothing and so needs no cairo context. `previous` may be null.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    DeviceContext* dc = qm::gdi::FindDc(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = dc->m_state.m_position;
    dc->m_state.m_position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    return qm::gdi::WithDc(hdc, [&](DeviceContext& dc, cairo_t* cr) {
        // The position moves to the end point whatever the pen draws. A thin line from (0,0) to
        // (10,0) covers x 0 to 9; the next LineTo starts at pixel 10, so joined lines paint the
        // shared point once.
        POINT points[2] = {dc.m_state.m_position, POINT{x, y}};
        qm::gdi::StrokePolyline(dc, cr, points, 2, false);
        dc.m_state.m_position = points[1];
    });
}

// Neither uses nor moves the current position, unlike LineTo.
BOOL Polyline(HDC hdc, const POINT* points, int count) {
    if (!points || count < 2) return FALSE;
    return qm::gdi::WithDc(hdc,
                           [&](DeviceContext& dc, cairo_t* cr) { qm::gdi::StrokePolyline(dc, cr, points, count, false); });
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    if (!points || count < 2) return FALSE;
    return qm::gdi::WithDc(hdc, [&](DeviceContext& dc, cairo_t* cr) {
        // The interior through the pixel centres, alternate filling, then the outline.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
        for (int i = 1; i < count; ++i) cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
        cairo_close_path(cr);
        // Filling comes first so that the outline lies on top. It also empties the path, which
        // StrokePolyline then builds anew from the points.
        qm::gdi::FillWithCurrentBrush(dc, cr);
        qm::gdi::StrokePolyline(dc, cr, points, count, true);
    });
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    qm::gdi::Normalize(left, right);
    qm::gdi::Normalize(top, bottom);
    return qm::gdi::WithDc(hdc, [&](DeviceContext& dc, cairo_t* cr) {
        const qm::gdi::Pen& pen = dc.CurrentPen();
        if (pen.m_style == PS_NULL) {
            // Without a pen the filled area is one pixel smaller, as on Windows.
            qm::gdi::Box(cr, left, top, right - 1, bottom - 1);
            qm::gdi::FillWithCurrentBrush(dc, cr);
            return;
        }
        const int w = pen.m_width;
        // The interior starts inside the outline, so the two do not paint the same pixels and an
        // inverting pen does not act on the fresh fill. If the pen is wider than half the shape,
        // Box adds nothing.
        qm::gdi::Box(cr, left + w, top + w, right - w, bottom - w);
        qm::gdi::FillWithCurrentBrush(dc, cr);
        if (w == 1) {
            // The corners are the last pixels inside the edges: for 0..10 the outline runs on 0
            // and 9 and the interior fills 1 to 8. Going through StrokePolyline gives thin pens
            // their dashes.
            POINT corners[4] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
            qm::gdi::StrokePolyline(dc, cr, corners, 4, true);
            return;
        }
        qm::gdi::Box(cr, left, top, right, top + w);
        qm::gdi::Box(cr, left, bottom - w, right, bottom);
        // The side strips leave out the rows of the top and bottom ones. With edges 0..20 and
        // width 3, the sides cover rows 3 to 16. One fill paints all four.
        qm::gdi::Box(cr, left, top + w, left + w, bottom - w);
        qm::gdi::Box(cr, right - w, top + w, right, bottom - w);
        qm::gdi::SetPenSource(dc, cr, pen.m_color);
        cairo_fill(cr);
    });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    qm::gdi::Normalize(left, right);
    qm::gdi::Normalize(top, bottom);
    // At a width or height of 1 the radius would be 0, and scaling by zero puts a cairo context
    // into an error state.
    if (right - left < 2 || bottom - top < 2) return TRUE;
    return qm::gdi::WithDc(hdc, [&](DeviceContext& dc, cairo_t* cr) {
        const qm::gdi::Pen& pen = dc.CurrentPen();
        // Half a pixel is taken off each side so that a one-pixel stroke stays inside: for 0..10
        // the radius is 4.5 around 5, the path runs from 0.5 to 9.5, and the stroke covers 0 to
        // 10.
        const double rx = (right - left - 1) / 2.0, ry = (bottom - top - 1) / 2.0;
        auto path = [&] {
            // A unit circle is scaled into the ellipse. The restore undoes the scaling but not the
            // path, which cairo keeps outside the saved state; stroking with the scale in force
            // would distort the line width.
            cairo_save(cr);
            cairo_translate(cr, (left + right) / 2.0, (top + bottom) / 2.0);
            cairo_scale(cr, rx, ry);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
        };
        path();
        qm::gdi::FillWithCurrentBrush(dc, cr);
        if (pen.m_style == PS_NULL) return;
        // Built a second time because the fill has emptied the path.
        path();
        cairo_set_line_width(cr, pen.m_width);
        qm::gdi::SetPenSource(dc, cr, pen.m_color);
        cairo_stroke(cr);
    });
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    qm::gdi::Normalize(left, right);
    qm::gdi::Normalize(top, bottom);
    return qm::gdi::WithDc(hdc, [&](DeviceContext& dc, cairo_t* cr) {
        const qm::gdi::Pen& pen = dc.CurrentPen();
        // `width` and `height` are the full axes of the corner ellipse, so they are halved, and
        // held to half the shape so that opposite corners do not overlap.
        const double rx = std::min(width / 2.0, (right - left) / 2.0), ry = std::min(height / 2.0, (bottom - top) / 2.0);
        const double l = left + 0.5, t = top + 0.5, r = right - 0.5, b = bottom - 0.5;
        auto corner = [&](double cx, double cy, double from) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            // The small lower limit avoids a zero scale when the caller asks for square corners.
            cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
            cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
            cairo_restore(cr);
        };
        // Clockwise from the top right, since cairo's angles grow clockwise with y pointing down
        // and -M_PI / 2 is up. Each arc is joined to the one before by a straight line, which
        // makes the sides.
        corner(r - rx, t + ry, -M_PI / 2);
        corner(r - rx, b - ry, 0);
        corner(l + rx, b - ry, M_PI / 2);
        corner(l + rx, t + ry, M_PI);
        cairo_close_path(cr);
        // Kept for the outline, as the fill empties the path. The copy is ours to destroy.
        cairo_path_t* saved = cairo_copy_path(cr);
        qm::gdi::FillWithCurrentBrush(dc, cr);
        if (pen.m_style != PS_NULL) {
            cairo_append_path(cr, saved);
            cairo_set_line_width(cr, pen.m_width);
            qm::gdi::SetPenSource(dc, cr, pen.m_color);
            cairo_stroke(cr);
        }
        cairo_path_destroy(saved);
    });
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (!rect) return 0;
    bool ok;
    // The brush is resolved before any context is made, so a null brush or unknown DC gives 0 and
    // paints nothing. An empty rectangle is no failure: it paints nothing and gives 1.
    const COLORREF color = qm::gdi::BrushColorOf(brush, hdc, ok);
    if (!ok) return 0;
    return qm::gdi::WithDc(hdc, [&](DeviceContext&, cairo_t* cr) {
        qm::gdi::Box(cr, rect->left, rect->top, rect->right, rect->bottom);
        qm::gdi::SetColor(cr, color);
        cairo_fill(cr);
    });
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (!rect) return 0;
    bool ok;
    const COLORREF color = qm::gdi::BrushColorOf(brush, hdc, ok);
    if (!ok) return 0;
    return qm::gdi::WithDc(hdc, [&](DeviceContext&, cairo_t* cr) {
        // The same colour on all sides makes a plain frame one pixel wide, lying inside the
        // rectangle.
        qm::gdi::Frame3d(cr, *rect, color, color, BF_RECT);
    });
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    if (!rect) return FALSE;
    return qm::gdi::WithDc(hdc, [&](DeviceContext&, cairo_t* cr) {
        qm::gdi::Box(cr, rect->left, rect->top, rect->right, rect->bottom);
        // The difference with white turns a channel of 0x30 into 0xCF, and a second call turns it
        // back.
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    });
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    return qm::gdi::WithDc(hdc, [&](DeviceContext& dc, cairo_t* cr) {
        // A negative size reaches back from the start: x = 10 with width -4 covers 6 to 9.
        int l = x, r = x + width, t = y, b = y + height;
        qm::gdi::Normalize(l, r);
        qm::gdi::Normalize(t, b);
        qm::gdi::Box(cr, l, t, r, b);
        COLORREF color = 0;
        switch (rop) {
            case BLACKNESS: break;
            case WHITENESS: color = RGB(255, 255, 255); break;
            case DSTINVERT:
                color = RGB(255, 255, 255);
                cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
                break;
            case PATINVERT:
                // With a null brush nothing is painted, yet the call still reports TRUE. The path
                // left behind goes away with the context.
                if (!qm::gdi::BrushColor(dc, dc.m_state.m_brush, color)) return;
                cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
                break;
            // PATCOPY is handled here: the brush colour replaces the destination.
            default:
                if (!qm::gdi::BrushColor(dc, dc.m_state.m_brush, color)) return;
                break;
        }
        qm::gdi::SetColor(cr, color);
        cairo_fill(cr);
    });
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    BOOL done = qm::gdi::WithDc(hdc, [&](DeviceContext&, cairo_t* cr) {
        cairo_rectangle(cr, x, y, 1, 1);
        qm::gdi::SetColor(cr, color);
        cairo_fill(cr);
    });
    // Masking off the top byte keeps a successful result from ever equalling CLR_INVALID.
    return done ? (color & 0xFFFFFF) : CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DeviceContext* dc = qm::gdi::FindDc(hdc);
    if (!dc) return CLR_INVALID;
    // Cairo contexts are not involved here, so the step from DC coordinates to those of the
    // surface is done by hand.
    const POINT offset = dc->DeviceOffset();
    const int dx = x + offset.x, dy = y + offset.y;
    cairo_region_t* region = dc->ClipRegion();
    // Tested before the pixel is read, because dx and dy index the memory directly. The region is
    // the caller's to destroy, on both outcomes.
    const bool inside = cairo_region_contains_point(region, dx, dy);
    cairo_region_destroy(region);
    if (!inside) return CLR_INVALID;
    cairo_surface_t* target = dc->Target();
    // Finishes pending drawing, so that the memory holds what was drawn last.
    cairo_surface_flush(target);
    const unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    uint32_t pixel;
    std::memcpy(&pixel, data + dy * stride + dx * 4, sizeof(pixel));
    // The word has red in bits 16 to 23 and COLORREF has it lowest: 0x00112233 comes back as
    // 0x00332211.
    return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
    if (!rect) return FALSE;
    return qm::gdi::WithDc(hdc, [&](DeviceContext&, cairo_t* cr) {
        // Works from outside to inside on a copy: outer ring, shrink, inner ring, shrink, then the
        // middle. For EDGE_RAISED with BF_RECT on {0,0,10,10}, the rings leave {2,2,8,8}.
        RECT r = *rect;
        const UINT sides = flags & BF_RECT;
        if (flags & BF_FLAT || flags & BF_MONO) {
            const COLORREF c = GetSysColor((flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
            // The comma keeps Shrink under the `if`: the rectangle must not move in when no outer
            // ring was drawn.
            if (edge & BDR_OUTER) qm::gdi::Frame3d(cr, r, c, c, sides), qm::gdi::Shrink(r, sides);
            if (edge & BDR_INNER) {
                const COLORREF face = GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
                qm::gdi::Frame3d(cr, r, face, face, sides);
                qm::gdi::Shrink(r, sides);
            }
        } else {
            // Soft edges (push buttons) swap the top-left colours of the two rings.
            const bool soft = (flags & BF_SOFT) != 0;
            // If both outer bits are set, the raised form wins; the inner ring is chosen the same
            // way.
            if (edge & BDR_RAISEDOUTER)
                qm::gdi::Frame3d(cr, r, GetSysColor(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW),
                                 sides);
            else if (edge & BDR_SUNKENOUTER)
                qm::gdi::Frame3d(cr, r, GetSysColor(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT),
                                 sides);
            // One shrink serves both the raised and the sunken form.
            if (edge & BDR_OUTER) qm::gdi::Shrink(r, sides);
            if (edge & BDR_RAISEDINNER)
                qm::gdi::Frame3d(cr, r, GetSysColor(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW),
                                 sides);
            else if (edge & BDR_SUNKENINNER)
                qm::gdi::Frame3d(cr, r, GetSysColor(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT),
                                 sides);
            if (edge & BDR_INNER) qm::gdi::Shrink(r, sides);
        }
        if (flags & BF_MIDDLE) {
            // Fills what the rings have left over, so it cannot cover them.
            qm::gdi::Box(cr, r.left, r.top, r.right, r.bottom);
            qm::gdi::SetColor(cr, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
            cairo_fill(cr);
        }
        // Hands the remaining interior to the caller, who can place content there without knowing
        // how thick the edge was.
        if (flags & BF_ADJUST) *rect = r;
    });
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    if (!rect) return FALSE;
    return qm::gdi::WithDc(hdc, [&](DeviceContext&, cairo_t* cr) {
        // Every other pixel of the frame, inverted, so drawing it twice removes it.
        const RECT& r = *rect;
        auto dot = [&](int x, int y) {
            // Counted from the rectangle's own corner, so a second call with the same rectangle
            // hits the same pixels wherever it lies.
            if ((x - r.left + y - r.top) % 2 == 0) qm::gdi::Box(cr, x, y, x + 1, y + 1);
        };
        for (int x = r.left; x < r.right; ++x) dot(x, r.top), dot(x, r.bottom - 1);
        // Leaves out the first and last rows, already covered above.
        for (int y = r.top + 1; y < r.bottom - 1; ++y) dot(r.left, y), dot(r.right - 1, y);
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // One fill for all dots, so a dot added twice, as in a frame one pixel wide, is still
        // inverted once.
        cairo_fill(cr);
    });
}
