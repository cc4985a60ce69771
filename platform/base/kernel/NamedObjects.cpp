// The shared namespace of named kernel objects: name encoding, the files
// under <root>/kernel/ and their byte locks, and this process's name table.
#include "platform/base/kernel/NamedObjects.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/base/Errors.h"
#include "platform/base/HandleTable.h"
#include "platform/base/SystemRoot.h"
#include "platform/base/kernel/KernelInternal.h"
#include "platform/base/kernel/SharedParking.h"

namespace qm::named {
namespace {

constexpr off_t kGuardByte = 0;
constexpr off_t kReferenceByte = 1;
constexpr off_t kOwnershipByte = 2;
constexpr off_t kOwnerByte = 3;
constexpr off_t kFirstTicketByte = off_t{1} << 32;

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

// What a waiting slot becomes when handed a signal.
constexpr Slot Handed(Slot waiting) { return waiting == Slot::WaitingAny ? Slot::Granted : Slot::GrantedAll; }

constexpr off_t FileSizeFor(uint32_t slots) { return kSlotsAt + static_cast<off_t>(slots) * sizeof(WaiterSlot); }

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
    return ftruncate(fd, 0) == 0 && pwrite(fd, &state, sizeof state, 0) == static_cast<ssize_t>(sizeof state) &&
           ftruncate(fd, FileSizeFor(state.slotCount)) == 0;
}

// A new open file of the file open as `fd` (its locks are not the new
// one's), through /proc: the same file even if its name now leads to
// another; -1 without /proc. It allocates nothing: a child of fork() runs
// it before anything else, while another thread of its parent may have
// held the allocator's lock.
int OpenSame(int fd) {
    constexpr std::string_view kFolder = "/proc/self/fd/";
    char self[kFolder.size() + 16] = {};
    kFolder.copy(self, kFolder.size());
    std::to_chars(self + kFolder.size(), self + sizeof self - 1, fd);
    return open(self, O_RDWR | O_CLOEXEC);
}

// Maps part of the file through an open file of its own, not the one that
// carries the locks. A mapping holds its open file until the address space
// is torn down, which the kernel may finish a few milliseconds after the
// process has been reaped: through a mapped lock file, a program started
// right after another ended found the mutex that one held still taken.
// Without /proc the lock file itself is mapped.
void* MapShared(int fd, off_t offset, size_t size) {
    const int own = OpenSame(fd);
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, own >= 0 ? own : fd, offset);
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

// Every shared file of this process, so that a forked child can make each
// its own.
struct LiveFiles {
    std::mutex mutex;
    std::set<SharedFile*> all;
};

LiveFiles& Files() {
    static LiveFiles* files = new LiveFiles;
    return *files;
}

// A child made by fork() shares its parent's open files, and with them
// their locks: its parent's ownerships, waiter slots and references would
// live on as long as the child. Around a fork every lock of the kernel is
// held, in the order the kernel takes them, so that the child copies no
// state half changed; then the child opens every file anew. The child's
// part neither allocates nor frees: until it has run, the child may hold
// a lock that a thread of its parent had (an allocator without fork
// handlers, as the sanitizers' is), and it may be about to exec anyway.
void ForkPrepare() {
    Names().mutex.lock();
    kernel::internal::LockForFork();
    Files().mutex.lock();
    parking::ForkPrepare();
}

void ForkParent() {
    parking::ForkParent();
    Files().mutex.unlock();
    kernel::internal::UnlockAfterFork(false);
    Names().mutex.unlock();
}

void ForkChild() {
    parking::ForkChild();
    for (SharedFile* file : Files().all) file->AfterFork();
    Files().mutex.unlock();
    kernel::internal::UnlockAfterFork(true);
    Names().mutex.unlock();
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

SharedFile::SharedFile(int fd, State* state, std::filesystem::path path)
    : m_fd(fd), m_state(state), m_path(std::move(path)), m_folder(m_path.parent_path()) {
    static std::once_flag forks;
    std::call_once(forks, [] { pthread_atfork(ForkPrepare, ForkParent, ForkChild); });
    LiveFiles& files = Files();
    std::lock_guard lock(files.mutex);
    files.all.insert(this);
}

SharedFile::~SharedFile() {
    {
        LiveFiles& files = Files();
        std::lock_guard lock(files.mutex);
        files.all.erase(this);
    }
    if (m_slots) munmap(m_slots, m_mappedSlots * sizeof(WaiterSlot));
    munmap(m_state, sizeof(State));
    if (m_fd >= 0) close(m_fd);
}

void SharedFile::OnFork(std::function<void()> onFork) {
    LiveFiles& files = Files();
    std::lock_guard lock(files.mutex);
    m_onFork = std::move(onFork);
}

// The new open file takes the old one's number, so that nothing else can
// be given it in between; the child's hold on the parent's open file goes
// with the old one.
void SharedFile::AfterFork() {
    if (m_fd >= 0) {
        const int fresh = OpenAgain();
        if (fresh >= 0 && dup3(fresh, m_fd, O_CLOEXEC) == m_fd) {
            LockByte(m_fd, F_RDLCK, kReferenceByte, false);
        } else {
            // Without a file of its own the child must not keep its
            // parent's: the object is then left without locks.
            close(m_fd);
            m_fd = -1;
        }
        if (fresh >= 0) close(fresh);
    }
    m_own.clear();
    m_unslotted.clear();
    if (m_onFork) m_onFork();
}

void SharedFile::Update(const std::function<void(State&)>& change) {
    Guard guard(m_fd);
    change(*m_state);
}

State SharedFile::Read() {
    Guard guard(m_fd);
    return *m_state;
}

bool SharedFile::TakeOwnership() {
    if (!LockByte(m_fd, F_WRLCK, kOwnershipByte, false)) return false;
    // A watcher lets go of this byte as soon as it has it: a short wait.
    LockByte(m_fd, F_WRLCK, kOwnerByte, true);
    return true;
}

void SharedFile::GiveOwnership() {
    UnlockByte(m_fd, kOwnerByte);
    UnlockByte(m_fd, kOwnershipByte);
}

bool SharedFile::OwnershipFree() { return !OthersHold(m_fd, kOwnershipByte); }

off_t SharedFile::OwnerByte() { return kOwnerByte; }

// The one place a thread may be cancelled: a watcher that is no longer
// needed is ended in its wait. A cancel leaves this frame without returning,
// so nothing in it may need tidying: not even the marks a sanitizer puts
// around its locals, which would stay on the stack for what runs next.
__attribute__((no_sanitize("address"))) bool SharedFile::AwaitFree(int ownFd, off_t byte) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    int before = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &before);
    int rc;
    while ((rc = fcntl(ownFd, F_OFD_SETLKW, &lock)) != 0 && errno == EINTR) {
    }
    pthread_setcancelstate(before, nullptr);
    if (rc != 0) return false;
    UnlockByte(ownFd, byte);
    return true;
}

