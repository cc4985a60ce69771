#pragma once
// The thread kernel object: signaled once the thread has ended, holding its
// exit code. Threads made by CreateThread get one at creation; any other
// thread gets one when it first resolves GetCurrentThread().
#include <memory>

#include "platform/base/KernelObject.h"

namespace qm {

class ThreadObject : public KernelObject, public Waitable {
public:
    explicit ThreadObject(DWORD id) : m_id(id) {}

    DWORD Id() const { return m_id; }

    // Under the kernel wait lock.
    bool HasEnded() const { return m_ended; }
    DWORD ExitCode() const;
    void End(DWORD exitCode);
    DWORD& SuspendCount() { return m_suspendCount; }

    Waitable* AsWaitable() override { return this; }
    bool IsSignaled(DWORD) override { return m_ended; }
    bool Acquire(DWORD) override { return false; }

    static std::shared_ptr<ThreadObject> OfCurrentThread();

private:
    const DWORD m_id;
    bool m_ended = false;
    DWORD m_exitCode = 0;
    DWORD m_suspendCount = 0;
};

}  // namespace qm
