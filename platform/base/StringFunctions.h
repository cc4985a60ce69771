#pragma once
// The string helpers of the Win32 and C runtime the programs use, with WCHAR
// (UTF-16) versions under their own names: the C library's wcs* functions
// work on the 4-byte wchar_t here. Case folding is ASCII only (A-Z, a-z);
// other characters compare and convert unchanged.
#include "platform/base/Types.h"

// Lengths in characters; a null pointer has length 0.
int lstrlenA(LPCSTR s);
int lstrlenW(LPCWSTR s);
// Copies at most maxLength - 1 characters and always terminates (maxLength > 0).
LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int maxLength);
LPWSTR lstrcpynW(LPWSTR dest, LPCWSTR src, int maxLength);
// Word-sort order as the user sees it: letters compare without case first,
// then a lower-case letter sorts before its upper-case form. Returns -1, 0, 1.
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);

// Ordinal comparison after folding to lower case; negative, zero or positive.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);

// In place; a pointer value below 0x10000 is one character in its low word
// and the converted character comes back the same way.
LPSTR CharUpperA(LPSTR s);
LPWSTR CharUpperW(LPWSTR s);
LPSTR CharLowerA(LPSTR s);
LPWSTR CharLowerW(LPWSTR s);
BOOL IsCharAlphaNumericA(CHAR c);
BOOL IsCharAlphaNumericW(WCHAR c);

namespace qm {

// The C library functions for WCHAR strings.
size_t wcslen16(const WCHAR* s);
int wcscmp16(const WCHAR* a, const WCHAR* b);
int wcsncmp16(const WCHAR* a, const WCHAR* b, size_t count);
WCHAR* wcscpy16(WCHAR* dest, const WCHAR* src);
WCHAR* wcsncpy16(WCHAR* dest, const WCHAR* src, size_t count);
const WCHAR* wcschr16(const WCHAR* s, WCHAR c);
const WCHAR* wcsstr16(const WCHAR* s, const WCHAR* find);

}  // namespace qm
