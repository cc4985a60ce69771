#pragma once
// A named event: its state lives in the shared file, so a process may set it
// and another's wait sees it. A thread that blocks on it holds a waiter slot
// there, so that a SetEvent of any process hands the signal of an
// auto-reset event to one waiting thread at once.
#include <optional>
#include <utility>
#include <vector>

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
    bool MayTake(DWORD threadId) override;
    bool Acquire(DWORD threadId) override;
    void CancelReservation() override;
    uint32_t* SharedWord() override { return m_file->Sequence(); }
    void BeginWait(DWORD threadId, bool waitAll) override;
    void EndWait(DWORD threadId) override;

private:
    // Under the guard: a signal goes to a waiting thread when one can take
    // it, else the event holds it.
    void Deliver(named::State& state);
    std::optional<int> SlotOf(DWORD threadId) const;
    void DropSlot(named::State& state, DWORD threadId);

    std::unique_ptr<named::SharedFile> m_file;
    // Guarded by the kernel wait lock:
    bool m_reserved = false;  // an auto-reset signal taken by IsSignaled
    std::vector<std::pair<DWORD, int>> m_slots;  // this process's waiting threads and their slots
};

}  // namespace qm
