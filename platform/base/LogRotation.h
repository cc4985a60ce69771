#pragma once
// The rotation of a log that several processes append to. Each writer looks
// at the log without a lock and, when it finds the log past its limit, asks
// here: the question is put again under a lock every writer of the log
// takes, and only a log still past its limit is rotated. A writer that saw
// the limit crossed at the moment another did then finds the fresh log and
// leaves it, where rotating it again would put a log of a few lines over the
// rotated one. The rotation must leave the log's lines in the rotated file
// in one step (a rename, not a copy and an emptying): appends of the other
// writers take no lock, and a line written between the two steps is lost.
#include <filesystem>

#include "platform/base/FileLock.h"

namespace qm {

// Runs `rotate` when `stillPast` says, under the lock of the log at host
// path `log`, that it is still past its limit; whether it rotated. Without
// the lock (its folder cannot be made) the question is put all the same:
// a log that never rotates would grow without end.
template <class StillPast, class Rotate>
bool RotateLogOnce(const std::filesystem::path& log, StillPast&& stillPast, Rotate&& rotate) {
    FileLock lock(log);
    if (!stillPast()) return false;
    rotate();
    return true;
}

}  // namespace qm
