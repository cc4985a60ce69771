#pragma once
// The event kernel object, for facilities that need a waitable flag of their
// own (the message layer's "queue has input" object): make one with
// std::make_shared<qm::EventObject>(manualReset, initialState), Set/Reset it,
// and wait on it with kernel::WaitForObjects or through a handle.
#include "platform/base/KernelObject.h"

namespace qm {

class EventObject : public KernelObject, public Waitable {
public:
    EventObject(bool manualReset, bool initialState);

    virtual void Set();
    virtual void Reset();
    virtual bool IsSet();

    Waitable* AsWaitable() override { return this; }
    bool IsSignaled(DWORD threadId) override;
    bool Acquire(DWORD threadId) override;

protected:
    const bool m_manualReset;
    bool m_signaled;  // guarded by the kernel wait lock
};

}  // namespace qm
