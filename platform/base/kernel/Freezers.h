#pragma once
// Whether a thread is held by a cgroup freezer: cgroup v2's, which says
// "frozen 1" in its cgroup's cgroup.events, or the v1 freezer's FROZEN.
// Where each hierarchy is mounted is read from the mount table, not
// assumed: v2 may be at /sys/fs/cgroup, at /sys/fs/cgroup/unified beside
// the v1 controllers, or anywhere else.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace qm::freezers {

// A mounted cgroup hierarchy: its mount point, and the cgroup at its root
// (as /proc/<pid>/cgroup names cgroups).
struct Mount {
    std::string point;
    std::string root;
};

struct Mounts {
    std::vector<Mount> unified;  // cgroup v2
    std::vector<Mount> freezer;  // the v1 hierarchy that holds the freezer
};

// The cgroup mounts in a mount table (/proc/self/mountinfo's lines).
Mounts FromMountTable(std::string_view table);

// The folder of `cgroup` (a path as /proc/<pid>/cgroup gives it) under
// `mount`; empty when that cgroup is not under the mount's root.
std::string FolderOf(const Mount& mount, std::string_view cgroup);

// The cgroup of a /proc/<pid>/cgroup file's process in the v2 hierarchy
// (`unified`) or in the v1 freezer's; empty when it has none there.
std::string CgroupIn(std::string_view groups, bool unified);

// Whether the thread `tid` (as this process's /proc names it) is frozen.
bool Frozen(pid_t tid);

}  // namespace qm::freezers
