/*
 * Paints the pieces that controls are put together from, straight into the caller's device context
 * and mostly in system colours. The border and face functions take their rectangle by value and
 * return what is left inside, so a caller works from the outside in. ScrollBar and GroupFrame are
 * built from the smaller functions. Pens and brushes created here are deleted before the function
 * returns, while system colour brushes are borrowed and must not be deleted.
 */
#include "platform/ui/controls/ClassicLook.h"

#include <algorithm>

#include "platform/ui/Focus.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ControlSupport.h"

namespace qm::ui::look {

// The previous font is kept so that the destructor can put it back. A font should not be deleted
// while a DC still holds it, so the scope has to end before its owner deletes it.
FontScope::FontScope(HDC dc, HFONT font)
    : m_dc(dc), m_old(SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT))) {}

FontScope::~FontScope() {
    // A null m_old means the selection failed, so there is nothing to restore.
    if (m_old) SelectObject(m_dc, m_old);
}

void Fill(HDC dc, const RECT& r, int sysColor) { FillRect(dc, &r, GetSysColorBrush(sysColor)); }

void Line(HDC dc, int x1, int y1, int x2, int y2, int sysColor) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(sysColor));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    // The old pen goes back first, because a pen still selected into a DC cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void FillColor(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

RECT FieldBorder(HWND hwnd, HDC dc, RECT r) {
    switch (FieldInset(hwnd)) {
        // BF_ADJUST shrinks r past the edge just drawn. FrameRect leaves r alone, so the plain
        // frame below shrinks it by hand.
        case 2: DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST); break;
        case 1:
            FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&r, -1, -1);
            break;
        default: break;
    }
    return r;
}

RECT PushFace(HDC dc, RECT r, bool pushed, bool isDefault) {
    if (isDefault) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (pushed && isDefault) {
        // The classic pressed default button: a flat shadow frame.
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        // Two frames of one pixel take as much room as the soft edge. A face of 0,0,75,23 becomes
        // 1,1,74,22 and then 2,2,73,21, and the push offset at the end makes it 3,3,74,22.
        InflateRect(&r, -1, -1);
        Fill(dc, r, COLOR_BTNFACE);
    } else if (pushed) {
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_SOFT | BF_ADJUST);
    } else {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT | BF_ADJUST);
    }
    if (pushed) OffsetRect(&r, 1, 1);
    return r;
}

void Label(HDC dc, const std::u16string& text, RECT r, UINT format, bool enabled) {
    if (text.empty()) return;
    if (enabled) {
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
        return;
    }
    // Embossed: a highlight one pixel down-right under the grey text.
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF colour = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT shadow = r;
    OffsetRect(&shadow, 1, 1);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shadow, format);
    // The grey text goes on second, so that it covers the highlight where the two overlap.
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    SetTextColor(dc, colour);
    SetBkMode(dc, mode);
}

SIZE TextSize(HDC dc, const std::u16string& text, UINT format) {
    RECT r{0, 0, 0, 0};
    if (text.empty()) return SIZE{0, 0};
    // DT_CALCRECT measures without drawing. DT_NOPREFIX is the one caller flag kept, because it
    // changes the width: without it the ampersand in "&File" is not counted.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, (format & DT_NOPREFIX) | DT_SINGLELINE | DT_CALCRECT);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// DrawFocusRect inverts pixels, so drawing the same rectangle twice removes it again.
void FocusFrame(HDC dc, RECT r) { DrawFocusRect(dc, &r); }

void ArrowButton(HDC dc, RECT r, UINT direction, bool pushed, bool enabled) {
    DrawFrameControl(dc, &r, DFC_SCROLL, direction | (pushed ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
}

// Half the length is the limit, so the two arrows cannot overlap on a short bar: with a 17 pixel
// metric, a bar 20 long gets two arrows of 10.
LONG ScrollArrowLength(LONG length) { return std::min<LONG>(GetSystemMetrics(SM_CXVSCROLL), length / 2); }

void ScrollBar(HDC dc, RECT r, bool vertical, RECT thumb, int pushedArrow, bool enabled) {
    const LONG arrow = ScrollArrowLength(vertical ? r.bottom - r.top : r.right - r.left);
    RECT less = r, more = r, track = r;
    if (vertical) {
        // The track shares its ends with the arrows. A bar from 0 to 100 with arrows of 17 has its
        // track from 17 to 83.
        less.bottom = track.top = r.top + arrow;
        more.top = track.bottom = r.bottom - arrow;
    } else {
        less.right = track.left = r.left + arrow;
        more.left = track.right = r.right - arrow;
    }
    // The classic track is a fine checker of highlight and face; its even
    // mix reads the same and sets the face-coloured thumb apart.
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_BTNFACE);
    FillColor(dc, track, RGB((GetRValue(light) + GetRValue(face)) / 2, (GetGValue(light) + GetGValue(face)) / 2,
                             (GetBValue(light) + GetBValue(face)) / 2));
    ArrowButton(dc, less, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, pushedArrow == 0, enabled);
    ArrowButton(dc, more, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT, pushedArrow == 1, enabled);
    // A disabled bar shows its track without a thumb.
    if (enabled && thumb.right > thumb.left && thumb.bottom > thumb.top)
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

void GroupFrame(HDC dc, RECT r, const std::u16string& caption, HBRUSH background, bool enabled) {
    const SIZE text = TextSize(dc, caption);
    RECT frame = r;
    // The top edge runs through the middle of the caption: a text 16 high lowers it by 8. An empty
    // caption measures 0 and leaves the frame at full height.
    frame.top += text.cy / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (caption.empty()) return;
    // The gap is 4 pixels wider than the text, 2 on either side, and stops 2 short of the right
    // edge. With r.left 0 and a text 50 wide it runs from 8 to 62.
    RECT label{r.left + 8, r.top, std::min<LONG>(r.left + 8 + text.cx + 4, r.right - 2), r.top + text.cy};
    if (label.right <= label.left) return;
    // This has to follow DrawEdge, since it wipes out the etched line behind the caption.
    if (background) FillRect(dc, &label, background);
    label.left += 2;
    Label(dc, caption, label, DT_LEFT | DT_SINGLELINE | DT_TOP, enabled);
}

void SelectionBar(HDC dc, const RECT& r, bool active) {
    Fill(dc, r, active ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    // The text colour stays set after the return, so a caller that needs the old one must save it
    // first.
    SetTextColor(dc, GetSysColor(active ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
}

}  // namespace qm::ui::look
