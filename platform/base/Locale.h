#pragma once
// Locale and UI language. The user's language is Japanese (0x0411) when the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty starts
// with "ja"; otherwise English (United States, 0x0409). Read on each call.
#include "platform/base/Types.h"

inline constexpr WORD LANG_NEUTRAL = 0x00;
inline constexpr WORD LANG_ENGLISH = 0x09;
inline constexpr WORD LANG_JAPANESE = 0x11;
inline constexpr WORD SUBLANG_NEUTRAL = 0x00;
inline constexpr WORD SUBLANG_DEFAULT = 0x01;
inline constexpr WORD SUBLANG_SYS_DEFAULT = 0x02;
inline constexpr WORD SUBLANG_ENGLISH_US = 0x01;
inline constexpr WORD SUBLANG_ENGLISH_UK = 0x02;
inline constexpr WORD SUBLANG_JAPANESE_JAPAN = 0x01;
inline constexpr WORD SORT_DEFAULT = 0x0;

inline constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
inline constexpr WORD PRIMARYLANGID(LANGID lang) { return lang & 0x3FF; }
inline constexpr WORD SUBLANGID(LANGID lang) { return lang >> 10; }
inline constexpr LCID MAKELCID(LANGID lang, WORD sort) { return (static_cast<DWORD>(sort) << 16) | lang; }
inline constexpr LANGID LANGIDFROMLCID(LCID lcid) { return static_cast<LANGID>(lcid & 0xFFFF); }

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_NEUTRAL = 0x0000;
inline constexpr DWORD LOCALE_ILANGUAGE = 0x00000001;

LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LCID GetThreadLocale();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultUILanguage();

// Only LOCALE_ILANGUAGE ("0411" or "0409"); other types fail with
// ERROR_INVALID_FLAGS. Returns the characters written including the
// terminator, or with a size of 0 the size needed.
int GetLocaleInfoA(LCID locale, DWORD type, LPSTR data, int size);
int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR data, int size);

// The C run-time's locale, process-wide as the run-time's own: it decides the
// code page that the run-time's text conversions use. Windows locale names:
// "C" (the start: ASCII only, code page 0), "eng"/"english"... (1252),
// "jpn"/"japanese"... (932), "" the user's default. Any category sets the
// whole locale here. Returns the locale's name ("C",
// "English_United States.1252", "Japanese_Japan.932"), or null for an
// unknown name (the locale stays); a null name only queries.
const WCHAR* _wsetlocale(int category, const WCHAR* locale);

namespace qm {
// The code page of the run-time's current locale (0 for "C").
UINT CrtCodePage();
}  // namespace qm
