#pragma once
// A named event: its state lives in the shared file, so a process may set it
// and another's wait sees it. A thread that blocks on it holds a waiter slot
// there, so that a SetEvent of any process releases the threads it is for at
// once: an auto-reset event's signal goes to the thread that has waited
// longest, a manual-reset event's to every thread waiting, even when the
// event is reset right after. An auto-reset signal handed to a thread of
// another process that does not take it in time (its process stopped) goes
// on to the next in line, or back to the event (HandOffWatch).
#include <memory>

#include "platform/base/EventObject.h"
#include "platform/base/kernel/NamedKernelObject.h"

namespace qm {

class NamedEventObject : public NamedKernelObject<EventObject> {
public:
    explicit NamedEventObject(std::unique_ptr<named::SharedFile> file);
    ~NamedEventObject() override;

    void Set() override;
    void Reset() override;
    bool IsSet() override;

    bool IsSignaled(DWORD threadId) override;
    bool MayTake(DWORD threadId) override;
    bool Acquire(DWORD threadId) override;
    void CancelReservation() override;

protected:
    void HandOnFrom(named::State& state) override { Deliver(state, false); }
    bool HandsToOne() const override { return !m_manualReset; }
    void Forget() override { m_reserved = false; }

private:
    // Under the guard: a signal goes to the waiting threads it releases, or
    // the event holds it. `fresh`: a new SetEvent, not one handed on.
    void Deliver(named::State& state, bool fresh);

    // Guarded by the kernel wait lock:
    bool m_reserved = false;  // an auto-reset signal taken by IsSignaled
    DWORD m_reservedFor = 0;  // ... for this thread's wait
};

}  // namespace qm
