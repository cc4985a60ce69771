#pragma once
// What every control shares: its class registration, its state kept with
// the window, notifications to its parent, and the fixed metrics it lays
// out with until drawing measures fonts.
#include <memory>
#include <string>

#include "platform/ui/Messaging.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowData.h"
#include "platform/ui/controls/CommCtrl.h"

namespace qm::ui {

// Registers a control class for every module (at load of the platform).
bool RegisterControlClass(const WCHAR* name, WNDPROC proc, UINT style = CS_DBLCLKS);

// The control's state, made on first use.
template <class T>
T& StateOf(HWND hwnd) {
    if (T* state = GetWindowData<T>(hwnd)) return *state;
    auto made = std::make_unique<T>();
    T* raw = made.get();
    SetWindowData(hwnd, std::move(made));
    return *raw;
}

DWORD StyleOf(HWND hwnd);
int IdOf(HWND hwnd);
std::u16string TextOf(HWND hwnd);  // through WM_GETTEXT
RECT ClientRectOf(HWND hwnd);
inline POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }
inline bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// WM_COMMAND with the control's id and the code to its parent.
void NotifyCommand(HWND control, WORD code);
// WM_NOTIFY to the parent; the header's window, id and code are filled in.
LRESULT NotifyParent(HWND control, UINT code, NMHDR* header);
inline LRESULT NotifyParent(HWND control, UINT code) {
    NMHDR header{};
    return NotifyParent(control, code, &header);
}

// WM_CHAR for a field a person types into: a character beyond the first
// plane comes as two messages, one half each, and the first waits in
// `pending` for the second. What goes in: the character whole, nothing
// while its first half waits, nothing for a second half without its first.
std::u16string TypedCharacter(WCHAR& pending, WCHAR ch);

// Copies an item's text into a caller's buffer of `size` units; returns the
// units copied.
LRESULT CopyItemText(const std::u16string& text, LPWSTR out, int size);

// WM_SETFONT and WM_GETFONT for a control keeping its font in `font`: true
// when the message was one of them, with its answer in `result`.
bool FontMessage(HWND hwnd, HFONT& font, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// WM_CTLCOLOR* to the parent before painting; the brush it answers.
HBRUSH AskParentColours(HWND control, UINT message, HDC dc);

// WM_SETFOCUS / WM_KILLFOCUS: remembers the focus and redraws.
void FocusChanged(HWND hwnd, bool& focused, UINT message);

// The width of the border a control draws inside its client area (headless
// windows have no frame of their own): 2 for the sunken edge of a bordered
// child, 1 for the plain frame of a bordered pop-up (a drop-down list), 0.
LONG FieldInset(HWND hwnd);

// Fixed layout metrics from the dialog font's metric source.
LONG AverageCharWidth();
LONG LineHeight();  // one text line of a list, a tab, a header

// BeginPaint, the control's look (drawing fills it in), EndPaint.
template <class Look>
void PaintWith(HWND hwnd, Look look) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) look(dc);
    EndPaint(hwnd, &ps);
}

}  // namespace qm::ui

// One registration per control source; the counter keeps the names apart
// when several sources are compiled as one.
#define QM_CONTROL_CLASS_NAME2(n) kClassRegistered##n
#define QM_CONTROL_CLASS_NAME(n) QM_CONTROL_CLASS_NAME2(n)
#define QM_CONTROL_CLASS(name, proc, style) \
    namespace {                                \
    const bool QM_CONTROL_CLASS_NAME(__COUNTER__) = ::qm::ui::RegisterControlClass(name, proc, style); \
    }
