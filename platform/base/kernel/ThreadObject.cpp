// Threads: CreateThread and the thread kernel object.
#include "platform/base/kernel/ThreadObject.h"

#include <system_error>
#include <thread>
#include <unistd.h>

#include "platform/base/Errors.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Quiescence.h"
#include "platform/base/Threads.h"
#include "platform/base/kernel/KernelInternal.h"
#include "platform/base/kernel/MutexObject.h"
#include "platform/base/kernel/ThreadRegistry.h"

namespace qm {

// A thread that ends with the value of STILL_ACTIVE reads like a running one here; m_ended alone
// tells the two apart.
DWORD ThreadObject::ExitCode() const { return m_ended ? m_exitCode : STILL_ACTIVE; }

void ThreadObject::End(DWORD exitCode) {
    m_exitCode = exitCode;
    m_ended = true;
}

std::shared_ptr<ThreadObject> ThreadObject::OfCurrentThread() {
    threads::ThreadRecord& self = threads::Current();
    // CreateThread sets the object before its thread starts; any other thread gets one here once,
    // and later calls return the same object.
    if (!self.object) self.object = std::make_shared<ThreadObject>(self.id);
    return std::static_pointer_cast<ThreadObject>(self.object);
}

namespace kernel::internal {

void AbandonMutexesOf(DWORD threadId) { MutexObject::AbandonAllOwnedBy(threadId); }

void SignalThreadEnd(threads::ThreadRecord& record, DWORD exitCode) {
    // A thread whose object was never made has nobody to tell: the cast gives null and nothing is
    // signaled.
    if (auto thread = std::dynamic_pointer_cast<ThreadObject>(record.object))
        kernel::Update([&] { thread->End(exitCode); });
}

}  // namespace kernel::internal
}  // namespace qm

namespace {

void RunThread(std::shared_ptr<qm::threads::ThreadRecord> record, LPTHREAD_START_ROUTINE start,
               LPVOID parameter) {
    // The object is taken out first, because the record is moved away on the next line.
    auto thread = std::static_pointer_cast<qm::ThreadObject>(record->object);
    qm::threads::Adopt(std::move(record));
    {
        auto lock = qm::kernel::LockWaits();
        if (thread->SuspendCount() > 0) {
            qm::BlockedScope blocked;
            // The wait lock is let go while parked, since ResumeThread needs it to lower the
            // count. The count is read again under the lock after each wake, so a wake with the
            // thread still suspended only parks it again.
            while (thread->SuspendCount() > 0) {
                lock.unlock();
                qm::quiescence::Park(qm::clock::Deadline::Never());
                lock.lock();
                if (thread->SuspendCount() > 0) blocked.Rearm();
            }
        }
    }
    DWORD exitCode = start(parameter);
    qm::threads::ExitCurrent(exitCode);
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE startAddress,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId) {
    if (!startAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool suspended = (creationFlags & CREATE_SUSPENDED) != 0;
    // The id is reserved before the thread exists, so that its object and handle are complete when
    // it starts to run.
    auto record = qm::threads::Reserve(suspended);
    auto thread = std::make_shared<qm::ThreadObject>(record->id);
    // A suspended thread starts at 1, so a single ResumeThread lets it into its start routine.
    thread->SuspendCount() = suspended ? 1 : 0;
    record->object = thread;
    HANDLE handle = qm::handles::Insert(thread);
    if (!handle) {
        qm::threads::Discard(record);
        return nullptr;
    }
    try {
        std::thread(RunThread, record, startAddress, parameter).detach();
    } catch (const std::system_error&) {
        qm::threads::Discard(record);
        CloseHandle(handle);
        // Set after the cleanup, so that an error left by CloseHandle cannot replace it.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId) *threadId = thread->Id();
    return handle;
}

DWORD ResumeThread(HANDLE handle) {
    auto thread = qm::handles::GetAs<qm::ThreadObject>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    auto lock = qm::kernel::LockWaits();
    DWORD previous = thread->SuspendCount();
    // The first test keeps the unsigned count from wrapping below 0. From 1 the call returns 1 and
    // wakes the thread; from 0 it returns 0 and wakes nobody.
    if (previous > 0 && --thread->SuspendCount() == 0) qm::quiescence::WakeThread(thread->Id());
    return previous;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    auto thread = qm::handles::GetAs<qm::ThreadObject>(handle);
    if (!thread || !exitCode) {
        SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // End writes the code and the ended flag under this lock, so the two are read as a pair.
    auto lock = qm::kernel::LockWaits();
    *exitCode = thread->ExitCode();
    return TRUE;
}

DWORD GetThreadId(HANDLE handle) {
    auto thread = qm::handles::GetAs<qm::ThreadObject>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return thread->Id();
}

DWORD GetCurrentThreadId() { return qm::threads::Current().id; }

// A fixed pseudo handle, which means whichever thread uses it: handed to another thread, it names
// that one.
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
