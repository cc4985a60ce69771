/*
 * Exercises loading, finding and freeing modules through the Win32 calls, using small test modules
 * that write a line to the debug output on attach and detach. Capturing those lines shows how
 * often and in what order a module's entry point ran. Tests free what they load, since a module
 * left loaded would turn a later test's first load into a repeat without an attach. Error checks
 * often set the last error to 0 first, so that an old value cannot pass for the expected one.
 * Detaching at exit is tested in a child process, because it needs a process that ends.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/base/Windows.h"
#include "tests/support/TempSystemRoot.h"

namespace {

// A null module gives the path of the running program. If the call fails, n is 0 and the result is
// an empty string.
std::string ModulePath(HMODULE module) {
    char path[1024];
    DWORD n = GetModuleFileNameA(module, path, sizeof path);
    return std::string(path, n);
}

// Keeps both attach and detach lines, in order, and drops other debug output so that counts are
// exact. rfind with position 0 matches only at the start of the text.
std::vector<std::string> AttachTexts(const qm::debugout::Capture& capture) {
    std::vector<std::string> texts;
    for (const std::string& t : capture.Texts())
        if (t.rfind("test module:", 0) == 0) texts.push_back(t);
    return texts;
}

}  // namespace

TEST(Module, AttachOnceAndDetachOnTheLastFree) {
    qm::debugout::Capture capture;
    HMODULE first = LoadLibraryA("qmtest_module.dll");
    ASSERT_NE(first, nullptr) << GetLastError();
    // A repeat load, here by a wide name without extension, only adds a reference: the count is 2
    // and there is no second attach. Two frees are therefore needed before the detach appears.
    HMODULE second = LoadLibraryW(u"qmtest_module");
    EXPECT_EQ(second, first);
    EXPECT_EQ(AttachTexts(capture), std::vector<std::string>{"test module: attach\n"});

    // DllMain got the handle LoadLibrary returned.
    auto instance = GetProcAddressAs<HINSTANCE (*)()>(first, "TestModuleInstance");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance(), first);

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(AttachTexts(capture).size(), 1u);
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(AttachTexts(capture), (std::vector<std::string>{"test module: attach\n", "test module: detach\n"}));
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // Unloaded: the next load is a first load again.
    HMODULE again = LoadLibraryA("qmtest_module.dll");
    ASSERT_NE(again, nullptr);
    // The capture runs through the whole test, so the three lines are attach, detach and the new
    // attach.
    EXPECT_EQ(AttachTexts(capture).size(), 3u);
    EXPECT_TRUE(FreeLibrary(again));
}

TEST(Module, NamesPathsAndHandles) {
    // Asking for a handle does not load anything, and this check needs the module to be unloaded
    // when the test begins.
    EXPECT_EQ(GetModuleHandleA("qmtest_module.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    HMODULE module = LoadLibraryA("qmtest_module.dll");
    ASSERT_NE(module, nullptr);
    std::string path = ModulePath(module);
    // The .dll name is resolved to a .so file beside the test program.
    EXPECT_EQ(path, (std::filesystem::path(ModulePath(nullptr)).parent_path() / "qmtest_module.so").string());

    // Every name for the same file gives the same module.
    for (const char* name : {"QMTEST_MODULE.DLL", "qmtest_module.so", path.c_str()}) {
        HMODULE other = LoadLibraryA(name);
        EXPECT_EQ(other, module) << name;
        // This undoes the load just above; the first reference keeps the module loaded for the
        // next lookup. GetModuleHandleA adds no reference, so its result is not freed.
        FreeLibrary(other);
        EXPECT_EQ(GetModuleHandleA(name), module) << name;
    }
    EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleHandleA(nullptr));
    EXPECT_EQ(ModulePath(GetModuleHandleA(nullptr)), std::filesystem::read_symlink("/proc/self/exe").string());

    // A short buffer gets what fits, terminated.
    char shortPath[5] = "xxxx";
    // Four characters and the terminator fill the buffer of 5. A return value equal to the buffer
    // size, with the error set, is how a cut path is told from a whole one.
    EXPECT_EQ(GetModuleFileNameA(module, shortPath, 5), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(shortPath), path.substr(0, 4));
    WCHAR wide[1024];
    DWORD n = GetModuleFileNameW(module, wide, 1024);
    EXPECT_EQ(qm::ToUtf8(std::u16string_view(wide, n)), path);

    EXPECT_TRUE(DisableThreadLibraryCalls(module));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleA("qmtest_module.dll"), nullptr);
}

TEST(Module, ExportsAreTheModulesOwn) {
    HMODULE plain = LoadLibraryA("qmtest_plain.dll");  // no DllMain: loads all the same
    ASSERT_NE(plain, nullptr);
    auto answer = GetProcAddressAs<int (*)()>(plain, "PlainModuleAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // LoadLibraryA exists in the process but is not this module's export, so the lookup must not
    // reach into other libraries.
    for (const char* name : {"NoSuchExport", "DllMain", "LoadLibraryA", "QmModuleResources"}) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(plain, name), nullptr) << name;
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND) << name;
    }
    EXPECT_EQ(GetProcAddress(plain, reinterpret_cast<LPCSTR>(1)), nullptr);  // by ordinal
    EXPECT_TRUE(FreeLibrary(plain));
}

TEST(Module, FailedLoads) {
    struct Case {
        const char* name;
        DWORD error;
    } cases[] = {
        {"qmtest_missing.dll", ERROR_MOD_NOT_FOUND},
        {"/nonexistent/qmtest_module.so", ERROR_MOD_NOT_FOUND},
        {"C:\\Modules\\qmtest_module.dll", ERROR_MOD_NOT_FOUND},
        {"C:\\..\\escape.dll", ERROR_ACCESS_DENIED},
        {"C:\\junk.dll", ERROR_BAD_EXE_FORMAT},
        {"", ERROR_INVALID_PARAMETER},
    };
    // The file must exist before the loop runs, and the temporary stream closes it at the end of
    // this statement. "C:\junk.dll" is looked up under the test's system root, so it is found but
    // is no module.
    std::ofstream(qm::test::TestSystemRoot() / "junk.dll") << "not a module";
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(c.name), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST(Module, RefusedAttachFailsTheLoad) {
    qm::debugout::Capture capture;
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("qmtest_refusing.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
    // The refused attach is followed by a detach, and the module does not stay loaded.
    EXPECT_EQ(AttachTexts(capture), (std::vector<std::string>{"test module: attach\n", "test module: detach\n"}));
    EXPECT_EQ(GetModuleHandleA("qmtest_refusing.dll"), nullptr);
}

TEST(Module, DataFileLoadRunsNoCode) {
    qm::debugout::Capture capture;
    HMODULE data = LoadLibraryExA("qmtest_module.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(AttachTexts(capture).empty());
    EXPECT_EQ(GetProcAddress(data, "TestModuleInstance"), nullptr);
    EXPECT_EQ(GetModuleHandleA("qmtest_module.dll"), nullptr);  // not loaded as an image

    // An image load alongside has its own handle and its own attach.
    HMODULE image = LoadLibraryA("qmtest_module.dll");
    ASSERT_NE(image, nullptr);
    // The two loads are counted apart: freeing the image brings its detach while the data handle
    // stays valid for exactly one free.
    EXPECT_NE(image, data);
    EXPECT_EQ(AttachTexts(capture).size(), 1u);
    EXPECT_TRUE(FreeLibrary(image));
    EXPECT_EQ(AttachTexts(capture).size(), 2u);
    EXPECT_TRUE(FreeLibrary(data));
    EXPECT_FALSE(FreeLibrary(data));
}

// The variable sends debug output to stderr, where EXPECT_EXIT looks for the pattern. std::exit
// matters, as it runs exit handlers, which _exit would skip.
TEST(Module, ModulesLeftLoadedAreDetachedAtExit) {
    // A child process loads the module and exits without freeing it.
    EXPECT_EXIT(
        {
            setenv("QM_DEBUG_OUTPUT", "1", 1);
            LoadLibraryA("qmtest_module.dll");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "test module: detach at exit");
}
