#pragma once
// Ini files with the Windows profile functions' behaviour (see IniDocument.h
// for how the text is read). The file is a Windows path; a bare file name
// (no folder) lies in C:\Windows, and NULL names C:\Windows\win.ini. Text is
// UTF-8 (CP_ACP); the W functions convert.
//
// Reading: a missing file, section or key gives the default (NULL reads as
// ""), trimmed of trailing blanks. A value longer than the buffer is cut to
// nSize - 1 characters and nSize - 1 is returned. A NULL section lists the
// section names, a NULL key the section's key names, as NUL-separated lists
// ending in a second NUL; cut to fit, they return nSize - 2.
//
// Writing: a NULL key deletes the section, a NULL value the key. The file and
// the section are made as needed (the folder must exist); every other
// section, key and comment is kept. Each write locks the file against other
// writers (threads and processes), re-reads it, and replaces it atomically
// through a temporary beside it, so a crash never leaves it half-written and
// two writers never lose each other's keys.
#include "platform/base/Types.h"

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName);
DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName);
// The value's leading decimal digits with an optional sign (0 when it has
// none); the default when the key is missing or empty.
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName);
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName);

DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);
DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName);
// The section's lines as "key=value" in a NUL-separated list.
DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
// Replaces the section's lines with the "key=value" lines of a NUL-separated
// list; a NULL list deletes the section. A list with a line the file would
// not give back as a key line (one read as a section header, a comment or a
// blank line, or holding a line break) is refused whole with
// ERROR_INVALID_PARAMETER, the file untouched, as a key that would not read
// back is refused by WritePrivateProfileString.
BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);
BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName);
