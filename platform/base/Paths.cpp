/*
 * Turns Windows path strings into host paths and back. Paths to be opened go through Resolve,
 * which reduces the text to plain components plus a flag saying whether they hang off the host's
 * '/' or the system root; ToHost and ToWindows render that form again. The current directory is
 * the shared state, kept in the same parsed form under a mutex: Resolve copies it for relative
 * paths, and SetCurrentDirectory replaces it only once the target is known to be a directory.
 */
#include "platform/base/Paths.h"

#include <mutex>
#include <system_error>
#include <vector>

#include "platform/base/Errors.h"
#include "platform/base/FileText.h"
#include "platform/base/SystemRoot.h"
#include "platform/base/kernel/ForkLocks.h"

namespace qm {

namespace {

// A resolved path: components below the root (or below the host's '/').
struct Resolved {
    bool host = false;
    std::vector<std::string> parts;
};

std::mutex g_cwdMutex;
// The comma expression makes Register run during static initialisation; the bool itself carries
// nothing. std::mutex is constant-initialised, so it exists by then.
[[maybe_unused]] const bool g_cwdForkSafe = (forklocks::Register(forklocks::Rank::Paths, g_cwdMutex), true);
Resolved g_cwd;  // C:\ until SetCurrentDirectory

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view p) {
    return p.size() >= 2 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':';
}

bool ValidName(std::string_view name) {
    for (char c : name) {
        // Without the cast, UTF-8 bytes above 0x7F would be negative where char is signed and
        // would be refused as control characters.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*')
            return false;
    }
    return true;
}

std::optional<Resolved> Resolve(std::string_view p, DWORD& error) {
    if (p.empty()) {
        error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    // This has to come before the two-separator test, which would otherwise refuse "\\?\C:\x" as a
    // network name.
    if (p.substr(0, 4) == "\\\\?\\") p.remove_prefix(4);
    Resolved out;
    if (p[0] == '/') {
        out.host = true;
    } else if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
        error = ERROR_PATH_NOT_FOUND;  // network and device names are not files here
        return std::nullopt;
    } else if (HasDrive(p)) {
        if (p[0] != 'C' && p[0] != 'c') {
            error = ERROR_PATH_NOT_FOUND;
            return std::nullopt;
        }
        p.remove_prefix(2);
        // With the current directory at C:\a, "C:x" gives C:\a\x. When the current directory is a
        // host path, out stays empty and "C:x" means C:\x.
        if (p.empty() || !IsSeparator(p[0])) {
            std::lock_guard lock(g_cwdMutex);
            if (!g_cwd.host) out = g_cwd;  // "C:x": the current directory when it is on C:
        }
    } else if (!IsSeparator(p[0])) {
        std::lock_guard lock(g_cwdMutex);
        out = g_cwd;
    }
    size_t i = 0;
    // Running to i == size is fine, since substr at the end gives an empty part, which is skipped
    // like those from doubled or trailing separators.
    while (i <= p.size()) {
        size_t j = i;
        while (j < p.size() && !IsSeparator(p[j])) ++j;
        std::string_view part = p.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // ".." is applied to the text alone, without asking the disk, and also eats into the
            // copied current directory: from C:\a\b, "..\c" gives C:\a\c. On the host side ".." at
            // '/' stays at '/'.
            if (!out.parts.empty()) {
                out.parts.pop_back();
            } else if (!out.host) {
                error = ERROR_ACCESS_DENIED;
                return std::nullopt;
            }
            continue;
        }
        if (!out.host && !ValidName(part)) {
            error = ERROR_INVALID_NAME;
            return std::nullopt;
        }
        out.parts.emplace_back(part);
    }
    return out;
}

std::filesystem::path ToHost(const Resolved& r) {
    std::filesystem::path path = r.host ? std::filesystem::path("/") : SystemRoot();
    // No part contains a '/', so /= appends; an absolute right-hand side would replace the whole
    // path.
    for (const auto& part : r.parts) path /= part;
    return path;
}

std::string ToWindows(const Resolved& r) {
    if (r.host) return ToHost(r).string();
    std::string out = "C:";
    for (const auto& part : r.parts) out += "\\" + part;
    if (r.parts.empty()) out += "\\";
    return out;
}

