#pragma once
// A wait on a started program is looked at again when the program ends: a
// thread blocks until the system says the child has ended (leaving it to be
// collected by whoever asks for its exit code), then has the waits look.
// Every kernel has that wait, so nothing polls.
#include <sys/types.h>

namespace qm::kernel {

// Has the kernel's waits looked at again (under the wait lock, as a change
// of an object does) once child process `pid` has ended. False when no
// thread could be started for it: waits on it must look in steps.
bool LookAgainWhenChildEnds(pid_t pid);

}  // namespace qm::kernel
