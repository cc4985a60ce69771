#pragma once
// Dialog classes of the template library: a class T derives from
// CDialogImpl<T>, names its template with `enum { IDD = ... }` and routes
// messages through a message map:
//
//   BEGIN_MSG_MAP(CMainDlg)
//       MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
//       COMMAND_ID_HANDLER(IDOK, OnOK)
//       COMMAND_HANDLER(IDC_LIST, CBN_SELCHANGE, OnSelChange)
//   END_MSG_MAP()
//
// A handler sets bHandled to FALSE to let the default handling run; a
// message no entry handles gets the dialog's default handling.
#include "platform/wtl/AppModule.h"
#include "platform/wtl/Window.h"

#define BEGIN_MSG_MAP(theClass)                                                                      \
public:                                                                                              \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) { \
        BOOL bHandled = TRUE;                                                                        \
        (void)hWnd;                                                                                  \
        (void)bHandled;

#define MESSAGE_HANDLER(msg, func)                       \
    if (uMsg == (msg)) {                                 \
        bHandled = TRUE;                                 \
        lResult = func(uMsg, wParam, lParam, bHandled);  \
        if (bHandled) return TRUE;                       \
    }

#define COMMAND_HANDLER(id, code, func)                                                                \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam) && (code) == HIWORD(wParam)) {                    \
        bHandled = TRUE;                                                                               \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);     \
        if (bHandled) return TRUE;                                                                     \
    }

#define COMMAND_ID_HANDLER(id, func)                                                                   \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam)) {                                                \
        bHandled = TRUE;                                                                               \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);     \
        if (bHandled) return TRUE;                                                                     \
    }

#define END_MSG_MAP() \
    return FALSE;     \
    }

template <class T>
class CDialogImpl : public CWindow {
public:
    // Modeless; null when the template is missing or WM_INITDIALOG fails it.
    HWND Create(HWND hWndParent, LPARAM dwInitParam = 0) {
        m_initParam = dwInitParam;
        HWND hWnd = ::CreateDialogParamW(qm::wtl::ResourceInstance(), MAKEINTRESOURCEW(T::IDD), hWndParent,
                                         &CDialogImpl::StartDialogProc, reinterpret_cast<LPARAM>(this));
        if (hWnd == nullptr) m_hWnd = nullptr;
        return hWnd;
    }
    INT_PTR DoModal(HWND hWndParent = nullptr, LPARAM dwInitParam = 0) {
        m_initParam = dwInitParam;
        m_bModal = true;
        INT_PTR result = ::DialogBoxParamW(qm::wtl::ResourceInstance(), MAKEINTRESOURCEW(T::IDD), hWndParent,
                                           &CDialogImpl::StartDialogProc, reinterpret_cast<LPARAM>(this));
        m_bModal = false;
        m_hWnd = nullptr;
        return result;
    }
    BOOL EndDialog(int nRetCode) { return ::EndDialog(m_hWnd, nRetCode); }

    virtual ~CDialogImpl() = default;

protected:
    // The window is gone: the object may be reused.
    virtual void OnFinalMessage(HWND) {}

private:
    // The object travels in WM_INITDIALOG's parameter and is kept with the
    // dialog; messages before it (the font) get the default handling.
    static INT_PTR StartDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        CDialogImpl* self = nullptr;
        if (uMsg == WM_INITDIALOG) {
            self = reinterpret_cast<CDialogImpl*>(lParam);
            ::SetWindowLongPtrW(hWnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
            self->m_hWnd = hWnd;
            lParam = self->m_initParam;
        } else {
            self = reinterpret_cast<CDialogImpl*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
        }
        if (self == nullptr) return FALSE;
        LRESULT result = 0;
        BOOL handled = static_cast<T*>(self)->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result);
        if (uMsg == WM_NCDESTROY) {
            ::SetWindowLongPtrW(hWnd, DWLP_USER, 0);
            self->m_hWnd = nullptr;
            self->OnFinalMessage(hWnd);
            return FALSE;
        }
        if (!handled) return FALSE;
        if (uMsg == WM_INITDIALOG) return result;
        ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }

    LPARAM m_initParam = 0;
    bool m_bModal = false;
};
