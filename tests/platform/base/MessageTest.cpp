/*
 * Checks the texts FormatMessage builds from a module's message table, the system's messages and
 * template strings, and the errors it gives when it cannot. The fixture loads a test module and
 * sets LANG to US English before each test, then restores LANG and frees the module, so a test may
 * change LANG freely. Most checks go through one helper that returns either the text or the last
 * error in angle brackets, so a single string comparison covers success and failure. Calls that
 * allocate their buffer are made directly, as the helper supplies a fixed one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/base/Windows.h"

namespace {

constexpr DWORD kFromModule = FORMAT_MESSAGE_FROM_HMODULE;

// What Message gives when FormatMessageA fails: its last error.
std::string Failed(DWORD error) { return std::string("<").append(std::to_string(error)).append(">"); }

// FormatMessageA with its arguments as a va_list.
std::string Message(DWORD flags, LPCVOID source, DWORD id, DWORD language, DWORD size, ...) {
    // `size` goes to the call unchecked, so callers must keep it at 256 or less. The prefilled
    // text would show up in a result that claimed a length without writing anything.
    char buffer[256] = "untouched";
    va_list args;
    va_start(args, size);
    DWORD n = FormatMessageA(flags, source, id, language, buffer, size, &args);
    va_end(args);
    return n ? std::string(buffer, n) : Failed(GetLastError());
}

class Messages : public testing::Test {
protected:
    void SetUp() override {
        // LANG is saved before it is overwritten. An empty m_lang stands for a variable that was
        // not set, and TearDown then removes it.
        if (const char* v = std::getenv("LANG")) m_lang = v;
        setenv("LANG", "en_US.UTF-8", 1);
        m_module = LoadLibraryA("qmtest_module.dll");
        ASSERT_NE(m_module, nullptr);
    }
    void TearDown() override {
        FreeLibrary(m_module);
        if (m_lang.empty()) unsetenv("LANG");
        else setenv("LANG", m_lang.c_str(), 1);
    }
    HMODULE m_module = nullptr;
    std::string m_lang;
};

}  // namespace

TEST_F(Messages, ModuleTableWithInserts) {
    EXPECT_EQ(Message(kFromModule, m_module, 0xE0020001, 0, 256, "Z", 1, 40),
              "The value Z is out of range (1 to 40).\r\n");
    // The inserts are numbered, not taken in order of appearance: "ten" is %1 and "three" is %2,
    // though the text shows %2 first.
    EXPECT_EQ(Message(kFromModule, m_module, 0xE0020002, 0, 256, "ten", "three"), "Step three of ten");
    EXPECT_EQ(Message(kFromModule | FORMAT_MESSAGE_IGNORE_INSERTS, m_module, 0xE0020001, 0, 256),
              "The value %1 is out of range (%2!d! to %3!d!).\r\n");
    // Language: the UI language, or exactly the one asked for.
    setenv("LANG", "ja_JP.UTF-8", 1);
    EXPECT_EQ(Message(kFromModule, m_module, 0xE0020001, 0, 256, "Z", 1, 40), "値 Z は範囲外です。\r\n");
    // With language 0 a message that has no Japanese text falls back to English. An explicit
    // language has no such fallback: 0x0411 for the same id fails below, while 0x0409 gives
    // English despite LANG.
    EXPECT_EQ(Message(kFromModule, m_module, 0xE0020003, 0, 256), "English only.\r\n");
    EXPECT_EQ(Message(kFromModule, m_module, 0xE0020001, 0x0409, 256, "Z", 1, 40),
              "The value Z is out of range (1 to 40).\r\n");
    EXPECT_EQ(Message(kFromModule, m_module, 0xE0020003, 0x0411, 256),
              Failed(ERROR_RESOURCE_LANG_NOT_FOUND));
}

TEST_F(Messages, MissingTextsAndTheSystemFallback) {
    const std::string notFound = Failed(ERROR_MR_MID_NOT_FOUND);
    EXPECT_EQ(Message(kFromModule, m_module, 0xE0029999, 0, 256), notFound);
    EXPECT_EQ(Message(kFromModule | FORMAT_MESSAGE_FROM_SYSTEM, m_module, ERROR_ACCESS_DENIED, 0, 256),
              "Access is denied.\r\n");
    // E_ACCESSDENIED is 0x80070005, an HRESULT wrapping Win32 error 5, and it gets that error's
    // text.
    EXPECT_EQ(Message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, static_cast<DWORD>(E_ACCESSDENIED), 0, 256),
              "Access is denied.\r\n");
    EXPECT_EQ(Message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xE0020001, 0, 256), notFound);
    // The full text is 40 characters, so a size of 10 fails the call as a whole instead of cutting
    // the text.
    EXPECT_EQ(Message(kFromModule, m_module, 0xE0020001, 0, 10, "Z", 1, 40),
              Failed(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(Message(0, nullptr, 1, 0, 256), Failed(ERROR_INVALID_PARAMETER));
}

TEST_F(Messages, AllocatedBufferIsReleasedWithLocalFree) {
    LPSTR text = nullptr;
    // When the call allocates, the buffer argument is really the address of the pointer to fill,
    // hence the cast. The caller owns the result and must free it with LocalFree, which returns
    // null on success.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "The system cannot find the file specified.\r\n");
    EXPECT_EQ(n, std::string(text).size());
    EXPECT_EQ(LocalFree(text), nullptr);

    LPWSTR wide = nullptr;
    // Here the arguments are an array of DWORD_PTR, not a va_list. The temporary list's array
    // lives until the end of the full expression, so it outlasts the call.
    n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | kFromModule | FORMAT_MESSAGE_ARGUMENT_ARRAY, m_module,
                       0xE0020002, 0, reinterpret_cast<LPWSTR>(&wide), 0,
                       reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(
                           std::initializer_list<DWORD_PTR>{reinterpret_cast<DWORD_PTR>(u"ten"),
                                                            reinterpret_cast<DWORD_PTR>(u"three")}
                               .begin())));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), u"Step three of ten");
    LocalFree(wide);
}

TEST_F(Messages, TemplatesFromAString) {
    constexpr DWORD kFromString = FORMAT_MESSAGE_FROM_STRING;
    // The value -1 * 2^40 needs all 64 bits, so reading it as a 32-bit argument would show. 2.26
    // rounds to 2.3 and is padded to width 5.
    EXPECT_EQ(Message(kFromString, "%2!5.1f!|%1!I64d!|%3!08lX!", 0, 0, 256, static_cast<int64_t>(-1) * (int64_t{1} << 40), 2.26, 0xBEEF),
              "  2.3|-1099511627776|0000BEEF");
    // %n gives CR LF, %t a tab and %b a space, while %0 ends the message, so the "h" after it is
    // dropped.
    EXPECT_EQ(Message(kFromString, "a%nb%tc%%d%!e%.f%bg%0h", 0, 0, 256), "a\r\nb\tc%d!e.f g");
    // The star takes its width from the arguments: 5 is the width and 42 the value.
    EXPECT_EQ(Message(kFromString, "%1!*d!|", 0, 0, 256, 5, 42), "   42|");
    EXPECT_EQ(Message(kFromString, "bad %1!y!", 0, 0, 256, 1), Failed(ERROR_INVALID_PARAMETER));
    char buffer[8];
    EXPECT_EQ(FormatMessageA(kFromString, "%1", 0, 0, buffer, 8, nullptr), 0u);   // inserts but no arguments
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
