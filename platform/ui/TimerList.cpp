/*
 * Keeps timers in a vector searched linearly by window and id, with each time passed in by the
 * caller instead of read from a clock. Update turns elapsed due times into ready flags, and
 * TakeReady and AnyReady look only at those flags, so a due timer stays unseen until Update has
 * run. No method locks; SetTimer and KillTimer hold the UserState lock around their calls.
 */
#include "platform/ui/TimerList.h"

#include <algorithm>

#include "platform/ui/UiConstants.h"

namespace qm::ui {
namespace {
constexpr int64_t kNsPerMs = 1000000;
}

TimerList::Timer* TimerList::Find(HWND hwnd, UINT_PTR id) {
    for (Timer& t : m_timers)
        if (t.m_hwnd == hwnd && t.m_id == id) return &t;
    return nullptr;
}

UINT_PTR TimerList::Set(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc, int64_t nowNs) {
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    Timer* timer = Find(hwnd, id);
    if (!timer) {
        if (!hwnd) {
            // Thread timers share the null window, so the counter alone tells them apart. Zero is
            // skipped because SetTimer returns it for failure, and Find rejects ids still in use.
            do {
                id = m_nextThreadId++;
            } while (id == 0 || Find(nullptr, id));
        }
        m_timers.push_back(Timer{hwnd, id});
        timer = &m_timers.back();
    }
    timer->m_proc = proc;
    timer->m_periodNs = static_cast<int64_t>(elapse) * kNsPerMs;
    timer->m_dueNs = nowNs + timer->m_periodNs;
    timer->m_ready = false;
    return id;
}

bool TimerList::Kill(HWND hwnd, UINT_PTR id) {
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const Timer& t) { return t.m_hwnd == hwnd && t.m_id == id; });
    if (it == m_timers.end()) return false;
    m_timers.erase(it);
    return true;
}

void TimerList::KillWindow(HWND hwnd) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.m_hwnd == hwnd; });
}

void TimerList::Update(int64_t nowNs) {
    for (Timer& t : m_timers) {
        if (t.m_ready || nowNs < t.m_dueNs) continue;
        t.m_ready = true;
        // Counting from nowNs drops missed periods: with period 10 and due time 100, a timer found
        // at 135 is next due at 145, not 110.
        t.m_dueNs = nowNs + t.m_periodNs;
    }
}

bool TimerList::TakeReady(const std::function<bool(HWND)>& accept, bool remove, Timer& out) {
    for (Timer& t : m_timers) {
        if (!t.m_ready || !accept(t.m_hwnd)) continue;
        out = t;
        if (remove) t.m_ready = false;
        return true;
    }
    return false;
}

bool TimerList::AnyReady() const {
    return std::any_of(m_timers.begin(), m_timers.end(), [](const Timer& t) { return t.m_ready; });
}

clock::Deadline TimerList::NextDue() const {
    clock::Deadline next = clock::Deadline::Never();
    for (const Timer& t : m_timers)
        if (!t.m_ready && t.m_dueNs < next.ns) next = clock::Deadline::At(t.m_dueNs);
    return next;
}

bool TimerList::Has(HWND hwnd, UINT_PTR id, TIMERPROC proc) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& t) {
        return t.m_hwnd == hwnd && t.m_id == id && t.m_proc == proc;
    });
}

}  // namespace qm::ui
