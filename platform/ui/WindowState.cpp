// Window state: the tree, per-window data, text, show and enable, rectangles.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/Errors.h"
#include "platform/base/Threads.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Invalidation.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UserState.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/WindowData.h"
#include "platform/ui/Windowing.h"

using qm::ui::UserState;
using qm::ui::WindowObject;

namespace qm::ui {
namespace {

// Serves the LONG and LONG_PTR getters alike. The size matters only for the extra bytes; the named
// indexes are negative and return the same field for both. A result of 0 can be a real value or a
// failure with the last error set.
LONG_PTR GetLong(HWND hwnd, int index, size_t size) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Find(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->m_proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->m_instance);
        // A child reports its parent and a top-level window its owner; the result does not tell
        // which of the two it is.
        case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->m_parent ? w->m_parent : w->m_owner);
        case GWLP_ID: return w->m_id;
        // The cast to LONG keeps the sign, so where LONG_PTR is wider a style with WS_POPUP
        // (0x80000000) comes back as a negative number.
        case GWL_STYLE: return static_cast<LONG>(w->m_style);
        case GWL_EXSTYLE: return static_cast<LONG>(w->m_exStyle);
        case GWLP_USERDATA: return w->m_userData;
        default: break;
    }
    // The whole value must fit: with 8 extra bytes a 4-byte LONG can start at offsets 0 to 4, an
    // 8-byte LONG_PTR only at 0. The negative test is needed because an unknown index of -1 would
    // wrap round in the unsigned sum and pass.
    if (index < 0 || static_cast<size_t>(index) + size > w->m_extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (size == sizeof(LONG)) {
        LONG value;
        std::copy_n(w->m_extra.data() + index, sizeof(value), reinterpret_cast<BYTE*>(&value));
        return value;
    }
    LONG_PTR value;
    std::copy_n(w->m_extra.data() + index, sizeof(value), reinterpret_cast<BYTE*>(&value));
    return value;
}

// Returns the previous value (0 and a last error on failure, 0 and no error
// when the previous value was 0).
LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, size_t size, bool ansi) {
    // The old value is read and the new one written in one lock hold, so two threads setting the
    // same field each get a consistent previous value. No message is sent about the change.
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Find(hwnd);
    if (!w) return 0;
    LONG_PTR previous = 0;
    switch (index) {
        // The procedure and its text form must change together. Setting one through the A entry
        // point on a wide window means that titles and text queries reach it as narrow text from
        // then on.
        case GWLP_WNDPROC:
            if (!value) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            previous = reinterpret_cast<LONG_PTR>(w->m_proc);
            w->m_proc = reinterpret_cast<WNDPROC>(value);
            w->m_ansi = ansi;  // the new procedure speaks the text form it was set with
            break;
        case GWLP_HINSTANCE:
            previous = reinterpret_cast<LONG_PTR>(w->m_instance);
            w->m_instance = reinterpret_cast<HINSTANCE>(value);
            break;
        case GWLP_HWNDPARENT:  // sets the owner of a top-level window
            // A window with a parent is refused: giving it another would mean updating the
            // m_children lists of both parents, which is not done here.
            if (w->m_parent) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            previous = reinterpret_cast<LONG_PTR>(w->m_owner);
            w->m_owner = reinterpret_cast<HWND>(value);
            break;
        case GWLP_ID:
            previous = w->m_id;
            w->m_id = value;
            break;
        case GWL_STYLE:
            previous = static_cast<LONG>(w->m_style);
            w->m_style = static_cast<DWORD>(value);
            state.NotePaintableChange();  // it may show now
            break;
        case GWL_EXSTYLE:
            previous = static_cast<LONG>(w->m_exStyle);
            w->m_exStyle = static_cast<DWORD>(value);
            break;
        case GWLP_USERDATA:
            previous = w->m_userData;
            w->m_userData = value;
            break;
        default: {
            if (index < 0 || static_cast<size_t>(index) + size > w->m_extra.size()) {
                SetLastError(ERROR_INVALID_INDEX);
                return 0;
            }
            BYTE* at = w->m_extra.data() + index;
            if (size == sizeof(LONG)) {
                // Only the bytes of a LONG are written, so neighbouring values in the extra bytes
                // survive. The old value widens with its sign into the result.
                LONG old, now = static_cast<LONG>(value);
                std::copy_n(at, sizeof(old), reinterpret_cast<BYTE*>(&old));
                std::copy_n(reinterpret_cast<const BYTE*>(&now), sizeof(now), at);
                previous = old;
            } else {
                std::copy_n(at, sizeof(previous), reinterpret_cast<BYTE*>(&previous));
                std::copy_n(reinterpret_cast<const BYTE*>(&value), sizeof(value), at);
            }
        }
    }
    SetLastError(ERROR_SUCCESS);
    return previous;
}

