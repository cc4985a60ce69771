#include "platform/base/kernel/ThreadPresence.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/kernel/Freezers.h"
#include "platform/base/kernel/ProcFiles.h"

namespace qm::presence {
namespace {

using procfiles::Read;

// A process's maps are long in a sanitizer's build.
constexpr size_t kMostMaps = 64 << 20;

std::string TaskFolder(pid_t tid) {
    const std::string id = std::to_string(tid);
    return "/proc/" + id + "/task/" + id;
}

template <class Number>
std::optional<Number> ParseNumber(std::string_view text, int base = 10) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The ids a status file's "NSpid:" line gives, from this process's pid
// namespace down to the thread's own; empty when it has none (a kernel
// before 4.1).
std::vector<uint32_t> NamespaceIds(const std::string& status) {
    std::vector<uint32_t> ids;
    const size_t at = status.find("\nNSpid:");
    if (at == std::string::npos) return ids;
    size_t from = at + 7;
    for (const std::string_view field : procfiles::Fields(procfiles::NextLine(status, from)))
        if (const auto id = ParseNumber<uint32_t>(field)) ids.push_back(*id);
    return ids;
}

// Whether /proc shows this process's own pid namespace: a thread id of
// this namespace then names the same thread there.
bool ProcIsOurs() {
    static std::atomic<pid_t> checkedFor{0};
    static std::atomic<bool> ours{false};
    const pid_t self = getpid();
    if (checkedFor.load() == self) return ours.load();
    bool same = false;
    const std::vector<uint32_t> ids = NamespaceIds(Read("/proc/self/status"));
    if (!ids.empty()) {
        same = ids.size() == 1;
    } else {
        char link[32] = {};
        const ssize_t got = readlink("/proc/self", link, sizeof link - 1);
        same = got > 0 && ParseNumber<pid_t>(std::string_view(link, static_cast<size_t>(got))) == self;
    }
    ours.store(same);
    checkedFor.store(self);
    return same;
}

// The pid namespace of the process `pid` of /proc; 0 when it cannot be read.
uint64_t NamespaceOf(const std::string& pid) {
    char link[64] = {};
    const ssize_t got = readlink(("/proc/" + pid + "/ns/pid").c_str(), link, sizeof link - 1);
    constexpr std::string_view kPrefix = "pid:[";
    const std::string_view text(link, got > 0 ? static_cast<size_t>(got) : 0);
    if (text.substr(0, kPrefix.size()) != kPrefix || text.back() != ']') return 0;
    return ParseNumber<uint64_t>(text.substr(kPrefix.size(), text.size() - kPrefix.size() - 1)).value_or(0);
}

// Whether the process of thread `tid` maps `file`. A maps line:
// "START-END PERMS OFFSET MAJOR:MINOR INODE [PATH]", the device in hex.
bool Maps(pid_t tid, const FileId& file) {
    const std::string maps = Read("/proc/" + std::to_string(tid) + "/maps", kMostMaps);
    size_t from = 0;
    while (from < maps.size()) {
        const std::vector<std::string_view> fields = procfiles::Fields(procfiles::NextLine(maps, from));
        if (fields.size() < 5) continue;
        const size_t colon = fields[3].find(':');
        if (colon == std::string_view::npos) continue;
        const auto major = ParseNumber<unsigned>(fields[3].substr(0, colon), 16);
        const auto minor = ParseNumber<unsigned>(fields[3].substr(colon + 1), 16);
        const auto inode = ParseNumber<uint64_t>(fields[4]);
        if (major && minor && inode && *inode == file.inode && makedev(*major, *minor) == file.device) return true;
    }
    return false;
}

struct Found {
    enum Kind { Thread, None, Hidden } kind;
    pid_t tid = 0;  // as this process's /proc names it
};

// Thread `tid` of namespace `ns` as /proc shows it here: None when that
// namespace has no such thread (or its process does not map `user`),
// Hidden when the namespace cannot be looked into from here.
Found Resolve(uint64_t ns, uint32_t tid, const FileId* user) {
    if (ns == 0 || tid == 0 || !ProcIsOurs()) return {Found::Hidden};
    pid_t found = 0;
    if (ns == OwnNamespace()) {
        const std::string status = Read(TaskFolder(static_cast<pid_t>(tid)) + "/status");
        if (status.empty()) return {Found::None};
        // A thread of a namespace below this one, which knows itself by another id.
        if (NamespaceIds(status).size() > 1) return {Found::None};
        found = static_cast<pid_t>(tid);
    } else {
        // The namespace's processes, found by their namespace; the thread by
        // the id its own namespace gives it (the last of its ids).
        DIR* proc = opendir("/proc");
        if (!proc) return {Found::Hidden};
        bool seen = false;
        while (const dirent* entry = readdir(proc)) {
            const std::string pid = entry->d_name;
            if (!ParseNumber<pid_t>(pid) || NamespaceOf(pid) != ns) continue;
            seen = true;
            DIR* tasks = opendir(("/proc/" + pid + "/task").c_str());
            while (tasks && !found) {
                const dirent* task = readdir(tasks);
                if (!task) break;
                const auto id = ParseNumber<pid_t>(task->d_name);
                if (!id) continue;
                const std::vector<uint32_t> ids = NamespaceIds(Read("/proc/" + pid + "/task/" + task->d_name + "/status"));
                if (!ids.empty() && ids.back() == tid) found = *id;
            }
            if (tasks) closedir(tasks);
            if (found) break;
        }
        closedir(proc);
        if (!seen) return {Found::Hidden};
        if (!found) return {Found::None};
    }
    if (user && !Maps(found, *user)) return {Found::None};
    return {Found::Thread, found};
}

// The thread's own state, not its process's: "T" stopped, "t" stopped by
// its tracer, "Z" or "X" ended; then its freezer.
Runs Judge(pid_t tid) {
    const std::string stat = Read(TaskFolder(tid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return Runs::No;  // it has ended
    const char state = stat[close + 2];
    if (state == 'T' || state == 't' || state == 'Z' || state == 'X') return Runs::No;
    return freezers::Frozen(tid) ? Runs::No : Runs::Yes;
}

}  // namespace

uint64_t NamespaceNow() {
    struct stat st {};
    return stat("/proc/self/ns/pid", &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

uint64_t OwnNamespace() {
    static std::atomic<pid_t> readFor{0};
    static std::atomic<uint64_t> ns{0};
    const pid_t self = getpid();
    if (readFor.load(std::memory_order_acquire) == self) return ns.load(std::memory_order_relaxed);
    ns.store(NamespaceNow(), std::memory_order_relaxed);
    readFor.store(self, std::memory_order_release);
    return ns.load(std::memory_order_relaxed);
}

uint32_t OwnThread() { return static_cast<uint32_t>(gettid()); }

Runs CanRun(uint64_t ns, uint32_t tid, const FileId* user) {
    const Found found = Resolve(ns, tid, user);
    if (found.kind == Found::Hidden) return Runs::Unknown;
    return found.kind == Found::None ? Runs::No : Judge(found.tid);
}

Runs CanRunAmong(std::span<const uint64_t> namespaces, uint32_t tid, const FileId& user) {
    pid_t only = 0;
    int count = 0;
    for (const uint64_t ns : namespaces) {
        const Found found = Resolve(ns, tid, &user);
        if (found.kind == Found::Hidden) return Runs::Unknown;
        if (found.kind == Found::Thread) {
            only = found.tid;
            ++count;
        }
    }
    if (count > 1) return Runs::Unknown;
    return count == 0 ? Runs::No : Judge(only);
}

}  // namespace qm::presence
