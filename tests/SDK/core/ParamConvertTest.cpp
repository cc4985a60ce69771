// The text conversions of parameter members: display texts by type, format,
// step precision and unit; texts back to values; DECIMAL texts; and the
// truncation of physical values to whole steps.
#include <gtest/gtest.h>

#include "SDK/core/QelDecimalText.h"
#include "SDK/core/QelParamConvert.h"
#include "SDK/core/QelParamDescriptors.h"
#include "SDK/core/QelUnitSteps.h"
#include "platform/atl/ComBSTR.h"
#include "platform/base/CodePage.h"

namespace {

namespace F = QelParamFlags;

// A range member over `type` as the SDK's descriptors build it.
QelParamTextForm RangeForm(VARTYPE type, const CComVariant& step, const char* format = nullptr,
                           const char16_t* unit = u"") {
    // A step is always present. Without a format it decides the number of decimals shown: 0.5 with
    // a step of 0.05 gives "0.50".
    QelParamTextForm form;
    form.valueType = type;
    form.flags = F::LimitRange | F::TypeFixed;
    form.scale = 1.0;
    form.hasStep = true;
    form.step = step;
    form.format = format != nullptr ? format : "";
    form.unit = unit;
    return form;
}

// A scale of 0 means no scaling at all, which differs from a scale of 1: "12" parses to a VT_I1
// under the default, while "7" with scale 1.0 becomes a double.
QelParamTextForm FreeForm(double scale = 0.0) {
    QelParamTextForm form;
    form.valueType = VT_EMPTY;
    form.scale = scale;
    return form;
}

// The text is copied to a std::string before the BSTR is freed. A null BSTR counts as empty text,
// and SysFreeString accepts it.
std::string Text(const QelParamTextForm& form, const VARIANT& value) {
    BSTR text = nullptr;
    EXPECT_EQ(QelValueToText(form, value, &text), S_OK);
    std::string result = qm::ToUtf8(text != nullptr ? text : u"");
    SysFreeString(text);
    return result;
}

// Writes the raw 64 bits, and the member that belongs to vt reads its share of the low bytes:
// 0xFFFE as VT_I2 is -2. CComVariant clears itself on destruction, so pointer-like types may only
// be given 0 here.
CComVariant Typed(VARTYPE vt, LONGLONG bits) {
    CComVariant v;
    v.vt = vt;
    v.llVal = bits;
    return v;
}

// The value is the 96-bit whole number divided by 10 to the power of scale, and high counts units
// of 2^64. Decimal(125, 2, true) is -1.25.
DECIMAL Decimal(ULONGLONG magnitude, BYTE scale, bool negative, ULONG high = 0) {
    DECIMAL d{};
    d.Lo64 = magnitude;
    d.Hi32 = high;
    d.scale = scale;
    d.sign = negative ? DECIMAL_NEG : 0;
    return d;
}

TEST(ParamConvert, ValuesShowWithTheirFormatStepPrecisionAndUnit) {
    struct Case {
        QelParamTextForm form;
        CComVariant value;
        const char* text;
    };
    // Without a format, the decimals in the fractional step rows are the whole part of
    // -log10(step) plus one: 0.5 gives 1, 0.05 and 0.1 give 2, 0.01 gives 3 and 0.001 gives 4. A
    // step of 10 gives none, and a step of 0 falls back to six. VT_CY holds ten-thousandths, so
    // 12345 shows as 1.2345 padded to six decimals.
    const Case cases[] = {
        {RangeForm(VT_I4, CComVariant(1), "%.0lf"), CComVariant(123), "123"},
        {RangeForm(VT_I4, CComVariant(1), "%.0lf", u"mm"), CComVariant(380000), "380000 mm"},
        {RangeForm(VT_R8, CComVariant(0.05)), CComVariant(0.5), "0.50"},
        {RangeForm(VT_R8, CComVariant(0.1)), CComVariant(12.0), "12.00"},
        {RangeForm(VT_R8, CComVariant(0.01)), CComVariant(1.5), "1.500"},
        {RangeForm(VT_R8, CComVariant(0.001)), CComVariant(-0.719), "-0.7190"},
        {RangeForm(VT_R8, CComVariant(10.0)), CComVariant(120.0), "120"},
        {RangeForm(VT_R8, CComVariant(-0.5)), CComVariant(2.0), "2.0"},  // a negative step counts by its size
        {RangeForm(VT_R8, CComVariant(0.0)), CComVariant(2.0), "2.000000"},
        {RangeForm(VT_I4, CComVariant(10)), CComVariant(40), "40"},
        {FreeForm(), CComVariant(-7), "-7"},
        {FreeForm(), Typed(VT_I2, 0xFFFE), "-2"},
        {FreeForm(), CComVariant(1.5f), "1.500000"},
        {FreeForm(), Typed(VT_CY, 12345), "$ 1.234500"},
        {FreeForm(), CComVariant(u"as it is"), "as it is"},
        {FreeForm(), Typed(VT_BOOL, -1), "True"},
        {FreeForm(), Typed(VT_BOOL, 1), "True"},
        {FreeForm(), Typed(VT_BOOL, 0), "False"},
        {FreeForm(), Typed(VT_I1, 'A'), "A"},
        {FreeForm(), Typed(VT_UI1, 200), "200"},
        {FreeForm(), Typed(VT_UI2, 65535), "65535"},
        {FreeForm(), Typed(VT_UI4, 4000000000LL), "4000000000"},
        {FreeForm(), Typed(VT_I8, -5000000000LL), "-5000000000"},
        {FreeForm(), Typed(VT_UI8, -1), "18446744073709551615"},
        {FreeForm(), Typed(VT_INT, 9), "9"},
        {FreeForm(), Typed(VT_UINT, 9), "9"},
        {FreeForm(), Typed(VT_RECORD, 0), "Record"},
        {FreeForm(), Typed(VT_ARRAY, 0), "SafeArray pointer"},
        {FreeForm(), Typed(VARTYPE(VT_ARRAY | VT_I4), 0), ""},
        {FreeForm(), Typed(VT_EMPTY, 0), ""},
        {FreeForm(), Typed(VT_DATE, 0) , "12/30/1899"},
        // Scaled: integers become doubles value * scale + offset.
        {[] {
             // Raw 7 becomes 7 * 0.5 + 1.0 = 4.5, which the format shows as "4.50".
             QelParamTextForm f = FreeForm(0.5);
             f.offset = 1.0;
             f.format = "%.2lf";
             return f;
         }(),
         CComVariant(7), "4.50"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.form, c.value), c.text) << c.text;

    // VT_DISPATCH and VT_UNKNOWN name the kind of pointer; VT_ERROR the code.
    CComVariant pointer;
    pointer.vt = VT_DISPATCH;
    EXPECT_EQ(Text(FreeForm(), pointer), "Dispatch pointer");
    pointer.vt = VT_UNKNOWN;
    EXPECT_EQ(Text(FreeForm(), pointer), "IUnknown pointer");
    // Reset before the destructor runs, which would otherwise call Release through a pointer that
    // was never set.
    pointer.vt = VT_EMPTY;
    // A code the system has no text for, and one it has.
    EXPECT_EQ(Text(FreeForm(), Typed(VT_ERROR, 0x12345678)), "unkown error\n");
    // The system's message brings its own line end, \r\n, and it is kept, whereas the fallback
    // text above ends in \n alone.
    EXPECT_EQ(Text(FreeForm(), Typed(VT_ERROR, ERROR_FILE_NOT_FOUND)),
              "Error 2: The system cannot find the file specified.\r\n");

    EXPECT_EQ(QelValueToText(FreeForm(), CComVariant(1), nullptr), E_POINTER);
}

TEST(ParamConvert, DecimalsShowWithoutALeadingZero) {
    struct Case {
        DECIMAL value;
        const char* text;
    };
    // Zeros are filled in after the point but not before it: 5 with scale 2 is ".05". Trailing
    // zeros stay, so 100 with scale 2 is "1.00". The last three rows exceed 32 bits and need
    // carries between the three 32-bit parts.
    const Case cases[] = {
        {Decimal(5, 1, false), ".5"},
        {Decimal(5, 2, false), ".05"},
        {Decimal(125, 2, true), "-1.25"},
        {Decimal(0, 0, false), "0"},
        {Decimal(123456789, 0, false), "123456789"},
        {Decimal(100, 2, false), "1.00"},
        {Decimal(0x100000000ULL, 0, false), "4294967296"},                 // the middle part carried in
        {Decimal(0xFFFFFFFFFFFFFFFFULL, 0, false), "18446744073709551615"},  // middle + low with carries
        {Decimal(0, 0, false, 1), "18446744073709551616"},                 // the high part
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QelDecimalToText(c.value), c.text);
        CComVariant v;
        // The order matters: a DECIMAL overlays the whole VARIANT, including vt, so storing it
        // after the type would overwrite VT_DECIMAL.
        v.decVal = c.value;
        v.vt = VT_DECIMAL;
        EXPECT_EQ(Text(FreeForm(), v), c.text);
    }
}

