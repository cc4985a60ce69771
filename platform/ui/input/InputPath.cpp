/*
 * Turns pointer, button, wheel and key events into window messages for one target window. A press,
 * release or key event first updates the shared device record, then a target is looked up in the
 * window state, and the message is queued with flags taken from that record. The device mutex is
 * held until the message is queued, so messages enter the queue in the order the record changed.
 * Where both locks are held, the device mutex is taken first and the window-state lock second;
 * keep that order to avoid a deadlock.
 */
#include "platform/ui/input/InputPath.h"

#include <cstdlib>
#include <mutex>
#include <tuple>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/Utf.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/UserState.h"

namespace qm::ui::input {
namespace {

// What the devices hold down now, and the last press (for double-clicks).
struct Devices {
    std::mutex m_mutex;
    // Indexed by virtual-key code, mouse buttons included.
    bool m_keys[256] = {};
    HWND m_lastDownWindow = nullptr;
    Button m_lastDownButton = Button::Left;
    DWORD m_lastDownTime = 0;
    POINT m_lastDownPoint{};
};

Devices& TheDevices() {
    // Never deleted, so input arriving while static objects are being destroyed still finds a live
    // mutex.
    static Devices* devices = new Devices;
    return *devices;
}

// Right and bottom edges are outside, so two windows sharing an edge never both claim a point.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

RECT ScreenRect(UserState& state, const WindowObject& w) {
    POINT o = state.ClientOrigin(w);
    return RECT{o.x, o.y, o.x + (w.m_rect.right - w.m_rect.left), o.y + (w.m_rect.bottom - w.m_rect.top)};
}

// Under the lock: the deepest visible child of `w` under the point; disabled
// and mouse-transparent children let the point through.
WindowObject* Deepest(UserState& state, WindowObject* w, POINT p) {
    for (HWND hwnd : w->m_children) {
        WindowObject* child = state.Windows().Find(hwnd);
        if (!child || !(child->m_style & WS_VISIBLE) || child->m_mouseTransparent) continue;
        if (!Inside(ScreenRect(state, *child), p)) continue;
        if (child->m_style & WS_DISABLED) continue;
        // The first child that fits decides; its later siblings are not tried, even if nothing
        // deeper matches.
        return Deepest(state, child, p);
    }
    return w;
}

WindowObject* FindMouseTarget(UserState& state, POINT p, HWND topHint) {
    // Capture wins over both the point and the hint; a handle that no longer resolves is ignored.
    if (HWND capture = state.InputState().m_capture)
        if (WindowObject* w = state.Windows().Find(capture)) return w;
    if (WindowObject* top = topHint ? state.Windows().Find(topHint) : nullptr) {
        // The hint is taken at its word: the point is not tested against its rectangle, and no
        // other top-level window is tried.
        if (!state.IsVisible(*top) || (top->m_style & WS_DISABLED)) return nullptr;
        return Deepest(state, top, p);
    }
    // Topmost windows are searched in the first pass, the rest in the second, so list order counts
    // only within each group.
    for (int pass = 0; pass < 2; ++pass) {
        for (HWND hwnd : state.TopLevels()) {
            WindowObject* top = state.Windows().Find(hwnd);
            if (!top || ((top->m_exStyle & WS_EX_TOPMOST) != 0) != (pass == 0)) continue;
            if (!state.IsVisible(*top) || !Inside(ScreenRect(state, *top), p)) continue;
            // A disabled window still covers what lies behind it, so the search ends here.
            if (top->m_style & WS_DISABLED) return nullptr;
            return Deepest(state, top, p);
        }
    }
    return nullptr;
}

// The caller holds the device mutex.
WPARAM MouseKeys(const Devices& d) {
    WPARAM keys = 0;
    if (d.m_keys[VK_LBUTTON]) keys |= MK_LBUTTON;
    if (d.m_keys[VK_RBUTTON]) keys |= MK_RBUTTON;
    if (d.m_keys[VK_MBUTTON]) keys |= MK_MBUTTON;
    if (d.m_keys[VK_SHIFT]) keys |= MK_SHIFT;
    if (d.m_keys[VK_CONTROL]) keys |= MK_CONTROL;
    return keys;
}

UINT ButtonKey(Button b) { return b == Button::Left ? VK_LBUTTON : b == Button::Right ? VK_RBUTTON : VK_MBUTTON; }

UINT ButtonMessage(Button b, int kind) {  // kind 0 down, 1 up, 2 double-click
    UINT base = b == Button::Left ? WM_LBUTTONDOWN : b == Button::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    // Win32 numbers the three messages of a button consecutively: right button with kind 2 is
    // 0x0204 + 2 = 0x0206, WM_RBUTTONDBLCLK.
    return base + static_cast<UINT>(kind);
}

// Queues a mouse message for the target under the point; `make` picks the
// message once the target is known.
template <class Make>
HWND SendMouse(POINT p, HWND topHint, Make make) {
    auto& state = UserState::Get();
    HWND target;
    UINT message;
    WPARAM wParam;
    POINT client;
    {
        auto lock = state.Lock();
        WindowObject* w = FindMouseTarget(state, p, topHint);
        if (!w || !state.IsEnabled(*w)) return nullptr;
        target = w->m_handle;
        POINT origin = state.ClientOrigin(*w);
        // Can be negative under capture: screen (110, 45) with origin (100, 50) gives (10, -5),
        // and -5 travels as the word 0xFFFB.
        client = POINT{p.x - origin.x, p.y - origin.y};
        // Runs under the window-state lock, which keeps the window reference usable; only plain
        // values leave this block.
        std::tie(message, wParam) = make(*w);
    }
    if (!message) return nullptr;
    QueueInputMessage(target, message, wParam,
                      MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
    return target;
}

}  // namespace

HWND PointerMoved(POINT screen, HWND top) {
    Devices& d = TheDevices();
    std::lock_guard lock(d.m_mutex);
    return SendMouse(screen, top, [&](WindowObject&) { return std::pair<UINT, WPARAM>(WM_MOUSEMOVE, MouseKeys(d)); });
}

HWND ButtonPressed(Button button, POINT screen, HWND top) {
    Devices& d = TheDevices();
    std::lock_guard lock(d.m_mutex);
    // Set before the message is built, so a press carries its own button's flag; it stays set even
    // if the press is dropped.
    d.m_keys[ButtonKey(button)] = true;
    const DWORD now = GetTickCount();
    return SendMouse(screen, top, [&](WindowObject& w) {
        // The unsigned time difference survives the tick counter's wrap: 5 - 0xFFFFFFFB is 10 ms.
        // A press without a target never gets here and leaves the previous click on record.
        bool dbl = (w.m_class->m_style & CS_DBLCLKS) && d.m_lastDownWindow == w.m_handle &&
                   d.m_lastDownButton == button && now - d.m_lastDownTime <= GetDoubleClickTime() &&
                   std::abs(screen.x - d.m_lastDownPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                   std::abs(screen.y - d.m_lastDownPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // A third press starts over.
        d.m_lastDownWindow = dbl ? nullptr : w.m_handle;
        d.m_lastDownButton = button;
        d.m_lastDownTime = now;
        d.m_lastDownPoint = screen;
        return std::pair<UINT, WPARAM>(ButtonMessage(button, dbl ? 2 : 0), MouseKeys(d));
    });
}

HWND ButtonReleased(Button button, POINT screen, HWND top) {
    Devices& d = TheDevices();
    std::lock_guard lock(d.m_mutex);
    // Cleared first, so the release message no longer carries this button's flag.
    d.m_keys[ButtonKey(button)] = false;
    return SendMouse(screen, top,
                     [&](WindowObject&) { return std::pair<UINT, WPARAM>(ButtonMessage(button, 1), MouseKeys(d)); });
}

HWND WheelTurned(POINT screen, int delta) {
    HWND target = KeyTarget();
    if (!target) return nullptr;
    Devices& d = TheDevices();
    std::lock_guard lock(d.m_mutex);
    // The wheel message keeps screen coordinates, unlike the other mouse messages. A delta of -120
    // is packed as 0xFF88.
    QueueInputMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(MouseKeys(d)), static_cast<WORD>(delta)),
                      MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    return target;
}

HWND KeyTarget() {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    // The active window stands in only when no focus is set; a disabled focus window yields null.
    HWND hwnd = state.InputState().m_focus ? state.InputState().m_focus : state.InputState().m_active;
    WindowObject* w = hwnd ? state.Windows().Find(hwnd) : nullptr;
    return w && state.IsEnabled(*w) ? hwnd : nullptr;
}

namespace {
HWND SendKey(UINT vk, bool down, const char* text) {
    Devices& d = TheDevices();
    std::lock_guard lock(d.m_mutex);
    // Read before the record changes, so releasing Alt still counts as an Alt key and gives
    // WM_SYSKEYUP.
    const bool alt = d.m_keys[VK_MENU] || (vk == VK_MENU && down);
    const bool wasDown = d.m_keys[vk & 0xFF];
    // Recorded before the target is known, so modifiers stay right even when no window takes the
    // key.
    d.m_keys[vk & 0xFF] = down;
    HWND target = KeyTarget();
    if (!target) return nullptr;
    // Alt with a key (and Alt itself) makes the system-key messages.
    const bool sys = alt && !d.m_keys[VK_CONTROL];
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Low half as in Win32: repeat count 1, bit 29 Alt, bit 30 previously down, bit 31 release. A
    // plain release is 0xC0000001.
    uint64_t data = 1;
    if (alt) data |= 1u << 29;
    if (down && wasDown) data |= 1u << 30;
    if (!down) data |= (1u << 30) | (1u << 31);
    if (down && text && *text) {
        std::u16string units = utf::Utf8ToUtf16(text);
        // The typed text rides in the upper half, which needs a 64-bit LPARAM. U+1F600 puts 0xD83D
        // in bits 32-47 and 0xDE00 in bits 48-63; units past the second are dropped.
        if (!units.empty()) data |= static_cast<uint64_t>(units[0]) << 32;
        if (units.size() > 1) data |= static_cast<uint64_t>(units[1]) << 48;
    }
    QueueInputMessage(target, message, vk, static_cast<LPARAM>(data));
    return target;
}
}  // namespace

HWND KeyPressed(UINT virtualKey, const char* text) { return SendKey(virtualKey, true, text); }
HWND KeyReleased(UINT virtualKey) { return SendKey(virtualKey, false, nullptr); }

void ForgetClicks() {
    Devices& d = TheDevices();
    std::lock_guard lock(d.m_mutex);
    // Clearing the window is enough, since no real target equals null in the double-click test.
    d.m_lastDownWindow = nullptr;
}

HWND MouseTarget(POINT screen) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = FindMouseTarget(state, screen, nullptr);
    return w && state.IsEnabled(*w) ? w->m_handle : nullptr;
}

bool TakesInput(HWND hwnd) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* w = state.Windows().Find(hwnd);
    return w && state.IsVisible(*w) && state.IsEnabled(*w);
}

}  // namespace qm::ui::input

HWND WindowFromPoint(POINT point) { return qm::ui::input::MouseTarget(point); }
