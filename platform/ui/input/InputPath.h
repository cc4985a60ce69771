#pragma once
// The one way input enters the window system. A display backend and the
// test driver report device-neutral events here; this finds the target
// window, converts coordinates, makes double-clicks and queues the mouse and
// key messages on the target's thread, after its sent and posted messages.
// Nothing else creates input messages.
//
// Mouse: the capture window, else the deepest visible window under the point
// whose parents are visible; a disabled child passes the mouse to its parent,
// a disabled top-level window (the owner of a modal dialog) gets nothing.
// A real screen knows which top-level window lies under the pointer (its
// stacking is the one a person sees) and names it as `top`; without it the
// program's own order of its top-level windows decides.
// Keys: the focus window, else the active window; none while disabled.
#include "platform/ui/UiTypes.h"

namespace qm::ui::input {

enum class Button { Left, Right, Middle };

// Each returns the window the message went to, null when it was dropped.
HWND PointerMoved(POINT screen, HWND top = nullptr);
HWND ButtonPressed(Button button, POINT screen, HWND top = nullptr);
HWND ButtonReleased(Button button, POINT screen, HWND top = nullptr);
HWND WheelTurned(POINT screen, int delta);
// `text` is what the key types (UTF-8, one character), null for none: it
// becomes the WM_CHAR that TranslateMessage makes of the key.
HWND KeyPressed(UINT virtualKey, const char* text = nullptr);
HWND KeyReleased(UINT virtualKey);

// The next press starts a click of its own, whatever came just before (a
// driver's separate clicks are no double-click).
void ForgetClicks();

// The window a click at the point would reach (null when none or dropped).
HWND MouseTarget(POINT screen);
// The window keys would reach now.
HWND KeyTarget();
// Whether the window and all its parents are enabled and visible.
bool TakesInput(HWND hwnd);

}  // namespace qm::ui::input

// The visible, enabled window under a screen point.
HWND WindowFromPoint(POINT point);
