#pragma once
// Waiting for a worker of the console that talks to the window thread by
// sent messages: the wait serves those sends, or both would stand still.
#include "platform/base/Types.h"

namespace qm::console {

// Waits until the thread has ended, then closes its handle; nothing for a
// null or invalid handle.
void JoinServingSends(HANDLE thread);

}  // namespace qm::console
