#pragma once
// Whole-file replacement that a crash cannot tear: the new content goes to a
// temporary file beside the target, which is then renamed over it. A reader
// sees the old file or the new one, never a mix; a crash before the rename
// leaves the old file as it was. The data and then the folder are synced, so
// a power loss after a write returns does not undo it or leave an empty file.
// A temporary left by a writer that was killed is removed by the next write
// of the same target.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/FileErrors.h"
#include "platform/base/Types.h"

namespace qm {

// Whether a write waits until it is on disk. A snapshot that the next change
// rewrites anyway (a diagnostic dump) needs only the atomic replacement.
enum class WriteDurability { Synced, Unsynced };

// Returns ERROR_SUCCESS or the Win32 code of the failure. A target without
// write permission (read-only) is refused with ERROR_ACCESS_DENIED, as
// Windows refuses to write a read-only file, and so is one that is no regular
// file (a folder, a FIFO, a device). The file mode of an existing target is
// kept.
DWORD WriteFileAtomically(const std::filesystem::path& target, std::string_view content,
                          WriteDurability durability = WriteDurability::Synced);

// Whether WriteFileAtomically could write `target` now: the same refusals,
// and a temporary made beside it and removed again. The target itself is not
// touched, so a probe of a new name leaves nothing there.
DWORD ProbeAtomicWrite(const std::filesystem::path& target);

// Reads a whole file. ERROR_FILE_NOT_FOUND when it does not exist. Anything
// that is not a regular file (a folder, a FIFO, a socket, a device) is
// refused at once with ERROR_ACCESS_DENIED: a FIFO nobody writes would block
// the reader in its open, a device might never end. A file longer than
// `limit` bytes is refused with ERROR_FILE_TOO_LARGE. `content` is empty
// after a refusal.
DWORD ReadWholeFile(const std::filesystem::path& path, std::string& content, size_t limit = SIZE_MAX);

// A fresh name for a temporary file beside `target` (same folder, so a
// rename onto the target is atomic).
std::filesystem::path TemporaryBeside(const std::filesystem::path& target);

// Removes the temporaries beside `target` whose writer process is gone
// (killed between write and rename); a live writer's are left alone. Every
// writer through TemporaryBeside calls it after its rename.
void RemoveDeadWritersTemporaries(const std::filesystem::path& target);

// For tests: called after the temporary is complete and before the rename,
// so a test can stop the process exactly there. nullptr removes it.
using AtomicWriteHook = void (*)(const std::filesystem::path& temporary, const std::filesystem::path& target);
void SetAtomicWriteHookForTesting(AtomicWriteHook hook);

}  // namespace qm
