#include <gtest/gtest.h>

#include <string>

#include "SDK/core/SdkVersion.h"
#include "platform/base/Errors.h"
#include "platform/base/Module.h"
#include "platform/base/Registry.h"

namespace {

constexpr char kServerKey[] = "CLSID\\{FF503DBE-D320-4074-9816-F97F9F1C6215}\\InprocServer32";

void RegisterServer(const std::string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, kServerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
}

TEST(SdkVersion, ProductVersionOfTheRegisteredServer) {
    // The SDK's code is linked into this program, resources included.
    char program[1024] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    RegisterServer(program);
    std::string version;
    EXPECT_EQ(GetSdkVersion(version), S_OK);
    EXPECT_EQ(version, "1.0.0.1");
}

TEST(SdkVersion, NoVersionInformationFails) {
    RegisterServer("C:\\nowhere\\OrvekQm.dll");
    std::string version = "kept";
    EXPECT_EQ(GetSdkVersion(version), E_FAIL);
    EXPECT_EQ(version, "kept");
}

// Unregistered, the module is looked for by its bare name beside the
// program, where the build puts it.
TEST(SdkVersion, WithoutARegistrationTheModuleBesideTheProgramAnswers) {
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "CLSID\\{FF503DBE-D320-4074-9816-F97F9F1C6215}");
    std::string version;
    EXPECT_EQ(GetSdkVersion(version), S_OK);
    EXPECT_EQ(version, "1.0.0.1");
}

}  // namespace
