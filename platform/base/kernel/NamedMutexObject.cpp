#include "platform/base/kernel/NamedMutexObject.h"

#include <unistd.h>

#include <system_error>
#include <thread>

namespace qm {

bool NamedMutexObject::CanTake() {
    if (!m_locked) {
        m_file->Update([&](named::State& s) {
            if (!m_file->TakeOwnership()) return;
            m_locked = true;
            m_wasHeld = s.held != 0;
            // Marked at once, so that other processes' watchers see an owner.
            s.held = 1;
        });
    }
    if (!m_locked && m_waiting > 0) WatchOwner();
    return m_locked;
}

bool NamedMutexObject::Take() { return m_wasHeld; }

void NamedMutexObject::LetGo(named::State& s) {
    m_file->GiveOwnership();
    m_locked = false;
    m_file->WakeEvery(s, false);
    m_file->Announce(s);
}

void NamedMutexObject::Give(bool abandoned) {
    m_file->Update([&](named::State& s) {
        s.held = abandoned ? 1 : 0;
        LetGo(s);
    });
}

void NamedMutexObject::CancelReservation() {
    if (!m_locked || m_owner != 0) return;
    m_file->Update([&](named::State& s) {
        s.held = m_wasHeld ? 1 : 0;
        LetGo(s);
    });
}

void NamedMutexObject::BeginWait(DWORD threadId, bool waitAll) {
    ++m_waiting;
    m_file->Update([&](named::State& s) { m_file->Enter(s, threadId, waitAll); });
    if (!m_locked) WatchOwner();
}

void NamedMutexObject::EndWait(DWORD threadId) {
    m_file->Update([&](named::State& s) { m_file->Leave(s, threadId); });
    if (--m_waiting == 0) m_pollOwner = false;
}

void NamedMutexObject::WatchOwner() {
    if (m_watching || m_pollOwner) return;
    const int fd = m_file->OpenAgain();
    if (fd >= 0) {
        try {
            std::thread(Watch, weak_from_this(), fd).detach();
            m_watching = true;
            return;
        } catch (const std::system_error&) {
            close(fd);
        }
    }
    m_pollOwner = true;
}

bool NamedMutexObject::OwnerToWatch() {
    bool owned = false;
    if (m_waiting > 0 && !m_locked) {
        m_file->Update([&](named::State& s) {
            if (!s.held) return;  // let go: whoever did woke the waiters
            if (!m_file->OwnershipFree()) {
                owned = true;
                return;
            }
            m_file->WakeEvery(s, false);  // its owner ended holding it
            m_file->Announce(s);
        });
    }
    m_watching = owned;
    return owned;
}

// Not a platform thread: it never counts for quiescence, and it changes
// nothing but through kernel::Update. It holds no reference to the mutex
// while it waits, only an open file of its own.
void NamedMutexObject::Watch(std::weak_ptr<NamedMutexObject> weak, int fd) {
    for (;;) {
        bool owned = false;
        if (auto mutex = weak.lock()) kernel::Update([&] { owned = mutex->OwnerToWatch(); });
        if (!owned) break;
        if (!named::SharedFile::AwaitOwnersEnd(fd)) {
            if (auto mutex = weak.lock()) {
                kernel::Update([&] {
                    mutex->m_watching = false;
                    mutex->m_pollOwner = true;
                });
            }
            break;
        }
    }
    close(fd);
}

}  // namespace qm