TEST(ParamConvert, TextsParseBackToValues) {
    struct Case {
        QelParamTextForm form;
        const char16_t* text;
        HRESULT result;
        CComVariant value;
    };
    // In the range rows the member's type is fixed, so text that is no number is a mismatch and
    // one too large for it an overflow. Leading spaces, thousands commas, the unit and what
    // follows it are dropped: " 1,234mm and more" gives 1234. A free form picks the type from the
    // text: 300 no longer fits VT_I1 and becomes VT_I2, 0.5 is exact as a float, and 0.123456789
    // needs a double.
    const Case cases[] = {
        {RangeForm(VT_I4, CComVariant(1), "%.0lf"), u"123", S_OK, CComVariant(123)},
        {RangeForm(VT_I4, CComVariant(1), "%.0lf", u"mm"), u"123 mm", S_OK, CComVariant(123)},
        {RangeForm(VT_I4, CComVariant(1), "%.0lf", u"mm"), u" 1,234mm and more", S_OK, CComVariant(1234)},
        {RangeForm(VT_I4, CComVariant(1)), u"12.5", S_OK, CComVariant(12)},  // half to even
        {RangeForm(VT_I4, CComVariant(1)), u"-3e2", S_OK, CComVariant(-300)},
        {RangeForm(VT_R8, CComVariant(0.1)), u"12.05", S_OK, CComVariant(12.05)},
        {RangeForm(VT_I4, CComVariant(1)), u"abc", DISP_E_TYPEMISMATCH, CComVariant()},
        {RangeForm(VT_I4, CComVariant(1)), u"", DISP_E_TYPEMISMATCH, CComVariant()},
        {RangeForm(VT_I4, CComVariant(1)), u"99999999999", DISP_E_OVERFLOW, CComVariant()},
        {FreeForm(), u"abc", S_OK, CComVariant(u"abc")},  // a free type keeps the text
        {FreeForm(), u"12", S_OK, Typed(VT_I1, 12)},      // the smallest type that holds it
        {FreeForm(), u"300", S_OK, Typed(VT_I2, 300)},
        {FreeForm(), u"-300", S_OK, Typed(VT_I2, -300)},
        {FreeForm(), u"(5)", S_OK, Typed(VT_I1, -5)},
        {FreeForm(), u"&HFF", S_OK, Typed(VT_UI1, 255)},
        {FreeForm(), u"0.5", S_OK, CComVariant(0.5f)},
        {FreeForm(), u"0.123456789", S_OK, CComVariant(0.123456789)},
        {FreeForm(1.0), u"7", S_OK, CComVariant(7.0)},  // scaled: a double
        {[] {
             // The inverse of the display scaling: (4.5 - 1.0) / 0.5 = 7, then converted to VT_I4.
             QelParamTextForm f = RangeForm(VT_I4, CComVariant(1));
             f.scale = 0.5;
             f.offset = 1.0;
             return f;
         }(),
         u"4.5", S_OK, CComVariant(7)},  // display back to raw, then the member's type
    };
    for (const Case& c : cases) {
        CComBSTR text(c.text);
        CComVariant value;
        EXPECT_EQ(QelTextToValue(c.form, text, &value), c.result) << qm::ToUtf8(c.text);
        // A failed parse is judged by its code alone; the value is not looked at.
        if (FAILED(c.result)) continue;
        // The type is checked by itself because choosing it is half of the result. Doubles are
        // then compared with a tolerance, as parsing and scaling may round.
        EXPECT_EQ(value.vt, c.value.vt) << qm::ToUtf8(c.text);
        if (value.vt == VT_R8)
            EXPECT_NEAR(value.dblVal, c.value.dblVal, 1e-12);
        else
            EXPECT_TRUE(value == c.value) << qm::ToUtf8(c.text);
    }
}

