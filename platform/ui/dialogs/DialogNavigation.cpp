// Keyboard navigation in dialogs.
#include <algorithm>
#include <cwctype>
#include <vector>

#include "platform/ui/Focus.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/DialogState.h"

namespace qm::ui {
namespace {

// By the control's own style, as the dialog manager judges it: a dialog that
// is not shown yet (its first focus is chosen then) still has reachable controls.
bool Reachable(HWND hwnd) {
    const DWORD style = StyleOf(hwnd);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The dialog's controls in tab order; a child dialog marked as a control
// parent lends its own controls in its place.
void Collect(HWND parent, std::vector<HWND>& out) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            if (Reachable(child)) Collect(child, out);
        } else {
            out.push_back(child);
        }
    }
}

// The next (or previous) control after `from` in `list` that `accept` takes,
// wrapping; null when none does.
template <class Accept>
HWND Step(const std::vector<HWND>& list, HWND from, bool previous, Accept accept) {
    if (list.empty()) return nullptr;
    const auto n = static_cast<ptrdiff_t>(list.size());
    auto at = std::find(list.begin(), list.end(), from);
    ptrdiff_t start = at == list.end() ? (previous ? 0 : n - 1) : at - list.begin();
    for (ptrdiff_t i = 1; i <= n; ++i) {
        ptrdiff_t k = ((start + (previous ? -i : i)) % n + n) % n;
        if (accept(list[static_cast<size_t>(k)])) return list[static_cast<size_t>(k)];
    }
    return nullptr;
}

LRESULT DialogCode(HWND hwnd, const MSG* msg) {
    return hwnd ? SendMessageW(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)) : 0;
}

std::u16string TextOf(HWND hwnd) {
    WCHAR text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

// The character after a single '&' in the text (0 for none).
WCHAR MnemonicOf(const std::u16string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] != u'&') return text[i + 1];
        ++i;
    }
    return 0;
}

WCHAR Upper(WCHAR c) { return static_cast<WCHAR>(std::towupper(static_cast<wint_t>(c))); }

bool ClickMnemonic(HWND dialog, WCHAR ch) {
    std::vector<HWND> controls;
    Collect(dialog, controls);
    for (size_t i = 0; i < controls.size(); ++i) {
        HWND c = controls[i];
        if (!Reachable(c)) continue;
        WCHAR m = MnemonicOf(TextOf(c));
        if (!m || Upper(m) != Upper(ch)) continue;
        LRESULT code = DialogCode(c, nullptr);
        if (code & DLGC_STATIC) {  // a label (or group box) gives the focus to the control after it
            for (size_t j = i + 1; j < controls.size(); ++j)
                if (Reachable(controls[j]) && !(DialogCode(controls[j], nullptr) & DLGC_STATIC)) {
                    FocusControl(controls[j]);
                    break;
                }
        } else if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            SendMessageW(c, BM_CLICK, 0, 0);
        } else if (code & DLGC_BUTTON) {
            SetFocus(c);
            SendMessageW(c, BM_CLICK, 0, 0);
        } else {
            FocusControl(c);
        }
        return true;
    }
    return false;
}

// Enter and Escape: the command goes to the dialog unless its button is disabled.
void SendCommand(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) return;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

bool HandleKey(HWND dialog, MSG* msg) {
    LRESULT code = DialogCode(msg->hwnd, msg);
    if (code & DLGC_WANTALLKEYS) return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) return false;
            FocusControl(GetNextDlgTabItem(dialog, GetFocus(), shift));
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) return false;
            HWND next = GetNextDlgGroupItem(dialog, GetFocus(), msg->wParam == VK_LEFT || msg->wParam == VK_UP);
            if (!next) return true;
            FocusControl(next);
            // Moving onto an automatic radio button checks it, as a click would.
            if ((DialogCode(next, nullptr) & DLGC_RADIOBUTTON) && (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessageW(next, BM_CLICK, 0, 0);
            return true;
        }
        case VK_RETURN: {
            int id = IDOK;
            LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
            if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
            HWND focus = GetFocus();
            if (focus && (DialogCode(focus, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                if (!IsWindowEnabled(focus)) return true;
                id = GetDlgCtrlID(focus);
                SendMessageW(GetParent(focus), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                             reinterpret_cast<LPARAM>(focus));
                return true;
            }
            SendCommand(dialog, id);
            return true;
        }
        case VK_ESCAPE:
            SendCommand(dialog, IDCANCEL);
            return true;
        default: return false;
    }
}

}  // namespace
}  // namespace qm::ui

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> controls;
    qm::ui::Collect(dialog, controls);
    HWND next = qm::ui::Step(controls, control, previous != FALSE, [](HWND c) {
        return (qm::ui::StyleOf(c) & WS_TABSTOP) && qm::ui::Reachable(c);
    });
    return next ? next : control;
}

HWND GetNextDlgGroupItem(HWND, HWND control, BOOL previous) {
    HWND parent = GetParent(control);
    if (!parent) return nullptr;
    std::vector<HWND> siblings;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) siblings.push_back(c);
    auto at = std::find(siblings.begin(), siblings.end(), control);
    if (at == siblings.end()) return nullptr;
    // The group runs from the last WS_GROUP control at or before it to the next WS_GROUP control.
    auto first = at;
    while (first != siblings.begin() && !(qm::ui::StyleOf(*first) & WS_GROUP)) --first;
    auto last = at + 1;
    while (last != siblings.end() && !(qm::ui::StyleOf(*last) & WS_GROUP)) ++last;
    std::vector<HWND> group(first, last);
    HWND next = qm::ui::Step(group, control, previous != FALSE, qm::ui::Reachable);
    return next ? next : control;
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    if (!dialog || !msg || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
    // A child dialog that is a control parent navigates as part of the dialog around it.
    while ((GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD) && (GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) &&
           GetParent(dialog))
        dialog = GetParent(dialog);
    switch (msg->message) {
        case WM_KEYDOWN:
            if (qm::ui::HandleKey(dialog, msg)) return TRUE;
            break;
        case WM_CHAR: {
            LRESULT code = qm::ui::DialogCode(msg->hwnd, msg);
            if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
            if (msg->wParam == u'\t' && (code & DLGC_WANTTAB)) break;
            if (msg->wParam > u' ' && qm::ui::ClickMnemonic(dialog, static_cast<WCHAR>(msg->wParam))) return TRUE;
            break;
        }
        case WM_SYSCHAR:
            if (qm::ui::ClickMnemonic(dialog, static_cast<WCHAR>(msg->wParam))) return TRUE;
            break;
        default: break;
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}
