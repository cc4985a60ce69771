// The up-down control with an optional buddy window: a click on an arrow
// (or an arrow key in the buddy) asks the parent (UDN_DELTAPOS, which may
// refuse), moves the position, writes it into the buddy with
// UDS_SETBUDDYINT and reports WM_VSCROLL/WM_HSCROLL SB_THUMBPOSITION.
#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/ui/Focus.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ClassicLook.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::ui {
namespace {

constexpr LONG kWidth = 17;

// The state of one up-down window. When UDS_SETBUDDYINT is set, the buddy's text counts for more
// than m_pos: Spin and the two get-position messages read the text back into m_pos before using
// it.
struct UpDownState : WindowData {
    int m_lower = 100;  // the default range runs backwards
    int m_upper = 0;
    int m_pos = 0;
    HWND m_buddy = nullptr;
    // Null unless UDS_ARROWKEYS was set when the buddy was attached; Release takes null to mean
    // there is nothing to undo.
    WNDPROC m_buddyProc = nullptr;  // the buddy's own procedure, when its arrow keys come here
};

bool Horizontal(HWND hwnd) { return (StyleOf(hwnd) & UDS_HORZ) != 0; }

// ---- Look: two arrow buttons, up over down (left beside right).
void PaintUpDown(HWND hwnd, HDC dc, const UpDownState&) {
    const bool enabled = IsWindowEnabled(hwnd);
    RECT r = ClientRectOf(hwnd);
    if (Horizontal(hwnd)) {
        // The second button runs to the far edge, so it takes the odd pixel: a width of 17 splits
        // into 8 and 9.
        const LONG half = r.right / 2;
        look::ArrowButton(dc, RECT{0, 0, half, r.bottom}, DFCS_SCROLLLEFT, false, enabled);
        look::ArrowButton(dc, RECT{half, 0, r.right, r.bottom}, DFCS_SCROLLRIGHT, false, enabled);
    } else {
        const LONG half = r.bottom / 2;
        look::ArrowButton(dc, RECT{0, 0, r.right, half}, DFCS_SCROLLUP, false, enabled);
        look::ArrowButton(dc, RECT{0, half, r.right, r.bottom}, DFCS_SCROLLDOWN, false, enabled);
    }
}

std::u16string Format(HWND hwnd, int value) {
    // Widened before negating, because the smallest int has no positive counterpart in int.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    // Works from the right so that earlier insertions don't shift later ones: 1234567 becomes
    // 1234,567 and then 1,234,567. The sign is added only afterwards; counted as a digit, it would
    // turn -123 into -,123.
    if (!(StyleOf(hwnd) & UDS_NOTHOUSANDS))
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(digits.begin() + at, ',');
    if (value < 0) digits.insert(digits.begin(), '-');
    return std::u16string(digits.begin(), digits.end());
}

void ShowInBuddy(HWND hwnd, const UpDownState& s) {
    if (s.m_buddy && (StyleOf(hwnd) & UDS_SETBUDDYINT)) SetWindowTextW(s.m_buddy, Format(hwnd, s.m_pos).c_str());
}

// Reads the buddy's number back (thousands separators allowed); false when it is none.
bool ReadBuddy(const UpDownState& s, int& value) {
    std::u16string text = TextOf(s.m_buddy);
    // Commas are dropped wherever they stand, so 1,2,3 reads as 123.
    std::erase(text, u',');
    if (text.empty()) return false;
    long long v = 0;
    size_t i = text[0] == u'-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        v = v * 10 + (text[i] - u'0');
        // Checked after each digit, so v can't overflow however long the text is. On this and
        // every other failure, value keeps what it held, which lets Spin pass m_pos itself.
        if (v > 0x7FFFFFFF) return false;
    }
    value = static_cast<int>(text[0] == u'-' ? -v : v);
    return true;
}

