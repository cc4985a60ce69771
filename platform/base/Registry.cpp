/*
 * Implements the Windows registry calls on top of a stored tree of keys and values. The exported A
 * and W functions are thin wrappers that pick the character type for shared templates; these
 * resolve the handle with Lookup, convert names to UTF-8, and do their work in a callback given to
 * ReadStore or ChangeStore. A handle holds a path, not a pointer into the tree, so each callback
 * finds its key again from the top. The set of open handles is the state shared here, guarded by
 * its own mutex, which is released before the store is entered.
 */
#include "platform/base/Registry.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "platform/base/Errors.h"
#include "platform/base/FileText.h"
#include "platform/base/RegistryStore.h"
#include "platform/base/kernel/ForkLocks.h"

namespace {

using qm::registry::ChangeStore;
using qm::registry::Key;
using qm::registry::ReadStore;
using qm::registry::Value;
using Path = std::vector<std::string>;

// Gives error codes, which are DWORDs, the signed type the API returns. It also keeps the store
// callbacks valid: a lambda without a declared return type needs the same type from each of its
// return statements.
constexpr LSTATUS Status(DWORD code) { return static_cast<LSTATUS>(code); }

// An open key: where it is in the tree and what it may do.
struct OpenKey {
    // Names from the top of the tree down, starting with the root's name. A Key pointer could not
    // be kept instead, because ChangeStore swaps in a changed clone of the tree and a changed file
    // is parsed anew, and either would leave the pointer dangling.
    Path path;
    // The rights asked for at open or create time; SetValue and DeleteValue test the KEY_SET_VALUE
    // bit before they touch the store.
    REGSAM access = 0;
};

// Guards g_handles. Nothing here calls into the store while holding it, so a thread that already
// holds the store's mutex through a transaction can take this one without a lock cycle.
std::mutex g_handleMutex;
// The comma expression runs the registration during static initialization and then yields true;
// the variable exists only to trigger that call.
[[maybe_unused]] const bool g_handlesForkSafe =
    (qm::forklocks::Register(qm::forklocks::Rank::RegistryHandles, g_handleMutex), true);
// Owns the OpenKey objects: NewHandle inserts them and RegCloseKey removes and deletes them.
// Predefined roots are never in it.
std::unordered_set<OpenKey*> g_handles;

// Turns a handle into its path and access, or nullopt if it is not open. The result is a copy, so
// another thread may close the handle while the caller goes on working with the path.
std::optional<OpenKey> Lookup(HKEY hKey) {
    // The classes root is only an alias: its path starts at HKEY_LOCAL_MACHINE, so keys made
    // through either handle are the same nodes.
    if (hKey == HKEY_CLASSES_ROOT) return OpenKey{{"HKEY_LOCAL_MACHINE", "SOFTWARE", "Classes"}, KEY_ALL_ACCESS};
    if (hKey == HKEY_LOCAL_MACHINE) return OpenKey{{"HKEY_LOCAL_MACHINE"}, KEY_ALL_ACCESS};
    if (hKey == HKEY_CURRENT_USER) return OpenKey{{"HKEY_CURRENT_USER"}, KEY_ALL_ACCESS};
    std::lock_guard lock(g_handleMutex);
    // The cast value is only compared with the set's members until the lookup succeeds;
    // dereferencing it earlier could read freed memory or a made-up address.
    auto* key = reinterpret_cast<OpenKey*>(hKey);
    if (!g_handles.count(key)) return std::nullopt;
    return *key;
}

// Tells DeleteKey which paths must not be removed. The comparison ignores case, so
// HKEY_LOCAL_MACHINE with "software\classes" matches as well.
bool IsPredefinedTarget(const Path& path) {
    static const Path roots[] = {{"HKEY_LOCAL_MACHINE"}, {"HKEY_CURRENT_USER"},
                                 {"HKEY_LOCAL_MACHINE", "SOFTWARE", "Classes"}};
    for (const auto& root : roots)
        if (root.size() == path.size() &&
            std::equal(root.begin(), root.end(), path.begin(), [](const auto& a, const auto& b) {
                return qm::filetext::EqualsNoCase(a, b);
            }))
            return true;
    // The empty path means the top of the tree. Counting it as predefined also guarantees
    // DeleteKey a last element to strip when it builds the parent's path.
    return path.empty();
}

// Wraps a path in a new handle, which the caller must release with RegCloseKey. CreateKey and
// OpenKeyT call it only after the store reported success, so a failed call leaves no handle
// behind.
HKEY NewHandle(Path path, REGSAM access) {
    auto* key = new OpenKey{std::move(path), access};
    std::lock_guard lock(g_handleMutex);
    g_handles.insert(key);
    return reinterpret_cast<HKEY>(key);
}

// A subkey string split at its backslashes; a leading backslash is refused.
std::optional<Path> SplitSubKey(const std::string& subKey) {
    Path parts;
    if (!subKey.empty() && subKey[0] == '\\') return std::nullopt;
    // Empty pieces are dropped, so doubled and trailing backslashes do no harm. For "A\B\" (length
    // 4) the pieces are A at 0..1 and B at 2..3; at i = 4 the piece is empty and skipped, then i =
    // 5 ends the loop. An empty string gives no parts, which stands for the key of the handle
    // itself.
    size_t i = 0;
    while (i <= subKey.size()) {
        size_t j = subKey.find('\\', i);
        if (j == std::string::npos) j = subKey.size();
        if (j > i) parts.push_back(subKey.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// --- string data in the caller's character set -------------------------------

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Converts caller data to the stored form. String types from the A functions go from UTF-8 to
// UTF-16; other types, and everything from the W functions, are kept byte for byte. The whole of
// size is converted, so a terminating NUL is stored only if the caller counted it.
template <class C>
std::vector<BYTE> ToStored(DWORD type, const BYTE* data, DWORD size) {
    if (!data) return {};
    if constexpr (std::is_same_v<C, char>) {
        if (IsStringType(type)) {
            std::u16string wide = qm::filetext::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
            std::vector<BYTE> out(wide.size() * 2);
            if (!out.empty()) std::memcpy(out.data(), wide.data(), out.size());  // an empty vector's data() may be null
            return out;
        }
    }
    return std::vector<BYTE>(data, data + size);
}

// The reverse of ToStored: A callers get string types as UTF-8, others the stored bytes. The
// length can differ from the stored one, so sizes reported to a caller must be taken from this
// result and not from v.data.
template <class C>
std::vector<BYTE> FromStored(const Value& v) {
    if constexpr (std::is_same_v<C, char>) {
        if (IsStringType(v.type)) {
            // Dividing by two drops an odd last byte, which cannot form a UTF-16 unit; such data
            // can come from a W caller, whose bytes are stored unchecked.
            std::u16string wide(v.data.size() / 2, u'\0');
            if (!wide.empty()) std::memcpy(wide.data(), v.data.data(), wide.size() * 2);
            std::string narrow = qm::filetext::Utf16ToUtf8(wide);
            return std::vector<BYTE>(narrow.begin(), narrow.end());
        }
    }
    return v.data;
}

// Length in the caller's character units, without the NUL. It therefore depends on C: a name with
// non-ASCII letters can be longer in UTF-8 than in UTF-16.
template <class C>
size_t NameLength(const std::string& utf8) {
    return qm::filetext::As<C>(utf8).size();
}

// Copies a name the enumeration way: *count is the buffer's size in
// characters on entry and the length without the NUL on return.
template <class C>
LSTATUS CopyName(const std::string& utf8, C* buf, LPDWORD count) {
    if (!buf || !count) return Status(ERROR_INVALID_PARAMETER);
    auto name = qm::filetext::As<C>(utf8);
    // Room for the NUL is required: "abc" needs *count to be at least 4, and 3 is returned in it.
    // When the buffer is too small, *count keeps the caller's value and nothing is copied.
    if (name.size() + 1 > *count) return Status(ERROR_MORE_DATA);
    std::copy(name.begin(), name.end(), buf);
    buf[name.size()] = C(0);
    *count = static_cast<DWORD>(name.size());
    return Status(ERROR_SUCCESS);
}

// Hands value data to the caller: sizes only when lpData is NULL,
// ERROR_MORE_DATA with the size needed when the buffer is too small.
LSTATUS CopyData(const std::vector<BYTE>& data, LPBYTE lpData, LPDWORD lpcbData) {
    // Without a size pointer there is nothing to report, as when only the type is wanted.
    // QueryValue, EnumValue and QueryDefault refuse a buffer without a size before they get here.
    if (!lpcbData) return Status(ERROR_SUCCESS);
    DWORD needed = static_cast<DWORD>(data.size());
    if (lpData) {
        if (*lpcbData < needed) {
            *lpcbData = needed;
            return Status(ERROR_MORE_DATA);
        }
        std::copy(data.begin(), data.end(), lpData);
    }
    *lpcbData = needed;
    return Status(ERROR_SUCCESS);
}

// --- the entry points ------------------------------------------------------

template <class C>
LSTATUS CreateKey(HKEY hKey, const C* lpSubKey, REGSAM sam, PHKEY result, LPDWORD disposition) {
    if (!result) return Status(ERROR_INVALID_PARAMETER);
    auto base = Lookup(hKey);
    if (!base) return Status(ERROR_INVALID_HANDLE);
    auto parts = SplitSubKey(qm::filetext::Utf8(lpSubKey));
    if (!parts) return Status(ERROR_BAD_PATHNAME);
    // Filled by the callback and used only after it succeeded. It takes key->name at each step, so
    // the handle carries the names as stored and not as the caller typed them.
    Path path;
    DWORD how = REG_OPENED_EXISTING_KEY;
    LSTATUS rc = ChangeStore([&](Key& top, bool& changed) {
        Key* key = qm::registry::Find(top, base->path);
        if (!key) return Status(ERROR_KEY_DELETED);
        path = base->path;
        for (const auto& part : *parts) {
            // Missing levels are created on the way down, so one call can add several keys. They
            // reach the file together, since ChangeStore writes once after the callback returns.
            key = key->EnsureChild(part, changed);
            path.push_back(key->name);
        }
        // One new level is enough to report a created key. With no parts nothing changes, and the
        // call simply opens another handle to the key of hKey.
        if (changed) how = REG_CREATED_NEW_KEY;
        return Status(ERROR_SUCCESS);
    });
    if (rc != ERROR_SUCCESS) return rc;
    *result = NewHandle(std::move(path), sam);
    if (disposition) *disposition = how;
    return rc;
}

// Like CreateKey but read-only: a missing level ends the walk with ERROR_FILE_NOT_FOUND, while
// ERROR_KEY_DELETED means that the key behind hKey itself is gone.
template <class C>
LSTATUS OpenKeyT(HKEY hKey, const C* lpSubKey, REGSAM sam, PHKEY result) {
    if (!result) return Status(ERROR_INVALID_PARAMETER);
    auto base = Lookup(hKey);
    if (!base) return Status(ERROR_INVALID_HANDLE);
    auto parts = SplitSubKey(qm::filetext::Utf8(lpSubKey));
    if (!parts) return Status(ERROR_BAD_PATHNAME);
    Path path;
    LSTATUS rc = ReadStore([&](const Key& top) {
        const Key* key = qm::registry::Find(top, base->path);
        if (!key) return Status(ERROR_KEY_DELETED);
        path = base->path;
        for (const auto& part : *parts) {
            key = key->Child(part);
            if (!key) return Status(ERROR_FILE_NOT_FOUND);
            path.push_back(key->name);
        }
        return Status(ERROR_SUCCESS);
    });
    if (rc != ERROR_SUCCESS) return rc;
    *result = NewHandle(std::move(path), sam);
    return rc;
}

// Adds a value or overwrites the one of that name. Null data is accepted only with size 0 and then
// stores an empty value.
template <class C>
LSTATUS SetValue(HKEY hKey, const C* lpValueName, DWORD type, const BYTE* data, DWORD size) {
    auto open = Lookup(hKey);
    if (!open) return Status(ERROR_INVALID_HANDLE);
    if (!(open->access & KEY_SET_VALUE)) return Status(ERROR_ACCESS_DENIED);
    if (!data && size) return Status(ERROR_NOACCESS);
    Value value{qm::filetext::Utf8(lpValueName), type, ToStored<C>(type, data, size)};
    return ChangeStore([&](Key& top, bool& changed) {
        Key* key = qm::registry::Find(top, open->path);
        if (!key) return Status(ERROR_KEY_DELETED);
        if (Value* old = key->FindValue(value.name)) {
            // Compared before the old contents are overwritten. If type and data are equal,
            // changed stays false and ChangeStore skips writing the file.
            changed = old->type != value.type || old->data != value.data;
            // Updating in place keeps the value's position in the enumeration and the case of its
            // first name; only a new name is appended at the end.
            old->type = value.type;
            old->data = std::move(value.data);
        } else {
            key->values.push_back(std::move(value));
            changed = true;
        }
        return Status(ERROR_SUCCESS);
    });
}

template <class C>
LSTATUS QueryValue(HKEY hKey, const C* lpValueName, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    auto open = Lookup(hKey);
    if (!open) return Status(ERROR_INVALID_HANDLE);
    if (lpData && !lpcbData) return Status(ERROR_INVALID_PARAMETER);
    std::string name = qm::filetext::Utf8(lpValueName);
    return ReadStore([&](const Key& top) {
        const Key* key = qm::registry::Find(top, open->path);
        if (!key) return Status(ERROR_KEY_DELETED);
        const Value* v = key->FindValue(name);
        if (!v) return Status(ERROR_FILE_NOT_FOUND);
        // Set before the data is copied, so the caller learns the type even when the result is
        // ERROR_MORE_DATA.
        if (lpType) *lpType = v->type;
        return CopyData(FromStored<C>(*v), lpData, lpcbData);
    });
}

template <class C>
LSTATUS DeleteValue(HKEY hKey, const C* lpValueName) {
    auto open = Lookup(hKey);
    if (!open) return Status(ERROR_INVALID_HANDLE);
    if (!(open->access & KEY_SET_VALUE)) return Status(ERROR_ACCESS_DENIED);
    std::string name = qm::filetext::Utf8(lpValueName);
    return ChangeStore([&](Key& top, bool& changed) {
        Key* key = qm::registry::Find(top, open->path);
        if (!key) return Status(ERROR_KEY_DELETED);
        // Searched here rather than through FindValue because erase needs an iterator. Later
        // values move down one index, which a caller that deletes while enumerating has to allow
        // for.
        auto it = std::find_if(key->values.begin(), key->values.end(),
                               [&](const Value& v) { return qm::filetext::EqualsNoCase(v.name, name); });
        if (it == key->values.end()) return Status(ERROR_FILE_NOT_FOUND);
        key->values.erase(it);
        changed = true;
        return Status(ERROR_SUCCESS);
    });
}

// Deletes hKey\lpSubKey: a leaf only, or (tree) with everything below it.
template <class C>
LSTATUS DeleteKey(HKEY hKey, const C* lpSubKey, bool tree) {
    auto open = Lookup(hKey);
    if (!open) return Status(ERROR_INVALID_HANDLE);
    // A plain delete must name a subkey, although "" is allowed and means hKey itself. Only the
    // tree form gives NULL a meaning: empty the key but keep it.
    if (!lpSubKey && !tree) return Status(ERROR_INVALID_PARAMETER);
    auto parts = SplitSubKey(qm::filetext::Utf8(lpSubKey));
    if (!parts) return Status(ERROR_BAD_PATHNAME);
    bool emptyOnly = tree && !lpSubKey;
    return ChangeStore([&](Key& top, bool& changed) {
        Key* base = qm::registry::Find(top, open->path);
        if (!base) return Status(ERROR_KEY_DELETED);
        Path target = open->path;
        target.insert(target.end(), parts->begin(), parts->end());
        Key* key = qm::registry::Find(top, target);
        if (!key) return Status(ERROR_FILE_NOT_FOUND);
        // Comes before the check for predefined roots because the key itself survives, so a root
        // may be emptied though not deleted. An already empty key leaves changed false and causes
        // no write.
        if (emptyOnly) {
            changed = !key->children.empty() || !key->values.empty();
            key->children.clear();
            key->values.clear();
            return Status(ERROR_SUCCESS);
        }
        if (IsPredefinedTarget(target)) return Status(ERROR_ACCESS_DENIED);
        if (!tree && !key->children.empty()) return Status(ERROR_ACCESS_DENIED);
        // A key is removed by erasing its entry in the parent, hence the path without its last
        // name. The parent must exist, because target was just found beneath it in the same tree.
        Key* parent = qm::registry::Find(top, Path(target.begin(), target.end() - 1));
        parent->children.erase(target.back());
        changed = true;
        return Status(ERROR_SUCCESS);
    });
}

// Returns the subkey at a position. Each call looks at the store afresh, so the index is no
// lasting cursor: with A, B and C, deleting A after reading index 0 moves B to 0, and index 1 then
// gives C.
template <class C>
LSTATUS EnumKey(HKEY hKey, DWORD index, C* lpName, LPDWORD lpcchName, C* lpClass, LPDWORD lpcchClass,
                PFILETIME lpftLastWriteTime) {
    auto open = Lookup(hKey);
    if (!open) return Status(ERROR_INVALID_HANDLE);
    return ReadStore([&](const Key& top) {
        const Key* key = qm::registry::Find(top, open->path);
        if (!key) return Status(ERROR_KEY_DELETED);
        // Must come before std::next, which may not step past the end of the container.
        if (index >= key->children.size()) return Status(ERROR_NO_MORE_ITEMS);
        auto it = std::next(key->children.begin(), index);
        LSTATUS rc = CopyName<C>(it->second->name, lpName, lpcchName);
        if (rc != ERROR_SUCCESS) return rc;
        // Key classes and write times are not kept in the tree, so the class reads as an empty
        // string and the time as zero.
        if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = C(0);
        if (lpcchClass) *lpcchClass = 0;
        if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
        return rc;
    });
}

// Returns the value at a position, with name, type and data written in that order. If only the
// data buffer is too small, the name count has already been replaced by the length without the
// NUL, so a caller must reset it before trying again.
template <class C>
LSTATUS EnumValue(HKEY hKey, DWORD index, C* lpValueName, LPDWORD lpcchValueName, LPDWORD lpType, LPBYTE lpData,
                  LPDWORD lpcbData) {
    auto open = Lookup(hKey);
    if (!open) return Status(ERROR_INVALID_HANDLE);
    if (lpData && !lpcbData) return Status(ERROR_INVALID_PARAMETER);
    return ReadStore([&](const Key& top) {
        const Key* key = qm::registry::Find(top, open->path);
        if (!key) return Status(ERROR_KEY_DELETED);
        if (index >= key->values.size()) return Status(ERROR_NO_MORE_ITEMS);
        const Value& v = key->values[index];
        LSTATUS rc = CopyName<C>(v.name, lpValueName, lpcchValueName);
        if (rc != ERROR_SUCCESS) return rc;
        if (lpType) *lpType = v.type;
        return CopyData(FromStored<C>(v), lpData, lpcbData);
    });
}

// Gathers counts and maximum lengths in a single store callback, so they describe one state of the
// key. Every output is optional.
template <class C>
LSTATUS QueryInfo(HKEY hKey, C* lpClass, LPDWORD lpcchClass, LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen,
                  LPDWORD lpcbMaxClassLen, LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                  LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
    auto open = Lookup(hKey);
    if (!open) return Status(ERROR_INVALID_HANDLE);
    return ReadStore([&](const Key& top) {
        const Key* key = qm::registry::Find(top, open->path);
        if (!key) return Status(ERROR_KEY_DELETED);
        // Maximums are in the caller's terms: names in characters without the NUL, so a buffer
        // needs one more, and data in bytes after conversion. "abc" stored with its NUL takes 8
        // bytes, which the W form reports, while the A form reports 4.
        size_t maxKey = 0, maxName = 0, maxData = 0;
        for (const auto& [n, child] : key->children) maxKey = std::max(maxKey, NameLength<C>(child->name));
        for (const auto& v : key->values) {
            maxName = std::max(maxName, NameLength<C>(v.name));
            maxData = std::max(maxData, FromStored<C>(v).size());
        }
        if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = C(0);
        if (lpcchClass) *lpcchClass = 0;
        if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(key->children.size());
        if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = static_cast<DWORD>(maxKey);
        if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
        if (lpcValues) *lpcValues = static_cast<DWORD>(key->values.size());
        if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = static_cast<DWORD>(maxName);
        if (lpcbMaxValueLen) *lpcbMaxValueLen = static_cast<DWORD>(maxData);
        if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
        if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
        return Status(ERROR_SUCCESS);
    });
}

// Sets the unnamed value of a subkey by way of a temporary handle. Creating the key and setting
// the value are two store changes, so the key can remain if the second one fails.
template <class C>
LSTATUS SetDefault(HKEY hKey, const C* lpSubKey, DWORD type, const C* lpData) {
    if (type != REG_SZ || !lpData) return Status(ERROR_INVALID_PARAMETER);
    HKEY sub = nullptr;
    // KEY_SET_VALUE is the right that SetValue checks on the new handle.
    LSTATUS rc = CreateKey<C>(hKey, lpSubKey, KEY_SET_VALUE, &sub, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    std::basic_string_view<C> text(lpData);
    // The length comes from the text itself and includes the NUL, so the stored string is
    // terminated.
    rc = SetValue<C>(sub, nullptr, REG_SZ, reinterpret_cast<const BYTE*>(lpData),
                     static_cast<DWORD>((text.size() + 1) * sizeof(C)));
    RegCloseKey(sub);
    return rc;
}

// Reads the unnamed value of a subkey through a temporary handle, which is closed on each path
// once the open has succeeded.
template <class C>
LSTATUS QueryDefault(HKEY hKey, const C* lpSubKey, C* lpData, PLONG lpcbData) {
    if (lpData && !lpcbData) return Status(ERROR_INVALID_PARAMETER);
    HKEY sub = nullptr;
    LSTATUS rc = OpenKeyT<C>(hKey, lpSubKey, KEY_QUERY_VALUE, &sub);
    // Returning here keeps two cases apart: a missing subkey fails with ERROR_FILE_NOT_FOUND,
    // whereas the same code from QueryValue below means only that the default value is missing.
    if (rc != ERROR_SUCCESS) return rc;
    DWORD size = lpcbData ? static_cast<DWORD>(*lpcbData) : 0;
    rc = QueryValue<C>(sub, nullptr, nullptr, reinterpret_cast<LPBYTE>(lpData), lpcbData ? &size : nullptr);
    if (rc == ERROR_FILE_NOT_FOUND) {  // a key without a default value reads as ""
        static const C empty[1] = {C(0)};
        size = lpcbData ? static_cast<DWORD>(*lpcbData) : 0;
        // The empty string is one NUL and goes through CopyData like stored data, so size-only
        // queries and short buffers get the usual answers.
        rc = CopyData(std::vector<BYTE>(reinterpret_cast<const BYTE*>(empty), reinterpret_cast<const BYTE*>(empty + 1)),
                      reinterpret_cast<LPBYTE>(lpData), lpcbData ? &size : nullptr);
    }
    // The size is written back for ERROR_MORE_DATA too, so the caller learns how much room to
    // provide; other errors leave *lpcbData as it was.
    if (lpcbData && (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA)) *lpcbData = static_cast<LONG>(size);
    RegCloseKey(sub);
    return rc;
}

}  // namespace

// The A and W wrappers differ only in the pointer types from which the template's C is deduced.
// The unnamed parameters, here the reserved word, class, options and security attributes, are
// ignored.
LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                        const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
    return CreateKey(hKey, lpSubKey, samDesired, phkResult, lpdwDisposition);
}
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                        const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
    return CreateKey(hKey, lpSubKey, samDesired, phkResult, lpdwDisposition);
}
LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    return OpenKeyT(hKey, lpSubKey, samDesired, phkResult);
}
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    return OpenKeyT(hKey, lpSubKey, samDesired, phkResult);
}

