// VariantChangeType(Ex): the Automation conversions between the value types.
// Texts are read and written in the invariant English form whatever the
// locale: '.' as decimal point, ',' as optional thousands separator, dates as
// MM/DD/YYYY HH:MM:SS.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/NumParse.h"
#include "platform/com/RoundHalfEven.h"
#include "platform/com/SafeArray.h"

namespace {

// A number on its way between two types.
struct Number {
    // Tells which of i, u and r holds the value. A default Number is a signed 0, which is also
    // what VT_EMPTY converts to.
    enum Kind { Signed, Unsigned, Real, Currency } kind = Signed;
    LONGLONG i = 0;   // Signed; Currency (scaled by 10000)
    ULONGLONG u = 0;  // Unsigned
    double r = 0;     // Real
    // TRUE is held as i = -1; this flag lets ToUnsigned tell it from the number -1, which
    // overflows there.
    bool fromBool = false;
    int digits = 15;  // significant digits a Real carries (7 from VT_R4)

    // Integers beyond 2^53 may be rounded here, so the integer and currency targets read i or u
    // directly where they can.
    double AsReal() const {
        switch (kind) {
        case Signed: return double(i);
        case Unsigned: return double(u);
        case Currency: return double(i) / 10000.0;
        default: return r;
        }
    }
};

using qm::com::RoundHalfEven;

// The number as a signed or unsigned integer within [lo, hi]; false: overflow.
bool ToSigned(const Number& n, LONGLONG lo, LONGLONG hi, LONGLONG& out) {
    switch (n.kind) {
    case Number::Signed:
        if (n.i < lo || n.i > hi) return false;
        out = n.i;
        return true;
    case Number::Unsigned:
        // Compared as unsigned so that values above 2^63 are not mistaken for negative ones. lo
        // needs no test, because callers pass a lo of 0 or less and a positive hi.
        if (n.u > ULONGLONG(hi)) return false;
        out = LONGLONG(n.u);
        return true;
    case Number::Currency: {
        // Whole units, rounded half to even on the four decimals.
        LONGLONG whole = n.i / 10000, rest = n.i % 10000;
        // The remainder takes the sign of the amount. 2.5 is 25000: whole 2 is even and stays 2.
        // 3.5 gives whole 3, odd, and becomes 4; -3.5 gives -3 with rest -5000 and becomes -4.
        if (rest > 5000 || (rest == 5000 && (whole & 1))) ++whole;
        if (rest < -5000 || (rest == -5000 && (whole & 1))) --whole;
        if (whole < lo || whole > hi) return false;
        out = whole;
        return true;
    }
    default: {
        // Rounding comes before the range test, so for VT_I2 32767.4 fits while 32767.5 becomes
        // 32768 and overflows.
        double d = RoundHalfEven(n.r);
        // Written as a negated "inside" test so that NaN, which fails both comparisons, is
        // refused. For VT_I8 double(hi) rounds up to 2^63, which is why the next test exists.
        if (!(d >= double(lo) && d <= double(hi))) return false;
        // 2^63 is representable but out of range for LONGLONG.
        if (d >= 9223372036854775808.0) return false;
        out = LONGLONG(d);
        return true;
    }
    }
}

// The range is 0 to hi. Signed and currency values go through ToSigned with a floor of 0, so -1
// overflows, while a currency of -0.4 rounds to 0 first and fits.
bool ToUnsigned(const Number& n, ULONGLONG hi, ULONGLONG& out) {
    if (n.fromBool) {  // TRUE is all bits set in every width
        out = n.i != 0 ? hi : 0;
        return true;
    }
    switch (n.kind) {
    case Number::Unsigned:
        if (n.u > hi) return false;
        out = n.u;
        return true;
    case Number::Real: {
        double d = RoundHalfEven(n.r);
        // double(UINT64_MAX) rounds up to 2^64, so the last comparison is needed to keep that
        // value away from the cast.
        if (!(d >= 0 && d <= double(hi)) || d >= 18446744073709551616.0) return false;
        out = ULONGLONG(d);
        return true;
    }
    default: {
        LONGLONG s;
        if (!ToSigned(n, 0, std::numeric_limits<LONGLONG>::max(), s)) return false;
        if (ULONGLONG(s) > hi) return false;
        out = ULONGLONG(s);
        return true;
    }
    }
}

// A DECIMAL from a sign, a magnitude below 2^96 and a scale.
DECIMAL MakeDecimal(bool negative, unsigned __int128 magnitude, int scale) {
    DECIMAL d{};
    d.Lo64 = ULONGLONG(magnitude);
    d.Hi32 = ULONG(magnitude >> 64);
    d.scale = BYTE(scale);
    // Zero never carries a sign, so a tiny negative number that rounds away does not turn into a
    // negative zero.
    d.sign = negative && magnitude != 0 ? DECIMAL_NEG : 0;
    return d;
}

// A real number as a DECIMAL of its significant digits, the shortest that
// keep them; false for NaN, the infinities and magnitudes of 2^96 and more.
bool RealToDecimal(double d, int digits, DECIMAL& out) {
    if (!std::isfinite(d)) return false;
    out = MakeDecimal(false, 0, 0);
    if (d == 0) return true;
    char buf[64];
    // One digit stands before the point, so digits - 1 follow it. A VT_R4 of 0.1 is cut to 7
    // digits and becomes exactly 0.1 instead of exposing its binary tail.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific, digits - 1);
    if (ec != std::errc()) return false;
    const std::string text(buf, end);  // "d.ddde+XX"
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    // The exponent is moved to the last kept digit. 1234.5 prints as 1.2345...e+03, leaves "12345"
    // and gives 3 - 4 = -1, so it is stored as 12345 with scale 1.
    int power = std::atoi(text.c_str() + e + 1) - int(mantissa.size() - 1);
    unsigned __int128 magnitude = std::stoull(mantissa);
    const unsigned __int128 limit = static_cast<unsigned __int128>(1) << 96;
    // A DECIMAL has no negative scale, so leftover powers of ten are multiplied in: 1.5e20 is 15
    // with power 19. Testing the limit at each step keeps the 128-bit product from wrapping.
    for (; power > 0; --power) {
        magnitude *= 10;
        if (magnitude >= limit) return false;
    }
    // Beyond 28 decimals the last digits are rounded away.
    for (; power < -28; ++power) magnitude = (magnitude + 5) / 10;
    // After rounding, -power lies between 0 and 28. A magnitude that vanished, as for 1e-40, gets
    // scale 0 and is stored as plain zero.
    out = MakeDecimal(d < 0, magnitude, magnitude == 0 ? 0 : -power);
    return true;
}

HRESULT StoreDecimal(const Number& n, VARIANT& out) {
    DECIMAL d{};
    switch (n.kind) {
    case Number::Signed:
        // Negating in unsigned arithmetic gives the right magnitude for the lowest LONGLONG too,
        // where -n.i would overflow.
        d = MakeDecimal(n.i < 0, n.i < 0 ? ULONGLONG(0) - ULONGLONG(n.i) : ULONGLONG(n.i), 0);
        break;
    case Number::Unsigned: d = MakeDecimal(false, n.u, 0); break;
    // i is already scaled by 10000, so scale 4 states the same value: 1.5 is 15000 with scale 4.
    case Number::Currency:
        d = MakeDecimal(n.i < 0, n.i < 0 ? ULONGLONG(0) - ULONGLONG(n.i) : ULONGLONG(n.i), 4);
        break;
    default:
        // NaN and the infinities have no DECIMAL form and are reported as overflow as well.
        if (!RealToDecimal(n.r, n.digits, d)) return DISP_E_OVERFLOW;
    }
    out.decVal = d;  // the DECIMAL overlays the type word: set it after
    out.vt = VT_DECIMAL;
    return S_OK;
}

// Turns each char into one UTF-16 unit, which is correct for ASCII text such as the formatters
// below build.
std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// Folds the ASCII letters alone, so the result does not depend on the locale. b must be ASCII.
bool EqualsNoCase(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        char16_t c = a[k];
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        char d = b[k];
        if (d >= 'A' && d <= 'Z') d = char(d - 'A' + 'a');
        if (c != char16_t(d)) return false;
    }
    return true;
}

