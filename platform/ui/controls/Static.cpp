// The static control: text with alignment, frames and rectangles, bitmaps
// and icons. A static about to paint asks its parent for colours
// (WM_CTLCOLORSTATIC), which the parents of the suite rely on.
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::ui {
namespace {

struct StaticState : WindowData {
    HFONT m_font = nullptr;
    HANDLE m_image = nullptr;  // STM_SETIMAGE / STM_SETICON
    WPARAM m_imageType = IMAGE_BITMAP;
    UINT m_resourceId = 0;     // a picture named by resource id in the template
    HBRUSH m_brush = nullptr;  // what the parent answered for this paint
};


// ---- Look: drawn by the drawing layer from the state alone.
void PaintStatic(HWND, HDC, const StaticState&) {}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetMouseTransparent(hwnd, !(static_cast<DWORD>(cs->style) & SS_NOTIFY));
        if (cs->lpszName && IS_INTRESOURCE(cs->lpszName))
            StateOf<StaticState>(hwnd).m_resourceId = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(cs->lpszName));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    StaticState& s = StateOf<StaticState>(hwnd);
    switch (message) {
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_NCHITTEST: return (StyleOf(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
        case WM_PAINT:
            PaintWith(hwnd, [&](HDC dc) {
                s.m_brush = AskParentColours(hwnd, WM_CTLCOLORSTATIC, dc);
                PaintStatic(hwnd, dc, s);
            });
            return 0;
        case WM_ERASEBKGND: return 1;
        case WM_SETFONT:
        case WM_GETFONT: {
            LRESULT result = 0;
            FontMessage(hwnd, s.m_font, message, wParam, lParam, result);
            return result;
        }
        case WM_SETTEXT:
        case WM_ENABLE: {
            LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            if (message == WM_ENABLE && (StyleOf(hwnd) & SS_NOTIFY)) NotifyCommand(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
            return r;
        }
        case WM_LBUTTONDOWN:
            if (StyleOf(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (StyleOf(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, STN_DBLCLK);
            return 0;
        case STM_SETIMAGE:
        case STM_SETICON: {
            HANDLE old = s.m_image;
            s.m_image = reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : lParam);
            s.m_imageType = message == STM_SETICON ? IMAGE_ICON : wParam;
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETIMAGE: return wParam == s.m_imageType ? reinterpret_cast<LRESULT>(s.m_image) : 0;
        case STM_GETICON: return s.m_imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(s.m_image) : 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace
}  // namespace qm::ui

QM_CONTROL_CLASS(WC_STATIC, &qm::ui::StaticProc, CS_DBLCLKS)
