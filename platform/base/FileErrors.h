#pragma once
// Win32 error codes for what the host file system reports.
#include <filesystem>

#include "platform/base/Types.h"

namespace qm {

// The Win32 code for an errno value from a file operation.
DWORD Win32ErrorFromErrno(int err);

// For a file that is not there: ERROR_PATH_NOT_FOUND when its folder is
// missing too, else ERROR_FILE_NOT_FOUND, as Windows tells them apart.
DWORD MissingFileError(const std::filesystem::path& path);

// Win32ErrorFromErrno, with ENOENT told apart by MissingFileError.
DWORD Win32ErrorForPath(int err, const std::filesystem::path& path);

}  // namespace qm
