// The trackbar: range, position, line and page sizes, ticks and a thumb of
// fixed geometry. The user's moves reach the parent as WM_HSCROLL (WM_VSCROLL
// when vertical) with the TB_ codes, each gesture ending with TB_ENDTRACK,
// and a released mouse as NM_RELEASEDCAPTURE. TBM_SETPOS is silent.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/Focus.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ClassicLook.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::ui {
namespace {

constexpr LONG kInset = 8;        // from the window's ends to the ends of the channel's travel
constexpr LONG kThumbLength = 11;  // along the channel
constexpr LONG kThumbWidth = 21;   // across it

struct TrackbarState : WindowData {
    LONG m_min = 0;
    LONG m_max = 100;
    LONG m_pos = 0;
    LONG m_line = 1;
    LONG m_page = 20;
    LONG m_ticFrequency = 1;
    std::vector<LONG> m_tics;  // set with TBM_SETTIC
    bool m_dragging = false;
    bool m_paging = false;
    bool m_focused = false;
};

bool Vertical(HWND hwnd) { return (StyleOf(hwnd) & TBS_VERT) != 0; }
LONG Length(HWND hwnd) { RECT r = ClientRectOf(hwnd); return Vertical(hwnd) ? r.bottom : r.right; }
LONG Across(HWND hwnd) { RECT r = ClientRectOf(hwnd); return Vertical(hwnd) ? r.right : r.bottom; }

// Range arithmetic is done in 64 bits (128 where a span meets a pixel
// count): the span of two LONG ends, and a position moved by a line or a
// page, may not fit in a LONG.
long long Span(const TrackbarState& s) { return static_cast<long long>(s.m_max) - s.m_min; }
// The pixels the thumb's centre travels along the channel.
LONG Travel(HWND hwnd) { return std::max<LONG>(Length(hwnd) - 2 * kInset, 1); }
// A position kept in the range; a range set with its maximum below its
// minimum holds the minimum only.
LONG Clamped(const TrackbarState& s, long long pos) {
    return static_cast<LONG>(std::clamp<long long>(pos, s.m_min, std::max(s.m_min, s.m_max)));
}

// The pixel along the channel for a position, and back.
LONG PixelOf(HWND hwnd, const TrackbarState& s, long long pos) {
    const long long span = std::max<long long>(Span(s), 1);
    const long long from = static_cast<long long>(Clamped(s, pos)) - s.m_min;
    return kInset + static_cast<LONG>((static_cast<__int128>(from) * Travel(hwnd) + span / 2) / span);
}
LONG PositionAt(HWND hwnd, const TrackbarState& s, LONG pixel) {
    const LONG travel = Travel(hwnd);
    return Clamped(s, s.m_min + static_cast<long long>((static_cast<__int128>(pixel - kInset) * Span(s) + travel / 2) / travel));
}

RECT ThumbRect(HWND hwnd, const TrackbarState& s) {
    LONG centre = PixelOf(hwnd, s, s.m_pos);
    LONG across = std::min(kThumbWidth, Across(hwnd));
    LONG top = (Across(hwnd) - across) / 2;
    RECT r{centre - kThumbLength / 2, top, centre - kThumbLength / 2 + kThumbLength, top + across};
    return Vertical(hwnd) ? RECT{r.top, r.left, r.bottom, r.right} : r;
}

// ---- Look.
// Swaps the axes of a rectangle laid out along x for a vertical bar.
RECT Oriented(HWND hwnd, RECT r) { return Vertical(hwnd) ? RECT{r.top, r.left, r.bottom, r.right} : r; }

void PaintTrackbar(HWND hwnd, HDC dc, const TrackbarState& s) {
    const DWORD style = StyleOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    RECT client = ClientRectOf(hwnd);
    HBRUSH background = AskParentColours(hwnd, WM_CTLCOLORSTATIC, dc);
    FillRect(dc, &client, background ? background : GetSysColorBrush(COLOR_BTNFACE));
    const RECT thumb = ThumbRect(hwnd, s);
    // Coordinates along (x) and across (y) the channel.
    const RECT along = Oriented(hwnd, thumb);
    const LONG middle = (along.top + along.bottom) / 2;
    RECT channel = Oriented(hwnd, RECT{kInset - 2, middle - 2, Length(hwnd) - kInset + 2, middle + 2});
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    look::Fill(dc, channel, COLOR_WINDOW);

    if (!(style & TBS_NOTICKS)) {
        // Ticks below (right of) the thumb, and above (left of) it with
        // TBS_BOTH or TBS_TOP, at the pixels from `first` to `last`.
        auto ticks = [&](LONG first, LONG last, LONG length) {
            if (!(style & TBS_TOP) || (style & TBS_BOTH)) {
                RECT r = Oriented(hwnd, RECT{first, along.bottom + 1, last + 1, along.bottom + 1 + length});
                look::Fill(dc, r, COLOR_BTNTEXT);
            }
            if (style & (TBS_TOP | TBS_BOTH)) {
                RECT r = Oriented(hwnd, RECT{first, along.top - 1 - length, last + 1, along.top - 1});
                look::Fill(dc, r, COLOR_BTNTEXT);
            }
        };
        auto tick = [&](long long pos, LONG length) {
            const LONG x = PixelOf(hwnd, s, pos);
            ticks(x, x, length);
        };
        tick(s.m_min, 4);
        tick(s.m_max, 4);
        const long long step = std::max<LONG>(s.m_ticFrequency, 1);
        if ((style & TBS_AUTOTICKS) && Span(s) > step) {
            const long long first = s.m_min + step;
            const long long last = s.m_min + (Span(s) - 1) / step * step;  // the last short of the maximum
            // Ticks no farther apart than a pixel leave no pixel between the
            // first and the last without one: drawn as one run, so the work
            // stays within the pixels whatever the range and frequency.
            if (step * Travel(hwnd) <= Span(s))
                ticks(PixelOf(hwnd, s, first), PixelOf(hwnd, s, last), 3);
            else
                for (long long v = first; v <= last; v += step) tick(v, 3);
        }
        for (LONG v : s.m_tics)
            if (v > s.m_min && v < s.m_max) tick(v, 3);
    }
    if (!(style & TBS_NOTHUMB)) {
        RECT face = thumb;
        DrawEdge(dc, &face, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        if (s.m_dragging || !enabled) {
            // Pressed or disabled: the face shows a grey grain.
            for (LONG y = face.top; y < face.bottom; ++y)
                for (LONG x = face.left + (y & 1); x < face.right; x += 2) SetPixel(dc, x, y, GetSysColor(COLOR_BTNHIGHLIGHT));
        }
    }
    if (s.m_focused) look::FocusFrame(dc, client);
}

void Scroll(HWND hwnd, WORD code, LONG pos = 0) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    SendMessageW(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                 reinterpret_cast<LPARAM>(hwnd));
}

void MoveTo(HWND hwnd, TrackbarState& s, long long to) {
    const LONG pos = Clamped(s, to);
    if (pos == s.m_pos) return;
    s.m_pos = pos;
    InvalidateRect(hwnd, nullptr, FALSE);
}

LONG Along(HWND hwnd, LPARAM lParam) { return Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam); }

