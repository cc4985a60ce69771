#pragma once
// CObject, CCmdTarget and CWnd: C++ objects attached to windows through a
// handle map, their messages dispatched through message maps.
//
// A message reaches CWnd::WindowProc, which asks OnWndMsg: WM_COMMAND and
// WM_NOTIFY (and the scroll messages) from a control are first offered to
// the control's own object (OnChildNotify, reflection); what the control
// consumes the parent never sees. Then the class's map is searched, the
// class first and its bases after; what no entry takes goes to the window's
// previous procedure (DefWindowProc). WM_DRAWITEM is the other way round:
// the parent's own ON_WM_DRAWITEM first, as a parent that draws its items
// wants; without one (or from CWnd::OnDrawItem) it is reflected to the
// item's object.
#include <string>

#include "platform/mfc/DC.h"
#include "platform/mfc/Menu.h"
#include "platform/com/DispMember.h"
#include "platform/mfc/DispatchMap.h"
#include "platform/mfc/MessageMap.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "platform/mfc/String.h"

class COleControlSite;
class COleControlContainer;
struct IPropertyBag;

class CObject {
public:
    virtual ~CObject() = default;
};

class CCmdTarget : public CObject {
public:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // Where the events of the controls a window holds go (none here).
    static const AFX_EVENTSINKMAP* GetThisEventSinkMap();
    virtual const AFX_EVENTSINKMAP* GetEventSinkMap() const;

protected:
    // Searches the maps, the class's first, for an entry that takes the
    // message (with that code and id for WM_COMMAND, WM_NOTIFY and their
    // reflected forms) and calls it.
    bool DispatchToMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object of a window: its own, or a temporary one kept until the
    // window goes; null for null.
    static CWnd* FromHandle(HWND hwnd);
    // Only an object attached with Attach or a creation; null otherwise.
    static CWnd* FromHandlePermanent(HWND hwnd);
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Attaches to an existing window and routes its messages through this
    // object first (DDX_Control does this for a dialog's controls).
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Walks PreTranslateMessage from the message's window up through its
    // parents, stopping after `stop`; TRUE when one of them took it.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);
    // Makes a window of a class whose procedure is AfxWndProc (null: the
    // framework's own class), attached to this object from its first
    // message on, so OnCreate sees WM_CREATE.
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, HWND parent,
                  UINT id);
    static LPCWSTR AfxWndClassName();

    // The control container side. A wrapper object stands for a control a
    // container holds: its window functions act on the control's window and
    // InvokeHelper calls the control's dispatch interface. CreateControl
    // makes the control by class id as a child of `parent`, loading its
    // initial state from `state` (a new state when null).
    BOOL CreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       IPropertyBag* state = nullptr);
    // The control's IUnknown (no reference added), or null.
    IUnknown* GetControlUnknown() const;
    // A call of member `dispid`; the arguments in reading order. The result,
    // converted to `vtRet` (VT_EMPTY for none, VT_I4 into a LONG, VT_BOOL into
    // a BOOL, VT_R8 into a double, VT_BSTR into a BSTR the caller frees),
    // goes to `pvRet`, which keeps its value when the call fails.
    template <class... A>
    HRESULT InvokeHelper(DISPID dispid, WORD flags, VARTYPE vtRet, void* pvRet, A... args) {
        VARIANT values[sizeof...(A) + 1] = {};
        int i = 0;
        ((VariantInit(&values[i]), qm::detail::DispValue<A>::Store(&values[i], args), ++i), ...);
        return InvokeHelperV(dispid, flags, vtRet, pvRet, values, sizeof...(A));
    }
    HRESULT InvokeHelperV(DISPID dispid, WORD flags, VARTYPE vtRet, void* pvRet, const VARIANT* args, UINT count);
    HRESULT GetProperty(DISPID dispid, VARTYPE vtProp, void* value) {
        return InvokeHelperV(dispid, DISPATCH_PROPERTYGET, vtProp, value, nullptr, 0);
    }
    template <class T>
    HRESULT SetProperty(DISPID dispid, T value) {
        VARIANT v;
        VariantInit(&v);
        qm::detail::DispValue<T>::Store(&v, value);
        return InvokeHelperV(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, &v, 1);
    }

    COleControlSite* m_pCtrlSite = nullptr;      // the control this object stands for
    COleControlContainer* m_pCtrlCont = nullptr;  // the controls this window holds
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL DestroyWindow();

    // Window functions.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return ::PostMessageW(m_hWnd, message, wParam, lParam); }
    void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    void SetDlgItemText(int id, LPCWSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }
    int GetDlgItemText(int id, CString& text) const;
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    void ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
    void ScreenToClient(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
    void ClientToScreen(LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, width, height, repaint); }
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapse, proc); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    // A window DC, to give back with ReleaseDC.
    CDC* GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
    int ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->Detach()) : 0; }
    // The window's system menu (temporary object); null after a revert.
    CMenu* GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }
    HICON SetIcon(HICON icon, BOOL big) {
        return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_SETICON, big ? 1 : 0, reinterpret_cast<LPARAM>(icon)));
    }

    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

protected:
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend class CDialog;

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Default handling of WM_CREATE and WM_DESTROY, for handlers to call first.
    int OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
    void OnDestroy() { Default(); }
    // The message map and reflection; false when nothing took the message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A child's notification offered to the child first; TRUE when consumed.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The default colours of a control (ON_WM_CTLCOLOR handlers call it for
    // what they leave alone).
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    // The default of ON_WM_DRAWITEM: the item's own object draws it.
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    static BOOL ReflectLastMsg(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The window's procedure before this object took it over.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();
    // After the window's last message; objects that own themselves delete here.
    virtual void PostNcDestroy() {}

    WNDPROC m_pfnSuper = nullptr;

private:
    static BOOL ReflectDrawItem(WPARAM wParam, LPARAM lParam, LRESULT* result);

    MSG m_lastMsg{};  // the message WindowProc is in, for Default
};

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
