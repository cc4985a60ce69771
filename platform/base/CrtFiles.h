#pragma once
// The C runtime's file openers and access test that take Windows paths (see Paths.h). They
// return an ordinary FILE*: read, write and close it with the C library.
// Text and binary modes are the same here (no CR/LF translation), "ccs="
// encodings are not applied, and the sharing flag is accepted and not
// enforced: the host has no share modes. A refused path sets errno (EACCES
// for one leaving the root, ENOENT or EINVAL otherwise) and returns nullptr.
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/base/Types.h"

inline constexpr int _SH_DENYRW = 0x10;
inline constexpr int _SH_DENYWR = 0x20;
inline constexpr int _SH_DENYRD = 0x30;
inline constexpr int _SH_DENYNO = 0x40;

// 0 when the path exists and allows `mode` (0 existence, 2 write, 4 read,
// 6 both; a read-only file refuses 2 with EACCES), else -1 with errno.
int _access(const char* path, int mode);
int _waccess(const WCHAR* path, int mode);

FILE* _fsopen(const char* filename, const char* mode, int shflag);
// The descriptor of a stream, and the size of the file open on a descriptor
// (-1 on error).
int _fileno(FILE* stream);
long _filelength(int fd);
FILE* _wfopen(const WCHAR* filename, const WCHAR* mode);
FILE* _wfsopen(const WCHAR* filename, const WCHAR* mode, int shflag);

namespace qm {

// Which file a host path or an open stream refers to (its volume and index,
// as Windows numbers files), and its size: how a file kept open learns,
// with one look at its name, that someone moved or replaced it.
struct FileStamp {
    uint64_t volume = 0;
    uint64_t index = 0;
    uint64_t size = 0;
    bool IsSameFile(const FileStamp& other) const { return volume == other.volume && index == other.index; }
};
std::optional<FileStamp> StampOfPath(const char* hostPath);
std::optional<FileStamp> StampOfStream(FILE* stream);

// A folder held open, so that a name in it is looked up in one step instead
// of walking the whole path each time. A plain value: it is closed only by
// CloseFolder. A folder that was removed shows no names any more.
struct OpenFolder {
    int descriptor = -1;
};
OpenFolder OpenFolderAt(const char* hostPath);
void CloseFolder(OpenFolder& folder);
std::optional<FileStamp> StampIn(const OpenFolder& folder, const char* name);

// Notes of what changed among the names in one folder (a name added,
// removed or moved, the folder itself gone), queued by the kernel while each
// change happens: one read that does not wait tells a file kept open
// whether a look at its name could show anything new, where the look itself
// is a path lookup. A plain value: it is ended only by StopWatching.
struct FolderWatch {
    int descriptor = -1;
};
// Watches nothing when the folder cannot be watched (gone, or the system's
// watches used up).
FolderWatch WatchFolder(const char* hostPath);
void StopWatching(FolderWatch& watch);
// Whether a name in the folder may have changed since the watch began or
// since the last ask: always so without a watch. The folder's own removal
// or move ends the watch.
bool NamesMayHaveChanged(FolderWatch& watch);

}  // namespace qm
