#pragma once
// Windows paths over the system root, which plays drive C:.
//
//   C:\x\y, c:/x/y      <root>/x/y (drive letter in either case; '\' and '/'
//                       both separate)
//   \x\y                C:\x\y (the root of the current drive)
//   x\y, .\x, C:x       relative to the current directory (default C:\)
//   \\?\C:\x            C:\x
//   /abs/host/path      taken as the host path it is (programs and modules
//                       live in the build tree, outside the root); '\' still
//                       separates, so "<module folder>\name" built the Windows
//                       way from a module path works
//   D:\x, \\server\x    refused: ERROR_PATH_NOT_FOUND
//   C:\..\x             refused: ERROR_ACCESS_DENIED; ".." never climbs out of
//                       the root
//   C:\a<b, C:\a|b ...  refused: ERROR_INVALID_NAME (characters Windows forbids
//                       in names)
//
// File names keep their exact case: the host file system is case-sensitive,
// so "A.ini" and "a.ini" are different files (the ini and registry contents
// are case-insensitive, see PrivateProfile.h and Registry.h).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

namespace qm {

// The host path for a Windows path, or nullopt with *error set to the Win32
// code the file functions fail with.
std::optional<std::filesystem::path> HostPath(std::string_view windowsPath, DWORD* error = nullptr);
std::optional<std::filesystem::path> HostPath(const WCHAR* windowsPath, DWORD* error = nullptr);

// As HostPath, and on refusal also SetLastError(code); for the Win32 entry
// points.
std::optional<std::filesystem::path> HostPathOrSetError(std::string_view windowsPath);

// The Windows form of a host path: "C:\x\y" for a path inside the root, the
// host path unchanged (with '/') for one outside it.
std::string WindowsPath(const std::filesystem::path& hostPath);

// Whether a Windows path is absolute (names its drive and root, "\\?\C:\..",
// or a host path starting with '/').
bool IsAbsoluteWindowsPath(std::string_view windowsPath);

}  // namespace qm

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
BOOL SetCurrentDirectoryW(LPCWSTR lpPathName);
