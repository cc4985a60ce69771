/*
 * Answers the Win32 attribute calls with stat and chmod on the host. The A and W entry points
 * bring the file name to UTF-8 and share one helper per operation, which resolves the Windows path
 * to a host path before touching the file. A failure leaves its reason in the last error and comes
 * back as FALSE or INVALID_FILE_ATTRIBUTES. The two converters at the top also serve the directory
 * search, so both report a file alike.
 */
#include "platform/base/FileAttributes.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/base/AtomicFile.h"
#include "platform/base/Errors.h"
#include "platform/base/FileText.h"
#include "platform/base/Paths.h"

namespace qm {

DWORD FileAttributesOf(const struct ::stat& st) {
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    // The owner's write bit alone decides: mode 0644 gives 0x20, mode 0444 gives 0x21.
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// The offset is the number of seconds from 1601 to 1970, so Unix time 0 becomes 116444736000000000
// ticks. A time before 1970 wraps in the unsigned cast and comes right again in the addition.
FILETIME FileTimeOf(const timespec& t) {
    // 100 ns intervals since 1601-01-01.
    uint64_t ticks = (static_cast<uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull +
                     static_cast<uint64_t>(t.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace qm

namespace {

// stat() of a Windows path; false with the last error set.
bool StatPath(const std::string& path, struct stat& st) {
    auto host = qm::HostPathOrSetError(path);
    if (!host) return false;
    if (::stat(host->c_str(), &st) != 0) {
        SetLastError(qm::Win32ErrorForPath(errno, *host));
        return false;
    }
    return true;
}

DWORD GetAttributes(const std::string& path) {
    struct stat st {};
    return StatPath(path, st) ? qm::FileAttributesOf(st) : INVALID_FILE_ATTRIBUTES;
}

BOOL GetAttributesEx(const std::string& path, GET_FILEEX_INFO_LEVELS level, LPVOID out) {
    if (level != GetFileExInfoStandard || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st {};
    if (!StatPath(path, st)) return FALSE;
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(out);
    data->dwFileAttributes = qm::FileAttributesOf(st);
    data->ftCreationTime = qm::FileTimeOf(st.st_mtim);  // the host keeps no creation time
    data->ftLastAccessTime = qm::FileTimeOf(st.st_atim);
    data->ftLastWriteTime = qm::FileTimeOf(st.st_mtim);
    // The host gives directories a size of their own, reported here as 0. A file of 5 GiB
    // (0x140000000) splits into high 1 and low 0x40000000.
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    return TRUE;
}

BOOL SetAttributes(const std::string& path, DWORD attributes) {
    auto host = qm::HostPathOrSetError(path);
    if (!host) return FALSE;
    struct stat st {};
    if (::stat(host->c_str(), &st) != 0) {
        SetLastError(qm::Win32ErrorFromErrno(errno));
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) return TRUE;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type.
    mode_t mode = st.st_mode & 07777;
    // Setting read-only takes write permission from everyone, but clearing it returns only the
    // owner's: 0666 becomes 0444, then 0644.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (::chmod(host->c_str(), mode) != 0) {
        SetLastError(qm::Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

}  // namespace

DWORD GetFileAttributesA(LPCSTR lpFileName) { return GetAttributes(qm::filetext::Utf8(lpFileName)); }
DWORD GetFileAttributesW(LPCWSTR lpFileName) { return GetAttributes(qm::filetext::Utf8(lpFileName)); }
BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
    return GetAttributesEx(qm::filetext::Utf8(lpFileName), level, info);
}
BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
    return GetAttributesEx(qm::filetext::Utf8(lpFileName), level, info);
}
BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD attributes) {
    return SetAttributes(qm::filetext::Utf8(lpFileName), attributes);
}
BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD attributes) {
    return SetAttributes(qm::filetext::Utf8(lpFileName), attributes);
}
// True for folders too. Any failure to stat reads as absent, including a symbolic link whose
// target is gone.
BOOL PathFileExistsA(LPCSTR pszPath) { return GetFileAttributesA(pszPath) != INVALID_FILE_ATTRIBUTES; }
BOOL PathFileExistsW(LPCWSTR pszPath) { return GetFileAttributesW(pszPath) != INVALID_FILE_ATTRIBUTES; }
