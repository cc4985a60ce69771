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
#include "platform/base/kernel/HandOffWatch.h"
#include "platform/base/kernel/NamedObjects.h"

namespace qm {

class NamedEventObject : public EventObject,
                         public named::Named,
                         public HandOffWatch,
                         public std::enable_shared_from_this<NamedEventObject> {
public:
    explicit NamedEventObject(std::unique_ptr<named::SharedFile> file);
    ~NamedEventObject() override;

    void Set() override;
    void Reset() override;
    bool IsSet() override;

    bool TryHold() override { return m_file->TryGuardFor(*this); }
    void LetGo() override { m_file->Unguard(); }
    bool AwaitLetGo(const std::chrono::steady_clock::time_point* until) override { return m_file->AwaitGuard(until); }
    bool HolderCannotRun() override { return m_file->HolderCannotRun(); }
    bool HolderSeenStuck() const override { return m_file->HolderSeenStuck(); }
    bool PassedOver(DWORD threadId) const override { return m_file->PassedOver(threadId); }
    bool IsSignaled(DWORD threadId) override;
    bool MayTake(DWORD threadId) override;
    bool Acquire(DWORD threadId) override;
    void CancelReservation() override;
    const std::filesystem::path* SharedFolder() override { return &m_file->Folder(); }
    void BeginWait(DWORD threadId, bool waitAll) override;
    void EndWait(DWORD threadId) override;
    void LookedInVain(DWORD threadId) override;
    bool NeedsPolling() const override { return m_file->LooksInSteps() || WatcherFailed(); }
    std::optional<std::chrono::steady_clock::time_point> LookAgainBy(DWORD) override { return LookAgain(); }

    named::SharedFile& File() override { return *m_file; }
    std::shared_ptr<KernelObject> InBeing() override { return shared_from_this(); }
    void Close() override;

protected:
    void HandOnFrom(named::State& state) override { Deliver(state, false); }
    bool HandsToOne() const override { return !m_manualReset; }
    std::weak_ptr<HandOffWatch> Watched() override { return std::shared_ptr<HandOffWatch>(shared_from_this()); }

private:
    // Under the guard: a signal goes to the waiting threads it releases, or
    // the event holds it. `fresh`: a new SetEvent, not one handed on.
    void Deliver(named::State& state, bool fresh);
    // Runs `change` under the guard; reports the object held when another
    // process has it.
    bool Change(const std::function<void(named::State&)>& change) { return HandOffWatch::Change(*this, change); }

    std::unique_ptr<named::SharedFile> m_file;
    // Guarded by the kernel wait lock:
    bool m_reserved = false;  // an auto-reset signal taken by IsSignaled
    DWORD m_reservedFor = 0;  // ... for this thread's wait
};

}  // namespace qm