LSTATUS RegCloseKey(HKEY hKey) {
    // Predefined roots own no OpenKey, so closing them succeeds without effect and they stay
    // usable.
    if (hKey == HKEY_CLASSES_ROOT || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER)
        return Status(ERROR_SUCCESS);
    auto* key = reinterpret_cast<OpenKey*>(hKey);
    {
        std::lock_guard lock(g_handleMutex);
        // Erasing under the lock decides who frees the object: if two threads close the same
        // handle, one removes it and goes on to delete, and the other gets ERROR_INVALID_HANDLE.
        if (!g_handles.erase(key)) return Status(ERROR_INVALID_HANDLE);
    }
    delete key;
    return Status(ERROR_SUCCESS);
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    return SetValue(hKey, lpValueName, dwType, lpData, cbData);
}
LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    return SetValue(hKey, lpValueName, dwType, lpData, cbData);
}
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    return QueryValue(hKey, lpValueName, lpType, lpData, lpcbData);
}
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    return QueryValue(hKey, lpValueName, lpType, lpData, lpcbData);
}
LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) { return DeleteValue(hKey, lpValueName); }
LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) { return DeleteValue(hKey, lpValueName); }
// The last argument selects the mode: false refuses a key that still has subkeys, true removes the
// whole subtree.
LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) { return DeleteKey(hKey, lpSubKey, false); }
LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) { return DeleteKey(hKey, lpSubKey, false); }
LSTATUS RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey) { return DeleteKey(hKey, lpSubKey, true); }
LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) { return DeleteKey(hKey, lpSubKey, true); }

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                      LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    return EnumKey(hKey, dwIndex, lpName, lpcchName, lpClass, lpcchClass, lpftLastWriteTime);
}
LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD, LPWSTR lpClass,
                      LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    return EnumKey(hKey, dwIndex, lpName, lpcchName, lpClass, lpcchClass, lpftLastWriteTime);
}
LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData) {
    return EnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpType, lpData, lpcbData);
}
LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData) {
    return EnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpType, lpData, lpcbData);
}
LSTATUS RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime) {
    return QueryInfo(hKey, lpClass, lpcchClass, lpcSubKeys, lpcbMaxSubKeyLen, lpcbMaxClassLen, lpcValues,
                     lpcbMaxValueNameLen, lpcbMaxValueLen, lpcbSecurityDescriptor, lpftLastWriteTime);
}
LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime) {
    return QueryInfo(hKey, lpClass, lpcchClass, lpcSubKeys, lpcbMaxSubKeyLen, lpcbMaxClassLen, lpcValues,
                     lpcbMaxValueNameLen, lpcbMaxValueLen, lpcbSecurityDescriptor, lpftLastWriteTime);
}

// The byte count is ignored; SetDefault measures the text up to its NUL.
LSTATUS RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD) {
    return SetDefault(hKey, lpSubKey, dwType, lpData);
}
LSTATUS RegSetValueW(HKEY hKey, LPCWSTR lpSubKey, DWORD dwType, LPCWSTR lpData, DWORD) {
    return SetDefault(hKey, lpSubKey, dwType, lpData);
}
LSTATUS RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData) {
    return QueryDefault(hKey, lpSubKey, lpData, lpcbData);
}
LSTATUS RegQueryValueW(HKEY hKey, LPCWSTR lpSubKey, LPWSTR lpData, PLONG lpcbData) {
    return QueryDefault(hKey, lpSubKey, lpData, lpcbData);
}
