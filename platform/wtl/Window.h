/*
 * Wraps a window handle without owning it: destroying or copying the object leaves the window
 * alone, and DestroyWindow is the member that ends it. Derived classes fill in the handle once
 * their window exists.
 */
#pragma once
// A window handle with the window functions as members, the base of the
// template library's window classes.
#include "platform/ui/User.h"
#include "platform/ui/dialogs/Dialogs.h"

class CWindow {
public:
    explicit CWindow(HWND hWnd = nullptr) : m_hWnd(hWnd) {}

    // The handle held before is forgotten, its window not destroyed.
    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    HWND Detach() {
        HWND hWnd = m_hWnd;
        m_hWnd = nullptr;
        return hWnd;
    }
    // Lets the object be passed wherever an HWND is expected.
    operator HWND() const { return m_hWnd; }

    // The leading :: is needed here and below, because the member of the same name hides the
    // global function.
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL DestroyWindow() {
        // On failure the handle is kept, since the window still exists.
        if (!::DestroyWindow(m_hWnd)) return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL SetWindowText(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
    int GetWindowText(LPWSTR text, int maxCount) const { return ::GetWindowTextW(m_hWnd, text, maxCount); }
    BOOL CenterWindow(HWND hWndCenter = nullptr) { return qm::ui::CenterWindow(m_hWnd, hWndCenter); }
    HWND GetDlgItem(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    // Returns the icon that was set before; wParam 1 means the big icon, 0 the small one.
    HICON SetIcon(HICON hIcon, BOOL bBigIcon = TRUE) {
        return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? 1 : 0,
                                                      reinterpret_cast<LPARAM>(hIcon)));
    }
    BOOL GetWindowRect(LPRECT rect) const { return ::GetWindowRect(m_hWnd, rect); }
    BOOL GetClientRect(LPRECT rect) const { return ::GetClientRect(m_hWnd, rect); }

    // Public because CUpdateUI reads it directly.
    HWND m_hWnd;
};
