#pragma once
// Keyboard focus, the active window and mouse capture. One of each for the
// process; GetFocus, GetActiveWindow and GetCapture answer only the thread
// that owns the window, as on Windows.
#include "platform/ui/UiTypes.h"

// WM_KILLFOCUS reaches the old window (with the new one already holding the
// focus), then WM_SETFOCUS the new one. Null removes the focus. A window
// that is disabled, or inside one that is, is refused (null, nothing moves).
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// WM_ACTIVATE to the window losing and the one gaining activation; a window
// activated with nothing focused inside takes the focus (DefWindowProc).
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
// WM_CAPTURECHANGED tells the window that loses the mouse.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

namespace qm::ui {
// While SetFocus activates the top-level window of the window it gives the
// focus to: that window (else null). A dialog activated for it does not
// move the focus to its remembered control first.
HWND FocusComing();
// Whether a window the calling thread shows may take the activation: no
// window is active, or the active one is the calling thread's (a thread
// showing a busy window does not take the keyboard from another's dialog).
bool ActivationIsThisThreads();
// The window that becomes active when `leaving` is hidden: its owner when a
// person can use it, else the frontmost such top-level window of the
// calling thread (the one used before); null when there is none.
HWND NextToActivate(HWND leaving);
// When `leaving` is the active window, makes that window the active one (or
// none, taking the focus out of `leaving`).
void PassActivationOn(HWND leaving);
}  // namespace qm::ui

// Fixed metrics of the headless desktop: a 1280 x 1024 screen.
int GetSystemMetrics(int index);
UINT GetDoubleClickTime();
