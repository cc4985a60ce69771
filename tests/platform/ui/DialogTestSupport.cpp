/*
 * Creates modeless dialogs for tests, records the commands, notifications and scroll messages they
 * receive, and passes every message on to an optional handler. A shared map, guarded by a mutex,
 * leads from a window to its object; while a window is being created, a thread-local pointer
 * stands in for the missing entry. Modal dialogs take a separate path with no recording: their
 * handler's address arrives with WM_INITDIALOG and is kept in the window.
 */
#include "tests/platform/ui/DialogTestSupport.h"

#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qm::test {
namespace {

// Which object each dialog belongs to. DWLP_USER belongs to the dialog's own
// handler (the sample dialog keeps its language there), so the wrapper keeps
// its objects apart.
std::mutex g_dialogsMutex;
std::unordered_map<HWND, TestDialog*> g_dialogs;
thread_local TestDialog* t_creating = nullptr;

TestDialog* DialogOf(HWND hwnd) {
    std::lock_guard lock(g_dialogsMutex);
    auto found = g_dialogs.find(hwnd);
    if (found != g_dialogs.end()) return found->second;
    if (!t_creating) return nullptr;
    // The first message of a new window arrives before the create call returns, so it is tied here
    // to the object being constructed.
    return g_dialogs[hwnd] = t_creating;
}

}  // namespace

// Matches by id alone, so codes of different message kinds are mixed, in order of arrival.
std::vector<int> Codes(const std::vector<Heard>& heard, int id) {
    std::vector<int> codes;
    for (const Heard& h : heard)
        if (h.id == id) codes.push_back(h.code);
    return codes;
}

TestDialog::TestDialog(const qm::res::DialogTemplate& dialog, HWND parent, Handler handler)
    : m_handler(std::move(handler)) {
    // The outer value is saved because a handler may construct another TestDialog during creation.
    TestDialog* outer = std::exchange(t_creating, this);
    m_hwnd = CreateDialogIndirectParamW(nullptr, &dialog, parent, &Proc, reinterpret_cast<LPARAM>(this));
    t_creating = outer;
}

TestDialog::~TestDialog() {
    // Must run before the lock is taken: destroying sends WM_DESTROY to Proc, which locks the same
    // non-recursive mutex.
    if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    std::lock_guard lock(g_dialogsMutex);
    std::erase_if(g_dialogs, [this](const auto& entry) { return entry.second == this; });
}

std::vector<Heard> TestDialog::TakeHeard() { return std::exchange(m_heard, {}); }

void TestDialog::Record(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: m_heard.push_back({message, LOWORD(wParam), HIWORD(wParam)}); break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<const NMHDR*>(lParam);
            int value = 0;
            // Only a list view's clicks carry the larger record; a tab's carry the bare header.
            WCHAR sender[32] = {};
            GetClassNameW(header->hwndFrom, sender, 32);
            const bool fromListView = std::u16string_view(sender) == u"SysListView32";
            if (header->code == LVN_ITEMCHANGED || (fromListView && (header->code == NM_CLICK || header->code == NM_DBLCLK)))
                value = reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem;
            if (header->code == UDN_DELTAPOS) value = reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta;
            m_heard.push_back({message, static_cast<int>(header->idFrom), static_cast<int>(header->code), value});
            break;
        }
        case WM_HSCROLL:
        case WM_VSCROLL:
            // The position is signed: a high word of 65531 is recorded as -5.
            m_heard.push_back({message, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), LOWORD(wParam),
                               static_cast<SHORT>(HIWORD(wParam))});
            break;
        default: break;
    }
}

INT_PTR TestDialog::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TestDialog* self = DialogOf(hwnd);
    if (!self) return FALSE;
    // Lets the handler use the object's handle before the constructor has received it.
    if (message == WM_INITDIALOG) self->m_hwnd = hwnd;
    self->Record(message, wParam, lParam);
    if (message == WM_DESTROY) {
        // The lock ends with this block, so the handler can create or destroy dialogs.
        std::lock_guard lock(g_dialogsMutex);
        g_dialogs.erase(hwnd);
    }
    return self->m_handler ? self->m_handler(hwnd, message, wParam, lParam) : (message == WM_INITDIALOG);
}

INT_PTR ModalHandlerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    // Null until WM_INITDIALOG, so earlier messages do not reach the handler. The handler must
    // leave DWLP_USER alone and outlive the dialog.
    auto* handler = reinterpret_cast<TestDialog::Handler*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!handler || !*handler) return message == WM_INITDIALOG;
    return (*handler)(hwnd, message, wParam, lParam);
}

qm::res::DialogItem Control(UINT id, const WCHAR* cls, const WCHAR* text, DWORD style, short x, short y, short cx,
                            short cy) {
    return qm::res::DialogItem{id, cls, text, style | WS_VISIBLE, 0, x, y, cx, cy};
}

}  // namespace qm::test
