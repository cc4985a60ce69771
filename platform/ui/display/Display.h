#pragma once
// The screen the top-level windows appear on, chosen once per process: a real
// X11 display when DISPLAY is set and QM_HEADLESS is not 1, else none
// (headless: the surfaces are kept and nothing is shown). The window core and
// the drawing layer tell it what changed; nothing else knows which one runs.
// Every call is cheap when headless and is made without the user lock.
#include "platform/ui/gdi/DrawingLibraries.h"

#include "platform/ui/UiTypes.h"

namespace qm::ui::display {

// Whether windows are shown on a real screen.
bool IsReal();
// Whether the real screen went away. Every thread with a window then gets
// WM_QUIT with this exit code, and the program is to end with it.
inline constexpr int kScreenLostExitCode = 3;
bool Lost();

// A window became visible, was hidden, moved or resized (or changed its
// place in the stacking), or got a new caption; each is ignored for windows
// that are not top-level ones. A window shown with `leaveFocus` was shown
// without activation: the screen does not give it the keyboard by itself.
void WindowShown(HWND hwnd, bool leaveFocus = false);
void WindowHidden(HWND hwnd);
void WindowPlaced(HWND hwnd);
void WindowRetitled(HWND hwnd);
// The program made the window the active one: it takes the screen's
// keyboard focus once it is shown (ignored when the screen itself activated it).
void WindowActivated(HWND hwnd);
// The process's cursor became this shape (an IDC_ number, 0 hidden).
void CursorChanged(unsigned shape);
// The window is gone (called for every destroyed window).
void WindowGone(HWND hwnd);
// Shows `area` (surface coordinates) of a top-level window's surface.
void Present(HWND top, cairo_surface_t* surface, const RECT& area);
// Returns once the screen has taken everything presented so far.
void Flush();

}  // namespace qm::ui::display
