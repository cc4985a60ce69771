/*
 * Copies, moves and deletes files through host system calls. The A and W entry points convert
 * their names to UTF-8 and pass them to one helper per operation, which resolves host paths and
 * turns an error code into the last error plus FALSE. A move is a rename where possible and falls
 * back on the copy routine when a regular file crosses file systems.
 */
#include "platform/base/FileOperations.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/AtomicFile.h"
#include "platform/base/Errors.h"
#include "platform/base/FileText.h"
#include "platform/base/Paths.h"

namespace {

using std::filesystem::path;

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// On false, errno still describes the failed read or write, so the caller must save it before its
// next system call.
bool CopyBytes(int from, int to) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the file and means success; a negative count is a failure.
        if (n <= 0) return n == 0;
        // write may take fewer bytes than asked, so the loop goes on from the first unwritten one.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return false;
            done += w;
        }
    }
}

// Whether `target` may be replaced: ERROR_SUCCESS, or why not.
DWORD CheckReplaceable(const path& target, bool failIfExists, DWORD existsError) {
    // A rename needs write permission on the folder, not on the target, so without these checks a
    // read-only file would be replaced. Existence is tested before type: with failIfExists, a
    // folder yields existsError too.
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return ERROR_SUCCESS;
    if (failIfExists) return existsError;
    // A folder, a FIFO or a device is no file to replace.
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Host-level copy: into a temporary beside the target, then renamed (or, for
// failIfExists, linked: that fails atomically if the target appeared).
DWORD Copy(const path& source, const path& target, bool failIfExists) {
    int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return qm::Win32ErrorForPath(errno, source);
    struct stat st {};
    // Opening a directory read-only succeeds on the host, so it has to be turned away here.
    if (::fstat(from, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(from);
        return ERROR_ACCESS_DENIED;
    }
    if (DWORD rc = CheckReplaceable(target, failIfExists, ERROR_FILE_EXISTS)) {
        ::close(from);
        return rc;
    }
    path temporary = qm::TemporaryBeside(target);
    // O_EXCL refuses a name already in use. A read-only source mode does not hinder the copy,
    // because the mode given at creation does not restrict this descriptor.
    int to = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (to < 0) {
        DWORD rc = qm::Win32ErrorForPath(errno, temporary);
        ::close(from);
        return rc;
    }
    bool ok = CopyBytes(from, to);
    // Saved at once, since the calls below can overwrite errno.
    int err = ok ? 0 : errno;
    ::close(from);
    // The umask may have removed permission bits at creation, so they are set again. The times
    // come after the last write, which would otherwise move the modification time.
    if (ok) {
        ::fchmod(to, st.st_mode & 07777);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(to, times);
    }
    // close can report a delayed write error. It counts only if the copy had succeeded so far, so
    // the first error is the one kept.
    if (::close(to) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        if (failIfExists) {
            ok = ::link(temporary.c_str(), target.c_str()) == 0;
            if (!ok) err = errno;
        } else {
            ok = ::rename(temporary.c_str(), target.c_str()) == 0;
            if (!ok) err = errno;
        }
    }
    ::unlink(temporary.c_str());  // after a link, or a failure; gone already after a rename
    // The general table maps EEXIST to ERROR_ALREADY_EXISTS, but a copy reports ERROR_FILE_EXISTS.
    if (!ok) return err == EEXIST ? ERROR_FILE_EXISTS : qm::Win32ErrorFromErrno(err);
    qm::RemoveDeadWritersTemporaries(target);
    return ERROR_SUCCESS;
}

BOOL CopyUtf8(const std::string& source, const std::string& target, BOOL failIfExists) {
    auto from = qm::HostPathOrSetError(source);
    if (!from) return FALSE;
    auto to = qm::HostPathOrSetError(target);
    if (!to) return FALSE;
    DWORD rc = Copy(*from, *to, failIfExists);
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

BOOL MoveUtf8(const std::string& source, const std::string& target, DWORD flags) {
    auto from = qm::HostPathOrSetError(source);
    if (!from) return FALSE;
    auto to = qm::HostPathOrSetError(target);
    if (!to) return FALSE;
    struct stat st {};
    // lstat looks at a symbolic link itself, so the link is moved and not the file it points to.
    if (::lstat(from->c_str(), &st) != 0) return Fail(qm::Win32ErrorForPath(errno, *from));
    bool replace = flags & MOVEFILE_REPLACE_EXISTING;
    // Must precede the check below, which would find the source itself and report it as an
    // existing target.
    if (*from == *to) return TRUE;
    // A folder never replaces anything, even with the replace flag; an existing target then gives
    // ERROR_ACCESS_DENIED.
    if (DWORD rc = CheckReplaceable(*to, !replace || S_ISDIR(st.st_mode),
                                    replace ? ERROR_ACCESS_DENIED : ERROR_ALREADY_EXISTS))
        return Fail(rc);
    // RENAME_NOREPLACE lets the kernel refuse a target that appeared after the check above.
    int rc = replace ? ::rename(from->c_str(), to->c_str())
                     : ::renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL && !replace) {
        // A file system without no-replace renames: the check above has to do.
        rc = ::rename(from->c_str(), to->c_str());
    }
    if (rc == 0) return TRUE;
    int err = errno;
    if (err == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    // The source is removed only once the copy is in place, so a failed copy leaves it untouched.
    // Folders and links are not carried across file systems.
    if (err == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(st.st_mode)) {
        if (DWORD copied = Copy(*from, *to, !replace)) return Fail(copied);
        ::unlink(from->c_str());
        return TRUE;
    }
    // The source was found above, so a missing path is looked for on the target's side.
    return Fail(qm::Win32ErrorForPath(err, *to));
}

BOOL DeleteUtf8(const std::string& file) {
    auto host = qm::HostPathOrSetError(file);
    if (!host) return FALSE;
    struct stat st {};
    if (::lstat(host->c_str(), &st) != 0) return Fail(qm::Win32ErrorForPath(errno, *host));
    // Unlinking needs permission on the folder only, so the file's own write bit is tested here. A
    // symbolic link passes, and the link itself is removed.
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))) return Fail(ERROR_ACCESS_DENIED);
    if (::unlink(host->c_str()) != 0) return Fail(qm::Win32ErrorForPath(errno, *host));
    return TRUE;
}

}  // namespace

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    return CopyUtf8(qm::filetext::Utf8(lpExistingFileName), qm::filetext::Utf8(lpNewFileName), bFailIfExists);
}
BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
    return CopyUtf8(qm::filetext::Utf8(lpExistingFileName), qm::filetext::Utf8(lpNewFileName), bFailIfExists);
}
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
    return MoveUtf8(qm::filetext::Utf8(lpExistingFileName), qm::filetext::Utf8(lpNewFileName), MOVEFILE_COPY_ALLOWED);
}
BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
    return MoveUtf8(qm::filetext::Utf8(lpExistingFileName), qm::filetext::Utf8(lpNewFileName), MOVEFILE_COPY_ALLOWED);
}
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    return MoveUtf8(qm::filetext::Utf8(lpExistingFileName), qm::filetext::Utf8(lpNewFileName), dwFlags);
}
BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
    return MoveUtf8(qm::filetext::Utf8(lpExistingFileName), qm::filetext::Utf8(lpNewFileName), dwFlags);
}
BOOL DeleteFileA(LPCSTR lpFileName) { return DeleteUtf8(qm::filetext::Utf8(lpFileName)); }
BOOL DeleteFileW(LPCWSTR lpFileName) { return DeleteUtf8(qm::filetext::Utf8(lpFileName)); }
