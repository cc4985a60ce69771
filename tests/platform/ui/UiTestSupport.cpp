/*
 * Gives a test its own window class, whose procedure passes messages to a std::function, and a log
 * that such functions can write to. The creation parameter carries the handler's address; the
 * procedure stores it with the window at WM_NCCREATE and looks it up for each message after that.
 * The address is only borrowed, so a handler must live as long as its windows. A mutex guards the
 * log's entries, since windows of several threads may share one log.
 */
#include "tests/platform/ui/UiTestSupport.h"

#include <algorithm>
#include <atomic>

namespace qm::test {

HandlerWindowClass::HandlerWindowClass() {
    // One counter for the whole process, so two objects alive at once never ask for the same class
    // name.
    static std::atomic<int> next{0};
    std::string name = "QmTestWindow" + std::to_string(next++);
    m_name.assign(name.begin(), name.end());
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &Proc;
    wc.cbWndExtra = 2 * static_cast<int>(sizeof(LONG_PTR));
    wc.lpszClassName = m_name.c_str();
    RegisterClassExW(&wc);
}

HandlerWindowClass::~HandlerWindowClass() { UnregisterClassW(m_name.c_str(), nullptr); }

HWND HandlerWindowClass::Create(Handler* handler, DWORD style, HWND parent, UINT_PTR id, RECT rect,
                                LPCWSTR title) const {
    return CreateWindowExW(0, m_name.c_str(), title, style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(id), nullptr, handler);
}

LRESULT HandlerWindowClass::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE find no address yet. An empty function is checked too,
    // as calling it would throw.
    return handler && *handler ? (*handler)(hwnd, message, wParam, lParam)
                               : DefWindowProcW(hwnd, message, wParam, lParam);
}

Handler MessageLog::Recorder(Handler next) {
    return [this, next](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // Recorded before handing on, so a message sent from inside `next` is logged after the one
        // that caused it. The lock is free again by then, which lets `next` send messages or read
        // the log.
        Add(hwnd, message, wParam, lParam);
        return next ? next(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
    };
}

void MessageLog::Add(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(Entry{hwnd, message, wParam, lParam, GetCurrentThreadId()});
}

std::vector<MessageLog::Entry> MessageLog::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

size_t MessageLog::Mark() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

std::vector<UINT> MessageLog::Messages(const std::vector<UINT>& interesting, size_t from) const {
    std::lock_guard lock(m_mutex);
    std::vector<UINT> out;
    for (size_t i = from; i < m_entries.size(); ++i)
        if (std::find(interesting.begin(), interesting.end(), m_entries[i].message) != interesting.end())
            out.push_back(m_entries[i].message);
    return out;
}

size_t MessageLog::Count(UINT message) const {
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.message == message; }));
}

}  // namespace qm::test
