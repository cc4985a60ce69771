/*
 * Opens and tests files by Windows path, and offers cheap ways to notice that a file held open was
 * moved or replaced. Narrow and wide entry points meet in Open and Access, which map the path
 * through CrtPath before any host call. The second half makes stamps from a stream, from a whole
 * path or from a name in a held folder, to be compared with each other. NamesMayHaveChanged is the
 * cheaper question to ask first; a watch that failed or ended answers yes, so losing it costs
 * lookups and not missed changes.
 */
#include "platform/base/CrtFiles.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Errors.h"
#include "platform/base/FileText.h"
#include "platform/base/Paths.h"

namespace {

// The C library's mode from a Windows CRT mode: "rt+, ccs=UTF-8" -> "r+".
std::string HostMode(const std::string& mode) {
    std::string out;
    for (char c : mode) {
        // Stops at the comma, so no letter of an encoding name can slip in as a mode letter.
        if (c == ',') break;
        if (c == 'r' || c == 'w' || c == 'a' || c == '+' || c == 'b' || c == 'x') out += c;
    }
    return out;
}

// The host path, or nullopt with errno set as the CRT sets it.
std::optional<std::filesystem::path> CrtPath(const std::string& filename) {
    DWORD error = ERROR_SUCCESS;
    auto host = qm::HostPath(filename, &error);
    // Any code other than the two named here, whatever HostPath reports, comes out as ENOENT.
    if (!host) errno = error == ERROR_ACCESS_DENIED ? EACCES : error == ERROR_INVALID_NAME ? EINVAL : ENOENT;
    return host;
}

int Access(const std::string& filename, int mode) {
    auto host = CrtPath(filename);
    if (!host) return -1;
    // Only bits 2 and 4 may be set: mode 1 fails with EINVAL. The path is mapped first, so a
    // refused path reports its own error even when the mode is bad too.
    if (mode & ~6) {
        errno = EINVAL;
        return -1;
    }
    struct stat st {};
    if (::stat(host->c_str(), &st) != 0) return -1;
    // Write is judged by the owner's write bit alone, and directories pass without it. Read (4)
    // asks no more than that the file exists.
    if ((mode & 2) && !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

FILE* Open(const std::string& filename, const std::string& mode) {
    auto host = CrtPath(filename);
    if (!host) return nullptr;
    std::string hostMode = HostMode(mode);
    // A mode with no known letter, such as "t", ends up empty and is refused here instead of
    // reaching fopen.
    if (hostMode.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    return std::fopen(host->c_str(), hostMode.c_str());
}

}  // namespace

int _access(const char* path, int mode) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    return Access(path, mode);
}

int _waccess(const WCHAR* path, int mode) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    return Access(qm::filetext::Utf8(path), mode);
}

FILE* _fsopen(const char* filename, const char* mode, int) {
    if (!filename || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    return Open(filename, mode);
}

FILE* _wfopen(const WCHAR* filename, const WCHAR* mode) { return _wfsopen(filename, mode, _SH_DENYNO); }

FILE* _wfsopen(const WCHAR* filename, const WCHAR* mode, int) {
    if (!filename || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    return Open(qm::filetext::Utf8(filename), qm::filetext::Utf8(mode));
}

int _fileno(FILE* stream) { return stream ? fileno(stream) : -1; }

long _filelength(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

namespace qm {

namespace {

// The device number serves as volume and the inode as index. A file that only grew keeps both, so
// IsSameFile still holds while size differs.
FileStamp StampOf(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size)};
}

}  // namespace

std::optional<FileStamp> StampOfPath(const char* hostPath) {
    struct stat st {};
    if (!hostPath || ::stat(hostPath, &st) != 0) return std::nullopt;
    return StampOf(st);
}

std::optional<FileStamp> StampOfStream(FILE* stream) {
    struct stat st {};
    // Size is what the host file holds; bytes still waiting in the stream's own buffer are not
    // counted.
    if (!stream || ::fstat(fileno(stream), &st) != 0) return std::nullopt;
    return StampOf(st);
}

OpenFolder OpenFolderAt(const char* hostPath) {
    // O_PATH gives a descriptor good for lookups but not for reading, and O_DIRECTORY makes
    // anything but a folder fail. Failure leaves -1, which StampIn takes as no folder.
    return {hostPath ? ::open(hostPath, O_PATH | O_DIRECTORY | O_CLOEXEC) : -1};
}

void CloseFolder(OpenFolder& folder) {
    if (folder.descriptor >= 0) ::close(folder.descriptor);
    // Resetting to -1 makes a second call do nothing, where closing the old number again could hit
    // a descriptor opened since.
    folder.descriptor = -1;
}

std::optional<FileStamp> StampIn(const OpenFolder& folder, const char* name) {
    struct stat st {};
    // Flags of 0 follow a symbolic link, as stat does in StampOfPath, so stamps from both describe
    // the same target.
    if (folder.descriptor < 0 || !name || ::fstatat(folder.descriptor, name, &st, 0) != 0) return std::nullopt;
    return StampOf(st);
}

FolderWatch WatchFolder(const char* hostPath) {
    if (!hostPath) return {};
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) return {};
    // Writes to a file's contents are not in the mask and queue nothing. IN_ONLYDIR is no event:
    // it makes the call fail when the path is not a folder.
    constexpr uint32_t kNameChanges =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (::inotify_add_watch(descriptor, hostPath, kNameChanges) < 0) {
        ::close(descriptor);
        return {};
    }
    return {descriptor};
}

void StopWatching(FolderWatch& watch) {
    if (watch.descriptor >= 0) ::close(watch.descriptor);
    watch.descriptor = -1;
}

bool NamesMayHaveChanged(FolderWatch& watch) {
    if (watch.descriptor < 0) return true;
    alignas(inotify_event) char notes[4096];
    bool changed = false;
    bool ended = false;
    // Drains the queue until the read would block, so the next call sees only later changes. This
    // relies on the descriptor being non-blocking; otherwise the last read would wait.
    for (;;) {
        const ssize_t n = ::read(watch.descriptor, notes, sizeof notes);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            ended = true;
            break;
        }
        changed = true;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event note;
            std::memcpy(&note, notes + at, sizeof note);
            // The folder went, or notes were lost: nothing tells of its names any more.
            if (note.mask & (IN_IGNORED | IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF)) ended = true;
            // Records vary in length: a 16-byte header plus len bytes of padded name, so one with
            // len 16 moves on by 32.
            at += static_cast<ssize_t>(sizeof note + note.len);
        }
    }
    // With the descriptor now -1, later calls answer true at the top without reading.
    if (ended) StopWatching(watch);
    return changed || ended;
}

}  // namespace qm
