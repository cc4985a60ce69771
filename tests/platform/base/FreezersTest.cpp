// Where the cgroup freezers are, as the mount table says: each layout a
// machine may have, and the cgroup paths that lead into a hierarchy or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/kernel/Freezers.h"

namespace {

using qm::freezers::FolderOf;
using qm::freezers::FromMountTable;
using qm::freezers::Mount;

// Joins each mount's two parts into one string, such as "/my cgroups at /lxc/box", so that a whole
// list can be compared with the expected one and reads well when a check fails.
std::vector<std::string> Points(const std::vector<Mount>& mounts) {
    std::vector<std::string> points;
    for (const Mount& mount : mounts) points.push_back(mount.point + " at " + mount.root);
    return points;
}

// The rows cover what a simple text search would get wrong. The optional fields before the lone
// "-" vary in number, so the filesystem type has to be found after it. "freezer" must be a whole
// option, since name=freezerish does not count. A space in a mount point is written as \040 and
// must be decoded, and lines too short to hold a mount are skipped.
TEST(Freezers, FoundWhereverTheMountTableSaysTheyAre) {
    const struct {
        const char* layout;
        const char* table;
        // Expected mounts, as Points writes them: unified for cgroup2 entries, freezer for v1
        // hierarchies that carry that controller. Either may be empty.
        std::vector<std::string> unified, freezer;
    } cases[] = {
        {"cgroup v2 alone, at the usual place",
         "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 rw,nsdelegate\n",
         {"/sys/fs/cgroup at /"},
         {}},
        {"hybrid: v1 controllers, v2 beside them",
         "31 22 0:28 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
         "32 31 0:29 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
         "37 31 0:34 / /sys/fs/cgroup/freezer rw,relatime - cgroup cgroup rw,freezer\n"
         "40 31 0:37 / /sys/fs/cgroup/systemd rw,relatime - cgroup cgroup rw,name=systemd\n"
         "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n",
         {"/sys/fs/cgroup/unified at /"},
         {"/sys/fs/cgroup/freezer at /"}},
        {"the freezer mounted with other controllers, and optional fields",
         "40 31 0:37 / /cg/all rw,relatime shared:9 master:3 - cgroup none rw,cpu,freezer,devices\n"
         "41 31 0:38 / /cg/name rw,relatime - cgroup none rw,name=freezerish\n",
         {},
         {"/cg/all at /"}},
        {"a container's: a hierarchy's subtree, at a path with a space",
         "50 40 0:26 /lxc/box /my\\040cgroups rw - cgroup2 cgroup2 rw\n", {"/my cgroups at /lxc/box"}, {}},
        {"no cgroups; a short and an empty line", "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n7 8\n\n", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const auto mounts = FromMountTable(c.table);
        EXPECT_EQ(Points(mounts.unified), c.unified);
        EXPECT_EQ(Points(mounts.freezer), c.freezer);
    }
}

// The mount's root is taken off the front of the cgroup path and the rest is put behind the mount
// point: /lxc/box/inner under root /lxc/box gives /my cgroups/inner. The root must match whole
// path components, so /lxc/boxes is outside /lxc/box. A path that climbs with "..", is relative or
// is empty gets no folder, and a mount point ending in a slash does not yield a double one.
TEST(Freezers, ACgroupsFolderIsOnlyEverUnderItsHierarchy) {
    const struct {
        Mount mount;
        const char* cgroup;
        const char* folder;  // empty: not under this mount
    } cases[] = {
        {{"/sys/fs/cgroup/unified", "/"}, "/", "/sys/fs/cgroup/unified"},
        {{"/sys/fs/cgroup/unified", "/"}, "/user.slice/a.scope", "/sys/fs/cgroup/unified/user.slice/a.scope"},
        {{"/sys/fs/cgroup/", "/"}, "/a", "/sys/fs/cgroup/a"},
        {{"/my cgroups", "/lxc/box"}, "/lxc/box/inner", "/my cgroups/inner"},
        {{"/my cgroups", "/lxc/box"}, "/lxc/box", "/my cgroups"},
        {{"/my cgroups", "/lxc/box"}, "/lxc/boxes", ""},
        {{"/my cgroups", "/lxc/box"}, "/other", ""},
        {{"/sys/fs/cgroup", "/"}, "/../../etc", ""},
        {{"/sys/fs/cgroup", "/"}, "relative", ""},
        {{"/sys/fs/cgroup", "/"}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mount.point + " at " + c.mount.root + ": " + c.cgroup);
        EXPECT_EQ(FolderOf(c.mount, c.cgroup), c.folder);
    }
}

}  // namespace
