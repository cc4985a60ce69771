#include "platform/base/kernel/ProcessPresence.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <string>
#include <string_view>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/kernel/ForkLocks.h"
#include "platform/base/kernel/RandomToken.h"

namespace qm::presence {
namespace {

struct Entry {
    std::string folder;
    int fd = -1;
    uint64_t mark = 0;  // 0: none held (yet, or in a child of fork())
    int users = 0;      // shared files of this process in the folder
};

// One entry a system root this process uses (a program uses one; a test
// program many, one after another).
struct Table {
    std::mutex mutex;
    std::vector<std::unique_ptr<Entry>> entries;
};

void ForgetMarksInChild();

Table& TheTable() {
    static Table* table = [] {
        auto* t = new Table;  // used during exit too
        forklocks::Register(forklocks::Rank::Presence, t->mutex, ForgetMarksInChild);
        return t;
    }();
    return *table;
}

// Made when the library is loaded: a child of fork() must not find it half made.
[[maybe_unused]] const bool g_tableMade = (TheTable(), true);

// Nothing is freed here: a child of fork() may not allocate or free yet.
void ForgetMarksInChild() {
    for (const auto& entry : TheTable().entries) entry->mark = 0;
}

bool Lock(int fd, short type, uint64_t at, int command) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(at);
    lock.l_len = 1;
    for (;;) {
        if (fcntl(fd, command, &lock) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Marks stay below 2^62, away from where offsets overflow.
uint64_t NewMark() { return (kernel::RandomToken() >> 2) | 1; }

// A folder nobody here uses any more, whose presence file has been removed
// (its system root with it), is let go: nobody can come to use it.
void LetGoOfRemoved(Table& t) {
    std::erase_if(t.entries, [](const std::unique_ptr<Entry>& entry) {
        struct stat st {};
        if (entry->users > 0 || fstat(entry->fd, &st) != 0 || st.st_nlink > 0) return false;
        close(entry->fd);
        return true;
    });
}

Entry* EntryFor(Table& t, const std::string& folder) {
    for (const auto& entry : t.entries)
        if (entry->folder == folder) return entry.get();
    LetGoOfRemoved(t);
    const std::string path = folder + "/.presence";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->folder = folder;
    entry->fd = fd;
    t.entries.push_back(std::move(entry));
    return t.entries.back().get();
}

// Under the table's lock: this process holds its mark.
void Hold(Entry& entry) {
    for (int attempt = 0; entry.mark == 0 && attempt < 8; ++attempt) {
        const uint64_t mark = NewMark();
        if (Lock(entry.fd, F_WRLCK, mark, F_SETLK)) entry.mark = mark;
    }
}

// The file descriptor and this process's mark for the folder; `use` counts
// a user in, `-1` out.
std::pair<int, uint64_t> Own(const std::filesystem::path& folder, int use = 0) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    Entry* entry = EntryFor(t, folder.string());
    if (!entry) return {-1, 0};
    entry->users = std::max(0, entry->users + use);
    Hold(*entry);
    return {entry->fd, entry->mark};
}

// Reads a small file whole; empty when it cannot be read.
std::string ReadSmall(const std::string& path) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    std::array<char, 512> buffer;
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || text.size() > 64 * 1024) break;
        text.append(buffer.data(), static_cast<size_t>(got));
    }
    close(fd);
    return text;
}

// Whether /proc shows this process's own pid namespace: a pid the kernel
// gives this process (a lock holder's) then names the same process there.
bool ProcIsOurs() {
    static std::atomic<pid_t> checkedFor{0};
    static std::atomic<bool> ours{false};
    const pid_t self = getpid();
    if (checkedFor.load() == self) return ours.load();
    bool same = false;
    const std::string status = ReadSmall("/proc/self/status");
    const size_t at = status.find("\nNSpid:");
    if (at != std::string::npos) {
        // One pid on the line: /proc's namespace is this process's own.
        const std::string_view line = std::string_view(status).substr(at + 7, status.find('\n', at + 1) - at - 7);
        int numbers = 0;
        bool inNumber = false;
        for (char c : line) {
            const bool digit = c >= '0' && c <= '9';
            if (digit && !inNumber) ++numbers;
            inNumber = digit;
        }
        same = numbers == 1;
    } else {
        char link[32] = {};
        const ssize_t got = readlink("/proc/self", link, sizeof link - 1);
        pid_t shown = 0;
        same = got > 0 && std::from_chars(link, link + got, shown).ec == std::errc() && shown == self;
    }
    ours.store(same);
    checkedFor.store(self);
    return same;
}

// A process's freezer: cgroup v2's "frozen 1", or the v1 freezer's FROZEN.
bool Frozen(const std::string& proc) {
    const std::string groups = ReadSmall(proc + "/cgroup");
    size_t from = 0;
    while (from < groups.size()) {
        size_t end = groups.find('\n', from);
        if (end == std::string::npos) end = groups.size();
        const std::string_view line = std::string_view(groups).substr(from, end - from);
        from = end + 1;
        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string path(line.substr(second + 1));
        if (path.find("..") != std::string::npos) continue;
        if (controllers.empty() && line.substr(0, first) == "0") {
            if (ReadSmall("/sys/fs/cgroup" + path + "/cgroup.events").find("frozen 1") != std::string::npos)
                return true;
        } else if (controllers.find("freezer") != std::string_view::npos) {
            if (ReadSmall("/sys/fs/cgroup/freezer" + path + "/freezer.state").rfind("FROZEN", 0) == 0) return true;
        }
    }
    return false;
}

// Who holds `mark` now: its pid, 0 when nobody does, -1 when it cannot be told.
pid_t Holder(int fd, uint64_t mark) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = static_cast<off_t>(mark);
    probe.l_len = 1;
    if (fcntl(fd, F_GETLK, &probe) != 0) return -1;
    if (probe.l_type == F_UNLCK) return 0;
    return probe.l_pid > 0 ? probe.l_pid : -1;
}

}  // namespace

uint64_t Mark(const std::filesystem::path& folder) { return Own(folder).second; }

void Use(const std::filesystem::path& folder) { Own(folder, 1); }

void LetGo(const std::filesystem::path& folder) { Own(folder, -1); }

Runs CanRun(const std::filesystem::path& folder, uint64_t mark) {
    const auto [fd, own] = Own(folder);
    if (fd < 0 || mark == 0) return Runs::Unknown;
    if (mark == own) return Runs::Yes;
    const pid_t pid = Holder(fd, mark);
    if (pid == 0) return Runs::No;  // it has ended
    if (pid < 0 || !ProcIsOurs()) return Runs::Unknown;
    char number[16] = {};
    std::to_chars(number, number + sizeof number - 1, pid);
    const std::string proc = std::string("/proc/") + number;
    const std::string stat = ReadSmall(proc + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return Runs::Unknown;
    const char state = stat[close + 2];
    const bool cannot = state == 'T' || state == 't' || Frozen(proc);
    // Still that process's: the pid named it while its entry was read.
    if (Holder(fd, mark) != pid) return Runs::Unknown;
    return cannot ? Runs::No : Runs::Yes;
}

}  // namespace qm::presence
