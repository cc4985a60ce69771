#include "platform/base/RegistryStore.h"

#include <mutex>
#include <sys/stat.h>

#include "platform/base/AtomicFile.h"
#include "platform/base/Errors.h"
#include "platform/base/FileLock.h"
#include "platform/base/SystemRoot.h"

namespace qm::registry {

namespace {

// What the cached tree was read from; a file replaced by another process
// (every write renames a new file into place) has another identity.
struct Identity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const Identity&) const = default;
};

struct Cache {
    std::filesystem::path file;
    Identity identity;
    std::unique_ptr<Key> tree;  // null when the file was unreadable
    LONG error = ERROR_SUCCESS;
    bool valid = false;
};

std::mutex g_mutex;
Cache g_cache;

// The calling thread's open transaction: it holds g_mutex and the store's
// file lock for its whole life.
struct Transaction {
    std::unique_lock<std::mutex> lock;
    std::unique_ptr<FileLock> fileLock;
    std::filesystem::path file;
    std::unique_ptr<Key> tree;  // the private copy; null after an error
    LONG error = ERROR_SUCCESS;
    bool changed = false;
    int depth = 0;
};
thread_local Transaction* t_transaction = nullptr;

Identity IdentityOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino, st.st_size,
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Brings the cache up to date with the file; the caller holds g_mutex.
void Refresh() {
    std::filesystem::path file = StoreFile();
    Identity identity = IdentityOf(file);
    if (g_cache.valid && g_cache.file == file && g_cache.identity == identity) return;
    g_cache.file = file;
    g_cache.identity = identity;
    g_cache.valid = true;
    g_cache.error = ERROR_SUCCESS;
    if (!identity.exists) {
        g_cache.tree = EmptyTree();
        return;
    }
    std::string text;
    DWORD rc = ReadWholeFile(file, text);
    if (rc == ERROR_FILE_NOT_FOUND) {
        g_cache.tree = EmptyTree();
        g_cache.identity = {};
        return;
    }
    g_cache.tree = rc == ERROR_SUCCESS ? Parse(text) : nullptr;
    if (!g_cache.tree) g_cache.error = rc == ERROR_SUCCESS ? static_cast<LONG>(ERROR_BADDB) : static_cast<LONG>(rc);
}

}  // namespace

std::filesystem::path StoreFile() { return SystemRoot() / "registry" / "registry.txt"; }

LONG ReadStore(const std::function<LONG(const Key& top)>& read) {
    if (Transaction* t = t_transaction) return t->tree ? read(*t->tree) : t->error;
    std::lock_guard lock(g_mutex);
    Refresh();
    if (!g_cache.tree) return g_cache.error;
    return read(*g_cache.tree);
}

LONG ChangeStore(const std::function<LONG(Key& top, bool& changed)>& change) {
    if (Transaction* t = t_transaction) {
        if (!t->tree) return t->error;
        bool changed = false;
        LONG rc = change(*t->tree, changed);
        if (rc == ERROR_SUCCESS && changed) t->changed = true;
        return rc;
    }
    std::lock_guard lock(g_mutex);
    std::filesystem::path file = StoreFile();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    FileLock fileLock(file);
    if (fileLock.Error()) return static_cast<LONG>(fileLock.Error());
    Refresh();
    if (!g_cache.tree) return g_cache.error;
    // Change a copy, so a failed write leaves the cache as the file is.
    std::unique_ptr<Key> tree = g_cache.tree->Clone();
    bool changed = false;
    LONG rc = change(*tree, changed);
    if (rc != ERROR_SUCCESS || !changed) return rc;
    DWORD written = WriteFileAtomically(file, Serialize(*tree));
    if (written != ERROR_SUCCESS) return static_cast<LONG>(written);
    g_cache.tree = std::move(tree);
    g_cache.identity = IdentityOf(file);
    return ERROR_SUCCESS;
}

StoreTransaction::StoreTransaction() {
    if (Transaction* t = t_transaction) {
        ++t->depth;
        return;
    }
    m_outer = true;
    auto t = std::make_unique<Transaction>();
    t->lock = std::unique_lock(g_mutex);
    t->file = StoreFile();
    std::error_code ec;
    std::filesystem::create_directories(t->file.parent_path(), ec);
    t->fileLock = std::make_unique<FileLock>(t->file);
    if (t->fileLock->Error()) {
        t->error = static_cast<LONG>(t->fileLock->Error());
    } else {
        Refresh();
        if (g_cache.tree)
            t->tree = g_cache.tree->Clone();
        else
            t->error = g_cache.error;
    }
    t_transaction = t.release();
}

StoreTransaction::~StoreTransaction() {
    Transaction* t = t_transaction;
    if (!m_outer) {
        --t->depth;
        return;
    }
    t_transaction = nullptr;
    delete t;  // unlocks the file, then the mutex
}

LONG StoreTransaction::Commit() {
    Transaction* t = t_transaction;
    if (!m_outer || !t->tree) return t->tree ? ERROR_SUCCESS : t->error;
    if (!t->changed) return ERROR_SUCCESS;
    DWORD written = WriteFileAtomically(t->file, Serialize(*t->tree));
    if (written != ERROR_SUCCESS) return static_cast<LONG>(written);
    g_cache.file = t->file;
    g_cache.tree = std::move(t->tree);
    g_cache.identity = IdentityOf(t->file);
    g_cache.error = ERROR_SUCCESS;
    g_cache.valid = true;
    // Later reads of this thread before the transaction ends see the cache.
    t->tree = g_cache.tree->Clone();
    t->changed = false;
    return ERROR_SUCCESS;
}

}  // namespace qm::registry
