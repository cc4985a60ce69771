// Mutexes: ownership, recursion, abandonment; CreateMutex and ReleaseMutex.
#include "platform/base/kernel/MutexObject.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/Errors.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "platform/base/kernel/ForkLocks.h"
#include "platform/base/kernel/NamedMutexObject.h"
#include "platform/base/kernel/NamedObjects.h"

namespace qm {
namespace {

// Every live mutex, so a thread's end finds the ones it owns.
struct LiveMutexes {
    std::mutex mutex;
    // Weak, so the table keeps no mutex in being. The raw key lets the destructor find its entry
    // when the weak pointer can no longer be locked.
    std::unordered_map<MutexObject*, std::weak_ptr<MutexObject>> all;
};

LiveMutexes& Live() {
    static LiveMutexes* live = [] {
        auto* l = new LiveMutexes;  // threads end during exit too
        forklocks::Register(forklocks::Rank::LiveMutexes, l->mutex);
        return l;
    }();
    return *live;
}

// Made when the library is loaded: a child of fork() must not find it half made.
[[maybe_unused]] const bool g_liveMade = (Live(), true);

}  // namespace

MutexObject::MutexObject() = default;

// Takes the table's lock, which is not recursive, so the last reference to a mutex must never be
// dropped while that lock is held.
MutexObject::~MutexObject() {
    LiveMutexes& live = Live();
    std::lock_guard lock(live.mutex);
    live.all.erase(this);
}

// Runs after construction, since the constructor has no shared_ptr to itself yet.
void MutexObject::Track(const std::shared_ptr<MutexObject>& mutex) {
    LiveMutexes& live = Live();
    std::lock_guard lock(live.mutex);
    live.all.emplace(mutex.get(), mutex);
}

// The owner passes at once, which makes recursion work. For a named mutex CanTake may already
// claim it in the shared file, so a true result must be followed by Acquire or CancelReservation.
bool MutexObject::IsSignaled(DWORD threadId) {
    return m_owner == threadId || (m_owner == 0 && CanTake(threadId));
}

bool MutexObject::MayTake(DWORD threadId) { return m_owner == threadId || (m_owner == 0 && CouldTake(threadId)); }

// Does not check for another owner: IsSignaled must have returned true under the same hold.
// Returns true only when a first take finds the mutex abandoned; a recursive one returns false.
bool MutexObject::Acquire(DWORD threadId) {
    if (m_owner == threadId) {
        ++m_count;
        return false;
    }
    m_owner = threadId;
    m_count = 1;
    return Take();
}

// Reading clears the mark, so one abandonment is reported to one taker.
bool MutexObject::Take() {
    bool abandoned = m_abandoned;
    m_abandoned = false;
    return abandoned;
}

DWORD MutexObject::Release(DWORD threadId) {
    // A free mutex has owner 0, so the count check also refuses a thread id of 0.
    if (m_owner != threadId || m_count == 0) return ERROR_NOT_OWNER;
    // Taken three times, the count goes 3, 2, 1, 0, and only the third release gives the mutex up.
    if (--m_count == 0) {
        m_owner = 0;
        Give(false);
    }
    return ERROR_SUCCESS;
}

// Drops every level of recursion at once; Give(true) leaves the mark that the next Take reports.
void MutexObject::Abandon() {
    m_owner = 0;
    m_count = 0;
    Give(true);
}

void MutexObject::AbandonAllOwnedBy(DWORD threadId) {
    std::vector<std::shared_ptr<MutexObject>> mutexes;
    {
        LiveMutexes& live = Live();
        std::lock_guard lock(live.mutex);
        // Locking the weak pointers keeps these mutexes in being once the table's lock is let go;
        // those already being destroyed are skipped.
        for (auto& [raw, weak] : live.all)
            if (auto mutex = weak.lock()) mutexes.push_back(std::move(mutex));
    }
    // Only the thread's own are held (a named one's state may be held
    // elsewhere, which must not hold up the end of a thread that does not
    // own it), one at a time.
    std::vector<MutexObject*> owned;
    {
        auto lock = kernel::LockWaits();
        for (auto& mutex : mutexes)
            if (mutex->m_owner == threadId) owned.push_back(mutex.get());
    }
    for (MutexObject* mutex : owned) {
        kernel::UpdateHeld(*mutex, [&] {
            // Checked again, because the wait lock was let go after the owners were collected.
            if (mutex->m_owner == threadId) mutex->Abandon();
        });
        // A named mutex drops its owner's reference to itself here, which may close it, so no lock
        // may be held.
        mutex->Given();
    }
    // `mutexes` may hold the last references: released here, outside the lock.
}

}  // namespace qm

namespace {

std::shared_ptr<qm::KernelObject> MakeNamedMutex(std::unique_ptr<qm::named::SharedFile> file) {
    return qm::MutexObject::Make<qm::NamedMutexObject>(std::move(file));
}

std::shared_ptr<qm::MutexObject> FindNamed(const std::u16string& name, bool create, bool& created) {
    qm::named::State initial;
    initial.kind = qm::named::Kind::Mutex;
    DWORD error = ERROR_SUCCESS;
    auto object = qm::named::CreateOrOpen(name, initial, create, error, created, MakeNamedMutex);
    if (!object) SetLastError(error);
    // The cast holds because CreateOrOpen refuses a name that belongs to another kind of object.
    return std::static_pointer_cast<qm::MutexObject>(object);
}

HANDLE CreateMutexImpl(BOOL initialOwner, const std::optional<std::u16string>& name) {
    // Stays true for an unnamed mutex, which is always new; FindNamed overwrites it for a named
    // one.
    bool created = true;
    auto mutex = name ? FindNamed(*name, true, created) : qm::MutexObject::Make<qm::MutexObject>();
    if (!mutex) return nullptr;
    // A mutex that already existed is not taken, even when initial ownership was asked for.
    if (initialOwner && created) {
        DWORD self = GetCurrentThreadId();
        qm::kernel::UpdateHeld(*mutex, [&] {
            // IsSignaled has to come first: for a named mutex it takes the ticket and marks the
            // file, and Acquire only records the owner.
            if (mutex->IsSignaled(self)) mutex->Acquire(self);
        });
    }
    HANDLE handle = qm::handles::Insert(mutex);
    // Set on success too, as this is how a caller tells a new mutex from one that was opened.
    if (handle) SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return handle;
}

}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
    // A null or empty name yields no name, and so an unnamed mutex.
    return CreateMutexImpl(initialOwner, qm::named::NameFromNarrow(name));
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    return CreateMutexImpl(initialOwner, qm::named::NameFromWide(name));
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
    // Never creates: a missing name fails with ERROR_INVALID_PARAMETER, and one that nobody has
    // open with ERROR_FILE_NOT_FOUND.
    return qm::named::OpenHandle(qm::named::NameFromNarrow(name), qm::named::Kind::Mutex, MakeNamedMutex);
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
    return qm::named::OpenHandle(qm::named::NameFromWide(name), qm::named::Kind::Mutex, MakeNamedMutex);
}

BOOL ReleaseMutex(HANDLE handle) {
    auto mutex = qm::handles::GetAs<qm::MutexObject>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD self = GetCurrentThreadId();
    DWORD error = ERROR_SUCCESS;
    // The result is carried out in `error`, so that Given and SetLastError run after the hold has
    // ended.
    qm::kernel::UpdateHeld(*mutex, [&] { error = mutex->Release(self); });
    mutex->Given();
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