int SharedFile::OpenAgain() const {
    const int same = OpenSame(m_fd);
    return same >= 0 ? same : open(m_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
}

void SharedFile::Announce(State& state) { std::atomic_ref<uint32_t>(state.sequence).fetch_add(1); }

WaiterSlot* SharedFile::Slots(State& state) {
    // The count comes from a file: never more than the layout allows, and
    // the file is made to hold what is mapped (a short one would fault).
    state.slotCount = std::clamp(state.slotCount, kFirstSlots, kMostSlots);
    if (state.slotCount <= m_mappedSlots) return m_slots;
    struct stat st {};
    const off_t size = FileSizeFor(state.slotCount);
    if (fstat(m_fd, &st) != 0 || (st.st_size < size && ftruncate(m_fd, size) != 0)) return m_slots;
    void* mapped = MapShared(m_fd, kSlotsAt, state.slotCount * sizeof(WaiterSlot));
    if (mapped == MAP_FAILED) return m_slots;
    if (m_slots) munmap(m_slots, m_mappedSlots * sizeof(WaiterSlot));
    m_slots = static_cast<WaiterSlot*>(mapped);
    m_mappedSlots = state.slotCount;
    return m_slots;
}

const SharedFile::Own* SharedFile::OwnerOf(int slot) const {
    auto it = std::find_if(m_own.begin(), m_own.end(),
                           [&](const Own& own) { return own.slot == slot && own.ticket == m_slots[slot].ticket; });
    return it == m_own.end() ? nullptr : &*it;
}

bool SharedFile::IsOwn(int slot) const { return OwnerOf(slot) != nullptr; }

bool SharedFile::IsThreads(int slot, DWORD threadId) const {
    const Own* own = OwnerOf(slot);
    return own && own->thread == threadId;
}

off_t SharedFile::WaiterByte(int slot) const { return kFirstTicketByte + m_slots[slot].ticket; }

// This process's slots are its threads' (their locks do not show through
// our own open file); another's lives while that process holds its
// ticket's byte.
bool SharedFile::Live(int slot) { return IsOwn(slot) || OthersHold(m_fd, WaiterByte(slot)); }

void SharedFile::Enter(State& state, DWORD threadId, bool waitAll) {
    if (SlotOf(threadId) || std::find(m_unslotted.begin(), m_unslotted.end(), threadId) != m_unslotted.end()) return;
    const std::optional<int> slot = TakeSlot(state, waitAll ? Slot::WaitingAll : Slot::WaitingAny);
    if (slot) m_own.push_back(Own{threadId, *slot, m_slots[*slot].ticket});
    else m_unslotted.push_back(threadId);
}

std::optional<int> SharedFile::TakeSlot(State& state, Slot mark) {
    const std::optional<parking::Address> park = parking::CurrentAddress(m_folder);
    if (!park) return std::nullopt;
    for (int pass = 0; pass < 2; ++pass) {
        WaiterSlot* slots = Slots(state);
        for (uint32_t i = 0; i < m_mappedSlots; ++i) {
            if (slots[i].state != Slot::Free && Live(static_cast<int>(i))) continue;
            // A new ticket's byte is free, but for a watcher of a waiter
            // that had its number a whole wrap of the count ago: the wait
            // then looks in steps.
            const uint32_t ticket = state.nextTicket++;
            if (!LockByte(m_fd, F_WRLCK, kFirstTicketByte + ticket, false)) return std::nullopt;
            slots[i] = WaiterSlot{mark, ticket, park->file, park->index, state.signals - 1};
            return static_cast<int>(i);
        }
        // Every slot is in use: the file takes twice as many.
        if (state.slotCount >= kMostSlots) return std::nullopt;
        const uint32_t more = std::min(state.slotCount * 2, kMostSlots);
        if (ftruncate(m_fd, FileSizeFor(more)) != 0) return std::nullopt;
        state.slotCount = more;
    }
    return std::nullopt;
}

std::optional<Slot> SharedFile::SlotOf(DWORD threadId) {
    for (const Own& own : m_own)
        if (own.thread == threadId) return m_slots[own.slot].state;
    return std::nullopt;
}

bool SharedFile::Granted(DWORD threadId) {
    const std::optional<Slot> slot = SlotOf(threadId);
    return slot == Slot::Granted || slot == Slot::GrantedAll;
}

void SharedFile::Leave(State&, DWORD threadId) {
    std::erase(m_unslotted, threadId);
    auto it = std::find_if(m_own.begin(), m_own.end(), [&](const Own& own) { return own.thread == threadId; });
    if (it == m_own.end()) return;
    if (m_slots[it->slot].ticket == it->ticket) m_slots[it->slot] = WaiterSlot{};
    UnlockByte(m_fd, kFirstTicketByte + it->ticket);
    m_own.erase(it);
}

bool SharedFile::Wake(WaiterSlot& slot, Slot mark) {
    if (!parking::Wake(m_folder, parking::Address{slot.parkFile, slot.parkIndex})) return false;
    slot.state = mark;
    return true;
}

// Tickets run on and wrap: the earlier is the one behind by less than half
// the range. A live thread whose park word cannot be reached (its park file
// was removed under it) is passed over for this signal, not handed it.
bool SharedFile::GrantFirst(State& state) {
    WaiterSlot* slots = Slots(state);
    std::vector<bool> passed(m_mappedSlots);
    for (;;) {
        int first = -1;
        for (uint32_t i = 0; i < m_mappedSlots; ++i) {
            const WaiterSlot& slot = slots[i];
            const bool inLine = slot.state == Slot::WaitingAny ||
                                (slot.state == Slot::WaitingAll && slot.declined != state.signals);
            if (!inLine || passed[i]) continue;
            if (first < 0 || static_cast<int32_t>(slot.ticket - slots[first].ticket) < 0) first = static_cast<int>(i);
        }
        if (first < 0) return false;
        if (!Live(first)) {
            slots[first] = WaiterSlot{};  // its process ended
            continue;
        }
        if (Wake(slots[first], Handed(slots[first].state))) return true;
        passed[first] = true;
    }
}

void SharedFile::WakeEvery(State& state, bool grant) {
    WaiterSlot* slots = Slots(state);
    for (uint32_t i = 0; i < m_mappedSlots; ++i) {
        WaiterSlot& slot = slots[i];
        if (slot.state != Slot::WaitingAny && slot.state != Slot::WaitingAll) continue;
        if (!Live(static_cast<int>(i))) {
            slot = WaiterSlot{};
            continue;
        }
        Wake(slot, grant ? Handed(slot.state) : slot.state);
    }
}

std::optional<int> SharedFile::Grantee(State& state) {
    WaiterSlot* slots = Slots(state);
    for (;;) {
        int handed = -1;
        for (uint32_t i = 0; i < m_mappedSlots && handed < 0; ++i)
            if (slots[i].state == Slot::Granted || slots[i].state == Slot::GrantedAll) handed = static_cast<int>(i);
        if (handed < 0) return std::nullopt;
        if (Live(handed)) return handed;
        slots[handed] = WaiterSlot{};  // it ended holding the hand-off
        if (!GrantFirst(state)) return std::nullopt;
    }
}

void SharedFile::Keep(DWORD threadId) {
    for (const Own& own : m_own) {
        if (own.thread != threadId) continue;
        Slot& state = m_slots[own.slot].state;
        if (state == Slot::Granted) state = Slot::WaitingAny;
        if (state == Slot::GrantedAll) state = Slot::WaitingAll;
    }
}

bool SharedFile::HandOn(State& state, DWORD threadId) {
    const bool held = SlotOf(threadId) == Slot::GrantedAll;
    if (held) PassOver(state, threadId);
    return held;
}

void SharedFile::PassOver(State& state, DWORD threadId) {
    for (const Own& own : m_own) {
        WaiterSlot& waiter = m_slots[own.slot];
        if (own.thread != threadId || (waiter.state != Slot::GrantedAll && waiter.state != Slot::WaitingAll)) continue;
        waiter.state = Slot::WaitingAll;
        waiter.declined = state.signals;
    }
}

int SharedFile::Waiting(State& state) {
    WaiterSlot* slots = Slots(state);
    int waiting = 0;
    for (uint32_t i = 0; i < m_mappedSlots; ++i)
        if ((slots[i].state == Slot::WaitingAny || slots[i].state == Slot::WaitingAll ||
             slots[i].state == Slot::GrantedAll) &&
            Live(static_cast<int>(i)))
            ++waiting;
    return waiting;
}

int WaitingThreads(HANDLE handle) {
    auto named = std::dynamic_pointer_cast<Named>(handles::Get(handle));
    if (!named) return -1;
    int waiting = 0;
    kernel::Update([&] { named->File().Update([&](State& s) { waiting = named->File().Waiting(s); }); });
    return waiting;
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
    // Not blocking: something other than a file at the path (a FIFO) must
    // not hold the caller up before it is refused.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0), 0600);
    if (fd < 0) {
        error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
        return nullptr;
    }
    // Closed on failure, after the guard is let go.
    std::unique_ptr<int, void (*)(int*)> owned(&fd, [](int* open) { close(*open); });
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    std::unique_ptr<SharedFile> file;
    {
        Guard guard(fd);
        State state;
        const bool held = OthersHold(fd, kReferenceByte);
        auto fail = [&](DWORD why) {
            error = why;
            return nullptr;
        };
        if (!held) {
            if (!create) return fail(ERROR_FILE_NOT_FOUND);
            if (!WriteState(fd, initial)) return fail(ERROR_DISK_FULL);
            created = true;
        } else if (!ReadState(fd, state)) {
            // Another version's object, or one this layout cannot read, in
            // use: its users keep it.
            return fail(ERROR_REVISION_MISMATCH);
        } else if (state.kind != initial.kind) {
            return fail(ERROR_INVALID_HANDLE);
        }
        void* mapped = MapShared(fd, 0, sizeof(State));
        if (mapped == MAP_FAILED) return fail(ERROR_NOT_ENOUGH_MEMORY);
        file = std::make_unique<SharedFile>(fd, static_cast<State*>(mapped), path);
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
