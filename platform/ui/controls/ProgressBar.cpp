// The progress bar: a range and a position, nothing the user changes.
#include <algorithm>
#include <utility>

#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ClassicLook.h"
#include "platform/ui/controls/ControlSupport.h"

namespace qm::ui {
namespace {

// Keeps a range, a position and a step, and paints the share of the range that the position has
// reached. The messages that move the position go through MoveTo, which clamps it and repaints on
// a change; a new range passes the old position through it again. Painting works everything out
// afresh from the state.
struct ProgressState : WindowData {
    int m_low = 0;
    int m_high = 100;
    int m_pos = 0;
    int m_step = 10;
    COLORREF m_bar = 0xFF000000u;  // CLR_DEFAULT
    COLORREF m_background = 0xFF000000u;
};

// ---- Look: a sunken trough filled from the start in blocks (smooth with
// PBS_SMOOTH) of the highlight colour or the colour set.
constexpr COLORREF kDefaultColour = 0xFF000000u;

void PaintProgressBar(HWND hwnd, HDC dc, const ProgressState& s) {
    const DWORD style = StyleOf(hwnd);
    RECT inner = ClientRectOf(hwnd);
    DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    // The default is resolved at each paint, so the bar follows the system colours until a colour
    // is set.
    if (s.m_background == kDefaultColour)
        look::Fill(dc, inner, COLOR_BTNFACE);
    else
        look::FillColor(dc, inner, s.m_background);
    InflateRect(&inner, -1, -1);
    const bool vertical = (style & PBS_VERTICAL) != 0;
    // 64-bit arithmetic keeps the product of length and position from overflowing with a wide
    // range.
    const long long length = vertical ? inner.bottom - inner.top : inner.right - inner.left;
    // At least 1, so an empty range does not divide by zero.
    const long long span = std::max(s.m_high - s.m_low, 1);
    // A length of 200 with position 30 in 0 to 100 fills 60 pixels.
    const auto filled = static_cast<LONG>(length * (s.m_pos - s.m_low) / span);
    const COLORREF colour = s.m_bar == kDefaultColour ? GetSysColor(COLOR_HIGHLIGHT) : s.m_bar;
    if (style & PBS_SMOOTH) {
        // A vertical bar grows upwards from the bottom.
        RECT bar = vertical ? RECT{inner.left, inner.bottom - filled, inner.right, inner.bottom}
                            : RECT{inner.left, inner.top, inner.left + filled, inner.bottom};
        look::FillColor(dc, bar, colour);
        return;
    }
    // Blocks two thirds as wide as the bar is high, a gap of two between them.
    const LONG across = vertical ? inner.right - inner.left : inner.bottom - inner.top;
    // A bar 15 high gets blocks of 10. The minimum of 2 keeps a very thin bar from getting blocks
    // of no width.
    const LONG block = std::max<LONG>(across * 2 / 3, 2);
    for (LONG at = 0; at < filled; at += block + 2) {
        // The last block is cut at the filled length: for 30 pixels the blocks cover 0 to 10, 12
        // to 22 and 24 to 30.
        const LONG end = std::min(at + block, filled);
        RECT r = vertical ? RECT{inner.left, inner.bottom - end, inner.right, inner.bottom - at}
                          : RECT{inner.left + at, inner.top, inner.left + end, inner.bottom};
        look::FillColor(dc, r, colour);
    }
}

// Sets the position within the range; returns the previous one.
LRESULT MoveTo(HWND hwnd, ProgressState& s, long long pos) {
    int old = s.m_pos;
    // std::clamp needs its bounds in order; when the high end is below the low one, the upper
    // bound becomes m_low and the position ends there.
    s.m_pos = static_cast<int>(std::clamp<long long>(pos, s.m_low, std::max(s.m_low, s.m_high)));
    if (s.m_pos != old) InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

LRESULT ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ProgressState& s = StateOf<ProgressState>(hwnd);
    switch (message) {
        case WM_PAINT:
            PaintWith(hwnd, [&](HDC dc) { PaintProgressBar(hwnd, dc, s); });
            return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        case WM_ERASEBKGND: return 1;
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            // Taken before the range is overwritten; the reply carries only the low 16 bits of
            // each end.
            LRESULT old = MAKELRESULT(static_cast<WORD>(s.m_low), static_cast<WORD>(s.m_high));
            if (message == PBM_SETRANGE) {
                s.m_low = LOWORD(lParam);
                s.m_high = HIWORD(lParam);
            } else {
                s.m_low = static_cast<int>(wParam);
                s.m_high = static_cast<int>(lParam);
            }
            MoveTo(hwnd, s, s.m_pos);
            // The filled share can change with the range though the position does not, and MoveTo
            // repaints only for a new position.
            InvalidateRect(hwnd, nullptr, FALSE);
            return old;
        }
        case PBM_GETRANGE:
            if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{s.m_low, s.m_high};
            return wParam ? s.m_low : s.m_high;
        case PBM_SETPOS: return MoveTo(hwnd, s, static_cast<int>(wParam));
        // Added as 64-bit numbers, so a large step cannot overflow before MoveTo clamps it.
        case PBM_DELTAPOS: return MoveTo(hwnd, s, static_cast<long long>(s.m_pos) + static_cast<int>(wParam));
        case PBM_SETSTEP: return std::exchange(s.m_step, static_cast<int>(wParam));
        case PBM_STEPIT: {
            // Stepping past the end starts over from the beginning.
            long long next = static_cast<long long>(s.m_pos) + s.m_step;
            // The overshoot is carried over: in 0 to 100, stepping 10 from 95 gives 105 and lands
            // on 5. Reaching exactly 100 does not wrap.
            if (next > s.m_high) next = s.m_low + (next - s.m_high);
            return MoveTo(hwnd, s, next);
        }
        case PBM_GETPOS: return s.m_pos;
        case PBM_SETBARCOLOR: InvalidateRect(hwnd, nullptr, FALSE); return std::exchange(s.m_bar, static_cast<COLORREF>(lParam));
        case PBM_SETBKCOLOR: InvalidateRect(hwnd, nullptr, FALSE); return std::exchange(s.m_background, static_cast<COLORREF>(lParam));
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace
}  // namespace qm::ui

QM_CONTROL_CLASS(PROGRESS_CLASS, &qm::ui::ProgressProc, 0)
