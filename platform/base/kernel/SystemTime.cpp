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

void Now(LPSYSTEMTIME out, std::tm* (*breakDown)(const time_t*, std::tm*)) {
    if (!out) return;
    timespec now = RealNow();
    std::tm t{};
    breakDown(&now.tv_sec, &t);
    Fill(out, t, now.tv_nsec);
}

}  // namespace

void GetSystemTime(LPSYSTEMTIME time) { Now(time, gmtime_r); }

void GetLocalTime(LPSYSTEMTIME time) { Now(time, localtime_r); }

void GetSystemTimeAsFileTime(LPFILETIME time) {
    if (!time) return;
    constexpr uint64_t kEpochDifference = 11'644'473'600ULL;  // 1601-01-01 to 1970-01-01, seconds
    timespec now = RealNow();
    uint64_t ticks = (static_cast<uint64_t>(now.tv_sec) + kEpochDifference) * 10'000'000ULL +
                     static_cast<uint64_t>(now.tv_nsec) / 100;
    time->dwLowDateTime = static_cast<DWORD>(ticks);
    time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}
