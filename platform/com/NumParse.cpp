/*
 * Turns number text into a VARIANT in two steps that share a NUMPARSE and a digit array. The first
 * step scans the text once from left to right, storing significant digits and a power of ten. The
 * second tries the allowed integer types on the exact value, then the real types, then currency,
 * and last rounds a fraction to an integer. The digits are kept as values 0 to 15, not characters,
 * and the flags set by the first step carry the sign and any loss of digits to the second.
 */
#include "platform/com/NumParse.h"
#include "platform/com/RoundHalfEven.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// A digit too large for the base gives -1 just like a non-digit, so '8' ends an octal number.
int DigitValue(char16_t c, int base) {
    int d = c >= u'0' && c <= u'9' ? c - u'0'
            : c >= u'a' && c <= u'f' ? c - u'a' + 10
            : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                    : 99;
    return d < base ? d : -1;
}

// Collects digits into the caller's array: leading zeros are skipped, digits
// past the room are dropped and counted as a power of ten.
struct DigitSink {
    BYTE* out;
    int room;
    int count = 0;
    bool inexact = false;

    // Returns how much the power of ten grows (1 for a dropped digit).
    int Add(int d) {
        if (count == 0 && d == 0) return 0;
        if (count < room) {
            out[count++] = BYTE(d);
            return 0;
        }
        // Dropped zeros lose nothing, since the power of ten accounts for them.
        if (d != 0) inexact = true;
        return 1;
    }
};

}  // namespace

