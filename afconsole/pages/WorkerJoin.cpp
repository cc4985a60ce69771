/*
 * Waits for a worker thread to end while still serving the messages it sends to this thread, then
 * releases its handle.
 */
#include "afconsole/pages/WorkerJoin.h"

#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/ui/Messaging.h"

namespace qm::console {

void JoinServingSends(HANDLE thread) {
    if (thread == nullptr || thread == INVALID_HANDLE_VALUE) return;
    for (;;) {
        const DWORD result = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
        if (result != WAIT_OBJECT_0 + 1) break;
        MSG msg;
        // The peek itself dispatches the waiting sent messages; PM_NOREMOVE leaves the queue as it
        // was.
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    CloseHandle(thread);
}

}  // namespace qm::console
