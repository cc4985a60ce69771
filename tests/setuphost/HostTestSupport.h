#pragma once
// What the host's tests share: registering a module of this build as an
// installation does.
#include "platform/base/Module.h"
#include "platform/com/Com.h"

namespace qm::test {

// Loads the module by name and runs its DllRegisterServer.
inline HRESULT RegisterModule(const char* name) {
    HMODULE module = LoadLibraryA(name);
    if (module == nullptr) return E_FAIL;
    auto entry = GetProcAddressAs<HRESULT (*)()>(module, "DllRegisterServer");
    return entry != nullptr ? entry() : E_FAIL;
}

}  // namespace qm::test
