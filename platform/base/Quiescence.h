#pragma once
// Quiescence: knowing, from one test thread, that every other thread of the
// platform is blocked and nothing more is due, so a test can pump until the
// system settles instead of sleeping.
//
// Every blocking primitive reports its thread through BlockedScope: kernel
// waits, Sleep, a held critical section or SRW lock, and (in their layers)
// GetMessage, a cross-thread SendMessage, a device read. A thread joins the
// registry when it first uses the platform (CreateThread registers the new
// thread before it returns) and leaves it when it ends.
//
// Rules for a facility that blocks a thread:
//  - Construct BlockedScope while holding the lock under which wakers change
//    what the thread waits for, right before waiting; it marks the thread
//    runnable again when destroyed. After a wake that did not satisfy the
//    wait, call Rearm() under that lock before waiting again.
//  - A waker changes the state under that same lock and calls
//    WakeThread(id) before releasing it. WakeThread marks the thread runnable
//    at once (there is never a window where a woken thread still counts as
//    blocked) and unparks it if it sleeps in Park.
//  - To sleep, use Park (it honours the virtual clock: scale changes, manual
//    Advance), or any wait of your own woken by the same condition.
//
// Building PumpUntilQuiescent (on the test thread, bounded in real time):
//     for (;;) {
//         dispatch every message queued for this thread;
//         if (!qm::quiescence::IsQuiescent()) { yield briefly; continue; }
//         if (this thread's queue is empty) {
//             in manual mode, to run timers and time-outs as well:
//               if (auto d = NextDeadline()) { qm::clock::AdvanceTo(*d); continue; }
//             return;  // settled
//         }
//     }
// IsQuiescent is a snapshot: it stays true only until the test thread itself
// signals, posts or advances the clock.
#include <optional>

#include "platform/base/Clock.h"
#include "platform/base/Types.h"

namespace qm {

class BlockedScope {
public:
    // Marks the calling thread blocked until `deadline` (Never: only a wake
    // ends the wait). Construct under the wakers' lock, see above.
    explicit BlockedScope(clock::Deadline deadline = clock::Deadline::Never());
    ~BlockedScope();
    BlockedScope(const BlockedScope&) = delete;
    BlockedScope& operator=(const BlockedScope&) = delete;

    // Blocked again after a wake that did not end the wait.
    void Rearm();

private:
    clock::Deadline m_deadline;
};

namespace quiescence {

// Registers the calling thread (idempotent); returns its thread id.
DWORD RegisterCurrentThread();

// True when every other live registered thread is blocked, no wake is
// pending for it, and no blocked thread's deadline is due on the clock.
bool IsQuiescent();

// The earliest deadline among the blocked threads, if any has one.
std::optional<clock::Deadline> NextDeadline();

// Marks thread `threadId` runnable and unparks it. Unknown ids are ignored.
void WakeThread(DWORD threadId);

// Sleeps the calling thread until WakeThread, a clock change (Advance,
// SetScale, SetManual) or `deadline`. Returns false once the deadline has
// passed, true on a wake (which may be spurious: re-check and loop).
bool Park(clock::Deadline deadline);

}  // namespace quiescence
}  // namespace qm
