#pragma once
// Registering a module of this build as an installation does.
#include "platform/base/Errors.h"
#include "platform/base/Module.h"

namespace qm::test {

// Loads the module by name (it stays loaded) and runs its DllRegisterServer;
// E_FAIL when the module or its entry cannot be had.
inline HRESULT RegisterModule(const char* name) {
    HMODULE module = LoadLibraryA(name);
    if (module == nullptr) return E_FAIL;
    auto entry = GetProcAddressAs<HRESULT (*)()>(module, "DllRegisterServer");
    return entry != nullptr ? entry() : E_FAIL;
}

}  // namespace qm::test
