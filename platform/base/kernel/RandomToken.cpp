/*
 * Asks the kernel for eight random bytes without blocking, and when they cannot be had mixes
 * values that differ between processes and calls.
 */
#include "platform/base/kernel/RandomToken.h"

#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

namespace qm::kernel {

uint64_t RandomToken() {
    uint64_t token = 0;
    if (getrandom(&token, sizeof token, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof token)) return token;
    static std::atomic<uint64_t> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // The count keeps two calls at the same clock reading apart.
    return (static_cast<uint64_t>(getpid()) << 40) ^ static_cast<uint64_t>(now) ^
           (++counter * 0x9E3779B97F4A7C15ULL);
}

}  // namespace qm::kernel
