/*
 * Checks string and version resources served from a loaded test module, from a data-file handle
 * and from the program itself. The fixture loads the module and takes control of the locale
 * variables, which are shared by the whole process and put back after each test. Tests switch
 * language by changing LANG between loads, with the module staying loaded. Load does most string
 * lookups and checks the returned length on the way.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/Windows.h"

namespace {

// Loads the test module and sets the UI language for one test.
class ModuleResources : public testing::Test {
protected:
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they are cleared to let Language()
    // alone decide. The old values are copied first, since setenv and unsetenv may invalidate what
    // getenv returned.
    void SetUp() override {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            if (const char* v = std::getenv(name)) m_saved.emplace_back(name, v);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        Language("en_US.UTF-8");
        m_module = LoadLibraryA("qmtest_module.dll");
        ASSERT_NE(m_module, nullptr);
    }
    // Also runs when SetUp failed to load the module, hence the null check. All three variables
    // are cleared before restoring, so one that was unset before ends up unset again.
    void TearDown() override {
        if (m_module) FreeLibrary(m_module);
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
        for (auto& [name, value] : m_saved) setenv(name.c_str(), value.c_str(), 1);
    }
    static void Language(const char* lang) { setenv("LANG", lang, 1); }

    // size is the buffer's capacity in bytes, NUL included. A missing string comes back as "".
    std::string Load(HINSTANCE instance, UINT id, int size = 256) {
        std::vector<char> buffer(static_cast<size_t>(size));
        int n = LoadStringA(instance, id, buffer.data(), size);
        EXPECT_EQ(n, lstrlenA(buffer.data()));
        return std::string(buffer.data(), static_cast<size_t>(n));
    }

    HMODULE m_module = nullptr;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

std::string ModuleFile(HMODULE module) {
    char path[1024];
    return std::string(path, GetModuleFileNameA(module, path, sizeof path));
}

}  // namespace

// String 102 has no Japanese text, so it falls back to English. The same five characters count as
// 5 UTF-16 units in LoadStringW and as 15 UTF-8 bytes in the narrow call.
TEST_F(ModuleResources, StringsFollowTheUiLanguageWithEnglishFallback) {
    EXPECT_EQ(Load(m_module, 101), "Objective");
    Language("ja_JP.UTF-8");
    EXPECT_EQ(Load(m_module, 101), "対物レンズ");
    EXPECT_EQ(Load(m_module, 102), "Only in English");
    WCHAR wide[32];
    EXPECT_EQ(LoadStringW(m_module, 101, wide, 32), 5);
    EXPECT_EQ(std::u16string(wide), u"対物レンズ");
    // The module reads its own table through the instance DllMain received.
    auto ownString = GetProcAddressAs<int (*)(UINT, char*, int)>(m_module, "TestModuleLoadString");
    ASSERT_NE(ownString, nullptr);
    char text[32];
    EXPECT_EQ(ownString(101, text, sizeof text), 15);
    EXPECT_STREQ(text, "対物レンズ");
}

TEST_F(ModuleResources, StringIdsBuffersAndMissingStrings) {
    EXPECT_EQ(Load(m_module, 0xFFFF), "Last id");
    // Only the low 20 bits of an id count; a block number that wraps names nothing.
    EXPECT_EQ(Load(m_module, 0xE0000064), "OrvekQm");
    // The low 20 bits are 0x20001. Cutting the id to 16 bits would wrongly turn it into 1.
    EXPECT_EQ(Load(m_module, 0xE0020001), "");
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // Strings sit in blocks of 16, numbered id / 16 + 1. The low 20 bits, 0xFFFF5, give 0xFFFF +
    // 1, which wraps to 0 in 16 bits.
    EXPECT_EQ(Load(m_module, 0xFFFFFFF5), "");
    EXPECT_EQ(Load(m_module, 7), "");
    EXPECT_EQ(Load(m_module, 101, 4), "Obj");   // cut to the buffer
    Language("ja_JP.UTF-8");
    // Five bytes leave four for text: the first character takes three and the next no longer fits.
    EXPECT_EQ(Load(m_module, 101, 5), "対");    // never in the middle of a character

    const WCHAR* direct = nullptr;
    // With a size of 0, LoadStringW stores a pointer to the resource itself instead of copying.
    // The text is then read by the returned length, not up to a NUL. LoadStringA has no such mode
    // and returns 0.
    EXPECT_EQ(LoadStringW(m_module, 101, reinterpret_cast<LPWSTR>(&direct), 0), 5);
    EXPECT_EQ(std::u16string(direct, 5), u"対物レンズ");
    EXPECT_EQ(LoadStringA(m_module, 101, nullptr, 0), 0);

    // A module without a table, and a handle that is no module.
    HMODULE plain = LoadLibraryA("qmtest_plain.dll");
    EXPECT_EQ(Load(plain, 101), "");
    FreeLibrary(plain);
    EXPECT_EQ(Load(reinterpret_cast<HINSTANCE>(0x1234), 101), "");
}

TEST_F(ModuleResources, DataFileHandleServesResources) {
    HMODULE data = LoadLibraryExA(ModuleFile(m_module).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Load(data, 100), "OrvekQm");
    FreeLibrary(m_module);
    // Keeps TearDown from freeing the handle a second time.
    m_module = nullptr;
    EXPECT_EQ(Load(data, 101), "Objective");   // still loaded as data
    EXPECT_TRUE(FreeLibrary(data));
}

TEST_F(ModuleResources, ProgramTableIsFoundByNullHandle) {
    EXPECT_EQ(Load(nullptr, 100), "");
    // Registration is given a pointer, so the tables are static and outlive it.
    static const qm::res::StringEntry strings[] = {{100, u"Program string"}};
    static const qm::res::StringTable tables[] = {{0x0409, strings}};
    static const qm::res::ModuleResources resources = {tables, {}, nullptr};
    {
        // The table is in force only while this object lives; after the block the null handle
        // finds nothing again.
        qm::res::Registration registration(&resources);
        EXPECT_EQ(Load(nullptr, 100), "Program string");
        EXPECT_EQ(Load(GetModuleHandleA(nullptr), 100), "Program string");
        EXPECT_EQ(Load(m_module, 100), "OrvekQm");  // the module keeps its own
    }
    EXPECT_EQ(Load(nullptr, 100), "");
}

TEST_F(ModuleResources, VersionInformationByPathAndName) {
    for (std::string file : {ModuleFile(m_module), std::string("qmtest_module.dll")}) {
        // 99 shows that the call really writes the 0 expected below.
        DWORD handle = 99;
        DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
        ASSERT_GT(size, 0u) << file;
        EXPECT_EQ(handle, 0u);
        std::vector<BYTE> block(size);
        ASSERT_TRUE(GetFileVersionInfoA(file.c_str(), 0, size, block.data()));

        LPVOID value = nullptr;
        UINT length = 0;
        // The table name joins language 0409 and code page 04b0, which is 1200, Unicode.
        ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\ProductVersion", &value, &length));
        EXPECT_STREQ(static_cast<const char*>(value), "1, 2, 0, 7");
        // Ten characters and the NUL.
        EXPECT_EQ(length, 11u);
        // A block fetched by the A function also answers wide queries, and names match in any
        // case.
        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\041104B0\\filedescription", &value, &length));
        EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(value)), u"テストモジュール");

        ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
        ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
        auto fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
        // Each half packs two 16-bit numbers: 1.2 here and 0.7 below.
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
        EXPECT_EQ(fixed->dwFileVersionLS, 0x00000007u);
        EXPECT_EQ(fixed->dwProductVersionLS, 0x00000008u);
        EXPECT_EQ(fixed->dwFileType, VFT_DLL);

        ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
        // Two entries of 4 bytes, language in the low word and code page in the high word.
        ASSERT_EQ(length, 8u);
        EXPECT_EQ(static_cast<const DWORD*>(value)[0], MAKELONG(0x0409, 1200));
        EXPECT_EQ(static_cast<const DWORD*>(value)[1], MAKELONG(0x0411, 1200));

        // In turn: an unknown value, a code page without a table, a malformed table name and an
        // unknown branch.
        for (const char* missing : {"\\StringFileInfo\\040904b0\\NoSuchValue", "\\StringFileInfo\\040904e4\\ProductVersion",
                                    "\\StringFileInfo\\zz\\ProductVersion", "\\Nothing"})
            EXPECT_FALSE(VerQueryValueA(block.data(), missing, &value, &length)) << missing;
        // One byte too few is refused outright, not filled in part.
        EXPECT_FALSE(GetFileVersionInfoA(file.c_str(), 0, size - 1, block.data()));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    }
}

// A file without version data and a file that doesn't exist both give size 0; only the last error
// tells them apart.
TEST_F(ModuleResources, FilesWithoutVersionInformation) {
    DWORD handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeA("qmtest_plain.dll", &handle), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_EQ(GetFileVersionInfoSizeW(u"C:\\Program Files\\none.dll", &handle), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    BYTE junk[64] = {};
    LPVOID value = nullptr;
    UINT length = 0;
    // A block that didn't come from GetFileVersionInfo must be rejected, not parsed.
    EXPECT_FALSE(VerQueryValueA(junk, "\\", &value, &length));
}
