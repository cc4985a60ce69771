/*
 * Checks the string functions in their narrow and wide forms. A table of string pairs runs through
 * the compare functions in both widths, so one expected value has to hold for both; the second
 * test covers lengths, bounded copies, case mapping and the 16-bit helpers. Narrow text is UTF-8
 * and wide text UTF-16, so one text can have two lengths.
 */
#include <gtest/gtest.h>

#include "platform/base/Windows.h"

TEST(StringFunctions, CompareWithAndWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        int cmp;    // lstrcmp
        int cmpi;   // lstrcmpi and _stricmp (sign)
    } cases[] = {
        {"abc", "abc", 0, 0}, {"abc", "ABC", -1, 0}, {"ABC", "abc", 1, 0}, {"a", "B", -1, -1},
        {"B", "a", 1, 1},     {"ab", "abc", -1, -1}, {"", "", 0, 0},       {"x", "", 1, 1},
    };
    // _stricmp and _wcsicmp promise only a sign, so their results are reduced to -1, 0 or 1; the
    // lstrcmp family is compared exactly.
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const Case& c : cases) {
        std::u16string wa = qm::ToUtf16(c.a), wb = qm::ToUtf16(c.b);
        // Letters decide before case does: "a" sorts before "B" although its code is higher, and
        // "abc" comes before "ABC" only as a tie-break.
        EXPECT_EQ(lstrcmpA(c.a, c.b), c.cmp) << c.a << " " << c.b;
        EXPECT_EQ(lstrcmpW(wa.c_str(), wb.c_str()), c.cmp) << c.a << " " << c.b;
        EXPECT_EQ(lstrcmpiA(c.a, c.b), c.cmpi) << c.a << " " << c.b;
        EXPECT_EQ(lstrcmpiW(wa.c_str(), wb.c_str()), c.cmpi) << c.a << " " << c.b;
        EXPECT_EQ(sign(_stricmp(c.a, c.b)), c.cmpi) << c.a << " " << c.b;
        EXPECT_EQ(sign(_wcsicmp(wa.c_str(), wb.c_str())), c.cmpi) << c.a << " " << c.b;
    }
    // The count of 3 stops the comparison before x and Y.
    EXPECT_EQ(_strnicmp("ABCx", "abcY", 3), 0);
    EXPECT_EQ(_wcsnicmp(u"ABCx", u"abcY", 3), 0);
    // A null pointer compares equal to an empty string.
    EXPECT_EQ(lstrcmpA(nullptr, ""), 0);
}

TEST(StringFunctions, LengthsCopiesAndCase) {
    // Each of these characters takes three bytes in UTF-8 but one unit in UTF-16.
    EXPECT_EQ(lstrlenA("日本"), 6);
    EXPECT_EQ(lstrlenW(u"日本"), 2);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    char small[4];
    // The size includes the terminator, so 4 leaves room for three characters.
    EXPECT_STREQ(lstrcpynA(small, "abcdef", 4), "abc");
    WCHAR wsmall[3];
    EXPECT_EQ(std::u16string(lstrcpynW(wsmall, u"xyz", 3)), u"xy");
    char text[] = "Mixed Case 1";
    EXPECT_STREQ(CharUpperA(text), "MIXED CASE 1");
    // CharUpperA changed the buffer in place, so this call starts from the upper-case text.
    EXPECT_STREQ(CharLowerA(text), "mixed case 1");
    WCHAR wide[] = u"Ab日";
    EXPECT_EQ(std::u16string(CharUpperW(wide)), u"AB日");
    // A pointer value that is only a small number is taken as a single character, and the result
    // comes back in the same form.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t{'q'}))), uintptr_t{'Q'});
    EXPECT_TRUE(IsCharAlphaNumericA('7'));
    EXPECT_FALSE(IsCharAlphaNumericW(u'-'));
    EXPECT_EQ(qm::wcslen16(u"abc"), 3u);
    EXPECT_LT(qm::wcscmp16(u"abc", u"abd"), 0);
    const WCHAR haystack[] = u"find the key";
    EXPECT_EQ(qm::wcsstr16(haystack, u"the"), haystack + 5);
    EXPECT_EQ(qm::wcsstr16(haystack, u"lock"), nullptr);
}
