#pragma once
// Copying, moving and deleting files, with Windows paths (see Paths.h).
#include "platform/base/Types.h"

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// The copy goes to a temporary beside the target and is renamed into place,
// so the target is never seen half-written. With bFailIfExists an existing
// target fails with ERROR_FILE_EXISTS (checked atomically with the rename);
// a read-only target, or one that is no regular file (a folder, a FIFO, a
// device), fails with ERROR_ACCESS_DENIED. The permissions and
// last-write time of the source are kept.
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);

// Without MOVEFILE_REPLACE_EXISTING an existing target fails with
// ERROR_ALREADY_EXISTS; with it a file target is replaced (a read-only
// target or one that is no regular file: ERROR_ACCESS_DENIED). Directories
// move too. MoveFile is MoveFileEx with MOVEFILE_COPY_ALLOWED (a file
// crossing file systems is copied, then deleted).
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);

// A directory or a read-only file is refused with ERROR_ACCESS_DENIED.
BOOL DeleteFileA(LPCSTR lpFileName);
BOOL DeleteFileW(LPCWSTR lpFileName);