// Returns a view into the caller's text, which must outlive it.
std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    return s;
}

// Blanks, sign, digits with optional thousands separators, decimal point,
// exponent; or &H / &O followed by hexadecimal / octal digits.
std::optional<Number> ParseNumber(std::u16string_view text) {
    std::u16string_view s = Trim(text);
    Number n;
    // A bare "&H" is too short for this branch and is then rejected below for having no digits.
    if (s.size() > 2 && s[0] == u'&' && (s[1] == u'H' || s[1] == u'h' || s[1] == u'O' || s[1] == u'o')) {
        int base = (s[1] == u'H' || s[1] == u'h') ? 16 : 8;
        ULONGLONG v = 0;
        for (char16_t c : s.substr(2)) {
            // 99 marks a character that is no digit. The test against base refuses it, and also
            // refuses 8 and 9 in an octal literal.
            int d = c >= u'0' && c <= u'9' ? c - u'0'
                    : base == 16 && c >= u'a' && c <= u'f' ? c - u'a' + 10
                    : base == 16 && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                          : 99;
            if (d >= base) return std::nullopt;
            // Tested before multiplying, since v * base + d would wrap silently once it passed 64
            // bits.
            if (v > (std::numeric_limits<ULONGLONG>::max() - ULONGLONG(d)) / ULONGLONG(base)) {
                n.kind = Number::Real;  // too long for any integer: overflows wherever it goes
                n.r = std::numeric_limits<double>::infinity();
                return n;
            }
            v = v * ULONGLONG(base) + ULONGLONG(d);
        }
        // Up to 16 bits a hexadecimal literal is a 16-bit pattern, up to 32 a
        // 32-bit one (&HFFFF is -1), as Automation reads them.
        n.kind = Number::Signed;
        // The value decides the width, not the number of digits: &H8000 is -32768, &H10000 is
        // 65536 and &HFFFFFFFF is -1. Octal literals follow the same rule, so &O177777 is -1.
        if (v <= 0xFFFF) n.i = int16_t(uint16_t(v));
        else if (v <= 0xFFFFFFFFull) n.i = int32_t(uint32_t(v));
        else n.i = LONGLONG(v);
        return n;
    }
    // Collects the text without separators in the form std::from_chars reads; k marks how far s
    // has been accepted.
    std::string ascii;
    size_t k = 0;
    if (k < s.size() && (s[k] == u'+' || s[k] == u'-')) ascii += char(s[k++]);
    bool digits = false, fraction = false, exponent = false;
    for (; k < s.size(); ++k) {
        char16_t c = s[k];
        if (c >= u'0' && c <= u'9') {
            ascii += char(c);
            digits = true;
        } else if (c == u',' && digits && !fraction) {
            // Group sizes are not checked, so "1,2,34" reads as 1234. A comma before the first
            // digit ends the loop and the text is refused.
            continue;
        } else {
            break;
        }
    }
    if (k < s.size() && s[k] == u'.') {
        fraction = true;
        ascii += '.';
        for (++k; k < s.size() && s[k] >= u'0' && s[k] <= u'9'; ++k) {
            ascii += char(s[k]);
            digits = true;
        }
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, "." alone does not.
    if (!digits) return std::nullopt;
    if (k < s.size() && (s[k] == u'e' || s[k] == u'E')) {
        exponent = true;
        ascii += 'e';
        ++k;
        if (k < s.size() && (s[k] == u'+' || s[k] == u'-')) ascii += char(s[k++]);
        bool expDigits = false;
        for (; k < s.size() && s[k] >= u'0' && s[k] <= u'9'; ++k) {
            ascii += char(s[k]);
            expDigits = true;
        }
        if (!expDigits) return std::nullopt;
    }
    // Whatever was not consumed, as in "12abc", makes the whole text a mismatch rather than a
    // partial number.
    if (k != s.size()) return std::nullopt;
    const char* first = ascii.data();
    const char* last = ascii.data() + ascii.size();
    // std::from_chars accepts a leading minus but not a plus.
    if (*first == '+') ++first;
    // Text without point or exponent is tried as a 64-bit integer first, which keeps all its
    // digits. If it does not fit, it is read again as a real below.
    if (!fraction && !exponent) {
        LONGLONG v;
        auto [p, ec] = std::from_chars(first, last, v);
        if (ec == std::errc() && p == last) {
            n.kind = Number::Signed;
            n.i = v;
            return n;
        }
    }
    double d;
    auto [p, ec] = std::from_chars(first, last, d);
    if (ec == std::errc::result_out_of_range) {
        d = ascii[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc() || p != last) {
        return std::nullopt;
    }
    n.kind = Number::Real;
    n.r = d;
    return n;
}

// A text as a currency or a 64-bit integer, read on its digits (a double
// cannot carry the nineteen or twenty digits near the ends of their ranges,
// which would then not read back from their own text); a number the target
// does not hold reads as an infinite real, which overflows.
Number ExactNumber(std::u16string_view text, VARTYPE target) {
    // Starts as the failure result, an infinity, and is replaced when both calls below succeed.
    Number n;
    n.kind = Number::Real;
    n.r = std::numeric_limits<double>::infinity();
    // The parser wants null-terminated text, which a view does not promise.
    const std::u16string terminated(text);
    // Holds one byte per digit, and a text cannot contain more digits than characters, so the
    // buffer is large enough.
    std::vector<BYTE> digits(terminated.size() + 1);
    NUMPARSE np{static_cast<INT>(digits.size()), NUMPRS_LEADING_WHITE | NUMPRS_TRAILING_WHITE | NUMPRS_LEADING_PLUS |
                                                      NUMPRS_LEADING_MINUS | NUMPRS_DECIMAL | NUMPRS_THOUSANDS |
                                                      NUMPRS_EXPONENT | NUMPRS_USE_ALL,
                0, 0, 0, 0};
    VARIANT exact;
    VariantInit(&exact);
    if (VarParseNumFromStr(terminated.c_str(), 0, np.dwInFlags, &np, digits.data()) == S_OK &&
        VarNumFromParseNum(&np, digits.data(), 1u << target, &exact) == S_OK) {
        // The mask 1u << target permitted a single result type, so exact.vt is the target.
        // "922337203685477.5807" as VT_CY arrives as 9223372036854775807 with its last digits
        // intact. ToNumber calls this for VT_CY, VT_I8 and VT_UI8, which leaves VT_UI8 for the
        // default.
        switch (exact.vt) {
        case VT_CY: n.kind = Number::Currency; n.i = exact.cyVal.int64; break;
        case VT_I8: n.kind = Number::Signed; n.i = exact.llVal; break;
        default: n.kind = Number::Unsigned; n.u = exact.ullVal; break;
        }
    }
    return n;
}

// Days from the civil date (proleptic Gregorian), 1970-01-01 = 0.
LONGLONG DaysFromCivil(LONGLONG y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the end. 30 December 1899 gives era 4, year of era 299, day of year 304 and day
    // of era 109511, hence 4 * 146097 + 109511 - 719468 = -25569.
    y -= m <= 2;
    // Integer division truncates toward zero; the shift by 399 makes it round down for negative
    // years.
    const LONGLONG era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Months run from March = 0 to February = 11, and (153 * month + 2) / 5 is the number of days
    // before the month: 31 for April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + LONGLONG(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year. -25569 becomes 693899, era 4, day
// of era 109511, year of era 299 and day of year 304, which is month index 9 and day 30: 30
// December 1899.
void CivilFromDays(LONGLONG z, LONGLONG& y, unsigned& m, unsigned& d) {
    z += 719468;
    const LONGLONG era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives the year even on the
    // last day of a leap year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = LONGLONG(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February move back into the following calendar year.
    y += m <= 2;
}

// Day 0 of a DATE, as -25569 days from 1970. Parsing subtracts it and formatting adds it back.
const LONGLONG kDateEpoch = DaysFromCivil(1899, 12, 30);
constexpr double kMinDate = -657434.0;   // 1 January 100
// The fraction admits 23:59:59 of the last day, about .99999, but not the midnight after it.
constexpr double kMaxDate = 2958465.99999999;  // 31 December 9999

// "MM/DD/YYYY", "MM/DD/YYYY HH:MM[:SS]", "HH:MM[:SS]" or "YYYY-MM-DD[ HH:MM[:SS]]".
std::optional<double> ParseDate(std::u16string_view text) {
    std::u16string_view s = Trim(text);
    std::string a(s.begin(), s.end());
    // The wide text is tested because narrowing can disguise a character: U+0131 would become
    // 0x31, the digit 1.
    for (char16_t c : s)
        if (c > 0x7F) return std::nullopt;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
    bool haveDate = false, haveTime = false;
    const char* p = a.c_str();
    // %n stores the characters consumed and is not counted in the result, so 3 means that all
    // three numbers were read. Fields left by a failed first pattern do no harm: the second one
    // overwrites them, or haveDate stays false.
    if (std::sscanf(p, "%d/%d/%d%n", &mo, &d, &y, &used) == 3 ||
        std::sscanf(p, "%d-%d-%d%n", &y, &mo, &d, &used) == 3) {
        haveDate = true;
        p += used;
        while (*p == ' ') ++p;
    }
    if (*p != 0) {
        used = 0;
        // The second %n overwrites the first if seconds were read. "12:30" returns 2 with used =
        // 5; "12:30:" does too, and the colon left over is refused below.
        int n = std::sscanf(p, "%d:%d%n:%d%n", &h, &mi, &used, &sec, &used);
        if (n < 2) return std::nullopt;
        p += used;
        haveTime = true;
    }
    if (*p != 0 || (!haveDate && !haveTime)) return std::nullopt;
    if (haveDate && (mo < 1 || mo > 12 || d < 1 || d > 31 || y < 100 || y > 9999)) return std::nullopt;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59) return std::nullopt;
    double days = 0;
    if (haveDate) {
        LONGLONG y2;
        unsigned m2, d2;
        // A day past the end of its month simply counts on, so 02/31/2023 comes back as 3 March
        // and fails the comparison with the input.
        LONGLONG z = DaysFromCivil(y, unsigned(mo), unsigned(d));
        CivilFromDays(z, y2, m2, d2);
        if (y2 != y || int(m2) != mo || int(d2) != d) return std::nullopt;  // 31 February
        days = double(z - kDateEpoch);
    }
    double time = (h * 3600 + mi * 60 + sec) / 86400.0;
    // Before day 0 the time is subtracted, because the fraction of a DATE counts forward within
    // its day: 12/29/1899 06:00 is -1.25, not -0.75.
    return days >= 0 ? days + time : days - time;
}

// Midnight leaves the time out and day 0 with a time leaves the date out: 0.25 gives "06:00:00", 0
// gives "12/30/1899" and 1.5 gives "12/31/1899 12:00:00". ParseDate reads these forms back.
std::u16string FormatDate(double date) {
    double whole = std::trunc(date);
    // The fraction is the time of day whatever the sign of the day.
    LONGLONG seconds = std::llround(std::fabs(date - whole) * 86400.0);
    LONGLONG days = LONGLONG(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += date < 0 ? -1 : 1;
    }
    LONGLONG y;
    unsigned m, d;
    CivilFromDays(days + kDateEpoch, y, m, d);
    char buf[64];
    std::string out;
    if (days != 0 || seconds == 0) {
        std::snprintf(buf, sizeof buf, "%02u/%02u/%04lld", m, d, static_cast<long long>(y));
        out = buf;
    }
    if (seconds != 0) {
        std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", out.empty() ? "" : " ",
                      static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                      static_cast<long long>(seconds % 60));
        out += buf;
    }
    return Widen(out);
}

std::u16string FormatReal(double d, int precision) {
    // Negative zero compares equal to 0 as well, so "-0" is not produced here.
    if (d == 0) return u"0";
    char buf[64];
    // The general format picks plain or exponent notation by size and drops trailing zeros: with
    // precision 15, 0.1 gives "0.1" and 1e20 gives "1e+20", whose e is then raised to E.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, precision);
    std::string s(buf, ec == std::errc() ? p : buf);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return Widen(s);
}

// Integer digits with a decimal point `scale` places from the right, without trailing zeros.
std::u16string FormatScaled(bool negative, ULONGLONG magnitude, int scale) {
    std::string digits = std::to_string(magnitude);
    if (scale > 0) {
        // Pads so that a digit stands before the point: 5 with scale 4 becomes "00005" and then
        // "0.0005". 15000 becomes "1.5000" and is trimmed to "1.5"; 20000 loses its point too and
        // ends as "2".
        if (int(digits.size()) <= scale) digits.insert(0, size_t(scale + 1 - int(digits.size())), '0');
        digits.insert(digits.end() - scale, '.');
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits.pop_back();
    }
    if (negative && digits != "0") digits.insert(digits.begin(), '-');
    return Widen(digits);
}

// An empty optional means the type has no text here, which Convert reports as a type mismatch.
std::optional<std::u16string> ToText(const VARIANT& v, USHORT flags) {
    switch (v.vt) {
    case VT_EMPTY: return std::u16string();
    case VT_I1: return Widen(std::to_string(int(v.cVal)));
    case VT_UI1: return Widen(std::to_string(unsigned(v.bVal)));
    case VT_I2: return Widen(std::to_string(v.iVal));
    case VT_UI2: return Widen(std::to_string(v.uiVal));
    case VT_I4: case VT_INT: return Widen(std::to_string(v.lVal));
    case VT_UI4: case VT_UINT: return Widen(std::to_string(v.ulVal));
    case VT_I8: return Widen(std::to_string(v.llVal));
    case VT_UI8: return Widen(std::to_string(v.ullVal));
    // 7 digits for a float and 15 for a double hide binary noise: a VT_R4 of 0.1 reads "0.1".
    case VT_R4: return FormatReal(v.fltVal, 7);
    case VT_R8: return FormatReal(v.dblVal, 15);
    case VT_DATE: return FormatDate(v.date);
    case VT_CY: {
        LONGLONG c = v.cyVal.int64;
        ULONGLONG mag = c < 0 ? ULONGLONG(0) - ULONGLONG(c) : ULONGLONG(c);
        return FormatScaled(c < 0, mag, 4);
    }
    case VT_DECIMAL:
        if (v.decVal.Hi32 == 0 && v.decVal.scale <= 28)
            return FormatScaled(v.decVal.sign & DECIMAL_NEG, v.decVal.Lo64, v.decVal.scale);
        return std::nullopt;
    case VT_BOOL:
        // Either flag selects the same English words; without them a boolean reads as its number.
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) return v.boolVal ? u"True" : u"False";
        return v.boolVal ? u"-1" : u"0";
    default: return std::nullopt;
    }
}

