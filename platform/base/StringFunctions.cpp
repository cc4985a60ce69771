/*
 * Implements Windows-style string functions for 8-bit and UTF-16 text, plus C-style ones for
 * 16-bit strings in namespace qm. The exported A and W functions are thin wrappers over shared
 * templates, so a change to a template affects both widths. Case and character classes cover ASCII
 * only and don't depend on the locale.
 */
#include "platform/base/StringFunctions.h"

#include <cstring>

namespace {

template <typename Char>
Char FoldLower(Char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c + ('a' - 'A')) : c;
}
template <typename Char>
Char FoldUpper(Char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<Char>(c - ('a' - 'A')) : c;
}
// Unsigned code unit, so UTF-8 bytes above 0x7F sort after ASCII.
inline unsigned Unit(char c) { return static_cast<unsigned char>(c); }
inline unsigned Unit(char16_t c) { return c; }

template <typename Char>
size_t Length(const Char* s) {
    // A null string counts as empty, so lstrlen and wcslen16 return 0 for it.
    size_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

template <typename Char>
int CompareNoCase(const Char* a, const Char* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Folding to lower case decides where the characters between 'Z' and 'a' sort: '_' (0x5F)
        // comes before 'b' (0x62), but would come after 'B' (0x42). A count of -1 becomes the
        // largest size_t, leaving the NUL to end the loop.
        unsigned ca = Unit(FoldLower(a[i])), cb = Unit(FoldLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

inline int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Without case first; equal texts then order lower case before upper case at
// the first place they differ.
template <typename Char>
int CompareWordSort(const Char* a, const Char* b, bool ignoreCase) {
    static const Char empty[1] = {0};
    // Null sorts like an empty string here. _stricmp and its relatives call CompareNoCase directly
    // and need real pointers.
    if (!a) a = empty;
    if (!b) b = empty;
    int primary = CompareNoCase(a, b, static_cast<size_t>(-1));
    if (primary != 0 || ignoreCase) return Sign(primary);
    // Both texts have the same length at this point, so testing a[i] is enough. Units that differ
    // are the two cases of one letter: "a" against "A" gives -1.
    for (size_t i = 0; a[i]; ++i)
        if (a[i] != b[i]) return (a[i] >= 'a' && a[i] <= 'z') ? -1 : 1;
    return 0;
}

template <typename Char>
Char* CopyN(Char* dest, const Char* src, int maxLength) {
    // maxLength counts the NUL: "Hello" with 4 gives "Hel". A null source gives an empty string;
    // with no room at all `dest` is left untouched.
    if (!dest || maxLength <= 0) return dest;
    int i = 0;
    if (src)
        for (; i < maxLength - 1 && src[i]; ++i) dest[i] = src[i];
    dest[i] = 0;
    return dest;
}

template <typename Char, typename Fold>
Char* ConvertCase(Char* s, Fold fold) {
    auto value = reinterpret_cast<uintptr_t>(s);
    // A value below 0x10000 is a single character passed in place of a pointer: 0x61 comes back
    // from CharUpper as 0x41, and null as null. Unit keeps a char above 0x7F from being
    // sign-extended.
    if (value < 0x10000) return reinterpret_cast<Char*>(static_cast<uintptr_t>(Unit(fold(static_cast<Char>(value)))));
    for (Char* p = s; *p; ++p) *p = fold(*p);
    return s;
}

template <typename Char>
BOOL AlphaNumeric(Char c) {
    return ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ? TRUE : FALSE;
}

}  // namespace

int lstrlenA(LPCSTR s) { return static_cast<int>(Length(s)); }
int lstrlenW(LPCWSTR s) { return static_cast<int>(Length(s)); }
LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int maxLength) { return CopyN(dest, src, maxLength); }
LPWSTR lstrcpynW(LPWSTR dest, LPCWSTR src, int maxLength) { return CopyN(dest, src, maxLength); }
int lstrcmpA(LPCSTR a, LPCSTR b) { return CompareWordSort(a, b, false); }
int lstrcmpW(LPCWSTR a, LPCWSTR b) { return CompareWordSort(a, b, false); }
int lstrcmpiA(LPCSTR a, LPCSTR b) { return CompareWordSort(a, b, true); }
int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return CompareWordSort(a, b, true); }

int _stricmp(const char* a, const char* b) { return CompareNoCase(a, b, static_cast<size_t>(-1)); }
int _strnicmp(const char* a, const char* b, size_t count) { return CompareNoCase(a, b, count); }
int _wcsicmp(const WCHAR* a, const WCHAR* b) { return CompareNoCase(a, b, static_cast<size_t>(-1)); }
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) { return CompareNoCase(a, b, count); }

LPSTR CharUpperA(LPSTR s) { return ConvertCase(s, FoldUpper<char>); }
LPWSTR CharUpperW(LPWSTR s) { return ConvertCase(s, FoldUpper<char16_t>); }
LPSTR CharLowerA(LPSTR s) { return ConvertCase(s, FoldLower<char>); }
LPWSTR CharLowerW(LPWSTR s) { return ConvertCase(s, FoldLower<char16_t>); }
BOOL IsCharAlphaNumericA(CHAR c) { return AlphaNumeric(c); }
BOOL IsCharAlphaNumericW(WCHAR c) { return AlphaNumeric(c); }

namespace qm {

size_t wcslen16(const WCHAR* s) { return Length(s); }

int wcscmp16(const WCHAR* a, const WCHAR* b) { return wcsncmp16(a, b, static_cast<size_t>(-1)); }

int wcsncmp16(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Compares code units as unsigned numbers, with case.
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0) return 0;
    }
    return 0;
}

WCHAR* wcscpy16(WCHAR* dest, const WCHAR* src) {
    // The + 1 copies the NUL as well. The buffers must not overlap.
    std::memcpy(dest, src, (Length(src) + 1) * sizeof(WCHAR));
    return dest;
}

WCHAR* wcsncpy16(WCHAR* dest, const WCHAR* src, size_t count) {
    size_t i = 0;
    for (; i < count && src[i]; ++i) dest[i] = src[i];
    // Fills the rest with zeros, so "ab" with count 5 writes three NULs. A source of `count` units
    // or more leaves `dest` without a NUL.
    for (; i < count; ++i) dest[i] = 0;
    return dest;
}

const WCHAR* wcschr16(const WCHAR* s, WCHAR c) {
    for (;; ++s) {
        // Tested before the end check, so searching for 0 finds the terminator.
        if (*s == c) return s;
        if (!*s) return nullptr;
    }
}

const WCHAR* wcsstr16(const WCHAR* s, const WCHAR* find) {
    size_t n = Length(find);
    for (; *s; ++s)
        if (wcsncmp16(s, find, n) == 0) return s;
    // An empty `find` matches at once in the loop, or here when `s` is empty too.
    return n == 0 ? s : nullptr;
}

}  // namespace qm