TEST(ParamConvert, TypeChangesAndAllowedParseTypes) {
    CComVariant v;
    // VT_INT is set by hand so that the conversion starts from that type and not from VT_I4.
    v.vt = VT_INT;
    v.intVal = 5;
    EXPECT_EQ(QelChangeToType(&v, VT_R8), S_OK);
    EXPECT_EQ(v.dblVal, 5.0);
    CComVariant text(u"x");
    EXPECT_EQ(QelChangeToType(&text, VT_I4), DISP_E_TYPEMISMATCH);

    // The mask has one bit for each variant type, at the position of its VARTYPE number. With true
    // only one type is allowed, and VT_INT and VT_UINT are replaced by VT_I4 and VT_UI4, the fixed
    // types of the same size.
    EXPECT_EQ(QelAllowedParseTypes(VT_R8, false), 0x3F407Cu);
    EXPECT_EQ(QelAllowedParseTypes(VT_R8, true), 1u << VT_R8);
    EXPECT_EQ(QelAllowedParseTypes(VT_INT, true), 1u << VT_I4);
    EXPECT_EQ(QelAllowedParseTypes(VT_UINT, true), 1u << VT_UI4);
}

TEST(ParamConvert, PhysicalValuesTruncateToWholeSteps) {
    struct Case {
        double units, perUnit;
        LONG range, reading;
    };
    // The range result is not a plain truncated product: 0.29 * 10 = 2.9 gives 3 and -719 gives
    // -718, while 11.5 stays 11, so a little is added before cutting toward zero. A reading is
    // lifted further, by 0.05 units: 50 steps at 1000 per unit (-718 to -668) and 1 step at 20 per
    // unit (19000 to 19001). Products too large for a LONG stop at 2147483647, and not-a-number
    // gives 0.
    const Case cases[] = {
        {1.0, 10.0, 10, 10},       {12.0, 10.0, 120, 120},    {0.1, 10.0, 1, 1},
        {1.15, 10.0, 11, 12},      {0.29, 10.0, 3, 3},        {-0.719, 1000.0, -718, -668},
        {950.0, 20.0, 19000, 19001}, {1e12, 10.0, 2147483647, 2147483647}, {std::nan(""), 10.0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QelRangeSteps(c.units, c.perUnit), c.range) << c.units;
        EXPECT_EQ(QelReadingSteps(c.units, c.perUnit), c.reading) << c.units;
    }
}

}  // namespace
