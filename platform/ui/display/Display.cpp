// The choice of screen, and the screen's events handled on the thread that
// owns the window they are about.
#include "platform/ui/display/Display.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <string_view>

#include "platform/ui/Focus.h"
#include "platform/ui/MessageDelivery.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UserState.h"
#include "platform/ui/ThreadQueue.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/display/X11Screen.h"
#include "platform/ui/gdi/WindowSurface.h"
#include "platform/ui/input/InputPath.h"

namespace qm::ui::display {
namespace {

// Set while the core follows a change the screen made (a move by the window
// manager), so that it is not sent back.
thread_local bool t_fromScreen = false;

// How many times the program has activated a window. A window the screen
// focused is activated only when the program activated none since the
// screen reported it: the report is older than the program's own choice
// (a window manager focusing what lay under a box that just went away,
// while the program already shows the next one).
std::atomic<uint64_t> g_programActivations{0};

void Route(HWND hwnd, ScreenEvent&& event);

X11Screen* Screen() {
    static X11Screen* const screen = []() -> X11Screen* {
        const char* headless = std::getenv("QM_HEADLESS");
        if (headless && std::string_view(headless) == "1") return nullptr;
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return nullptr;
        X11Screen* opened = X11Screen::Open(name, Route);
        if (!opened) std::fprintf(stderr, "display: cannot open display %s; running headless\n", name);
        return opened;
    }();
    return screen;
}

// How a window shows on the screen; false for windows that do not show
// there by themselves (children, message-only windows, hidden ones).
bool LookOf(HWND hwnd, WindowLook& look, bool mustBeVisible) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Windows().Find(hwnd);
    if (!w || w->m_parent || w->m_messageOnly || (mustBeVisible && !state.IsVisible(*w))) return false;
    look.m_rect = w->m_rect;
    look.m_title = Utf8FromWide(w->m_text);
    // The nearest owner up the chain that is shown: a window owned by a
    // hidden one still stays above the windows it belongs to.
    const WindowObject* owner = state.Windows().Find(w->m_owner);
    while (owner && !state.IsVisible(*owner)) owner = state.Windows().Find(owner->m_owner);
    look.m_owner = owner ? owner->m_handle : nullptr;
    look.m_topmost = (w->m_exStyle & WS_EX_TOPMOST) != 0;
    // A bare pop-up (a drop-down list, a tooltip) is placed by the program alone.
    look.m_framed = !(w->m_style & WS_POPUP) || (w->m_style & WS_CAPTION) == WS_CAPTION;
    look.m_sizable = (w->m_style & WS_THICKFRAME) != 0;
    look.m_maximizable = (w->m_style & WS_MAXIMIZEBOX) != 0;
    look.m_minimizable = (w->m_style & WS_MINIMIZEBOX) != 0;
    return true;
}

// The screen's points are in the window's client area (inside any frame).
POINT OnScreen(HWND hwnd, POINT inWindow) {
    ClientToScreen(hwnd, &inWindow);
    return inWindow;
}

// The screen's word on where a top-level window lies holds at once, for
// every thread: a thread that is busy elsewhere while the window manager
// frames or moves the window (a first contact with a controller) still
// places what it shows by it. The window's own thread hears of the move
// when it next takes its messages. True when the window moved.
bool TakeScreenPlace(HWND hwnd, const RECT& to, const RECT& frame) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Windows().Find(hwnd);
    if (!w || w->m_parent) return false;
    w->m_frame = frame;
    RECT& rect = w->m_rect;
    const LONG dx = to.left - rect.left;
    const LONG dy = to.top - rect.top;
    if (dx == 0 && dy == 0) return false;
    rect = RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    return true;
}

