/*
 * Runs VariantChangeType over tables of conversions and compares the HRESULT and the resulting
 * value with what each row expects. Source and expected values are built by small functions that
 * go through Make and return a Var, which clears its VARIANT when it goes out of scope. Same
 * decides whether two results match and Show prints one for a failure message. The later tests
 * take values to text and back, take DECIMAL results apart field by field, and convert in place,
 * through a reference and into a target that must survive a failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/com/Com.h"

namespace {

// A VARIANT owning its value, for the table.
struct Var {
    // Public so that a test can hand &x.v straight to the API; whatever the call leaves there is
    // cleared by the destructor.
    VARIANT v;
    Var() { VariantInit(&v); }
    // A copy gets its own BSTR, so two destructors never free the same string. VariantInit has to
    // come first because VariantCopy clears its destination, and an uninitialised vt would make it
    // release garbage.
    Var(const Var& other) {
        VariantInit(&v);
        VariantCopy(&v, &other.v);
    }
    // Frees the string of a VT_BSTR and does nothing harmful for plain numbers or an empty value.
    ~Var() { VariantClear(&v); }
};

// Starts from a zeroed VARIANT, sets the type and lets fill write the one matching member. The
// bytes fill does not touch stay zero, and Same depends on that: I2(5) writes two bytes, yet Same
// compares all eight of llVal.
template <class F>
Var Make(VARTYPE vt, F&& fill) {
    Var x;
    x.v.vt = vt;
    fill(x.v);
    return x;
}
// The same value as the {} that failing rows put in their expected column.
Var Empty() { return Var(); }
// VT_NULL carries no payload, so there is nothing to fill in.
Var Null() { return Make(VT_NULL, [](VARIANT&) {}); }
Var I1(int8_t n) { return Make(VT_I1, [&](VARIANT& v) { v.cVal = CHAR(n); }); }
Var I2(SHORT n) { return Make(VT_I2, [&](VARIANT& v) { v.iVal = n; }); }
Var I4(LONG n) { return Make(VT_I4, [&](VARIANT& v) { v.lVal = n; }); }
Var Int(INT n) { return Make(VT_INT, [&](VARIANT& v) { v.intVal = n; }); }
Var I8(LONGLONG n) { return Make(VT_I8, [&](VARIANT& v) { v.llVal = n; }); }
Var UI1(BYTE n) { return Make(VT_UI1, [&](VARIANT& v) { v.bVal = n; }); }
Var UI2(USHORT n) { return Make(VT_UI2, [&](VARIANT& v) { v.uiVal = n; }); }
Var UI4(ULONG n) { return Make(VT_UI4, [&](VARIANT& v) { v.ulVal = n; }); }
Var UI8(ULONGLONG n) { return Make(VT_UI8, [&](VARIANT& v) { v.ullVal = n; }); }
Var R4(float n) { return Make(VT_R4, [&](VARIANT& v) { v.fltVal = n; }); }
Var R8(double n) { return Make(VT_R8, [&](VARIANT& v) { v.dblVal = n; }); }
Var Date(double n) { return Make(VT_DATE, [&](VARIANT& v) { v.date = n; }); }
// Takes the raw currency integer, which counts ten-thousandths: Cy(25000) is 2.5 and Cy(-1) is
// -0.0001.
Var Cy(LONGLONG scaled) { return Make(VT_CY, [&](VARIANT& v) { v.cyVal.int64 = scaled; }); }
// VARIANT_TRUE is -1, not 1, which is why the table expects Bool(true) to become I4(-1) and
// UI1(255).
Var Bool(bool b) { return Make(VT_BOOL, [&](VARIANT& v) { v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE; }); }
Var Err(SCODE s) { return Make(VT_ERROR, [&](VARIANT& v) { v.scode = s; }); }
// For nullptr SysAllocString returns null, giving a VT_BSTR with no string at all; the table tests
// that separately from an empty text.
Var Str(const char16_t* s) { return Make(VT_BSTR, [&](VARIANT& v) { v.bstrVal = SysAllocString(s); }); }

// Only for failure messages. Texts are narrowed unit by unit, which is enough for the ASCII used
// here. Other types print the raw eight bytes as an integer, so R8(2.0) shows as
// 4611686018427387904 and not as 2.
std::string Show(const VARIANT& v) {
    if (v.vt == VT_BSTR) {
        std::u16string s(v.bstrVal ? v.bstrVal : u"");
        return "BSTR \"" + std::string(s.begin(), s.end()) + "\"";
    }
    return "vt " + std::to_string(v.vt) + " bits " + std::to_string(v.llVal);
}

// Strict comparison: the types must be equal and the payload must match bit for bit. A double zero
// with the wrong sign therefore fails, and so does a narrow result with stray bytes above its
// value.
bool Same(const VARIANT& a, const VARIANT& b) {
    if (a.vt != b.vt) return false;
    // A null BSTR counts as equal to an empty one, as COM treats them alike.
    if (a.vt == VT_BSTR) return std::u16string(a.bstrVal ? a.bstrVal : u"") == std::u16string(b.bstrVal ? b.bstrVal : u"");
    return a.llVal == b.llVal;
}

// One row of the conversion table. Member order matters, since the rows are filled in by position.
struct Case {
    // Filled from __LINE__, so that a failure message points at the row and not at the loop that
    // runs it.
    int line;
    Var from;
    VARTYPE to;
    HRESULT hr;
    Var expected;  // when hr succeeds
    // Passed on as the flags argument; rows that leave it out convert with no flags, and only the
    // VARIANT_ALPHABOOL rows set it.
    USHORT flags = 0;
};

// Each row is independent, so new ones can be added anywhere. A row that expects failure gives {}
// as its value, which is not compared.
TEST(VariantChangeType, AutomationConversionTable) {
    // Some rows follow from rounding before the range check. R8(-2147483648.5) ties to the even
    // -2147483648, which fits a LONG, while 2147483647.5 ties to 2147483648, which does not.
    // Cy(35000) is 3.5 and goes to 4. The text 1.00015 is 10001.5 ten-thousandths and goes to the
    // even 10002, but 1.000050001 is just over half and goes up to 10001. The text &HFFFF has four
    // hex digits and is read as a signed 16-bit value, hence -1.
    const Case cases[] = {
        // Reals to integers: half to even, overflow refused.
        {__LINE__, R8(2.5), VT_I4, S_OK, I4(2)},
        {__LINE__, R8(3.5), VT_I4, S_OK, I4(4)},
        {__LINE__, R8(-2.5), VT_I4, S_OK, I4(-2)},
        {__LINE__, R8(-3.5), VT_I4, S_OK, I4(-4)},
        {__LINE__, R8(2.4999), VT_I4, S_OK, I4(2)},
        {__LINE__, R8(2.5001), VT_I4, S_OK, I4(3)},
        {__LINE__, R4(0.5f), VT_I2, S_OK, I2(0)},
        {__LINE__, R8(2147483647.4), VT_I4, S_OK, I4(2147483647)},
        {__LINE__, R8(2147483647.5), VT_I4, DISP_E_OVERFLOW, {}},
        {__LINE__, R8(-2147483648.5), VT_I4, S_OK, I4(-2147483647 - 1)},
        {__LINE__, R8(1e300), VT_I8, DISP_E_OVERFLOW, {}},
        {__LINE__, R8(255.5), VT_UI1, DISP_E_OVERFLOW, {}},
        {__LINE__, R8(-0.4), VT_UI1, S_OK, UI1(0)},
        {__LINE__, R8(1e39), VT_R4, DISP_E_OVERFLOW, {}},
        {__LINE__, Date(1.5), VT_I4, S_OK, I4(2)},
        {__LINE__, Cy(25000), VT_I4, S_OK, I4(2)},
        {__LINE__, Cy(35000), VT_I4, S_OK, I4(4)},
        // Integers between widths and signedness.
        {__LINE__, I4(32767), VT_I2, S_OK, I2(32767)},
        {__LINE__, I4(32768), VT_I2, DISP_E_OVERFLOW, {}},
        {__LINE__, I4(-1), VT_UI4, DISP_E_OVERFLOW, {}},
        {__LINE__, I4(256), VT_UI1, DISP_E_OVERFLOW, {}},
        {__LINE__, UI4(0xFFFFFFFFu), VT_I4, DISP_E_OVERFLOW, {}},
        {__LINE__, UI8(~0ull), VT_I8, DISP_E_OVERFLOW, {}},
        {__LINE__, I8(-129), VT_I1, DISP_E_OVERFLOW, {}},
        {__LINE__, I1(-128), VT_R8, S_OK, R8(-128)},
        {__LINE__, Int(7), VT_I4, S_OK, I4(7)},
        {__LINE__, I4(7), VT_INT, S_OK, Int(7)},
        {__LINE__, UI2(65535), VT_I4, S_OK, I4(65535)},
        {__LINE__, I4(12), VT_CY, S_OK, Cy(120000)},
        {__LINE__, R8(1.23456), VT_CY, S_OK, Cy(12346)},
        // Booleans are -1 and 0; any non-zero number is true.
        {__LINE__, Bool(true), VT_I4, S_OK, I4(-1)},
        {__LINE__, Bool(false), VT_R8, S_OK, R8(0)},
        {__LINE__, Bool(true), VT_UI1, S_OK, UI1(255)},
        {__LINE__, I4(2), VT_BOOL, S_OK, Bool(true)},
        {__LINE__, R8(0.0), VT_BOOL, S_OK, Bool(false)},
        {__LINE__, R8(0.1), VT_BOOL, S_OK, Bool(true)},
        {__LINE__, Bool(true), VT_BSTR, S_OK, Str(u"-1")},
        {__LINE__, Bool(true), VT_BSTR, S_OK, Str(u"True"), VARIANT_ALPHABOOL},
        {__LINE__, Bool(false), VT_BSTR, S_OK, Str(u"False"), VARIANT_ALPHABOOL},
        {__LINE__, Str(u"True"), VT_BOOL, S_OK, Bool(true)},
        {__LINE__, Str(u" false "), VT_BOOL, S_OK, Bool(false)},
        {__LINE__, Str(u"-1"), VT_BOOL, S_OK, Bool(true)},
        {__LINE__, Str(u"0"), VT_BOOL, S_OK, Bool(false)},
        {__LINE__, Str(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        // Texts to numbers (invariant form) and what does not parse.
        {__LINE__, Str(u"12"), VT_I4, S_OK, I4(12)},
        {__LINE__, Str(u"  -42 "), VT_I4, S_OK, I4(-42)},
        {__LINE__, Str(u"+7"), VT_I2, S_OK, I2(7)},
        {__LINE__, Str(u"1,234,567"), VT_I4, S_OK, I4(1234567)},
        {__LINE__, Str(u"2.5"), VT_I4, S_OK, I4(2)},
        {__LINE__, Str(u"1.5e3"), VT_R8, S_OK, R8(1500)},
        {__LINE__, Str(u".25"), VT_R8, S_OK, R8(0.25)},
        {__LINE__, Str(u"&HFF"), VT_I4, S_OK, I4(255)},
        {__LINE__, Str(u"&HFFFF"), VT_I4, S_OK, I4(-1)},
        {__LINE__, Str(u"&O17"), VT_I4, S_OK, I4(15)},
        {__LINE__, Str(u"2147483648"), VT_I4, DISP_E_OVERFLOW, {}},
        {__LINE__, Str(u"99999999999999999999999"), VT_I8, DISP_E_OVERFLOW, {}},
        {__LINE__, Str(u"1e999"), VT_R8, DISP_E_OVERFLOW, {}},
        {__LINE__, Str(u"-5"), VT_UI4, DISP_E_OVERFLOW, {}},
        {__LINE__, Str(u""), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {__LINE__, Str(nullptr), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {__LINE__, Str(u"abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {__LINE__, Str(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {__LINE__, Str(u"1.2.3"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {__LINE__, Str(u"1e"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {__LINE__, Str(u"-"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {__LINE__, Str(u"&H"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {__LINE__, Str(u"&HG"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {__LINE__, Str(u"1.5"), VT_CY, S_OK, Cy(15000)},
        // Currency texts are read on their digits: the ends of the range, and
        // half a ten-thousandth to even.
        {__LINE__, Str(u"922337203685477.5807"), VT_CY, S_OK, Cy(INT64_MAX)},
        {__LINE__, Str(u"-922337203685477.5808"), VT_CY, S_OK, Cy(INT64_MIN)},
        {__LINE__, Str(u"922337203685477.5808"), VT_CY, DISP_E_OVERFLOW, {}},
        {__LINE__, Str(u" 9.223372036854775807E14 "), VT_CY, S_OK, Cy(INT64_MAX)},
        {__LINE__, Str(u"1,234.00005"), VT_CY, S_OK, Cy(12340000)},
        {__LINE__, Str(u"1.00015"), VT_CY, S_OK, Cy(10002)},
        {__LINE__, Str(u"1.000050001"), VT_CY, S_OK, Cy(10001)},
        {__LINE__, Str(u"-0.00005"), VT_CY, S_OK, Cy(0)},
        {__LINE__, Str(u"1e-30"), VT_CY, S_OK, Cy(0)},
        {__LINE__, Str(u"1e999"), VT_CY, DISP_E_OVERFLOW, {}},
        {__LINE__, Str(u"1.5x"), VT_CY, DISP_E_TYPEMISMATCH, {}},
        // So are long integers: the ends of their ranges and past them.
        {__LINE__, Str(u"18446744073709551615"), VT_UI8, S_OK, UI8(UINT64_MAX)},
        {__LINE__, Str(u" 18,446,744,073,709,551,614 "), VT_UI8, S_OK, UI8(UINT64_MAX - 1)},
        {__LINE__, Str(u"1.8446744073709551615E19"), VT_UI8, S_OK, UI8(UINT64_MAX)},
        {__LINE__, Str(u"18446744073709551616"), VT_UI8, DISP_E_OVERFLOW, {}},
        {__LINE__, Str(u"18446744073709551615"), VT_I8, DISP_E_OVERFLOW, {}},
        {__LINE__, Str(u"9223372036854775807.0"), VT_I8, S_OK, I8(INT64_MAX)},
        {__LINE__, Str(u"9223372036854775808"), VT_I8, DISP_E_OVERFLOW, {}},
        {__LINE__, Str(u"-9223372036854775808"), VT_I8, S_OK, I8(INT64_MIN)},
        {__LINE__, Str(u"-9.223372036854775808e18"), VT_I8, S_OK, I8(INT64_MIN)},
        {__LINE__, Str(u"-9223372036854775809"), VT_I8, DISP_E_OVERFLOW, {}},
        {__LINE__, Str(u"-1"), VT_UI8, DISP_E_OVERFLOW, {}},
        {__LINE__, Str(u"2.5"), VT_UI8, S_OK, UI8(2)},
        // Numbers to texts.
        {__LINE__, I4(-42), VT_BSTR, S_OK, Str(u"-42")},
        {__LINE__, UI8(18446744073709551615ull), VT_BSTR, S_OK, Str(u"18446744073709551615")},
        {__LINE__, R8(1.5), VT_BSTR, S_OK, Str(u"1.5")},
        {__LINE__, R8(0.1), VT_BSTR, S_OK, Str(u"0.1")},
        {__LINE__, R8(100), VT_BSTR, S_OK, Str(u"100")},
        {__LINE__, R8(-0.0), VT_BSTR, S_OK, Str(u"0")},
        {__LINE__, R8(1e20), VT_BSTR, S_OK, Str(u"1E+20")},
        {__LINE__, R8(1.0 / 3), VT_BSTR, S_OK, Str(u"0.333333333333333")},
        {__LINE__, R4(0.1f), VT_BSTR, S_OK, Str(u"0.1")},
        {__LINE__, Cy(15000), VT_BSTR, S_OK, Str(u"1.5")},
        {__LINE__, Cy(-1), VT_BSTR, S_OK, Str(u"-0.0001")},
        {__LINE__, Date(46005.5), VT_BSTR, S_OK, Str(u"12/14/2025 12:00:00")},
        {__LINE__, Date(2), VT_BSTR, S_OK, Str(u"01/01/1900")},
        {__LINE__, Date(std::nan("")), VT_BSTR, DISP_E_OVERFLOW, {}},
        {__LINE__, Date(HUGE_VAL), VT_BSTR, DISP_E_OVERFLOW, {}},
        {__LINE__, Date(1e300), VT_BSTR, DISP_E_OVERFLOW, {}},
        {__LINE__, Date(-657435.0), VT_BSTR, DISP_E_OVERFLOW, {}},
        {__LINE__, Date(2958466.0), VT_BSTR, DISP_E_OVERFLOW, {}},
        {__LINE__, Str(u"12/14/2025 12:00:00"), VT_DATE, S_OK, Date(46005.5)},
        {__LINE__, Str(u"02/30/2025"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        // Empty, null and error values.
        {__LINE__, Empty(), VT_I4, S_OK, I4(0)},
        {__LINE__, Empty(), VT_BSTR, S_OK, Str(u"")},
        {__LINE__, Empty(), VT_BOOL, S_OK, Bool(false)},
        {__LINE__, Null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {__LINE__, Null(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {__LINE__, Err(E_FAIL), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {__LINE__, I4(1), VT_ERROR, DISP_E_TYPEMISMATCH, {}},
        {__LINE__, I4(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
        {__LINE__, I4(5), VT_I4, S_OK, I4(5)},
        {__LINE__, I4(5), VT_RECORD, DISP_E_BADVARTYPE, {}},
    };
    for (const Case& c : cases) {
        // A new target for each row, so it is known to be VT_EMPTY before the call; the check
        // after a failure relies on it.
        Var out;
        HRESULT hr = VariantChangeType(&out.v, &c.from.v, c.flags, c.to);
        // EXPECT and not ASSERT, so one wrong row does not hide the results of those after it.
        EXPECT_EQ(hr, c.hr) << "row at line " << c.line;
        // Both codes must be successes: if only one is, either the row has no expected value or
        // out was never filled, and the HRESULT check has already reported the mismatch.
        if (SUCCEEDED(c.hr) && SUCCEEDED(hr)) {
            EXPECT_TRUE(Same(out.v, c.expected.v)) << "row at line " << c.line << ": " << Show(out.v);
        }
        // Tests the code actually returned, so a row that fails unexpectedly is checked for an
        // untouched target too.
        if (FAILED(hr)) {
            EXPECT_EQ(out.v.vt, VT_EMPTY) << "a failed conversion leaves the target as it was";
        }
    }
}

// A currency's or a 64-bit integer's text reads back as the same value, to
// its last digit: the ends of the ranges and their neighbours.
TEST(VariantChangeType, CurrencyAndLongIntegersReadBackFromTheirOwnText) {
    // Most of these need more than the 53 bits a double holds, so a conversion passing through one
    // would be caught: INT64_MAX - 1 would come back as 2 to the 63rd. The unsigned values around
    // 1ull << 63 sit where a signed reading would turn negative.
    const Var values[] = {
        Cy(INT64_MAX), Cy(INT64_MIN), Cy(INT64_MAX - 1), Cy(INT64_MIN + 1), Cy(1234567890123456789), Cy(-10001),
        Cy(-1), Cy(0), Cy(5),
        I8(INT64_MAX), I8(INT64_MAX - 1), I8(INT64_MIN), I8(INT64_MIN + 1), I8(0),
        UI8(UINT64_MAX), UI8(UINT64_MAX - 1), UI8(1ull << 63), UI8((1ull << 63) - 1), UI8((1ull << 63) + 1),
        UI8(0),
    };
    for (const Var& value : values) {
        Var text;
        // ASSERT, because the way back needs this text.
        ASSERT_EQ(VariantChangeType(&text.v, &value.v, 0, VT_BSTR), S_OK) << Show(value.v);
        Var back;
        // Converts to the type the value started with, so Same can compare type and payload
        // directly.
        ASSERT_EQ(VariantChangeType(&back.v, &text.v, 0, value.v.vt), S_OK) << Show(text.v);
        EXPECT_TRUE(Same(back.v, value.v)) << Show(text.v) << " read back as " << Show(back.v);
    }
}

// Into a DECIMAL: integers exactly, currency with its four places, reals by
// their significant digits; what no DECIMAL holds overflows. And back.
TEST(VariantChangeType, ToDecimal) {
    // The expected parts of a DECIMAL. Its value is (hi * 2^64 + lo) / 10^scale, with the sign
    // held apart from the magnitude. Rows that expect an error fill the parts with zeros, which
    // are not looked at.
    struct DecimalCase {
        int line;
        Var from;
        HRESULT hr;
        ULONGLONG lo;
        ULONG hi;
        int scale;
        bool negative;
    };
    // R8(-2.5) is 25 with scale 1 and the negative flag. R8(1e20) exceeds 64 bits: 5 * 2^64 is
    // 92233720368547758080, and the remaining 7766279631452241920 is lo. The scale stops at 28, so
    // 1.5e-28 rounds to 2 at scale 28 and 1e-30 becomes 0. The magnitude has 96 bits, about 7.9e28
    // at most, so -8e28 overflows.
    const DecimalCase cases[] = {
        {__LINE__, I4(-5), S_OK, 5, 0, 0, true},
        {__LINE__, I8(INT64_MIN), S_OK, 0x8000000000000000ULL, 0, 0, true},
        {__LINE__, UI8(UINT64_MAX), S_OK, UINT64_MAX, 0, 0, false},
        {__LINE__, Cy(-12345), S_OK, 12345, 0, 4, true},
        {__LINE__, Bool(true), S_OK, 1, 0, 0, true},
        {__LINE__, R8(0.1), S_OK, 1, 0, 1, false},
        {__LINE__, R8(-2.5), S_OK, 25, 0, 1, true},
        {__LINE__, R8(1.0 / 3), S_OK, 333333333333333ULL, 0, 15, false},
        {__LINE__, R8(1e20), S_OK, 7766279631452241920ULL, 5, 0, false},
        {__LINE__, R8(1e-30), S_OK, 0, 0, 0, false},
        {__LINE__, R8(1.5e-28), S_OK, 2, 0, 28, false},
        {__LINE__, R4(0.1f), S_OK, 1, 0, 1, false},
        {__LINE__, Str(u"12.5"), S_OK, 125, 0, 1, false},
        {__LINE__, R8(1e300), DISP_E_OVERFLOW, 0, 0, 0, false},
        {__LINE__, R8(-8e28), DISP_E_OVERFLOW, 0, 0, 0, false},
        {__LINE__, R8(std::nan("")), DISP_E_OVERFLOW, 0, 0, 0, false},
        {__LINE__, R8(HUGE_VAL), DISP_E_OVERFLOW, 0, 0, 0, false},
        {__LINE__, Str(u"abc"), DISP_E_TYPEMISMATCH, 0, 0, 0, false},
    };
    for (const DecimalCase& c : cases) {
        // Adds the row to the message of every check in this pass of the loop.
        SCOPED_TRACE(testing::Message() << "row at line " << c.line);
        Var out;
        // A wrong code ends the test here, as the fields below would mean nothing.
        ASSERT_EQ(VariantChangeType(&out.v, &c.from.v, 0, VT_DECIMAL), c.hr);
        if (FAILED(c.hr)) {
            EXPECT_EQ(out.v.vt, VT_EMPTY);
            continue;
        }
        // decVal overlays the whole VARIANT and its first word is vt, so storing the number must
        // not wipe out the type.
        EXPECT_EQ(out.v.vt, VT_DECIMAL);
        EXPECT_EQ(out.v.decVal.Lo64, c.lo);
        EXPECT_EQ(out.v.decVal.Hi32, c.hi);
        EXPECT_EQ(out.v.decVal.scale, c.scale);
        // The sign field is a flag, DECIMAL_NEG or 0, not a number of either sign.
        EXPECT_EQ(out.v.decVal.sign, c.negative ? DECIMAL_NEG : 0);
    }
    // The way back to a double. -2.5 is exact in binary as well as in decimal, so plain equality
    // is right.
    Var decimal;
    Var half = R8(-2.5);
    ASSERT_EQ(VariantChangeType(&decimal.v, &half.v, 0, VT_DECIMAL), S_OK);
    Var back;
    ASSERT_EQ(VariantChangeType(&back.v, &decimal.v, 0, VT_R8), S_OK);
    EXPECT_EQ(back.v.dblVal, -2.5);
}

TEST(VariantChangeType, InPlaceAndThroughReferences) {
    Var v = Str(u"41");
    // Source and target are the same VARIANT, so the text must be read before its BSTR is released
    // and the number stored over it.
    ASSERT_EQ(VariantChangeType(&v.v, &v.v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.v.vt, VT_I4);
    EXPECT_EQ(v.v.lVal, 41);

    LONG target = 7;
    // A plain VARIANT and not a Var: it only points at target and owns nothing to clear.
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &target;
    Var out;
    // The reference is followed to the LONG behind it, and the text comes from that value.
    ASSERT_EQ(VariantChangeType(&out.v, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(std::u16string(out.v.bstrVal), u"7");

    // Holds a value beforehand, unlike the empty targets of the table, so an early clearing of the
    // target would show.
    Var failed = I4(3);
    Var text = Str(u"x");
    EXPECT_EQ(VariantChangeType(&failed.v, &text.v, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(failed.v.lVal, 3) << "the target keeps its value on failure";
}

}  // namespace
