#pragma once
// Parsing a number from text in two steps, as Automation does:
// VarParseNumFromStr reads the text into decimal (or hexadecimal/octal)
// digits with a power of ten, VarNumFromParseNum builds a VARIANT of the
// smallest allowed type that holds it.
//
// The texts read are the invariant English form: blanks around, a leading
// '+' or '-' (or parentheses for a negative number), digits with ','
// thousands separators, a '.' decimal point, an exponent ("e-3"), or "&H" /
// "&O" followed by hexadecimal / octal digits.
#include "platform/com/Variant.h"

struct NUMPARSE {
    INT cDig;        // in: room in the digit array; out: digits written
    ULONG dwInFlags;  // what may occur (NUMPRS_*)
    ULONG dwOutFlags; // what occurred, and NUMPRS_NEG / NUMPRS_INEXACT
    INT cchUsed;     // characters read
    INT nBaseShift;  // 0 decimal, 3 octal, 4 hexadecimal
    INT nPwr10;      // the value is digits * 10^nPwr10
};

inline constexpr ULONG NUMPRS_LEADING_WHITE = 0x0001;
inline constexpr ULONG NUMPRS_TRAILING_WHITE = 0x0002;
inline constexpr ULONG NUMPRS_LEADING_PLUS = 0x0004;
inline constexpr ULONG NUMPRS_TRAILING_PLUS = 0x0008;
inline constexpr ULONG NUMPRS_LEADING_MINUS = 0x0010;
inline constexpr ULONG NUMPRS_TRAILING_MINUS = 0x0020;
inline constexpr ULONG NUMPRS_HEX_OCT = 0x0040;
inline constexpr ULONG NUMPRS_PARENS = 0x0080;
inline constexpr ULONG NUMPRS_DECIMAL = 0x0100;
inline constexpr ULONG NUMPRS_THOUSANDS = 0x0200;
inline constexpr ULONG NUMPRS_CURRENCY = 0x0400;
inline constexpr ULONG NUMPRS_EXPONENT = 0x0800;
inline constexpr ULONG NUMPRS_USE_ALL = 0x1000;
inline constexpr ULONG NUMPRS_STD = 0x1FFF;
inline constexpr ULONG NUMPRS_NEG = 0x10000;
inline constexpr ULONG NUMPRS_INEXACT = 0x20000;

// Result-type bits of VarNumFromParseNum: 1 << VARTYPE.
inline constexpr ULONG VTBIT_I1 = 1u << VT_I1;
inline constexpr ULONG VTBIT_UI1 = 1u << VT_UI1;
inline constexpr ULONG VTBIT_I2 = 1u << VT_I2;
inline constexpr ULONG VTBIT_UI2 = 1u << VT_UI2;
inline constexpr ULONG VTBIT_I4 = 1u << VT_I4;
inline constexpr ULONG VTBIT_UI4 = 1u << VT_UI4;
inline constexpr ULONG VTBIT_I8 = 1u << VT_I8;
inline constexpr ULONG VTBIT_UI8 = 1u << VT_UI8;
inline constexpr ULONG VTBIT_R4 = 1u << VT_R4;
inline constexpr ULONG VTBIT_R8 = 1u << VT_R8;
inline constexpr ULONG VTBIT_CY = 1u << VT_CY;
inline constexpr ULONG VTBIT_DECIMAL = 1u << VT_DECIMAL;

// No number (or, with NUMPRS_USE_ALL, anything left after it):
// DISP_E_TYPEMISMATCH. Digits past cDig are dropped (NUMPRS_INEXACT) and
// counted in nPwr10. The locale is not used.
HRESULT VarParseNumFromStr(LPCOLESTR text, LCID lcid, ULONG flags, NUMPARSE* numprs, BYTE* digits);

// A whole number becomes the first allowed integer type that holds it (I1,
// UI1, I2, UI2, I4, UI4, I8, UI8); any other, or one no allowed integer type
// holds, R4 (up to 7 significant digits), R8, then CY. When only integer
// types are allowed, a fraction is rounded half to even. Nothing holds it:
// DISP_E_OVERFLOW. DECIMAL results are not made.
HRESULT VarNumFromParseNum(NUMPARSE* numprs, BYTE* digits, ULONG vtBits, VARIANT* result);
