#pragma once
// A named mutex: within this process it is an ordinary thread-owned mutex;
// across processes the owning process holds the file's ownership lock, and
// the "held" mark in the file tells the next taker that an owner ended
// without releasing it (its process crashed, or its thread ended). A release
// moves the file's sequence on, which wakes the waiters of every process; an
// owner's crash wakes them through a watch on its process.
#include "platform/base/kernel/MutexObject.h"
#include "platform/base/kernel/NamedObjects.h"

namespace qm {

class NamedMutexObject : public MutexObject {
public:
    explicit NamedMutexObject(std::unique_ptr<named::SharedFile> file) : m_file(std::move(file)) {}

    void CancelReservation() override;
    uint32_t* SharedWord() override { return m_file->Sequence(); }
    void BeginWait(DWORD threadId, bool waitAll) override;
    void EndWait(DWORD threadId) override;
    bool NeedsPolling() const override { return m_pollOwner; }

protected:
    bool CanTake() override;
    bool CouldTake() override { return m_locked || m_file->OwnershipFree(); }
    bool Take() override;
    void Give(bool abandoned) override;

private:
    // With a thread of this process waiting: the owning process's end wakes it.
    void WatchOwner();

    std::unique_ptr<named::SharedFile> m_file;
    // Guarded by the kernel wait lock:
    bool m_locked = false;     // this process holds the ownership lock
    int m_waiting = 0;         // threads of this process blocked on it
    bool m_pollOwner = false;  // the owner's end cannot be watched: waits look in steps
};

}  // namespace qm
