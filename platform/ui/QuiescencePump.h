#pragma once
// Test support: pump the calling thread's messages while other threads work,
// with no sleeping in the test. Both calls are bounded in real time so a test
// never hangs; they return false when the bound is hit.
#include <functional>

#include "platform/base/Types.h"

namespace qm::ui {

// Dispatches the calling thread's messages until its queue is empty and every
// other platform thread is blocked with nothing due on the clock (in manual
// mode time does not move: timers and time-outs wait for the test to advance
// it). A pending WM_QUIT is left in the queue and ends the pumping, as it
// would end a message loop.
bool PumpUntilQuiescent(DWORD realTimeoutMs = 10000);

// Dispatches the calling thread's messages until `done` holds. Gives up early
// (false) when the system is quiescent on the manual clock, since nothing can
// change any more without the test.
bool PumpUntil(const std::function<bool()>& done, DWORD realTimeoutMs = 10000);

}  // namespace qm::ui
