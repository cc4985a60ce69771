/*
 * Converts window-core text between null-terminated caller strings, UTF-8 and UTF-16, and copies
 * results into fixed-size caller buffers. Narrow and wide callers share CopyTextTo for copying,
 * while ClassRefOf turns either kind of class name into UTF-16, or leaves the name empty when the
 * pointer carries an atom.
 */
#include "platform/ui/UiText.h"

#include <algorithm>

#include "platform/base/StringFunctions.h"
#include "platform/base/Utf.h"

namespace qm::ui {

std::u16string WideText(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

std::u16string WideFromUtf8(LPCSTR text) { return text ? utf::Utf8ToUtf16(text) : std::u16string(); }

std::string Utf8FromWide(const std::u16string& text) { return utf::Utf16ToUtf8(text); }

bool EqualsIgnoreCase(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

namespace {
template <class Char>
int CopyTextTo(const std::basic_string<Char>& text, Char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // With size 4 the limit is 3 units, which leaves room for the terminator. CharBoundary may
    // lower it further, so a full buffer can return less than size - 1.
    size_t n = utf::CharBoundary(std::basic_string_view<Char>(text), static_cast<size_t>(size - 1));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}
}  // namespace

int CopyText(const std::u16string& text, LPWSTR buffer, int size) { return CopyTextTo(text, buffer, size); }
int CopyText(const std::string& text, LPSTR buffer, int size) { return CopyTextTo(text, buffer, size); }

ClassRef ClassRefOf(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) return {{}, static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))};
    return {WideText(name), 0};
}

ClassRef ClassRefOf(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return {{}, static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))};
    return {WideFromUtf8(name), 0};
}

}  // namespace qm::ui
