#pragma once
// What the thread registry asks of the kernel objects when a thread ends.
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

}  // namespace qm::kernel::internal
