#pragma once
// The platform clock. Every delay of the system (Sleep, wait time-outs,
// timers) runs on one virtual clock: QM_TIME_SCALE (default 1) shrinks real
// delays, so at 0.02 Sleep(1000) takes 20 real ms and GetTickCount moves by
// about 1000; at 0 delays vanish and time-outs expire at once (the clock
// jumps to their deadline). Tests may switch to manual mode, where time moves
// only when the test calls Advance; a wait whose deadline passes then wakes.
// Wall-clock functions (GetLocalTime, GetSystemTime...) are real and never
// scaled.
#include <cstdint>

#include "platform/base/Types.h"

void Sleep(DWORD milliseconds);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

void GetSystemTime(LPSYSTEMTIME time);
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTimeAsFileTime(LPFILETIME time);

namespace qm::clock {

// A point on the virtual clock, in nanoseconds since an arbitrary origin.
// The default is "never" (an INFINITE wait).
struct Deadline {
    static constexpr int64_t kNever = INT64_MAX;
    int64_t ns = kNever;

    bool IsNever() const { return ns == kNever; }
    static Deadline Never() { return {}; }
    static Deadline At(int64_t ns) { return {ns}; }
    // Now plus `milliseconds`; INFINITE gives Never.
    static Deadline After(DWORD milliseconds);
    // This point plus `milliseconds` (Never stays Never).
    Deadline Plus(DWORD milliseconds) const;
    bool HasPassed() const;
};

// Virtual time in nanoseconds (GetTickCount64 is this divided by 1e6).
int64_t NowNs();

// The scale of real delays: real = virtual * scale. Starts at QM_TIME_SCALE.
double Scale();
void SetScale(double scale);

// Manual mode: virtual time stands still until Advance/AdvanceTo.
bool IsManual();
void SetManual(bool manual);
void Advance(int64_t milliseconds);
void AdvanceTo(Deadline deadline);  // no-op if the deadline is not in the future

// Sleep up to an absolute point: pauses chained on one deadline each take
// one wake-up, and a late wake does not push the next pause back.
void SleepUntil(Deadline deadline);

// Asks that the calling thread's timed waits end close to their deadlines
// (a small timer slack), for threads that keep prescribed pauses. Once per
// thread is enough; later calls cost nothing.
void UseFineTimerSlack();

}  // namespace qm::clock
