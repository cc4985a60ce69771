/*
 * Tells whether a thread is frozen by joining two tables from /proc: the thread's cgroup file
 * names its cgroup in each hierarchy, and the mount table says where those hierarchies are
 * mounted. Frozen drives this: CgroupIn picks the paths, FromMountTable the mounts, and AnyHas
 * reads a state file in each folder that FolderOf builds from the two. Nothing is kept between
 * calls, and a cgroup or mount that is not found counts as not frozen.
 */
#include "platform/base/kernel/Freezers.h"

#include <algorithm>
#include <string>

#include "platform/base/kernel/ProcFiles.h"

namespace qm::freezers {
namespace {

using procfiles::NextLine;

// The mount table writes a space, tab, newline or backslash in a path as
// three octal digits after a backslash.
std::string Unescape(std::string_view field) {
    std::string out;
    const auto octal = [&](size_t k) { return k < field.size() && field[k] >= '0' && field[k] <= '7'; };
    for (size_t i = 0; i < field.size(); ++i) {
        // "\040" gives 0, 4 << 3 and 0, so 32, a space. A backslash without three octal digits
        // after it is copied as it stands.
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out.push_back(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                            (field[i + 3] - '0')));
            // Skips the three digits; the loop's own step passes the backslash.
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

// Compares whole items between commas, so "freezer2" does not match "freezer". In "rw,freezer" the
// items span 0 to 2 and 3 to 10, then 11 ends the loop.
bool HasOption(std::string_view options, std::string_view name) {
    size_t at = 0;
    while (at <= options.size()) {
        const size_t end = std::min(options.find(',', at), options.size());
        if (options.substr(at, end - at) == name) return true;
        at = end + 1;
    }
    return false;
}

// A path from a file of the system that could lead out of the hierarchy.
bool Unsafe(std::string_view path) { return path.empty() || path.front() != '/' || path.find("/..") != std::string_view::npos; }

bool AnyHas(const std::vector<Mount>& mounts, std::string_view cgroup, const char* file, std::string_view says) {
    for (const Mount& mount : mounts) {
        const std::string folder = FolderOf(mount, cgroup);
        // This mount does not show the cgroup; another one may.
        if (folder.empty()) continue;
        const std::string text = procfiles::Read(folder + "/" + file);
        size_t from = 0;
        while (from < text.size())
            if (NextLine(text, from) == says) return true;
    }
    return false;
}

}  // namespace

// A line: "ID PARENT MAJ:MIN ROOT POINT OPTIONS [TAGS...] - TYPE SOURCE SUPER".
Mounts FromMountTable(std::string_view table) {
    Mounts mounts;
    size_t from = 0;
    while (from < table.size()) {
        const std::vector<std::string_view> fields = procfiles::Fields(NextLine(table, from));
        // Six fixed fields come before the tags, whose number varies, so the search for the dash
        // starts at index 6. With one tag the dash is at 7, the type at 8 and the super options at
        // 10.
        size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-") ++dash;
        if (fields.size() < 6 || dash + 1 >= fields.size()) continue;
        const std::string_view type = fields[dash + 1];
        const std::string_view super = dash + 3 < fields.size() ? fields[dash + 3] : std::string_view();
        // Mount takes the point first, while the table lists the root first.
        Mount mount{Unescape(fields[4]), Unescape(fields[3])};
        if (type == "cgroup2") mounts.unified.push_back(std::move(mount));
        else if (type == "cgroup" && HasOption(super, "freezer")) mounts.freezer.push_back(std::move(mount));
    }
    return mounts;
}

std::string FolderOf(const Mount& mount, std::string_view cgroup) {
    if (Unsafe(cgroup) || Unsafe(mount.root) || mount.point.empty()) return {};
    std::string_view root = mount.root;
    if (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
    std::string_view below = cgroup;
    if (root != "/") {
        if (cgroup.substr(0, root.size()) != root) return {};
        // With root "/a" and point "/mnt", cgroup "/a/b" leaves "/b" and gives "/mnt/b"; "/a"
        // itself leaves nothing and gives "/mnt".
        below = cgroup.substr(root.size());
        if (!below.empty() && below.front() != '/') return {};  // "/ab" is not below "/a"
    }
    std::string folder = mount.point;
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    if (below != "/") folder += below;
    return folder;
}

// A line: "0::PATH" for v2, "N:CONTROLLERS:PATH" for a v1 hierarchy.
std::string CgroupIn(std::string_view groups, bool unified) {
    size_t from = 0;
    while (from < groups.size()) {
        const std::string_view line = NextLine(groups, from);
        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        // Only the first two colons separate fields, so a path may hold colons of its own.
        if (second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        if (unified ? controllers.empty() && line.substr(0, first) == "0" : HasOption(controllers, "freezer"))
            return std::string(line.substr(second + 1));
    }
    return {};
}

bool Frozen(pid_t tid) {
    const std::string id = std::to_string(tid);
    // The same id serves as process and as task, so the caller needs no process id.
    const std::string groups = procfiles::Read("/proc/" + id + "/task/" + id + "/cgroup");
    const std::string unified = CgroupIn(groups, true), v1 = CgroupIn(groups, false);
    if (unified.empty() && v1.empty()) return false;
    const Mounts mounts = FromMountTable(procfiles::Read("/proc/self/mountinfo", size_t{1} << 20));
    // Both hierarchies may be mounted side by side; a freeze in either one is enough.
    return (!unified.empty() && AnyHas(mounts.unified, unified, "cgroup.events", "frozen 1")) ||
           (!v1.empty() && AnyHas(mounts.freezer, v1, "freezer.state", "FROZEN"));
}

}  // namespace qm::freezers
