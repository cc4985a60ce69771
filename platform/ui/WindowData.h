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

}  // namespace qm::ui
