/*
 * Converts between reply or command text and numbers, one field or character at a time, without
 * keeping state. Unusable input gives 0 or '0' instead of an error, so callers can't tell it from
 * a real zero.
 */
#include "SDK/core/CodeText.h"

#include <cstdint>

namespace {

bool IsFieldSeparator(char c) { return c == ':' || c == ','; }

// A decimal field as the C run-time reads it (blanks, sign, digits, stopping
// at anything else), saturated to 32 bits instead of overflowing.
LONG ReadDecimal(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
    int64_t v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Clamping at each digit keeps the next multiplication within 64 bits. The cap is 2^31,
        // one above the largest LONG, so that -2147483648 can still be reached; the positive side
        // is trimmed below.
        if (v > INT64_C(0x80000000)) v = INT64_C(0x80000000);
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    return static_cast<LONG>(v);
}

int HexValue(WCHAR c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

}  // namespace

int ParseLongList(const char* text, int count, LONG* values) {
    if (!text || !values) return 0;
    int read = 0;
    const char* p = text;
    while (read < count) {
        const char* end = p;
        while (*end && !IsFieldSeparator(*end)) ++end;
        // An empty field counts and reads as 0: "8:,5" gives 8, 0, 5, and an empty text gives one
        // field.
        values[read++] = ReadDecimal(p, end);
        if (!*end) break;
        p = end + 1;
    }
    return read;
}

LONG HexToLong(const WCHAR* text, int maxDigits) {
    if (!text) return 0;
    uint32_t v = 0;
    for (int i = 0; i < maxDigits && text[i]; ++i) {
        int d = HexValue(text[i]);
        if (d < 0) break;
        // Eight digits fill the 32 bits, so "FFFFFFFF" returns -1, while "FFFF" returns 65535.
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    return static_cast<LONG>(v);
}

char IndexToCodeChar(LONG index) {
    if (index >= 0 && index <= 9) return static_cast<char>('0' + index);
    // CodeCharToIndex reverses this only up to index 35 ('Z'): 42 gives 'a', which reads back as
    // 10.
    if (index >= 10 && index <= 145) return static_cast<char>(index + 55);
    return '0';
}

LONG CodeCharToIndex(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 10;
    return 0;
}

char DicPositionToChar(LONG position) {
    if (position == 1) return 'A';
    if (position == 2) return 'B';
    return '0';
}

LONG CharToDicPosition(char ch) {
    if (ch == 'A') return 1;
    if (ch == 'B') return 2;
    return 0;
}
