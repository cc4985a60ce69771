#pragma once
// A named event: its state lives in the shared file, so a process may set it
// and another's wait sees it. A thread that blocks on it holds a waiter slot
// there, so that a SetEvent of any process releases the threads it is for at
// once: an auto-reset event's signal goes to the thread that has waited
// longest, a manual-reset event's to every thread waiting, even when the
// event is reset right after.
#include <memory>

#include "platform/base/EventObject.h"
#include "platform/base/kernel/NamedObjects.h"

namespace qm {

class NamedEventObject : public EventObject,
                         public named::Named,
                         public std::enable_shared_from_this<NamedEventObject> {
public:
    explicit NamedEventObject(std::unique_ptr<named::SharedFile> file);

    void Set() override;
    void Reset() override;
    bool IsSet() override;

    bool TryHold() override { return m_file->TryGuardFor(*this); }
    void LetGo() override { m_file->Unguard(); }
    bool AwaitLetGo(const std::chrono::steady_clock::time_point* until) override { return m_file->AwaitGuard(until); }
    bool HolderCannotRun() override { return m_file->HolderCannotRun(); }
    bool HolderSeenStuck() const override { return m_file->HolderSeenStuck(); }
    bool IsSignaled(DWORD threadId) override;
    bool MayTake(DWORD threadId) override;
    bool Acquire(DWORD threadId) override;
    void CancelReservation() override;
    const std::filesystem::path* SharedFolder() override { return &m_file->Folder(); }
    void BeginWait(DWORD threadId, bool waitAll) override;
    void EndWait(DWORD threadId) override;
    void LookedInVain(DWORD threadId) override;
    bool NeedsPolling() const override { return m_file->LooksInSteps(); }

    named::SharedFile& File() override { return *m_file; }
    std::shared_ptr<KernelObject> InBeing() override { return shared_from_this(); }
    void Close() override;

private:
    // Under the guard: a signal goes to the waiting threads it releases, or
    // the event holds it. `fresh`: a new SetEvent, not one handed on.
    void Deliver(named::State& state, bool fresh);
    // Runs `change` under the guard; reports the object held when another
    // process has it.
    bool Change(const std::function<void(named::State&)>& change);

    std::unique_ptr<named::SharedFile> m_file;
    // Guarded by the kernel wait lock:
    bool m_reserved = false;  // an auto-reset signal taken by IsSignaled
    DWORD m_reservedFor = 0;  // ... for this thread's wait
};

}  // namespace qm
