// Wall-clock time: real, never scaled (log prefixes must show the true time).
#include <ctime>

#include "platform/base/Clock.h"

namespace {

void Fill(LPSYSTEMTIME out, const std::tm& t, long nanoseconds) {
    out->wYear = static_cast<WORD>(t.tm_year + 1900);
    out->wMonth = static_cast<WORD>(t.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out->wDay = static_cast<WORD>(t.tm_mday);
    out->wHour = static_cast<WORD>(t.tm_hour);
    out->wMinute = static_cast<WORD>(t.tm_min);
    out->wSecond = static_cast<WORD>(t.tm_sec);
    out->wMilliseconds = static_cast<WORD>(nanoseconds / 1'000'000);
}

timespec RealNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// The last second this thread broke down, per kind: log lines come many a
// second, and breaking a time down into the local calendar is most of the cost.
struct BrokenDown {
    time_t second = -1;
    std::tm fields{};
};

void Now(LPSYSTEMTIME out, std::tm* (*breakDown)(const time_t*, std::tm*), BrokenDown& last) {
    if (!out) return;
    timespec now = RealNow();
    if (now.tv_sec != last.second) {
        std::tm t{};
        breakDown(&now.tv_sec, &t);
        last = {now.tv_sec, t};
    }
    Fill(out, last.fields, now.tv_nsec);
}

thread_local BrokenDown t_lastUtc;
thread_local BrokenDown t_lastLocal;

}  // namespace

void GetSystemTime(LPSYSTEMTIME time) { Now(time, gmtime_r, t_lastUtc); }

void GetLocalTime(LPSYSTEMTIME time) { Now(time, localtime_r, t_lastLocal); }

void GetSystemTimeAsFileTime(LPFILETIME time) {
    if (!time) return;
    constexpr uint64_t kEpochDifference = 11'644'473'600ULL;  // 1601-01-01 to 1970-01-01, seconds
    timespec now = RealNow();
    uint64_t ticks = (static_cast<uint64_t>(now.tv_sec) + kEpochDifference) * 10'000'000ULL +
                     static_cast<uint64_t>(now.tv_nsec) / 100;
    time->dwLowDateTime = static_cast<DWORD>(ticks);
    time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}
