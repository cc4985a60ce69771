// The button control: push, default push, check box, three-state, radio,
// their automatic forms, push-like, group box and owner-drawn.
#include "platform/ui/Focus.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::ui {
namespace {

struct ButtonState : WindowData {
    WPARAM m_check = BST_UNCHECKED;
    bool m_pushed = false;    // held down by the mouse or the space bar
    bool m_tracking = false;  // the mouse went down on it and holds the capture
    bool m_focused = false;
    HFONT m_font = nullptr;
    HANDLE m_image = nullptr;
};

DWORD Kind(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }
bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

// ---- Look: drawn by the drawing layer from the state alone.
void PaintButton(HWND, HDC, const ButtonState&) {}

void Paint(HWND hwnd, ButtonState& s) {
    if (Kind(hwnd) == BS_OWNERDRAW) {
        PaintWith(hwnd, [&](HDC dc) {
            UINT state = (s.m_pushed ? ODS_SELECTED : 0) | (s.m_focused ? ODS_FOCUS : 0) |
                         (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED | ODS_GRAYED);
            DRAWITEMSTRUCT item{ODT_BUTTON, static_cast<UINT>(IdOf(hwnd)), 0, ODA_DRAWENTIRE, state, hwnd, dc,
                                ClientRectOf(hwnd), 0};
            if (HWND parent = GetParent(hwnd))
                SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        });
        return;
    }
    PaintWith(hwnd, [&](HDC dc) {
        AskParentColours(hwnd, WM_CTLCOLORBTN, dc);
        PaintButton(hwnd, dc, s);
    });
}

void SetPushed(HWND hwnd, ButtonState& s, bool pushed) {
    if (s.m_pushed == pushed) return;
    s.m_pushed = pushed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Unchecks the other radio buttons of the button's WS_GROUP group.
void UncheckGroup(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    HWND first = hwnd;
    while (!(StyleOf(first) & WS_GROUP)) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (!previous) break;
        first = previous;
    }
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c != first && (StyleOf(c) & WS_GROUP)) break;
        if (c != hwnd && (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// A user's click: automatic buttons change their check first, then the
// parent hears BN_CLICKED.
void Click(HWND hwnd, ButtonState& s) {
    switch (Kind(hwnd)) {
        case BS_AUTOCHECKBOX: SendMessageW(hwnd, BM_SETCHECK, s.m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0); break;
        case BS_AUTO3STATE: SendMessageW(hwnd, BM_SETCHECK, (s.m_check + 1) % 3, 0); break;
        case BS_AUTORADIOBUTTON:
            SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
            UncheckGroup(hwnd);
            break;
        default: break;
    }
    NotifyCommand(hwnd, BN_CLICKED);
}

LRESULT DialogCode(HWND hwnd) {
    switch (Kind(hwnd)) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW:
        case BS_USERBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
    }
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetMouseTransparent(hwnd, (static_cast<DWORD>(cs->style) & BS_TYPEMASK) == BS_GROUPBOX);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    ButtonState& s = StateOf<ButtonState>(hwnd);
    const DWORD kind = Kind(hwnd);
    switch (message) {
        case WM_GETDLGCODE: return DialogCode(hwnd);
        case WM_PAINT: Paint(hwnd, s); return 0;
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
            return r;
        }
        case WM_LBUTTONDBLCLK:
            if ((StyleOf(hwnd) & BS_NOTIFY) || kind == BS_OWNERDRAW || IsRadio(kind)) {
                NotifyCommand(hwnd, BN_DOUBLECLICKED);
                return 0;
            }
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            if (kind == BS_GROUPBOX) return 0;
            SetFocus(hwnd);
            SetCapture(hwnd);
            s.m_tracking = true;
            SetPushed(hwnd, s, true);
            return 0;
        case WM_MOUSEMOVE:
            if (s.m_tracking) SetPushed(hwnd, s, Inside(ClientRectOf(hwnd), PointOf(lParam)));
            return 0;
        case WM_LBUTTONUP: {
            if (!s.m_tracking) return 0;
            const bool inside = Inside(ClientRectOf(hwnd), PointOf(lParam));
            s.m_tracking = false;
            SetPushed(hwnd, s, false);
            ReleaseCapture();
            if (inside) Click(hwnd, s);
            return 0;
        }
        case WM_CAPTURECHANGED:
            if (s.m_tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
                s.m_tracking = false;
                SetPushed(hwnd, s, false);
            }
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && kind != BS_GROUPBOX) SetPushed(hwnd, s, true);
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && s.m_pushed) {
                SetPushed(hwnd, s, false);
                Click(hwnd, s);
            }
            return 0;
        case WM_SETFOCUS:
            s.m_focused = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            if (StyleOf(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s.m_focused = false;
            if (s.m_pushed && !s.m_tracking) SetPushed(hwnd, s, false);
            InvalidateRect(hwnd, nullptr, FALSE);
            if (StyleOf(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_KILLFOCUS);
            return 0;
        case BM_GETCHECK: return (IsCheck(kind) || IsRadio(kind)) ? static_cast<LRESULT>(s.m_check) : 0;
        case BM_SETCHECK: {
            WPARAM check = wParam;
            if (check == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) check = BST_CHECKED;
            if (!IsCheck(kind) && !IsRadio(kind)) return 0;
            if (check != s.m_check) {
                s.m_check = check & 3;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            // A checked radio button is the one the Tab key lands on in its group.
            if (IsRadio(kind)) {
                DWORD style = StyleOf(hwnd);
                SetWindowLongW(hwnd, GWL_STYLE,
                               static_cast<LONG>(s.m_check ? style | WS_TABSTOP : style & ~WS_TABSTOP));
            }
            return 0;
        }
        case BM_GETSTATE:
            return static_cast<LRESULT>(s.m_check | (s.m_pushed ? BST_PUSHED : 0) | (s.m_focused ? BST_FOCUS : 0));
        case BM_SETSTATE: SetPushed(hwnd, s, wParam != 0); return 0;
        case BM_SETSTYLE:
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((StyleOf(hwnd) & ~0xFFFFu) | (wParam & 0xFFFF)));
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case BM_CLICK:
            // As the mouse would do it: press and release inside.
            if (!IsWindowEnabled(hwnd) || kind == BS_GROUPBOX) return 0;
            SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
            return 0;
        case BM_GETIMAGE: return reinterpret_cast<LRESULT>(s.m_image);
        case BM_SETIMAGE: {
            HANDLE old = s.m_image;
            s.m_image = reinterpret_cast<HANDLE>(lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace
}  // namespace qm::ui

QM_CONTROL_CLASS(WC_BUTTON, &qm::ui::ButtonProc, CS_DBLCLKS)
