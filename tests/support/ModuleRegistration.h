#pragma once
// Registering a module of this build as an installation does.
#include <vector>

#include "platform/base/Errors.h"
#include "platform/base/Module.h"
#include "platform/com/ComRuntime.h"

namespace qm::test {

// Loads the module by name (it stays loaded) and runs its DllRegisterServer;
// E_FAIL when the module or its entry cannot be had. `loaded`, when given,
// gets the module's handle once it is loaded.
inline HRESULT RegisterModule(const char* name, HMODULE* loaded = nullptr) {
    HMODULE module = LoadLibraryA(name);
    if (module == nullptr) return E_FAIL;
    if (loaded != nullptr) *loaded = module;
    auto entry = GetProcAddressAs<HRESULT (*)()>(module, "DllRegisterServer");
    return entry != nullptr ? entry() : E_FAIL;
}

// Modules registered for one test and unloaded at its end, together with
// COM's loads of them, as at a program's end: a module that reads its
// settings when it loads or holds a claim for the process (the SDK's on the
// microscope) then meets the next test as a new program does. Objects of
// the modules must be gone by then.
class TestModules {
public:
    TestModules() = default;
    TestModules(const TestModules&) = delete;
    TestModules& operator=(const TestModules&) = delete;
    ~TestModules() {
        CoFreeUnusedLibraries();
        for (auto it = m_loaded.rbegin(); it != m_loaded.rend(); ++it) FreeLibrary(*it);
    }

    HRESULT Register(const char* name) {
        HMODULE module = nullptr;
        const HRESULT hr = RegisterModule(name, &module);
        if (module != nullptr) m_loaded.push_back(module);
        return hr;
    }

private:
    std::vector<HMODULE> m_loaded;
};

}  // namespace qm::test
