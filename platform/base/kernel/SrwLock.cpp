// Slim reader/writer locks. Waiting writers keep new readers out, so a
// stream of readers cannot starve a writer.
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "platform/base/kernel/LockTable.h"

namespace {

bool ExclusiveFree(qm::locks::LockedState& state) {
    return state->owner == 0 && state->readers == 0 && state->waiters.empty();
}

bool SharedFree(qm::locks::LockedState& state) { return state->owner == 0 && state->waiters.empty(); }

}  // namespace

void InitializeSRWLock(PSRWLOCK lock) {
    if (lock) lock->Ptr = nullptr;
}

void AcquireSRWLockExclusive(PSRWLOCK lock) {
    DWORD self = GetCurrentThreadId();
    qm::locks::LockedState state(lock);
    if (ExclusiveFree(state))
        state->owner = self;
    else
        state.WaitForGrant(false);
}

void AcquireSRWLockShared(PSRWLOCK lock) {
    GetCurrentThreadId();  // registers the thread before it may block
    qm::locks::LockedState state(lock);
    if (SharedFree(state))
        ++state->readers;
    else
        state.WaitForGrant(true);
}

BOOLEAN TryAcquireSRWLockExclusive(PSRWLOCK lock) {
    DWORD self = GetCurrentThreadId();
    qm::locks::LockedState state(lock);
    if (!ExclusiveFree(state)) return FALSE;
    state->owner = self;
    return TRUE;
}

BOOLEAN TryAcquireSRWLockShared(PSRWLOCK lock) {
    qm::locks::LockedState state(lock);
    if (!SharedFree(state)) return FALSE;
    ++state->readers;
    return TRUE;
}

void ReleaseSRWLockExclusive(PSRWLOCK lock) {
    qm::locks::LockedState state(lock);
    if (state->owner == 0) return;  // not held: ignore rather than corrupt it
    state->owner = 0;
    state.GrantNext();
}

void ReleaseSRWLockShared(PSRWLOCK lock) {
    qm::locks::LockedState state(lock);
    if (state->readers == 0) return;
    if (--state->readers == 0) state.GrantNext();
}
