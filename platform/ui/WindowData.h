#pragma once
// Reaching the state a window class keeps with a window (WindowObject.h).
// Only the window's own thread uses the state; the pointer stays valid until
// the window is freed after WM_NCDESTROY.
#include <memory>

#include "platform/ui/WindowObject.h"

namespace qm::ui {

// Replaces the window's state; false when the window is gone.
bool SetWindowData(HWND hwnd, std::unique_ptr<WindowData> data);
WindowData* GetWindowDataRaw(HWND hwnd);

template <class T>
T* GetWindowData(HWND hwnd) {
    return dynamic_cast<T*>(GetWindowDataRaw(hwnd));
}

// The window ignores the mouse, which reaches what lies below it (a group
// box, a static without SS_NOTIFY).
void SetMouseTransparent(HWND hwnd, bool transparent);

// The window draws only part of its area (a group box's frame and caption):
// its parent's painting is not clipped by it unless the parent has
// WS_CLIPCHILDREN, so what lies inside is the parent's background.
void SetSeeThrough(HWND hwnd, bool seeThrough);

}  // namespace qm::ui
