#pragma once
// A platform thread for tests: it counts for quiescence from the moment it is
// created, so a test can pump until it is blocked where it should be.
#include <chrono>
#include <functional>
#include <memory>
#include <source_location>
#include <thread>

#include "platform/base/HandleTable.h"
#include "platform/base/Quiescence.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "tests/support/TestWaits.h"

namespace qm::test {

class TestThread {
public:
    explicit TestThread(std::function<DWORD()> body) : m_body(std::make_unique<std::function<DWORD()>>(std::move(body))) {
        m_handle = CreateThread(nullptr, 0, &Run, m_body.get(), 0, nullptr);
    }
    ~TestThread() {
        if (m_handle) {
            WaitReal(m_handle, "the end of a test thread, at its destruction");
            CloseHandle(m_handle);
        }
    }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    // The body's result; 0xFFFFFFFF when it did not end within the bound.
    DWORD Join(std::source_location where = std::source_location::current()) {
        if (WaitReal(m_handle, "the end of a test thread", kRealBound, where) != WAIT_OBJECT_0) return 0xFFFFFFFF;
        return Result();
    }
    // The body's result if it has ended, without waiting; 0xFFFFFFFF while it runs.
    DWORD Result() const {
        if (WaitForSingleObject(m_handle, 0) != WAIT_OBJECT_0) return 0xFFFFFFFF;
        DWORD code = 0;
        GetExitCodeThread(m_handle, &code);
        return code;
    }

private:
    static DWORD Run(LPVOID body) { return (*static_cast<std::function<DWORD()>*>(body))(); }

    std::unique_ptr<std::function<DWORD()>> m_body;
    HANDLE m_handle = nullptr;
};

// Pumps (bounded, in real time) until every other platform thread is blocked.
inline bool Settle() {
    for (int i = 0; i < 10000; ++i) {
        if (quiescence::IsQuiescent()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace qm::test