// Tells whether the window exists and, if so, which text form its procedure speaks. On false
// `ansi` is left unset, so callers must test the result before reading it.
bool IsAnsiWindow(HWND hwnd, bool& ansi) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Find(hwnd);
    if (w) ansi = w->m_ansi;
    return w != nullptr;
}

// The text goes through WM_SETTEXT and not straight into m_text, so the window's procedure decides
// what to do with it. The lock from IsAnsiWindow is already released when the message is sent.
BOOL SetText(HWND hwnd, const std::u16string& text) {
    bool ansi;
    if (!IsAnsiWindow(hwnd, ansi)) return FALSE;
    if (ansi) {
        // This string must live until the send returns, as the message carries only a pointer to
        // it.
        std::string narrow = Utf8FromWide(text);
        return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(narrow.c_str())) ? TRUE : FALSE;
    }
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) ? TRUE : FALSE;
}

// The window's text through WM_GETTEXT, in the form its procedure speaks.
template <class Char>
std::basic_string<Char> QueryText(HWND hwnd) {
    // The length comes from the window's procedure, so a negative answer is treated as zero when
    // the buffer is sized. One more unit makes room for the terminating zero: a length of 5 gives
    // a buffer of 6, and the procedure is told 6.
    auto length = static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::basic_string<Char> text(static_cast<size_t>(std::max(length, 0)) + 1, Char(0));
    auto got = static_cast<int>(
        SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    // Cuts off the terminator and whatever the procedure claims beyond the length it first gave:
    // after a length of 5, an answer of 9 still yields 5 units.
    text.resize(static_cast<size_t>(std::clamp(got, 0, length)));
    return text;
}

// The result is UTF-16 in both cases. `ansi` must be the window's own flag, because it decides
// which kind of buffer the procedure is asked to fill.
std::u16string TextOf(HWND hwnd, bool ansi) {
    return ansi ? WideFromUtf8(QueryText<char>(hwnd).c_str()) : QueryText<WCHAR>(hwnd);
}

// The minimized bit is tested first, so it wins if both are set.
WPARAM SizeKind(DWORD style) {
    if (style & WS_MINIMIZE) return SIZE_MINIMIZED;
    if (style & WS_MAXIMIZE) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

// Moves a point between the window's client coordinates and the screen's
// (`direction` 1: to the screen; -1: from it).
BOOL MapPoint(HWND hwnd, LPPOINT point, int direction) {
    // With the client origin at (100, 50), direction 1 takes (5, 5) to (105, 55) and direction -1
    // takes it back. On failure the point is left as it was.
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Find(hwnd);
    if (!w || !point) return FALSE;
    POINT origin = state.ClientOrigin(*w);
    point->x += direction * origin.x;
    point->y += direction * origin.y;
    return TRUE;
}

// The show commands that activate a top-level window.
bool ActivatingShow(int command) {
    // The other commands, such as SW_SHOWNA and the minimizing ones, fall to the default and leave
    // the active window alone.
    switch (command) {
        case SW_SHOWNORMAL:
        case SW_SHOWMAXIMIZED:
        case SW_SHOW:
        case SW_RESTORE:
        case SW_SHOWDEFAULT: return true;
        default: return false;
    }
}

// Moves a window within a list that runs from top to bottom. From [A, B, C], placing A after C
// gives [B, C, A]. An insertAfter that is not in the list, or is the window itself, puts it on
// top.
void Reorder(std::vector<HWND>& siblings, HWND hwnd, HWND insertAfter) {
    // Must come before the search below: it keeps the window from being listed twice, and erasing
    // later would invalidate the iterator.
    std::erase(siblings, hwnd);
    if (insertAfter == HWND_BOTTOM) {
        siblings.push_back(hwnd);
        return;
    }
    auto at = std::find(siblings.begin(), siblings.end(), insertAfter);
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST ||
        at == siblings.end())
        siblings.insert(siblings.begin(), hwnd);
    else
        siblings.insert(at + 1, hwnd);
}

}  // namespace
}  // namespace qm::ui

