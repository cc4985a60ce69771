/*
 * Checks a printf-style formatter against fixed Windows outputs. The conversion table goes through
 * one helper that gives the same arguments to the narrow and the wide engine, so both must produce
 * one expected string. The other tests call the buffer and counting functions directly and pin
 * what happens to text that is refused, cut or too long. These outcomes differ: a refused format
 * leaves an empty string, while a short buffer is filled without a terminator by the _snprintf
 * forms and emptied by sprintf_s.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/base/Windows.h"

namespace {

// Formats with the narrow and the wide engine and compares both with the
// Windows output (UTF-8 for the wide result).
template <typename... Args>
void ExpectFormat(const char* format, const char* expected, Args... args) {
    EXPECT_EQ(qm::Format(format, args...), expected) << "narrow " << format;
    // The same arguments serve both engines, so the rows must spell out text widths (%hs, %ls,
    // %hc, %lc). A plain %s would want a narrow string in one call and a wide one in the other.
    std::u16string wide = qm::ToUtf16(format);
    EXPECT_EQ(qm::ToUtf8(qm::Format(wide.c_str(), args...)), expected) << "wide " << format;
}

}  // namespace

TEST(Format, ConversionsMatchWindowsOutput) {
    ExpectFormat("%d", "-42", -42);
    ExpectFormat("%03d", "007", 7);
    ExpectFormat("%02X", "0A", 0xA);
    ExpectFormat("%08lX", "0000BEEF", static_cast<LONG>(0xBEEF));
    ExpectFormat("%08lX", "FFFFFFFF", static_cast<LONG>(-1));  // a 32-bit long
    ExpectFormat("%ld", "-5", static_cast<LONG>(-5));
    ExpectFormat("%lu", "4000000000", static_cast<ULONG>(4000000000u));
    ExpectFormat("%lx", "ffffffff", static_cast<LONG>(-1));
    ExpectFormat("%I64d", "-1234567890123", static_cast<int64_t>(-1234567890123));
    ExpectFormat("%I64u", "18446744073709551615", UINT64_MAX);
    ExpectFormat("%I64x", "123456789abcdef", static_cast<uint64_t>(0x123456789ABCDEFull));
    ExpectFormat("%lld|%llu", "-9223372036854775808|1", INT64_MIN, static_cast<uint64_t>(1));
    ExpectFormat("%I32d", "-3", -3);
    ExpectFormat("%Id %Iu", "-1 18446744073709551615", static_cast<intptr_t>(-1), SIZE_MAX);
    // The h size keeps the low 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535.
    ExpectFormat("%hd %hu", "4464 65535", 70000, -1);
    ExpectFormat("%u %x %o %#o", "4294967295 ffffffff 10 010", -1, -1, 8, 8);
    // Zero gets no 0x prefix even with the # flag.
    ExpectFormat("%#x %#X %#x %#u", "0xff 0XFF 0 7", 255, 255, 0, 7);
    ExpectFormat("%+d % d %5d|%-5d|", "+5  5    42|42   |", 5, 5, 42, 42);
    // A precision sets the least number of digits: zero with precision 0 prints nothing, and in
    // %05.2d it turns zero padding off, so 3 becomes "03" behind three spaces.
    ExpectFormat("%.3d %.0d|%05.2d", "007 |   03", 7, 0, 3);
    // A negative width taken from the arguments means left-justified: -2 with 7 gives "7 ".
    ExpectFormat("%*d|%-*d|%*d", "   42|1   |7 ", 5, 42, 4, 1, -2, 7);
    ExpectFormat("%5.1lf", "  3.1", 3.14159);
    ExpectFormat("%4.1lf|%.0lf|%lf|%f", " 2.5|3|1.500000|-0.250000", 2.5, 3.0, 1.5, -0.25);
    ExpectFormat("%.*lf", "2.50", 2, 2.5);
    ExpectFormat("%e|%E", "1.234568e+04|1.500000E+00", 12345.678, 1.5);
    ExpectFormat("%g|%G|%lg", "0.0001|1E-10|2.5", 0.0001, 1e-10, 2.5);
    ExpectFormat("%p", "0000000000001234", reinterpret_cast<void*>(0x1234));
    ExpectFormat("%hs|%ls|%ws", "ab|cd|ef", "ab", u"cd", u"ef");
    ExpectFormat("%-6hs|%6hs|%.3hs|%.2ls", "ab    |    ab|abc|cd", "ab", "ab", "abcdef", u"cdef");
    ExpectFormat("%hs|%ls", "(null)|(null)", static_cast<const char*>(nullptr), static_cast<const WCHAR*>(nullptr));
    ExpectFormat("%hc%lc%3hc", "xy  z", 'x', u'y', 'z');
    ExpectFormat("100%%", "100%", 0);
    ExpectFormat("%15hs %3lgx %5.2lg / %5.3lg %10hs %hc", "           Plan  10x   0.3 /  0.25        Oil A", "Plan",
                 10.0, 0.3, 0.25, "Oil", 'A');
}

// Plain %s and %c take text of the format's own width, %S and %C of the opposite one. Narrow
// precision counts bytes: each character of the Japanese sample is three bytes in UTF-8, so a
// limit of 4 leaves room for one whole character.
TEST(Format, PlainSAndCapitalSFollowTheFormatWidth) {
    EXPECT_EQ(qm::Format("%s|%S|%c|%C", "nar", u"wide", 'n', u'w'), "nar|wide|n|w");
    EXPECT_EQ(qm::Format(u"%s|%S|%c|%C", u"wide", "nar", u'w', 'n'), u"wide|nar|w|n");
    // Text changes width through UTF-8.
    EXPECT_EQ(qm::Format("%S", u"日本"), "日本");
    EXPECT_EQ(qm::Format(u"%S", "日本"), u"日本");
    // A precision never cuts a character in two.
    EXPECT_EQ(qm::Format("%.4s|", "日本"), "日|");
}

TEST(Format, InvalidConversionsAreRefusedWithoutCrashing) {
    const char* invalid[] = {"%y", "abc%", "%I6d", "%n", "%5", "%.", "%99999999999d", "%hZ"};
    for (const char* format : invalid) {
        // Filled beforehand, so that an empty string afterwards proves the refusal cleared it.
        char buffer[16] = "untouched";
        int count = 0;
        // The pointer gives %n a real target; count still being 0 at the end shows that nothing
        // was stored through it.
        EXPECT_EQ(sprintf_s(buffer, format, &count), -1) << format;
        EXPECT_STREQ(buffer, "") << format;
        EXPECT_EQ(_scprintf(format, &count), -1) << format;
        // The call above emptied the buffer, so it is filled again for _snprintf to clear.
        strcpy(buffer, "untouched");
        EXPECT_EQ(_snprintf(buffer, sizeof buffer, format, &count), -1) << format;
        EXPECT_STREQ(buffer, "") << format;
        EXPECT_EQ(count, 0) << format;
    }
    WCHAR wide[8] = u"x";
    EXPECT_EQ(swprintf_s(wide, u"%q"), -1);
    EXPECT_EQ(wide[0], 0);
    EXPECT_EQ(qm::Format("%k"), "");
    // Absurd widths are refused, not padded into memory.
    EXPECT_EQ(_scprintf("%*d", 0x7FFFFFFF, 1), -1);
    EXPECT_EQ(_scprintf("%.*f", 0x7FFFFFFF, 1.0), -1);
    // INT_MIN has no positive counterpart in an int, so it cannot simply be negated into a
    // left-justified width.
    EXPECT_EQ(_scprintf("%*d", INT_MIN, 1), -1);
}

TEST(Format, SnprintfTruncatesAsTheRuntimeDoes) {
    char buffer[8];
    // The '#' filling shows how far each call wrote.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(_snprintf(buffer, 8, "%d", 1234), 4);
    EXPECT_STREQ(buffer, "1234");

    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(_snprintf(buffer, 4, "%d", 1234), 4);  // exactly full: no terminator
    EXPECT_EQ(std::string(buffer, 5), "1234#");

    std::memset(buffer, '#', sizeof buffer);
    // Text that is cut returns -1 rather than the length needed, yet all four places are filled,
    // without a terminator.
    EXPECT_EQ(_snprintf(buffer, 4, "%s", "abcdef"), -1);
    EXPECT_EQ(std::string(buffer, 5), "abcd#");

    // With no buffer and size 0 the call only counts.
    EXPECT_EQ(_snprintf(nullptr, 0, "%s", "abcdef"), 6);

    WCHAR wide[4];
    EXPECT_EQ(_snwprintf(wide, 4, u"%s", u"abcdef"), -1);
    // The length is given explicitly because the array has no terminator.
    EXPECT_EQ(std::u16string(wide, 4), u"abcd");
}

TEST(Format, SecureFormsRefuseWhatDoesNotFit) {
    char buffer[5];
    EXPECT_EQ(sprintf_s(buffer, "%d", 1234), 4);
    EXPECT_STREQ(buffer, "1234");
    // Five digits need six places with the terminator; the buffer has five, so the result is
    // emptied, not cut.
    EXPECT_EQ(sprintf_s(buffer, "%d", 12345), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(sprintf_s(buffer, sizeof buffer, "%hs", "ab"), 2);
    EXPECT_EQ(sprintf_s(nullptr, 4, "x"), -1);
    WCHAR wide[3];
    EXPECT_EQ(swprintf_s(wide, 3, u"%d", 12), 2);
    EXPECT_EQ(std::u16string(wide), u"12");
}

TEST(Format, CountingGivesTheExactLengthForAnUntruncatedFormat) {
    std::string long_text(5000, 'x');
    int n = _scprintf("[%s] %5.1lf %I64d", long_text.c_str(), 2.25, static_cast<int64_t>(-1));
    // 5000 for the text, 2 for the brackets, 6 for a space and the five-wide number, 3 for a space
    // and "-1".
    ASSERT_EQ(n, 5000 + 2 + 6 + 3);
    std::string out(static_cast<size_t>(n) + 1, '\0');
    EXPECT_EQ(sprintf_s(out.data(), out.size(), "[%s] %5.1lf %I64d", long_text.c_str(), 2.25, static_cast<int64_t>(-1)),
              n);
    // Wide counts are in UTF-16 units: two from each argument, although the narrow one is six
    // bytes long.
    EXPECT_EQ(_scwprintf(u"%s%S", u"日本", "日本"), 4);
}

TEST(Format, WsprintfStopsAt1024Characters) {
    std::string long_text(2000, 'y');
    char buffer[1100];
    // The limit of 1024 includes the terminator. The buffer is larger, so the limit itself must
    // stop the text.
    EXPECT_EQ(wsprintfA(buffer, "%s", long_text.c_str()), 1023);
    EXPECT_EQ(std::strlen(buffer), 1023u);
    WCHAR wide[32];
    EXPECT_EQ(wsprintfW(wide, u"%s=%d", u"id", 7), 4);
    EXPECT_EQ(std::u16string(wide), u"id=7");
}
