/*
 * Formats printf-style text with Windows argument widths. FormatImpl copies literal runs and hands
 * each '%' to ParseConversion, which fills a Conversion; Writer then resolves any '*', reads the
 * value from the ArgSource and appends the padded result. KindsImpl uses the same parser but only
 * lists the argument types. Both must take arguments in the same order and widths, since a source
 * yields its values in sequence and one wrong read shifts those that follow.
 */
#include "platform/base/FormatEngine.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/base/Utf.h"

namespace qm::fmt {

// Works on a copy, so reads here leave the caller's list where it was; the destructor's va_end
// pairs with this va_copy.
VaListSource::VaListSource(va_list args) { va_copy(m_args, args); }
VaListSource::~VaListSource() { va_end(m_args); }
int32_t VaListSource::Int32() { return va_arg(m_args, int32_t); }
int64_t VaListSource::Int64() { return va_arg(m_args, int64_t); }
intptr_t VaListSource::IntPtr() { return va_arg(m_args, intptr_t); }
const void* VaListSource::Pointer() { return va_arg(m_args, const void*); }
double VaListSource::Double() { return va_arg(m_args, double); }
long double VaListSource::LongDouble() { return va_arg(m_args, long double); }

// The slot holds the bit pattern of the double, so it is copied and not converted as a number.
double SlotSource::Double() {
    uint64_t bits = Next();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

namespace {

// Widths and precisions beyond this are refused as malformed rather than
// filling memory with padding.
constexpr long long kMaxField = 1 << 24;

enum class Size { Default, Char, Short, Long, LongLong, Int32, Int64, PtrSize, LongDouble, Wide };

// What one conversion asks for. A precision of -1 means none was given, which differs from 0:
// "%.0d" prints nothing for 0, while "%d" prints "0".
struct Conversion {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    bool widthStar = false, precisionStar = false;
    int width = 0;
    int precision = -1;
    Size size = Size::Default;
    char type = 0;
};

// Parses the conversion after '%' at `p`; advances `p` past it.
template <typename Char>
bool ParseConversion(const Char*& p, Conversion& conv) {
    // Flags may come in any order and repeat. Leading zeros are taken here, so a width cannot
    // start with one.
    for (;; ++p) {
        if (*p == '-') conv.left = true;
        else if (*p == '+') conv.plus = true;
        else if (*p == ' ') conv.space = true;
        else if (*p == '#') conv.alt = true;
        else if (*p == '0') conv.zero = true;
        else break;
    }
    // No digits at all count as 0, so "%.f" has a precision of 0. The limit is tested after each
    // digit, so `n` cannot overflow however long the run: 16777216 passes and 16777217 is refused.
    auto number = [&p](int& value) {
        long long n = 0;
        while (*p >= '0' && *p <= '9') {
            n = n * 10 + (*p++ - '0');
            if (n > kMaxField) return false;
        }
        value = static_cast<int>(n);
        return true;
    };
    if (*p == '*') {
        conv.widthStar = true;
        ++p;
    } else if (!number(conv.width)) {
        return false;
    }
    if (*p == '.') {
        ++p;
        conv.precision = 0;
        if (*p == '*') {
            conv.precisionStar = true;
            ++p;
        } else if (!number(conv.precision)) {
            return false;
        }
    }
    switch (*p) {
    case 'h':
        ++p;
        conv.size = Size::Short;
        if (*p == 'h') {
            ++p;
            conv.size = Size::Char;
        }
        break;
    case 'l':
        ++p;
        conv.size = Size::Long;
        if (*p == 'l') {
            ++p;
            conv.size = Size::LongLong;
        }
        break;
    case 'L': ++p; conv.size = Size::LongDouble; break;
    case 'w': ++p; conv.size = Size::Wide; break;
    case 'q':
    case 'j': ++p; conv.size = Size::LongLong; break;
    case 'z':
    case 't': ++p; conv.size = Size::PtrSize; break;
    case 'I':
        ++p;
        if (p[0] == '6' && p[1] == '4') {
            p += 2;
            conv.size = Size::Int64;
        } else if (p[0] == '3' && p[1] == '2') {
            p += 2;
            conv.size = Size::Int32;
        } else {
            conv.size = Size::PtrSize;
        }
        break;
    default: break;
    }
    Char type = *p;
    // The 0 test must come first because strchr also finds the string's own terminator. Units
    // above 0x7F are refused before the cast to char, which would turn U+0164 into 'd'. 'n' is not
    // in the set, so %n is refused here.
    if (type == 0 || type > 0x7F || !std::strchr("diouxXcCsSeEfFgGaApZ%", static_cast<char>(type))) return false;
    if (type == 'Z') return false;  // counted-string structures are not supported
    conv.type = static_cast<char>(type);
    ++p;
    return true;
}

bool IsInteger(char t) { return std::strchr("diouxX", t) != nullptr; }
bool IsFloat(char t) { return std::strchr("eEfFgGaA", t) != nullptr; }

// Shared by Integer and KindsImpl so that both agree on the width of each argument. Size::Long
// falls to Int32 because a Windows `long` has 32 bits.
ArgKind IntegerKind(Size size) {
    switch (size) {
    case Size::LongLong:
    case Size::Int64: return ArgKind::Int64;
    case Size::PtrSize: return ArgKind::IntPtr;
    default: return ArgKind::Int32;
    }
}

// Whether a %c or %s conversion takes wide text, given the format's own width.
template <typename Char>
bool TakesWide(const Conversion& conv) {
    // An 'h', 'l' or 'w' overrides the letter; without one, lower case follows the format's own
    // width and upper case takes the other. So %S in a narrow format reads wide text and %hS
    // narrow.
    bool ownWide = sizeof(Char) == 2;
    bool natural = (conv.type == 'c' || conv.type == 's') ? ownWide : !ownWide;
    if (conv.size == Size::Short) return false;
    if (conv.size == Size::Long || conv.size == Size::Wide) return true;
    return natural;
}

template <typename Char>
class Writer {
public:
    Writer(std::basic_string<Char>& out, ArgSource& args) : m_out(out), m_args(args) {}

    // False for a '*' width or precision out of range.
    bool Convert(Conversion& conv) {
        // A '*' width is read before a '*' precision, and both before the value, in the order the
        // caller passed them. A negative width means left alignment: -8 becomes 8 with `left` set.
        // `w` is a long long so that negating the smallest int cannot overflow. A negative
        // precision counts as not given.
        if (conv.widthStar) {
            long long w = m_args.Int32();
            if (w < 0) {
                conv.left = true;
                w = -w;
            }
            if (w > kMaxField) return false;
            conv.width = static_cast<int>(w);
        }
        if (conv.precisionStar) {
            int prec = m_args.Int32();
            if (prec > kMaxField) return false;
            conv.precision = prec < 0 ? -1 : prec;
        }
        if (conv.type == '%') {
            m_out += Char('%');
        } else if (IsInteger(conv.type)) {
            Integer(conv);
        } else if (IsFloat(conv.type)) {
            Float(conv);
        } else if (conv.type == 'p') {
            Pointer(conv);
        } else if (conv.type == 'c' || conv.type == 'C') {
            Character(conv);
        } else {
            String(conv);
        }
        return true;
    }

private:
    // Lays out prefix (sign, 0x) and body within the width.
    void Pad(std::basic_string_view<Char> prefix, std::basic_string_view<Char> body, const Conversion& conv,
             bool zeroPad) {
        // Zeros go between prefix and body, blanks outside both: for 255, "%#06x" has prefix "0x",
        // body "ff" and a fill of 2, giving "0x00ff". `left` wins over zeros. The width is
        // compared before subtracting because an unsigned difference would wrap.
        size_t length = prefix.size() + body.size();
        size_t fill = conv.width > 0 && static_cast<size_t>(conv.width) > length ? conv.width - length : 0;
        if (conv.left) {
            m_out.append(prefix).append(body).append(fill, Char(' '));
        } else if (zeroPad) {
            m_out.append(prefix).append(fill, Char('0')).append(body);
        } else {
            m_out.append(fill, Char(' ')).append(prefix).append(body);
        }
    }

    static std::basic_string<Char> Widen(std::string_view ascii) {
        return std::basic_string<Char>(ascii.begin(), ascii.end());
    }

    void Integer(const Conversion& conv) {
        bool isSigned = conv.type == 'd' || conv.type == 'i';
        uint64_t magnitude;
        bool negative = false;
        switch (IntegerKind(conv.size)) {
        case ArgKind::Int64: {
            int64_t v = m_args.Int64();
            negative = isSigned && v < 0;
            // Negated as unsigned, since the smallest int64_t has no positive counterpart; it
            // gives 2^63.
            magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
            break;
        }
        case ArgKind::IntPtr: {
            int64_t v = m_args.IntPtr();
            negative = isSigned && v < 0;
            magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
            break;
        }
        default: {
            int32_t raw = m_args.Int32();
            int64_t v;
            // The whole int is read and then cut to the asked size: 65535 gives -1 for %hd, and -1
            // gives 65535 for %hu and 4294967295 for %u.
            if (conv.size == Size::Short)
                v = isSigned ? static_cast<int16_t>(raw) : static_cast<uint16_t>(raw);
            else if (conv.size == Size::Char)
                v = isSigned ? static_cast<int8_t>(raw) : static_cast<uint8_t>(raw);
            else
                v = isSigned ? static_cast<int64_t>(raw) : static_cast<int64_t>(static_cast<uint32_t>(raw));
            negative = v < 0;
            magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
            break;
        }
        }
        unsigned base = conv.type == 'o' ? 8 : (conv.type == 'x' || conv.type == 'X') ? 16 : 10;
        const char* digitSet = conv.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        std::string digits;
        // Zero yields no digits here; the default precision of 1 then supplies the "0", and a
        // precision of 0 leaves the digits empty.
        for (uint64_t v = magnitude; v; v /= base) digits.insert(digits.begin(), digitSet[v % base]);
        int precision = conv.precision < 0 ? 1 : conv.precision;
        if (digits.size() < static_cast<size_t>(precision)) digits.insert(0, precision - digits.size(), '0');
        std::string_view prefix;
        if (isSigned) {
            if (negative) prefix = "-";
            else if (conv.plus) prefix = "+";
            else if (conv.space) prefix = " ";
        }
        if (conv.alt && magnitude != 0) {
            if (conv.type == 'x') prefix = "0x";
            if (conv.type == 'X') prefix = "0X";
        }
        // Octal '#' adds a '0' only when the digits do not start with one already, so 8 gives
        // "010" and 0 stays "0".
        if (conv.alt && conv.type == 'o' && (digits.empty() || digits[0] != '0')) digits.insert(digits.begin(), '0');
        // A given precision switches zero padding off: "%05.3d" of 7 gives two blanks and "007".
        Pad(Widen(prefix), Widen(digits), conv, conv.zero && !conv.left && conv.precision < 0);
    }

    // Leaves the digits to the C library: the flags are rebuilt into a format with '*' for width
    // and precision, so "%-8.2f" becomes "%-*.*f" called with 8 and 2. Size letters other than L
    // are dropped.
    void Float(const Conversion& conv) {
        std::string conversion = "%";
        if (conv.left) conversion += '-';
        if (conv.plus) conversion += '+';
        if (conv.space) conversion += ' ';
        if (conv.alt) conversion += '#';
        if (conv.zero) conversion += '0';
        conversion += "*.*";
        bool longDouble = conv.size == Size::LongDouble;
        if (longDouble) conversion += 'L';
        conversion += conv.type;
        int precision = conv.precision;  // negative: the conversion's default
        long double ld = 0;
        double d = 0;
        // Read once and kept, because `print` runs twice and a second read would take the next
        // argument.
        if (longDouble) ld = m_args.LongDouble();
        else d = m_args.Double();
        auto print = [&](char* buffer, size_t size) {
            return longDouble ? std::snprintf(buffer, size, conversion.c_str(), conv.width, precision, ld)
                              : std::snprintf(buffer, size, conversion.c_str(), conv.width, precision, d);
        };
        // The first call only measures; the second fills the string, its terminator landing on the
        // string's own.
        int length = print(nullptr, 0);
        if (length <= 0) return;
        std::string text(static_cast<size_t>(length), '\0');
        print(text.data(), text.size() + 1);
        m_out.append(text.begin(), text.end());
    }

    void Pointer(const Conversion& conv) {
        auto value = reinterpret_cast<uintptr_t>(m_args.Pointer());
        std::string digits;
        for (int shift = static_cast<int>(sizeof(void*)) * 8 - 4; shift >= 0; shift -= 4)
            digits += "0123456789ABCDEF"[(value >> shift) & 0xF];
        Pad({}, Widen(digits), conv, false);
    }

    void Character(const Conversion& conv) {
        int32_t raw = m_args.Int32();
        std::basic_string<Char> text;
        if (TakesWide<Char>(conv)) {
            char16_t unit = static_cast<char16_t>(raw);
            if constexpr (sizeof(Char) == 2) {
                text += unit;
            } else {
                bool invalid = false;
                size_t pos = 0;
                std::u16string_view one(&unit, 1);
                utf::AppendUtf8(text, utf::DecodeUtf16(one, pos, invalid));
            }
        } else {
            unsigned char byte = static_cast<unsigned char>(raw);
            if constexpr (sizeof(Char) == 1) {
                text += static_cast<char>(byte);
            } else {
                // A lone byte from 0x80 up is not a whole UTF-8 character, so the replacement
                // character stands in for it.
                text += byte < 0x80 ? static_cast<char16_t>(byte) : static_cast<char16_t>(utf::kReplacement);
            }
        }
        Pad({}, text, conv, conv.zero && !conv.left);
    }

    // At most `limit` units of a terminated or `limit`-long string.
    template <typename From>
    static std::basic_string_view<From> Bounded(const From* s, int limit) {
        // With a limit, the count is tested before the unit is read, so an array may lack a
        // terminator as long as the precision does not exceed its length.
        size_t n = 0;
        if (limit < 0)
            while (s[n]) ++n;
        else
            while (n < static_cast<size_t>(limit) && s[n]) ++n;
        return {s, n};
    }

    void String(const Conversion& conv) {
        const void* arg = m_args.Pointer();
        std::basic_string<Char> converted;
        std::basic_string_view<Char> text;
        if (!arg) {
            converted = Widen("(null)");
            text = converted;
        } else if (TakesWide<Char>(conv) == (sizeof(Char) == 2)) {
            text = Bounded(static_cast<const Char*>(arg), conv.precision);
        } else if constexpr (sizeof(Char) == 2) {
            converted = utf::Utf8ToUtf16(Bounded(static_cast<const char*>(arg), conv.precision));
            text = converted;
        } else {
            converted = utf::Utf16ToUtf8(Bounded(static_cast<const char16_t*>(arg), conv.precision));
            text = converted;
        }
        // The precision has already limited the source units read; it now limits the output units,
        // since one UTF-16 unit can become three UTF-8 bytes.
        if (conv.precision >= 0) text = text.substr(0, utf::CharBoundary(text, conv.precision));
        Pad({}, text, conv, conv.zero && !conv.left);
    }

    std::basic_string<Char>& m_out;
    ArgSource& m_args;
};

template <typename Char>
bool FormatImpl(std::basic_string<Char>& out, const Char* format, ArgSource& args) {
    if (!format) return false;
    Writer<Char> writer(out, args);
    for (const Char* p = format; *p;) {
        if (*p != '%') {
            const Char* start = p;
            while (*p && *p != '%') ++p;
            out.append(start, p);
            continue;
        }
        ++p;
        Conversion conv;
        if (!ParseConversion(p, conv) || !writer.Convert(conv)) return false;
    }
    return true;
}

// Must push in the order in which Writer reads: "%*.*f" gives Int32, Int32, Double, and "%%" adds
// no value of its own. New kinds are appended to what `kinds` already holds.
template <typename Char>
bool KindsImpl(const Char* format, std::vector<ArgKind>& kinds) {
    if (!format) return false;
    for (const Char* p = format; *p;) {
        if (*p++ != '%') continue;
        Conversion conv;
        if (!ParseConversion(p, conv)) return false;
        if (conv.widthStar) kinds.push_back(ArgKind::Int32);
        if (conv.precisionStar) kinds.push_back(ArgKind::Int32);
        if (conv.type == '%') continue;
        if (IsInteger(conv.type)) kinds.push_back(IntegerKind(conv.size));
        else if (IsFloat(conv.type))
            kinds.push_back(conv.size == Size::LongDouble ? ArgKind::LongDouble : ArgKind::Double);
        else if (conv.type == 'c' || conv.type == 'C') kinds.push_back(ArgKind::Int32);
        else kinds.push_back(ArgKind::Pointer);
    }
    return true;
}

}  // namespace

bool FormatTo(std::string& out, const char* format, ArgSource& args) { return FormatImpl(out, format, args); }
bool FormatTo(std::u16string& out, const char16_t* format, ArgSource& args) { return FormatImpl(out, format, args); }
bool ArgumentKinds(const char* format, std::vector<ArgKind>& kinds) { return KindsImpl(format, kinds); }
bool ArgumentKinds(const char16_t* format, std::vector<ArgKind>& kinds) { return KindsImpl(format, kinds); }

}  // namespace qm::fmt
