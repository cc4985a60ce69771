#include "platform/base/kernel/NamedEventObject.h"

#include <algorithm>

namespace qm {

NamedEventObject::NamedEventObject(std::unique_ptr<named::SharedFile> file)
    : EventObject(file->Read().manualReset != 0, false), m_file(std::move(file)) {}

void NamedEventObject::Set() {
    kernel::Update([&] { m_file->Update([&](named::State& s) { Deliver(s); }); });
}

void NamedEventObject::Reset() {
    kernel::Update([&] { m_file->Update([](named::State& s) { s.signaled = 0; }); });
}

bool NamedEventObject::IsSet() {
    auto lock = kernel::LockWaits();
    return m_file->Read().signaled != 0;
}

// An auto-reset signal goes to a thread that waits for any of its objects
// even while the event holds one already (that thread began to wait as the
// earlier signal came, and takes one at a time): each SetEvent releases a
// waiter of its own.
void NamedEventObject::Deliver(named::State& s) {
    if (!m_manualReset) {
        for (int i = 0; i < named::kWaiterSlots; ++i) {
            if (s.slots[i].state != named::Slot::WaitingAny || !m_file->SlotLive(s, i)) continue;
            s.slots[i].state = named::Slot::Granted;
            m_file->Announce(s);
            return;
        }
    }
    s.signaled = 1;
    m_file->Announce(s);
}

std::optional<int> NamedEventObject::SlotOf(DWORD threadId) const {
    auto it = std::find_if(m_slots.begin(), m_slots.end(), [&](const auto& entry) { return entry.first == threadId; });
    if (it == m_slots.end()) return std::nullopt;
    return it->second;
}

void NamedEventObject::DropSlot(named::State& s, DWORD threadId) {
    auto it = std::find_if(m_slots.begin(), m_slots.end(), [&](const auto& entry) { return entry.first == threadId; });
    if (it == m_slots.end()) return;
    m_file->GiveSlot(s, it->second);
    m_slots.erase(it);
}

// A signal handed to this thread is taken first; an auto-reset signal the
// event holds is taken at once, under the file's guard, so two processes
// never both consume one SetEvent.
bool NamedEventObject::IsSignaled(DWORD threadId) {
    if (m_reserved) return true;
    const std::optional<int> slot = SlotOf(threadId);
    bool signaled = false;
    m_file->Update([&](named::State& s) {
        if (slot && s.slots[*slot].state == named::Slot::Granted) {
            signaled = true;
            DropSlot(s, threadId);
            return;
        }
        signaled = s.signaled != 0;
        if (signaled && !m_manualReset) s.signaled = 0;
    });
    m_reserved = signaled && !m_manualReset;
    return signaled;
}

bool NamedEventObject::MayTake(DWORD threadId) {
    if (m_reserved) return true;
    const std::optional<int> slot = SlotOf(threadId);
    const named::State s = m_file->Read();
    return (slot && s.slots[*slot].state == named::Slot::Granted) || s.signaled != 0;
}

bool NamedEventObject::Acquire(DWORD) {
    m_reserved = false;
    return false;
}

void NamedEventObject::CancelReservation() {
    if (!m_reserved) return;
    m_reserved = false;
    m_file->Update([&](named::State& s) { Deliver(s); });
}

void NamedEventObject::BeginWait(DWORD threadId, bool waitAll) {
    if (SlotOf(threadId)) return;
    m_file->Update([&](named::State& s) {
        // Without a free slot the wait still sees the event's own flag.
        if (auto slot = m_file->TakeSlot(s, waitAll ? named::Slot::WaitingAll : named::Slot::WaitingAny))
            m_slots.emplace_back(threadId, *slot);
    });
}

// A signal handed to a wait that ended otherwise (another object, the
// time-out) goes on to the next waiter or back to the event.
void NamedEventObject::EndWait(DWORD threadId) {
    const std::optional<int> slot = SlotOf(threadId);
    if (!slot) return;
    m_file->Update([&](named::State& s) {
        const bool granted = s.slots[*slot].state == named::Slot::Granted;
        DropSlot(s, threadId);
        if (granted) Deliver(s);
    });
}

}  // namespace qm
