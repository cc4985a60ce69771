#pragma once
// Known folders inside the system root:
//   CSIDL_APPDATA          C:\Users\<user>\AppData\Roaming
//   CSIDL_LOCAL_APPDATA    C:\Users\<user>\AppData\Local
//   CSIDL_COMMON_APPDATA   C:\ProgramData
//   CSIDL_PROGRAM_FILES    C:\Program Files
//   CSIDL_PERSONAL         C:\Users\<user>\Documents
//   CSIDL_WINDOWS          C:\Windows
// with <user> from qm::SystemUserName(). The path is returned whether the
// folder exists or not; CSIDL_FLAG_CREATE (or fCreate) creates it. An
// unknown CSIDL gives E_INVALIDARG (FALSE from SHGetSpecialFolderPath).
#include <string>

#include "platform/base/Types.h"

struct HWND__;
using HWND = HWND__*;

inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_MYDOCUMENTS = CSIDL_PERSONAL;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
inline constexpr int CSIDL_WINDOWS = 0x0024;
inline constexpr int CSIDL_PROGRAM_FILES = 0x0026;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;
inline constexpr int CSIDL_FLAG_DONT_VERIFY = 0x4000;
inline constexpr int CSIDL_FLAG_MASK = 0xFF00;

inline constexpr DWORD SHGFP_TYPE_CURRENT = 0;
inline constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

// pszPath receives at most MAX_PATH characters with the NUL.
HRESULT SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPSTR pszPath);
HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);
BOOL SHGetSpecialFolderPathA(HWND hwnd, LPSTR pszPath, int csidl, BOOL fCreate);
BOOL SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate);

namespace qm {
// The Windows path of a known folder ("" for an unknown CSIDL); for our own
// platform code.
std::string KnownFolderPath(int csidl);
}  // namespace qm
