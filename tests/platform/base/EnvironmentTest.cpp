/*
 * Checks the Windows environment calls: defaults, names without case, removal, sizes and error
 * codes. A SavedVariable comes first in each test and puts the host's value back when the test
 * ends, even after a failed ASSERT.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/base/SystemRoot.h"
#include "platform/base/Windows.h"

namespace {

// Restores a host variable the test changes.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : m_name(name) {
        // The value is copied at once, as a later setenv or unsetenv may spoil getenv's pointer.
        // m_had tells an unset variable from an empty one.
        if (const char* v = std::getenv(name)) m_value = v, m_had = true;
    }
    ~SavedVariable() {
        if (m_had) setenv(m_name.c_str(), m_value.c_str(), 1);
        else unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_value;
    bool m_had = false;
};

std::string Get(const char* name) {
    char buffer[512];
    // Values must stay below 512 bytes: for a short buffer the call returns the size needed, not a
    // length.
    DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    return n ? std::string(buffer, n) : "<none>";
}

}  // namespace

TEST(Environment, WindowsDefaultsWhenTheHostHasNone) {
    SavedVariable saved("ProgramFiles");
    unsetenv("ProgramFiles");
    std::string profile = "C:\\Users\\" + qm::SystemUserName();
    EXPECT_EQ(Get("ProgramFiles"), "C:\\Program Files");
    EXPECT_EQ(Get("PROGRAMFILES"), "C:\\Program Files");  // names compare without case
    EXPECT_EQ(Get("ProgramData"), "C:\\ProgramData");
    EXPECT_EQ(Get("USERPROFILE"), profile);
    EXPECT_EQ(Get("APPDATA"), profile + "\\AppData\\Roaming");

    ASSERT_TRUE(SetEnvironmentVariableA("ProgramFiles", "D:\\Apps"));
    EXPECT_EQ(Get("ProgramFiles"), "D:\\Apps");
    ASSERT_TRUE(SetEnvironmentVariableA("ProgramFiles", nullptr));
    // Cleared so that the code checked below can only come from this Get.
    SetLastError(0);
    EXPECT_EQ(Get("ProgramFiles"), "<none>");  // removed, the default too
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    ASSERT_TRUE(SetEnvironmentVariableW(u"ProgramFiles", u"C:\\Program Files"));
    EXPECT_EQ(Get("ProgramFiles"), "C:\\Program Files");
}

TEST(Environment, SizesAndMissingVariables) {
    SavedVariable saved("QM_TEST_VARIABLE");
    ASSERT_TRUE(SetEnvironmentVariableW(u"QM_TEST_VARIABLE", u"日本"));
    char small[4];
    // Each of the two characters takes three bytes in UTF-8, so 6 plus the terminator is 7.
    EXPECT_EQ(GetEnvironmentVariableA("QM_TEST_VARIABLE", small, sizeof small), 7u);  // size with terminator
    EXPECT_EQ(GetEnvironmentVariableA("qm_test_variable", nullptr, 0), 7u);
    WCHAR wide[3];
    // On success the terminator is not counted: 2 units in a buffer of 3.
    EXPECT_EQ(GetEnvironmentVariableW(u"QM_TEST_VARIABLE", wide, 3), 2u);
    EXPECT_EQ(std::u16string(wide), u"日本");
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableA("QM_NO_SUCH_VARIABLE", small, sizeof small), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
