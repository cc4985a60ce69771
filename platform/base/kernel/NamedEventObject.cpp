#include "platform/base/kernel/NamedEventObject.h"


namespace qm {

NamedEventObject::NamedEventObject(std::unique_ptr<named::SharedFile> file)
    : NamedKernelObject(std::move(file), file->ManualReset(), false) {
    m_file->OnFork([this] {
        m_reserved = false;
        ForgetAfterFork();
    });
}

NamedEventObject::~NamedEventObject() { m_file->OnFork(nullptr); }

void NamedEventObject::Set() {
    kernel::UpdateHeld(*this, [&] { Change([&](named::State& s) { Deliver(s, true); }); });
}

void NamedEventObject::Reset() {
    kernel::UpdateHeld(*this, [&] { Change([](named::State& s) { s.signaled = 0; }); });
}

bool NamedEventObject::IsSet() {
    bool set = false;
    kernel::UpdateHeld(*this, [&] { Change([&](named::State& s) { set = s.signaled != 0; }); });
    return set;
}

// An auto-reset signal goes to the thread that came first even while the
// event holds one already (that thread began to wait as the earlier signal
// came, and takes one at a time): each SetEvent releases a waiter of its
// own. Only when nobody is in line does the event keep it.
void NamedEventObject::Deliver(named::State& s, bool fresh) {
    if (m_manualReset) {
        s.signaled = 1;
        m_file->WakeEvery(s, true);
    } else {
        if (fresh) ++s.signals;
        if (const std::optional<int> handed = m_file->GrantFirst(s)) AfterGrant(s, *handed);
        else s.signaled = 1;
    }
}

// A signal handed to this thread is taken first; an auto-reset signal the
// event holds is taken at once, under the file's guard, so two processes
// never both consume one SetEvent.
bool NamedEventObject::IsSignaled(DWORD threadId) {
    if (m_reserved) return true;
    bool signaled = false;
    Change([&](named::State& s) {
        Settle(s);
        if (m_file->Granted(threadId)) {
            signaled = true;
            m_file->Keep(threadId);
            return;
        }
        signaled = s.signaled != 0;
        if (signaled && !m_manualReset) s.signaled = 0;
    });
    m_reserved = signaled && !m_manualReset;
    m_reservedFor = threadId;
    return signaled;
}

bool NamedEventObject::MayTake(DWORD threadId) {
    if (m_reserved) return true;
    bool may = false;
    Change([&](named::State& s) {
        Settle(s);
        may = m_file->Granted(threadId) || s.signaled != 0;
    });
    return may;
}

bool NamedEventObject::Acquire(DWORD) {
    m_reserved = false;
    return false;
}

// A wait for all that took the signal but not its other objects hands it
// on, and is passed over for it.
void NamedEventObject::CancelReservation() {
    if (!m_reserved) return;
    m_reserved = false;
    Change([&](named::State& s) {
        m_file->PassOver(s, m_reservedFor);
        Deliver(s, false);
    });
}

}  // namespace qm
