#include "platform/base/kernel/ProcessWatch.h"

#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/base/KernelObject.h"

namespace qm::kernel {

// The thread is not a platform thread: it never counts for quiescence, and
// it changes nothing but through kernel::Update. It ends with the child, or
// at once when the child has already been collected.
bool LookAgainWhenChildEnds(pid_t pid) {
    if (pid <= 0) return true;
    try {
        std::thread([pid] {
            siginfo_t info{};
            while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
            }
            Update([] {});
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

}  // namespace qm::kernel
