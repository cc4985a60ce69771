/*
 * Wraps the futex system call for two uses: park words, where Kick leaves a value that Wait's
 * caller can find later, and plain shared words, which SleepWhile and WakeAll only read. Deadlines
 * are absolute, so a repeated wait does not extend them.
 */
#include "platform/base/kernel/Futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

namespace qm::futex {
namespace {

int32_t* Address(std::atomic<int32_t>& word) { return reinterpret_cast<int32_t*>(&word); }

}  // namespace

bool Wait(std::atomic<int32_t>& word, int32_t expected, bool shared,
          const std::chrono::steady_clock::time_point* until) {
    timespec at{};
    if (until) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(until->time_since_epoch()).count();
        // 2'500'000'000 ns becomes 2 s and 500'000'000 ns.
        at = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    }
    // The bitset form takes an absolute time on the monotonic clock.
    const int op = shared ? FUTEX_WAIT_BITSET : FUTEX_WAIT_BITSET_PRIVATE;
    const long rc = syscall(SYS_futex, Address(word), op, expected, until ? &at : nullptr, nullptr,
                            FUTEX_BITSET_MATCH_ANY);
    // A wake, a signal or a word that no longer held `expected` all return true, so the caller
    // must look at the word again.
    return !(rc != 0 && errno == ETIMEDOUT);
}

void Kick(std::atomic<int32_t>& word, bool shared) {
    // The kick is stored before the wake, so a thread just about to sleep finds the word changed.
    if (word.exchange(kParkKicked) != kParkAsleep) return;
    syscall(SYS_futex, Address(word), shared ? FUTEX_WAKE : FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void SleepWhile(const uint32_t* word, uint32_t seen, std::chrono::steady_clock::time_point until) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(until.time_since_epoch()).count();
    const timespec at{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    syscall(SYS_futex, word, FUTEX_WAIT_BITSET, seen, &at, nullptr, FUTEX_BITSET_MATCH_ANY);
}

void WakeAll(const uint32_t* word) { syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0); }

}  // namespace qm::futex
