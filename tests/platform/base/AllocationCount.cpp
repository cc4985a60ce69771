/*
 * Counts each non-null delete as well as each new, in a counter private to the thread.
 */
#include "tests/platform/base/AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {

thread_local uint64_t t_allocations = 0;

}  // namespace

namespace qm::test {

uint64_t AllocationsOfThisThread() { return t_allocations; }

}  // namespace qm::test

// The array forms come to these by themselves.
void* operator new(std::size_t size) {
    ++t_allocations;
    // malloc(0) may return null, which would look like lack of memory, so one byte is asked for.
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    if (memory) ++t_allocations;
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }
