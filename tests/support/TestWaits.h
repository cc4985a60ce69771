#pragma once
// The tests' waits on kernel objects, bounded in real time whatever the
// clock does. A platform time-out cannot be that bound: on the manual clock
// it never runs out, at scale 0 it runs out at once. So the wait takes one
// more object, an event that a real-time timer sets; meanwhile the waiting
// thread is blocked with no deadline on the clock, as in an endless wait,
// so quiescence and the manual clock see it as they would. A wait whose
// bound runs out fails the test where it was called, saying what it waited
// for, and returns WAIT_TIMEOUT.
#include <chrono>
#include <source_location>
#include <string_view>

#include "platform/base/Types.h"

namespace qm::test {

// Long enough for anything a test waits for on a loaded machine, short of
// the test main's own limit.
inline constexpr std::chrono::milliseconds kRealBound = std::chrono::seconds(30);

// WaitForSingleObject, bounded.
DWORD WaitReal(HANDLE handle, std::string_view what, std::chrono::milliseconds bound = kRealBound,
               std::source_location where = std::source_location::current());

// WaitForMultipleObjects, bounded. A wait for all of them cannot take the
// timer's event as well: it keeps a platform time-out, which bounds it in
// real time only while the clock runs (elsewhere it fails the test).
DWORD WaitRealMultiple(DWORD count, const HANDLE* handles, BOOL waitAll, std::string_view what,
                       std::chrono::milliseconds bound = kRealBound,
                       std::source_location where = std::source_location::current());

// MsgWaitForMultipleObjects (any of them, or input of `wakeMask`), bounded.
DWORD MsgWaitReal(DWORD count, const HANDLE* handles, DWORD wakeMask, std::string_view what,
                  std::chrono::milliseconds bound = kRealBound,
                  std::source_location where = std::source_location::current());

}  // namespace qm::test
