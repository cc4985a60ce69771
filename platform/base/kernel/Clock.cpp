#include "platform/base/Clock.h"

#include <sys/prctl.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/base/Quiescence.h"
#include "platform/base/kernel/ClockInternal.h"
#include "platform/base/kernel/ForkLocks.h"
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
//
// Every wait and time-out reads the clock, often several times, and changes
// to it are rare (a scale or mode switch, a manual advance, a delay jumped
// at scale 0): readers take no lock. A writer, one at a time under the
// mutex, makes the sequence odd while it changes the fields; a reader takes
// the fields and the real time between two reads of one even sequence.
// Atomics throughout, without fences, so that the thread checker follows it.
struct ClockState {
    std::mutex mutex;  // one writer at a time
    std::atomic<uint64_t> sequence{0};
    std::atomic<bool> manual{false};
    std::atomic<double> scale{1.0};
    std::atomic<int64_t> baseVirtual{0};
    std::atomic<int64_t> baseRealNs{0};  // on the steady clock
};

int64_t RealNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch()).count();
}

// The clock's fields and the real time at one moment.
struct Snapshot {
    bool manual;
    double scale;
    int64_t baseVirtual;
    int64_t baseRealNs;
    int64_t realNs;

    int64_t Now() const {
        if (manual) return baseVirtual;
        double rate = scale > 0 ? scale : 1.0;
        return baseVirtual + static_cast<int64_t>(static_cast<double>(realNs - baseRealNs) / rate);
    }
};

Snapshot Read(const ClockState& s) {
    for (int round = 0;; ++round) {
        const uint64_t before = s.sequence.load(std::memory_order_acquire);
        if ((before & 1) == 0) {
            // Acquire loads: the second look at the sequence stays after them.
            Snapshot snapshot{s.manual.load(std::memory_order_acquire), s.scale.load(std::memory_order_acquire),
                              s.baseVirtual.load(std::memory_order_acquire),
                              s.baseRealNs.load(std::memory_order_acquire), RealNs()};
            if (s.sequence.load(std::memory_order_relaxed) == before) return snapshot;
        }
        if (round > 16) std::this_thread::yield();  // a writer was descheduled mid-change
    }
}

// Changes the fields; with the writers' mutex held.
class Change {
public:
    // The field stores (release) stay between the two steps of the sequence:
    // after the first (acquire), before the second (release).
    explicit Change(ClockState& s) : m_state(s) { m_state.sequence.fetch_add(1, std::memory_order_acquire); }
    ~Change() { m_state.sequence.fetch_add(1, std::memory_order_release); }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

    // The clock's time now, and the real time it was read at becomes the base.
    void Rebase() {
        Snapshot now = Current();
        m_state.baseVirtual.store(now.Now(), std::memory_order_release);
        m_state.baseRealNs.store(now.realNs, std::memory_order_release);
    }
    Snapshot Current() const {
        return {m_state.manual.load(std::memory_order_relaxed), m_state.scale.load(std::memory_order_relaxed),
                m_state.baseVirtual.load(std::memory_order_relaxed),
                m_state.baseRealNs.load(std::memory_order_relaxed), RealNs()};
    }

private:
    ClockState& m_state;
};

ClockState& State() {
    static ClockState* state = [] {
        auto* s = new ClockState;  // never destroyed: threads may read the clock during exit
        s->scale = ScaleFromEnvironment();
        s->baseRealNs = RealNs();
        s->baseVirtual = s->baseRealNs.load();
        forklocks::Register(forklocks::Rank::Clock, s->mutex);
        return s;
    }();
    return *state;
}

// Made when the library is loaded: a child of fork() must not find it half made.
[[maybe_unused]] const bool g_clockMade = (State(), true);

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

int64_t NowNs() { return Read(State()).Now(); }

double Scale() { return State().scale.load(std::memory_order_acquire); }

void SetScale(double scale) {
    if (!std::isfinite(scale) || scale < 0) scale = 1.0;
    {
        ClockState& s = State();
        std::lock_guard lock(s.mutex);
        Change change(s);
        change.Rebase();
        s.scale.store(scale, std::memory_order_release);
    }
    threads::KickAll();
}

bool IsManual() { return State().manual.load(std::memory_order_acquire); }

void SetManual(bool manual) {
    {
        ClockState& s = State();
        std::lock_guard lock(s.mutex);
        Change change(s);
        change.Rebase();
        s.manual.store(manual, std::memory_order_release);
    }
    threads::KickAll();
}

void Advance(int64_t milliseconds) {
    if (milliseconds <= 0) return;
    {
        ClockState& s = State();
        std::lock_guard lock(s.mutex);
        Change change(s);
        s.baseVirtual.store(s.baseVirtual.load(std::memory_order_relaxed) + milliseconds * kNsPerMs,
                            std::memory_order_release);
    }
    threads::KickAll();
}

void AdvanceTo(Deadline deadline) {
    if (deadline.IsNever()) return;
    {
        ClockState& s = State();
        std::lock_guard lock(s.mutex);
        const int64_t now = Read(s).Now();
        if (deadline.ns <= now) return;
        Change change(s);
        s.baseVirtual.store(s.baseVirtual.load(std::memory_order_relaxed) + deadline.ns - now,
                            std::memory_order_release);
    }
    threads::KickAll();
}

namespace internal {

RealWait RealWaitFor(Deadline deadline) {
    if (deadline.IsNever()) return {RealWait::Forever, {}};
    ClockState& s = State();
    Snapshot now = Read(s);
    if (deadline.ns <= now.Now()) return {RealWait::Expired, {}};
    if (now.manual) return {RealWait::Forever, {}};
    if (now.scale == 0) {
        // The delay vanishes, its time still passes: a change, under the
        // writers' lock, against the clock as it is then.
        std::lock_guard lock(s.mutex);
        Change change(s);
        Snapshot current = change.Current();
        if (current.manual) return {RealWait::Forever, {}};
        const int64_t virtualNow = current.Now();
        if (current.scale == 0 && deadline.ns > virtualNow)
            s.baseVirtual.store(current.baseVirtual + deadline.ns - virtualNow, std::memory_order_release);
        if (current.scale == 0 || deadline.ns <= virtualNow) return {RealWait::Expired, {}};
        now = current;
    }
    double realNs = std::ceil(static_cast<double>(deadline.ns - now.Now()) * now.scale);
    constexpr double kLongest = 1e17;  // about three years: treat as forever
    if (realNs > kLongest) return {RealWait::Forever, {}};
    return {RealWait::Until,
            Steady::time_point(std::chrono::nanoseconds(now.realNs + static_cast<int64_t>(realNs) + 1))};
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