HRESULT VarParseNumFromStr(LPCOLESTR text, LCID, ULONG flags, NUMPARSE* np, BYTE* digits) {
    if (text == nullptr || np == nullptr || digits == nullptr) return E_POINTER;
    // cDig is the room on entry and the digit count on return, so it must be read before it is
    // cleared.
    const int room = np->cDig;
    np->dwOutFlags = 0;
    np->cchUsed = 0;
    np->nBaseShift = 0;
    np->nPwr10 = 0;
    np->cDig = 0;
    size_t k = 0;
    // The terminator matches no accepted character, so no loop or look-ahead below reads past it.
    auto at = [&](size_t i) -> char16_t { return text[i]; };
    if (flags & NUMPRS_LEADING_WHITE)
        while (at(k) != 0 && IsBlank(at(k))) {
            ++k;
            np->dwOutFlags |= NUMPRS_LEADING_WHITE;
        }
    bool negative = false, parens = false;
    // At most one sign form is taken: "(-5)" fails because no digit follows the parenthesis.
    if ((flags & NUMPRS_LEADING_PLUS) && at(k) == u'+') {
        ++k;
        np->dwOutFlags |= NUMPRS_LEADING_PLUS;
    } else if ((flags & NUMPRS_LEADING_MINUS) && at(k) == u'-') {
        ++k;
        negative = true;
        np->dwOutFlags |= NUMPRS_LEADING_MINUS;
    } else if ((flags & NUMPRS_PARENS) && at(k) == u'(') {
        ++k;
        parens = true;
    }
    DigitSink sink{digits, room > 0 ? room : 0};
    int power = 0;
    bool any = false;
    if ((flags & NUMPRS_HEX_OCT) && at(k) == u'&' &&
        (at(k + 1) == u'H' || at(k + 1) == u'h' || at(k + 1) == u'O' || at(k + 1) == u'o')) {
        int base = (at(k + 1) == u'H' || at(k + 1) == u'h') ? 16 : 8;
        k += 2;
        np->nBaseShift = base == 16 ? 4 : 3;
        np->dwOutFlags |= NUMPRS_HEX_OCT;
        for (int d; at(k) != 0 && (d = DigitValue(at(k), base)) >= 0; ++k) {
            any = true;
            // nPwr10 counts powers of ten, so a dropped hexadecimal or octal digit could not be
            // made up for.
            if (sink.Add(d) != 0) return DISP_E_OVERFLOW;  // too long for any integer
        }
    } else {
        for (;; ++k) {
            char16_t c = at(k);
            if (c >= u'0' && c <= u'9') {
                any = true;
                power += sink.Add(c - u'0');
            } else if (c == u',' && any && (flags & NUMPRS_THOUSANDS)) {
                // Group sizes are not checked: "1,2,3" reads as 123.
                np->dwOutFlags |= NUMPRS_THOUSANDS;
            } else {
                break;
            }
        }
        if ((flags & NUMPRS_DECIMAL) && at(k) == u'.') {
            np->dwOutFlags |= NUMPRS_DECIMAL;
            for (++k; at(k) >= u'0' && at(k) <= u'9'; ++k) {
                any = true;
                int d = at(k) - u'0';
                // Every stored fraction digit, and every zero before the first significant one,
                // lowers the power: "0.05" stores 5 with power -2. Digits beyond the room leave
                // the power alone: "12.5" with room for two stores 1, 2 with power 0 and is marked
                // inexact.
                if (sink.count == 0 && d == 0) {
                    --power;  // a leading zero after the point
                } else if (sink.count < sink.room) {
                    sink.out[sink.count++] = BYTE(d);
                    --power;
                } else if (d != 0) {
                    sink.inexact = true;
                }
            }
        }
        if (any && (flags & NUMPRS_EXPONENT) && (at(k) == u'e' || at(k) == u'E')) {
            // A second index looks ahead, so an 'e' without digits after it is not consumed:
            // "12em" stops after "12".
            size_t e = k + 1;
            bool expNegative = false;
            if (at(e) == u'+' || at(e) == u'-') expNegative = at(e++) == u'-';
            if (at(e) >= u'0' && at(e) <= u'9') {
                long long exponent = 0;
                // Further digits are still consumed but no longer added once the exponent reaches
                // 100000, which keeps it at 999999 or less and within an int.
                for (; at(e) >= u'0' && at(e) <= u'9'; ++e)
                    if (exponent < 100000) exponent = exponent * 10 + (at(e) - u'0');
                power += int(expNegative ? -exponent : exponent);
                np->dwOutFlags |= NUMPRS_EXPONENT;
                k = e;
            }
        }
    }
    // One digit on either side of the point is enough, so ".5" passes and "." does not.
    if (!any) return DISP_E_TYPEMISMATCH;
    if (parens) {
        // The closing parenthesis must follow the number directly; trailing blanks are only taken
        // after it.
        if (at(k) != u')') return DISP_E_TYPEMISMATCH;
        ++k;
        negative = true;
        np->dwOutFlags |= NUMPRS_PARENS;
    }
    if (flags & NUMPRS_TRAILING_WHITE)
        while (at(k) != 0 && IsBlank(at(k))) {
            ++k;
            np->dwOutFlags |= NUMPRS_TRAILING_WHITE;
        }
    if ((flags & NUMPRS_USE_ALL) && at(k) != 0) return DISP_E_TYPEMISMATCH;
    // "0.00" arrives here with power -2 and no stored digits; zero is reported with power 0.
    if (sink.count == 0) power = 0;  // zero
    np->cDig = sink.count;
    np->nPwr10 = power;
    np->cchUsed = int(k);
    if (negative) np->dwOutFlags |= NUMPRS_NEG;
    if (sink.inexact) np->dwOutFlags |= NUMPRS_INEXACT;
    return S_OK;
}

