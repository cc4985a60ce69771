#pragma once
// The standard scroll bars of a list, a list view or a text: which of them
// show, where they lie, how they look, what the mouse does on them, and the
// view's position along each (a top item, a first line, a pixel offset).
// Every move is a WM_VSCROLL / WM_HSCROLL to the control itself, so a bar,
// the wheel and a program's message move the view through one path.
//
// Headless windows have no frame of their own, so the bars lie inside the
// client area, inside the control's border, as the border itself does.
#include <algorithm>
#include <functional>

#include "platform/ui/User.h"

namespace qm::ui {

// One direction of scrolling, in the control's own units (items, lines,
// pixels).
struct ScrollAxis {
    int m_pos = 0;
    int m_count = 0;  // units in all
    int m_page = 1;   // units the box shows at once
    int m_line = 1;   // units an arrow moves
    int Last() const { return std::max(m_count - m_page, 0); }
    int Clamp(int pos) const { return std::clamp(pos, 0, Last()); }
    // The position that shows the unit `i`, moving as little as possible.
    int Showing(int i) const;
};

// The position a WM_VSCROLL / WM_HSCROLL code asks for; `track` is the
// thumb's position that SB_THUMBTRACK and SB_THUMBPOSITION carry.
int ScrolledTo(const ScrollAxis& axis, WORD code, int track);

class ScrollBars {
public:
    enum Bar { kHorizontal = 0, kVertical = 1 };

    // Lays the bars out in `inner` (the area inside the border) for a
    // window of `style`: a bar shows when the window asks for it and the
    // content overflows that way (always, disabled when it does not, with
    // `keepShown`). `overflows(area, vertical)` says whether the content
    // overflows the area left for it. Returns that area.
    RECT LayOut(DWORD style, RECT inner, bool keepShown, const std::function<bool(const RECT&, Bar)>& overflows);

    bool Shown(Bar bar) const { return m_shown[bar]; }
    ScrollAxis& Axis(Bar bar) { return m_axes[bar]; }
    const ScrollAxis& Axis(Bar bar) const { return m_axes[bar]; }
    int Position(Bar bar) const { return m_axes[bar].m_pos; }

    // Moves the view and repaints the control when it moved.
    void ScrollTo(HWND hwnd, Bar bar, int pos);
    // Brings unit `i` into view along `bar`.
    void Show(HWND hwnd, Bar bar, int i) { ScrollTo(hwnd, bar, m_axes[bar].Showing(i)); }

    void Paint(HDC dc, bool enabled) const;

    // Messages that may be the bars' (the control lays them out first).
    static bool Concerns(UINT message);
    // WM_VSCROLL and WM_HSCROLL; the mouse on the bars: a press on an arrow
    // or the track scrolls by a line or a page, a press on the thumb starts
    // a drag that follows the pointer until the release; the wheel, three
    // lines a notch when the vertical bar shows. False when the message
    // is not theirs.
    bool Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Whether the left button holds a part of a bar.
    bool Held() const { return m_held != kNone; }

private:
    bool Press(HWND hwnd, POINT p);
    bool Move(HWND hwnd, POINT p);
    bool Release(HWND hwnd);
    bool Wheel(HWND hwnd, WPARAM wParam);

    enum Part { kNone, kLessArrow, kLessTrack, kThumb, kMoreTrack, kMoreArrow };
    struct Track {
        LONG m_start = 0, m_length = 0;  // the track between the arrows
        LONG m_thumbStart = 0, m_thumbLength = 0;
    };
    Track TrackOf(Bar bar) const;
    Part PartAt(Bar bar, POINT p) const;
    void Scroll(HWND hwnd, Bar bar, WORD code, int track = 0) const;

    ScrollAxis m_axes[2];
    bool m_shown[2] = {false, false};
    RECT m_rects[2] = {};
    RECT m_corner{};
    // What the left button holds.
    Bar m_heldBar = kVertical;
    Part m_held = kNone;
    LONG m_grab = 0;            // the pointer's offset into the thumb
    bool m_tookCapture = false;  // a drop-down list has the capture already
    int m_wheelRest = 0;         // a smooth wheel's part of a notch
};

}  // namespace qm::ui
