#include "platform/base/kernel/SharedParking.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/kernel/ForkLocks.h"
#include "platform/base/kernel/Futex.h"
#include "platform/base/kernel/RandomToken.h"
#include "platform/base/kernel/ThreadRegistry.h"

namespace qm::parking {
namespace {

// Words in a park file: the threads of one process that may wait at once on
// objects of one folder. A thread beyond them looks again in steps.
constexpr uint32_t kWords = 1024;
constexpr size_t kFileSize = kWords * sizeof(int32_t);
// Mappings of other processes' park files kept for their next wake.
constexpr size_t kKeptMappings = 32;

using Word = std::atomic<int32_t>;

std::filesystem::path ParkFolder(const std::filesystem::path& folder) { return folder / ".parkers"; }

std::string FileName(uint64_t token) {
    char name[20];
    std::snprintf(name, sizeof name, "%016" PRIx64, token);
    return name;
}

// The lock a process holds on its park file while it lives.
bool LockLife(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

Word* MapWords(int fd, size_t size) {
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return mapped == MAP_FAILED ? nullptr : static_cast<Word*>(mapped);
}

// Park files whose process has ended: nobody holds their lock.
void RemoveEnded(const std::filesystem::path& parkers) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(parkers, ec), end; !ec && it != end; it.increment(ec)) {
        const int fd = open(it->path().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (LockLife(fd)) unlink(it->path().c_str());
        close(fd);
    }
}

struct OwnFile {
    std::filesystem::path folder;
    uint64_t token = 0;
    int fd = -1;
    Word* words = nullptr;
    std::vector<bool> used = std::vector<bool>(kWords);
    int active = 0;        // words in use
    bool removed = false;  // no longer at its path, or its parent's in a child of fork(): used no more
    std::chrono::steady_clock::time_point named{};  // when its path was last seen to lead to it