// A missing window is an ordinary answer here, so this asks the table and not UserState::Find,
// which sets the last error. For another thread's window the answer may be outdated as soon as the
// lock is released.
BOOL IsWindow(HWND hwnd) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    return state.Windows().Find(hwnd) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Find(hwnd);
    if (!w) return 0;
    // The table holds only windows of this process, so its own id fits each of them.
    if (processId) *processId = GetCurrentProcessId();
    return w->m_queue->ThreadId();
}

// The style bits choose the answer: WS_CHILD gives the parent, WS_POPUP the owner. A window with
// neither gives null even if it has an owner.
HWND GetParent(HWND hwnd) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Find(hwnd);
    if (!w) return nullptr;
    if (w->m_style & WS_CHILD) return w->m_parent;
    return (w->m_style & WS_POPUP) ? w->m_owner : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Find(hwnd);
    if (!w) return nullptr;
    // Only GA_PARENT stops at the direct parent; other flags climb to the root. GA_ROOTOWNER then
    // goes on from owner to owner and stops at an owner handle that no longer names a window.
    if (flags == GA_PARENT) return w->m_parent;
    while (w->m_parent) w = state.Windows().Find(w->m_parent);
    if (flags == GA_ROOTOWNER)
        while (w->m_owner && state.Windows().Find(w->m_owner)) w = state.Windows().Find(w->m_owner);
    return w->m_handle;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Find(hwnd);
    if (!w) return nullptr;
    if (cmd == GW_CHILD) return w->m_children.empty() ? nullptr : w->m_children.front();
    if (cmd == GW_OWNER) return w->m_owner;
    WindowObject* parent = w->m_parent ? state.Windows().Find(w->m_parent) : nullptr;
    if (!parent) return nullptr;  // top-level windows keep no order
    // The parent's list holds at least this window, so the first and last entries exist.
    const auto& siblings = parent->m_children;
    auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    // The list runs top first, so "next" is one step down. In [A, B, C] the next of B is C and the
    // previous is A; stepping past either end gives null.
    switch (cmd) {
        case GW_HWNDFIRST: return siblings.front();
        case GW_HWNDLAST: return siblings.back();
        case GW_HWNDNEXT: return at + 1 < siblings.end() ? *(at + 1) : nullptr;
        case GW_HWNDPREV: return at > siblings.begin() ? *(at - 1) : nullptr;
        default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

BOOL IsChild(HWND parent, HWND hwnd) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    return state.IsDescendant(parent, hwnd) ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) { return qm::ui::GetLong(hwnd, index, sizeof(LONG_PTR)); }
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return qm::ui::GetLong(hwnd, index, sizeof(LONG_PTR)); }
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    return qm::ui::SetLong(hwnd, index, value, sizeof(LONG_PTR), false);
}
// Differs from the W form only for GWLP_WNDPROC, where it marks the window as taking narrow text.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    return qm::ui::SetLong(hwnd, index, value, sizeof(LONG_PTR), true);
}
// Where pointers are wider than LONG, the cast keeps only their low 32 bits, so pointer-sized
// values need the LongPtr forms.
LONG GetWindowLongW(HWND hwnd, int index) {
    return static_cast<LONG>(qm::ui::GetLong(hwnd, index, sizeof(LONG)));
}
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(qm::ui::SetLong(hwnd, index, value, sizeof(LONG), false));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) { return qm::ui::SetText(hwnd, qm::ui::WideText(text)); }
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) { return qm::ui::SetText(hwnd, qm::ui::WideFromUtf8(text)); }

// Asks the window's procedure by message, so it must be called without the user lock and may have
// to wait for the window's thread. An empty buffer or a missing window gives 0.
int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
    bool ansi;
    if (!text || maxCount <= 0 || !qm::ui::IsAnsiWindow(hwnd, ansi)) return 0;
    return qm::ui::CopyText(qm::ui::TextOf(hwnd, ansi), text, maxCount);
}

int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
    bool ansi;
    if (!text || maxCount <= 0 || !qm::ui::IsAnsiWindow(hwnd, ansi)) return 0;
    return qm::ui::CopyText(qm::ui::Utf8FromWide(qm::ui::TextOf(hwnd, ansi)), text, maxCount);
}

