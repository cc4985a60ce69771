// Semaphores (unnamed): CreateSemaphore and ReleaseSemaphore.
#include "platform/base/Errors.h"
#include "platform/base/HandleTable.h"
#include "platform/base/KernelObject.h"
#include "platform/base/Synchronization.h"

namespace qm {
namespace {

class SemaphoreObject : public KernelObject, public Waitable {
public:
    SemaphoreObject(LONG count, LONG maximum) : m_count(count), m_maximum(maximum) {}

    Waitable* AsWaitable() override { return this; }
    bool IsSignaled(DWORD) override { return m_count > 0; }
    // Takes one unit without checking: the count must be above zero on entry, or it would go
    // negative.
    bool Acquire(DWORD) override {
        --m_count;
        return false;
    }

    // Under the kernel wait lock.
    bool Release(LONG count, LONG& previous) {
        // Subtracting avoids the overflow that m_count + count could run into, as m_maximum -
        // m_count stays between 0 and m_maximum. With a maximum of 5 and a count of 3, releasing 2
        // passes, while releasing 3 fails and changes nothing.
        if (count <= 0 || count > m_maximum - m_count) return false;
        previous = m_count;
        m_count += count;
        return true;
    }

private:
    LONG m_count;
    const LONG m_maximum;
};

HANDLE Create(LONG initialCount, LONG maximumCount, bool named) {
    if (named) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE handle = handles::Insert(std::make_shared<SemaphoreObject>(initialCount, maximumCount));
    if (handle) SetLastError(ERROR_SUCCESS);
    return handle;
}

}  // namespace
}  // namespace qm

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR name) {
    // A null or empty name asks for an unnamed semaphore; any other is refused in Create.
    return qm::Create(initialCount, maximumCount, name && *name);
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name) {
    return qm::Create(initialCount, maximumCount, name && *name);
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LPLONG previousCount) {
    auto semaphore = qm::handles::GetAs<qm::SemaphoreObject>(handle);
    if (!semaphore) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    LONG previous = 0;
    bool released = false;
    // The count changes inside Update, under the wait lock, so that blocked waits look at the new
    // count.
    qm::kernel::Update([&] { released = semaphore->Release(releaseCount, previous); });
    if (!released) {
        // Release refuses for two reasons only, so a positive count here means that the maximum
        // would have been passed.
        SetLastError(releaseCount <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    if (previousCount) *previousCount = previous;
    return TRUE;
}
