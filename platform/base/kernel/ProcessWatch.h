#pragma once
// Waits that a process's end may end (a process handle, a named mutex its
// owner may abandon by crashing) are looked at again when the system says
// that process has ended: one thread per process sleeps on the processes'
// descriptors and runs the waits' check when one of them ends. Nothing polls.
#include <sys/types.h>

namespace qm::kernel {

enum class ProcessWatch {
    Watching,     // waits are looked at again once it has ended
    Ended,        // it has ended already (or never was)
    Unsupported,  // the system cannot say: the wait must look in steps
};

// Has the kernel's waits looked at again (under the wait lock, as a change
// of an object does) once process `pid` has ended. One watch per process
// however often asked; it ends with the process. Safe from a wait's check,
// the watch's own included.
ProcessWatch LookAgainWhenEnded(pid_t pid);

}  // namespace qm::kernel
