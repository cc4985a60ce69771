/*
 * Creates and removes directories by mapping the Windows path to a host path and turning errno
 * into Win32 codes. The A and W functions convert to UTF-8 and share one helper for each job.
 * Single levels are made by MakeOne, which MakeAll repeats from the root down for the functions
 * that create whole trees.
 */
#include "platform/base/Directories.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/AtomicFile.h"
#include "platform/base/Errors.h"
#include "platform/base/FileText.h"
#include "platform/base/Paths.h"

namespace {

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

DWORD MakeOne(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0777) == 0) return ERROR_SUCCESS;
    int err = errno;
    // A missing parent and a file standing in the parent's place both count as path not found.
    if (err == ENOENT || err == ENOTDIR) return ERROR_PATH_NOT_FOUND;
    return qm::Win32ErrorFromErrno(err);
}

BOOL CreateDirectoryUtf8(const std::string& path) {
    auto host = qm::HostPathOrSetError(path);
    if (!host) return FALSE;
    DWORD rc = MakeOne(*host);
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

BOOL RemoveDirectoryUtf8(const std::string& path) {
    auto host = qm::HostPathOrSetError(path);
    if (!host) return FALSE;
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a directory is refused with
    // ERROR_DIRECTORY and its target stays untouched.
    if (::lstat(host->c_str(), &st) != 0) return Fail(qm::Win32ErrorFromErrno(errno));
    if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
    // rmdir may report a directory with entries as EEXIST or ENOTEMPTY; folding them gives callers
    // one code.
    if (::rmdir(host->c_str()) != 0) return Fail(qm::Win32ErrorFromErrno(errno == EEXIST ? ENOTEMPTY : errno));
    return TRUE;
}

// Makes every missing level of `dir`; the Win32 code of the first failure.
DWORD MakeAll(const std::filesystem::path& dir) {
    std::filesystem::path sofar;
    // Iterating "/r/a" yields "/", "r" and "a", so the levels tried are "/", "/r" and "/r/a".
    // Levels made before a failure are left in place.
    for (const auto& part : dir) {
        sofar /= part;
        struct stat st {};
        if (::stat(sofar.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
            continue;
        }
        DWORD rc = MakeOne(sofar);
        if (rc != ERROR_SUCCESS && rc != ERROR_ALREADY_EXISTS) return rc;  // ALREADY: another process made it
    }
    return ERROR_SUCCESS;
}

int CreateDirectoryTree(const std::string& path) {
    if (!qm::IsAbsoluteWindowsPath(path)) {
        SetLastError(ERROR_BAD_PATHNAME);
        return ERROR_BAD_PATHNAME;
    }
    DWORD rc = ERROR_SUCCESS;
    // When the path is refused, rc keeps the code HostPath stored and falls through to the common
    // exit.
    auto host = qm::HostPath(path, &rc);
    if (host) {
        struct stat st {};
        if (::stat(host->c_str(), &st) == 0)
            rc = S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
        else
            rc = MakeAll(*host);
    }
    // The last error is set on success as well, so it agrees with the returned code.
    SetLastError(rc);
    return static_cast<int>(rc);
}

}  // namespace

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    return CreateDirectoryUtf8(qm::filetext::Utf8(lpPathName));
}
BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    return CreateDirectoryUtf8(qm::filetext::Utf8(lpPathName));
}
BOOL RemoveDirectoryA(LPCSTR lpPathName) { return RemoveDirectoryUtf8(qm::filetext::Utf8(lpPathName)); }
BOOL RemoveDirectoryW(LPCWSTR lpPathName) { return RemoveDirectoryUtf8(qm::filetext::Utf8(lpPathName)); }

int SHCreateDirectoryExA(HWND, LPCSTR pszPath, const SECURITY_ATTRIBUTES*) {
    return CreateDirectoryTree(qm::filetext::Utf8(pszPath));
}
int SHCreateDirectoryExW(HWND, LPCWSTR pszPath, const SECURITY_ATTRIBUTES*) {
    return CreateDirectoryTree(qm::filetext::Utf8(pszPath));
}

BOOL MakeSureDirectoryPathExists(LPCSTR DirPath) {
    std::string path = qm::filetext::Utf8(DirPath);
    size_t last = path.find_last_of("\\/");
    // "C:\a\b.txt" is cut to "C:\a\", and "C:\a\b" is cut the same way: b is made only if a
    // separator follows it.
    if (last == std::string::npos) return TRUE;  // a bare file name: nothing to make
    auto host = qm::HostPathOrSetError(path.substr(0, last + 1));
    if (!host) return FALSE;
    DWORD rc = MakeAll(*host);
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}
