#pragma once
// Helpers for the kernel-object tests: threads running a lambda, spins
// bounded in real time, and clock settings restored after each test.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <source_location>
#include <thread>

#include "platform/base/Quiescence.h"
#include "platform/base/Windows.h"
#include "tests/support/TestWaits.h"

namespace qm::test {

// Spins (yielding) until `done` holds or `limit` of real time has passed.
inline bool SpinUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

inline bool SettlesQuiescent() { return SpinUntil([] { return quiescence::IsQuiescent(); }); }

// A CreateThread thread running `body`; the destructor waits for it (bounded
// in real time) and closes its handle.
class PlatformThread {
public:
    explicit PlatformThread(std::function<DWORD()> body, DWORD flags = 0)
        : m_body(std::move(body)), m_handle(CreateThread(nullptr, 0, &Run, this, flags, &m_id)) {}
    ~PlatformThread() {
        if (!m_handle) return;
        if (!m_joined) WaitReal(m_handle, "the end of a test thread, at its destruction");
        CloseHandle(m_handle);
    }
    PlatformThread(const PlatformThread&) = delete;
    PlatformThread& operator=(const PlatformThread&) = delete;

    HANDLE Handle() const { return m_handle; }
    DWORD Id() const { return m_id; }
    // Waits for the end and returns the exit code (STILL_ACTIVE if it never ended).
    DWORD Join(std::source_location where = std::source_location::current()) {
        m_joined = WaitReal(m_handle, "the end of a test thread", kRealBound, where) == WAIT_OBJECT_0;
        DWORD code = 0;
        GetExitCodeThread(m_handle, &code);
        return code;
    }

private:
    static DWORD Run(LPVOID self) { return static_cast<PlatformThread*>(self)->m_body(); }

    std::function<DWORD()> m_body;
    DWORD m_id = 0;
    HANDLE m_handle;
    bool m_joined = false;
};

// Restores the clock's scale and mode after a test that changes them.
class ClockSettings : public ::testing::Test {
protected:
    void TearDown() override {
        clock::SetManual(false);
        clock::SetScale(m_scale);
    }

private:
    double m_scale = clock::Scale();
};

}  // namespace qm::test
