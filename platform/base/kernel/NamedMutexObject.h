#pragma once
// A named mutex: within this process it is an ordinary thread-owned mutex;
// across processes the owning process holds the file's ownership lock, and
// the "held" mark in the file tells the next taker that an owner ended
// without releasing it (its process crashed, or its thread ended).
#include "platform/base/kernel/MutexObject.h"
#include "platform/base/kernel/NamedObjects.h"

namespace qm {

class NamedMutexObject : public MutexObject {
public:
    explicit NamedMutexObject(std::unique_ptr<named::SharedFile> file) : m_file(std::move(file)) {}

    void CancelReservation() override;
    bool NeedsPolling() const override { return true; }

protected:
    bool CanTake() override;
    bool Take() override;
    void Give(bool abandoned) override;

private:
    std::unique_ptr<named::SharedFile> m_file;
    bool m_locked = false;  // this process holds the ownership lock; guarded by the wait lock
};

}  // namespace qm