// The number a VARIANT holds; nullopt for a type mismatch.
std::optional<Number> ToNumber(const VARIANT& v, VARTYPE target) {
    Number n;
    switch (v.vt) {
    // The untouched default Number makes an empty VARIANT count as 0.
    case VT_EMPTY: return n;
    case VT_I1: n.i = v.cVal; return n;
    case VT_I2: n.i = v.iVal; return n;
    case VT_I4: case VT_INT: n.i = v.lVal; return n;
    case VT_I8: n.i = v.llVal; return n;
    case VT_UI1: n.kind = Number::Unsigned; n.u = v.bVal; return n;
    case VT_UI2: n.kind = Number::Unsigned; n.u = v.uiVal; return n;
    case VT_UI4: case VT_UINT: n.kind = Number::Unsigned; n.u = v.ulVal; return n;
    case VT_UI8: n.kind = Number::Unsigned; n.u = v.ullVal; return n;
    case VT_R4: n.kind = Number::Real; n.r = v.fltVal; n.digits = 7; return n;
    case VT_R8: n.kind = Number::Real; n.r = v.dblVal; return n;
    case VT_DATE: n.kind = Number::Real; n.r = v.date; return n;
    case VT_CY: n.kind = Number::Currency; n.i = v.cyVal.int64; return n;
    case VT_BOOL: n.i = v.boolVal ? -1 : 0; n.fromBool = true; return n;
    case VT_DECIMAL: {
        if (v.decVal.scale > 28) return std::nullopt;
        double mag = double(v.decVal.Lo64) + double(v.decVal.Hi32) * 18446744073709551616.0;
        // A whole, non-negative value of up to 64 bits is passed on exactly. Other DECIMALs go
        // through a double and keep about 15 digits: 12345 with scale 1 becomes 1234.5.
        if (v.decVal.scale == 0 && v.decVal.Hi32 == 0 && !(v.decVal.sign & DECIMAL_NEG)) {
            n.kind = Number::Unsigned;
            n.u = v.decVal.Lo64;
            return n;
        }
        n.kind = Number::Real;
        n.r = mag / std::pow(10.0, v.decVal.scale) * ((v.decVal.sign & DECIMAL_NEG) ? -1 : 1);
        return n;
    }
    case VT_BSTR: {
        // A null BSTR counts as empty text, for which SysStringLen gives 0. Empty text is not a
        // number, so unlike VT_EMPTY it ends in a type mismatch.
        std::u16string_view text(v.bstrVal == nullptr ? u"" : v.bstrVal, SysStringLen(v.bstrVal));
        // The words are recognised for a boolean target alone; converting "True" to VT_I4 is a
        // mismatch. Numeric text works for VT_BOOL as well, so "2" is true.
        if (target == VT_BOOL) {
            if (EqualsNoCase(Trim(text), "true")) { n.i = -1; return n; }
            if (EqualsNoCase(Trim(text), "false")) { n.i = 0; return n; }
        }
        // Text that is no date is tried as a number of days next, so "1.5" becomes noon on 31
        // December 1899.
        if (target == VT_DATE) {
            if (auto date = ParseDate(text)) {
                n.kind = Number::Real;
                n.r = *date;
                return n;
            }
        }
        std::optional<Number> number = ParseNumber(text);
        // A signed result already holds the integer exactly, so the second reading is needed just
        // for reals.
        if (number && number->kind == Number::Real && (target == VT_CY || target == VT_I8 || target == VT_UI8))
            return ExactNumber(text, target);
        return number;
    }
    default: return std::nullopt;
    }
}

