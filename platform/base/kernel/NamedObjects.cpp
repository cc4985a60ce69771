// The shared namespace of named kernel objects: name encoding, the files
// under <root>/kernel/ and their byte locks, and this process's name table.
#include "platform/base/kernel/NamedObjects.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <utility>

#include "platform/base/Errors.h"
#include "platform/base/HandleTable.h"
#include "platform/base/SystemRoot.h"
#include "platform/base/kernel/Futex.h"

namespace qm::named {
namespace {

constexpr off_t kGuardByte = 0;
constexpr off_t kReferenceByte = 1;
constexpr off_t kOwnershipByte = 2;
constexpr off_t kFirstSlotByte = 16;

bool LockByte(int fd, short type, off_t at, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void UnlockByte(int fd, off_t at) { LockByte(fd, F_UNLCK, at, false); }

// Does another open file (another process) hold a lock on the byte?
bool OthersHold(int fd, off_t at) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = at;
    probe.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return true;  // cannot tell: do not reset it
    return probe.l_type != F_UNLCK;
}

// Whether the file holds a whole state of this layout.
bool ReadState(int fd, State& state) {
    State read;
    if (pread(fd, &read, sizeof read, 0) != static_cast<ssize_t>(sizeof read)) return false;
    if (std::memcmp(read.magic, State{}.magic, sizeof read.magic) != 0) return false;
    if (read.kind != Kind::Event && read.kind != Kind::Mutex) return false;
    state = read;
    return true;
}

bool WriteState(int fd, const State& state) {
    return ftruncate(fd, 0) == 0 && pwrite(fd, &state, sizeof state, 0) == static_cast<ssize_t>(sizeof state);
}

// Maps the state through an open file of its own, not the one that carries
// the locks. A mapping holds its open file until the address space is torn
// down, which the kernel may finish a few milliseconds after the process has
// been reaped: through a mapped lock file, a program started right after
// another ended found the mutex that one held still taken. Without /proc the
// lock file itself is mapped.
void* MapState(int fd) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int own = open(self.c_str(), O_RDWR | O_CLOEXEC);
    void* mapped = mmap(nullptr, sizeof(State), PROT_READ | PROT_WRITE, MAP_SHARED, own >= 0 ? own : fd, 0);
    if (own >= 0) close(own);
    return mapped;
}

class Guard {
public:
    explicit Guard(int fd) : m_fd(fd) { LockByte(m_fd, F_WRLCK, kGuardByte, true); }
    ~Guard() { UnlockByte(m_fd, kGuardByte); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    int m_fd;
};

struct Entry {
    Kind kind;
    std::weak_ptr<KernelObject> object;
};

// By the system root's kernel folder and the name: the same name under
// another root (a process that changed its root) is another object.
using LocalKey = std::pair<std::filesystem::path, std::u16string>;

struct LocalNames {
    std::mutex mutex;
    std::map<LocalKey, Entry> entries;
};

LocalNames& Names() {
    static LocalNames* names = new LocalNames;
    return *names;
}

std::optional<std::u16string> WithoutPrefix(std::u16string name) {
    if (name.empty()) return std::nullopt;
    for (std::u16string_view prefix : {std::u16string_view(u"Global\\"), std::u16string_view(u"Local\\")}) {
        if (name.size() >= prefix.size() && std::u16string_view(name).substr(0, prefix.size()) == prefix)
            return name.substr(prefix.size());
    }
    return name;
}

// UTF-8 to UTF-16; bytes that are not UTF-8 become U+FFFD.
std::u16string WidenUtf8(std::string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        int extra = byte < 0x80 ? 0 : (byte >> 5) == 6 ? 1 : (byte >> 4) == 14 ? 2 : (byte >> 3) == 30 ? 3 : -1;
        char32_t cp = extra == 0 ? byte : extra == 1 ? (byte & 0x1F) : extra == 2 ? (byte & 0x0F) : (byte & 0x07);
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= text.size()) { ok = false; break; }
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return out;
}

}  // namespace

SharedFile::~SharedFile() {
    munmap(m_state, sizeof(State));
    close(m_fd);
}

void SharedFile::Update(const std::function<void(State&)>& change) {
    Guard guard(m_fd);
    change(*m_state);
}

State SharedFile::Read() {
    Guard guard(m_fd);
    return *m_state;
}

bool SharedFile::TryLockOwnership() { return LockByte(m_fd, F_WRLCK, kOwnershipByte, false); }

void SharedFile::UnlockOwnership() { UnlockByte(m_fd, kOwnershipByte); }

bool SharedFile::OwnershipFree() { return !OthersHold(m_fd, kOwnershipByte); }

void SharedFile::Announce(State& state) { futex::Bump(&state.sequence); }