namespace {

// The value as an exact magnitude when it is a whole number within 64 bits.
bool WholeMagnitude(const NUMPARSE& np, const BYTE* digits, int count, int power, ULONGLONG& out) {
    // The caller has moved trailing zeros into the power, so a negative power means a real
    // fraction.
    if (power < 0) return false;
    // 128 bits leave room for one more multiplication by 16 or 10 before each check, so the
    // product cannot wrap unnoticed.
    unsigned __int128 v = 0;
    const unsigned base = np.nBaseShift ? 1u << np.nBaseShift : 10u;
    for (int i = 0; i < count; ++i) {
        v = v * base + digits[i];
        if (v > std::numeric_limits<ULONGLONG>::max()) return false;
    }
    for (int i = 0; i < power; ++i) {
        v *= 10;
        if (v > std::numeric_limits<ULONGLONG>::max()) return false;
    }
    out = ULONGLONG(v);
    return true;
}

double RealValue(const NUMPARSE& np, const BYTE* digits, int count, int power) {
    if (count == 0) return 0.0;
    if (np.nBaseShift) {
        double v = 0;
        for (int i = 0; i < count; ++i) v = v * double(1u << np.nBaseShift) + digits[i];
        return v;
    }
    // Decimal digits go back through text, as in "15e-1" for 1.5, so the value is rounded once
    // rather than at each multiplication by ten.
    std::string text;
    for (int i = 0; i < count; ++i) text += char('0' + digits[i]);
    text += 'e';
    text += std::to_string(power);
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars leaves v unchanged when out of range, so the sign of the power chooses between
    // infinity and zero.
    if (ec == std::errc::result_out_of_range) v = power > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    (void)p;
    return v;
}

using qm::com::RoundHalfEven;

// The value in units of 1/10000, rounded half to even, when a currency holds
// it. Reckoned on the digits themselves: a double cannot carry the nineteen
// digits of the largest amounts, which would then not read back from their
// own text.
std::optional<LONGLONG> ScaledCurrency(const NUMPARSE& np, const BYTE* digits, int count, int power, bool negative) {
    using Wide = unsigned __int128;
    const Wide limit = Wide(1) << 63;  // the magnitude of the lowest amount; one less for the highest
    const Wide ceiling = limit * 10;    // any magnitude beyond this overflows whatever follows
    Wide magnitude = 0;
    if (np.nBaseShift) {
        for (int i = 0; i < count && magnitude <= ceiling; ++i) magnitude = (magnitude << np.nBaseShift) + digits[i];
        // One whole unit is 10000 currency steps: &H10 becomes 160000. The loop's ceiling keeps
        // this product well within 128 bits.
        magnitude *= 10000;
    } else {
        // Digits before the place of 1/10000 are kept; the first one after
        // it, and whether any other after it is non-zero, round.
        const int kept = count + power + 4;
        // 1.23455 has six digits and power -5, so five are kept, giving 12345. The next digit is 5
        // with nothing beyond it, and 12345 is odd, so the result is 12346, or 1.2346.
        for (int i = 0; i < kept && magnitude <= ceiling; ++i) magnitude = magnitude * 10 + (i < count ? digits[i] : 0);
        const int first = kept >= 0 && kept < count ? digits[kept] : 0;
        // Digits already dropped by the parser count as beyond. A negative kept means the first
        // significant digit lies past the rounding place, as in 0.000009, which becomes 0.
        bool beyond = (np.dwOutFlags & NUMPRS_INEXACT) != 0 || (kept < 0 && count > 0);
        for (int i = std::max(kept + 1, 0); i < count && !beyond; ++i) beyond = digits[i] != 0;
        if (first > 5 || (first == 5 && (beyond || (magnitude & 1)))) ++magnitude;
    }
    if (magnitude > (negative ? limit : limit - 1)) return std::nullopt;
    // Negating in unsigned arithmetic also handles the lowest amount, whose magnitude has no
    // positive LONGLONG.
    return negative ? LONGLONG(Wide(0) - magnitude) : LONGLONG(magnitude);
}

struct IntegerType {
    VARTYPE vt;
    bool isSigned;
    int bits;
};
// The order is the order of preference, narrow before wide and signed before unsigned: with all
// types allowed, 100 becomes VT_I1 and 200 VT_UI1.
constexpr IntegerType kIntegerTypes[] = {{VT_I1, true, 8},   {VT_UI1, false, 8},  {VT_I2, true, 16},
                                         {VT_UI2, false, 16}, {VT_I4, true, 32},   {VT_UI4, false, 32},
                                         {VT_I8, true, 64},   {VT_UI8, false, 64}};

// Stores negative/magnitude in the type when it fits.
bool StoreInteger(const IntegerType& t, bool negative, ULONGLONG magnitude, VARIANT* out) {
    LONGLONG sv = 0;
    ULONGLONG uv = 0;
    if (t.isSigned) {
        // The negative side reaches one further: for 8 bits the limit is 127, or 128 with a minus
        // sign.
        ULONGLONG limit = (1ull << (t.bits - 1)) - (negative ? 0 : 1);
        if (magnitude > limit) return false;
        sv = negative ? LONGLONG(0ull - magnitude) : LONGLONG(magnitude);
    } else {
        if (negative && magnitude != 0) return false;
        // Shifting a 64-bit value by 64 is undefined, so the full width has its own case.
        ULONGLONG limit = t.bits == 64 ? ~0ull : (1ull << t.bits) - 1;
        if (magnitude > limit) return false;
        uv = magnitude;
    }
    // Cleared only once the value is known to fit, so a refused type leaves the result untouched.
    // The VARIANT must already be initialised, as clearing reads its type.
    VariantClear(out);
    out->vt = t.vt;
    switch (t.vt) {
    case VT_I1: out->cVal = CHAR(sv); break;
    case VT_UI1: out->bVal = BYTE(uv); break;
    case VT_I2: out->iVal = SHORT(sv); break;
    case VT_UI2: out->uiVal = USHORT(uv); break;
    case VT_I4: out->lVal = LONG(sv); break;
    case VT_UI4: out->ulVal = ULONG(uv); break;
    case VT_I8: out->llVal = sv; break;
    default: out->ullVal = uv; break;
    }
    return true;
}

}  // namespace

