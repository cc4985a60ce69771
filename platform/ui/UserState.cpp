#include "platform/ui/UserState.h"

#include "platform/base/Errors.h"
#include "platform/base/Quiescence.h"
#include "platform/base/Threads.h"
#include "platform/ui/MessageDelivery.h"
#include "platform/ui/UiConstants.h"
#include "platform/ui/Windowing.h"

namespace qm::ui {
namespace {

// Frees the thread's queue when the thread ends, as its last use of the
// window core.
// Set together with t_queue; plain, so asking does not construct the holder.
thread_local ThreadQueue* t_current = nullptr;

struct QueueHolder {
    std::shared_ptr<ThreadQueue> m_queue;
    ~QueueHolder() { End(); }
    void End() {
        if (!m_queue) return;
        UserState::Get().EndThread(m_queue);
        m_queue.reset();
        t_current = nullptr;
    }
};
thread_local QueueHolder t_queue;

// The platform's thread-end hook: runs before the thread counts as ended, so
// nobody who waits for the thread sees its windows still alive. The holder's
// destructor covers threads that end without the hook.
void EndCurrentThread() {
    if (t_current) t_queue.End();
}

}  // namespace

UserState& UserState::Get() {
    // Never destroyed: threads may still end (and free their queues) while
    // the process shuts down.
    static UserState* state = new UserState();
    return *state;
}

std::shared_ptr<ThreadQueue> UserState::CurrentQueue() {
    static const bool hooked = (threads::AtThreadEnd(&EndCurrentThread), true);
    (void)hooked;
    if (!t_current) {
        // Registered first, so the thread stays registered (thread-locals end
        // in reverse order) while its windows are destroyed at its end.
        DWORD id = quiescence::RegisterCurrentThread();
        auto queue = std::make_shared<ThreadQueue>(id);
        {
            auto lock = Lock();
            m_queues[id] = queue;
        }
        t_queue.m_queue = queue;
        t_current = queue.get();
    }
    return t_queue.m_queue;
}

ThreadQueue* UserState::CurrentQueueIfAny() { return t_current; }

std::shared_ptr<ThreadQueue> UserState::QueueOf(DWORD threadId) const {
    auto it = m_queues.find(threadId);
    return it == m_queues.end() ? nullptr : it->second;
}

WindowObject* UserState::Find(HWND hwnd) {
    WindowObject* window = m_windows.Find(hwnd);
    if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

bool UserState::IsDescendant(HWND ancestor, HWND descendant) {
    WindowObject* window = m_windows.Find(descendant);
    while (window && window->m_parent) {
        if (window->m_parent == ancestor) return true;
        window = m_windows.Find(window->m_parent);
    }
    return false;
}

bool UserState::IsVisible(const WindowObject& window) {
    const WindowObject* w = &window;
    while (w) {
        if (!(w->m_style & WS_VISIBLE) || w->m_messageOnly) return false;
        if (!w->m_parent) return true;
        w = m_windows.Find(w->m_parent);
    }
    return false;
}

bool UserState::IsEnabled(const WindowObject& window) {
    for (const WindowObject* w = &window; w; w = w->m_parent ? m_windows.Find(w->m_parent) : nullptr)
        if (w->m_style & WS_DISABLED) return false;
    return true;
}

POINT UserState::ClientOrigin(const WindowObject& window) {
    POINT origin{0, 0};
    for (const WindowObject* w = &window; w; w = w->m_parent ? m_windows.Find(w->m_parent) : nullptr) {
        origin.x += w->m_rect.left;
        origin.y += w->m_rect.top;
        if (!w->m_parent) {
            origin.x += w->m_frame.left;
            origin.y += w->m_frame.top;
        }
    }
    return origin;
}

bool UserState::PassesFilter(HWND filter, HWND hwnd) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return hwnd == nullptr;
    return hwnd == filter || (hwnd && IsDescendant(filter, hwnd));
}

bool UserState::IsOwnedByCaller(const WindowObject& window) {
    return window.m_queue.get() == CurrentQueueIfAny();
}

void UserState::EndThread(const std::shared_ptr<ThreadQueue>& queue) {
    // Destroy the thread's windows from the top of each of its trees down.
    for (;;) {
        HWND next = nullptr;
        {
            auto lock = Lock();
            for (HWND hwnd : queue->m_windows) {
                WindowObject* w = m_windows.Find(hwnd);
                if (!w) continue;
                WindowObject* parent = w->m_parent ? m_windows.Find(w->m_parent) : nullptr;
                if (!parent || parent->m_queue != queue) {
                    next = hwnd;
                    break;
                }
            }
        }
        if (!next || !DestroyWindow(next)) break;
    }
    auto lock = Lock();
    queue->m_alive = false;
    for (auto& sent : queue->m_sent) CompleteSent(*sent, 0, true);
    queue->m_sent.clear();
    queue->m_screenWork.clear();
    queue->m_posted.clear();
    queue->m_input.clear();
    queue->m_timers = TimerList();
    m_queues.erase(queue->ThreadId());
}

}  // namespace qm::ui
