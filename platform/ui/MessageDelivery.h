#pragma once
// Internals shared by the message functions, painting, timers and the
// window manager.
#include "platform/ui/ThreadQueue.h"
#include "platform/ui/UiTypes.h"

namespace qm::ui {

// Calls the window's current procedure on the calling thread (0 and
// ERROR_INVALID_WINDOW_HANDLE when the window is gone).
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Under the user lock: gives a sent message its answer (0 and failed when
// the window or its thread went away) and wakes the sender. Later answers to
// the same message are ignored; returns whether this one counted.
bool CompleteSent(SentMessage& sent, LRESULT result, bool failed);

// Handles every message other threads sent to the calling thread, and the
// screen's work for its windows.
void ServeSentMessages(ThreadQueue& queue);

// Under the user lock: does the queue hold content of the QS_* kinds in
// `mask` (timers that came due included)?
bool HasInput(ThreadQueue& queue, UINT mask);

// Hands work to the thread that owns the window (false when the window or
// its thread is gone). For the display backend, whose events arrive on a
// thread of its own.
bool RunOnWindowThread(HWND hwnd, std::function<void()> work);

// Drops what is queued for a window that is going away.
void PurgeWindowMessages(ThreadQueue& queue, HWND hwnd);

}  // namespace qm::ui
