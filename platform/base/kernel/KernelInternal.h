#pragma once
// What the thread registry asks of the kernel objects when a thread ends.
#include <memory>

#include "platform/base/KernelObject.h"
#include "platform/base/kernel/ThreadRegistry.h"

namespace qm::kernel::internal {

// A thread ends in this order: its mutexes are abandoned, it leaves the
// registry, then its thread object is signaled; so whoever waits for the
// thread sees it neither owning anything nor counting as running.
void AbandonMutexesOf(DWORD threadId);
void SignalThreadEnd(threads::ThreadRecord& record, DWORD exitCode);

// Around a fork by a process that has named objects: the wait lock is held
// across it. A child made so has only the thread that forked: the waits of
// its parent's other threads are not its own and are forgotten.
void LockForFork();
void UnlockAfterFork(bool child);

// Under the wait lock: the end of `threadId`'s wait on `object`, whose
// state another process held too long when the wait ended, is finished as
// soon as it can be, on a thread of its own (its place in line stays the
// thread's until then: nothing handed to it is lost).
void FinishEndLater(std::shared_ptr<KernelObject> object, Waitable& waitable, DWORD threadId);
// Under the wait lock: the thread waits on the object again, in its place:
// the end left for later is no longer due.
void ResumeEnd(Waitable& waitable, DWORD threadId);
// A child made by fork() has no thread finishing ends.
void ForgetEndsAfterFork();

}  // namespace qm::kernel::internal
