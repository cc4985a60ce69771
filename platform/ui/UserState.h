#pragma once
// The process-wide state of the window core: classes, windows and the
// per-thread queues, all under one lock (the user lock). Window procedures
// are always called with the lock released.
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ui/ThreadQueue.h"
#include "platform/ui/WindowClassTable.h"
#include "platform/ui/WindowTable.h"

namespace qm::ui {

class UserState {
public:
    static UserState& Get();

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_lock); }

    WindowClassTable& Classes() { return m_classes; }

    // Process-wide input state, under the lock: the window with the keyboard
    // focus, the active top-level window and the window holding the mouse.
    struct Input {
        HWND m_focus = nullptr;
        HWND m_active = nullptr;
        HWND m_capture = nullptr;
    };
    Input& InputState() { return m_input; }
    // Top-level windows of every thread, the one in front first (the newest,
    // or the last activated).
    std::vector<HWND>& TopLevels() { return m_topLevels; }
    WindowTable& Windows() { return m_windows; }
    // Under the lock: counts what can make a window paintable (an update
    // region given, a window shown or freed of its parent), so a thread that
    // found nothing to paint need not look again before it moves on.
    uint64_t PaintableChanges() const { return m_paintableChanges; }
    void NotePaintableChange() { ++m_paintableChanges; }

    // The calling thread's queue, created on first use. Call without the lock.
    std::shared_ptr<ThreadQueue> CurrentQueue();
    // The queue of the calling thread if it has one yet. Call without the lock.
    static ThreadQueue* CurrentQueueIfAny();
    // A live thread's queue, or null. Under the lock.
    std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId) const;

    // Under the lock: the window, or null with ERROR_INVALID_WINDOW_HANDLE set.
    WindowObject* Find(HWND hwnd);
    // Under the lock: is `descendant` inside `ancestor`'s tree of children?
    bool IsDescendant(HWND ancestor, HWND descendant);
    // Under the lock: visible itself and every parent up to the top.
    bool IsVisible(const WindowObject& window);
    // Under the lock: enabled itself and every parent up to the top (what
    // may take the keys and the mouse).
    bool IsEnabled(const WindowObject& window);
    // Under the lock: the screen position of the window's client origin.
    POINT ClientOrigin(const WindowObject& window);
    // Under the lock: does a message for `hwnd` pass a GetMessage window
    // filter (null: all; -1: thread messages only; else that window and its
    // children)?
    bool PassesFilter(HWND filter, HWND hwnd);
    // Under the lock: is the window owned by the calling thread?
    static bool IsOwnedByCaller(const WindowObject& window);

    // The calling thread is ending: destroys its windows, fails the sends
    // still waiting for it and frees its queue.
    void EndThread(const std::shared_ptr<ThreadQueue>& queue);

private:
    UserState() = default;

    std::mutex m_lock;
    WindowClassTable m_classes;
    WindowTable m_windows;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> m_queues;
    Input m_input;
    std::vector<HWND> m_topLevels;
    uint64_t m_paintableChanges = 0;
};

}  // namespace qm::ui
