#include "platform/base/LocalMemory.h"

#include <cstdlib>

#include "platform/base/Errors.h"

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    // Every block is fixed: the handle is the pointer.
    void* memory = (flags & LMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (!memory) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return memory;
}

HLOCAL LocalFree(HLOCAL memory) {
    std::free(memory);
    return nullptr;
}
