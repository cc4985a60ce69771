/*
 * Implements the Win32 directory search over a snapshot. The first call splits the path into
 * folder and pattern, reads and sorts all matches at once, hands out the first and returns the
 * search object's address as the handle. Later calls step through the stored entries, so changes
 * in the folder no longer show. A set of open searches, guarded by one mutex, validates handles
 * until closing removes and frees them.
 */
#include "platform/base/FindFile.h"

#include <algorithm>
#include <dirent.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

#include "platform/base/Errors.h"
#include "platform/base/FileErrors.h"
#include "platform/base/FileText.h"
#include "platform/base/Paths.h"
#include "platform/base/SystemRoot.h"
#include "platform/base/kernel/ForkLocks.h"

namespace qm {

// "*.*" also has to match names without a dot, so it is treated as "*". For "*.ini" on "a.i.ini",
// the match begun at the first dot fails at the second; the star then takes in more bytes until
// ".ini" fits the end.
bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*") pattern = "*";
    // Iterative match with backtracking to the last '*'.
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || filetext::FoldAscii(pattern[p]) == filetext::FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star first covers nothing; mark remembers where its cover ends.
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // Retry just after the star, with one more byte of the name covered by it.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Only stars may be left over once the name is used up: "a*" matches "a", "a?" does not.
    return p == pattern.size();
}

}  // namespace qm

namespace {

struct Entry {
    std::string name;
    DWORD attributes;
    FILETIME accessed, written;
    uint64_t size;
};

struct Search {
    std::vector<Entry> entries;
    // Index of the entry to hand out next; equal to entries.size() when the search is exhausted.
    size_t next = 0;
};

// Guards g_searches and, once a search is registered, its position.
std::mutex g_mutex;
// The comma expression registers the mutex during static initialisation; the constant exists only
// to run that call.
[[maybe_unused]] const bool g_forkSafe = (qm::forklocks::Register(qm::forklocks::Rank::FindFile, g_mutex), true);
// Handles are looked up here before being dereferenced, so an unknown or closed one is refused
// without touching its memory.
std::unordered_set<Search*> g_searches;

template <class Data>
void Fill(const Entry& e, Data* data) {
    using C = std::remove_extent_t<decltype(data->cFileName)>;
    *data = Data{};
    data->dwFileAttributes = e.attributes;
    // The last-write time stands in for the creation time, as in GetFileAttributesEx.
    data->ftCreationTime = e.written;
    data->ftLastAccessTime = e.accessed;
    data->ftLastWriteTime = e.written;
    data->nFileSizeHigh = static_cast<DWORD>(e.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(e.size);
    qm::filetext::CopyTruncated<C>(qm::filetext::As<C>(e.name), data->cFileName, MAX_PATH);
}

// The entries of `dir` whose names match `pattern`, sorted; false with the
// last error set when the folder can't be read.
bool List(const std::filesystem::path& dir, const std::string& pattern, bool isRoot, std::vector<Entry>& out) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        // A missing folder is a path error; ERROR_FILE_NOT_FOUND is left for a readable folder
        // without a match.
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : qm::Win32ErrorFromErrno(errno));
        return false;
    }
    while (dirent* ent = ::readdir(d)) {
        std::string name = ent->d_name;
        bool dots = name == "." || name == "..";
        // The root lists no "." or "..", as a Windows drive root has none.
        if ((dots && isRoot) || !qm::MatchesWildcard(pattern, name)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(d), ent->d_name, &st, 0) != 0) continue;  // vanished meanwhile
        // Counted in UTF-16 units; a length equal to MAX_PATH would leave no room for the NUL.
        if (qm::filetext::As<WCHAR>(name).size() >= MAX_PATH) continue;  // Windows could not name it
        out.push_back({name, qm::FileAttributesOf(st), qm::FileTimeOf(st.st_atim), qm::FileTimeOf(st.st_mtim),
                       S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size)});
    }
    ::closedir(d);
    // The dot entries come first, then names without regard to case. The host may hold both
    // "A.txt" and "a.txt", so a byte comparison settles ties and keeps the order fixed.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        bool aDots = a.name == "." || a.name == "..", bDots = b.name == "." || b.name == "..";
        if (aDots != bDots) return aDots;
        int c = qm::filetext::CompareNoCase(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return true;
}

template <class Data, class C>
HANDLE FindFirst(const C* fileName, Data* data) {
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string wanted = qm::filetext::Utf8(fileName);
    size_t slash = wanted.find_last_of("\\/");
    // The separator stays with the folder: "C:\data\*.ini" gives "C:\data\" and "*.ini", and
    // "C:\*" keeps "C:\" rather than a bare "C:".
    std::string folder = slash == std::string::npos ? std::string(".") : wanted.substr(0, slash + 1);
    std::string pattern = slash == std::string::npos ? wanted : wanted.substr(slash + 1);
    if (slash == std::string::npos && wanted.size() >= 2 && wanted[1] == ':') {  // "C:*.ini"
        folder = wanted.substr(0, 2);
        pattern = wanted.substr(2);
    }
    // A path ending in a separator names nothing to search for.
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto dir = qm::HostPathOrSetError(folder);
    if (!dir) return INVALID_HANDLE_VALUE;
    auto search = std::make_unique<Search>();
    if (!List(*dir, pattern, *dir == qm::SystemRoot(), search->entries)) return INVALID_HANDLE_VALUE;
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // No lock is needed yet, since no other thread can know this search.
    Fill(search->entries[search->next++], data);
    std::lock_guard lock(g_mutex);
    // Inserted before release, so that the unique_ptr still frees the search if the insertion
    // throws.
    g_searches.insert(search.get());
    return reinterpret_cast<HANDLE>(search.release());
}

template <class Data>
BOOL FindNext(HANDLE handle, Data* data) {
    // Held through the copy into data, so a FindClose on another thread cannot free the search
    // meanwhile.
    std::lock_guard lock(g_mutex);
    auto* search = reinterpret_cast<Search*>(handle);
    if (!g_searches.count(search) || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    Fill(search->entries[search->next++], data);
    return TRUE;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    return FindFirst(lpFileName, lpFindFileData);
}
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    return FindFirst(lpFileName, lpFindFileData);
}
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) { return FindNext(hFindFile, lpFindFileData); }
BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) { return FindNext(hFindFile, lpFindFileData); }

BOOL FindClose(HANDLE hFindFile) {
    auto* search = reinterpret_cast<Search*>(hFindFile);
    {
        std::lock_guard lock(g_mutex);
        // Erasing under the lock lets just one of two competing closes succeed; the other gets
        // ERROR_INVALID_HANDLE.
        if (!g_searches.erase(search)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    // Once out of the set the search cannot be reached through FindNext, so it is freed outside
    // the lock.
    delete search;
    return TRUE;
}