int GetWindowTextLengthW(HWND hwnd) {
    bool ansi;
    // The flag is not used further; the call serves to check that the window exists.
    if (!qm::ui::IsAnsiWindow(hwnd, ansi)) return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Reads the stored text under the lock without sending a message. It does not wait for the
// window's thread, and a procedure that answers WM_GETTEXT in its own way is not asked.
int InternalGetWindowText(HWND hwnd, LPWSTR text, int maxCount) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Find(hwnd);
    return w ? qm::ui::CopyText(w->m_text, text, maxCount) : 0;
}

// Changes the style in two lock holds with WM_SHOWWINDOW sent between them, so the window is
// looked up anew in the second. The result is whether WS_VISIBLE was set before the call, not
// whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int command) {
    auto& state = UserState::Get();
    bool wasVisible, topLevel;
    const bool show = command != SW_HIDE;
    {
        auto lock = state.Lock();
        WindowObject* w = state.Find(hwnd);
        if (!w) return FALSE;
        wasVisible = (w->m_style & WS_VISIBLE) != 0;
        topLevel = !w->m_parent && !w->m_messageOnly;
        // Minimized and maximized exclude each other, so setting one clears the other. Only the
        // style bits change here; the rectangle stays as it is.
        switch (command) {
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
            case SW_SHOWMINNOACTIVE: w->m_style = (w->m_style | WS_MINIMIZE) & ~WS_MAXIMIZE; break;
            case SW_SHOWMAXIMIZED: w->m_style = (w->m_style | WS_MAXIMIZE) & ~WS_MINIMIZE; break;
            case SW_SHOWNORMAL:
            case SW_RESTORE:
            case SW_SHOWDEFAULT: w->m_style &= ~(WS_MINIMIZE | WS_MAXIMIZE); break;
            default: break;
        }
    }
    // A top-level window shown to be used next becomes the active one (and
    // so comes to the front); the no-activate commands leave it behind.
    const bool activates = topLevel && qm::ui::ActivatingShow(command) && (!wasVisible || command != SW_SHOW) &&
                           qm::ui::ActivationIsThisThreads();
    // Visibility does not change, so there is no WM_SHOWWINDOW and no repaint. SW_RESTORE on a
    // visible top-level window can still activate it, while SW_SHOW does not.
    if (wasVisible == show) {
        if (activates && IsWindowEnabled(hwnd)) SetActiveWindow(hwnd);
        return wasVisible;
    }
    SendMessageW(hwnd, WM_SHOWWINDOW, show, 0);  // before the change, as the window expects
    {
        auto lock = state.Lock();
        WindowObject* w = state.Find(hwnd);
        // The WM_SHOWWINDOW handler may have destroyed the window.
        if (!w) return wasVisible;
        if (show) {
            w->m_style |= WS_VISIBLE;
            state.NotePaintableChange();
            // A child shown inside a hidden parent is still not visible, so nothing is invalidated
            // for it yet.
            if (state.IsVisible(*w))
                qm::ui::InvalidateTree(state, *w, nullptr, true, qm::ui::ChildPolicy::All);
        } else {
            // Must be asked before WS_VISIBLE is cleared: afterwards IsVisible would say no, and
            // the area the window covered in its parent would not be repainted.
            bool parentShows = w->m_parent && state.IsVisible(*w);
            w->m_style &= ~WS_VISIBLE;
            if (parentShows) qm::ui::InvalidateUnder(state, *w, w->m_rect);
        }
    }
    if (show) {
        qm::ui::display::WindowShown(hwnd, !activates);
        // A disabled window is shown but not activated. The test comes this late because handlers
        // may have disabled it in the meantime.
        if (activates && IsWindowEnabled(hwnd)) SetActiveWindow(hwnd);
    } else {
        qm::ui::display::WindowHidden(hwnd);
        // As a person expects: the window they used before takes over.
        if (topLevel) qm::ui::PassActivationOn(hwnd);
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Windows().Find(hwnd);
    return w && state.IsVisible(*w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Windows().Find(hwnd);
    return w && (w->m_style & WS_MINIMIZE) ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call. The style changes under the lock;
// focus, capture and WM_ENABLE follow without it, since they can run window procedures.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    auto& state = UserState::Get();
    bool wasDisabled;
    {
        auto lock = state.Lock();
        WindowObject* w = state.Find(hwnd);
        if (!w) return FALSE;
        wasDisabled = (w->m_style & WS_DISABLED) != 0;
        // `!enable` is the wanted disabled state, so the bit is touched only when it differs.
        // Asking for the state the window already has ends below without a WM_ENABLE.
        if (wasDisabled != !enable) {
            if (enable)
                w->m_style &= ~WS_DISABLED;
            else
                w->m_style |= WS_DISABLED;
        }
    }
    if (wasDisabled == !enable) return wasDisabled;
    if (!enable) {
        // A disabled window takes no input: it loses the keyboard and the mouse.
        // The keyboard stays with its active top-level window, which passes it
        // on (a dialog to its next control), so typing goes on working.
        if (GetFocus() == hwnd) {
            // The root takes the focus only if it is another window, is the active one and is
            // itself enabled. Otherwise no window keeps the focus.
            HWND root = GetAncestor(hwnd, GA_ROOT);
            SetFocus(root != hwnd && root == GetActiveWindow() && IsWindowEnabled(root) ? root : nullptr);
        }
        // A press held inside it ends here: a capture kept by a window that
        // takes no input would swallow every click (a modal dialog's owner
        // is disabled while one of its buttons still holds the mouse).
        if (HWND capture = GetCapture(); capture && (capture == hwnd || IsChild(hwnd, capture))) ReleaseCapture();
    }
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// Looks only at the window's own bit, so an enabled button in a disabled dialog gives TRUE.
// UserState::IsEnabled asks the parents as well.
BOOL IsWindowEnabled(HWND hwnd) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Windows().Find(hwnd);
    return w && !(w->m_style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Find(hwnd);
    if (!w || !rect) return FALSE;
    // This is already a child's answer, as its window and client rectangles coincide. A top-level
    // window takes its position from m_rect, because its client area lies further in by the width
    // of the frame.
    POINT origin = state.ClientOrigin(*w);
    if (!w->m_parent) origin = POINT{w->m_rect.left, w->m_rect.top};  // where its frame stands
    *rect = RECT{origin.x, origin.y, origin.x + (w->m_rect.right - w->m_rect.left),
                 origin.y + (w->m_rect.bottom - w->m_rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Find(hwnd);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, w->m_rect.right - w->m_rect.left, w->m_rect.bottom - w->m_rect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) { return qm::ui::MapPoint(hwnd, point, 1); }

BOOL ScreenToClient(HWND hwnd, LPPOINT point) { return qm::ui::MapPoint(hwnd, point, -1); }

// Rectangle, z-order and invalidation change in one lock hold; the display, activation and
// messages follow without the lock. The values for WM_MOVE and WM_SIZE are kept from that hold, so
// they describe this call even if a handler moves the window again.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto& state = UserState::Get();
    bool moved, sized, topLevel;
    RECT now;
    DWORD style;
    {
        auto lock = state.Lock();
        WindowObject* w = state.Find(hwnd);
        if (!w) return FALSE;
        const RECT before = w->m_rect;
        now = before;
        // The move keeps the old size, then the new size is measured from the new corner. {10, 10,
        // 60, 40} moved to (100, 100) becomes {100, 100, 150, 130}, and a size of 80 by 20 then
        // makes it {100, 100, 180, 120}.
        if (!(flags & SWP_NOMOVE)) now = RECT{x, y, x + (before.right - before.left), y + (before.bottom - before.top)};
        if (!(flags & SWP_NOSIZE)) {
            now.right = now.left + std::max(cx, 0);
            now.bottom = now.top + std::max(cy, 0);
        }
        // Found by comparing, not from the flags, so a call that asks for the present position and
        // size sends neither WM_MOVE nor WM_SIZE.
        moved = now.left != before.left || now.top != before.top;
        sized = (now.right - now.left) != (before.right - before.left) ||
                (now.bottom - now.top) != (before.bottom - before.top);
        // A child is ordered among its siblings and a top-level window in the list shared by all
        // threads. A message-only window has no place in either.
        if (!(flags & SWP_NOZORDER) && w->m_parent) {
            if (WindowObject* parent = state.Windows().Find(w->m_parent))
                qm::ui::Reorder(parent->m_children, hwnd, insertAfter);
        } else if (!(flags & SWP_NOZORDER) && !w->m_messageOnly) {
            if (insertAfter == HWND_TOPMOST) w->m_exStyle |= WS_EX_TOPMOST;
            if (insertAfter == HWND_NOTOPMOST) w->m_exStyle &= ~WS_EX_TOPMOST;
            qm::ui::Reorder(state.TopLevels(), hwnd, insertAfter);
        }
        topLevel = !w->m_parent && !w->m_messageOnly;
        // Stored before the invalidation below, which needs both rectangles: the old one for the
        // part of the parent that is uncovered, the new one for the window and its children where
        // they now stand.
        w->m_rect = now;
        style = w->m_style;
        if ((moved || sized) && !(flags & SWP_NOREDRAW) && state.IsVisible(*w)) {
            if (w->m_parent) qm::ui::InvalidateUnder(state, *w, before);
            qm::ui::InvalidateTree(state, *w, nullptr, true, qm::ui::ChildPolicy::All);
        }
    }
    if (moved || sized || !(flags & SWP_NOZORDER)) qm::ui::display::WindowPlaced(hwnd);
    // Without SWP_NOACTIVATE a top-level window is activated, so it comes to the front.
    const bool activate = topLevel && !(flags & SWP_NOACTIVATE) && !(flags & SWP_HIDEWINDOW) &&
                          qm::ui::ActivationIsThisThreads();
    // SW_SHOWNA is not among the activating commands, so a window shown with SWP_NOACTIVATE leaves
    // the active window alone.
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, activate ? SW_SHOW : SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    // Tested afresh, because ShowWindow may have run handlers that hid, disabled or destroyed the
    // window.
    if (activate && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) SetActiveWindow(hwnd);
    // Each coordinate is cut to 16 bits: a left edge of -10 travels as 65526, so the receiver has
    // to read it back as a signed short.
    if (moved) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(now.left), static_cast<WORD>(now.top)));
    if (sized)
        SendMessageW(hwnd, WM_SIZE, qm::ui::SizeKind(style),
                     MAKELPARAM(static_cast<WORD>(now.right - now.left), static_cast<WORD>(now.bottom - now.top)));
    return TRUE;
}

// The null insertAfter has no effect, since SWP_NOZORDER keeps the window's place in the order.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace qm::ui {

bool SetWindowData(HWND hwnd, std::unique_ptr<WindowData> data) {
    // Declared ahead of the lock, so on return the lock is released first and the old state's
    // destructor can call window functions.
    std::unique_ptr<WindowData> old;  // freed after the lock is let go
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Find(hwnd);
    if (!w) return false;
    old = std::move(w->m_data);
    w->m_data = std::move(data);
    return true;
}

// The pointer is used after the lock is released, which works only on the window's own thread.
// Replacing the state through SetWindowData also ends its life.
WindowData* GetWindowDataRaw(HWND hwnd) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Windows().Find(hwnd);
    return w ? w->m_data.get() : nullptr;
}

