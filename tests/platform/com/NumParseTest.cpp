// Number parsing in two steps: the digits and power of ten of a text, then
// the smallest allowed type that holds the number.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/NumParse.h"

namespace {

// Digits are kept as characters so that a test can compare them with a plain string; they stay
// empty when parsing fails.
struct Parsed {
    HRESULT hr;
    NUMPARSE np;
    std::string digits;
};

// Room is the number of digits the parser may store and must not exceed the 64 bytes of the local
// buffer.
Parsed Parse(const char16_t* text, ULONG flags = NUMPRS_STD, int room = 32) {
    Parsed p{};
    BYTE digits[64] = {};
    // cDig works both ways: it goes in as the room available and comes back as the number of
    // digits stored, which bounds the loop below.
    p.np.cDig = room;
    p.hr = VarParseNumFromStr(text, 0, flags, &p.np, digits);
    for (int i = 0; SUCCEEDED(p.hr) && i < p.np.cDig; ++i) p.digits += char('0' + digits[i]);
    return p;
}

TEST(NumParse, TextsGiveDigitsAndAPowerOfTen) {
    struct Case {
        const char16_t* text;
        const char* digits;
        int power;
        bool negative;
    };
    // The value is digits times ten to the power: "1.5e3" is 15 * 10^2 and "+1,234.5" is 12345 *
    // 10^-1. Leading zeros are dropped, and zero has no digits at all.
    const Case cases[] = {
        {u"123", "123", 0, false},     {u"  -0.05 ", "5", -2, true}, {u"+1,234.5", "12345", -1, false},
        {u"1.5e3", "15", 2, false},     {u"(42)", "42", 0, true},     {u"007", "7", 0, false},
        {u"0", "", 0, false},           {u"0.000", "", 0, false},     {u"2E-2", "2", -2, false},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.text);
        ASSERT_EQ(p.hr, S_OK);
        EXPECT_EQ(p.digits, c.digits);
        EXPECT_EQ(p.np.nPwr10, c.power);
        EXPECT_EQ((p.np.dwOutFlags & NUMPRS_NEG) != 0, c.negative);
    }
    for (const char16_t* bad : {u"", u"abc", u"12abc", u"-", u"1e", u"(5", u".", u"1 2"})
        EXPECT_EQ(Parse(bad).hr, DISP_E_TYPEMISMATCH);
    // Without NUMPRS_USE_ALL a number may be followed by other text.
    Parsed partial = Parse(u"12mm", NUMPRS_STD & ~NUMPRS_USE_ALL);
    EXPECT_EQ(partial.hr, S_OK);
    // Only "12" is consumed, so a caller can continue at the third character.
    EXPECT_EQ(partial.np.cchUsed, 2);
    // Digits past the room are counted as powers of ten.
    Parsed longer = Parse(u"123456", NUMPRS_STD, 3);
    // 123456 with room for three digits becomes 123 * 10^3. The lost 456 is reported by
    // NUMPRS_INEXACT.
    EXPECT_EQ(longer.digits, "123");
    EXPECT_EQ(longer.np.nPwr10, 3);
    EXPECT_NE(longer.np.dwOutFlags & NUMPRS_INEXACT, 0u);
    Parsed hex = Parse(u"&H1F");
    // A hexadecimal digit is worth four bits, so the base is given as a shift instead of a power
    // of ten.
    EXPECT_EQ(hex.np.nBaseShift, 4);
}

TEST(NumParse, NumbersTakeTheSmallestAllowedType) {
    const ULONG all = 0x3F407C;
    struct Case {
        const char16_t* text;
        ULONG types;
        HRESULT hr;
        VARTYPE vt;
        double value;
    };
    // With several types allowed, range and sign decide: 200 is above 127 and takes VT_UI1, while
    // -200 needs VT_I2. 1.25 is exact in VT_R4, but 1.23456789 needs VT_R8. With a single type
    // allowed, the number is rounded to fit or refused with an overflow. VT_CY stores
    // ten-thousandths in 64 bits, so its largest value ends in .5807.
    const Case cases[] = {
        {u"12", all, S_OK, VT_I1, 12},
        {u"200", all, S_OK, VT_UI1, 200},
        {u"-200", all, S_OK, VT_I2, -200},
        {u"40000", all, S_OK, VT_UI2, 40000},
        {u"-40000", all, S_OK, VT_I4, -40000},
        {u"3000000000", all, S_OK, VT_UI4, 3e9},
        {u"-3000000000", all, S_OK, VT_I8, -3e9},
        {u"1.25", all, S_OK, VT_R4, 1.25},
        {u"1.23456789", all, S_OK, VT_R8, 1.23456789},
        {u"1e300", all, S_OK, VT_R8, 1e300},
        {u"&HFF", all, S_OK, VT_UI1, 255},
        {u"12", VTBIT_I4, S_OK, VT_I4, 12},
        {u"12.5", VTBIT_I4, S_OK, VT_I4, 12},  // half to even
        {u"13.5", VTBIT_I4, S_OK, VT_I4, 14},
        {u"-2.5", VTBIT_I2, S_OK, VT_I2, -2},
        {u"3000000000", VTBIT_I4, DISP_E_OVERFLOW, VT_EMPTY, 0},
        {u"-1", VTBIT_UI4, DISP_E_OVERFLOW, VT_EMPTY, 0},
        {u"-9223372036854775809", VTBIT_I8, DISP_E_OVERFLOW, VT_EMPTY, 0},  // a double would give the lowest
        {u"2.5", VTBIT_R8, S_OK, VT_R8, 2.5},
        {u"2.5", VTBIT_CY, S_OK, VT_CY, 2.5},
        {u"922337203685477.5807", VTBIT_CY, S_OK, VT_CY, 922337203685477.5807},
        {u"922337203685477.5808", VTBIT_CY, DISP_E_OVERFLOW, VT_EMPTY, 0},
        {u"1e300", VTBIT_R4, DISP_E_OVERFLOW, VT_EMPTY, 0},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.text);
        ASSERT_EQ(p.hr, S_OK);
        BYTE digits[32] = {};
        // Undoes the character offset added by Parse. It also works above nine: an F is stored as
        // '0' + 15 and comes back as 15.
        for (size_t i = 0; i < p.digits.size(); ++i) digits[i] = BYTE(p.digits[i] - '0');
        VARIANT v;
        VariantInit(&v);
        EXPECT_EQ(VarNumFromParseNum(&p.np, digits, c.types, &v), c.hr);
        // A refused number has no value to compare.
        if (FAILED(c.hr)) continue;
        EXPECT_EQ(v.vt, c.vt);
        VARIANT real;
        VariantInit(&real);
        // Converting to VT_R8 lets one comparison serve all the result types; the type itself was
        // checked just before.
        ASSERT_EQ(VariantChangeType(&real, &v, 0, VT_R8), S_OK);
        EXPECT_DOUBLE_EQ(real.dblVal, c.value);
        VariantClear(&v);
    }
}

}  // namespace
