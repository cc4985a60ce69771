/*
 * Checks how BSTRs are allocated, measured, reallocated and freed. A BSTR points at its first
 * character; its byte length sits in the four bytes before that, and a terminator follows the
 * text. Lengths come from the prefix and not from a search for a zero, which is why embedded zeros
 * and odd byte counts survive.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/Com.h"

namespace {

TEST(Bstr, LengthPrefixAndTerminator) {
    BSTR s = SysAllocString(u"Speed");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 5u);
    EXPECT_EQ(SysStringByteLen(s), 10u);
    UINT prefix;
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
    // Five characters of two bytes each; the terminator is not counted.
    EXPECT_EQ(prefix, 10u);
    EXPECT_EQ(s[5], 0);
    SysFreeString(s);
}

TEST(Bstr, EmbeddedZerosAndOddByteLengthsKeepTheirLength) {
    BSTR s = SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(s[2], u'b');
    SysFreeString(s);

    BSTR bytes = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(bytes), 3u);
    // Three bytes hold one whole character, as the division by two rounds down.
    EXPECT_EQ(SysStringLen(bytes), 1u);
    // Compares four bytes so that the zero after "abc" is included.
    EXPECT_EQ(std::memcmp(bytes, "abc", 4), 0) << "terminated after the odd byte";
    SysFreeString(bytes);
}

TEST(Bstr, NullAndEmpty) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);

    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr) << "an empty BSTR is not a null one";
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);

    // A null source with a length still allocates that many characters.
    BSTR blank = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(SysStringLen(blank), 4u);
    EXPECT_EQ(blank[0], 0);
    SysFreeString(blank);
}

TEST(Bstr, ReallocFromItsOwnText) {
    BSTR s = SysAllocString(u"Objective");
    // The source lies inside the string being replaced, so its text must be copied before the old
    // block is freed. Skipping three characters leaves "ective".
    ASSERT_TRUE(SysReAllocString(&s, s + 3));
    EXPECT_EQ(std::u16string(s), u"ective");
    ASSERT_TRUE(SysReAllocStringLen(&s, s, 2));
    EXPECT_EQ(std::u16string(s), u"ec");
    EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
    SysFreeString(s);
}

}  // namespace
