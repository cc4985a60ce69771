/*
 * Translates errno values into Win32 codes; several share one code, and unlisted values become
 * ERROR_GEN_FAILURE. ENOENT does not tell which part of a path is missing, so the path-aware
 * variant stats the parent folder to decide.
 */
#include "platform/base/FileErrors.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/base/Errors.h"

namespace qm {

DWORD Win32ErrorFromErrno(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    default: return ERROR_GEN_FAILURE;
    }
}

DWORD MissingFileError(const std::filesystem::path& path) {
    struct stat st {};
    std::filesystem::path parent = path.parent_path();
    // A bare name such as "a.ini" has an empty parent and skips this test. A parent that is no
    // directory counts as a missing path.
    if (!parent.empty() && (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

DWORD Win32ErrorForPath(int err, const std::filesystem::path& path) {
    return err == ENOENT ? MissingFileError(path) : Win32ErrorFromErrno(err);
}

}  // namespace qm
