#include "platform/mfc/Wnd.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/mfc/OleControlSite.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace {

// Objects attached to windows, for the whole process.
std::mutex g_mapMutex;
// The map is allocated once and not freed, so objects destroyed during process exit can still look
// themselves up. Callers hold g_mapMutex while they use the reference.
std::unordered_map<HWND, CWnd*>& PermanentMap() {
    static auto* map = new std::unordered_map<HWND, CWnd*>;
    return *map;
}

// Objects made for windows nobody attached, per thread, dropped once their
// window is gone.
thread_local std::unordered_map<HWND, std::unique_ptr<CWnd>> t_temporary;
thread_local size_t t_temporaryLooked = 8;  // the map's size after the last drop of gone windows

// The object CreateEx is making a window for, until the window's first message.
thread_local CWnd* t_creating = nullptr;

}  // namespace

// Markers that SetWindowPos recognises by address; they have no window of their own.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The root map holds just the terminating entry, and its null base function ends the search in
    // DispatchToMap.
    static const AFX_MSGMAP_ENTRY kEntries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP kMap = {nullptr, kEntries};
    return &kMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_EVENTSINKMAP* CCmdTarget::GetThisEventSinkMap() {
    static const AFX_EVENTSINKMAP_ENTRY kEntries[] = {{0, qm::DispMember{}}};
    static const AFX_EVENTSINKMAP kMap = {nullptr, kEntries};
    return &kMap;
}

const AFX_EVENTSINKMAP* CCmdTarget::GetEventSinkMap() const { return GetThisEventSinkMap(); }

CWnd::~CWnd() {
    if (m_pCtrlSite) {
        // A wrapper only borrows the control's window.
        m_pCtrlSite->DetachWrapper(this);
        // With the handle cleared, the code below leaves the control's window alone.
        m_hWnd = nullptr;
    }
    delete std::exchange(m_pCtrlCont, nullptr);
    // Temporary objects carry a handle but are not in the permanent map, so dropping one does not
    // destroy its window.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // The derived parts of the object are already gone here, so the messages sent during
        // destruction reach CWnd's own virtual functions, and its empty PostNcDestroy cannot
        // delete the object a second time.
        if (::IsWindow(m_hWnd) && ::DestroyWindow(m_hWnd)) return;  // detached at WM_NCDESTROY
        Detach();
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    std::lock_guard lock(g_mapMutex);
    auto it = PermanentMap().find(hwnd);
    return it == PermanentMap().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hwnd)) return wnd;
    // Those of windows that are gone are dropped once the map has doubled
    // since the last look, not at every call: a page asks for its items'
    // objects at every tick.
    if (t_temporary.size() >= t_temporaryLooked * 2) {
        std::erase_if(t_temporary, [](const auto& entry) { return !::IsWindow(entry.first); });
        t_temporaryLooked = std::max<size_t>(t_temporary.size(), 8);
    }
    // Holding the object by unique_ptr keeps its address stable when the map rehashes. The pointer
    // belongs to this thread's map and lasts until a sweep finds the window gone.
    auto& temporary = t_temporary[hwnd];
    if (!temporary) {
        temporary = std::make_unique<CWnd>();
        temporary->m_hWnd = hwnd;
    }
    return temporary.get();
}

BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd) return FALSE;
    std::lock_guard lock(g_mapMutex);
    // One window has at most one attached object: emplace leaves an existing entry untouched and
    // the call fails, with m_hWnd still null.
    if (!PermanentMap().emplace(hwnd, this).second) return FALSE;
    m_hWnd = hwnd;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (hwnd) {
        std::lock_guard lock(g_mapMutex);
        auto it = PermanentMap().find(hwnd);
        // Only this object's own entry is erased; a temporary object may share its handle with an
        // attached one.
        if (it != PermanentMap().end() && it->second == this) PermanentMap().erase(it);
    }
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    // The object goes into the map before the procedure is swapped, so AfxWndProc can find it from
    // the first message it receives.
    if (!Attach(hwnd)) return FALSE;
    m_pfnSuper = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window of the framework's class already had AfxWndProc. Keeping it as the previous
    // procedure would make DefWindowProc call back into AfxWndProc without end, so null selects
    // the system default instead.
    if (m_pfnSuper == &AfxWndProc) m_pfnSuper = nullptr;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (parent && parent->m_pCtrlCont)
        if (COleControlSite* site = parent->m_pCtrlCont->FindItem(id)) return site->AttachWrapper(this);
    HWND item = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    // The old procedure is restored while m_hWnd is still set, as Detach clears it.
    if (m_pfnSuper) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        if (CWnd* wnd = FromHandlePermanent(hwnd); wnd && wnd->PreTranslateMessage(msg)) return TRUE;
        // Tested after the offer, so the stop window gets its turn too. A null stop lets the walk
        // run until there is no parent.
        if (hwnd == stop) break;
    }
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LPCWSTR CWnd::AfxWndClassName() {
    // The static initialiser registers the class once, on the first call, even when several
    // threads arrive together.
    static const WCHAR* const kName = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &AfxWndProc;
        wc.lpszClassName = u"QmAfxWnd";
        ::RegisterClassExW(&wc);
        return u"QmAfxWnd";
    }();
    return kName;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, HWND parent,
                    UINT id) {
    if (m_hWnd) return FALSE;
    // The previous value is saved because creations can nest on one thread; it is put back once
    // this window has been made.
    CWnd* outer = std::exchange(t_creating, this);
    HWND hwnd = ::CreateWindowExW(exStyle, className ? className : AfxWndClassName(), windowName, style, rect.left,
                                  rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    t_creating = outer;
    if (!hwnd) return FALSE;
    // The handle was set by AfxWndProc during creation. A class with another procedure does not
    // attach the object, and the result is then FALSE.
    return m_hWnd == hwnd ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

void CWnd::GetWindowText(CString& text) const {
    int length = ::GetWindowTextLengthW(m_hWnd);
    // One more than the length, for the terminating null.
    LPWSTR buffer = text.GetBuffer(length + 1);
    ::GetWindowTextW(m_hWnd, buffer, length + 1);
    text.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (!item) {
        text.Empty();
        return 0;
    }
    FromHandle(item)->GetWindowText(text);
    return text.GetLength();
}

void CWnd::ScreenToClient(LPRECT rect) const {
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ::ScreenToClient(m_hWnd, &a);
    ::ScreenToClient(m_hWnd, &b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ClientToScreen(LPRECT rect) const {
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ::ClientToScreen(m_hWnd, &a);
    ::ClientToScreen(m_hWnd, &b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

// Turns edges into a size: left 10, top 20, right 110, bottom 70 gives a window 100 wide and 50
// high.
void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // A null insertAfter and wndTop both leave this null, which is HWND_TOP.
    HWND after = nullptr;
    if (insertAfter == &wndBottom) after = HWND_BOTTOM;
    else if (insertAfter == &wndTopMost) after = HWND_TOPMOST;
    else if (insertAfter == &wndNoTopMost) after = HWND_NOTOPMOST;
    else if (insertAfter && insertAfter != &wndTop) after = insertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

void CWnd::CenterWindow(CWnd* alternateOwner) { qm::ui::CenterWindow(m_hWnd, alternateOwner ? alternateOwner->m_hWnd : nullptr); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_pfnSuper ? ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam)
                      : ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

// Replays the message as it arrived, whatever a handler did to its own copies of the arguments. It
// goes to DefWindowProc and not WindowProc, so a handler calling it is not entered again.
LRESULT CWnd::Default() { return DefWindowProc(m_lastMsg.message, m_lastMsg.wParam, m_lastMsg.lParam); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

bool CCmdTarget::DispatchToMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const bool keyed = message == WM_COMMAND || message == WM_NOTIFY;
    const bool reflected = message == WM_REFLECT_BASE + WM_COMMAND || message == WM_REFLECT_BASE + WM_NOTIFY;
    // Walks from the most derived map to its bases, so a derived entry is tried before an
    // inherited one for the same message.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
            if (entry->nMessage != message) continue;
            // Commands and notifications must match in code, and unless reflected also in id: an
            // entry for ids 100 to 105 takes 103 but not 106. Other messages match by number
            // alone.
            if ((keyed || reflected) && entry->nCode != code) continue;
            if (keyed && (id < entry->nID || id > entry->nLastID)) continue;
            // A handler that returns false lets the search go on to later entries and base maps.
            if (entry->pfn(this, message, wParam, lParam, result)) return true;
        }
    }
    return false;
}

BOOL CWnd::ReflectLastMsg(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Only attached objects are asked; a temporary one has no handlers of its own.
    CWnd* wnd = FromHandlePermanent(child);
    return wnd ? wnd->OnChildNotify(message, wParam, lParam, result) : FALSE;
}

BOOL CWnd::ReflectDrawItem(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    return item != nullptr && item->hwndItem != nullptr && ReflectLastMsg(item->hwndItem, WM_DRAWITEM, wParam, lParam, result);
}

void CWnd::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    LRESULT ignored = 0;
    if (!ReflectDrawItem(static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(item), &ignored)) Default();
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT ignored = 0;
    UINT code = 0;
    // The high word of wParam is the notification code: 0x03000064 gives code 0x0300 from control
    // 100.
    if (message == WM_COMMAND) code = HIWORD(wParam);
    if (message == WM_NOTIFY) code = reinterpret_cast<const NMHDR*>(lParam)->code;
    // The offset keeps a reflected message apart from the same message sent by the control's own
    // children. The id is passed as 0 because it is not compared for reflected entries.
    return DispatchToMap(WM_REFLECT_BASE + message, code, 0, wParam, lParam, result ? *result : ignored) ? TRUE : FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    auto child = reinterpret_cast<HWND>(lParam);
    LRESULT ignored = 0;
    // Menu and accelerator commands have no child handle and go straight to this window's map.
    // Handler results are dropped, so a command that was taken returns 0 from WindowProc.
    if (child && ReflectLastMsg(child, WM_COMMAND, wParam, lParam, &ignored)) return TRUE;
    return DispatchToMap(WM_COMMAND, HIWORD(wParam), LOWORD(wParam), wParam, lParam, ignored) ? TRUE : FALSE;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header) return FALSE;
    if (header->hwndFrom && ReflectLastMsg(header->hwndFrom, WM_NOTIFY, wParam, lParam, result)) return TRUE;
    return DispatchToMap(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom), wParam, lParam, *result) ? TRUE : FALSE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_COMMAND: return OnCommand(wParam, lParam);
        case WM_NOTIFY: return OnNotify(wParam, lParam, result);
        case WM_HSCROLL:
        case WM_VSCROLL:
            // lParam is null for the window's own scroll bars, which have no control to reflect
            // to.
            if (lParam && ReflectLastMsg(reinterpret_cast<HWND>(lParam), message, wParam, lParam, result)) return TRUE;
            break;
        case WM_DRAWITEM:
            if (DispatchToMap(message, 0, 0, wParam, lParam, *result)) return TRUE;
            return ReflectDrawItem(wParam, lParam, result);
        default: break;
    }
    return DispatchToMap(message, 0, 0, wParam, lParam, *result) ? TRUE : FALSE;
}

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd && t_creating && !t_creating->m_hWnd) {
        // Cleared at once, so that windows made while this one handles its first messages are not
        // taken for it.
        wnd = std::exchange(t_creating, nullptr);
        wnd->Attach(hwnd);
    }
    if (!wnd) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    // Handlers can cause further messages to the same window. Saving and restoring m_lastMsg makes
    // Default in the outer handler see its own message again; the object must therefore still
    // exist when WindowProc returns.
    const MSG outer = wnd->m_lastMsg;
    wnd->m_lastMsg = MSG{hwnd, message, wParam, lParam, 0, POINT{0, 0}};
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    wnd->m_lastMsg = outer;
    if (message == WM_NCDESTROY) {
        // The controls it held go with it (their windows are gone already).
        delete std::exchange(wnd->m_pCtrlCont, nullptr);
        // The window is gone: the object lets go of it, then may end itself.
        wnd->Detach();
        wnd->m_pfnSuper = nullptr;
        // Must stay the last use of wnd, since an override may delete the object; the result is
        // held in a local.
        wnd->PostNcDestroy();
    }
    return result;
}
