// Critical sections: re-entrant for their owner, handed to the next waiter
// on the last leave.
#include <cstring>

#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "platform/base/kernel/LockTable.h"

// Implements critical sections on an owner and a recursion count held in the lock table's state,
// which each call reaches through LockedState. Owner 0 means free; entering then sets the count to
// 1, and the owner's further entries only raise it. Each successful enter needs its own leave:
// after two enters, one leave brings the count to 1 and the section stays owned.
void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    if (!section) return;
    std::memset(section, 0, sizeof *section);
    qm::locks::LockedState(section).Forget();  // a stale entry from memory reused
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
    InitializeCriticalSection(section);
    return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    DWORD self = GetCurrentThreadId();
    qm::locks::LockedState state(section);
    if (state->owner == self) {
        ++state->recursion;
    } else if (state->owner == 0) {
        state->owner = self;
        state->recursion = 1;
    } else {
        // Ownership isn't set after the wait, because the leaving thread's GrantNext hands the
        // section over.
        state.WaitForGrant(false);
    }
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    DWORD self = GetCurrentThreadId();
    qm::locks::LockedState state(section);
    if (state->owner == self) {
        ++state->recursion;
        return TRUE;
    }
    if (state->owner != 0) return FALSE;
    state->owner = self;
    state->recursion = 1;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    DWORD self = GetCurrentThreadId();
    qm::locks::LockedState state(section);
    if (state->owner != self) return;  // not ours: ignore rather than corrupt it
    if (--state->recursion > 0) return;
    // Cleared before the grant, so the section is free if nobody waits.
    state->owner = 0;
    state.GrantNext();
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    if (!section) return;
    qm::locks::LockedState(section).Forget();
}
