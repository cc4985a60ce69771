#include "platform/base/kernel/Futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <ctime>

#include "platform/base/Synchronization.h"

namespace qm::futex {
namespace {

timespec AsTimespec(const std::chrono::steady_clock::time_point& at) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

Woke WaitOwn(std::atomic<int32_t>& own, int32_t expected, const std::chrono::steady_clock::time_point* until) {
    timespec at{};
    if (until) at = AsTimespec(*until);
    long rc = syscall(SYS_futex, reinterpret_cast<int32_t*>(&own), FUTEX_WAIT_BITSET_PRIVATE, expected,
                      until ? &at : nullptr, nullptr, FUTEX_BITSET_MATCH_ANY);
    return rc != 0 && errno == ETIMEDOUT ? Woke::TimedOut : Woke::OwnWord;
}

std::atomic<int> g_vectorWait{-1};  // unknown, 0 missing, 1 there

}  // namespace

Woke Wait(std::atomic<int32_t>& own, int32_t expected, std::span<const SharedWord> shared,
          const std::chrono::steady_clock::time_point* until) {
    if (shared.empty()) return WaitOwn(own, expected, until);
    std::array<futex_waitv, MAXIMUM_WAIT_OBJECTS + 1> words{};
    const size_t count = std::min(shared.size(), words.size() - 1);
    words[0].val = static_cast<uint32_t>(expected);
    words[0].uaddr = reinterpret_cast<uintptr_t>(&own);
    words[0].flags = FUTEX_32 | FUTEX_PRIVATE_FLAG;
    for (size_t i = 0; i < count; ++i) {
        words[i + 1].val = shared[i].seen;
        words[i + 1].uaddr = reinterpret_cast<uintptr_t>(shared[i].address);
        words[i + 1].flags = FUTEX_32;
    }
    timespec at{};
    if (until) at = AsTimespec(*until);
    long rc = syscall(SYS_futex_waitv, words.data(), static_cast<unsigned>(count + 1), 0u, until ? &at : nullptr,
                      CLOCK_MONOTONIC);
    if (rc > 0) return Woke::SharedWord;
    if (rc == 0) return Woke::OwnWord;
    switch (errno) {
        case ETIMEDOUT:
            return Woke::TimedOut;
        case EAGAIN:
            // Some word had moved on already: which one, the caller sees.
            return own.load() != expected ? Woke::OwnWord : Woke::SharedWord;
        default:
            return Woke::OwnWord;  // interrupted: look again
    }
}

void Wake(std::atomic<int32_t>& own) {
    syscall(SYS_futex, reinterpret_cast<int32_t*>(&own), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void Bump(uint32_t* shared) {
    std::atomic_ref<uint32_t>(*shared).fetch_add(1);
    syscall(SYS_futex, shared, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

bool CanWaitOnShared() {
    int known = g_vectorWait.load(std::memory_order_relaxed);
    if (known < 0) {
        // An empty vector is refused with EINVAL where the call exists.
        errno = 0;
        syscall(SYS_futex_waitv, nullptr, 0u, 0u, nullptr, CLOCK_MONOTONIC);
        known = errno == ENOSYS ? 0 : 1;
        g_vectorWait.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

}  // namespace qm::futex
