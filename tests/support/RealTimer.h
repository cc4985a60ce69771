#pragma once
// A manual-reset platform event set once a span of real time has passed,
// whatever the platform clock does: the bound of a test's wait, which waits
// on it beside what it waits for. Its thread touches the platform only when
// it sets the event, so until then it is no platform thread and does not
// count for quiescence.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/base/Types.h"

namespace qm::test {

class RealTimer {
public:
    explicit RealTimer(std::chrono::milliseconds after);
    ~RealTimer();
    RealTimer(const RealTimer&) = delete;
    RealTimer& operator=(const RealTimer&) = delete;

    HANDLE Event() const { return m_event; }

private:
    void Run(std::chrono::steady_clock::time_point until);

    HANDLE m_event;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_cancelled = false;
    std::thread m_thread;  // last: it starts once the rest is there
};

}  // namespace qm::test
