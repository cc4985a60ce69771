/*
 * Loads the parameter component's module just long enough to run its registration entry; a step
 * that fails records a fatal test failure and returns.
 */
#include "tests/support/ParameterComponent.h"

#include <gtest/gtest.h>

#include "platform/base/Errors.h"
#include "platform/base/Module.h"

namespace qm::test {

void RegisterParameterComponent() {
    HMODULE module = LoadLibraryA("QelParam2");
    ASSERT_NE(module, nullptr);
    auto reg = GetProcAddressAs<HRESULT (*)()>(module, "DllRegisterServer");
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    FreeLibrary(module);
}

}  // namespace qm::test
