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

// Under the wait lock: the end of `threadId`'s wait on `object`, whose
// state another process held too long when the wait ended, is finished as
// soon as it can be, on a thread of its own (its place in line stays the
// thread's until then: nothing handed to it is lost).
void FinishEndLater(std::shared_ptr<KernelObject> object, Waitable& waitable, DWORD threadId);
// Under the wait lock: the thread waits on the object again, in its place:
// the end left for later is no longer due.
void ResumeEnd(Waitable& waitable, DWORD threadId);
// Under the wait lock: the object is no longer this process's (its last
// user let it go): nothing is finished for it any more.
void DropEnds(Waitable& waitable);
// A child made by fork() has no thread finishing ends.
void ForgetEndsAfterFork();

}  // namespace qm::kernel::internal
