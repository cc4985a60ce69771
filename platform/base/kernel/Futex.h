#pragma once
// Futex words: the one way a thread sleeps. Each thread parks on one word
// (the parker in ThreadRegistry). The word is private to its process until
// the thread waits on objects that other processes change: then it lives in
// a mapping of a file those processes can open too (SharedParking), and any
// of them wakes it with the same call. Only the plain futex wait and wake are
// used, so every kernel the suite runs on takes the same path.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace qm::futex {

// A park word holds a sticky wake: a kick left while the thread is not
// asleep is taken by its next park.
inline constexpr int32_t kParkEmpty = 0;
inline constexpr int32_t kParkKicked = 1;
inline constexpr int32_t kParkAsleep = -1;

// Sleeps while `word` holds `expected`, at most until `until` on the
// monotonic clock (steady_clock's) when given. `shared`: the word lives in a
// mapping shared with other processes. Returns false when `until` came.
bool Wait(std::atomic<int32_t>& word, int32_t expected, bool shared,
          const std::chrono::steady_clock::time_point* until);

// Leaves a wake on a park word and wakes its thread if it sleeps there.
void Kick(std::atomic<int32_t>& word, bool shared);

// A plain word in memory shared with other processes, moved on by whoever
// changes what it stands for: a thread sleeps while it holds `seen`, at most
// until `until`, and is woken by WakeAll.
void SleepWhile(const uint32_t* word, uint32_t seen, std::chrono::steady_clock::time_point until);
void WakeAll(const uint32_t* word);

}  // namespace qm::futex