void SetMouseTransparent(HWND hwnd, bool transparent) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    if (WindowObject* w = state.Windows().Find(hwnd)) w->m_mouseTransparent = transparent;
}

// For a top-level window m_rect has the frame's position but the client area's size, so the frame
// is added to right and bottom only. With {100, 100, 300, 200} and a frame of 4 on each side but
// 24 on top, the result is {100, 100, 308, 228}.
BOOL GetFrameRect(HWND hwnd, LPRECT rect) {
    {
        auto& state = UserState::Get();
        auto lock = state.Lock();
        WindowObject* w = state.Find(hwnd);
        if (!w || !rect) return FALSE;
        if (!w->m_parent) {
            const RECT& r = w->m_rect;
            const RECT& f = w->m_frame;
            *rect = RECT{r.left, r.top, r.right + f.left + f.right, r.bottom + f.top + f.bottom};
            return TRUE;
        }
    }
    // Only windows with a parent get here. The block above has released the lock, which
    // GetWindowRect takes again; one thread cannot lock a std::mutex twice.
    return GetWindowRect(hwnd, rect);
}

// Stores the flag without asking for a repaint, so what is already on screen stays until the next
// painting. A handle that names no window is ignored.
void SetSeeThrough(HWND hwnd, bool seeThrough) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    if (WindowObject* w = state.Windows().Find(hwnd)) w->m_seeThrough = seeThrough;
}

}  // namespace qm::ui
