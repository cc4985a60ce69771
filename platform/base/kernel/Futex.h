#pragma once
// Futex words: the one way a thread sleeps. A thread parks on a word of its
// own (private to the process); a wait on objects that other processes
// change also sleeps on their shared words (in a mapping of the object's
// file), so whoever changes such an object wakes it directly.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>

namespace qm::futex {

// A word in memory shared with other processes, and the value it had when
// the waiter last looked at what it guards.
struct SharedWord {
    uint32_t* address;
    uint32_t seen;
};

enum class Woke {
    TimedOut,     // `until` came
    OwnWord,      // the private word changed or was woken (or a spurious wake)
    SharedWord,   // a shared word differs from what was seen
};

// Sleeps while `own` holds `expected` and every shared word still holds
// what was seen, at most until `until` on the monotonic clock (steady_clock's)
// when given.
Woke Wait(std::atomic<int32_t>& own, int32_t expected, std::span<const SharedWord> shared,
          const std::chrono::steady_clock::time_point* until);

// Wakes every thread sleeping on the private word.
void Wake(std::atomic<int32_t>& own);

// Changes a shared word and wakes every thread, of any process, sleeping on it.
void Bump(uint32_t* shared);

// Whether a thread can sleep on several words at once here (the kernel has
// the vector wait); without it, waits on shared words look again in small
// steps instead.
bool CanWaitOnShared();

}  // namespace qm::futex
