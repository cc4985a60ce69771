#pragma once
// FormatMessage over the message tables of modules (see Resources.h), a few
// system texts, or a given string.
//
// Inserts: %1 to %99, optionally with a printf format (%1!d!, default !s!);
// %0 ends the text without a line break, %n is a line break, %r a carriage
// return, %t a tab, %b a space, %% %. %! the character itself. Line widths
// (FORMAT_MESSAGE_MAX_WIDTH_MASK) are not applied: the text keeps its breaks.
#include <cstdarg>

#include "platform/base/Types.h"

inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
inline constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
inline constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;

// Returns the characters stored without the terminator, or 0 with the last
// error: ERROR_MR_MID_NOT_FOUND for an unknown id, ERROR_RESOURCE_LANG_NOT_FOUND
// when the id lacks the language asked for, ERROR_INSUFFICIENT_BUFFER.
// With FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is really an LPSTR*/LPWSTR*
// that receives memory to release with LocalFree.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     va_list* arguments);
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* arguments);
