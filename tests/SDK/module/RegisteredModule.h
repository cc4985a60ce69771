#pragma once
// The OrvekQm module loaded and registered in the test's system root, as a
// client program finds it; unloaded again when the object goes.
#include <gtest/gtest.h>

#include "platform/base/Module.h"
#include "platform/com/ComRuntime.h"

namespace qm::test {

class RegisteredModule {
public:
    // Fails the current test when the module cannot be loaded or registered.
    void Load() {
        m_module = LoadLibraryA("OrvekQm");
        ASSERT_NE(m_module, nullptr);
        auto registerServer = GetProcAddressAs<HRESULT (*)()>(m_module, "DllRegisterServer");
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }
    // COM keeps the module it loaded for the objects it made until asked to
    // let unused servers go, as at a client program's end: without that the
    // module, its simulator settings and its claim on the microscope would
    // outlive the test.
    ~RegisteredModule() {
        CoFreeUnusedLibraries();
        if (m_module != nullptr) FreeLibrary(m_module);
    }

private:
    HMODULE m_module = nullptr;
};

}  // namespace qm::test
