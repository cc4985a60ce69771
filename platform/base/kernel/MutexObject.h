#pragma once
// The mutex kernel object: owned by one thread, recursive, abandoned when its
// owner ends. Named mutexes (NamedMutexObject) extend the taking and giving
// with a lock shared between processes.
#include <memory>

#include "platform/base/KernelObject.h"

namespace qm {

class MutexObject : public KernelObject, public Waitable {
public:
    // Mutexes are made through Make, so a thread's end can find the ones it owns.
    template <class T, class... Args>
    static std::shared_ptr<T> Make(Args&&... args) {
        auto mutex = std::make_shared<T>(std::forward<Args>(args)...);
        Track(mutex);
        return mutex;
    }
    MutexObject();
    ~MutexObject() override;

    Waitable* AsWaitable() override { return this; }
    bool IsSignaled(DWORD threadId) override;
    bool MayTake(DWORD threadId) override;
    bool Acquire(DWORD threadId) override;

    // Under the kernel wait lock, with the object held (TryHold, as
    // kernel::UpdateHeld does): ERROR_SUCCESS or ERROR_NOT_OWNER.
    DWORD Release(DWORD threadId);
    // After a Release (or an abandonment), holding no lock of the platform.
    virtual void Given() {}

    // Marks every mutex owned by `threadId` abandoned and free.
    static void AbandonAllOwnedBy(DWORD threadId);

protected:
    // Whether the mutex, free in this process, may be taken now by the thread.
    virtual bool CanTake(DWORD /*threadId*/) { return true; }
    // Whether CanTake would, without reserving anything.
    virtual bool CouldTake(DWORD /*threadId*/) { return true; }
    // Takes it for this process; returns whether it had been abandoned.
    virtual bool Take();
    // Gives it up from this process, abandoned or released.
    virtual void Give(bool abandoned) { m_abandoned = abandoned; }

    // Under the kernel wait lock: no thread owns it (in a child made by
    // fork(), which has none of its parent's other threads and owns nothing
    // of its parent's).
    void ForgetOwner() {
        m_owner = 0;
        m_count = 0;
    }

    DWORD m_owner = 0;  // the owning thread; guarded by the kernel wait lock

private:
    static void Track(const std::shared_ptr<MutexObject>& mutex);
    void Abandon();

    LONG m_count = 0;
    bool m_abandoned = false;
};

}  // namespace qm
