#include "platform/ui/QuiescencePump.h"

#include <chrono>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/Quiescence.h"
#include "platform/ui/MessageDelivery.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/UserState.h"

namespace qm::ui {
namespace {

using RealClock = std::chrono::steady_clock;

// Dispatches what is queued now; false when a WM_QUIT is next (left queued).
bool DispatchQueued(RealClock::time_point limit) {
    MSG msg;
    while (RealClock::now() < limit && PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT) return false;
        PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        if (FilterLoopMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

// Nothing for the calling thread to do (a pending WM_QUIT aside).
bool QueueIdle(ThreadQueue& queue) {
    auto& state = UserState::Get();
    auto lock = state.Lock();
    if (queue.HasSentWork() || !queue.m_posted.empty()) return false;
    return queue.m_quit || !HasInput(queue, QS_ALLINPUT);
}

// Other threads are all blocked with nothing due, and (checked after, since
// only this thread can wake them now) nothing waits here.
bool Settled(ThreadQueue& queue) { return quiescence::IsQuiescent() && QueueIdle(queue); }

void Pause() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

}  // namespace

bool PumpUntilQuiescent(DWORD realTimeoutMs) {
    auto queue = UserState::Get().CurrentQueue();
    const auto limit = RealClock::now() + std::chrono::milliseconds(realTimeoutMs);
    while (RealClock::now() < limit) {
        DispatchQueued(limit);
        if (Settled(*queue)) return true;
        Pause();
    }
    return false;
}

bool PumpUntil(const std::function<bool()>& done, DWORD realTimeoutMs) {
    auto queue = UserState::Get().CurrentQueue();
    const auto limit = RealClock::now() + std::chrono::milliseconds(realTimeoutMs);
    while (RealClock::now() < limit) {
        DispatchQueued(limit);
        if (done()) return true;
        if (clock::IsManual() && Settled(*queue)) return done();
        Pause();
    }
    return done();
}

}  // namespace qm::ui