// Converts a number into `out` of type vt; DISP_E_OVERFLOW when out of range.
HRESULT StoreNumber(const Number& n, VARTYPE vt, VARIANT& out) {
    LONGLONG s = 0;
    ULONGLONG u = 0;
    // Written before the range checks, so on failure out has a type but no valid value; Convert
    // then resets it.
    out.vt = vt;
    switch (vt) {
    case VT_I1: if (!ToSigned(n, INT8_MIN, INT8_MAX, s)) return DISP_E_OVERFLOW; out.cVal = CHAR(s); return S_OK;
    case VT_I2: if (!ToSigned(n, INT16_MIN, INT16_MAX, s)) return DISP_E_OVERFLOW; out.iVal = SHORT(s); return S_OK;
    case VT_I4: case VT_INT:
        if (!ToSigned(n, INT32_MIN, INT32_MAX, s)) return DISP_E_OVERFLOW;
        out.lVal = LONG(s);
        return S_OK;
    case VT_I8:
        if (!ToSigned(n, INT64_MIN, INT64_MAX, s)) return DISP_E_OVERFLOW;
        out.llVal = s;
        return S_OK;
    case VT_UI1: if (!ToUnsigned(n, UINT8_MAX, u)) return DISP_E_OVERFLOW; out.bVal = BYTE(u); return S_OK;
    case VT_UI2: if (!ToUnsigned(n, UINT16_MAX, u)) return DISP_E_OVERFLOW; out.uiVal = USHORT(u); return S_OK;
    case VT_UI4: case VT_UINT:
        if (!ToUnsigned(n, UINT32_MAX, u)) return DISP_E_OVERFLOW;
        out.ulVal = ULONG(u);
        return S_OK;
    case VT_UI8: if (!ToUnsigned(n, UINT64_MAX, u)) return DISP_E_OVERFLOW; out.ullVal = u; return S_OK;
    case VT_DECIMAL: return StoreDecimal(n, out);
    case VT_R4: {
        double d = n.AsReal();
        // Tested before the cast, because converting a double outside the float range is
        // undefined. NaN is neither finite nor infinite and passes both tests.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
        if (std::isinf(d)) return DISP_E_OVERFLOW;
        out.fltVal = float(d);
        return S_OK;
    }
    case VT_R8: {
        double d = n.AsReal();
        if (std::isinf(d)) return DISP_E_OVERFLOW;
        out.dblVal = d;
        return S_OK;
    }
    case VT_DATE: {
        double d = n.AsReal();
        // The negated form refuses NaN along with dates outside the calendar.
        if (!(d >= kMinDate && d <= kMaxDate)) return DISP_E_OVERFLOW;
        out.date = d;
        return S_OK;
    }
    case VT_CY: {
        if (n.kind == Number::Currency) {
            out.cyVal.int64 = n.i;
            return S_OK;
        }
        if (n.kind == Number::Signed && !n.fromBool) {
            // Keeps the multiplication below from overflowing: the largest whole amount accepted
            // is 922337203685477.
            if (n.i > INT64_MAX / 10000 || n.i < INT64_MIN / 10000) return DISP_E_OVERFLOW;
            out.cyVal.int64 = n.i * 10000;
            return S_OK;
        }
        // Scaling before rounding keeps four decimals: 1.23456 becomes 12345.6 and is stored as
        // 12346, that is 1.2346.
        double d = RoundHalfEven(n.AsReal() * 10000.0);
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return DISP_E_OVERFLOW;
        out.cyVal.int64 = LONGLONG(d);
        return S_OK;
    }
    case VT_BOOL: {
        // Nothing is rounded first, so 0.4 is true, and so is the smallest currency amount,
        // 0.0001.
        bool nonzero = n.kind == Number::Real ? n.r != 0 : n.kind == Number::Unsigned ? n.u != 0 : n.i != 0;
        out.boolVal = nonzero ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    default: return DISP_E_BADVARTYPE;
    }
}

// Being listed does not promise a conversion: VT_ERROR passes here, yet Convert refuses it unless
// the source is VT_ERROR already. Types left out, such as VT_RECORD, give DISP_E_BADVARTYPE.
bool ConvertibleTarget(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN: case VT_I1: case VT_UI1:
    case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT: case VT_DECIMAL:
        return true;
    default: return false;
    }
}

