// The progress bar: a range and a position, nothing the user changes.
#include <algorithm>
#include <utility>

#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ControlSupport.h"

namespace qm::ui {
namespace {

struct ProgressState : WindowData {
    int m_low = 0;
    int m_high = 100;
    int m_pos = 0;
    int m_step = 10;
    COLORREF m_bar = 0xFF000000u;  // CLR_DEFAULT
    COLORREF m_background = 0xFF000000u;
};

// ---- Look: drawn by the drawing layer from the state alone.
void PaintProgressBar(HWND, HDC, const ProgressState&) {}

// Sets the position within the range; returns the previous one.
LRESULT MoveTo(HWND hwnd, ProgressState& s, long long pos) {
    int old = s.m_pos;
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
        case WM_ERASEBKGND: return 1;
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            LRESULT old = MAKELRESULT(static_cast<WORD>(s.m_low), static_cast<WORD>(s.m_high));
            if (message == PBM_SETRANGE) {
                s.m_low = LOWORD(lParam);
                s.m_high = HIWORD(lParam);
            } else {
                s.m_low = static_cast<int>(wParam);
                s.m_high = static_cast<int>(lParam);
            }
            MoveTo(hwnd, s, s.m_pos);
            InvalidateRect(hwnd, nullptr, FALSE);
            return old;
        }
        case PBM_GETRANGE:
            if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{s.m_low, s.m_high};
            return wParam ? s.m_low : s.m_high;
        case PBM_SETPOS: return MoveTo(hwnd, s, static_cast<int>(wParam));
        case PBM_DELTAPOS: return MoveTo(hwnd, s, static_cast<long long>(s.m_pos) + static_cast<int>(wParam));
        case PBM_SETSTEP: return std::exchange(s.m_step, static_cast<int>(wParam));
        case PBM_STEPIT: {
            // Stepping past the end starts over from the beginning.
            long long next = static_cast<long long>(s.m_pos) + s.m_step;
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
