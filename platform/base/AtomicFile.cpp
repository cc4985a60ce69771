#include "platform/base/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Errors.h"

namespace qm {

namespace {
std::atomic<AtomicWriteHook> g_hook{nullptr};
std::atomic<unsigned> g_counter{0};

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}
// The rename is durable only once the folder's entry is on disk. A folder
// that cannot be opened or synced leaves the write as done: the data is.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// Temporaries are named "<target>.tmp-<pid>-<n>". One whose writer process
// is gone (killed between write and rename) would stay forever: remove it.
// A live writer's temporary is left alone.
void RemoveDeadWritersTemporaries(const std::filesystem::path& target) {
    const std::string prefix = target.filename().string() + ".tmp-";
    std::error_code ec;
    std::filesystem::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* digits = name.c_str() + prefix.size();
        char* stop = nullptr;
        long pid = std::strtol(digits, &stop, 10);
        if (stop == digits || *stop != '-' || pid <= 0) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlink(it->path().c_str());
    }
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
    std::filesystem::path temporary = target;
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(g_counter.fetch_add(1));
    return temporary;
}

namespace {

// The mode a write gives `target` (an existing target's own), or the refusal
// of a target no write may replace.
DWORD TargetMode(const std::filesystem::path& target, mode_t& mode) {
    mode = 0666 & ~[] {
        mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }();
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        // A folder, a FIFO or a device is no file to replace.
        if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
        if (!(st.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
        mode = st.st_mode & 07777;
    }
    return ERROR_SUCCESS;
}

int CreateTemporary(const std::filesystem::path& temporary, mode_t mode) {
    return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

}  // namespace

DWORD ProbeAtomicWrite(const std::filesystem::path& target) {
    mode_t mode = 0;
    if (const DWORD refused = TargetMode(target, mode)) return refused;
    const std::filesystem::path temporary = TemporaryBeside(target);
    const int fd = CreateTemporary(temporary, mode);
    if (fd < 0) return Win32ErrorForPath(errno, temporary);
    ::close(fd);
    ::unlink(temporary.c_str());
    return ERROR_SUCCESS;
}

DWORD WriteFileAtomically(const std::filesystem::path& target, std::string_view content, WriteDurability durability) {
    const bool synced = durability == WriteDurability::Synced;
    mode_t mode = 0;
    if (const DWORD refused = TargetMode(target, mode)) return refused;
    std::filesystem::path temporary = TemporaryBeside(target);
    int fd = CreateTemporary(temporary, mode);
    if (fd < 0) return Win32ErrorForPath(errno, temporary);
    bool ok = WriteAll(fd, content);
    int err = ok ? 0 : errno;
    if (ok) ::fchmod(fd, mode);  // umask may have narrowed the mode of a kept file
    // The data must be on disk before the rename is, or a power loss can
    // leave an empty file under the target's name.
    if (ok && synced && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return Win32ErrorFromErrno(err);
    }
    if (AtomicWriteHook hook = g_hook.load()) hook(temporary, target);
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(temporary.c_str());
        return Win32ErrorFromErrno(err);
    }
    if (synced) SyncFolder(target.parent_path());
    RemoveDeadWritersTemporaries(target);
    return ERROR_SUCCESS;
}

DWORD ReadWholeFile(const std::filesystem::path& path, std::string& content, size_t limit) {
    content.clear();
    // Opened without waiting, and judged by what was opened rather than by
    // the name, which may be replaced in between: a FIFO opens at once this
    // way and is then refused. A socket cannot be opened at all.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENXIO ? ERROR_ACCESS_DENIED : Win32ErrorFromErrno(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ERROR_ACCESS_DENIED;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > limit) {
        ::close(fd);
        return ERROR_FILE_TOO_LARGE;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            content.clear();
            return Win32ErrorFromErrno(err);
        }
        if (n == 0) break;
        // A file that grew while it was read.
        if (static_cast<size_t>(n) > limit - content.size()) {
            ::close(fd);
            content.clear();
            return ERROR_FILE_TOO_LARGE;
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ERROR_SUCCESS;
}

void SetAtomicWriteHookForTesting(AtomicWriteHook hook) { g_hook.store(hook); }

}  // namespace qm