void Apply(HWND hwnd, const ScreenEvent& event, uint64_t activationsSeen, bool moved) {
    using Kind = ScreenEvent::Kind;
    switch (event.m_kind) {
        case Kind::Exposed: {
            std::shared_ptr<WindowSurface> surface;
            RECT onSurface;
            if (FindWindowSurface(hwnd, surface, onSurface)) Screen()->Present(hwnd, surface->m_surface, event.m_rect);
            break;
        }
        case Kind::Configured: {
            RECT now{};
            if (!GetWindowRect(hwnd, &now)) break;
            // Placed already by TakeScreenPlace: the move is told, then a new size made.
            if (moved) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(now.left), static_cast<WORD>(now.top)));
            const RECT& to = event.m_rect;
            if (now.left == to.left && now.top == to.top && now.right == to.right && now.bottom == to.bottom) break;
            t_fromScreen = true;
            SetWindowPos(hwnd, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            t_fromScreen = false;
            break;
        }
        // The pointer is over this window as the screen stacks it: the press
        // belongs there, whatever order the program keeps its windows in.
        case Kind::PointerMoved: input::PointerMoved(OnScreen(hwnd, event.m_point), hwnd); break;
        case Kind::ButtonDown:
        case Kind::ButtonUp: {
            const auto button = static_cast<input::Button>(event.m_button);
            if (event.m_kind == Kind::ButtonDown)
                input::ButtonPressed(button, OnScreen(hwnd, event.m_point), hwnd);
            else
                input::ButtonReleased(button, OnScreen(hwnd, event.m_point), hwnd);
            break;
        }
        case Kind::Wheel: input::WheelTurned(OnScreen(hwnd, event.m_point), event.m_button); break;
        case Kind::KeyDown:
            input::KeyPressed(event.m_virtualKey, event.m_text.empty() ? nullptr : event.m_text.c_str());
            break;
        case Kind::KeyUp: input::KeyReleased(event.m_virtualKey); break;
        case Kind::Activated: {
            if (activationsSeen != g_programActivations) break;  // older than the program's own choice
            if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
                if (GetActiveWindow() != hwnd) {
                    t_fromScreen = true;
                    SetActiveWindow(hwnd);
                    t_fromScreen = false;
                }
                break;
            }
            // A window that takes no input (the owner of a modal dialog, one
            // the program just hid): the keyboard stays with the active window.
            if (HWND active = GetActiveWindow(); active && IsWindowVisible(active)) Screen()->TakeFocus(active);
            break;
        }
        case Kind::CloseAsked:
            if (IsWindowEnabled(hwnd)) SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Kind::Lost: break;
    }
}

std::atomic<bool> g_lost{false};

// Nothing can be shown or answered any more: every thread with a window
// leaves its message loops (a modal loop passes the quit outwards), so the
// program unwinds and gives back what it holds.
void ScreenLost() {
    if (g_lost.exchange(true)) return;
    std::vector<DWORD> threads;
    {
        auto& state = UserState::Get();
        auto lock = state.Lock();
        for (HWND top : state.TopLevels())
            if (WindowObject* w = state.Windows().Find(top)) threads.push_back(w->m_queue->ThreadId());
    }
    std::sort(threads.begin(), threads.end());
    threads.erase(std::unique(threads.begin(), threads.end()), threads.end());
    for (DWORD thread : threads) PostThreadMessageW(thread, WM_QUIT, kScreenLostExitCode, 0);
}

void Route(HWND hwnd, ScreenEvent&& event) {
    if (event.m_kind == ScreenEvent::Kind::Lost) {
        ScreenLost();
        return;
    }
    const bool moved = event.m_kind == ScreenEvent::Kind::Configured && TakeScreenPlace(hwnd, event.m_rect, event.m_frame);
    RunOnWindowThread(hwnd, [hwnd, event = std::move(event), seen = g_programActivations.load(), moved] {
        Apply(hwnd, event, seen, moved);
    });
}

}  // namespace

bool IsReal() { return Screen() != nullptr; }

bool Lost() { return g_lost; }

void WindowShown(HWND hwnd, bool leaveFocus) {
    WindowLook look;
    look.m_activating = !leaveFocus;
    if (X11Screen* screen = Screen(); screen && LookOf(hwnd, look, true)) screen->Show(hwnd, look);
}

void WindowHidden(HWND hwnd) {
    if (X11Screen* screen = Screen()) screen->Hide(hwnd);
}

void WindowPlaced(HWND hwnd) {
    WindowLook look;
    if (X11Screen* screen = Screen(); screen && !t_fromScreen && LookOf(hwnd, look, false))
        screen->Place(hwnd, look);
}

void WindowRetitled(HWND hwnd) {
    WindowLook look;
    if (X11Screen* screen = Screen(); screen && LookOf(hwnd, look, false)) screen->SetTitle(hwnd, look.m_title);
}

void WindowActivated(HWND hwnd) {
    if (!t_fromScreen) ++g_programActivations;
    WindowLook look;
    if (X11Screen* screen = Screen(); screen && !t_fromScreen && LookOf(hwnd, look, false)) screen->TakeFocus(hwnd);
}

void CursorChanged(unsigned shape) {
    if (X11Screen* screen = Screen()) screen->SetCursor(shape);
}

void WindowGone(HWND hwnd) {
    if (X11Screen* screen = Screen()) screen->Forget(hwnd);
}

void Present(HWND top, cairo_surface_t* surface, const RECT& area) {
    if (X11Screen* screen = Screen()) screen->Present(top, surface, area);
}

void Flush() {
    if (X11Screen* screen = Screen()) screen->Flush();
}

}  // namespace qm::ui::display
