// The button control: push, default push, check box, three-state, radio,
// their automatic forms, push-like, group box and owner-drawn.
#include "platform/ui/Focus.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ClassicLook.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::ui {
namespace {

// m_pushed is what the button shows, m_tracking is whether a mouse press is in progress. Dragging
// off the button clears the first and keeps the second; the space bar sets only the first.
struct ButtonState : WindowData {
    WPARAM m_check = BST_UNCHECKED;
    bool m_pushed = false;    // held down by the mouse or the space bar
    bool m_tracking = false;  // the mouse went down on it and holds the capture
    bool m_focused = false;
    // The font and the image are handles supplied by messages; the code here never deletes them.
    HFONT m_font = nullptr;
    HANDLE m_image = nullptr;
};

// Read from the live style on each call, so a kind changed by BM_SETSTYLE counts from the next
// message on.
DWORD Kind(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }
bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

// ---- Look.
constexpr LONG kMarkSize = 13;  // check box and radio mark
constexpr LONG kMarkGap = 4;    // between the mark and its text

// Where BS_LEFT/BS_RIGHT/BS_CENTER and BS_TOP/BS_BOTTOM/BS_VCENTER put the
// text; `centred` is the default of the kind.
UINT TextFormat(DWORD style, bool centred) {
    UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the mask gives four cases; with neither bit
    // set the kind's default applies. BS_VCENTER below is built the same way from BS_TOP and
    // BS_BOTTOM.
    switch (style & BS_CENTER) {
        case BS_LEFT: format |= DT_LEFT; break;
        case BS_RIGHT: format |= DT_RIGHT; break;
        case BS_CENTER: format |= DT_CENTER; break;
        default: format |= centred ? DT_CENTER : DT_LEFT; break;
    }
    // DrawText honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE, so a multi-line
    // format carries neither.
    if (!(style & BS_MULTILINE)) {
        switch (style & BS_VCENTER) {
            case BS_TOP: break;
            case BS_BOTTOM: format |= DT_BOTTOM; break;
            default: format |= DT_VCENTER; break;
        }
    }
    return format;
}

// The text's own rectangle inside `area` (for the focus frame).
RECT TextBox(HDC dc, const std::u16string& text, const RECT& area, UINT format) {
    RECT box = area;
    // DT_CALCRECT measures without drawing and shrinks the box to the text. The box is then placed
    // by the alignment flags: text 40 wide, centred in an area from 0 to 100, gets left 30 and
    // right 70.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
    const LONG width = box.right - box.left, height = box.bottom - box.top;
    box.left = (format & DT_CENTER) ? area.left + (area.right - area.left - width) / 2
               : (format & DT_RIGHT) ? area.right - width
                                     : area.left;
    box.top = (format & DT_VCENTER) ? area.top + (area.bottom - area.top - height) / 2
              : (format & DT_BOTTOM) ? area.bottom - height
                                     : area.top;
    box.right = box.left + width;
    box.bottom = box.top + height;
    return box;
}

void PaintImage(HDC dc, HANDLE image, const RECT& area, bool icon) {
    if (icon) {
        // The centring takes the icon as 32 by 32: in an area 100 wide it starts 34 from the left.
        DrawIcon(dc, area.left + (area.right - area.left - 32) / 2, area.top + (area.bottom - area.top - 32) / 2,
                 static_cast<HICON>(image));
        return;
    }
    BITMAP info{};
    // A handle that GetObjectW can't describe draws nothing, and no memory DC has been made yet.
    if (!GetObjectW(image, sizeof(info), &info)) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, image);
    BitBlt(dc, area.left + (area.right - area.left - info.bmWidth) / 2,
           area.top + (area.bottom - area.top - info.bmHeight) / 2, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The old bitmap goes back in before the DC is deleted, so the caller's bitmap doesn't stay
    // selected in it.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void PaintPush(HWND hwnd, HDC dc, const ButtonState& s, bool pushed, HBRUSH) {
    const DWORD style = StyleOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    RECT client = ClientRectOf(hwnd);
    RECT content = look::PushFace(dc, client, pushed, (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    InflateRect(&content, -1, -1);
    // An image replaces the text only if one is set and the style asks for it. With both BS_BITMAP
    // and BS_ICON set, the handle is treated as a bitmap.
    if (s.m_image && (style & (BS_BITMAP | BS_ICON))) {
        PaintImage(dc, s.m_image, content, !(style & BS_BITMAP));
    } else {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        look::Label(dc, TextOf(hwnd), content, TextFormat(style, true), enabled);
    }
    if (s.m_focused) {
        RECT focus = client;
        InflateRect(&focus, (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? -4 : -3,
                    (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? -4 : -3);
        look::FocusFrame(dc, focus);
    }
}

void PaintMarked(HWND hwnd, HDC dc, const ButtonState& s, HBRUSH background) {
    const DWORD style = StyleOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    RECT client = ClientRectOf(hwnd);
    FillRect(dc, &client, background ? background : GetSysColorBrush(COLOR_BTNFACE));
    const bool leftText = (style & BS_LEFTTEXT) != 0;
    const LONG markTop = client.top + (client.bottom - client.top - kMarkSize) / 2;
    // In a client area 100 wide the mark spans 0 to 13 and the text starts at 17; with BS_LEFTTEXT
    // the mark spans 87 to 100 and the text ends at 83. The right edge is filled in below, since
    // it depends on the left.
    RECT mark{leftText ? client.right - kMarkSize : client.left, markTop, 0, markTop + kMarkSize};
    mark.right = mark.left + kMarkSize;
    UINT state = IsRadio(Kind(hwnd)) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (s.m_check == BST_CHECKED) state |= DFCS_CHECKED;
    if (s.m_pushed) state |= DFCS_PUSHED;
    if (!enabled) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &mark, DFC_BUTTON, state);
    // The call above drew an unchecked box, because only BST_CHECKED adds DFCS_CHECKED; this one
    // draws over it.
    if (s.m_check == BST_INDETERMINATE) {
        // The third state: a greyed check.
        DrawFrameControl(dc, &mark, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE);
    }
    RECT text = client;
    if (leftText)
        text.right = mark.left - kMarkGap;
    else
        text.left = mark.right + kMarkGap;
    const std::u16string label = TextOf(hwnd);
    const UINT format = TextFormat(style, false);
    look::Label(dc, label, text, format, enabled);
    if (s.m_focused && !label.empty()) {
        RECT focus = TextBox(dc, label, text, format);
        InflateRect(&focus, 1, 1);
        // Inflating may push the frame past the client area, so it is cut back to it.
        IntersectRect(&focus, &focus, &client);
        look::FocusFrame(dc, focus);
    }
}

void PaintButton(HWND hwnd, HDC dc, const ButtonState& s, HBRUSH background) {
    look::FontScope font(dc, s.m_font);
    const DWORD kind = Kind(hwnd);
    if (kind == BS_GROUPBOX) {
        look::GroupFrame(dc, ClientRectOf(hwnd), TextOf(hwnd), background, IsWindowEnabled(hwnd));
    } else if (IsCheck(kind) || IsRadio(kind)) {
        // A push-like check box or radio button stays down while its check is set, the third state
        // included, not only while it is pressed.
        if (StyleOf(hwnd) & BS_PUSHLIKE)
            PaintPush(hwnd, dc, s, s.m_pushed || s.m_check != BST_UNCHECKED, background);
        else
            PaintMarked(hwnd, dc, s, background);
    } else {
        PaintPush(hwnd, dc, s, s.m_pushed, background);
    }
}

void Paint(HWND hwnd, ButtonState& s) {
    // The button draws nothing itself here: the parent gets the DC, the rectangle and the state in
    // WM_DRAWITEM, with the control id as wParam. Without a parent nothing is drawn.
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
    // Push buttons ask for button colours; the kinds that show the parent
    // around them (marks, group boxes) ask as statics do.
    const DWORD kind = Kind(hwnd);
    const bool pushLike = !(IsCheck(kind) || IsRadio(kind) || kind == BS_GROUPBOX) || (StyleOf(hwnd) & BS_PUSHLIKE);
    PaintWith(hwnd, [&](HDC dc) {
        HBRUSH background = AskParentColours(hwnd, pushLike ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, dc);
        PaintButton(hwnd, dc, s, background);
    });
}

void SetPushed(HWND hwnd, ButtonState& s, bool pushed) {
    // Mouse moves during a press call this each time; only a real change causes a repaint.
    if (s.m_pushed == pushed) return;
    s.m_pushed = pushed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Unchecks the other radio buttons of the button's WS_GROUP group.
void UncheckGroup(HWND hwnd) {
    // Walks back to the nearest sibling with WS_GROUP, or to the first sibling, then forward until
    // the next WS_GROUP. With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C starts at
    // A, unchecks the radio buttons among A and B, and stops at D.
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
        // Asking for the dialog code instead of reading the style leaves check boxes in the group
        // alone and also reaches radio buttons of other window classes.
        if (c != hwnd && (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// A user's click: automatic buttons change their check first, then the
// parent hears BN_CLICKED.
void Click(HWND hwnd, ButtonState& s) {
    // The check is changed by message, not by writing m_check, so that BM_SETCHECK also does the
    // repaint and the tab stop. Kinds that aren't automatic keep their check and only notify.
    switch (Kind(hwnd)) {
        case BS_AUTOCHECKBOX: SendMessageW(hwnd, BM_SETCHECK, s.m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0); break;
        // Cycles unchecked, checked, indeterminate: 0 to 1, 1 to 2, 2 back to 0.
        case BS_AUTO3STATE: SendMessageW(hwnd, BM_SETCHECK, (s.m_check + 1) % 3, 0); break;
        case BS_AUTORADIOBUTTON:
            SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
            UncheckGroup(hwnd);
            break;
        default: break;
    }
    // Comes last because the parent may do anything in reply, even destroy the button. Both
    // callers return straight after Click without using the state again.
    NotifyCommand(hwnd, BN_CLICKED);
}

// UncheckGroup depends on the DLGC_RADIOBUTTON bit returned here to find the members of a group.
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
    // Handled before the state is fetched. The style is taken from the creation data, and group
    // boxes alone are made mouse-transparent and see-through.
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        const bool group = (static_cast<DWORD>(cs->style) & BS_TYPEMASK) == BS_GROUPBOX;
        SetMouseTransparent(hwnd, group);
        SetSeeThrough(hwnd, group);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    ButtonState& s = StateOf<ButtonState>(hwnd);
    const DWORD kind = Kind(hwnd);
    switch (message) {
        case WM_GETDLGCODE: return DialogCode(hwnd);
        case WM_PAINT: Paint(hwnd, s); return 0;
        // Reports the background as erased, which leaves the drawing to WM_PAINT.
        case WM_ERASEBKGND: return 1;
        case WM_SETFONT:
        case WM_GETFONT: {
            LRESULT result = 0;
            FontMessage(hwnd, s.m_font, message, wParam, lParam, result);
            return result;
        }
        case WM_SETTEXT:
        case WM_ENABLE: {
            // The default handling goes first, so that the repaint finds the new text or enabled
            // state.
            LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        // With CS_DBLCLKS the second press of a quick pair arrives as this message instead of
        // WM_LBUTTONDOWN. Kinds that don't report double clicks fall through, so that two quick
        // clicks count as two.
        case WM_LBUTTONDBLCLK:
            if ((StyleOf(hwnd) & BS_NOTIFY) || kind == BS_OWNERDRAW || IsRadio(kind)) {
                NotifyCommand(hwnd, BN_DOUBLECLICKED);
                return 0;
            }
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            if (kind == BS_GROUPBOX) return 0;
            SetFocus(hwnd);
            // The capture keeps mouse messages coming after the pointer leaves the button, which
            // WM_MOUSEMOVE and WM_LBUTTONUP need to follow the press to its end.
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
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here; that handler
            // would otherwise treat the release as a cancelled press. Click waits until the
            // capture is gone, so the parent's reply, perhaps a modal dialog, doesn't run with the
            // mouse held.
            s.m_tracking = false;
            SetPushed(hwnd, s, false);
            ReleaseCapture();
            if (inside) Click(hwnd, s);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Another window took the capture in mid-press: the press is dropped without a click.
            if (s.m_tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
                s.m_tracking = false;
                SetPushed(hwnd, s, false);
            }
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && kind != BS_GROUPBOX) SetPushed(hwnd, s, true);
            return 0;
        case WM_KEYUP:
            // Requires a press seen by this button: a space bar pressed in another window and
            // released here does nothing.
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
            // Losing the focus cancels a space bar press, as its WM_KEYUP will go elsewhere. A
            // mouse press carries on, since it follows the capture.
            if (s.m_pushed && !s.m_tracking) SetPushed(hwnd, s, false);
            InvalidateRect(hwnd, nullptr, FALSE);
            if (StyleOf(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_KILLFOCUS);
            return 0;
        case BM_GETCHECK: return (IsCheck(kind) || IsRadio(kind)) ? static_cast<LRESULT>(s.m_check) : 0;
        case BM_SETCHECK: {
            WPARAM check = wParam;
            // Kinds without a third state take an indeterminate check as checked.
            if (check == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) check = BST_CHECKED;
            if (!IsCheck(kind) && !IsRadio(kind)) return 0;
            if (check != s.m_check) {
                // The check stays within the two low bits, clear of BST_PUSHED (4) and BST_FOCUS
                // (8), so BM_GETSTATE can combine them: checked, pushed and focused gives 1 | 4 |
                // 8 = 13.
                s.m_check = check & 3;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            // A checked radio button is the one the Tab key lands on in its group.
            if (IsRadio(kind)) {
                // Runs even if the check didn't change, so repeating BM_SETCHECK brings the tab
                // stop back in line.
                DWORD style = StyleOf(hwnd);
                SetWindowLongW(hwnd, GWL_STYLE,
                               static_cast<LONG>(s.m_check ? style | WS_TABSTOP : style & ~WS_TABSTOP));
            }
            return 0;
        }
        case BM_GETSTATE:
            return static_cast<LRESULT>(s.m_check | (s.m_pushed ? BST_PUSHED : 0) | (s.m_focused ? BST_FOCUS : 0));
        // Changes only the pushed look; no capture is taken and no click follows.
        case BM_SETSTATE: SetPushed(hwnd, s, wParam != 0); return 0;
        case BM_SETSTYLE:
            // Only the low 16 bits, the button styles, are replaced: 0x50010000 with wParam 1
            // becomes 0x50010001, with the window styles kept.
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((StyleOf(hwnd) & ~0xFFFFu) | (wParam & 0xFFFF)));
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case BM_CLICK:
            // As the mouse would do it: press and release inside.
            if (!IsWindowEnabled(hwnd) || kind == BS_GROUPBOX) return 0;
            // An lParam of 0 is the client point (0, 0), which counts as inside unless the button
            // is empty. Focus and capture move as for a real click.
            SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
            return 0;
        case BM_GETIMAGE: return reinterpret_cast<LRESULT>(s.m_image);
        case BM_SETIMAGE: {
            HANDLE old = s.m_image;
            // The previous handle goes back to the sender, who stays responsible for it. The image
            // type in wParam isn't read; PaintPush goes by the style.
            s.m_image = reinterpret_cast<HANDLE>(lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace
}  // namespace qm::ui

// WM_LBUTTONDBLCLK is sent only to classes with CS_DBLCLKS; without it BN_DOUBLECLICKED would
// never be reported.
QM_CONTROL_CLASS(WC_BUTTON, &qm::ui::ButtonProc, CS_DBLCLKS)
