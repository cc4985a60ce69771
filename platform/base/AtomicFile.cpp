#include "platform/base/AtomicFile.h"

#include <atomic>
#include <cerrno>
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
}  // namespace

std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
    std::filesystem::path temporary = target;
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(g_counter.fetch_add(1));
    return temporary;
}

DWORD WriteFileAtomically(const std::filesystem::path& target, std::string_view content) {
    mode_t mode = 0666 & ~[] {
        mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }();
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
        if (!(st.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
        mode = st.st_mode & 07777;
    }
    std::filesystem::path temporary = TemporaryBeside(target);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return Win32ErrorForPath(errno, temporary);
    bool ok = WriteAll(fd, content);
    int err = ok ? 0 : errno;
    if (ok) ::fchmod(fd, mode);  // umask may have narrowed the mode of a kept file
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
    return ERROR_SUCCESS;
}

DWORD ReadWholeFile(const std::filesystem::path& path, std::string& content) {
    content.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Win32ErrorFromErrno(errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return ERROR_ACCESS_DENIED;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return Win32ErrorFromErrno(err);
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ERROR_SUCCESS;
}

void SetAtomicWriteHookForTesting(AtomicWriteHook hook) { g_hook.store(hook); }

}  // namespace qm
