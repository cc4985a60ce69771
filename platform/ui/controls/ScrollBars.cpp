/*
 * Computes where a control's scroll bars lie, draws them, and turns mouse and wheel input into
 * scroll positions. LayOut must run first, since painting and hit testing read the rectangles and
 * shown flags it stores, while the owner fills in the axes. TrackOf derives the thumb from an axis
 * and a rectangle, and Paint, PartAt and Move share that result, so what is drawn and what is hit
 * agree. Input handlers send a scroll message back to the window; when that reaches Handle,
 * ScrolledTo works out the new position and ScrollTo stores it.
 */
#include "platform/ui/controls/ScrollBars.h"

#include <cstdlib>
#include <utility>

#include "platform/ui/Focus.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ClassicLook.h"
#include "platform/ui/controls/ControlSupport.h"

namespace qm::ui {
namespace {

// Serves both as the shortest thumb and as the shortest track that gets a thumb at all.
constexpr LONG kMinThumb = 8;
constexpr int kWheelNotch = 120;
constexpr int kWheelLines = 3;

UINT MessageOf(ScrollBars::Bar bar) { return bar == ScrollBars::kVertical ? WM_VSCROLL : WM_HSCROLL; }

}  // namespace

int ScrollAxis::Showing(int i) const {
    // With m_pos 5 and m_page 10 the units 5 to 14 are in view: unit 3 gives position 3, unit 20
    // gives 20 - 10 + 1 = 11, and unit 8 leaves the view alone.
    if (i < m_pos) return Clamp(i);
    if (i >= m_pos + m_page) return Clamp(i - m_page + 1);
    return m_pos;
}

int ScrolledTo(const ScrollAxis& axis, WORD code, int track) {
    // A box too small for one whole unit may have a page of 0; paging must still move by one.
    const int page = std::max(axis.m_page, 1);
    switch (code) {
        case SB_LINEUP: return axis.Clamp(axis.m_pos - axis.m_line);
        case SB_LINEDOWN: return axis.Clamp(axis.m_pos + axis.m_line);
        case SB_PAGEUP: return axis.Clamp(axis.m_pos - page);
        case SB_PAGEDOWN: return axis.Clamp(axis.m_pos + page);
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: return axis.Clamp(track);
        case SB_TOP: return 0;
        case SB_BOTTOM: return axis.Last();
        default: return axis.m_pos;  // SB_ENDSCROLL and codes this bar has not
    }
}

RECT ScrollBars::LayOut(DWORD style, RECT inner, bool keepShown,
                        const std::function<bool(const RECT&, Bar)>& overflows) {
    const bool wanted[2] = {(style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0};
    RECT area = inner;
    bool shown[2] = {false, false};
    // A bar takes room from the other direction, which may then overflow
    // too: two rounds settle it.
    for (int round = 0; round < 2; ++round) {
        // Each round starts again from the full area, and both bars are tested against the same
        // remainder. Take content 95 wide and 120 high in a 100 by 100 area with 17-pixel bars:
        // round one shows only the vertical bar, round two finds 83 pixels of width and adds the
        // horizontal one. A bar once shown stays shown, so the result cannot flip back.
        area = inner;
        if (shown[kVertical]) area.right = std::max(area.left, area.right - GetSystemMetrics(SM_CXVSCROLL));
        if (shown[kHorizontal]) area.bottom = std::max(area.top, area.bottom - GetSystemMetrics(SM_CYHSCROLL));
        for (Bar bar : {kHorizontal, kVertical})
            shown[bar] = shown[bar] || (wanted[bar] && (keepShown || overflows(area, bar)));
    }
    // The last round may have added a bar after its area was computed, so the area is worked out
    // once more.
    area = inner;
    if (shown[kVertical]) area.right = std::max(area.left, area.right - GetSystemMetrics(SM_CXVSCROLL));
    if (shown[kHorizontal]) area.bottom = std::max(area.top, area.bottom - GetSystemMetrics(SM_CYHSCROLL));
    m_shown[kHorizontal] = shown[kHorizontal];
    m_shown[kVertical] = shown[kVertical];
    // Each bar ends where the other begins, which leaves m_corner to neither. A hidden bar gets an
    // empty rectangle.
    m_rects[kVertical] = RECT{area.right, inner.top, inner.right, area.bottom};
    m_rects[kHorizontal] = RECT{inner.left, area.bottom, area.right, inner.bottom};
    m_corner = RECT{area.right, area.bottom, inner.right, inner.bottom};
    return area;
}

ScrollBars::Track ScrollBars::TrackOf(Bar bar) const {
    const RECT& r = m_rects[bar];
    const bool vertical = bar == kVertical;
    const LONG from = vertical ? r.top : r.left, length = vertical ? r.bottom - r.top : r.right - r.left;
    const LONG arrow = look::ScrollArrowLength(length);
    Track t;
    t.m_start = from + arrow;
    t.m_length = std::max<LONG>(length - 2 * arrow, 0);
    const ScrollAxis& axis = m_axes[bar];
    // This test also protects the code below: Last() is a divisor there, and the clamp needs a
    // track no shorter than kMinThumb.
    if (axis.Last() == 0 || t.m_length < kMinThumb) return t;  // nothing to scroll: no thumb
    // The thumb takes the page's share of the track, and its start takes the position's share of
    // the room left. A track of 100 with m_count 50, m_page 10 and m_pos 20 gives a thumb of 20,
    // starting 80 * 20 / 40 = 40 pixels in. The products are formed in 64 bits so large counts do
    // not overflow.
    t.m_thumbLength = std::clamp<LONG>(static_cast<LONG>(static_cast<long long>(t.m_length) * axis.m_page /
                                                         std::max(axis.m_count, 1)),
                                       kMinThumb, t.m_length);
    t.m_thumbStart = t.m_start + static_cast<LONG>(static_cast<long long>(t.m_length - t.m_thumbLength) *
                                                   axis.m_pos / axis.Last());
    return t;
}

void ScrollBars::ScrollTo(HWND hwnd, Bar bar, int pos) {
    // The position is stored as given, so the caller keeps it in range; an unchanged one costs no
    // repaint.
    if (m_axes[bar].m_pos == pos) return;
    m_axes[bar].m_pos = pos;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void ScrollBars::Paint(HDC dc, bool enabled) const {
    for (Bar bar : {kHorizontal, kVertical}) {
        if (!m_shown[bar]) continue;
        const Track t = TrackOf(bar);
        RECT thumb{};
        const RECT& r = m_rects[bar];
        if (t.m_thumbLength) {
            thumb = bar == kVertical ? RECT{r.left, t.m_thumbStart, r.right, t.m_thumbStart + t.m_thumbLength}
                                     : RECT{t.m_thumbStart, r.top, t.m_thumbStart + t.m_thumbLength, r.bottom};
        }
        // 0 means the first arrow is pushed, 1 the second, -1 neither; a held thumb or track shows
        // no push.
        const int pushed = m_heldBar != bar ? -1 : m_held == kLessArrow ? 0 : m_held == kMoreArrow ? 1 : -1;
        look::ScrollBar(dc, r, bar == kVertical, thumb, pushed, enabled && m_axes[bar].Last() > 0);
    }
    if (m_shown[kHorizontal] && m_shown[kVertical]) look::Fill(dc, m_corner, COLOR_BTNFACE);
}

ScrollBars::Part ScrollBars::PartAt(Bar bar, POINT p) const {
    if (!m_shown[bar] || !Inside(m_rects[bar], p)) return kNone;
    const Track t = TrackOf(bar);
    const LONG along = bar == kVertical ? p.y : p.x;
    if (along < t.m_start) return kLessArrow;
    if (along >= t.m_start + t.m_length) return kMoreArrow;
    if (!t.m_thumbLength) return kNone;
    if (along < t.m_thumbStart) return kLessTrack;
    if (along >= t.m_thumbStart + t.m_thumbLength) return kMoreTrack;
    return kThumb;
}

void ScrollBars::Scroll(HWND hwnd, Bar bar, WORD code, int track) const {
    // Sent, not posted: the window has dealt with the move by the time this returns.
    SendMessageW(hwnd, MessageOf(bar), MAKEWPARAM(code, static_cast<WORD>(track)), 0);
}

bool ScrollBars::Concerns(UINT message) {
    // Keep this list in step with the cases of Handle.
    switch (message) {
        case WM_VSCROLL:
        case WM_HSCROLL:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_MOUSEWHEEL: return true;
        default: return false;
    }
}

bool ScrollBars::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_VSCROLL:
        case WM_HSCROLL: {
            const Bar bar = message == WM_VSCROLL ? kVertical : kHorizontal;
            ScrollTo(hwnd, bar, ScrolledTo(m_axes[bar], LOWORD(wParam), HIWORD(wParam)));
            return true;
        }
        case WM_LBUTTONDOWN:
        // The second of two quick clicks arrives as a double click and has to scroll like any
        // other press.
        case WM_LBUTTONDBLCLK: return Press(hwnd, PointOf(lParam));
        case WM_MOUSEMOVE: return Move(hwnd, PointOf(lParam));
        case WM_LBUTTONUP: return Release(hwnd);
        case WM_MOUSEWHEEL: return Wheel(hwnd, wParam);
        default: return false;
    }
}

bool ScrollBars::Press(HWND hwnd, POINT p) {
    for (Bar bar : {kHorizontal, kVertical}) {
        if (!m_shown[bar] || !Inside(m_rects[bar], p)) continue;
        const Part part = PartAt(bar, p);
        if (part == kNone || m_axes[bar].Last() == 0) return true;  // on the bar, but nothing to move
        // The held state is set before any scroll message goes out, because that message re-enters
        // the window procedure.
        m_heldBar = bar;
        m_held = part;
        m_tookCapture = GetCapture() != hwnd;
        if (m_tookCapture) SetCapture(hwnd);
        switch (part) {
            case kLessArrow: Scroll(hwnd, bar, SB_LINEUP); break;
            case kMoreArrow: Scroll(hwnd, bar, SB_LINEDOWN); break;
            case kLessTrack: Scroll(hwnd, bar, SB_PAGEUP); break;
            case kMoreTrack: Scroll(hwnd, bar, SB_PAGEDOWN); break;
            // Nothing scrolls yet. A thumb starting at 40 and pressed at 47 gives a grab of 7,
            // which Move subtracts so the thumb does not jump.
            default: m_grab = (bar == kVertical ? p.y : p.x) - TrackOf(bar).m_thumbStart; break;
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return true;
    }
    return false;
}

bool ScrollBars::Move(HWND hwnd, POINT p) {
    // While an arrow or the track is held, moves are swallowed but do nothing.
    if (m_held != kThumb) return m_held != kNone;
    const Track t = TrackOf(m_heldBar);
    const ScrollAxis& axis = m_axes[m_heldBar];
    const LONG room = t.m_length - t.m_thumbLength;
    if (room <= 0) return true;
    const LONG at = (m_heldBar == kVertical ? p.y : p.x) - m_grab - t.m_start;
    // Half of the room is added to round to the nearest position: with room 80 and Last() 20,
    // pixel 41 gives 10 and pixel 42 gives 11.
    const int pos = static_cast<int>((static_cast<long long>(std::clamp<LONG>(at, 0, room)) * axis.Last() + room / 2) / room);
    if (pos != axis.m_pos) Scroll(hwnd, m_heldBar, SB_THUMBTRACK, pos);
    return true;
}

bool ScrollBars::Release(HWND hwnd) {
    if (m_held == kNone) return false;
    // Cleared before the capture goes and the messages are sent, so code they re-enter no longer
    // sees a held bar.
    const Part part = std::exchange(m_held, kNone);
    if (std::exchange(m_tookCapture, false) && GetCapture() == hwnd) ReleaseCapture();
    if (part == kThumb) Scroll(hwnd, m_heldBar, SB_THUMBPOSITION, m_axes[m_heldBar].m_pos);
    Scroll(hwnd, m_heldBar, SB_ENDSCROLL);
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

bool ScrollBars::Wheel(HWND hwnd, WPARAM wParam) {
    if (!m_shown[kVertical]) return false;
    // Small turns add up: three of 50 make 150, which is one notch with 30 kept. Division
    // truncates towards zero, so turns the other way keep a negative rest.
    m_wheelRest += static_cast<SHORT>(HIWORD(wParam));
    const int notches = m_wheelRest / kWheelNotch;
    m_wheelRest -= notches * kWheelNotch;
    // Away from the user (a positive turn) scrolls up.
    for (int i = 0; i < std::abs(notches) * kWheelLines; ++i) Scroll(hwnd, kVertical, notches > 0 ? SB_LINEUP : SB_LINEDOWN);
    return true;
}

}  // namespace qm::ui
