// Default message handling and calling a procedure explicitly.
#include "platform/ui/DrawingHooks.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/Paint.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UserState.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/display/Display.h"

namespace qm::ui {
namespace {

// Replaces the window's stored title under the user lock. If the window is already gone, the text
// is dropped without an error.
void StoreText(HWND hwnd, std::u16string text) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    if (WindowObject* window = state.Find(hwnd)) window->m_text = std::move(text);
}

std::u16string StoredText(HWND hwnd) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    WindowObject* window = state.Find(hwnd);
    return window ? window->m_text : std::u16string();
}

// Char fixes how text in lParam is read and written: WCHAR for the W entry point, char for the A
// one. The window itself stores UTF-16, so the char variant converts on the way in and out.
template <class Char>
LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCT_T<Char>*>(lParam);
            // A small integer in place of a string pointer is a resource name and must not be read
            // as text, so the title then stays as it was.
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) StoreText(hwnd, WideText(cs->lpszName));
            return TRUE;
        }
        case WM_SETTEXT:
            StoreText(hwnd, WideText(reinterpret_cast<const Char*>(lParam)));
            display::WindowRetitled(hwnd);
            return TRUE;
        case WM_GETTEXT:
            return CopyText(TextFor(StoredText(hwnd), static_cast<const Char*>(nullptr)),
                            reinterpret_cast<Char*>(lParam), static_cast<int>(wParam));
        case WM_GETTEXTLENGTH:
            // Counted after conversion, in units of Char, so the answer matches the buffer a
            // WM_GETTEXT of the same variant needs.
            return static_cast<LRESULT>(TextFor(StoredText(hwnd), static_cast<const Char*>(nullptr)).size());
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // The BeginPaint and EndPaint pair clears the update region. Retrieving WM_PAINT does
            // not, so without this pair the same message would come back on every pass.
            if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return EraseBackground(hwnd, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<LRESULT>(DefaultControlColor(message, reinterpret_cast<HDC>(wParam)));
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are reserved, so they are masked off before
            // comparing: 0xF063 counts as 0xF060, SC_CLOSE.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_ACTIVATE:
            // Focus already on a child stays there. SetActiveWindow records the new active window
            // before it sends WM_ACTIVATE, so this SetFocus finds its root active and does not
            // activate it again.
            if (LOWORD(wParam) != WA_INACTIVE && !IsChild(hwnd, GetFocus())) SetFocus(hwnd);
            return 0;
        case WM_NCHITTEST:
            return HTCLIENT;
        default:
            return 0;
    }
}

}  // namespace
}  // namespace qm::ui

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return qm::ui::DefaultProc<WCHAR>(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return qm::ui::DefaultProc<char>(hwnd, message, wParam, lParam);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The message goes through unchanged: no text in lParam is converted for the procedure.
    return CallWindowProcW(proc, hwnd, message, wParam, lParam);
}
