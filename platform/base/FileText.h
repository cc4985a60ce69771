#pragma once
// Text helpers shared by the A and W entry points of the file, ini and
// registry functions: they work in UTF-8 (CP_ACP here) inside and convert at
// the edge. WCHAR strings are UTF-16.
#include <string>
#include <string_view>

#include "platform/base/Types.h"
#include "platform/base/Utf.h"

namespace qm::filetext {

inline std::u16string Utf8ToUtf16(std::string_view text) { return utf::Utf8ToUtf16(text); }
inline std::string Utf16ToUtf8(std::u16string_view text) { return utf::Utf16ToUtf8(text); }

// A caller's string (NULL reads as empty) in UTF-8.
inline std::string Utf8(const char* s) { return s ? std::string(s) : std::string(); }
inline std::string Utf8(const WCHAR* s) { return s ? Utf16ToUtf8(std::u16string_view(s)) : std::string(); }

// UTF-8 in the caller's character type.
template <class C>
std::basic_string<C> As(std::string_view utf8);
template <>
inline std::string As<char>(std::string_view utf8) { return std::string(utf8); }
template <>
inline std::u16string As<WCHAR>(std::string_view utf8) { return Utf8ToUtf16(utf8); }

// Copies `text` with its NUL into buf[size] the way the path-returning
// functions do: the length without the NUL when it fits, else the size
// needed including the NUL (buf untouched).
template <class C>
DWORD CopyOrNeeded(std::basic_string_view<C> text, C* buf, DWORD size) {
    if (!buf || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
    text.copy(buf, text.size());
    buf[text.size()] = C(0);
    return static_cast<DWORD>(text.size());
}

// Copies a string into buf[size] truncated to fit (always NUL-terminated when
// size > 0). Returns whether it fitted whole.
template <class C>
bool CopyTruncated(std::basic_string_view<C> text, C* buf, size_t size) {
    if (!buf || size == 0) return false;
    size_t n = text.size() < size ? text.size() : size - 1;
    text.copy(buf, n);
    buf[n] = C(0);
    return n == text.size();
}

// ASCII case folding: the names compared case-insensitively here (ini
// sections and keys, registry keys and values, wildcard matches) compare as
// Windows does for the characters the programs use.
inline char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace qm::filetext