void Spin(HWND hwnd, UpDownState& s, int steps) {
    // Picks up a number typed since the last step; text that is no number leaves the old position
    // as the starting point.
    if (s.m_buddy && (StyleOf(hwnd) & UDS_SETBUDDYINT)) ReadBuddy(s, s.m_pos);
    // "Up" moves towards the upper end of the range, whichever way it runs.
    int delta = s.m_upper >= s.m_lower ? steps : -steps;
    NMUPDOWN nm{};
    nm.iPos = s.m_pos;
    nm.iDelta = delta;
    if (NotifyParent(hwnd, UDN_DELTAPOS, &nm.hdr)) return;  // refused
    int low = std::min(s.m_lower, s.m_upper), high = std::max(s.m_lower, s.m_upper);
    // The delta is taken from the notification structure again, so a parent that changed iDelta
    // while handling UDN_DELTAPOS sets the size of the step.
    int pos = s.m_pos + nm.iDelta;
    // Wrapping lands on the opposite end and doesn't carry the excess: in 0 to 100, a step of 5
    // from 98 gives 0 with UDS_WRAP and 100 without.
    if (pos > high) pos = (StyleOf(hwnd) & UDS_WRAP) ? low : high;
    if (pos < low) pos = (StyleOf(hwnd) & UDS_WRAP) ? high : low;
    s.m_pos = pos;
    ShowInBuddy(hwnd, s);
    // Sent after the buddy has its new text, so a handler that reads either one sees the new
    // position. The message carries only 16 bits of it (-1 arrives as 0xFFFF); UDM_GETPOS32 gives
    // the full value.
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s.m_pos)), reinterpret_cast<LPARAM>(hwnd));
}

// Buddies whose arrow keys spin their up-down control.
std::mutex g_buddiesMutex;
// Maps each buddy to its up-down control. BuddyProc is called with the buddy's handle alone and
// finds the control's state through this map.
std::unordered_map<HWND, HWND> g_buddies;

LRESULT BuddyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND upDown;
    {
        // Held for the lookup only. Spin sets the buddy's text, which sends a message back into
        // this procedure on the same thread, and a std::mutex still held there would deadlock.
        std::lock_guard lock(g_buddiesMutex);
        auto it = g_buddies.find(hwnd);
        upDown = it == g_buddies.end() ? nullptr : it->second;
    }
    UpDownState* s = upDown ? GetWindowData<UpDownState>(upDown) : nullptr;
    if (!s) return DefWindowProcW(hwnd, message, wParam, lParam);
    WNDPROC own = s->m_buddyProc;
    // The key is swallowed even when the parent refuses the step. While the up-down is disabled,
    // the key goes on to the buddy's own procedure instead.
    if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && IsWindowEnabled(upDown)) {
        Spin(upDown, *s, wParam == VK_UP ? 1 : -1);
        return 0;
    }
    // The entry goes with the window, so a later window given the same handle value isn't taken
    // for this buddy. The lock ends with this block, before the buddy's own procedure runs.
    if (message == WM_NCDESTROY) {
        std::lock_guard lock(g_buddiesMutex);
        g_buddies.erase(hwnd);
    }
    return CallWindowProcW(own, hwnd, message, wParam, lParam);
}

void Release(UpDownState& s) {
    if (!s.m_buddy || !s.m_buddyProc) return;
    // Restores the procedure only while BuddyProc is still the one installed; if other code has
    // subclassed the buddy since, writing the old value would cut that code out.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(s.m_buddy, GWLP_WNDPROC)) == &BuddyProc)
        SetWindowLongPtrW(s.m_buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s.m_buddyProc));
    std::lock_guard lock(g_buddiesMutex);
    g_buddies.erase(s.m_buddy);
    // Makes a second call do nothing, as when the buddy is cleared first and the control destroyed
    // later.
    s.m_buddyProc = nullptr;
}

HWND SetBuddy(HWND hwnd, UpDownState& s, HWND buddy) {
    HWND old = s.m_buddy;
    // Must come before m_buddy changes, since it works on the old buddy. It also matters when the
    // same buddy is set again: without it, BuddyProc would be saved as the buddy's own procedure
    // and would call itself endlessly.
    Release(s);
    s.m_buddy = buddy;
    if (!buddy) return old;
    const DWORD style = StyleOf(hwnd);
    if (style & UDS_ARROWKEYS) {
        s.m_buddyProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc)));
        std::lock_guard lock(g_buddiesMutex);
        g_buddies[buddy] = hwnd;
    }
    if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
        // Sits on the buddy's edge, which gives up the room.
        RECT b;
        GetWindowRect(buddy, &b);
        POINT at{b.left, b.top};
        // GetWindowRect gives screen coordinates while MoveWindow takes those of the parent's
        // client area. Both windows are placed from this one point, so they need to have the same
        // parent.
        ScreenToClient(GetParent(buddy), &at);
        LONG width = b.right - b.left, height = b.bottom - b.top;
        // The two windows overlap by 2 pixels and together fill the buddy's old span. A buddy 100
        // wide shrinks to 85; on the right the control starts at 83 and ends at 100, on the left
        // the buddy starts at 15.
        LONG buddyWidth = std::max<LONG>(width - kWidth + 2, 0);
        if (style & UDS_ALIGNRIGHT) {
            MoveWindow(buddy, at.x, at.y, buddyWidth, height, TRUE);
            MoveWindow(hwnd, at.x + buddyWidth - 2, at.y, kWidth, height, TRUE);
        } else {
            MoveWindow(buddy, at.x + kWidth - 2, at.y, buddyWidth, height, TRUE);
            MoveWindow(hwnd, at.x, at.y, kWidth, height, TRUE);
        }
    }
    return old;
}

