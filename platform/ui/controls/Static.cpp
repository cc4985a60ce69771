// The static control: text with alignment, frames and rectangles, bitmaps
// and icons. A static about to paint asks its parent for colours
// (WM_CTLCOLORSTATIC), which the parents of the suite rely on.
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ClassicLook.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::ui {
namespace {

// Per-window state. m_imageType, not the window style, decides how m_image is drawn, since a
// message can replace the picture with one of the other type.
struct StaticState : WindowData {
    HFONT m_font = nullptr;
    HANDLE m_image = nullptr;  // STM_SETIMAGE / STM_SETICON
    WPARAM m_imageType = IMAGE_BITMAP;
    UINT m_resourceId = 0;     // a picture named by resource id in the template
    HBRUSH m_brush = nullptr;  // what the parent answered for this paint
};

// ---- Look.
// A picture named by resource id in the template is loaded from the
// dialog's module on first paint.
HANDLE Picture(HWND hwnd, StaticState& s, DWORD kind) {
    // A picture already there wins, whether loaded earlier or set by message.
    if (s.m_image || !s.m_resourceId) return s.m_image;
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
    if (kind == SS_ICON) {
        s.m_image = LoadIconW(instance, MAKEINTRESOURCEW(s.m_resourceId));
        s.m_imageType = IMAGE_ICON;
    } else {
        s.m_image = LoadBitmapW(instance, MAKEINTRESOURCEW(s.m_resourceId));
        s.m_imageType = IMAGE_BITMAP;
    }
    // Cleared even when loading failed, so a missing resource is not looked up again at every
    // paint.
    s.m_resourceId = 0;  // tried once
    return s.m_image;
}

void PaintPicture(HWND hwnd, HDC dc, StaticState& s, DWORD kind, const RECT& client) {
    HANDLE image = Picture(hwnd, s, kind);
    if (!image) return;
    const bool centred = (StyleOf(hwnd) & SS_CENTERIMAGE) != 0;
    if (s.m_imageType == IMAGE_ICON) {
        // An icon is centred as 32 by 32: a client 100 wide puts it at x = 34.
        const int x = centred ? (client.right - 32) / 2 : 0, y = centred ? (client.bottom - 32) / 2 : 0;
        DrawIcon(dc, x, y, static_cast<HICON>(image));
        return;
    }
    BITMAP info{};
    // Asked before the memory DC exists, so a handle that is no bitmap returns with nothing to
    // release.
    if (!GetObjectW(image, sizeof(info), &info)) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, image);
    // A bitmap larger than the client gets a negative origin and is cropped on both sides: 80
    // pixels in a client of 50 start at -15.
    const int x = centred ? (client.right - info.bmWidth) / 2 : 0, y = centred ? (client.bottom - info.bmHeight) / 2 : 0;
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before that is deleted; it outlives this paint and is
    // selected again at the next one.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void PaintStatic(HWND hwnd, HDC dc, StaticState& s) {
    const DWORD style = StyleOf(hwnd);
    const DWORD kind = style & SS_TYPEMASK;
    RECT client = ClientRectOf(hwnd);
    // The parent's answer for this paint, or the button face colour when it gave none.
    HBRUSH background = s.m_brush ? s.m_brush : GetSysColorBrush(COLOR_BTNFACE);
    switch (kind) {
        case SS_BLACKRECT: look::Fill(dc, client, COLOR_WINDOWFRAME); return;
        case SS_GRAYRECT: look::Fill(dc, client, COLOR_BTNSHADOW); return;
        case SS_WHITERECT: look::Fill(dc, client, COLOR_BTNHIGHLIGHT); return;
        // The frame kinds draw only the border and return before the background fill, so their
        // inside is left untouched.
        case SS_BLACKFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
        case SS_GRAYFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW)); return;
        case SS_WHITEFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return;
        case SS_ETCHEDHORZ: DrawEdge(dc, &client, EDGE_ETCHED, BF_TOP); return;
        case SS_ETCHEDVERT: DrawEdge(dc, &client, EDGE_ETCHED, BF_LEFT); return;
        case SS_ETCHEDFRAME: DrawEdge(dc, &client, EDGE_ETCHED, BF_RECT); return;
        case SS_OWNERDRAW: {
            DRAWITEMSTRUCT item{ODT_STATIC, static_cast<UINT>(IdOf(hwnd)), 0, ODA_DRAWENTIRE,
                                IsWindowEnabled(hwnd) ? 0u : ODS_DISABLED, hwnd, dc, client, 0};
            // The parent draws during the call, so passing the address of a local is enough.
            // Without a parent nothing is drawn.
            if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
            return;
        }
        default: break;
    }
    // Comes before the edge, picture and text, which are all drawn over it.
    FillRect(dc, &client, background);
    // BF_ADJUST shrinks the client rectangle, which keeps the text inside the sunken edge.
    if (style & SS_SUNKEN) DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (kind == SS_BITMAP || kind == SS_ICON) {
        PaintPicture(hwnd, dc, s, kind, client);
        return;
    }
    look::FontScope font(dc, s.m_font);
    UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    switch (kind) {
        case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP: format |= DT_LEFT | DT_SINGLELINE; break;
        // Plain left-aligned text, and any kind not named above, wraps at words.
        default: format |= DT_LEFT | DT_WORDBREAK; break;
    }
    // DT_VCENTER works only on a single line, so centring gives up the word wrapping chosen above.
    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    look::Label(dc, TextOf(hwnd), client, format, IsWindowEnabled(hwnd));
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // Without SS_NOTIFY the control takes no mouse input, so clicks go to what lies beneath;
        // WM_NCHITTEST below answers by the same rule.
        SetMouseTransparent(hwnd, !(static_cast<DWORD>(cs->style) & SS_NOTIFY));
        // A name that is a small integer instead of a pointer is a resource id. It is only noted
        // here, and Picture loads it later.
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
                // Asked at every paint and before drawing, because the parent may also set text
                // colours on this very DC.
                s.m_brush = AskParentColours(hwnd, WM_CTLCOLORSTATIC, dc);
                PaintStatic(hwnd, dc, s);
            });
            return 0;
        // Reported as done: the text and picture kinds fill their background in PaintStatic.
        case WM_ERASEBKGND: return 1;
        case WM_SETFONT:
        case WM_GETFONT: {
            LRESULT result = 0;
            FontMessage(hwnd, s.m_font, message, wParam, lParam, result);
            return result;
        }
        case WM_SETTEXT:
        case WM_ENABLE: {
            // The default handling runs first, so the new text or enabled state is in place before
            // the repaint and the notification.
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
            // STM_SETICON carries the handle in wParam; STM_SETIMAGE carries it in lParam and the
            // type in wParam. The previous handle goes back to the sender and is not deleted here.
            s.m_image = reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : lParam);
            s.m_imageType = message == STM_SETICON ? IMAGE_ICON : wParam;
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        // Answers only when the type asked for is the type held, so an icon is not handed out as a
        // bitmap.
        case STM_GETIMAGE: return wParam == s.m_imageType ? reinterpret_cast<LRESULT>(s.m_image) : 0;
        case STM_GETICON: return s.m_imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(s.m_image) : 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace
}  // namespace qm::ui

// CS_DBLCLKS is what makes the system deliver WM_LBUTTONDBLCLK, and STN_DBLCLK depends on it.
QM_CONTROL_CLASS(WC_STATIC, &qm::ui::StaticProc, CS_DBLCLKS)
