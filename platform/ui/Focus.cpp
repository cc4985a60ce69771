// Focus, activation and capture.
#include "platform/ui/Focus.h"

#include <utility>
#include <vector>

#include "platform/ui/Messaging.h"
#include "platform/ui/UserState.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/display/Display.h"

using qm::ui::UserState;

namespace qm::ui {
namespace {

// The window a SetFocus of this thread is activating the root of.
thread_local HWND t_focusComing = nullptr;

// Swaps one of the input-state windows; returns the previous one (null when
// `hwnd` is given and gone).
HWND Exchange(HWND UserState::Input::*slot, HWND hwnd, bool& ok) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    ok = !hwnd || state.Find(hwnd);
    if (!ok) return nullptr;
    HWND previous = state.InputState().*slot;
    state.InputState().*slot = hwnd;
    return previous;
}

HWND IfOwnedByCaller(HWND UserState::Input::*slot) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    HWND hwnd = state.InputState().*slot;
    WindowObject* window = hwnd ? state.Windows().Find(hwnd) : nullptr;
    return window && UserState::IsOwnedByCaller(*window) ? hwnd : nullptr;
}

// A disabled window, or one inside a disabled window, takes no focus: the
// owner of a modal box is disabled while its code still runs under the box's
// loop (a timer, a posted message), and the keys must stay with the box.
bool MayTakeFocus(HWND hwnd) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* window = state.Find(hwnd);
    return window && state.IsEnabled(*window);
}

}  // namespace
}  // namespace qm::ui

HWND SetFocus(HWND hwnd) {
    if (hwnd && !qm::ui::MayTakeFocus(hwnd)) return nullptr;
    const HWND before = qm::ui::IfOwnedByCaller(&UserState::Input::m_focus);
    if (hwnd) {
        // The root is activated first, while the focus is still where it was
        // (the window losing activation remembers it); a dialog activated
        // for the focus it is about to get leaves its remembered control
        // alone (FocusComing), so no control hears a focus it never had.
        HWND root = GetAncestor(hwnd, GA_ROOT);
        if (root != qm::ui::IfOwnedByCaller(&UserState::Input::m_active)) {
            HWND outer = std::exchange(qm::ui::t_focusComing, hwnd);
            SetActiveWindow(root);
            qm::ui::t_focusComing = outer;
        }
    }
    bool ok;
    HWND previous = qm::ui::Exchange(&UserState::Input::m_focus, hwnd, ok);
    if (!ok || previous == hwnd) return before;
    if (previous && IsWindow(previous)) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd && GetFocus() == hwnd) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return before;
}

HWND GetFocus() { return qm::ui::IfOwnedByCaller(&UserState::Input::m_focus); }

HWND SetActiveWindow(HWND hwnd) {
    if (hwnd) hwnd = GetAncestor(hwnd, GA_ROOT);
    bool ok;
    HWND previous = qm::ui::Exchange(&UserState::Input::m_active, hwnd, ok);
    if (!ok || previous == hwnd) return previous;
    if (hwnd) {
        auto& state = UserState::Get();
        auto lock = state.Lock();
        auto& order = state.TopLevels();
        std::erase(order, hwnd);
        order.insert(order.begin(), hwnd);
    }
    // The keyboard of the screen follows, so typing reaches the window without a click.
    if (hwnd) qm::ui::display::WindowActivated(hwnd);
    if (previous && IsWindow(previous))
        SendMessageW(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
    if (hwnd) SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(previous));
    return previous;
}

HWND GetActiveWindow() { return qm::ui::IfOwnedByCaller(&UserState::Input::m_active); }

namespace qm::ui {

HWND FocusComing() { return t_focusComing; }

bool ActivationIsThisThreads() {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* active = state.Windows().Find(state.InputState().m_active);
    return !active || UserState::IsOwnedByCaller(*active);
}

HWND NextToActivate(HWND leaving) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* gone = state.Windows().Find(leaving);
    // A window a person can use: shown, enabled, of this thread, and not a
    // bare pop-up (a drop-down list, a tooltip).
    auto usable = [&](const WindowObject* w) {
        return w && w->m_handle != leaving && !w->m_parent && UserState::IsOwnedByCaller(*w) && state.IsVisible(*w) &&
               !(w->m_style & WS_DISABLED) && (!(w->m_style & WS_POPUP) || (w->m_style & WS_CAPTION) == WS_CAPTION);
    };
    if (WindowObject* owner = gone ? state.Windows().Find(gone->m_owner) : nullptr; usable(owner))
        return owner->m_handle;
    for (HWND hwnd : state.TopLevels())
        if (WindowObject* w = state.Windows().Find(hwnd); usable(w)) return hwnd;
    return nullptr;
}

void PassActivationOn(HWND leaving) {
    if (GetActiveWindow() != leaving) return;
    if (HWND next = NextToActivate(leaving)) {
        SetActiveWindow(next);
        return;
    }
    SetActiveWindow(nullptr);
    if (HWND focus = GetFocus(); focus && (focus == leaving || IsChild(leaving, focus))) SetFocus(nullptr);
}

}  // namespace qm::ui

HWND GetForegroundWindow() {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    return state.InputState().m_active;
}

BOOL SetForegroundWindow(HWND hwnd) { return IsWindow(hwnd) && (SetActiveWindow(hwnd), TRUE); }

HWND SetCapture(HWND hwnd) {
    bool ok;
    HWND previous = qm::ui::Exchange(&UserState::Input::m_capture, hwnd, ok);
    if (ok && previous && previous != hwnd && IsWindow(previous))
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return previous;
}

BOOL ReleaseCapture() {
    bool ok;
    HWND previous = qm::ui::Exchange(&UserState::Input::m_capture, nullptr, ok);
    if (previous && IsWindow(previous)) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return qm::ui::IfOwnedByCaller(&UserState::Input::m_capture); }

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return 1280;
        case SM_CYSCREEN: return 1024;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL: return 17;
        case SM_CXICON:
        case SM_CYICON: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CXSIZE:
        case SM_CYSIZE: return 18;  // a button of a title bar
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        default: return 0;
    }
}

UINT GetDoubleClickTime() { return 500; }
