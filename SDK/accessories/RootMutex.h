#pragma once
// The process-wide named mutex that decides which process may drive the
// microscope. The platform's mutexes belong to a thread, so one holder
// thread of the module takes it and keeps it: a root created on a thread
// that later ends keeps the process's claim, and later roots of the same
// process reuse it. The claim ends with ReleaseRootMutex (the module's
// unload) or with the process, even when it crashes.
#include "platform/base/Types.h"

inline constexpr const char* kRootMutexName = "80DF98BD-F330-4A5B-912F-A1AD0B39BFBF";

// Takes the mutex with a zero wait unless this process holds it already; an
// abandoned mutex counts as taken. False while another process holds it.
bool AcquireRootMutex();

// The held mutex's handle, or 0.
HANDLE RootMutexHandle();

// Releases a held mutex and ends the holder thread. A process that is
// ending does not wait for it: its end abandons the mutex, which the next
// process takes.
void ReleaseRootMutex(bool processEnding = false);
