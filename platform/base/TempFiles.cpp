/*
 * Gives out the path of the user's temporary folder and forms temporary file names in a folder of
 * the caller's choice. The A and W entry points share templates that work on UTF-8 paths inside
 * and convert to the caller's character type at the end. Paths keep their Windows form for the
 * caller and are mapped to a host path just for the file system calls.
 */
#include "platform/base/TempFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>

#include "platform/base/Errors.h"
#include "platform/base/FileErrors.h"
#include "platform/base/FileText.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Paths.h"

namespace {

template <class C>
DWORD TempPath(DWORD size, C* buffer) {
    std::string path = qm::KnownFolderPath(CSIDL_LOCAL_APPDATA) + "\\Temp\\";
    // Failing to map or make the folder is not reported; the caller still gets the path.
    if (auto host = qm::HostPath(path)) {
        std::error_code ec;
        std::filesystem::create_directories(*host, ec);
    }
    auto text = qm::filetext::As<C>(path);
    return qm::filetext::CopyOrNeeded<C>(text, buffer, size);
}

// Adds a backslash only if the folder lacks a separator. Folder C:\T, prefix "report" and number
// 0x1A2B give C:\T\rep1A2B.TMP.
std::string NameFor(std::string folder, const std::string& prefix, UINT unique) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X.TMP", unique & 0xFFFF);
    std::u16string wide = qm::filetext::Utf8ToUtf16(prefix);
    return folder + qm::filetext::Utf16ToUtf8(wide.substr(0, 3)) + hex;
}

template <class C>
UINT TempFileName(const C* pathName, const C* prefix, UINT unique, C* out) {
    if (!pathName || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder = qm::filetext::Utf8(pathName);
    std::string pre = qm::filetext::Utf8(prefix);
    auto host = qm::HostPathOrSetError(folder);
    if (!host) return 0;
    struct stat st {};
    if (::stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // Tested with the longest number, four hex digits, before any file is made, so that whichever
    // number is chosen the name and its terminator fit in MAX_PATH characters.
    if (qm::filetext::As<C>(NameFor(folder, pre, 0xFFFF)).size() >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    std::string name;
    if (unique) {
        name = NameFor(folder, pre, unique);
    } else {
        // Start from the clock, as Windows does, and count up past names in use.
        auto start = static_cast<UINT>(std::chrono::steady_clock::now().time_since_epoch().count()) & 0xFFFF;
        // A start of 0xFFFE tries FFFE, FFFF, then 1, 2 and so on. Zero is skipped because it
        // means "no number yet" here and failure to the caller.
        for (UINT i = 0; i < 0x10000 && !unique; ++i) {
            UINT candidate = (start + i) & 0xFFFF;
            if (candidate == 0) continue;
            name = NameFor(folder, pre, candidate);
            auto file = qm::HostPath(name);
            if (!file) break;
            // O_EXCL makes the test for a free name and the creation one step, so two processes
            // cannot both take the same name.
            int fd = ::open(file->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                // Ends the loop and becomes the return value; the empty file stays behind to hold
                // the name.
                unique = candidate;
            } else if (errno != EEXIST) {
                SetLastError(qm::Win32ErrorFromErrno(errno));
                return 0;
            }
        }
        if (!unique) {
            SetLastError(ERROR_FILE_EXISTS);
            return 0;
        }
    }
    qm::filetext::CopyTruncated<C>(qm::filetext::As<C>(name), out, MAX_PATH);
    return unique;
}

}  // namespace

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) { return TempPath(nBufferLength, lpBuffer); }
DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) { return TempPath(nBufferLength, lpBuffer); }
UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
    return TempFileName(lpPathName, lpPrefixString, uUnique, lpTempFileName);
}
UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
    return TempFileName(lpPathName, lpPrefixString, uUnique, lpTempFileName);
}
