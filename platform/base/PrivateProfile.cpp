/*
 * Implements the profile calls as separate operations on a file, with nothing cached here between
 * calls: a call maps the name to a host path, parses the whole text into an IniDocument and works
 * on that. Readers take no lock here and hand their answer out through CopyValue or CopyList.
 * Writers check their names first, then pass a small edit to Change, which holds the file lock
 * from before the read until after the replacement. The A and W entry points differ only in the
 * character type they give the shared templates.
 */
#include "platform/base/PrivateProfile.h"

#include <functional>

#include "platform/base/AtomicFile.h"
#include "platform/base/Errors.h"
#include "platform/base/FileLock.h"
#include "platform/base/FileText.h"
#include "platform/base/IniDocument.h"
#include "platform/base/Paths.h"

namespace {

using qm::IniDocument;
namespace text = qm::filetext;

// The host path of a profile file; nullopt with the last error set.
std::optional<std::filesystem::path> ProfilePath(const std::string& fileName) {
    // The default name has no separator or colon either, so the next line places it in C:\Windows
    // like other bare names. Writing ".\app.ini" is the way to reach the current directory.
    std::string name = fileName.empty() ? "win.ini" : fileName;
    if (name.find_first_of("\\/:") == std::string::npos) name = "C:\\Windows\\" + name;
    return qm::HostPathOrSetError(name);
}

// The file's content; a missing file reads as empty with
// ERROR_FILE_NOT_FOUND as the last error, as on Windows.
IniDocument Load(const std::filesystem::path& file) {
    std::string content;
    DWORD rc = qm::ReadWholeFile(file, content);
    if (rc != ERROR_SUCCESS) SetLastError(rc);
    return IniDocument::Parse(content);
}

// The callback edits the document and returns whether it needs writing; false leaves the file
// alone and still counts as success.
BOOL Change(const std::string& fileName, const std::function<bool(IniDocument&)>& change) {
    auto file = ProfilePath(fileName);
    if (!file) return FALSE;
    // The lock must come before the read and last until the function returns: text read earlier
    // could be stale when written back, undoing another writer's change.
    qm::FileLock lock(*file);
    if (lock.Error()) {
        SetLastError(lock.Error());
        return FALSE;
    }
    std::string content;
    DWORD rc = qm::ReadWholeFile(*file, content);
    // A missing file is a fresh start for a writer. Other failures must stop here, because going
    // on would replace a file whose content was never properly read.
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
        SetLastError(rc);
        return FALSE;
    }
    IniDocument doc = IniDocument::Parse(content);
    if (!change(doc)) return TRUE;
    rc = qm::WriteFileAtomically(*file, doc.Serialize());
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    return TRUE;
}

// Copies a value the profile way: cut to nSize - 1, returning the count.
template <class C>
DWORD CopyValue(const std::string& utf8, C* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    auto value = text::As<C>(utf8);
    text::CopyTruncated<C>(value, buffer, size);
    // With size 5, "abcd" returns 4 and "abcde" is cut to "abcd" and also returns 4, so a result
    // of size - 1 does not prove that the value was cut.
    return value.size() < size ? static_cast<DWORD>(value.size()) : size - 1;
}

// Copies a NUL-separated list ending in a second NUL; cut to fit, it keeps
// the two NULs and returns nSize - 2.
template <class C>
DWORD CopyList(const std::vector<std::string>& items, C* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    std::basic_string<C> all;
    for (const auto& item : items) {
        all += text::As<C>(item);
        all += C(0);
    }
    // The items "a" and "bc" make 5 characters with their NULs and need a size of 6 for the
    // closing one. With size 5 the first 3 are kept, followed by two NULs, and 3 is returned.
    if (all.size() + 1 <= size) {
        std::copy(all.begin(), all.end(), buffer);
        buffer[all.size()] = C(0);
        // An empty list has no item NUL to pair with the closing one, so the second is written
        // here for callers that scan for a double NUL.
        if (all.empty() && size > 1) buffer[1] = C(0);
        return static_cast<DWORD>(all.size());
    }
    // Only size 1 gets here, and size - 2 would wrap round to a huge unsigned count below.
    if (size < 2) {
        buffer[0] = C(0);
        return 0;
    }
    std::copy(all.begin(), all.begin() + (size - 2), buffer);
    buffer[size - 2] = C(0);
    buffer[size - 1] = C(0);
    return size - 2;
}

// Drops trailing blanks and tabs but keeps leading ones; a default made only of blanks becomes
// empty. Values found in the file do not pass through here.
std::string DefaultOf(const std::string& def) {
    size_t end = def.find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : def.substr(0, end + 1);
}

template <class C>
DWORD GetString(const C* app, const C* key, const C* def, C* buffer, DWORD size, const C* fileName) {
    if (!buffer || size == 0) return 0;
    auto file = ProfilePath(text::Utf8(fileName));
    if (!file) {
        // A refused file name gives an empty string, not the caller's default.
        buffer[0] = C(0);
        return 0;
    }
    IniDocument doc = Load(*file);
    if (!app) return CopyList(doc.SectionNames(), buffer, size);
    std::string section = text::Utf8(app);
    if (!key) {
        auto keys = doc.KeyNames(section);
        // A missing or empty section falls through to the default, which is copied as a plain
        // value with one NUL, not as a list.
        if (keys && !keys->empty()) return CopyList(*keys, buffer, size);
        return CopyValue(DefaultOf(text::Utf8(def)), buffer, size);
    }
    auto value = doc.Value(section, text::Utf8(key));
    return CopyValue(value ? *value : DefaultOf(text::Utf8(def)), buffer, size);
}

