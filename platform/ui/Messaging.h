#pragma once
// Message queues, one per thread, created on first use. Retrieval order:
// messages sent from other threads (handled inside the call), posted
// messages, WM_QUIT, input, WM_PAINT (for visible windows with an update
// region), WM_TIMER (timers that came due, one message however many periods
// passed). A window filter takes the window and its children; -1 takes only
// thread messages.
//
// A SendMessage to another thread's window waits until that thread pumps
// (GetMessage, PeekMessage, WaitMessage) or itself waits in a SendMessage;
// a thread blocked in an event wait or a device read does not serve it.
#include "platform/ui/UiConstants.h"
#include "platform/ui/UiTypes.h"

// The ANSI variants differ only where text passes (see Windowing.h); messages
// are passed through unchanged.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Fails (0, ERROR_TIMEOUT) when the reply takes longer than `timeout` on the
// platform clock; a message its target has not started on is withdrawn, so it
// never runs with pointers into a sender that gave up.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                            UINT timeout, PDWORD_PTR result);
LRESULT SendMessageTimeoutA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                            UINT timeout, PDWORD_PTR result);
BOOL InSendMessage();
BOOL ReplyMessage(LRESULT result);

// 1 for a message, 0 for WM_QUIT, -1 for an invalid window filter.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
// The key's state as of the input messages the calling thread took out of
// its queue: bit 15 down, bit 0 toggled.
SHORT GetKeyState(int key);
LRESULT DispatchMessageW(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// Waits until the queue holds a message other than a sent one (sent messages
// are handled meanwhile).
BOOL WaitMessage();
// Waits for the handles or for queue content of the kinds in `wakeMask`
// (already queued content counts): WAIT_OBJECT_0 + count for the queue.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                  DWORD wakeMask, DWORD flags);

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The programs are Unicode builds.
inline BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageW(hwnd, message, wParam, lParam);
}
inline BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostThreadMessageW(threadId, message, wParam, lParam);
}
inline LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(hwnd, message, wParam, lParam);
}
inline LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                  UINT timeout, PDWORD_PTR result) {
    return SendMessageTimeoutW(hwnd, message, wParam, lParam, flags, timeout, result);
}
inline BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    return GetMessageW(msg, hwnd, filterMin, filterMax);
}
inline BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    return PeekMessageW(msg, hwnd, filterMin, filterMax, removeFlags);
}
inline LRESULT DispatchMessage(const MSG* msg) { return DispatchMessageW(msg); }
inline LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
inline LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(proc, hwnd, message, wParam, lParam);
}

namespace qm::ui {
// Queues an input message (a click, a key) for the window's thread, retrieved
// after posted messages and before WM_PAINT. For the input drivers of tests
// and a display backend.
BOOL QueueInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// What the innermost running message loop of the calling thread does with a
// message before dispatching it (a dialog's keyboard navigation, a
// framework's pre-translation); true when the message was handled. The test
// pumps ask it too, so they treat messages as the program's loop would.
using LoopFilter = bool (*)(MSG* msg);
void SetLoopFilter(LoopFilter filter);
bool FilterLoopMessage(MSG* msg);

// A window of the calling thread whose keys go straight to it, past the
// loop filters: an open drop-down list, which Return and Escape must close
// even where the program's pre-translation swallows those keys. Null ends it.
void SetKeyboardHolder(HWND hwnd);
HWND KeyboardHolder();
}  // namespace qm::ui