// The default value of an object: its DISPID 0 as a property get.
HRESULT DefaultValue(IUnknown* object, LCID lcid, VARIANT& value) {
    // A null object, or one without IDispatch, has no default value and counts as a type mismatch.
    // Errors from Invoke itself are passed on unchanged.
    if (object == nullptr) return DISP_E_TYPEMISMATCH;
    IDispatch* dispatch = nullptr;
    if (FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The caller hands in an initialised value and clears it afterwards, whether or not this
    // succeeds.
    HRESULT hr = dispatch->Invoke(DISPID_VALUE, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    dispatch->Release();
    return hr;
}

// Converts a VARIANT that holds no reference into `out` (which holds nothing).
HRESULT Convert(VARIANT& out, const VARIANT& src, LCID lcid, USHORT flags, VARTYPE vt, int depth) {
    // Comes before the checks below, so an array or a record can still be duplicated into its own
    // type.
    if (vt == src.vt) return VariantCopy(&out, &src);
    if ((src.vt & VT_ARRAY) || (vt & (VT_ARRAY | VT_BYREF))) return DISP_E_TYPEMISMATCH;
    if (!ConvertibleTarget(vt)) return DISP_E_BADVARTYPE;
    // The source value is dropped; out is already zeroed, which is VT_EMPTY.
    if (vt == VT_EMPTY) return S_OK;
    if (src.vt == VT_DISPATCH || src.vt == VT_UNKNOWN) {
        if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
            if (src.punkVal == nullptr) return DISP_E_TYPEMISMATCH;
            // On success out owns the reference that QueryInterface returned, so no AddRef
            // follows.
            HRESULT hr = src.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                                     reinterpret_cast<void**>(&out.punkVal));
            if (FAILED(hr)) return hr == E_NOINTERFACE ? DISP_E_TYPEMISMATCH : hr;
            out.vt = vt;
            return S_OK;
        }
        // An object's default value may be another object. The depth limit ends such a chain, or a
        // cycle, after nine reads (depth 0 to 8).
        if ((flags & VARIANT_NOVALUEPROP) || depth > 8) return DISP_E_TYPEMISMATCH;
        VARIANT value;
        VariantInit(&value);
        HRESULT hr = DefaultValue(src.punkVal, lcid, value);
        if (SUCCEEDED(hr)) {
            // Convert expects no reference, so one is resolved in place; VariantCopyInd allows the
            // same VARIANT on both sides.
            if (value.vt & VT_BYREF) hr = VariantCopyInd(&value, &value);
            if (SUCCEEDED(hr)) hr = Convert(out, value, lcid, flags, vt, depth + 1);
        }
        // out holds its own duplicate by now, so the intermediate value is released on success and
        // failure alike.
        VariantClear(&value);
        return hr;
    }
    if (vt == VT_NULL) return src.vt == VT_EMPTY ? (out.vt = VT_NULL, S_OK) : DISP_E_TYPEMISMATCH;
    if (src.vt == VT_NULL || src.vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
    if (vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        // Empty becomes a null object pointer; no other plain value turns into an object.
        if (src.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
        out.vt = vt;
        out.punkVal = nullptr;
        return S_OK;
    }
    if (vt == VT_BSTR) {
        // A date outside the calendar (NaN or infinite too) has no text.
        if (src.vt == VT_DATE && !(src.date >= kMinDate && src.date <= kMaxDate)) return DISP_E_OVERFLOW;
        auto text = ToText(src, flags);
        if (!text) return DISP_E_TYPEMISMATCH;
        out.bstrVal = SysAllocStringLen(text->data(), UINT(text->size()));
        if (out.bstrVal == nullptr) return E_OUTOFMEMORY;
        // Set after the allocation succeeded, so on failure out is still VT_EMPTY and can be
        // cleared safely.
        out.vt = VT_BSTR;
        return S_OK;
    }
    // Numbers take two steps, source to Number and Number to target. The text "1,234.5" to VT_I2
    // is read as the real 1234.5, rounded half to even to 1234 and stored in iVal.
    auto number = ToNumber(src, vt);
    if (!number) return DISP_E_TYPEMISMATCH;
    HRESULT hr = StoreNumber(*number, vt, out);
    // StoreNumber puts nothing in out that needs freeing, so zeroing is enough.
    if (FAILED(hr)) VariantInit(&out);
    return hr;
}

}  // namespace

// Works on two locals, a resolved copy of src and the converted result, and replaces dest at the
// end, so a failed conversion leaves dest unchanged. dest must be initialised, because its old
// value is released.
HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID lcid, USHORT flags, VARTYPE vt) {
    if (dest == nullptr || src == nullptr) return E_INVALIDARG;
    VARIANT source;
    VariantInit(&source);
    // A reference is resolved into a copy first, so dest may be src.
    HRESULT hr = VariantCopyInd(&source, src);
    if (FAILED(hr)) return hr;
    VARIANT result;
    VariantInit(&result);
    hr = Convert(result, source, lcid, flags, vt, 0);
    // The result shares no ownership with the source copy, so this is done before the outcome is
    // looked at.
    VariantClear(&source);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // Ownership moves with the bits, so result must not be cleared after this.
    std::memcpy(dest, &result, sizeof(VARIANT));
    return S_OK;
}

// The locale reaches the Invoke call that reads an object's default value; the texts written here
// do not depend on it.
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt) {
    return VariantChangeTypeEx(dest, src, LOCALE_USER_DEFAULT, flags, vt);
}
