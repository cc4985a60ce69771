// The classic marks every control shares: check boxes, radio buttons, push
// button faces, scroll arrows and the caption's close box.
#include <cmath>

#include "platform/ui/gdi/Gdi.h"

namespace {

// Draws the classic control marks in system colours through the public GDI calls; DrawFrameControl
// picks the helper from the type and the low bits of the state. Check boxes and radio buttons have
// a fixed size and are centred in the rectangle. Scroll and caption buttons draw a face first,
// which may shrink the working rectangle, and then fit the mark into what is left. The caller's
// rectangle is not changed, because faces work on a copy. Brushes and pens created here are
// deleted before the function that made them returns.
void Fill(HDC hdc, int left, int top, int right, int bottom, COLORREF color) {
    RECT r{left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
}

// Draws the pixels of a small picture given as rows of '#' at (x, y).
void Pattern(HDC hdc, int x, int y, const char* const* rows, int count, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    for (int row = 0; row < count; ++row)
        for (int col = 0; rows[row][col]; ++col)
            if (rows[row][col] == '#') {
                RECT r{x + col, y + row, x + col + 1, y + row + 1};
                FillRect(hdc, &r, brush);
            }
    DeleteObject(brush);
}

// The box is 13 pixels whatever the rectangle's size: in one 21 wide it starts 4 pixels in, at (21
// - 13) / 2.
void CheckBox(HDC hdc, const RECT& rect, UINT state) {
    const int size = 13;
    const int x = rect.left + (rect.right - rect.left - size) / 2, y = rect.top + (rect.bottom - rect.top - size) / 2;
    RECT box{x, y, x + size, y + size};
    if (state & DFCS_FLAT)
        FrameRect(hdc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
    else
        DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT);
    const bool grey = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
    // The field starts two pixels in, past the sunken edge, and is 9 x 9.
    Fill(hdc, x + 2, y + 2, x + size - 2, y + size - 2, GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    if (state & DFCS_CHECKED) {
        static const char* const kCheck[] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
        // The 7 x 7 mark starts one pixel inside the field, so a rim of background stays around
        // it.
        Pattern(hdc, x + 3, y + 3, kCheck, 7, GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    }
}

void RadioButton(HDC hdc, const RECT& rect, UINT state) {
    const int size = 12;
    const int x = rect.left + (rect.right - rect.left - size) / 2, y = rect.top + (rect.bottom - rect.top - size) / 2;
    const bool grey = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
    // Rings by the distance of each pixel's centre; the upper-left half darker.
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            // Pixel centres lie at half coordinates, so the circle is symmetric about 6.0: px 5
            // and px 6 are both 0.5 away. The dot (d < 2.0) is a 4 x 4 square without its corners,
            // whose centres are 2.12 away.
            const double d = std::hypot(px + 0.5 - size / 2.0, py + 0.5 - size / 2.0);
            const bool upperLeft = px + py < size - 1;
            COLORREF color;
            // Corner pixels are skipped, so what was there before shows around the circle.
            if (d >= 6.0) continue;
            if (d >= 5.0)
                color = GetSysColor(upperLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
            else if (d >= 4.0)
                color = GetSysColor(upperLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT);
            else if ((state & DFCS_CHECKED) && d < 2.0)
                color = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
            else
                color = GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW);
            SetPixel(hdc, x + px, y + py, color);
        }
}

// A filled triangle pointing in a direction, centred in the rectangle.
void Arrow(HDC hdc, const RECT& r, UINT direction, COLORREF color) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Rows as many as a third of the width it spreads across (7 x 4 in a
    // 13-pixel face), as far as the depth has room: a flat combo button
    // keeps a full arrow.
    const bool vertical = direction == DFCS_SCROLLUP || direction == DFCS_SCROLLDOWN;
    const int across = vertical ? w : h, depth = vertical ? h : w;
    // In a 13 x 13 area this is min(14 / 3, 13 / 2) = 4. The lower limit of 2 keeps a triangle
    // visible in a tiny area.
    const int half = std::max(2, std::min((across + 1) / 3, depth / 2));
    const int cx = r.left + w / 2, cy = r.top + h / 2;
    HBRUSH brush = CreateSolidBrush(color);
    // Line i is 2 * i + 1 pixels long and one thick, as FillRect leaves out the right and bottom
    // edge. Pointing up with half 4 and cy 6, the tip is at y 4 and the base at y 7.
    for (int i = 0; i < half; ++i) {
        RECT line;
        switch (direction) {
            case DFCS_SCROLLUP: line = {cx - i, cy - half / 2 + i, cx + i + 1, cy - half / 2 + i + 1}; break;
            case DFCS_SCROLLDOWN: line = {cx - i, cy + half / 2 - i, cx + i + 1, cy + half / 2 - i + 1}; break;
            case DFCS_SCROLLLEFT: line = {cx - half / 2 + i, cy - i, cx - half / 2 + i + 1, cy + i + 1}; break;
            default: line = {cx + half / 2 - i, cy - i, cx + half / 2 - i + 1, cy + i + 1}; break;
        }
        FillRect(hdc, &line, brush);
    }
    DeleteObject(brush);
}

// r is also a result: BF_ADJUST shrinks it to the inside of the edge, so a mark fitted to it stays
// clear of the edge. A flat face has no edge and leaves r alone.
void ButtonFace(HDC hdc, RECT& r, UINT state) {
    if (state & DFCS_FLAT) {
        FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    DrawEdge(hdc, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
}

}  // namespace

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state) {
    if (!rect) return FALSE;
    switch (type) {
        case DFC_BUTTON:
            // Flags such as DFCS_PUSHED lie above the low byte, so masking them off keeps the kind
            // readable in any state. Kinds other than push and radio are drawn as check boxes.
            if ((state & 0xFF) == DFCS_BUTTONPUSH) {
                RECT r = *rect;
                ButtonFace(hdc, r, state);
            } else if ((state & 0x0F) == DFCS_BUTTONRADIO) {
                RadioButton(hdc, *rect, state);
            } else {
                CheckBox(hdc, *rect, state);
            }
            return TRUE;
        case DFC_SCROLL: {
            RECT r = *rect;
            ButtonFace(hdc, r, state);
            if (state & DFCS_PUSHED) OffsetRect(&r, 1, 1);
            const COLORREF color = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
            // The highlight copy must come first: the grey arrow then covers all but its
            // lower-right rim, which gives the etched look.
            if (state & DFCS_INACTIVE) {
                RECT shadow = r;
                OffsetRect(&shadow, 1, 1);
                Arrow(hdc, shadow, state & 0x0F, GetSysColor(COLOR_BTNHIGHLIGHT));
            }
            Arrow(hdc, r, state & 0x0F, color);
            return TRUE;
        }
        case DFC_CAPTION: {
            RECT r = *rect;
            ButtonFace(hdc, r, state);
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
            HGDIOBJ old = SelectObject(hdc, pen);
            // Four less than the shorter side: a 12 x 10 face gets a cross of size 6.
            const int size = std::min(r.right - r.left, r.bottom - r.top) - 4;
            const int x = r.left + (r.right - r.left - size) / 2, y = r.top + (r.bottom - r.top - size) / 2;
            // LineTo leaves out its end point, so both strokes span x to x + size - 1. The second
            // pass, one pixel to the right, makes them two pixels wide.
            for (int d = 0; d < 2; ++d) {
                MoveToEx(hdc, x + d, y, nullptr);
                LineTo(hdc, x + size + d, y + size);
                MoveToEx(hdc, x + size - 1 + d, y, nullptr);
                LineTo(hdc, x - 1 + d, y + size);
            }
            // The old pen goes back first, so the DC is not left with a deleted pen selected.
            SelectObject(hdc, old);
            DeleteObject(pen);
            return TRUE;
        }
        default: return FALSE;
    }
}
