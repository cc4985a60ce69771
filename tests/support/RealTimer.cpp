/*
 * A thread sleeps on a condition variable until a steady-clock deadline, then sets the event;
 * destruction cancels the sleep and joins the thread before closing the event.
 */
#include "tests/support/RealTimer.h"

#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"

namespace qm::test {

RealTimer::RealTimer(std::chrono::milliseconds after)
    : m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_thread([this, until = std::chrono::steady_clock::now() + after] { Run(until); }) {}

RealTimer::~RealTimer() {
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_changed.notify_one();
    m_thread.join();
    CloseHandle(m_event);
}

void RealTimer::Run(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(m_mutex);
    // True only when cancelled, even before this wait began; the event then stays unset.
    if (m_changed.wait_until(lock, until, [this] { return m_cancelled; })) return;
    lock.unlock();
    SetEvent(m_event);
}

}  // namespace qm::test