template <class C>
UINT GetInt(const C* app, const C* key, INT def, const C* fileName) {
    auto file = ProfilePath(text::Utf8(fileName));
    if (!file || !app || !key) return static_cast<UINT>(def);
    auto value = Load(*file).Value(text::Utf8(app), text::Utf8(key));
    if (!value || value->empty()) return static_cast<UINT>(def);
    size_t i = 0;
    bool negative = false;
    if ((*value)[0] == '-' || (*value)[0] == '+') {
        negative = (*value)[0] == '-';
        ++i;
    }
    // Unsigned arithmetic wraps on overflow, where signed would be undefined. "-12abc" stops at
    // 'a' and returns 4294967284, which is -12 once cast to INT; "0x10" stops at 'x' and returns
    // 0.
    UINT result = 0;
    for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i)
        result = result * 10 + static_cast<UINT>((*value)[i] - '0');
    return negative ? 0u - result : result;
}

// Names the file could not give back: a line break would be written as a
// blank, a section name is cut at its ']', and a key is split at its first
// '=' and must lead a line that is read as a key line (not a comment or a
// section header, whatever blanks come before it).
bool IsWritableSection(std::string_view name) {
    return name.find_first_of("]\r\n") == std::string_view::npos;
}
bool IsWritableKey(std::string_view name) {
    // The '=' is added so that the parser judges the line as it would stand in the file, keeping
    // the two from disagreeing.
    return name.find('=') == std::string_view::npos && IniDocument::ReadsBackAsKeyLine(std::string(name) + "=");
}

template <class C>
BOOL WriteString(const C* app, const C* key, const C* value, const C* fileName) {
    if (!app) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string section = text::Utf8(app);
    std::string k = text::Utf8(key), v = text::Utf8(value);
    // The key is checked only when it is about to be stored; a deletion writes no key, so an odd
    // name needs no refusal there.
    if (!IsWritableSection(section) || (key && value && !IsWritableKey(k))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Change(text::Utf8(fileName), [&](IniDocument& doc) {
        // The pointers decide, not k and v, because an empty value is stored while a null one asks
        // for a deletion. The key is tested first, so a null key deletes the section even when a
        // value is given.
        if (!key) return doc.DeleteSection(section);
        if (!value) return doc.DeleteKey(section, k);
        return doc.SetValue(section, k, v);
    });
}

template <class C>
DWORD GetSectionNames(C* buffer, DWORD size, const C* fileName) {
    if (!buffer || size == 0) return 0;
    auto file = ProfilePath(text::Utf8(fileName));
    if (!file) return CopyList<C>({}, buffer, size);
    return CopyList(Load(*file).SectionNames(), buffer, size);
}

template <class C>
DWORD GetSection(const C* app, C* buffer, DWORD size, const C* fileName) {
    if (!buffer || size == 0) return 0;
    auto file = ProfilePath(text::Utf8(fileName));
    std::optional<std::vector<std::string>> lines;
    // A refused file, a null section name and a section that is not found all end as an empty
    // list, so the buffer is still terminated.
    if (file && app) lines = Load(*file).SectionLines(text::Utf8(app));
    return CopyList(lines ? *lines : std::vector<std::string>{}, buffer, size);
}

template <class C>
BOOL WriteSection(const C* app, const C* list, const C* fileName) {
    if (!app) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string section = text::Utf8(app);
    if (list && !IsWritableSection(section)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A line the file would not give back (a section header of its own, a
    // comment) would cut the section or hide another's keys: the list is
    // refused whole, as WriteString refuses such a key.
    std::vector<std::string> lines;
    // Each step skips one string and its NUL, and the empty string at the second NUL ends the
    // walk: "a=1", "b=2" advances by 4 twice. A null list skips the loop.
    for (const C* p = list; p && *p; p += std::char_traits<C>::length(p) + 1) {
        lines.push_back(text::Utf8(p));
        if (!IniDocument::ReadsBackAsKeyLine(lines.back())) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    return Change(text::Utf8(fileName), [&](IniDocument& doc) {
        // This tests list, not lines: a list that is present but empty replaces the section with
        // no lines, while a null one deletes it.
        return list ? doc.ReplaceSection(section, lines) : doc.DeleteSection(section);
    });
}

}  // namespace

// Sizes and returned counts are in units of the character type: bytes of UTF-8 for the A form,
// 16-bit units for the W form.
DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName) {
    return GetString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, lpFileName);
}
DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName) {
    return GetString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, lpFileName);
}
// The result is unsigned, so a default of -1 comes back as 4294967295 and must be cast to INT by
// callers that expect negatives.
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
    return GetInt(lpAppName, lpKeyName, nDefault, lpFileName);
}
UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
    return GetInt(lpAppName, lpKeyName, nDefault, lpFileName);
}
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
    return WriteString(lpAppName, lpKeyName, lpString, lpFileName);
}
BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName) {
    return WriteString(lpAppName, lpKeyName, lpString, lpFileName);
}
DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
    return GetSectionNames(lpszReturnBuffer, nSize, lpFileName);
}
DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName) {
    return GetSectionNames(lpszReturnBuffer, nSize, lpFileName);
}
DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
    return GetSection(lpAppName, lpReturnedString, nSize, lpFileName);
}
DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
    return GetSection(lpAppName, lpReturnedString, nSize, lpFileName);
}
BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
    return WriteSection(lpAppName, lpString, lpFileName);
}
BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) {
    return WriteSection(lpAppName, lpString, lpFileName);
}
