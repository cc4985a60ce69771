// Events: the kernel object and CreateEvent, OpenEvent, SetEvent, ResetEvent.
#include "platform/base/EventObject.h"

#include "platform/base/Errors.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/base/kernel/NamedEventObject.h"
#include "platform/base/kernel/NamedObjects.h"

namespace qm {

EventObject::EventObject(bool manualReset, bool initialState)
    : m_manualReset(manualReset), m_signaled(initialState) {}

void EventObject::Set() {
    // The flag keeps no count: setting an event that is already set changes nothing, so two sets
    // before a wait let an auto-reset event be taken once.
    kernel::Update([&] { m_signaled = true; });
}

void EventObject::Reset() {
    kernel::Update([&] { m_signaled = false; });
}

// Takes the kernel wait lock for its read, unlike IsSignaled, which reads the flag with no lock of
// its own.
bool EventObject::IsSet() {
    auto lock = kernel::LockWaits();
    return m_signaled;
}

bool EventObject::IsSignaled(DWORD) { return m_signaled; }

// Taking an auto-reset event clears it, so one set satisfies one wait; a manual-reset event stays
// set until Reset.
bool EventObject::Acquire(DWORD) {
    if (!m_manualReset) m_signaled = false;
    return false;
}

}  // namespace qm

namespace {

// Takes over the file; creating and opening by name both pass this function on, so either way
// yields the same kind of object.
std::shared_ptr<qm::KernelObject> MakeNamedEvent(std::unique_ptr<qm::named::SharedFile> file) {
    return std::make_shared<qm::NamedEventObject>(std::move(file));
}

HANDLE CreateEventImpl(BOOL manualReset, BOOL initialState, const std::optional<std::u16string>& name) {
    std::shared_ptr<qm::KernelObject> event;
    // Stays true for an unnamed event, which is always new; for a named one CreateOrOpen gets it
    // by reference.
    bool created = true;
    if (name) {
        qm::named::State initial;
        initial.kind = qm::named::Kind::Event;
        // A BOOL may hold any nonzero value, so 2 is stored as 1.
        initial.manualReset = manualReset ? 1 : 0;
        initial.signaled = initialState ? 1 : 0;
        DWORD error = ERROR_SUCCESS;
        event = qm::named::CreateOrOpen(*name, initial, true, error, created, MakeNamedEvent);
        if (!event) {
            SetLastError(error);
            return nullptr;
        }
    } else {
        event = std::make_shared<qm::EventObject>(manualReset != FALSE, initialState != FALSE);
    }
    HANDLE handle = qm::handles::Insert(event);
    // The last error is set on success too: a caller given a valid handle learns from
    // ERROR_ALREADY_EXISTS that the event was there before.
    if (handle) SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return handle;
}

template <class F>
BOOL WithEvent(HANDLE handle, F&& action) {
    auto event = qm::handles::GetAs<qm::EventObject>(handle);
    if (!event) {
        // The action does not run when the handle yields no event.
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    action(*event);
    return TRUE;
}

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
    return CreateEventImpl(manualReset, initialState, qm::named::NameFromNarrow(name));
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    return CreateEventImpl(manualReset, initialState, qm::named::NameFromWide(name));
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) {
    return qm::named::OpenHandle(qm::named::NameFromNarrow(name), qm::named::Kind::Event, MakeNamedEvent);
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) {
    return qm::named::OpenHandle(qm::named::NameFromWide(name), qm::named::Kind::Event, MakeNamedEvent);
}

BOOL SetEvent(HANDLE handle) {
    return WithEvent(handle, [](qm::EventObject& e) { e.Set(); });
}

BOOL ResetEvent(HANDLE handle) {
    return WithEvent(handle, [](qm::EventObject& e) { e.Reset(); });
}
