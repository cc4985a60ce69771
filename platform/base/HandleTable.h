#pragma once
// The handle table. A HANDLE is a small non-zero integer (a multiple of 4,
// below 2^31) cast to a pointer: never NULL, never INVALID_HANDLE_VALUE, and
// it fits in 32 bits. Each handle holds one reference to its kernel object.
//
// Another facility makes a handle for its own object with
//     HANDLE h = qm::handles::Insert(std::make_shared<MyDevice>(...));
// finds it again with qm::handles::GetAs<MyDevice>(h) (nullptr for a wrong,
// closed or foreign handle: fail with ERROR_INVALID_HANDLE), and CloseHandle
// calls MyDevice::OnHandleClosed.
#include <memory>

#include "platform/base/KernelObject.h"
#include "platform/base/Types.h"

BOOL CloseHandle(HANDLE handle);

namespace qm::handles {

// A new handle for `object`; NULL (ERROR_NO_SYSTEM_RESOURCES) only when the
// table is full.
HANDLE Insert(std::shared_ptr<KernelObject> object);

// The object behind a handle, or nullptr. GetCurrentThread()'s pseudo handle
// resolves to the calling thread.
std::shared_ptr<KernelObject> Get(HANDLE handle);

template <class T>
std::shared_ptr<T> GetAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(Get(handle));
}

// The number of open handles (for leak checks in tests).
size_t Count();

}  // namespace qm::handles
