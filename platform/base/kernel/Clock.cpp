#include "platform/base/Clock.h"

#include <sys/prctl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/base/Quiescence.h"
#include "platform/base/kernel/ClockInternal.h"
#include "platform/base/kernel/ThreadRegistry.h"

namespace qm::clock {
namespace {

using Steady = std::chrono::steady_clock;

double ScaleFromEnvironment() {
    const char* text = std::getenv("QM_TIME_SCALE");
    if (!text || !*text) return 1.0;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < 0) return 1.0;
    return value;
}

// Virtual time is base + (real elapsed since baseReal) / scale; at scale 0 it
// runs at the real rate and jumps over every delay.
struct ClockState {
    std::mutex mutex;
    bool manual = false;
    double scale = 1.0;
    int64_t baseVirtual = 0;
    Steady::time_point baseReal;

    int64_t Now() const {
        if (manual) return baseVirtual;
        auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - baseReal).count();
        double rate = scale > 0 ? scale : 1.0;
        return baseVirtual + static_cast<int64_t>(static_cast<double>(elapsed) / rate);
    }
    void Rebase() {
        baseVirtual = Now();
        baseReal = Steady::now();
    }
};

ClockState& State() {
    static ClockState* state = [] {
        auto* s = new ClockState;  // never destroyed: threads may read the clock during exit
        s->scale = ScaleFromEnvironment();
        s->baseReal = Steady::now();
        s->baseVirtual = std::chrono::duration_cast<std::chrono::nanoseconds>(s->baseReal.time_since_epoch()).count();
        return s;
    }();
    return *state;
}

constexpr int64_t kNsPerMs = 1'000'000;

}  // namespace

Deadline Deadline::After(DWORD milliseconds) {
    if (milliseconds == INFINITE) return Never();
    return At(NowNs() + static_cast<int64_t>(milliseconds) * kNsPerMs);
}

Deadline Deadline::Plus(DWORD milliseconds) const {
    return IsNever() ? Never() : At(ns + static_cast<int64_t>(milliseconds) * kNsPerMs);
}

bool Deadline::HasPassed() const { return !IsNever() && NowNs() >= ns; }

int64_t NowNs() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return s.Now();
}

double Scale() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return s.scale;
}

void SetScale(double scale) {
    if (!std::isfinite(scale) || scale < 0) scale = 1.0;
    {
        ClockState& s = State();
        std::lock_guard lock(s.mutex);
        s.Rebase();
        s.scale = scale;
    }
    threads::KickAll();
}

bool IsManual() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return s.manual;
}

void SetManual(bool manual) {
    {
        ClockState& s = State();
        std::lock_guard lock(s.mutex);
        s.Rebase();
        s.manual = manual;
    }
    threads::KickAll();
}

void Advance(int64_t milliseconds) {
    if (milliseconds <= 0) return;
    {
        ClockState& s = State();
        std::lock_guard lock(s.mutex);
        s.baseVirtual += milliseconds * kNsPerMs;
    }
    threads::KickAll();
}

void AdvanceTo(Deadline deadline) {
    if (deadline.IsNever()) return;
    {
        ClockState& s = State();
        std::lock_guard lock(s.mutex);
        int64_t now = s.Now();
        if (deadline.ns <= now) return;
        s.baseVirtual += deadline.ns - now;
    }
    threads::KickAll();
}

namespace internal {

RealWait RealWaitFor(Deadline deadline) {
    if (deadline.IsNever()) return {RealWait::Forever, {}};
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    int64_t now = s.Now();
    if (deadline.ns <= now) return {RealWait::Expired, {}};
    if (s.manual) return {RealWait::Forever, {}};
    if (s.scale == 0) {
        s.baseVirtual += deadline.ns - now;  // the delay vanishes, its time still passes
        return {RealWait::Expired, {}};
    }
    double realNs = std::ceil(static_cast<double>(deadline.ns - now) * s.scale);
    constexpr double kLongest = 1e17;  // about three years: treat as forever
    if (realNs > kLongest) return {RealWait::Forever, {}};
    return {RealWait::Until, Steady::now() + std::chrono::nanoseconds(static_cast<int64_t>(realNs) + 1)};
}

}  // namespace internal
}  // namespace qm::clock

namespace qm::clock {

void SleepUntil(Deadline deadline) {
    if (deadline.IsNever() || deadline.HasPassed()) return;
    BlockedScope blocked(deadline);
    while (quiescence::Park(deadline)) blocked.Rearm();
}

void UseFineTimerSlack() {
    // 10 us instead of the default 50 us: the thread's pauses are tens of ms.
    constexpr unsigned long kSlackNs = 10'000;
    thread_local bool done = false;
    if (done) return;
    done = true;
    ::prctl(PR_SET_TIMERSLACK, kSlackNs, 0, 0, 0);
}

}  // namespace qm::clock

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    qm::clock::SleepUntil(qm::clock::Deadline::After(milliseconds));
}

ULONGLONG GetTickCount64() { return static_cast<ULONGLONG>(qm::clock::NowNs() / qm::clock::kNsPerMs); }

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

namespace {
constexpr LONGLONG kPerformanceFrequency = 10'000'000;  // 100 ns units
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart = qm::clock::NowNs() / (1'000'000'000 / kPerformanceFrequency);
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = kPerformanceFrequency;
    return TRUE;
}
