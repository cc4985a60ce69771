#include <array>
#include <atomic>
#include <mutex>

#include "platform/base/Errors.h"
#include "platform/base/Threads.h"
#include "platform/base/kernel/ForkLocks.h"

// Per-thread slots for code in modules that may be unloaded: the values live
// in this library's thread storage, not in the module's own (a module's
// thread storage outlives it in every thread that touched it).
namespace {

constexpr DWORD kSlots = 64;

// A slot's generation changes when it is freed, so a value stored under an
// earlier holder of the index reads back as nothing.
struct Slots {
    std::mutex mutex;
    std::array<bool, kSlots> used{};
    std::array<std::atomic<unsigned>, kSlots> generation{};
};

Slots& TheSlots() {
    static Slots* slots = [] {
        auto* s = new Slots;  // outlives every module's static destructors
        qm::forklocks::Register(qm::forklocks::Rank::ThreadSlots, s->mutex);
        return s;
    }();
    return *slots;
}

// Made when the library is loaded: a child of fork() must not find it half made.
[[maybe_unused]] const bool g_slotsMade = (TheSlots(), true);

struct Cell {
    unsigned generation = 0;
    LPVOID value = nullptr;
};
thread_local std::array<Cell, kSlots> t_cells;

bool Valid(DWORD index) {
    if (index < kSlots) return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

}  // namespace

DWORD TlsAlloc() {
    Slots& slots = TheSlots();
    std::lock_guard lock(slots.mutex);
    for (DWORD index = 0; index < kSlots; ++index) {
        if (slots.used[index]) continue;
        slots.used[index] = true;
        return index;
    }
    SetLastError(ERROR_NO_MORE_ITEMS);
    return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD index) {
    if (!Valid(index)) return FALSE;
    Slots& slots = TheSlots();
    std::lock_guard lock(slots.mutex);
    if (!slots.used[index]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    slots.used[index] = false;
    slots.generation[index].fetch_add(1, std::memory_order_release);
    return TRUE;
}

LPVOID TlsGetValue(DWORD index) {
    if (!Valid(index)) return nullptr;
    const Cell& cell = t_cells[index];
    // Read as success even when nothing is stored, as callers tell a stored
    // null from a failure by the error code.
    SetLastError(ERROR_SUCCESS);
    if (cell.generation != TheSlots().generation[index].load(std::memory_order_acquire)) return nullptr;
    return cell.value;
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
    if (!Valid(index)) return FALSE;
    Cell& cell = t_cells[index];
    cell.generation = TheSlots().generation[index].load(std::memory_order_acquire);
    cell.value = value;
    return TRUE;
}
