/*
 * Strokes lines with the DC's pen. Wide pens go to cairo as a geometric stroke, while thin ones
 * are broken into single pixels, sorted into dashes and gaps and filled as unit squares. Both ways
 * take colour and operator from SetPenSource, which maps the SetROP2 mode. Cairo state is saved
 * and restored around the stroke, so a changed operator does not leak into the caller's later
 * drawing.
 */
#include "platform/ui/gdi/PixelPen.h"

#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

namespace qm::gdi {
namespace {

// On and off lengths of the styled cosmetic pens, starting with "on".
std::span<const int> DashPattern(int style) {
    // Entries alternate between on and off, and each list has an even length, so wrapping round
    // goes from a gap back to "on".
    static const int dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6}, dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
        case PS_DASH: return dash;
        case PS_DOT: return dot;
        case PS_DASHDOT: return dashDot;
        case PS_DASHDOTDOT: return dashDotDot;
        default: return {};
    }
}

// The pixels of a segment, the end point left out (Bresenham).
template <class Plot>
void Segment(POINT a, POINT b, Plot&& plot) {
    // `err` weighs the next step in x against the one in y. From (0,0) to (4,2) it plots (0,0),
    // (1,1), (2,1) and (3,2). Equal points plot nothing.
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    while (x != b.x || y != b.y) {
        plot(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
}

}  // namespace

void SetPenSource(const DeviceContext& dc, cairo_t* cr, COLORREF color) {
    switch (dc.m_state.m_rop2) {
        case R2_BLACK: color = 0; break;
        case R2_WHITE: color = RGB(255, 255, 255); break;
        // The difference with white is 255 minus the channel, which inverts it; so R2_NOT swaps
        // the colour for white and shares the operator of R2_XORPEN.
        case R2_NOT: color = RGB(255, 255, 255); [[fallthrough]];
        case R2_XORPEN: cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE); break;
        default: break;
    }
    SetColor(cr, color);
}

void StrokePolyline(const DeviceContext& dc, cairo_t* cr, const POINT* points, int count, bool closed) {
    const Pen& pen = dc.CurrentPen();
    if (pen.m_style == PS_NULL || count < 2) return;
    const COLORREF color = dc.m_state.m_pen == StockObject(DC_PEN) ? dc.m_state.m_dcPenColor : pen.m_color;
    cairo_save(cr);
    if (pen.m_width > 1) {
        // Wide pens are geometric: round ends and joins, centred on the path.
        cairo_set_line_width(cr, pen.m_width);
        // The half pixel below moves integer coordinates to pixel centres.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
        for (int i = 1; i < count; ++i) cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
        if (closed) cairo_close_path(cr);
        SetPenSource(dc, cr, color);
        cairo_stroke(cr);
        cairo_restore(cr);
        return;
    }
    std::span<const int> pattern = DashPattern(pen.m_style);
    std::vector<cairo_rectangle_int_t> on, gaps;
    size_t phase = 0;
    // Pixels left in the current run. `phase` and `left` carry on from segment to segment, so the
    // pattern runs round corners. With PS_DOT, pixels 0 to 2 are on, 3 to 5 are gap, and pixel 6
    // is on again.
    int left = pattern.empty() ? 0 : pattern[0];
    auto plot = [&](int x, int y) {
        if (pattern.empty() || phase % 2 == 0)
            on.push_back({x, y, 1, 1});
        else
            gaps.push_back({x, y, 1, 1});
        if (!pattern.empty() && --left == 0) {
            phase = (phase + 1) % pattern.size();
            left = pattern[phase];
        }
    };
    for (int i = 1; i < count; ++i) Segment(points[i - 1], points[i], plot);
    if (closed) Segment(points[count - 1], points[0], plot);
    auto fill = [&](const std::vector<cairo_rectangle_int_t>& pixels, COLORREF c) {
        if (pixels.empty()) return;
        // All squares go into one path with one fill, so a pixel where the line crosses itself is
        // painted once. That matters to the inverting modes, where a second pass would undo the
        // first.
        for (const auto& p : pixels) cairo_rectangle(cr, p.x, p.y, 1, 1);
        SetPenSource(dc, cr, c);
        cairo_fill(cr);
    };
    fill(on, color);
    if (dc.m_state.m_bkMode == OPAQUE) fill(gaps, dc.m_state.m_bkColor);
    cairo_restore(cr);
}

}  // namespace qm::gdi
