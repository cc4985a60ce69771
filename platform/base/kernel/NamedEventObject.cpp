#include "platform/base/kernel/NamedEventObject.h"

namespace qm {

NamedEventObject::NamedEventObject(std::unique_ptr<named::SharedFile> file)
    : EventObject(file->Read().manualReset != 0, false), m_file(std::move(file)) {}

void NamedEventObject::Set() {
    kernel::Update([&] { m_file->Update([](named::State& s) { s.signaled = 1; }); });
}

void NamedEventObject::Reset() {
    kernel::Update([&] { m_file->Update([](named::State& s) { s.signaled = 0; }); });
}

bool NamedEventObject::IsSet() {
    auto lock = kernel::LockWaits();
    return m_file->Read().signaled != 0;
}

// An auto-reset signal is taken at once, under the file's guard, so two
// processes never both consume one SetEvent.
bool NamedEventObject::IsSignaled(DWORD) {
    if (m_reserved) return true;
    bool signaled = false;
    m_file->Update([&](named::State& s) {
        signaled = s.signaled != 0;
        if (signaled && !m_manualReset) s.signaled = 0;
    });
    m_reserved = signaled && !m_manualReset;
    return signaled;
}

bool NamedEventObject::Acquire(DWORD) {
    m_reserved = false;
    return false;
}

void NamedEventObject::CancelReservation() {
    if (!m_reserved) return;
    m_reserved = false;
    m_file->Update([](named::State& s) { s.signaled = 1; });
}

}  // namespace qm
