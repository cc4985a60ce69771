#include "platform/base/FileLock.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "platform/base/AtomicFile.h"
#include "platform/base/Errors.h"
#include "platform/base/SystemRoot.h"

namespace qm {

namespace {
// The lock file's name: a stable hash of the data file's absolute path, so
// every process that names the same file takes the same lock.
std::filesystem::path LockFileFor(const std::filesystem::path& file) {
    std::string key = std::filesystem::absolute(file).lexically_normal().string();
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.lock", static_cast<unsigned long long>(hash));
    return SystemRoot() / ".locks" / name;
}
}  // namespace

FileLock::FileLock(const std::filesystem::path& file) {
    std::filesystem::path lockFile = LockFileFor(file);
    std::error_code ec;
    std::filesystem::create_directories(lockFile.parent_path(), ec);
    m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_error = Win32ErrorFromErrno(errno);
        return;
    }
    // flock locks belong to the open file description, so two threads of one
    // process exclude each other as two processes do.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        m_error = Win32ErrorFromErrno(errno);
        ::close(m_fd);
        m_fd = -1;
        return;
    }
}

FileLock::~FileLock() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace qm
