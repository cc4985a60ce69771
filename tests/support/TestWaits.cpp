/*
 * Each wait for any of several handles gets a RealTimer's event as one more handle, so the wait
 * itself has no time-out and the timer ends it. A wait for all handles converts the real bound
 * into a platform time-out instead. Either way, a bound that runs out is reported at the caller's
 * source location and comes back as WAIT_TIMEOUT.
 */
#include "tests/support/TestWaits.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Synchronization.h"
#include "platform/ui/Messaging.h"
#include "tests/support/RealTimer.h"

namespace qm::test {
namespace {

void ReportRanOut(std::string_view what, std::chrono::milliseconds bound, const std::source_location& where) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "waited " << std::chrono::duration<double>(bound).count() << " s (real time) for " << what
        << ", in vain";
}

// `wait` on the handles with the timer's event after them; the timer's
// event is the bound running out.
template <class Wait>
DWORD WaitWithTimer(DWORD count, const HANDLE* handles, std::string_view what, std::chrono::milliseconds bound,
                    const std::source_location& where, Wait&& wait) {
    RealTimer timer(bound);
    std::vector<HANDLE> all(handles, handles + count);
    // Last, so the caller's handles keep their indexes and a handle signalled together with the
    // timer wins.
    all.push_back(timer.Event());
    const DWORD result = wait(static_cast<DWORD>(all.size()), all.data());
    if (result != WAIT_OBJECT_0 + count) return result;
    ReportRanOut(what, bound, where);
    return WAIT_TIMEOUT;
}

}  // namespace

DWORD WaitReal(HANDLE handle, std::string_view what, std::chrono::milliseconds bound, std::source_location where) {
    return WaitRealMultiple(1, &handle, FALSE, what, bound, where);
}

DWORD WaitRealMultiple(DWORD count, const HANDLE* handles, BOOL waitAll, std::string_view what,
                       std::chrono::milliseconds bound, std::source_location where) {
    // For a single handle, all and any are the same, so it takes the timer path and works on a
    // standing clock too.
    if (waitAll && count > 1) {
        const double scale = clock::Scale();
        if (clock::IsManual() || scale <= 0) {
            ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
                << "a wait for all of " << what << " cannot be bounded in real time while the clock stands";
            return WAIT_FAILED;
        }
        // Platform time is real time divided by the scale: 30000 ms at scale 0.5 becomes 60000.
        // The cap below keeps a huge result from overflowing or meaning INFINITE.
        const double ms = static_cast<double>(bound.count()) / scale;
        const DWORD result =
            WaitForMultipleObjects(count, handles, TRUE, ms >= 0xFFFFFFF0 ? 0xFFFFFFF0u : static_cast<DWORD>(ms));
        if (result == WAIT_TIMEOUT) ReportRanOut(what, bound, where);
        return result;
    }
    return WaitWithTimer(count, handles, what, bound, where, [](DWORD n, const HANDLE* all) {
        return WaitForMultipleObjects(n, all, FALSE, INFINITE);
    });
}

DWORD MsgWaitReal(DWORD count, const HANDLE* handles, DWORD wakeMask, std::string_view what,
                  std::chrono::milliseconds bound, std::source_location where) {
    // With two handles the timer is index 2 and input 3; input is moved back to 2, where the
    // caller expects it.
    const DWORD result = WaitWithTimer(count, handles, what, bound, where, [wakeMask](DWORD n, const HANDLE* all) {
        return MsgWaitForMultipleObjects(n, all, FALSE, INFINITE, wakeMask);
    });
    // Input is reported after every handle given, as without the timer.
    return result == WAIT_OBJECT_0 + count + 1 ? WAIT_OBJECT_0 + count : result;
}

}  // namespace qm::test