std::optional<int> SharedFile::TakeSlot(State& state, Slot mark) {
    for (int i = 0; i < kWaiterSlots; ++i) {
        WaiterSlot& slot = state.slots[i];
        if (slot.state != Slot::Free && SlotLive(state, i)) continue;
        if (!LockByte(m_fd, F_WRLCK, kFirstSlotByte + i, false)) continue;
        slot.state = mark;
        slot.pid = getpid();
        return i;
    }
    return std::nullopt;
}

void SharedFile::GiveSlot(State& state, int slot) {
    state.slots[slot] = WaiterSlot{};
    UnlockByte(m_fd, kFirstSlotByte + slot);
}

bool SharedFile::SlotLive(const State& state, int slot) {
    // This process's own slots are its threads' (their lock would not show
    // through our own file); another's lives while that process holds it.
    return state.slots[slot].pid == getpid() || OthersHold(m_fd, kFirstSlotByte + slot);
}

std::optional<std::u16string> NameFromWide(LPCWSTR name) {
    if (!name) return std::nullopt;
    return WithoutPrefix(std::u16string(name));
}

std::optional<std::u16string> NameFromNarrow(LPCSTR name) {
    if (!name) return std::nullopt;
    return WithoutPrefix(WidenUtf8(name));
}

std::string EncodeFileName(const std::u16string& name) {
    std::string out;
    for (char16_t c : name) {
        bool keep = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                    c == u'_' || c == u'-';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "%%%04X", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    constexpr size_t kLongest = 200, kKept = 180;  // file names stop at 255 bytes
    if (out.size() > kLongest) {
        uint64_t hash = 14695981039346656037ULL;  // FNV-1a over the UTF-16 units
        for (char16_t c : name) {
            hash = (hash ^ (c & 0xFF)) * 1099511628211ULL;
            hash = (hash ^ (c >> 8)) * 1099511628211ULL;
        }
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "~%016llX", static_cast<unsigned long long>(hash));
        out = out.substr(0, kKept) + suffix;
    }
    return out;
}

std::shared_ptr<KernelObject> CreateOrOpen(const std::u16string& name, const State& initial,
                                           bool create, DWORD& error, bool& created,
                                           const Factory& make) {
    created = false;
    if (name.find(u'\\') != std::u16string::npos) {
        error = ERROR_PATH_NOT_FOUND;
        return nullptr;
    }
    if (name.size() > MAX_PATH) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return nullptr;
    }
    auto folder = SystemRoot() / "kernel";
    const LocalKey key{folder, name};
    LocalNames& names = Names();
    std::lock_guard lock(names.mutex);
    if (auto it = names.entries.find(key); it != names.entries.end()) {
        if (auto object = it->second.object.lock()) {
            if (it->second.kind != initial.kind) {
                error = ERROR_INVALID_HANDLE;
                return nullptr;
            }
            return object;
        }
        names.entries.erase(it);
    }

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    auto path = folder / EncodeFileName(name);
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0) {
        error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
        return nullptr;
    }
    // Closed on failure, after the guard is let go.
    std::unique_ptr<int, void (*)(int*)> owned(&fd, [](int* open) { close(*open); });
    std::unique_ptr<SharedFile> file;
    {
        Guard guard(fd);
        State state;
        bool exists = OthersHold(fd, kReferenceByte) && ReadState(fd, state);
        auto fail = [&](DWORD why) {
            error = why;
            return nullptr;
        };
        if (!exists) {
            if (!create) return fail(ERROR_FILE_NOT_FOUND);
            if (!WriteState(fd, initial)) return fail(ERROR_DISK_FULL);
            created = true;
        } else if (state.kind != initial.kind) {
            return fail(ERROR_INVALID_HANDLE);
        }
        void* mapped = MapState(fd);
        if (mapped == MAP_FAILED) return fail(ERROR_NOT_ENOUGH_MEMORY);
        file = std::make_unique<SharedFile>(fd, static_cast<State*>(mapped));
        owned.release();
        if (!LockByte(fd, F_RDLCK, kReferenceByte, false)) {
            error = ERROR_ACCESS_DENIED;
            return nullptr;
        }
    }
    auto object = make(std::move(file));
    names.entries[key] = Entry{initial.kind, object};
    return object;
}

HANDLE OpenHandle(const std::optional<std::u16string>& name, Kind kind, const Factory& make) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    State initial;
    initial.kind = kind;
    DWORD error = ERROR_SUCCESS;
    bool created = false;
    auto object = CreateOrOpen(*name, initial, false, error, created, make);
    if (!object) {
        SetLastError(error);
        return nullptr;
    }
    return handles::Insert(object);
}

}  // namespace qm::named
