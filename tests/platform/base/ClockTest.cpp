// The virtual clock: scaled delays, scale 0, manual mode.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "tests/platform/base/KernelTestSupport.h"

namespace {

using qm::test::PlatformThread;
using Clock = qm::test::ClockSettings;
using Steady = std::chrono::steady_clock;

double RealMs(Steady::time_point since) {
    return std::chrono::duration<double, std::milli>(Steady::now() - since).count();
}

// Sleep and a wait's time-out both run on the scaled clock: the tick count
// moves by the full delay while far less real time passes.
TEST_F(Clock, ScaledDelaysAdvanceTheTickCountByTheFullDelay) {
    qm::clock::SetScale(0.01);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    struct Case {
        const char* what;
        std::function<void()> delay;
    };
    const Case cases[] = {
        {"Sleep", [] { Sleep(2000); }},
        {"wait time-out", [&] { EXPECT_EQ(WaitForSingleObject(event, 2000), WAIT_TIMEOUT); }},
    };
    for (const Case& c : cases) {
        ULONGLONG before = GetTickCount64();
        auto realStart = Steady::now();
        c.delay();
        EXPECT_GE(GetTickCount64() - before, 2000u) << c.what;
        EXPECT_LT(RealMs(realStart), 1000.0) << c.what;  // 20 ms expected; far from 2 s
    }
    CloseHandle(event);
}

TEST_F(Clock, ScaleZeroExpiresTimeOutsAtOnceAndJumpsTheClock) {
    qm::clock::SetScale(0);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ULONGLONG before = GetTickCount64();
    EXPECT_EQ(WaitForSingleObject(event, 600000), WAIT_TIMEOUT);
    Sleep(600000);
    EXPECT_GE(GetTickCount64() - before, 1200000u);
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);  // signals still count
    CloseHandle(event);
}

// In manual mode a time-out expires only when the test advances the clock
// past it, and the waiting thread wakes on that Advance.
TEST_F(Clock, ManualTimeOutExpiresOnlyOnAdvance) {
    qm::clock::SetManual(true);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    PlatformThread waiter([&] { return WaitForSingleObject(event, 100); });
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    qm::clock::Advance(99);
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    EXPECT_EQ(WaitForSingleObject(waiter.Handle(), 0), WAIT_TIMEOUT);  // still waiting
    qm::clock::Advance(1);
    EXPECT_EQ(waiter.Join(), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST_F(Clock, ManualTimeStandsStillAndMovesByAdvance) {
    qm::clock::SetManual(true);
    ULONGLONG ticks = GetTickCount64();
    LARGE_INTEGER frequency, before, after;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&before);
    EXPECT_EQ(GetTickCount64(), ticks);
    qm::clock::Advance(1500);
    QueryPerformanceCounter(&after);
    EXPECT_EQ(GetTickCount64(), ticks + 1500);
    EXPECT_EQ(after.QuadPart - before.QuadPart, frequency.QuadPart * 3 / 2);
}

TEST_F(Clock, ManualSleepOnAnotherThreadEndsAtItsDeadline) {
    qm::clock::SetManual(true);
    PlatformThread sleeper([] {
        Sleep(250);
        return DWORD{0};
    });
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    auto next = qm::quiescence::NextDeadline();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->ns - qm::clock::NowNs(), 250'000'000);
    qm::clock::AdvanceTo(*next);
    EXPECT_EQ(sleeper.Join(), 0u);
}

// Wall time is real: advancing the virtual clock by an hour leaves it alone.
TEST_F(Clock, WallTimeIsNeverScaled) {
    qm::clock::SetManual(true);
    qm::clock::Advance(3600 * 1000);
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    std::time_t now = std::time(nullptr);
    std::tm expected{};
    gmtime_r(&now, &expected);
    EXPECT_EQ(utc.wYear, expected.tm_year + 1900);
    EXPECT_EQ(utc.wDayOfWeek, expected.tm_wday);
    int minutesApart = std::abs((utc.wHour * 60 + utc.wMinute) - (expected.tm_hour * 60 + expected.tm_min));
    EXPECT_TRUE(minutesApart <= 1 || minutesApart >= 24 * 60 - 1);
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    EXPECT_NEAR(static_cast<double>(ticks / 10'000'000ULL - 11'644'473'600ULL), static_cast<double>(now), 2.0);
}

}  // namespace
