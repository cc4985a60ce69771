#pragma once
// Update regions, kept per window as a bounding rectangle. Under the user lock.
#include "platform/ui/UserState.h"

namespace qm::ui {

enum class ChildPolicy {
    ClipStyle,  // children too, unless the window has WS_CLIPCHILDREN (InvalidateRect)
    All,        // every child (a window that was just shown)
};

// Gives the window an update region or takes it away, keeping its thread's
// list of windows to paint.
void SetInvalid(WindowObject& window, bool invalid);

// Adds `rect` (client coordinates; null for the whole client area) to the
// update region of the window and of the children under it, and wakes the
// owning threads.
void InvalidateTree(UserState& state, WindowObject& window, const RECT* rect, bool erase, ChildPolicy children);

// The parent's area under a child that was hidden, moved or destroyed.
void InvalidateUnder(UserState& state, WindowObject& child, const RECT& rectInParent);

// The first visible window of the thread with an update region that passes
// the filter; parents come before their children.
HWND FindWindowToPaint(UserState& state, ThreadQueue& queue, HWND filter);

}  // namespace qm::ui
