// The combo box. Its list is a list box of its own: for a drop-down combo a
// pop-up top-level window that shows under the combo while dropped.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/base/Utf.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ClassicLook.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/ListBoxState.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::ui {
namespace {

// Must be the same name that the list registration at the end of the file uses.
constexpr const WCHAR* kListClass = u"ComboLBox";

// The items and the selection live in the list box alone. The combo asks the list for them by
// message and holds nothing but its own display and drop state.
struct ComboState : WindowData {
    // Created in WM_CREATE and destroyed by the combo in WM_DESTROY.
    HWND m_list = nullptr;
    // Guards Drop and CloseUp, so that opening twice or closing twice sends no second round of
    // notifications.
    bool m_dropped = false;
    bool m_focused = false;
    LONG m_droppedHeight = 0;  // the template's height: field and list together
    // The program's font, never deleted here. While it is null, painting falls back to the GUI
    // font.
    HFONT m_font = nullptr;
    WCHAR m_typedHigh = 0;  // the first half of a character typed as two
};

// The low two bits hold the combo type as a number, not as flags. CBS_DROPDOWNLIST is 3, which
// contains the bits of both CBS_SIMPLE (1) and CBS_DROPDOWN (2), so the masked value has to be
// compared whole.
bool IsDropDownList(HWND hwnd) { return (StyleOf(hwnd) & 3) == CBS_DROPDOWNLIST; }

// ---- Look: the selection field and the drop button (the list paints itself).
void PaintComboBox(HWND hwnd, HDC dc, const ComboState& s) {
    const bool enabled = IsWindowEnabled(hwnd);
    RECT client = ClientRectOf(hwnd);
    HBRUSH background = AskParentColours(hwnd, IsDropDownList(hwnd) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc);
    RECT inner = client;
    DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // The button is as wide as a scroll bar and sits inside the sunken edge. For a client 100 wide
    // and a 17 pixel metric, the edge leaves 2 to 98, the button takes 81 to 98 and the field 2 to
    // 81. CB_GETCOMBOBOXINFO reports the same layout and must change with it.
    RECT button{inner.right - GetSystemMetrics(SM_CXVSCROLL), inner.top, inner.right, inner.bottom};
    RECT field{inner.left, inner.top, button.left, inner.bottom};
    // A drop-down list shows its field in the window colour as an edit would.
    if (!enabled || IsDropDownList(hwnd) || !background) background = GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    FillRect(dc, &field, background);
    look::ArrowButton(dc, button, DFCS_SCROLLDOWN, s.m_dropped, enabled);
    look::FontScope font(dc, s.m_font);
    SetBkMode(dc, TRANSPARENT);
    RECT text = field;
    InflateRect(&text, -1, -1);
    // While the list is open it shows the selection itself, so the field is highlighted only when
    // closed.
    const bool highlighted = enabled && s.m_focused && !s.m_dropped && IsDropDownList(hwnd);
    // SelectionBar also sets the text colour, so both branches leave the right one for DrawTextW.
    if (highlighted) look::SelectionBar(dc, text, true);
    else SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    RECT label = text;
    label.left += 2;
    const std::u16string shown = TextOf(hwnd);
    // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the next letter.
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (highlighted) look::FocusFrame(dc, text);
}

// The text of a drop-down list follows the selection; an editable combo
// keeps what was typed or chosen as its window text.
void ShowSelection(HWND hwnd, ComboState& s) {
    // LB_GETCURSEL answers -1 when nothing is selected.
    int i = static_cast<int>(SendMessageW(s.m_list, LB_GETCURSEL, 0, 0));
    std::u16string text;
    if (i >= 0) {
        // LB_GETTEXT also writes a terminating null, so the buffer gets one place more, cut off
        // again afterwards. For "Blue" it is 5 long and then 4.
        text.resize(static_cast<size_t>(SendMessageW(s.m_list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1);
        SendMessageW(s.m_list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(text.size() - 1);
    }
    // This goes past ComboProc, whose WM_SETTEXT refuses a drop-down list. With no selection a
    // drop-down list is emptied, while an editable combo keeps its text.
    if (i >= 0 || IsDropDownList(hwnd)) DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Drop(HWND hwnd, ComboState& s) {
    if (s.m_dropped || (StyleOf(hwnd) & 3) == CBS_SIMPLE) return;
    // Sent before the items are counted, so that a program may fill the list in its handler and
    // still get the right height.
    NotifyCommand(hwnd, CBN_DROPDOWN);
    RECT r;
    GetWindowRect(hwnd, &r);
    LONG items = static_cast<LONG>(SendMessageW(s.m_list, LB_GETCOUNT, 0, 0));
    LONG itemHeight = static_cast<LONG>(SendMessageW(s.m_list, LB_GETITEMHEIGHT, 0, 0));
    // The list gets what the template height leaves below the field, but at least room for one
    // item, if there is one, and 2 pixels of border. A template of 120 with a field of 21 gives
    // 99. A template no higher than the field, with items 16 high, gives 18.
    LONG height = std::max(s.m_droppedHeight - (r.bottom - r.top), std::min<LONG>(items, 1) * itemHeight + 2);
    // SWP_NOACTIVATE matters: if the list became active the combo would lose the focus, and its
    // WM_KILLFOCUS closes the list.
    SetWindowPos(s.m_list, HWND_TOPMOST, r.left, r.bottom, r.right - r.left, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The list opens on its selection, wherever it was scrolled before.
    const LRESULT chosen = SendMessageW(s.m_list, LB_GETCURSEL, 0, 0);
    if (chosen >= 0) SendMessageW(s.m_list, LB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    s.m_dropped = true;
    // With the capture, mouse messages go to the list even when the pointer is outside it.
    SetCapture(s.m_list);
    // While the list is open its keys are its own (Return chooses, Escape
    // closes), whatever the program's loop does with those keys elsewhere.
    SetKeyboardHolder(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Closes the list; `chosen` is the item the user took, -1 for none.
void CloseUp(HWND hwnd, ComboState& s, int chosen) {
    if (!s.m_dropped) return;
    // Cleared before the calls below, so that a CloseUp they lead to returns at once.
    s.m_dropped = false;
    ShowWindow(s.m_list, SW_HIDE);
    // The capture, like the keyboard below, is given up only if it is still held, so that another
    // window's is left alone.
    if (GetCapture() == s.m_list) ReleaseCapture();
    if (KeyboardHolder() == hwnd) SetKeyboardHolder(nullptr);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (chosen >= 0) {
        SendMessageW(s.m_list, LB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        // The field is updated before the notifications, so that a handler reading the text or
        // selection finds the new one.
        ShowSelection(hwnd, s);
        NotifyCommand(hwnd, CBN_SELENDOK);
        NotifyCommand(hwnd, CBN_CLOSEUP);
        NotifyCommand(hwnd, CBN_SELCHANGE);
    } else {
        // A close by F4 or Alt+arrow with nothing selected also arrives here, because LB_GETCURSEL
        // then gave -1.
        NotifyCommand(hwnd, CBN_SELENDCANCEL);
        NotifyCommand(hwnd, CBN_CLOSEUP);
    }
}

// The keyboard moves the selection of a closed combo box.
void Move(HWND hwnd, ComboState& s, WPARAM key) {
    int count = static_cast<int>(SendMessageW(s.m_list, LB_GETCOUNT, 0, 0));
    if (!count) return;
    int from = static_cast<int>(SendMessageW(s.m_list, LB_GETCURSEL, 0, 0));
    int to = from;
    switch (key) {
        // With no selection from is -1, and both Up and Down then take item 0.
        case VK_UP: to = from <= 0 ? 0 : from - 1; break;
        case VK_DOWN: to = std::min(from + 1, count - 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = count - 1; break;
        default: return;
    }
    // At either end nothing changes and nothing is notified: with 3 items and from 2, Down gives
    // min(3, 2), which is 2 again.
    if (to == from) return;
    SendMessageW(s.m_list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
    ShowSelection(hwnd, s);
    if (s.m_dropped) return;  // chosen when the list closes
    NotifyCommand(hwnd, CBN_SELENDOK);
    NotifyCommand(hwnd, CBN_SELCHANGE);
}

LRESULT Forward(ComboState& s, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = SendMessageW(s.m_list, message, wParam, lParam);
    // LB_ERR needs no mapping, since it and CB_ERR are both -1.
    return r == LB_ERRSPACE ? CB_ERRSPACE : r;
}

LRESULT ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboState& s = StateOf<ComboState>(hwnd);
    switch (message) {
        case WM_CREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // The full height has to be saved before the combo is shrunk to its field further
            // down.
            s.m_droppedHeight = cs->cy;
            // The list scrolls when the combo box asks for a bar.
            DWORD listStyle = WS_POPUP | WS_BORDER | ((cs->style & CBS_SORT) ? LBS_SORT : 0) |
                              (static_cast<DWORD>(cs->style) & WS_VSCROLL);
            // The list starts hidden, having no WS_VISIBLE, and its size here is provisional
            // because Drop sets position and height. As it is a pop-up, hwnd becomes its owner and
            // not its parent.
            s.m_list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kListClass, nullptr, listStyle, 0, 0, cs->cx,
                                       cs->cy, hwnd, nullptr, cs->hInstance, nullptr);
            // Returning -1 from WM_CREATE makes the creation of the combo fail.
            if (!s.m_list) return -1;
            // The list's state can be read as ListBoxState because its class is registered with
            // ListBoxProcedure.
            StateOf<ListBoxState>(s.m_list).m_owner = hwnd;
            // The combo itself is as high as its selection field.
            SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, LineHeight() + 6, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
            return 0;
        }
        case WM_DESTROY:
            if (KeyboardHolder() == hwnd) SetKeyboardHolder(nullptr);
            // m_list is cleared before the window goes, so that a message arriving during the
            // destruction does not find a dying handle.
            if (s.m_list) DestroyWindow(std::exchange(s.m_list, nullptr));
            return 0;
        // While the list is open all keys are claimed, or a dialog would take Return and Escape
        // for its own buttons.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (s.m_dropped ? DLGC_WANTALLKEYS : 0);
        case WM_PAINT:
            PaintWith(hwnd, [&](HDC dc) { PaintComboBox(hwnd, dc, s); });
            return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        // Painting covers the whole client area, so erasing first would only flicker.
        case WM_ERASEBKGND: return 1;
        case WM_SETFONT:
            s.m_font = reinterpret_cast<HFONT>(wParam);
            SendMessageW(s.m_list, WM_SETFONT, wParam, lParam);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(s.m_font);
        case WM_SETTEXT:
            if (IsDropDownList(hwnd)) return CB_ERR;  // its text is its selection
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetFocus(hwnd);
            if (s.m_dropped) CloseUp(hwnd, s, -1);
            else Drop(hwnd, s);
            return 0;
        // wParam is the item taken; a negative one closes the list as a cancel.
        case kListChosen: CloseUp(hwnd, s, static_cast<int>(wParam)); return 0;
        case WM_MOUSEWHEEL:  // the open list's; a closed box ignores the wheel as before
            if (s.m_dropped) SendMessageW(s.m_list, message, wParam, lParam);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_F4) {
                if (s.m_dropped) CloseUp(hwnd, s, static_cast<int>(SendMessageW(s.m_list, LB_GETCURSEL, 0, 0)));
                else Drop(hwnd, s);
            } else if (s.m_dropped && wParam == VK_RETURN) {
                CloseUp(hwnd, s, static_cast<int>(SendMessageW(s.m_list, LB_GETCURSEL, 0, 0)));
            } else if (s.m_dropped && wParam == VK_ESCAPE) {
                CloseUp(hwnd, s, -1);
            } else {
                // This also runs while the list is open. Move then changes the selection and the
                // field, and leaves the notifications to CloseUp.
                Move(hwnd, s, wParam);
            }
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == VK_DOWN || wParam == VK_UP) {
                if (s.m_dropped) CloseUp(hwnd, s, static_cast<int>(SendMessageW(s.m_list, LB_GETCURSEL, 0, 0)));
                else Drop(hwnd, s);
                return 0;
            }
            // Other Alt keys must reach the default procedure, or system keys such as Alt+F4 would
            // stop working.
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_CHAR: {
            if (IsDropDownList(hwnd)) return 0;
            std::u16string text = TextOf(hwnd);
            // The first half of a pair gives an empty result and falls through to the last branch,
            // so the text stays unchanged until the second half completes it.
            const std::u16string typed = TypedCharacter(s.m_typedHigh, static_cast<WCHAR>(wParam));
            if (wParam == u'\b') {
                // Editing happens at the end of the text, as the combo keeps no caret position. An
                // empty text stays empty.
                text.resize(utf::PreviousChar(text, text.size()));
            } else if (wParam >= u' ' && !typed.empty()) {
                text += typed;
            } else {
                return 0;
            }
            DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            NotifyCommand(hwnd, CBN_EDITUPDATE);
            NotifyCommand(hwnd, CBN_EDITCHANGE);
            return 0;
        }
        case WM_SETFOCUS:
            s.m_focused = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyCommand(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s.m_focused = false;
            // Leaving the combo cancels an open list, so CBN_CLOSEUP reaches the parent before
            // CBN_KILLFOCUS.
            CloseUp(hwnd, s, -1);
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyCommand(hwnd, CBN_KILLFOCUS);
            return 0;
        case CB_ADDSTRING: return Forward(s, LB_ADDSTRING, wParam, lParam);
        case CB_INSERTSTRING: return Forward(s, LB_INSERTSTRING, wParam, lParam);
        case CB_DELETESTRING: {
            LRESULT r = Forward(s, LB_DELETESTRING, wParam, lParam);
            // The deleted item may have been the selected one, and the field of a drop-down list
            // must not go on showing it.
            if (IsDropDownList(hwnd)) ShowSelection(hwnd, s);
            return r;
        }
        case CB_RESETCONTENT:
            Forward(s, LB_RESETCONTENT, 0, 0);
            DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
            InvalidateRect(hwnd, nullptr, FALSE);
            return CB_OKAY;
        case CB_GETCOUNT: return Forward(s, LB_GETCOUNT, 0, 0);
        case CB_GETCURSEL: return Forward(s, LB_GETCURSEL, 0, 0);
        case CB_SETCURSEL: {
            LRESULT r = Forward(s, LB_SETCURSEL, wParam, 0);
            // A selection set by the program updates the field but sends no CBN_SELCHANGE; that
            // comes from CloseUp and Move, for the user's own choices.
            ShowSelection(hwnd, s);
            return r;
        }
        case CB_GETLBTEXT: return Forward(s, LB_GETTEXT, wParam, lParam);
        case CB_GETLBTEXTLEN: return Forward(s, LB_GETTEXTLEN, wParam, 0);
        case CB_GETITEMDATA: return Forward(s, LB_GETITEMDATA, wParam, 0);
        case CB_SETITEMDATA: return Forward(s, LB_SETITEMDATA, wParam, lParam);
        case CB_FINDSTRING: return Forward(s, LB_FINDSTRING, wParam, lParam);
        case CB_FINDSTRINGEXACT: return Forward(s, LB_FINDSTRINGEXACT, wParam, lParam);
        case CB_SELECTSTRING: {
            LRESULT r = Forward(s, LB_SELECTSTRING, wParam, lParam);
            ShowSelection(hwnd, s);
            return r;
        }
        case CB_SHOWDROPDOWN:
            if (wParam) Drop(hwnd, s);
            else CloseUp(hwnd, s, -1);
            return TRUE;
        case CB_GETDROPPEDSTATE: return s.m_dropped;
        case CB_GETDROPPEDCONTROLRECT: {
            RECT r;
            GetWindowRect(hwnd, &r);
            // The rectangle is in screen coordinates and spans field and list together, whether or
            // not the list is open.
            r.bottom = r.top + s.m_droppedHeight;
            *reinterpret_cast<RECT*>(lParam) = r;
            return TRUE;
        }
        case CB_LIMITTEXT: return TRUE;
        case CB_GETITEMHEIGHT: return SendMessageW(s.m_list, LB_GETITEMHEIGHT, 0, 0);
        case CB_GETCOMBOBOXINFO: {
            auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
            // The caller must set cbSize beforehand; a wrong size is refused before anything is
            // written.
            if (!info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
            RECT client = ClientRectOf(hwnd);
            info->rcItem = RECT{2, 2, client.right - 2 - GetSystemMetrics(SM_CXVSCROLL), client.bottom - 2};
            info->rcButton = RECT{info->rcItem.right, 2, client.right - 2, client.bottom - 2};
            info->stateButton = s.m_dropped ? 0x0008 : 0;  // STATE_SYSTEM_PRESSED
            info->hwndCombo = hwnd;
            // The combo draws and edits its field itself, so an editable one has no separate edit
            // window to report.
            info->hwndItem = IsDropDownList(hwnd) ? hwnd : nullptr;
            info->hwndList = s.m_list;
            return TRUE;
        }
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace
}  // namespace qm::ui

// With CS_DBLCLKS the second of two quick clicks comes as WM_LBUTTONDBLCLK, which ComboProc
// therefore handles like a first click.
QM_CONTROL_CLASS(WC_COMBOBOX, &qm::ui::ComboProc, CS_DBLCLKS)
namespace {
// The variable exists so that the registration runs during static initialisation. CS_SAVEBITS asks
// for the pixels under the list to be kept, so that closing it need not repaint what was covered.
const bool kListRegistered = ::qm::ui::RegisterControlClass(u"ComboLBox", &::qm::ui::ListBoxProcedure, CS_DBLCLKS | CS_SAVEBITS);
}

BOOL GetComboBoxInfo(HWND combo, COMBOBOXINFO* info) {
    return SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
}
