#pragma once
// printf-style formatting with the Windows run-time semantics, for narrow
// (UTF-8) and wide (UTF-16) strings. Code written for Windows formats with
// these, never with the C library's printf family, whose %ld reads 64 bits
// and which knows neither %I64d nor %S.
//
// - In narrow formats %s and %c take narrow text, %S and %C wide text; in
//   wide formats the reverse. %hs/%hc are always narrow, %ls/%lc/%ws/%wc
//   always wide.
// - Windows `long` is 32 bits: %ld %li %lu %lx %lX %lo read a 32-bit value.
//   %I64d %I64u %I64x %lld %llu %llx read 64 bits, %I32d 32 bits, %Id %Iu %Ix
//   %zd %zu a pointer-sized value; %hd %hu a short, %hhd a char.
// - Flags - + 0 space #, width and precision with *, %f %F %e %E %g %G %a %A
//   (l is ignored, L reads a long double), %p (zero-padded upper-case hex of
//   pointer width, no prefix), %o %x %X %u %d %i, %%.
// - A null string argument prints "(null)".
// - An unknown or malformed conversion (a width or precision above 2^24
//   counts as malformed), and %n, are invalid parameters as for
//   the secure run-time: nothing is formatted, the call returns -1 and the
//   buffer (when it has room) holds an empty string.
#include <cstdarg>
#include <string>

#include "platform/base/Types.h"

// At most 1024 characters including the terminator are written.
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);
int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);

// Run-time truncation: when the text is exactly `count` characters long it is
// stored without a terminator and its length returned; when it is longer,
// `count` characters are stored without a terminator and -1 is returned.
int _snprintf(char* buffer, size_t count, const char* format, ...);
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);

// Secure forms: the text and its terminator must fit `size` characters;
// otherwise the buffer holds an empty string and -1 is returned.
int sprintf_s(char* buffer, size_t size, const char* format, ...);
int vsprintf_s(char* buffer, size_t size, const char* format, va_list args);
int swprintf_s(WCHAR* buffer, size_t size, const WCHAR* format, ...);
int vswprintf_s(WCHAR* buffer, size_t size, const WCHAR* format, va_list args);

template <size_t N>
int sprintf_s(char (&buffer)[N], const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vsprintf_s(buffer, N, format, args);
    va_end(args);
    return n;
}
template <size_t N>
int swprintf_s(WCHAR (&buffer)[N], const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vswprintf_s(buffer, N, format, args);
    va_end(args);
    return n;
}

// The exact length of the formatted text without its terminator, or -1 for
// an invalid format: format into a buffer of that length + 1 to never truncate.
int _scprintf(const char* format, ...);
int _vscprintf(const char* format, va_list args);
int _scwprintf(const WCHAR* format, ...);
int _vscwprintf(const WCHAR* format, va_list args);

namespace qm {

// Formatting into a string for our own code; an invalid format gives an
// empty string.
std::string Format(const char* format, ...);
std::string VFormat(const char* format, va_list args);
std::u16string Format(const char16_t* format, ...);
std::u16string VFormat(const char16_t* format, va_list args);

}  // namespace qm
