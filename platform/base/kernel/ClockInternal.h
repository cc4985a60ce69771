#pragma once
// How a parked thread turns a deadline on the virtual clock into a real wait.
#include <chrono>

#include "platform/base/Clock.h"

namespace qm::clock::internal {

struct RealWait {
    enum Kind { Expired, Forever, Until } kind;
    std::chrono::steady_clock::time_point until;
};

// Expired when the deadline has passed (at scale 0 the clock first jumps to
// it); Forever for Never and in manual mode (a clock change unparks).
RealWait RealWaitFor(Deadline deadline);

}  // namespace qm::clock::internal
