#pragma once
// Making and removing directories, with Windows paths (see Paths.h).
#include "platform/base/Types.h"

struct HWND__;
using HWND = HWND__*;

// Fails with ERROR_ALREADY_EXISTS when anything exists at the path,
// ERROR_PATH_NOT_FOUND when the parent is missing.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// Fails with ERROR_DIR_NOT_EMPTY, ERROR_FILE_NOT_FOUND, or ERROR_DIRECTORY
// for a file.
BOOL RemoveDirectoryA(LPCSTR lpPathName);
BOOL RemoveDirectoryW(LPCWSTR lpPathName);

// Creates every missing level. Returns ERROR_SUCCESS, ERROR_ALREADY_EXISTS
// when the directory was there, ERROR_FILE_EXISTS when a file is,
// ERROR_BAD_PATHNAME for a relative path, or the error of the level that
// could not be made (ERROR_PATH_NOT_FOUND when a file is in the way).
int SHCreateDirectoryExA(HWND hwnd, LPCSTR pszPath, const SECURITY_ATTRIBUTES* psa);
int SHCreateDirectoryExW(HWND hwnd, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* psa);

// Creates every directory of the path up to its last separator (what
// follows it is taken for a file name). TRUE when they exist afterwards.
BOOL MakeSureDirectoryPathExists(LPCSTR DirPath);
