#pragma once
// Code-page conversion. The ANSI code page is UTF-8 here, so CP_ACP, CP_OEMCP,
// CP_THREAD_ACP and CP_UTF8 all mean UTF-8; WCHAR text is UTF-16. The legacy
// code pages 932 (Japanese) and 1252 (Western) convert too, for files written
// in them; a character they cannot hold becomes the default character ("?"
// unless given).
#include <string>
#include <string_view>

#include "platform/base/Types.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_PRECOMPOSED = 0x00000001;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

// cbMultiByte / cchWideChar of -1: the input is terminated and the
// terminator is converted too. An output size of 0 asks for the size needed.
// Invalid input becomes U+FFFD unless the ERR_INVALID_CHARS flag is given,
// which fails the call with ERROR_NO_UNICODE_TRANSLATION.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar);

namespace qm {

// Conversions for our own code; invalid input becomes U+FFFD.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);
// A null pointer converts to an empty string.
std::u16string ToUtf16(const char* utf8);
std::string ToUtf8(const char16_t* utf16);

}  // namespace qm
