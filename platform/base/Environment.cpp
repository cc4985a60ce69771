/*
 * Reads and changes the host's environment under Windows rules: names match without case, and a
 * few variables have defaults. Lookup tries the host first, then the set of removed names, then
 * DefaultValue. Get and Set hold g_mutex across the whole step, since the environment and the
 * removed set must change together; FindHost and Lookup expect it to be held already. Values are
 * UTF-8 inside, and the W functions convert at the edges.
 */
#include "platform/base/Environment.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/Errors.h"
#include "platform/base/StringFunctions.h"
#include "platform/base/SystemRoot.h"
#include "platform/base/kernel/ForkLocks.h"

namespace {

std::mutex g_mutex;
// The variable exists only so that its initializer registers the mutex during static
// initialization.
[[maybe_unused]] const bool g_forkSafe = (qm::forklocks::Register(qm::forklocks::Rank::Environment, g_mutex), true);

// Names whose default was removed with SetEnvironmentVariable(name, NULL),
// in lower case.
std::set<std::string>& Removed() {
    static std::set<std::string> removed;
    return removed;
}

std::string Lower(std::string text) {
    // Folds ASCII letters only, independent of the locale, so a name gives the same key when it is
    // removed and when it is set again.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::optional<std::string> DefaultValue(const std::string& name) {
    const std::string profile = "C:\\Users\\" + qm::SystemUserName();
    if (_stricmp(name.c_str(), "ProgramFiles") == 0) return "C:\\Program Files";
    if (_stricmp(name.c_str(), "ProgramData") == 0) return "C:\\ProgramData";
    if (_stricmp(name.c_str(), "USERPROFILE") == 0) return profile;
    if (_stricmp(name.c_str(), "APPDATA") == 0) return profile + "\\AppData\\Roaming";
    if (_stricmp(name.c_str(), "LOCALAPPDATA") == 0) return profile + "\\AppData\\Local";
    return std::nullopt;
}

struct HostVariable {
    std::string name;
    std::string value;
};

// The host variable of that name, matched without case when no exact match
// exists. Called under g_mutex.
std::optional<HostVariable> FindHost(const std::string& name) {
    if (name.empty() || name.find('=') != std::string::npos) return std::nullopt;
    // An exact match wins, which matters when the host holds two names that differ only in case.
    if (const char* value = std::getenv(name.c_str())) return HostVariable{name, value};
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* eq = std::strchr(*entry, '=');
        // Comparing lengths first keeps "PATH" from matching an entry such as "PATHEXT=...".
        if (eq && static_cast<size_t>(eq - *entry) == name.size() && _strnicmp(*entry, name.c_str(), name.size()) == 0)
            return HostVariable{std::string(*entry, static_cast<size_t>(eq - *entry)), eq + 1};
    }
    return std::nullopt;
}

// The host value, else the Windows default. Called under g_mutex.
std::optional<std::string> Lookup(const std::string& name) {
    if (auto host = FindHost(name)) return host->value;
    // A removal mark hides the default only; a value the host holds has been returned before this
    // point.
    if (name.empty() || Removed().count(Lower(name))) return std::nullopt;
    return DefaultValue(name);
}

template <typename Char>
DWORD Deliver(const std::basic_string<Char>& value, Char* buffer, DWORD size) {
    // Sizes count characters of the target type, terminator included. For "abc", a size of 3
    // writes nothing and returns 4, while a size of 4 writes the text and returns 3.
    if (value.size() + 1 > size || !buffer) return static_cast<DWORD>(value.size() + 1);
    std::memcpy(buffer, value.data(), value.size() * sizeof(Char));
    buffer[value.size()] = 0;
    SetLastError(ERROR_SUCCESS);  // an empty value returns 0 with no error
    return static_cast<DWORD>(value.size());
}

std::optional<std::string> Get(LPCSTR name) {
    if (!name) return std::nullopt;
    std::lock_guard lock(g_mutex);
    return Lookup(name);
}

BOOL Set(LPCSTR name, const std::optional<std::string>& value) {
    if (!name || !*name || std::strchr(name, '=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(g_mutex);
    auto found = FindHost(name);
    // Keeps the host's own spelling: setting "PATH" where "Path" exists changes that entry and
    // does not add a second one.
    std::string host = found ? found->name : std::string(name);
    if (value) {
        Removed().erase(Lower(name));
        setenv(host.c_str(), value->c_str(), 1);
        return TRUE;
    }
    // Must be asked before the two lines below, after which neither host value nor default would
    // be found. A variable that had only a default counts as existing.
    bool existed = Lookup(name).has_value();
    unsetenv(host.c_str());
    // Marked even when nothing existed.
    Removed().insert(Lower(name));
    if (!existed) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
    auto value = Get(name);
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    return Deliver(*value, buffer, size);
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    if (!name) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    auto value = Get(qm::ToUtf8(name).c_str());
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // Converted before it is measured, so lengths are in UTF-16 units: "é" takes two bytes in
    // UTF-8 but counts as 1 here.
    return Deliver(qm::ToUtf16(*value), buffer, size);
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
    // Null becomes nullopt and removes the variable, while an empty string is stored as a value.
    return Set(name, value ? std::optional<std::string>(value) : std::nullopt);
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Set(qm::ToUtf8(name).c_str(), value ? std::optional<std::string>(qm::ToUtf8(value)) : std::nullopt);
}
