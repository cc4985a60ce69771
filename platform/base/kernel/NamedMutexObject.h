#pragma once
// A named mutex: within this process it is an ordinary thread-owned mutex;
// across processes the owning process holds its owner's ticket, and the
// "held" mark in the file tells the next taker that an owner ended without
// releasing it (its process crashed, or its thread ended). It stays owned
// by its thread, and stays in being, until that thread releases it (through
// any handle, one opened anew too) or ends, whatever handles are closed.
//
// A mutex let go is handed to the thread that has waited longest, in
// whichever process: nobody else takes it until that thread has taken it or
// its wait has ended, when the hand-off goes on to the next in line. A
// thread that does not take it in time (its process stopped, frozen or
// traced) is passed over: it keeps its place and is handed the mutex again
// once it has looked again (HandOffWatch). An owner that ends holding it
// wakes nobody: the watcher that watches for every process that waits sees
// its end, and hands the mutex on.
#include <memory>
#include <optional>

#include "platform/base/kernel/MutexObject.h"
#include "platform/base/kernel/NamedKernelObject.h"

namespace qm {

class NamedMutexObject : public NamedKernelObject<MutexObject> {
public:
    explicit NamedMutexObject(std::unique_ptr<named::SharedFile> file);
    ~NamedMutexObject() override;

    void CancelReservation() override;
    void Opened(const std::shared_ptr<KernelObject>& opened) override { m_opened = opened; }
    void Given() override;

protected:
    bool CanTake(DWORD threadId) override;
    bool CouldTake(DWORD threadId) override;
    bool Take() override;
    void Give(bool abandoned) override;

    void HandOnFrom(named::State& state) override { HandOn(state); }
    bool SettleOwner(named::State& state) override;
    std::optional<uint32_t> OwnerElsewhere(named::State& state) override;
    bool HeldHere() const override { return m_locked; }

private:
    // Under the guard: the mutex, free, goes to the first in line.
    void HandOn(named::State& state);
    // Under the guard: lets the ownership go and hands the mutex on; `fresh`
    // for a mutex let go (not a hand-off passed on), which waits for all
    // that were passed over may be handed again.
    void Relinquish(named::State& state, bool fresh);

    // Guarded by the kernel wait lock:
    bool m_locked = false;    // this process owns it (its ticket m_ticket)
    uint32_t m_ticket = 0;
    bool m_wasHeld = false;   // ... and found it abandoned when it took it
    DWORD m_takenFor = 0;     // ... for this thread's wait
    // The object as opened, while a thread of this process owns it: it is
    // not released or abandoned by closing handles, and it stays open.
    std::weak_ptr<KernelObject> m_opened;
    std::shared_ptr<KernelObject> m_self;
    // The owner's hold once it is let go, dropped outside the lock (Given):
    // it may be the last, and the object is then closed.
    std::shared_ptr<KernelObject> m_given;
};

}  // namespace qm
