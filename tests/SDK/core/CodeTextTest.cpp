/*
 * Checks conversions between text and numbers: delimited decimal lists, hexadecimal prefixes and
 * single code characters. The tests call free functions directly, share no state and compare
 * results with fixed values. Bad or out-of-range input is expected to yield a defined value, such
 * as 0 or '0', not an error.
 */
#include <gtest/gtest.h>

#include "SDK/core/CodeText.h"

namespace {

TEST(ParseLongList, SplitsAtColonsAndCommas) {
    LONG v[6] = {};
    EXPECT_EQ(ParseLongList("8:1,2,3,4,5", 6, v), 6);
    const LONG expected[6] = {8, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], expected[i]) << i;
}

TEST(ParseLongList, ReadsOnlyWhatIsThereAndNoMoreThanAsked) {
    LONG v[4] = {-7, -7, -7, -7};
    // Blanks before a number are skipped and its sign is kept. The return value counts the fields
    // stored, here 3 of the 4 asked for.
    EXPECT_EQ(ParseLongList("8:  -20000,  380000", 4, v), 3);
    EXPECT_EQ(v[0], 8);
    EXPECT_EQ(v[1], -20000);
    EXPECT_EQ(v[2], 380000);
    EXPECT_EQ(v[3], -7);  // no field: untouched

    LONG two[2] = {};
    EXPECT_EQ(ParseLongList("1,2,3", 2, two), 2);
    EXPECT_EQ(two[1], 2);
    EXPECT_EQ(ParseLongList(nullptr, 2, two), 0);
}

TEST(ParseLongList, HugeNumbersSaturateInsteadOfOverflowing) {
    LONG v[2] = {};
    ParseLongList("99999999999999999999,-99999999999999999999", 2, v);
    EXPECT_EQ(v[0], INT32_MAX);
    EXPECT_EQ(v[1], INT32_MIN);
}

TEST(HexToLong, StopsAtTheDigitLimitOrTheFirstNonDigit) {
    struct Case {
        const char16_t* text;
        int maxDigits;
        LONG expected;
    } cases[] = {
        {u"1F4-", 3, 500}, {u"1f4", 3, 500}, {u"1F4A", 3, 500}, {u"A", 1, 10},
        {u"1-F", 3, 1},    {u"-1F", 3, 0},   {u"", 3, 0},       {u"FF", 0, 0},
    };
    // "1F4" is 1*256 + 15*16 + 4 = 500, and a limit of 3 leaves the A of "1F4A" unread. A minus
    // sign is a non-digit, so "-1F" stops at once with 0.
    for (const auto& c : cases) EXPECT_EQ(HexToLong(c.text, c.maxDigits), c.expected);
    EXPECT_EQ(HexToLong(nullptr, 3), 0);
}

TEST(CodeChars, IndexCodesAndBack) {
    struct Case {
        LONG index;
        char ch;
    } encode[] = {{0, '0'}, {9, '9'}, {10, 'A'}, {35, 'Z'}, {36, '['}, {145, static_cast<char>(200)},
                  {146, '0'}, {-1, '0'}};
    // From 10 up the character is 'A' + index - 10, running on past 'Z': 36 gives 91, '[', and 145
    // gives 200. Index 146 and negative ones fall back to '0'.
    for (const auto& c : encode) EXPECT_EQ(IndexToCodeChar(c.index), c.ch) << c.index;

    struct Back {
        char ch;
        LONG index;
    } decode[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'Z', 35}, {'a', 10}, {'z', 35}, {'[', 0}, {' ', 0}};
    for (const auto& c : decode) EXPECT_EQ(CodeCharToIndex(c.ch), c.index) << c.ch;

    // The round trip holds only up to 35, because '[' decodes to 0.
    for (LONG i = 0; i <= 35; ++i) EXPECT_EQ(CodeCharToIndex(IndexToCodeChar(i)), i);
}

TEST(CodeChars, DicPositions) {
    EXPECT_EQ(DicPositionToChar(1), 'A');
    EXPECT_EQ(DicPositionToChar(2), 'B');
    EXPECT_EQ(DicPositionToChar(0), '0');
    EXPECT_EQ(DicPositionToChar(3), '0');
    EXPECT_EQ(CharToDicPosition('A'), 1);
    EXPECT_EQ(CharToDicPosition('B'), 2);
    EXPECT_EQ(CharToDicPosition('a'), 0);
    EXPECT_EQ(CharToDicPosition('0'), 0);
}

}  // namespace
