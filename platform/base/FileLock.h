#pragma once
// An exclusive lock around a read-modify-write of a shared file (an ini
// file, the registry store), held across processes and threads alike. The
// lock lives in its own file under <root>/.locks, because the data file itself
// is replaced by every atomic write.
#include <filesystem>

#include "platform/base/Types.h"

namespace qm {

class FileLock {
public:
    // Blocks until the lock for `file` is held. Error() tells whether taking
    // it failed (the lock folder cannot be made, say); the caller then must
    // not write.
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    DWORD Error() const { return m_error; }

private:
    int m_fd = -1;
    DWORD m_error = 0;
};

}  // namespace qm
