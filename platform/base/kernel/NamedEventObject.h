#pragma once
// A named event: its state lives in the shared file, so a process may set it
// and another's wait sees it (waits poll the file in small steps).
#include "platform/base/EventObject.h"
#include "platform/base/kernel/NamedObjects.h"

namespace qm {

class NamedEventObject : public EventObject {
public:
    explicit NamedEventObject(std::unique_ptr<named::SharedFile> file);

    void Set() override;
    void Reset() override;
    bool IsSet() override;

    bool IsSignaled(DWORD threadId) override;
    bool Acquire(DWORD threadId) override;
    void CancelReservation() override;
    bool NeedsPolling() const override { return true; }

private:
    std::unique_ptr<named::SharedFile> m_file;
    bool m_reserved = false;  // an auto-reset signal taken by IsSignaled, guarded by the wait lock
};

}  // namespace qm