    ~OwnFile() {
        if (words) munmap(words, kFileSize);
        if (fd >= 0) close(fd);
    }
};

// This process's park file in `folder`, made anew; nullptr when none can be.
std::unique_ptr<OwnFile> MakeFile(const std::filesystem::path& folder) {
    const std::filesystem::path parkers = ParkFolder(folder);
    std::error_code ec;
    std::filesystem::create_directories(parkers, ec);
    RemoveEnded(parkers);
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto file = std::make_unique<OwnFile>();
        file->folder = folder;
        file->token = kernel::RandomToken();  // the file is made exclusively anyway
        const std::filesystem::path path = parkers / FileName(file->token);
        file->fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (file->fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        // Another process clearing ended files may have taken the new file's
        // lock first and removed it: then it is not ours to use.
        struct stat st {};
        if (!LockLife(file->fd) || fstat(file->fd, &st) != 0 || st.st_nlink == 0) continue;
        if (ftruncate(file->fd, kFileSize) != 0 || !(file->words = MapWords(file->fd, kFileSize))) {
            unlink(path.c_str());
            return nullptr;
        }
        return file;
    }
    return nullptr;
}

struct Mapped {
    std::filesystem::path folder;
    uint64_t token;
    Word* words;
    size_t count;
    uint64_t lastUse;
};

struct Parking {
    std::mutex mutex;
    std::vector<std::unique_ptr<OwnFile>> own;
    std::vector<Mapped> others;
    uint64_t uses = 0;
};

// A child made by fork() has its parent's park files but none of the
// threads parked there, and makes files of its own.
void ForgetFilesInChild();

Parking& State() {
    static Parking* parking = [] {
        auto* p = new Parking;  // used by threads ending during exit
        forklocks::Register(forklocks::Rank::Parking, p->mutex, ForgetFilesInChild);
        return p;
    }();
    return *parking;
}

// Made when the library is loaded: a child of fork() must not find it half made.
[[maybe_unused]] const bool g_parkingMade = (State(), true);

// Whether the file is still where others look for it: one removed by hand
// (or its folder) reaches nobody any more. That its path still leads to it
// (not moved away by hand) is looked at once a second: every blocked wait
// asks.
bool StillThere(OwnFile& file) {
    struct stat open {}, named {};
    if (fstat(file.fd, &open) != 0 || open.st_nlink == 0) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - file.named < std::chrono::seconds(1)) return true;
    if (stat((ParkFolder(file.folder) / FileName(file.token)).c_str(), &named) != 0 || open.st_ino != named.st_ino ||
        open.st_dev != named.st_dev)
        return false;
    file.named = now;
    return true;
}

// Under the parking lock: the park file of this process in `folder`. At
// most one file of another folder is kept idle: a process that moved to
// another system root lets the old one's go. A file that was removed is
// used no more; it is let go once no thread sleeps on it.
OwnFile* FileFor(Parking& p, const std::filesystem::path& folder) {
    for (auto& file : p.own)
        if (file->folder == folder && !file->removed && !StillThere(*file)) file->removed = true;
    std::erase_if(p.own, [&](const std::unique_ptr<OwnFile>& file) {
        if ((file->folder == folder && !file->removed) || file->active > 0) return false;
        if (!file->removed) unlink((ParkFolder(file->folder) / FileName(file->token)).c_str());
        return true;
    });
    for (auto& file : p.own)
        if (file->folder == folder && !file->removed) return file.get();
    auto made = MakeFile(folder);
    if (!made) return nullptr;
    p.own.push_back(std::move(made));
    return p.own.back().get();
}

// Under the parking lock: the words of another process's park file, mapped
// (or found mapped); nullptr when the file is gone.
Mapped* OthersFile(Parking& p, const std::filesystem::path& folder, uint64_t token) {
    auto it = std::find_if(p.others.begin(), p.others.end(),
                           [&](const Mapped& m) { return m.token == token && m.folder == folder; });
    if (it == p.others.end()) {
        const int fd = open((ParkFolder(folder) / FileName(token)).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return nullptr;
        struct stat st {};
        const size_t size = fstat(fd, &st) == 0 ? std::min<size_t>(st.st_size, kFileSize) : 0;
        Word* words = size >= sizeof(Word) ? MapWords(fd, size) : nullptr;
        close(fd);
        if (!words) return nullptr;
        if (p.others.size() >= kKeptMappings) {
            auto oldest = std::min_element(p.others.begin(), p.others.end(),
                                           [](const Mapped& a, const Mapped& b) { return a.lastUse < b.lastUse; });
            munmap(oldest->words, oldest->count * sizeof(Word));
            p.others.erase(oldest);
        }
        p.others.push_back(Mapped{folder, token, words, size / sizeof(Word), 0});
        it = p.others.end() - 1;
    }
    it->lastUse = ++p.uses;
    return &*it;
}

thread_local const SharedPark* t_park = nullptr;

}  // namespace

SharedPark::SharedPark(const std::filesystem::path& folder) : m_folder(folder) {
    Word* word = nullptr;
    {
        Parking& p = State();
        std::lock_guard lock(p.mutex);
        OwnFile* file = FileFor(p, folder);
        if (!file) return;
        auto free = std::find(file->used.begin(), file->used.end(), false);
        if (free == file->used.end()) return;
        *free = true;
        ++file->active;
        const auto index = static_cast<uint32_t>(free - file->used.begin());
        m_address = Address{file->token, index};
        word = &file->words[index];
    }
    threads::MoveParkWord(word);
    t_park = this;
}

SharedPark::~SharedPark() {
    if (!m_address) return;
    t_park = nullptr;
    threads::MoveParkWord(nullptr);
    Parking& p = State();
    std::lock_guard lock(p.mutex);
    for (auto& file : p.own) {
        if (file->token != m_address->file) continue;
        file->used[m_address->index] = false;
        --file->active;
    }
}

std::optional<Address> CurrentAddress(const std::filesystem::path& folder) {
    if (!t_park || t_park->m_folder != folder) return std::nullopt;
    return t_park->m_address;
}

namespace {

// Under the parking lock: the word at `address`, mapped; nullptr when it
// cannot be reached.
Word* WordAt(Parking& p, const std::filesystem::path& folder, const Address& address) {
    for (auto& file : p.own) {
        // One copied from a parent by fork() is the parent's: reached as another's.
        if (file->token != address.file || file->folder != folder || !file->words) continue;
        return address.index < kWords ? &file->words[address.index] : nullptr;
    }
    Mapped* other = OthersFile(p, folder, address.file);
    return other && address.index < other->count ? &other->words[address.index] : nullptr;
}

}  // namespace

// The kick is made under the parking lock, so that no mapping is let go
// under it.
bool Wake(const std::filesystem::path& folder, const Address& address) {
    Parking& p = State();
    std::lock_guard lock(p.mutex);
    Word* word = WordAt(p, folder, address);
    if (word) futex::Kick(*word, true);
    return word != nullptr;
}

bool Reachable(const std::filesystem::path& folder, const Address& address) {
    Parking& p = State();
    std::lock_guard lock(p.mutex);
    return WordAt(p, folder, address) != nullptr;
}

namespace {

// The parent's files are no longer this process's: none is used again,
// and each is let go at the next look for a file, not here, where nothing
// may be freed. The mappings stay, for records copied from the parent that
// still point into them.
void ForgetFilesInChild() {
    for (auto& file : State().own) {
        close(file->fd);
        file->fd = -1;
        file->words = nullptr;  // left mapped
        file->active = 0;       // the parent's threads are not here
        file->removed = true;   // so it is not unlinked either
    }
}

}  // namespace

}  // namespace qm::parking
