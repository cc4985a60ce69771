#pragma once
// The temporary folder C:\Users\<user>\AppData\Local\Temp\ (made when asked
// for) and unique temporary file names in a folder.
#include "platform/base/Types.h"

// The folder with its trailing backslash; the length without the NUL, or
// the size needed with it when nBufferLength is too small.
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);

// "<path>\<first three characters of prefix><hex>.TMP" into
// lpTempFileName (MAX_PATH characters). With uUnique 0 a new empty file is
// made under a number not in use, and that number is returned; otherwise the
// name is only formed from uUnique. 0 on failure (ERROR_DIRECTORY for a
// folder that is not there).
UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);
UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName);