// The components of `path` below `base`, if it lies inside it.
std::optional<std::vector<std::string>> Below(const std::filesystem::path& base, const std::filesystem::path& path) {
    auto b = base.begin();
    auto p = path.begin();
    for (; b != base.end(); ++b, ++p) {
        if (b->empty()) continue;  // a trailing separator on the root
        if (p == path.end() || *b != *p) return std::nullopt;
    }
    std::vector<std::string> parts;
    for (; p != path.end(); ++p)
        if (!p->empty() && *p != ".") parts.push_back(p->string());
    return parts;
}

}  // namespace

std::optional<std::filesystem::path> HostPath(std::string_view windowsPath, DWORD* error) {
    DWORD code = ERROR_SUCCESS;
    auto resolved = Resolve(windowsPath, code);
    if (!resolved) {
        if (error) *error = code;
        return std::nullopt;
    }
    return ToHost(*resolved);
}

std::optional<std::filesystem::path> HostPath(const WCHAR* windowsPath, DWORD* error) {
    return HostPath(filetext::Utf8(windowsPath), error);
}

std::optional<std::filesystem::path> HostPathOrSetError(std::string_view windowsPath) {
    DWORD code = ERROR_SUCCESS;
    auto path = HostPath(windowsPath, &code);
    if (!path) SetLastError(code);
    return path;
}

std::string WindowsPath(const std::filesystem::path& hostPath) {
    std::filesystem::path path = hostPath.lexically_normal();
    std::filesystem::path root = SystemRoot().lexically_normal();
    auto parts = Below(root, path);
    if (!parts) {
        // The root or the path may be reached through a symbolic link.
        std::error_code ec;
        auto realRoot = std::filesystem::weakly_canonical(root, ec);
        // The conditional keeps a failure of the first call in ec, which a successful second call
        // would clear.
        auto realPath = ec ? path : std::filesystem::weakly_canonical(path, ec);
        if (!ec) parts = Below(realRoot, realPath);
    }
    if (!parts) return path.string();
    return ToWindows(Resolved{false, *parts});
}

// "C:x" and "\x" are not absolute, as both depend on the current directory or drive. The letter is
// not checked, so "D:\x" counts as absolute although Resolve refuses it.
bool IsAbsoluteWindowsPath(std::string_view p) {
    if (p.substr(0, 4) == "\\\\?\\") p.remove_prefix(4);
    if (!p.empty() && p[0] == '/') return true;
    return HasDrive(p) && p.size() >= 3 && IsSeparator(p[2]);
}

}  // namespace qm

namespace {

template <class C>
DWORD GetCurrentDirectoryT(DWORD size, C* buffer) {
    std::string current;
    {
        std::lock_guard lock(qm::g_cwdMutex);
        current = qm::ToWindows(qm::g_cwd);
    }
    auto text = qm::filetext::As<C>(current);
    return qm::filetext::CopyOrNeeded<C>(text, buffer, size);
}

BOOL SetCurrentDirectoryUtf8(const std::string& path) {
    DWORD code = ERROR_SUCCESS;
    // Resolve may lock g_cwdMutex itself, and the mutex is not recursive, so it must not be held
    // here; it is taken only for the final assignment.
    auto resolved = qm::Resolve(path, code);
    if (!resolved) {
        SetLastError(code);
        return FALSE;
    }
    std::error_code ec;
    auto status = std::filesystem::status(qm::ToHost(*resolved), ec);
    if (!std::filesystem::exists(status)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (!std::filesystem::is_directory(status)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    std::lock_guard lock(qm::g_cwdMutex);
    qm::g_cwd = *resolved;
    return TRUE;
}

}  // namespace

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) { return GetCurrentDirectoryT(nBufferLength, lpBuffer); }
DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) { return GetCurrentDirectoryT(nBufferLength, lpBuffer); }
BOOL SetCurrentDirectoryA(LPCSTR lpPathName) { return SetCurrentDirectoryUtf8(qm::filetext::Utf8(lpPathName)); }
BOOL SetCurrentDirectoryW(LPCWSTR lpPathName) { return SetCurrentDirectoryUtf8(qm::filetext::Utf8(lpPathName)); }