HRESULT VarNumFromParseNum(NUMPARSE* np, BYTE* digits, ULONG vtBits, VARIANT* result) {
    if (np == nullptr || digits == nullptr || result == nullptr) return E_POINTER;
    const bool negative = (np->dwOutFlags & NUMPRS_NEG) != 0;
    int count = np->cDig < 0 ? 0 : np->cDig;
    int power = np->nBaseShift ? 0 : np->nPwr10;
    // "2.0" arrives as 2, 0 with power -1 and becomes 2 with power 0, a whole number. Hexadecimal
    // and octal zeros stay, because the power counts tens.
    while (!np->nBaseShift && count > 0 && digits[count - 1] == 0) {  // trailing zeros into the power
        --count;
        ++power;
    }
    ULONGLONG magnitude = 0;
    // Zero has no digits left here, so its power is ignored and it always counts as whole.
    const bool whole = WholeMagnitude(*np, digits, count, count == 0 ? 0 : power, magnitude);
    if (whole)
        for (const auto& t : kIntegerTypes)
            if ((vtBits & (1u << t.vt)) && StoreInteger(t, negative, magnitude, result)) return S_OK;

    double value = RealValue(*np, digits, count, power);
    if (negative) value = -value;
    // The count excludes trailing zeros, so 1.500 needs only two digits. A number with eight or
    // more goes on to R8 if allowed.
    if ((vtBits & VTBIT_R4) && count <= 7 && std::fabs(value) <= FLT_MAX) {
        VariantClear(result);
        result->vt = VT_R4;
        result->fltVal = float(value);
        return S_OK;
    }
    if ((vtBits & VTBIT_R8) && std::isfinite(value)) {
        VariantClear(result);
        result->vt = VT_R8;
        result->dblVal = value;
        return S_OK;
    }
    // Reached only when neither real type was allowed or able to take the value.
    if (vtBits & VTBIT_CY) {
        if (const std::optional<LONGLONG> scaled = ScaledCurrency(*np, digits, count, power, negative)) {
            VariantClear(result);
            result->vt = VT_CY;
            result->cyVal.int64 = *scaled;
            return S_OK;
        }
    }
    // Only integer types allowed: a fraction rounds half to even. A whole
    // number none of them held has overflowed: through a double, one just
    // past a limit would round back onto it.
    double rounded = RoundHalfEven(std::fabs(value));
    // The bound is 2^64, beyond which the conversion to ULONGLONG would be undefined.
    if (!whole && std::isfinite(rounded) && rounded < 18446744073709551616.0) {
        ULONGLONG m = ULONGLONG(rounded);
        // A fraction such as -0.4 rounds to zero and drops its sign, so unsigned types can hold it
        // too.
        for (const auto& t : kIntegerTypes)
            if ((vtBits & (1u << t.vt)) && StoreInteger(t, value < 0 && m != 0, m, result)) return S_OK;
    }
    return DISP_E_OVERFLOW;
}