LRESULT TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TrackbarState& s = StateOf<TrackbarState>(hwnd);
    switch (message) {
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_PAINT:
            PaintWith(hwnd, [&](HDC dc) { PaintTrackbar(hwnd, dc, s); });
            return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_LBUTTONDOWN: {
            SetFocus(hwnd);
            SetCapture(hwnd);
            if (Inside(ThumbRect(hwnd, s), PointOf(lParam))) {
                s.m_dragging = true;
                return 0;
            }
            // On the channel: a page towards the point.
            s.m_paging = true;
            bool before = Along(hwnd, lParam) < PixelOf(hwnd, s, s.m_pos);
            const long long page = s.m_page;
            MoveTo(hwnd, s, s.m_pos + (before ? -page : page));
            Scroll(hwnd, before ? TB_PAGEUP : TB_PAGEDOWN);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (!s.m_dragging) return 0;
            MoveTo(hwnd, s, PositionAt(hwnd, s, Along(hwnd, lParam)));
            Scroll(hwnd, TB_THUMBTRACK, s.m_pos);
            return 0;
        case WM_LBUTTONUP: {
            if (!s.m_dragging && !s.m_paging) return 0;
            const bool dragged = s.m_dragging;
            s.m_dragging = s.m_paging = false;
            if (dragged) Scroll(hwnd, TB_THUMBPOSITION, s.m_pos);
            Scroll(hwnd, TB_ENDTRACK);
            ReleaseCapture();
            NotifyParent(hwnd, NM_RELEASEDCAPTURE);
            return 0;
        }
        case WM_CAPTURECHANGED:
            s.m_dragging = s.m_paging = false;
            return 0;
        case WM_KEYDOWN: {
            WORD code;
            long long pos = s.m_pos;
            switch (wParam) {
                case VK_LEFT:
                case VK_UP: code = TB_LINEUP; pos -= s.m_line; break;
                case VK_RIGHT:
                case VK_DOWN: code = TB_LINEDOWN; pos += s.m_line; break;
                case VK_PRIOR: code = TB_PAGEUP; pos -= s.m_page; break;
                case VK_NEXT: code = TB_PAGEDOWN; pos += s.m_page; break;
                case VK_HOME: code = TB_TOP; pos = s.m_min; break;
                case VK_END: code = TB_BOTTOM; pos = s.m_max; break;
                default: return 0;
            }
            MoveTo(hwnd, s, pos);
            Scroll(hwnd, code);
            return 0;
        }
        case WM_KEYUP:
            if (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN || wParam == VK_PRIOR ||
                wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
                Scroll(hwnd, TB_ENDTRACK);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: FocusChanged(hwnd, s.m_focused, message); return 0;
        case TBM_GETPOS: return s.m_pos;
        case TBM_SETPOS: MoveTo(hwnd, s, static_cast<LONG>(lParam)); return 0;
        case TBM_GETRANGEMIN: return s.m_min;
        case TBM_GETRANGEMAX: return s.m_max;
        case TBM_SETRANGE:
            s.m_min = static_cast<SHORT>(LOWORD(lParam));
            s.m_max = static_cast<SHORT>(HIWORD(lParam));
            s.m_pos = std::clamp(s.m_pos, s.m_min, std::max(s.m_min, s.m_max));
            if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case TBM_SETRANGEMIN:
            s.m_min = static_cast<LONG>(lParam);
            s.m_pos = std::max(s.m_pos, s.m_min);
            if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case TBM_SETRANGEMAX:
            s.m_max = static_cast<LONG>(lParam);
            s.m_pos = std::min(s.m_pos, s.m_max);
            if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case TBM_SETLINESIZE: return std::exchange(s.m_line, static_cast<LONG>(lParam));
        case TBM_GETLINESIZE: return s.m_line;
        case TBM_SETPAGESIZE: return std::exchange(s.m_page, static_cast<LONG>(lParam));
        case TBM_GETPAGESIZE: return s.m_page;
        case TBM_SETTICFREQ:
            s.m_ticFrequency = static_cast<LONG>(wParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case TBM_SETTIC: {
            auto tic = static_cast<LONG>(lParam);
            if (tic < s.m_min || tic > s.m_max) return FALSE;
            s.m_tics.push_back(tic);
            std::sort(s.m_tics.begin(), s.m_tics.end());
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        case TBM_CLEARTICS:
            s.m_tics.clear();
            if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case TBM_GETNUMTICS: {
            if (StyleOf(hwnd) & TBS_NOTICKS) return 0;
            LRESULT inner = static_cast<LRESULT>(s.m_tics.size());
            if ((StyleOf(hwnd) & TBS_AUTOTICKS) && s.m_ticFrequency > 0 && Span(s) > 0)
                inner = static_cast<LRESULT>((Span(s) - 1) / s.m_ticFrequency);
            return inner + 2;  // the ends always have one
        }
        case TBM_GETTIC: {
            auto i = static_cast<size_t>(wParam);
            return i < s.m_tics.size() ? s.m_tics[i] : -1;
        }
        case TBM_GETTICPOS: {
            auto i = static_cast<size_t>(wParam);
            return i < s.m_tics.size() ? PixelOf(hwnd, s, s.m_tics[i]) : -1;
        }
        case TBM_GETTHUMBRECT:
            if (lParam) *reinterpret_cast<RECT*>(lParam) = ThumbRect(hwnd, s);
            return 0;
        case TBM_GETCHANNELRECT:
            if (lParam) {
                LONG middle = Across(hwnd) / 2;
                // The ends of the thumb centre's travel.
                RECT r{kInset, middle - 2, Length(hwnd) - kInset, middle + 2};
                if (Vertical(hwnd)) r = RECT{r.top, r.left, r.bottom, r.right};
                *reinterpret_cast<RECT*>(lParam) = r;
            }
            return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace
}  // namespace qm::ui

QM_CONTROL_CLASS(TRACKBAR_CLASS, &qm::ui::TrackbarProc, CS_DBLCLKS)
