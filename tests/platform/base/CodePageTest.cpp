/*
 * Checks the conversions between byte text and UTF-16, in UTF-8 and in the code pages 932 and
 * 1252. Most tests follow the Windows pattern of asking for the size with an empty buffer,
 * converting, and comparing both the result and GetLastError. They cover the counting of the
 * terminator, short buffers, bad arguments, and the choice between replacing what can't be
 * converted and refusing it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/Windows.h"

TEST(CodePage, RoundTripWithTerminatorAndSizeQuery) {
    const char* text = "Objektiv 日本 \xF0\x9F\x94\xAC";  // a character beyond the BMP
    // CP_ACP gives the same results as UTF-8 here, whatever the machine's own setting.
    for (UINT cp : {CP_ACP, CP_UTF8}) {
        int needed = MultiByteToWideChar(cp, 0, text, -1, nullptr, 0);
        // In UTF-16 units: "Objektiv " is 9, the two Japanese characters 2, the space 1, the
        // character beyond the BMP a surrogate pair of 2, and the terminator 1, making 15.
        ASSERT_EQ(needed, 9 + 2 + 1 + 2 + 1);  // the terminator is counted
        std::u16string wide(static_cast<size_t>(needed), u'?');
        ASSERT_EQ(MultiByteToWideChar(cp, 0, text, -1, wide.data(), needed), needed);
        EXPECT_EQ(wide.back(), u'\0');
        int bytes = WideCharToMultiByte(cp, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
        // The UTF-8 side is 9 + 6 + 1 + 4 = 20 bytes, and one more for the terminator.
        ASSERT_EQ(bytes, static_cast<int>(std::strlen(text)) + 1);
        std::string back(static_cast<size_t>(bytes), '?');
        ASSERT_EQ(WideCharToMultiByte(cp, 0, wide.data(), -1, back.data(), bytes, nullptr, nullptr), bytes);
        EXPECT_STREQ(back.c_str(), text);
    }
    // An explicit length converts no terminator.
    WCHAR out[4];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, out, 4), 3);
    EXPECT_EQ(std::u16string(out, 3), u"abc");
}

TEST(CodePage, ShortBufferAndBadArguments) {
    WCHAR out[3];
    SetLastError(0);
    // A length of -1 includes the terminator, so "abc" needs 4 units and the buffer has 3.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, out, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    char narrow[2];
    // This character takes three bytes in UTF-8, one more than the buffer has.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"日", 1, narrow, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Each case breaks one argument: an input length of 0, a null input, code page 437, a length
    // below -1, and a negative output size.
    struct Bad {
        UINT cp;
        LPCSTR in;
        int inLength;
        int outLength;
    } cases[] = {{CP_ACP, "a", 0, 3}, {CP_ACP, nullptr, -1, 3}, {437, "a", -1, 3}, {CP_ACP, "a", -2, 3}, {CP_ACP, "a", 1, -1}};
    for (const Bad& c : cases) {
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(c.cp, 0, c.in, c.inLength, out, c.outLength), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(CodePage, InvalidInputIsReplacedOrRefused) {
    struct Case {
        const char* bytes;
        std::u16string expected;
    } cases[] = {
        {"a\xFF" "b", u"a\uFFFDb"},              // a byte that never starts a character
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // an encoded surrogate
        {"\xE6\x97", u"\uFFFD"},                 // cut short at the end
        {"\xE6\x97" "x", u"\uFFFDx"},            // cut short before a character
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    // The number of replacements follows how far the bytes could have begun a character. E6 97 is
    // a valid start, so the cut-off pair gives one U+FFFD. A0 can't follow ED, nor 90 follow F4,
    // so in those cases each byte is replaced separately.
    for (const Case& c : cases) {
        int length = static_cast<int>(std::strlen(c.bytes));
        WCHAR out[16];
        int n = MultiByteToWideChar(CP_UTF8, 0, c.bytes, length, out, 16);
        EXPECT_EQ(std::u16string(out, static_cast<size_t>(n)), c.expected) << c.bytes;
        SetLastError(0);
        // With this flag the same bytes are refused as a whole instead of being repaired.
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes, length, out, 16), 0);
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    }
    // A high surrogate with no low one after it has no UTF-8 form.
    const WCHAR lone[] = {u'a', 0xD800, u'b', 0};
    char out[16];
    BOOL used = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, lone, -1, out, 16, nullptr, &used);
    // Six bytes: a, the three of U+FFFD, b and the terminator. The literal is split before b,
    // which would otherwise be read as part of the hex escape, and the explicit length keeps the
    // final zero.
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), std::string("a\xEF\xBF\xBD" "b", 6));
    EXPECT_TRUE(used);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, WC_ERR_INVALID_CHARS, lone, -1, out, 16, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(CodePage, Helpers) {
    EXPECT_EQ(qm::ToUtf16("日本"), u"日本");
    EXPECT_EQ(qm::ToUtf8(u"日本"), "日本");
    EXPECT_EQ(qm::ToUtf16(static_cast<const char*>(nullptr)), u"");
    // The length of 2 is given explicitly, and the lone low surrogate is replaced by U+FFFD.
    EXPECT_EQ(qm::ToUtf8(std::u16string_view(u"a\xDC00", 2)), "a\xEF\xBF\xBD");
}

// Files of the Windows programs come in their code pages: Japanese text in
// 932 (where 0x5C stays the backslash), Western text in 1252.
TEST(CodePage, LegacyCodePagesConvertBothWays) {
    struct Case {
        UINT codePage;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {932, "\x93\xfa\x96\x7b C:\\x ~", u"日本 C:\\x ~"},
        {932, "\xb1\xb2", u"ｱｲ"},  // half-width katakana, one byte each
        {1252, "Caf\xe9 \x80", u"Café €"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        // A null buffer of size 0 asks for the length. No terminator is counted, as the input
        // length is explicit.
        int n = MultiByteToWideChar(c.codePage, MB_ERR_INVALID_CHARS, c.bytes.data(), int(c.bytes.size()), nullptr, 0);
        std::u16string wide(size_t(n), u'\0');
        ASSERT_EQ(MultiByteToWideChar(c.codePage, MB_ERR_INVALID_CHARS, c.bytes.data(), int(c.bytes.size()),
                                      wide.data(), n),
                  n);
        EXPECT_EQ(wide, c.text);
        int m = WideCharToMultiByte(c.codePage, 0, c.text.data(), int(c.text.size()), nullptr, 0, nullptr, nullptr);
        std::string back(size_t(m), '\0');
        // Starts as TRUE so that the FALSE expected below must have been written by the call.
        BOOL usedDefault = TRUE;
        ASSERT_EQ(WideCharToMultiByte(c.codePage, 0, c.text.data(), int(c.text.size()), back.data(), m, nullptr,
                                      &usedDefault),
                  m);
        EXPECT_EQ(back, c.bytes);
        EXPECT_FALSE(usedDefault);
    }
}

TEST(CodePage, LegacyCodePagesReplaceWhatTheyCannotHold) {
    // A lead byte with no trail byte is invalid in 932.
    const char broken[] = "ab\x93";
    EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, broken, 3, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    std::u16string wide(8, u'\0');
    // Without the strict flag the two letters survive and the lone lead byte becomes one U+FFFD,
    // so n is 3.
    int n = MultiByteToWideChar(932, 0, broken, 3, wide.data(), 8);
    EXPECT_EQ(wide.substr(0, size_t(n)), u"ab\uFFFD");

    const std::u16string text = u"a日b";
    std::string out(8, '\0');
    BOOL usedDefault = FALSE;
    // Code page 1252 has no such character, so the caller's "#" stands in and the flag is set.
    int m = WideCharToMultiByte(1252, 0, text.data(), 3, out.data(), 8, "#", &usedDefault);
    EXPECT_EQ(out.substr(0, size_t(m)), "a#b");
    EXPECT_TRUE(usedDefault);
    // With no default given, the replacement is a question mark.
    m = WideCharToMultiByte(1252, 0, text.data(), 3, out.data(), 8, nullptr, nullptr);
    EXPECT_EQ(out.substr(0, size_t(m)), "a?b");
}
