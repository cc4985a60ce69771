#include "platform/ui/Timers.h"

#include "platform/base/Clock.h"
#include "platform/base/Errors.h"
#include "platform/ui/UserState.h"

namespace qm::ui {
namespace {

// The queue whose timer list holds the window's (or the thread's) timers;
// null with the last error set when the caller may not touch them.
ThreadQueue* TimerQueue(UserState& state, HWND hwnd, ThreadQueue* own) {
    if (!hwnd) return own;
    WindowObject* window = state.Find(hwnd);
    if (!window) return nullptr;
    if (!UserState::IsOwnedByCaller(*window)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return window->m_queue.get();
}

}  // namespace
}  // namespace qm::ui

using qm::ui::UserState;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    auto& state = UserState::Get();
    auto own = state.CurrentQueue();
    auto lock = state.Lock();
    qm::ui::ThreadQueue* queue = qm::ui::TimerQueue(state, hwnd, own.get());
    return queue ? queue->m_timers.Set(hwnd, id, elapse, proc, qm::clock::NowNs()) : 0;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    qm::ui::ThreadQueue* queue = qm::ui::TimerQueue(state, hwnd, UserState::CurrentQueueIfAny());
    return queue && queue->m_timers.Kill(hwnd, id) ? TRUE : FALSE;
}