LRESULT UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    UpDownState& s = StateOf<UpDownState>(hwnd);
    switch (message) {
        case WM_CREATE:
            // The auto buddy is the sibling just before this window in Z order, so it has to exist
            // before the up-down is created.
            if (StyleOf(hwnd) & UDS_AUTOBUDDY) SetBuddy(hwnd, s, GetWindow(hwnd, GW_HWNDPREV));
            ShowInBuddy(hwnd, s);
            return 0;
        case WM_DESTROY: Release(s); return 0;
        case WM_PAINT:
            PaintWith(hwnd, [&](HDC dc) { PaintUpDown(hwnd, dc, s); });
            return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        // Claims the background is erased, because the two buttons cover the whole client area;
        // erasing first would only flicker.
        case WM_ERASEBKGND: return 1;
        case WM_LBUTTONDOWN: {
            // The upper (or right) half is "up".
            RECT r = ClientRectOf(hwnd);
            POINT p = PointOf(lParam);
            bool up = Horizontal(hwnd) ? p.x >= r.right / 2 : p.y < r.bottom / 2;
            // Moves the focus before the step, so the arrow keys go to the buddy after a click.
            if (s.m_buddy && IsWindowEnabled(s.m_buddy)) SetFocus(s.m_buddy);
            Spin(hwnd, s, up ? 1 : -1);
            return 0;
        }
        case UDM_SETRANGE:
            // The upper end is in the low word and the lower end in the high word. The SHORT casts
            // keep the sign, so 0xFFFF means -1. The position stays as it is until the next step
            // or set-position message brings it into the new range.
            s.m_upper = static_cast<SHORT>(LOWORD(lParam));
            s.m_lower = static_cast<SHORT>(HIWORD(lParam));
            return 0;
        case UDM_GETRANGE: return MAKELRESULT(static_cast<WORD>(s.m_upper), static_cast<WORD>(s.m_lower));
        case UDM_SETRANGE32:
            s.m_lower = static_cast<int>(wParam);
            s.m_upper = static_cast<int>(lParam);
            return 0;
        case UDM_GETRANGE32:
            if (wParam) *reinterpret_cast<int*>(wParam) = s.m_lower;
            if (lParam) *reinterpret_cast<int*>(lParam) = s.m_upper;
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            int old = s.m_pos;
            int pos = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(lParam);
            // std::clamp needs its bounds in ascending order, which a backwards range doesn't
            // give. With the default range, 150 becomes 100.
            s.m_pos = std::clamp(pos, std::min(s.m_lower, s.m_upper), std::max(s.m_lower, s.m_upper));
            ShowInBuddy(hwnd, s);
            InvalidateRect(hwnd, nullptr, FALSE);
            return old;
        }
        case UDM_GETPOS:
        case UDM_GETPOS32: {
            // Set only when a buddy should hold the number but its text can't be read. The last
            // known position is returned even then, with the flag in the high word for UDM_GETPOS
            // or through lParam for UDM_GETPOS32.
            bool error = false;
            if (s.m_buddy && (StyleOf(hwnd) & UDS_SETBUDDYINT)) {
                int value;
                if (ReadBuddy(s, value)) s.m_pos = value;
                else error = true;
            }
            if (message == UDM_GETPOS32) {
                if (lParam) *reinterpret_cast<BOOL*>(lParam) = error;
                return s.m_pos;
            }
            return MAKELRESULT(static_cast<WORD>(s.m_pos), error ? 1 : 0);
        }
        case UDM_SETBUDDY: return reinterpret_cast<LRESULT>(SetBuddy(hwnd, s, reinterpret_cast<HWND>(wParam)));
        case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(s.m_buddy);
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace
}  // namespace qm::ui

QM_CONTROL_CLASS(UPDOWN_CLASS, &qm::ui::UpDownProc, 0)
