/*
 * Wraps the registry calls for keys and string values, given a root and a path. Each function
 * opens its own key and closes it before returning, so no handle is shared between calls. The
 * deleting functions treat a key that is already missing as success, so they can be repeated.
 */
#include "platform/com/RegistryText.h"

#include <vector>

#include "platform/base/Errors.h"

namespace qm::com {
namespace {

// Closes the handle on every way out of a function. A failed open leaves h null and nothing is
// closed.
struct Key {
    HKEY h = nullptr;
    ~Key() {
        if (h != nullptr) RegCloseKey(h);
    }
};

}  // namespace

std::optional<std::u16string> ReadRegistryText(HKEY root, const std::u16string& path, LPCWSTR name) {
    Key key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key.h) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.h, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    // Other value types count as no text. REG_EXPAND_SZ is returned with its variables unexpanded.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // The first query gave the size in bytes. "abc" stored with its terminator takes 8, so the
    // buffer gets 5 units; the second query returns 8 bytes, making 4 units, and the loop below
    // strips the null. Text stored without a terminator works too.
    std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, 0);
    DWORD bytes = DWORD(buffer.size() * sizeof(WCHAR));
    if (RegQueryValueExW(key.h, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    std::u16string text(buffer.data(), bytes / sizeof(WCHAR));
    while (!text.empty() && text.back() == 0) text.pop_back();
    return text;
}

LSTATUS WriteRegistryText(HKEY root, const std::u16string& path, LPCWSTR name, const std::u16string& value) {
    Key key;
    LSTATUS rc = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key.h,
                                 nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    // The size is in bytes and includes the terminator: "abc" gives (3 + 1) * 2 = 8.
    return RegSetValueExW(key.h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD((value.size() + 1) * sizeof(WCHAR)));
}

LSTATUS CreateRegistryKey(HKEY root, const std::u16string& path) {
    Key key;
    return RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key.h,
                           nullptr);
}

bool RegistryKeyExists(HKEY root, const std::u16string& path) {
    Key key;
    return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key.h) == ERROR_SUCCESS;
}

LSTATUS DeleteRegistryTree(HKEY root, const std::u16string& path) {
    LSTATUS rc = RegDeleteTreeW(root, path.c_str());
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

namespace {

// Shared by the two conditional deletes; valuesCount tells whether remaining values also keep the
// key alive. ERROR_SUCCESS does not prove that the key is gone, since a key still in use is left
// alone with the same result.
LSTATUS DeleteKeyWhen(HKEY root, const std::u16string& path, bool valuesCount) {
    Key key;
    LSTATUS rc = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key.h);
    if (rc == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    DWORD subkeys = 0, values = 0;
    rc = RegQueryInfoKeyW(key.h, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                          nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    if (subkeys != 0 || (valuesCount && values != 0)) return ERROR_SUCCESS;
    RegCloseKey(key.h);
    // Keeps the destructor from closing the handle a second time.
    key.h = nullptr;
    return RegDeleteKeyW(root, path.c_str());
}

}  // namespace

LSTATUS DeleteRegistryKeyIfEmpty(HKEY root, const std::u16string& path) { return DeleteKeyWhen(root, path, true); }

LSTATUS DeleteRegistryKeyWithoutSubkeys(HKEY root, const std::u16string& path) {
    return DeleteKeyWhen(root, path, false);
}

}  // namespace qm::com
