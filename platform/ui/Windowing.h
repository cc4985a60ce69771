#pragma once
// Window classes, window creation and destruction, and window state.
// Headless: a window is state plus a procedure. The A entry points take
// UTF-8 text; a window whose class was registered through them gets narrow
// text in WM_NCCREATE/WM_CREATE, WM_SETTEXT and WM_GETTEXT.
#include "platform/ui/UiConstants.h"
#include "platform/ui/UiTypes.h"

// Classes.
ATOM RegisterClassW(const WNDCLASSW* wc);
ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc);
int GetClassNameW(HWND hwnd, LPWSTR name, int maxCount);
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index);

// Creation and destruction. DestroyWindow works only on the owning thread:
// owned windows go first, then WM_DESTROY reaches the window and then its
// children (all still alive), then WM_NCDESTROY reaches the children and
// last the window itself.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Returns the owning thread's id; the process id goes to `processId`.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

// Tree.
HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a pop-up
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
BOOL IsChild(HWND parent, HWND hwnd);

// Per-window data. Indexes from 0 address the class's extra bytes.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);

// Text. Set and Get send WM_SETTEXT/WM_GETTEXT (across threads too);
// InternalGetWindowText reads the stored text without a message.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount);
int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount);
int GetWindowTextLengthW(HWND hwnd);
int InternalGetWindowText(HWND hwnd, LPWSTR text, int maxCount);

// Show and enable. Visibility follows the parent chain.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// Rectangles. A child's position is relative to its parent's client area;
// headless windows have no frame, so the client area is the whole window.
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

// The programs are Unicode builds.
inline ATOM RegisterClass(const WNDCLASSW* wc) { return RegisterClassW(wc); }
inline ATOM RegisterClassEx(const WNDCLASSEXW* wc) { return RegisterClassExW(wc); }
inline BOOL UnregisterClass(LPCWSTR name, HINSTANCE instance) { return UnregisterClassW(name, instance); }
inline BOOL GetClassInfoEx(HINSTANCE instance, LPCWSTR name, WNDCLASSEXW* wc) {
    return GetClassInfoExW(instance, name, wc);
}
inline BOOL GetClassInfo(HINSTANCE instance, LPCWSTR name, WNDCLASSW* wc) {
    return GetClassInfoW(instance, name, wc);
}
inline int GetClassName(HWND hwnd, LPWSTR name, int maxCount) { return GetClassNameW(hwnd, name, maxCount); }
inline ULONG_PTR GetClassLongPtr(HWND hwnd, int index) { return GetClassLongPtrW(hwnd, index); }
inline HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                           int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                           LPVOID param) {
    return CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, menu,
                           instance, param);
}
inline HWND CreateWindow(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowExW(0, className, windowName, style, x, y, width, height, parent, menu, instance,
                           param);
}
inline LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return GetWindowLongPtrW(hwnd, index); }
inline LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    return SetWindowLongPtrW(hwnd, index, value);
}
inline LONG GetWindowLong(HWND hwnd, int index) { return GetWindowLongW(hwnd, index); }
inline LONG SetWindowLong(HWND hwnd, int index, LONG value) { return SetWindowLongW(hwnd, index, value); }
inline BOOL SetWindowText(HWND hwnd, LPCWSTR text) { return SetWindowTextW(hwnd, text); }
inline int GetWindowText(HWND hwnd, LPWSTR text, int maxCount) { return GetWindowTextW(hwnd, text, maxCount); }
inline int GetWindowTextLength(HWND hwnd) { return GetWindowTextLengthW(hwnd); }

namespace qm::ui {
// The window with the screen's frame around it (a window manager's caption
// and borders): what a person sees of it. Its window rectangle where it has none.
BOOL GetFrameRect(HWND hwnd, LPRECT rect);
}  // namespace qm::ui
