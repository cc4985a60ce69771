/*
 * Supplies what control window procedures have in common: class registration, reading a window's
 * style, id, text and size, and telling the parent. Nothing is kept here between calls, so a
 * control passes in its own font handle, focus flag or waiting half character. Messages to the
 * parent are sent, not posted, so its handler has finished when the call returns.
 */
#include "platform/ui/controls/ControlSupport.h"

#include <algorithm>
#include <utility>

#include "platform/ui/Paint.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::ui {

bool RegisterControlClass(const WCHAR* name, WNDPROC proc, UINT style) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
int IdOf(HWND hwnd) { return static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_ID)); }

std::u16string TextOf(HWND hwnd) {
    int length = GetWindowTextLengthW(hwnd);
    // The extra unit takes the terminator GetWindowTextW writes; the resize then keeps just the
    // units it reports.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return text;
}

std::u16string TypedCharacter(WCHAR& pending, WCHAR ch) {
    // Emptied on each call, so a first half not followed at once by its second is dropped. 0xD83D
    // returns nothing and waits; 0xDE00 next returns the pair, U+1F600.
    const WCHAR high = std::exchange(pending, 0);
    if (ch >= 0xD800 && ch <= 0xDBFF) {
        pending = ch;
        return {};
    }
    if (ch >= 0xDC00 && ch <= 0xDFFF) return high ? std::u16string{high, ch} : std::u16string{};
    return std::u16string(1, ch);
}

RECT ClientRectOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

void NotifyCommand(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IdOf(control)), code),
                     reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, UINT code, NMHDR* header) {
    header->hwndFrom = control;
    header->idFrom = static_cast<UINT_PTR>(IdOf(control));
    header->code = code;
    HWND parent = GetParent(control);
    return parent ? SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

LRESULT CopyItemText(const std::u16string& text, LPWSTR out, int size) {
    if (!out || size <= 0) return 0;
    // One unit is kept for the terminator: seven units into a buffer of 5 copy 4, and out[4] is
    // the zero.
    auto n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::copy_n(text.begin(), n, out);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

bool FontMessage(HWND hwnd, HFONT& font, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_GETFONT) {
        result = reinterpret_cast<LRESULT>(font);
        return true;
    }
    if (message != WM_SETFONT) return false;
    font = reinterpret_cast<HFONT>(wParam);
    if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
    result = 0;
    return true;
}

HBRUSH AskParentColours(HWND control, UINT message, HDC dc) {
    HWND parent = GetParent(control);
    return parent ? reinterpret_cast<HBRUSH>(
                        SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)))
                  : nullptr;
}

void FocusChanged(HWND hwnd, bool& focused, UINT message) {
    focused = message == WM_SETFOCUS;
    InvalidateRect(hwnd, nullptr, FALSE);
}

LONG FieldInset(HWND hwnd) {
    const DWORD style = StyleOf(hwnd);
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    // Tested first, so a pop-up with both this and WS_BORDER gets 2, not 1.
    if (exStyle & WS_EX_CLIENTEDGE) return 2;
    if (!(style & WS_BORDER)) return 0;
    return (style & WS_CHILD) ? 2 : 1;
}

// The metric is in 1024ths, and adding 512 rounds to the nearest: 6656 is 6.5 and gives 7.
LONG AverageCharWidth() { return (MeasureDialogFont(nullptr, 0).m_aveWidth1024 + 512) / 1024; }
LONG LineHeight() { return (MeasureDialogFont(nullptr, 0).m_height1024 + 512) / 1024 + 2; }

}  // namespace qm::ui

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    // Registers nothing: a control source does that through QM_CONTROL_CLASS during static
    // initialisation.
    return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

void InitCommonControls() {}
