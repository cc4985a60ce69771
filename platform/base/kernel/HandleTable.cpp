// The handle table: small multiples of 4 mapped to reference-counted objects.
#include "platform/base/HandleTable.h"

#include <unordered_map>

#include "platform/base/Errors.h"
#include "platform/base/Threads.h"
#include "platform/base/kernel/ForkLocks.h"
#include "platform/base/kernel/ThreadObject.h"

namespace qm::handles {
namespace {

constexpr uintptr_t kStep = 4;
constexpr uintptr_t kLast = 0x7FFFFFFC;  // handles stay below 2^31

struct Table {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = kStep;
};

Table& TheTable() {
    static Table* table = [] {
        auto* t = new Table;  // handles may be closed during exit
        forklocks::Register(forklocks::Rank::Handles, t->mutex);
        return t;
    }();
    return *table;
}

// Made when the library is loaded: a child of fork() must not find it half made.
[[maybe_unused]] const bool g_tableMade = (TheTable(), true);

bool Plausible(uintptr_t value) { return value != 0 && value <= kLast && value % kStep == 0; }

}  // namespace

HANDLE Insert(std::shared_ptr<KernelObject> object) {
    if (!object) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (t.objects.size() >= kLast / kStep) {
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return nullptr;
    }
    // Values move on before they are reused, so a stale handle rarely meets
    // a new object.
    while (t.objects.count(t.next)) t.next = t.next >= kLast ? kStep : t.next + kStep;
    uintptr_t value = t.next;
    t.next = t.next >= kLast ? kStep : t.next + kStep;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> Get(HANDLE handle) {
    if (handle == GetCurrentThread()) return ThreadObject::OfCurrentThread();
    auto value = reinterpret_cast<uintptr_t>(handle);
    if (!Plausible(value)) return nullptr;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(value);
    return it == t.objects.end() ? nullptr : it->second;
}

size_t Count() {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    return t.objects.size();
}

}  // namespace qm::handles

BOOL CloseHandle(HANDLE handle) {
    if (handle == GetCurrentThread()) return TRUE;  // a pseudo handle: nothing to close
    auto value = reinterpret_cast<uintptr_t>(handle);
    std::shared_ptr<qm::KernelObject> object;
    if (qm::handles::Plausible(value)) {
        auto& t = qm::handles::TheTable();
        std::lock_guard lock(t.mutex);
        if (auto it = t.objects.find(value); it != t.objects.end()) {
            object = std::move(it->second);
            t.objects.erase(it);
        }
    }
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->OnHandleClosed();
    return TRUE;  // the object goes when its last user lets go, outside every lock
}
