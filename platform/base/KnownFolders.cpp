/*
 * Turns CSIDL numbers into Windows paths under the user's profile or at fixed places on C:. The
 * four shell functions differ only in character type, argument order and result type; GetFolder
 * does their shared work, creating the folder on request before it copies the path out.
 */
#include "platform/base/KnownFolders.h"

#include <system_error>

#include "platform/base/Errors.h"
#include "platform/base/FileText.h"
#include "platform/base/Paths.h"
#include "platform/base/SystemRoot.h"

namespace qm {

std::string KnownFolderPath(int csidl) {
    const std::string user = UserProfilePath() + "\\";
    // Flags sit in the masked bits, so 0x801A (create plus CSIDL_APPDATA) selects the 0x001A case.
    switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_APPDATA: return user + kProfileFolders[1];
    case CSIDL_LOCAL_APPDATA: return user + kProfileFolders[2];
    case CSIDL_COMMON_APPDATA: return "C:\\ProgramData";
    case CSIDL_PROGRAM_FILES: return "C:\\Program Files";
    case CSIDL_PERSONAL: return user + kProfileFolders[0];
    case CSIDL_WINDOWS: return "C:\\Windows";
    default: return {};
    }
}

}  // namespace qm

namespace {

template <class C>
HRESULT GetFolder(int csidl, bool create, C* out) {
    if (!out) return E_INVALIDARG;
    std::string path = qm::KnownFolderPath(csidl);
    if (path.empty()) return E_INVALIDARG;
    if (create) {
        auto host = qm::HostPath(path);
        std::error_code ec;
        // create_directories also returns false when the folder already exists, so only a set
        // error code counts as failure.
        if (!host || (!std::filesystem::create_directories(*host, ec) && ec)) return E_FAIL;
    }
    auto text = qm::filetext::As<C>(path);
    if (!qm::filetext::CopyTruncated<C>(text, out, MAX_PATH)) return E_FAIL;
    return S_OK;
}

}  // namespace

HRESULT SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR pszPath) {
    return GetFolder(csidl, csidl & CSIDL_FLAG_CREATE, pszPath);
}
HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR pszPath) {
    return GetFolder(csidl, csidl & CSIDL_FLAG_CREATE, pszPath);
}
BOOL SHGetSpecialFolderPathA(HWND, LPSTR pszPath, int csidl, BOOL fCreate) {
    return SUCCEEDED(GetFolder(csidl, fCreate || (csidl & CSIDL_FLAG_CREATE), pszPath)) ? TRUE : FALSE;
}
BOOL SHGetSpecialFolderPathW(HWND, LPWSTR pszPath, int csidl, BOOL fCreate) {
    return SUCCEEDED(GetFolder(csidl, fCreate || (csidl & CSIDL_FLAG_CREATE), pszPath)) ? TRUE : FALSE;
}
