#pragma once
// Whether another process that uses the named objects of a kernel folder
// can run now. A process that holds an object's guard may be running but
// descheduled on a busy machine, which a wait must wait for, or stopped or
// frozen, which it need not.
//
// Every such process holds one byte of the folder's presence file with a
// process-owned record lock: its mark, a random offset. The kernel tells
// who holds a record lock as a pid of the asker's own pid namespace (none
// when the holder cannot be seen from there), and lets the lock go when the
// holder ends. A pid is only trusted while that byte is still held by the
// same pid after its /proc entry was read: the mark is only ever that one
// process's, so the pid was not another's in between.
//
// A process-owned lock goes when the process closes any open file of that
// file, so the presence file is opened once and never closed.
#include <cstdint>
#include <filesystem>

namespace qm::presence {

// This process's mark in the kernel folder `folder`, taken on first use
// (anew in a child of fork(), which holds none of its parent's); 0 when
// none can be had.
uint64_t Mark(const std::filesystem::path& folder);
// A shared file of this process in the folder opens (Use) or closes
// (LetGo): a folder nobody here uses any more, and whose system root has
// been removed, is let go of.
void Use(const std::filesystem::path& folder);
void LetGo(const std::filesystem::path& folder);

enum class Runs {
    Yes,      // running, runnable or sleeping (it will go on)
    No,       // stopped (a stop signal, a tracer) or frozen, or ended
    Unknown,  // it cannot be seen from here (another pid namespace, no /proc)
};

// Whether the process that holds `mark` in `folder` can run now.
Runs CanRun(const std::filesystem::path& folder, uint64_t mark);

}  // namespace qm::presence
