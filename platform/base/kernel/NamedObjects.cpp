// The shared namespace of named kernel objects: name encoding, the files
// under <root>/kernel/ and their byte locks, and this process's name table.
#include "platform/base/kernel/NamedObjects.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <chrono>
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
#include "platform/base/kernel/ForkLocks.h"
#include "platform/base/kernel/Futex.h"
#include "platform/base/kernel/KernelInternal.h"
#include "platform/base/kernel/RandomToken.h"
#include "platform/base/kernel/SharedParking.h"

namespace qm::named {
namespace {

constexpr off_t kOpeningByte = 0;
constexpr off_t kReferenceByte = 1;
constexpr off_t kWatchByte = 2;
constexpr off_t kFirstTicketByte = off_t{1} << 32;
constexpr off_t kFirstNamespaceByte = off_t{1} << 40;
constexpr uint64_t kNamespaces = uint64_t{1} << 32;  // nsfs inodes are 32-bit
// More pid namespaces than this with the object open: a holder's id is not
// looked for in them all.
constexpr size_t kMostNamespaces = 16;
// How often a thread that waits for the guard looks again though nothing
// woke it: its holder may have ended inside it (real time).
constexpr std::chrono::milliseconds kGuardStep{10};
constexpr std::chrono::microseconds kGuardSpin{30};
// How long a guard's holder must be seen unable to run before a wait gives
// up on the guard (real time).
constexpr std::chrono::milliseconds kStuckFor{20};

// A pause in a spin: the core is left to the other hardware thread.
inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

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

// The byte held by the processes of pid namespace `ns` that have the object
// open; one that cannot tell its namespace holds the first.
off_t NamespaceByte(uint64_t ns) {
    return kFirstNamespaceByte + static_cast<off_t>(ns < kNamespaces ? ns : 0);
}

// The pid namespaces, other than `own` (a known one), whose processes have
// the object open (nobody reports its own locks to itself: its namespace
// is left out of the look); nullopt when one of them cannot tell its
// namespace, or there are too many to look into. Each look finds one lock
// in a range; the rest of the range is looked at on either side of it.
std::optional<std::vector<uint64_t>> OtherNamespaces(int fd, uint64_t own) {
    std::vector<uint64_t> found;
    const off_t ownByte = NamespaceByte(own);
    const off_t end = kFirstNamespaceByte + static_cast<off_t>(kNamespaces);
    std::vector<std::pair<off_t, off_t>> ranges{{kFirstNamespaceByte, ownByte}, {ownByte + 1, end}};  // [from, to)
    while (!ranges.empty()) {
        const auto [from, to] = ranges.back();
        ranges.pop_back();
        if (from >= to) continue;
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = from;
        probe.l_len = to - from;
        if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return std::nullopt;
        if (probe.l_type == F_UNLCK) continue;
        const off_t lockFrom = std::max(probe.l_start, from);
        const off_t lockTo = probe.l_len == 0 ? to : std::min(probe.l_start + probe.l_len, to);
        if (lockFrom == kFirstNamespaceByte || lockTo - lockFrom != 1 || found.size() >= kMostNamespaces)
            return std::nullopt;
        found.push_back(static_cast<uint64_t>(lockFrom - kFirstNamespaceByte));
        ranges.emplace_back(from, lockFrom);
        ranges.emplace_back(lockTo, to);
    }
    return found;
}

// The guard's word: the holder's thread id, and the kernel's marks.
uint32_t GuardWord(const State& state) {
    return static_cast<uint32_t>(__atomic_load_n(&state.guard.__data.__lock, __ATOMIC_ACQUIRE));
}

uint32_t HolderIn(uint32_t word) { return word & FUTEX_TID_MASK; }

// The guard of a file made anew: robust, so that the kernel lets it go
// when its holder ends, and shared between processes.
bool MakeGuard(State& state) {
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) return false;
    const bool made = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
                      pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                      pthread_mutex_init(&state.guard, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return made;
}

std::atomic<void (*)(GuardStep)> g_guardStep{nullptr};

inline void Step(GuardStep step) {
    if (auto* hook = g_guardStep.load(std::memory_order_relaxed)) hook(step);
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

// Takes a file's opening byte, waiting for it: only where no lock of this
// process is held (a file being opened, before it has an object). Openers
// take turns, so that a file is made anew by one of them only.
class OpeningGuard {
public:
    explicit OpeningGuard(int fd) : m_fd(fd) { LockByte(m_fd, F_WRLCK, kOpeningByte, true); }
    ~OpeningGuard() { UnlockByte(m_fd, kOpeningByte); }
    OpeningGuard(const OpeningGuard&) = delete;
    OpeningGuard& operator=(const OpeningGuard&) = delete;

private:
    int m_fd;
};

struct Entry {
    Kind kind;
    std::weak_ptr<KernelObject> object;   // as opened
    std::weak_ptr<KernelObject> inBeing;  // the object itself
};

// By the system root's kernel folder and the name: the same name under
// another root (a process that changed its root) is another object.
using LocalKey = std::pair<std::filesystem::path, std::u16string>;

struct LocalNames {
    std::mutex mutex;
    std::map<LocalKey, Entry> entries;
    std::condition_variable closed;  // an object whose last user went has let go of its file
};

LocalNames& Names() {
    static LocalNames* names = [] {
        auto* n = new LocalNames;
        forklocks::Register(forklocks::Rank::Names, n->mutex);
        return n;
    }();
    return *names;
}

// What handles and calls hold of a named object: when the last of them
// goes, the process lets the object go, and its name in the table with it.
// It never goes under a lock of the platform: handles are closed, calls end
// and an owner's hold is let go (NamedMutexObject) holding none.
struct Opened {
    Opened(std::shared_ptr<KernelObject> object, LocalKey key) : object(std::move(object)), key(std::move(key)) {}
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened() {
        dynamic_cast<Named&>(*object).Close();
        LocalNames& names = Names();
        std::lock_guard lock(names.mutex);
        auto it = names.entries.find(key);
        if (it != names.entries.end() && it->second.inBeing.lock() == object) names.entries.erase(it);
        names.closed.notify_all();
    }

    const std::shared_ptr<KernelObject> object;
    const LocalKey key;
};

// Every shared file of this process, so that a forked child can make each
// its own.
struct LiveFiles {
    std::mutex mutex;
    std::set<SharedFile*> all;
};

// A child made by fork() shares its parent's open files, and with them
// their locks: its parent's ownerships, waiter slots and references would
// live on as long as the child. The child opens every file anew (with
// every lock of the platform held: ForkLocks), and is another process with
// a token of its own.
void OpenAnewInChild();

LiveFiles& Files() {
    static LiveFiles* files = [] {
        auto* f = new LiveFiles;
        forklocks::Register(forklocks::Rank::NamedFiles, f->mutex, OpenAnewInChild);
        return f;
    }();
    return *files;
}

std::atomic<uint64_t> g_processToken{0};

// Made when the library is loaded: a child of fork() must not find it half made.
[[maybe_unused]] const bool g_tablesMade = (Names(), Files(), true);

void OpenAnewInChild() {
    g_processToken.store(0);
    for (SharedFile* file : Files().all) file->AfterFork();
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

uint64_t ProcessToken() {
    uint64_t token = g_processToken.load();
    if (token != 0) return token;
    token = kernel::RandomToken();
    if (token == 0) token = 1;  // 0 is "nobody"
    uint64_t none = 0;
    return g_processToken.compare_exchange_strong(none, token) ? token : none;
}

uint32_t GuardHolder(const State& state) { return HolderIn(GuardWord(state)); }

void OnGuardStep(void (*hook)(GuardStep step)) { g_guardStep.store(hook); }

SharedFile::SharedFile(int fd, State* state, std::filesystem::path path)
    : m_fd(fd), m_state(state), m_path(std::move(path)), m_folder(m_path.parent_path()) {
    struct stat st {};
    if (fstat(m_fd, &st) == 0) m_id = presence::FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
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
            // Its namespace may be another than its parent's (one made for
            // the parent's children).
            LockByte(m_fd, F_RDLCK, NamespaceByte(presence::NamespaceNow()), false);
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
    m_guardDepth = 0;
    m_locked = false;
    if (m_onFork) m_onFork();
}

// The open file the locks were taken on is replaced by a new one of the
// same file (or, without one, of nothing), under the same number: the
// locks go with the old one, and whoever still reads the number meanwhile
// reads a file that is open.
void SharedFile::Detach() {
    if (m_detached.load()) return;
    int fresh = OpenAgain();
    if (fresh < 0) fresh = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (m_fd >= 0 && fresh >= 0 && dup3(fresh, m_fd, O_CLOEXEC) == m_fd) {
        close(fresh);
    } else {
        if (fresh >= 0) close(fresh);
        if (m_fd >= 0) close(std::exchange(m_fd, -1));
    }
    constexpr int kOwn = MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED;
    mmap(m_state, sizeof(State), PROT_READ | PROT_WRITE, kOwn, -1, 0);
    if (m_slots) mmap(m_slots, m_mappedSlots * sizeof(WaiterSlot), PROT_READ | PROT_WRITE, kOwn, -1, 0);
    m_own.clear();
    m_unslotted.clear();
    m_detached.store(true);
}

// Within this process the kernel wait lock keeps threads apart; between
// processes the guard. A guard whose holder ended inside it is taken over
// with the state as that holder left it. Any failure but "held" (a guard
// that cannot be used) lets the caller go on unguarded.
bool SharedFile::TryGuard() {
    if (m_guardDepth > 0 || m_fd < 0 || m_detached.load(std::memory_order_relaxed)) {
        ++m_guardDepth;
        return true;
    }
    Step(GuardStep::Taking);
    const int taken = pthread_mutex_trylock(&m_state->guard);
    if (taken == EBUSY) return false;
    if (taken == EOWNERDEAD) pthread_mutex_consistent(&m_state->guard);
    m_locked = taken == 0 || taken == EOWNERDEAD;
    if (m_locked) Step(GuardStep::Taken);
    m_guardDepth = 1;
    std::atomic_ref<uint32_t>(m_state->guardHolds).fetch_add(1, std::memory_order_relaxed);
    Step(GuardStep::Counted);
    return true;
}

void SharedFile::Unguard() {
    if (--m_guardDepth > 0) return;
    Step(GuardStep::Leaving);
    if (std::exchange(m_locked, false)) pthread_mutex_unlock(&m_state->guard);
    Step(GuardStep::Left);
    if (std::atomic_ref<uint32_t>(m_state->guardWanted).exchange(0) != 0) {
        std::atomic_ref<uint32_t>(m_state->guardReleases).fetch_add(1);
        futex::WakeAll(&m_state->guardReleases);
    }
    Step(GuardStep::Announced);
    for (size_t i = 0; i < m_laterCount; ++i) Do(m_later[i]);
    m_laterCount = 0;
    Step(GuardStep::Done);
}

void SharedFile::Later(const Afterwards& what) {
    if (m_guardDepth > 0 && m_laterCount < m_later.size()) m_later[m_laterCount++] = what;
    else Do(what);
}

void SharedFile::Do(const Afterwards& what) {
    if (what.kick) parking::Wake(*what.folder, parking::Address{what.file, what.index});
    else UnlockByte(m_fd, TicketByte(what.ticket));
}

// A holder that lets the guard go wakes whoever said they wait for it; one
// that ended inside it wakes nobody, hence the steps. A guard is held for a
// few microseconds, mostly by a process running on another core: it is
// first waited for without sleeping, that long.
bool SharedFile::AwaitGuard(const std::chrono::steady_clock::time_point* until) {
    if (m_detached.load()) return true;
    const auto spinEnd = std::chrono::steady_clock::now() + kGuardSpin;
    while (GuardHolder(*m_state) != 0 && std::chrono::steady_clock::now() < spinEnd) {
        for (int i = 0; i < 16; ++i) Relax();
    }
    for (;;) {
        const uint32_t seen = std::atomic_ref<uint32_t>(m_state->guardReleases).load();
        std::atomic_ref<uint32_t>(m_state->guardWanted).store(1);
        if (m_fd < 0 || GuardHolder(*m_state) == 0) return true;
        const auto now = std::chrono::steady_clock::now();
        if (until && now >= *until) return false;
        const auto step = now + kGuardStep;
        futex::SleepWhile(&m_state->guardReleases, seen, until && *until < step ? *until : step);
    }
}

// The holder's id is read in its own namespace: when every process with
// the object open is in this one, it is read here; otherwise in whichever
// namespace a thread of that id belongs to a process that maps the file.
presence::Runs SharedFile::HolderRuns(uint32_t tid) {
    const uint64_t own = presence::OwnNamespace();
    if (own == 0) return presence::Runs::Unknown;
    const std::optional<std::vector<uint64_t>> others = OtherNamespaces(m_fd, own);
    if (!others) return presence::Runs::Unknown;
    if (others->empty()) return presence::CanRun(own, tid);
    std::vector<uint64_t> all = *others;
    all.push_back(own);
    return presence::CanRunAmong(all, tid, m_id);
}

// A holder seen unable to run in one look may be a thread caught in one of
// its tracer's stops: it counts as stuck once it has been seen so, in the
// same hold, for a while. The guard's word still naming it, unchanged,
// after the look says that the id was that holder's all along: a thread's
// id is not given to another while it lives, and the kernel marks the word
// when its holder ends.
bool SharedFile::HolderCannotRun() {
    std::atomic_ref<uint32_t> holds(m_state->guardHolds);
    const uint32_t word = GuardWord(*m_state);
    const uint32_t hold = holds.load();
    bool cannot = false;
    if (HolderIn(word) != 0 && (word & FUTEX_OWNER_DIED) == 0 && m_fd >= 0 && !m_detached.load())
        cannot = HolderRuns(HolderIn(word)) == presence::Runs::No && GuardWord(*m_state) == word &&
                 holds.load() == hold;
    std::lock_guard lock(m_judging);
    const auto now = std::chrono::steady_clock::now();
    if (!cannot) {
        m_judged = Judged{};
    } else if (m_judged.word != word || m_judged.hold != hold) {
        m_judged = Judged{word, hold, now};
    }
    const bool stuck = cannot && now - m_judged.since >= kStuckFor;
    m_seenStuck.store(stuck);
    return stuck;
}

bool SharedFile::Update(StateChange change) {
    if (!TryGuard()) return false;
    change(*m_state);
    Unguard();
    return true;
}

bool SharedFile::TryGuardFor(Waitable& who) {
    if (TryGuard()) return true;
    kernel::ReportHeld(&who);
    return false;
}

bool SharedFile::UpdateFor(Waitable& who, StateChange change) {
    if (Update(change)) return true;
    kernel::ReportHeld(&who);
    return false;
}

// The one place a thread may be cancelled: a watcher that is no longer
// needed is ended in its wait. A cancel leaves this frame without returning,
// so nothing in it may need tidying: not even the marks a sanitizer puts
// around its locals, which would stay on the stack for what runs next.
__attribute__((no_sanitize("address"))) static bool CancellableLock(int ownFd, short type, off_t byte) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    int before = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &before);
    int rc;
    while ((rc = fcntl(ownFd, F_OFD_SETLKW, &lock)) != 0 && errno == EINTR) {
    }
    pthread_setcancelstate(before, nullptr);
    return rc == 0;
}

bool SharedFile::AwaitFree(int ownFd, off_t byte) {
    if (!CancellableLock(ownFd, F_RDLCK, byte)) return false;
    UnlockByte(ownFd, byte);
    return true;
}

bool SharedFile::HoldByte(int ownFd, off_t byte) { return CancellableLock(ownFd, F_WRLCK, byte); }

int SharedFile::OpenAgain() const {
    const int same = OpenSame(m_fd);
    return same >= 0 ? same : open(m_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
}

off_t SharedFile::TicketByte(uint32_t ticket) { return kFirstTicketByte + ticket; }

off_t SharedFile::WatchByte() { return kWatchByte; }

std::optional<uint32_t> SharedFile::TakeTicket(State& state) {
    if (m_detached.load(std::memory_order_relaxed)) return std::nullopt;
    // A new ticket's byte is free, but for a watcher of a waiter that had
    // its number a whole wrap of the count ago.
    const uint32_t ticket = state.nextTicket++;
    if (!LockByte(m_fd, F_WRLCK, TicketByte(ticket), false)) return std::nullopt;
    return ticket;
}

void SharedFile::DropTicket(uint32_t ticket) { Later(Afterwards{ticket, false, nullptr, 0, 0}); }

bool SharedFile::TicketLive(uint32_t ticket) { return OthersHold(m_fd, TicketByte(ticket)); }

bool SharedFile::WatchHeldElsewhere() { return m_fd >= 0 && OthersHold(m_fd, kWatchByte); }

WaiterSlot* SharedFile::Slots(State& state) {
    // The count comes from a file: never more than the layout allows, and
    // the file is made to hold what is mapped (a short one would fault).
    state.slotCount = std::clamp(state.slotCount, kFirstSlots, kMostSlots);
    if (state.slotCount <= m_mappedSlots || m_detached.load(std::memory_order_relaxed)) return m_slots;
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

// This process's slots are its threads' (their locks do not show through
// our own open file); another's lives while that process holds its
// ticket's byte.
bool SharedFile::Live(int slot) { return IsOwn(slot) || TicketLive(m_slots[slot].ticket); }

void SharedFile::Enter(State& state, DWORD threadId, bool waitAll) {
    Slots(state);
    for (const Own& own : m_own) {
        if (own.thread != threadId) continue;
        m_slots[own.slot].lapsed = 0;  // it looks again: back in its place
        return;
    }
    if (std::find(m_unslotted.begin(), m_unslotted.end(), threadId) != m_unslotted.end()) return;
    const std::optional<int> slot = TakeSlot(state, waitAll ? Slot::WaitingAll : Slot::WaitingAny);
    if (slot) m_own.push_back(Own{threadId, *slot, m_slots[*slot].ticket});
    else m_unslotted.push_back(threadId);
}

// A free slot is taken before one whose waiter ended: telling those apart
// costs a look at each one's lock.
std::optional<int> SharedFile::TakeSlot(State& state, Slot mark) {
    if (m_detached.load(std::memory_order_relaxed)) return std::nullopt;
    const std::optional<parking::Address> park = parking::CurrentAddress(m_folder);
    if (!park) return std::nullopt;
    for (int pass = 0; pass < 2; ++pass) {
        WaiterSlot* slots = Slots(state);
        std::optional<int> chosen;
        for (uint32_t i = 0; i < m_mappedSlots && !chosen; ++i)
            if (slots[i].state == Slot::Free) chosen = static_cast<int>(i);
        for (uint32_t i = 0; i < m_mappedSlots && !chosen; ++i)
            if (!Live(static_cast<int>(i))) chosen = static_cast<int>(i);
        if (chosen) {
            const std::optional<uint32_t> ticket = TakeTicket(state);
            if (!ticket) return std::nullopt;  // the wait looks in steps
            slots[*chosen] = WaiterSlot{mark, *ticket, park->file, park->index, state.signals - 1, ProcessToken()};
            return chosen;
        }
        // Every slot is in use: the file takes twice as many.
        if (state.slotCount >= kMostSlots) return std::nullopt;
        const uint32_t more = std::min(state.slotCount * 2, kMostSlots);
        if (ftruncate(m_fd, FileSizeFor(more)) != 0) return std::nullopt;
        state.slotCount = more;
    }
    return std::nullopt;
}

// The mark may be set by another process at any time (a lapse, under its
// guard): read as it is now.
bool SharedFile::Entered(DWORD threadId) const {
    if (std::find(m_unslotted.begin(), m_unslotted.end(), threadId) != m_unslotted.end()) return true;
    for (const Own& own : m_own)
        if (own.thread == threadId) return std::atomic_ref<uint32_t>(m_slots[own.slot].lapsed).load() == 0;
    return false;
}

bool SharedFile::PassedOver(DWORD threadId) const {
    for (const Own& own : m_own)
        if (own.thread == threadId) return std::atomic_ref<uint32_t>(m_slots[own.slot].lapsed).load() != 0;
    return false;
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
    DropTicket(it->ticket);
    m_own.erase(it);
}

bool SharedFile::Placed(DWORD threadId) {
    std::erase(m_unslotted, threadId);
    return std::any_of(m_own.begin(), m_own.end(), [&](const Own& own) { return own.thread == threadId; });
}

std::optional<uint32_t> SharedFile::Accept(DWORD threadId) {
    auto it = std::find_if(m_own.begin(), m_own.end(), [&](const Own& own) { return own.thread == threadId; });
    if (it == m_own.end()) return std::nullopt;
    const Slot kind = m_slots[it->slot].state;
    if (kind != Slot::WaitingAny && kind != Slot::Granted) return std::nullopt;
    const uint32_t ticket = it->ticket;
    if (m_slots[it->slot].ticket == ticket) m_slots[it->slot] = WaiterSlot{};
    m_own.erase(it);
    return ticket;
}

bool SharedFile::Wake(WaiterSlot& slot, Slot mark) {
    if (!parking::Reachable(m_folder, parking::Address{slot.parkFile, slot.parkIndex})) return false;
    slot.state = mark;
    Later(Afterwards{0, true, &m_folder, slot.parkFile, slot.parkIndex});
    return true;
}

namespace {

// What a waiting slot becomes when handed a signal.
constexpr Slot GrantedFor(Slot waiting) { return waiting == Slot::WaitingAny ? Slot::Granted : Slot::GrantedAll; }

bool InLine(const WaiterSlot& slot, const State& state) {
    if (slot.lapsed) return false;
    return slot.state == Slot::WaitingAny || (slot.state == Slot::WaitingAll && slot.declined != state.signals);
}

// Tickets run on and wrap: the earlier is the one behind by less than half
// the range.
bool Before(const WaiterSlot& a, const WaiterSlot& b) { return static_cast<int32_t>(a.ticket - b.ticket) < 0; }

}  // namespace

// A live thread whose park word cannot be reached (its park file was
// removed under it) is passed over for this signal, not handed it.
std::optional<int> SharedFile::GrantFirst(State& state) {
    WaiterSlot* slots = Slots(state);
    std::vector<int> passed;
    for (;;) {
        int first = -1;
        for (uint32_t i = 0; i < m_mappedSlots; ++i) {
            if (!InLine(slots[i], state) || std::find(passed.begin(), passed.end(), static_cast<int>(i)) != passed.end())
                continue;
            if (first < 0 || Before(slots[i], slots[first])) first = static_cast<int>(i);
        }
        if (first < 0) return std::nullopt;
        if (!Live(first)) {
            slots[first] = WaiterSlot{};  // its process ended
            continue;
        }
        if (Wake(slots[first], GrantedFor(slots[first].state))) return first;
        passed.push_back(first);
    }
}

void SharedFile::WakeNextElsewhere(State& state, int after, uint64_t avoid) {
    WaiterSlot* slots = Slots(state);
    const uint64_t process = slots[after].process;
    int next = -1;
    for (uint32_t i = 0; i < m_mappedSlots; ++i) {
        const WaiterSlot& slot = slots[i];
        if (static_cast<int>(i) == after || slot.process == process || (avoid != 0 && slot.process == avoid) ||
            !InLine(slot, state))
            continue;
        if (!Live(static_cast<int>(i))) continue;
        if (next < 0 || Before(slot, slots[next])) next = static_cast<int>(i);
    }
    if (next >= 0) Later(Afterwards{0, true, &m_folder, slots[next].parkFile, slots[next].parkIndex});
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
        Wake(slot, grant ? GrantedFor(slot.state) : slot.state);
    }
}

std::optional<int> SharedFile::Handed(State& state) {
    Slots(state);
    return HandedNow();
}

std::optional<int> SharedFile::HandedNow() const {
    for (uint32_t i = 0; i < m_mappedSlots; ++i) {
        const Slot state = std::atomic_ref<Slot>(m_slots[i].state).load();
        if (state == Slot::Granted || state == Slot::GrantedAll) return static_cast<int>(i);
    }
    return std::nullopt;
}

// Its process's other waiting threads most likely do not run either: they
// are passed over too, and woken, so that those that do run take their
// places back at once.
uint32_t SharedFile::TicketNow(int slot) const { return std::atomic_ref<uint32_t>(m_slots[slot].ticket).load(); }

void SharedFile::Lapse(int slot) {
    WaiterSlot& waiter = m_slots[slot];
    waiter.state = waiter.state == Slot::GrantedAll ? Slot::WaitingAll : Slot::WaitingAny;
    waiter.lapsed = 1;
    for (uint32_t i = 0; i < m_mappedSlots; ++i) {
        WaiterSlot& other = m_slots[i];
        if (static_cast<int>(i) == slot || other.process != waiter.process || other.lapsed ||
            (other.state != Slot::WaitingAny && other.state != Slot::WaitingAll))
            continue;
        other.lapsed = 1;
        Later(Afterwards{0, true, &m_folder, other.parkFile, other.parkIndex});
    }
}

void SharedFile::Free(int slot) { m_slots[slot] = WaiterSlot{}; }

void SharedFile::Keep(DWORD threadId) {
    for (const Own& own : m_own) {
        if (own.thread != threadId) continue;
        Slot& state = m_slots[own.slot].state;
        if (state == Slot::Granted) state = Slot::WaitingAny;
        if (state == Slot::GrantedAll) state = Slot::WaitingAll;
    }
}

bool SharedFile::Decline(State& state, DWORD threadId) {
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
    const std::shared_ptr<KernelObject> object = handles::Get(handle);
    auto* named = dynamic_cast<Named*>(object.get());
    Waitable* waitable = object ? object->AsWaitable() : nullptr;
    if (!named || !waitable) return -1;
    int waiting = 0;
    kernel::UpdateHeld(*waitable, [&] { named->File().Update([&](State& s) { waiting = named->File().Waiting(s); }); });
    return waiting;
}

bool InsideTheGuard(HANDLE handle, const std::function<void()>& inside) {
    const std::shared_ptr<KernelObject> object = handles::Get(handle);
    auto* named = dynamic_cast<Named*>(object.get());
    Waitable* waitable = object ? object->AsWaitable() : nullptr;
    if (!named || !waitable) return false;
    kernel::UpdateHeld(*waitable, inside);
    return true;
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
    // This process's object of that name, if it has one open; the name
    // table is not held while the file is opened (its guard may be held
    // elsewhere). One whose last user has just gone is waited for until it
    // has let go of its file: the name then makes a new object, if nobody
    // else has it open.
    // One of another kind is handed back in `other`, to be let go after the
    // table (it may be the last hold of it).
    auto mine = [&](std::unique_lock<std::mutex>& lock, DWORD& why,
                    std::shared_ptr<KernelObject>& other) -> std::shared_ptr<KernelObject> {
        for (;;) {
            auto it = names.entries.find(key);
            if (it == names.entries.end()) return nullptr;
            if (auto object = it->second.object.lock()) {
                if (it->second.kind == initial.kind) return object;
                why = ERROR_INVALID_HANDLE;
                other = std::move(object);
                return nullptr;
            }
            const auto inBeing = it->second.inBeing.lock();
            auto* named = dynamic_cast<Named*>(inBeing.get());
            if (!named || named->File().Detached()) {
                names.entries.erase(it);
                return nullptr;
            }
            names.closed.wait(lock);
        }
    };
    {
        std::shared_ptr<KernelObject> otherKind;
        std::unique_lock lock(names.mutex);
        DWORD why = ERROR_SUCCESS;
        if (auto object = mine(lock, why, otherKind)) return object;
        if (why != ERROR_SUCCESS) {
            error = why;
            return nullptr;
        }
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
    bool made = false;
    {
        OpeningGuard guard(fd);
        State state;
        const bool held = OthersHold(fd, kReferenceByte);
        auto fail = [&](DWORD why) {
            error = why;
            return nullptr;
        };
        if (!held) {
            if (!create) return fail(ERROR_FILE_NOT_FOUND);
            if (!WriteState(fd, initial)) return fail(ERROR_DISK_FULL);
            made = true;
        } else if (!ReadState(fd, state)) {
            // Another version's object, or one this layout cannot read, in
            // use: its users keep it.
            return fail(ERROR_REVISION_MISMATCH);
        } else if (state.kind != initial.kind) {
            return fail(ERROR_INVALID_HANDLE);
        }
        void* mapped = MapShared(fd, 0, sizeof(State));
        if (mapped == MAP_FAILED) return fail(ERROR_NOT_ENOUGH_MEMORY);
        if (made && !MakeGuard(*static_cast<State*>(mapped))) {
            munmap(mapped, sizeof(State));
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        file = std::make_unique<SharedFile>(fd, static_cast<State*>(mapped), path);
        owned.release();
        if (!LockByte(fd, F_RDLCK, kReferenceByte, false) ||
            !LockByte(fd, F_RDLCK, NamespaceByte(presence::OwnNamespace()), false)) {
            error = ERROR_ACCESS_DENIED;
            return nullptr;
        }
    }
    const auto object = make(std::move(file));  // let go after the table when not kept
    std::shared_ptr<KernelObject> otherKind;
    std::unique_lock lock(names.mutex);
    DWORD why = ERROR_SUCCESS;
    // Another thread of this process opened it meanwhile: one object a name.
    if (auto other = mine(lock, why, otherKind)) {
        created = made;
        return other;
    }
    if (why != ERROR_SUCCESS) {
        error = why;
        return nullptr;
    }
    std::shared_ptr<KernelObject> opened(std::make_shared<Opened>(object, key), object.get());
    dynamic_cast<Named&>(*object).Opened(opened);
    names.entries[key] = Entry{initial.kind, opened, object};
    created = made;
    return opened;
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
