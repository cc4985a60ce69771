/*
 * Renders the whole text into a string with the printf engine, then copies it into the caller's
 * buffer under one of three rules: cut without a terminator, refuse when too long, or cut with a
 * terminator. The variadic functions start a va_list and call their va_list forms, which pass it
 * to templates shared by both character widths. Since the text is finished before the buffer is
 * written, an argument may point into that buffer.
 */
#include "platform/base/Format.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/base/FormatEngine.h"

namespace {

constexpr size_t kWsprintfMax = 1024;

// Nullopt means an invalid format, which stays distinct from a valid format with empty text; the
// partial text FormatTo leaves behind is dropped. The source copies `args`, so the caller's list
// is not advanced.
template <typename Char>
std::optional<std::basic_string<Char>> Render(const Char* format, va_list args) {
    std::basic_string<Char> text;
    qm::fmt::VaListSource source(args);
    if (!qm::fmt::FormatTo(text, format, source)) return std::nullopt;
    return text;
}

// Writes no terminator; that is left to the callers, as is making sure that `buffer` and `text`
// both have `count` characters. `count` is in characters, so 5 wide ones copy 10 bytes.
template <typename Char>
void Store(Char* buffer, const std::basic_string<Char>& text, size_t count) {
    std::memcpy(buffer, text.data(), count * sizeof(Char));
}

template <typename Char>
int ToInt(size_t n) {
    return n > 0x7FFFFFFF ? -1 : static_cast<int>(n);
}

// The run-time's _vsnprintf: no terminator when the text fills the buffer.
template <typename Char>
int TruncatingFormat(Char* buffer, size_t count, const Char* format, va_list args) {
    auto text = Render(format, args);
    // A null buffer is accepted only with a `count` of 0, which asks for the length.
    if (!text || (!buffer && count > 0)) {
        if (buffer && count > 0) buffer[0] = 0;
        return -1;
    }
    if (!buffer) return ToInt<Char>(text->size());  // the size query form
    // With a `count` of 4, "abc" is stored with its terminator and gives 3, "abcd" fills the
    // buffer without one and gives 4, and "abcde" leaves "abcd" and gives -1.
    if (text->size() > count) {
        Store(buffer, *text, count);
        return -1;
    }
    Store(buffer, *text, text->size());
    if (text->size() < count) buffer[text->size()] = 0;
    return ToInt<Char>(text->size());
}

template <typename Char>
int SecureFormat(Char* buffer, size_t size, const Char* format, va_list args) {
    // Tested first because the failure path below writes buffer[0].
    if (!buffer || size == 0) return -1;
    auto text = Render(format, args);
    // The `>=` keeps a place for the terminator: a size of 4 takes "abc" but refuses "abcd".
    if (!text || text->size() >= size) {
        buffer[0] = 0;
        return -1;
    }
    Store(buffer, *text, text->size());
    buffer[text->size()] = 0;
    return ToInt<Char>(text->size());
}

// wsprintf: cut to 1023 characters, always terminated.
template <typename Char>
int LimitedFormat(Char* buffer, const Char* format, va_list args) {
    if (!buffer) return -1;
    auto text = Render(format, args);
    if (!text) {
        buffer[0] = 0;
        return -1;
    }
    // Cutting is no failure here: a text of 2000 characters stores 1023 and returns 1023.
    size_t n = std::min(text->size(), kWsprintfMax - 1);
    Store(buffer, *text, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

template <typename Char>
int CountFormat(const Char* format, va_list args) {
    auto text = Render(format, args);
    return text ? ToInt<Char>(text->size()) : -1;
}

}  // namespace

int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) { return LimitedFormat(buffer, format, args); }
int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args) { return LimitedFormat(buffer, format, args); }
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args) {
    return TruncatingFormat(buffer, count, format, args);
}
int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
    return TruncatingFormat(buffer, count, format, args);
}
int vsprintf_s(char* buffer, size_t size, const char* format, va_list args) {
    return SecureFormat(buffer, size, format, args);
}
int vswprintf_s(WCHAR* buffer, size_t size, const WCHAR* format, va_list args) {
    return SecureFormat(buffer, size, format, args);
}
int _vscprintf(const char* format, va_list args) { return CountFormat(format, args); }
int _vscwprintf(const WCHAR* format, va_list args) { return CountFormat(format, args); }

// The variadic forms only collect their arguments.
#define QM_VARIADIC(call)         \
    va_list args;                 \
    va_start(args, format);       \
    int result = call;            \
    va_end(args);                 \
    return result

// The macro relies on the last named parameter being called `format`, and holds the result so that
// va_end runs before the return.
int wsprintfA(LPSTR buffer, LPCSTR format, ...) { QM_VARIADIC(wvsprintfA(buffer, format, args)); }
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) { QM_VARIADIC(wvsprintfW(buffer, format, args)); }
int _snprintf(char* buffer, size_t count, const char* format, ...) {
    QM_VARIADIC(_vsnprintf(buffer, count, format, args));
}
int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
    QM_VARIADIC(_vsnwprintf(buffer, count, format, args));
}
int sprintf_s(char* buffer, size_t size, const char* format, ...) {
    QM_VARIADIC(vsprintf_s(buffer, size, format, args));
}
int swprintf_s(WCHAR* buffer, size_t size, const WCHAR* format, ...) {
    QM_VARIADIC(vswprintf_s(buffer, size, format, args));
}
int _scprintf(const char* format, ...) { QM_VARIADIC(_vscprintf(format, args)); }
int _scwprintf(const WCHAR* format, ...) { QM_VARIADIC(_vscwprintf(format, args)); }

#undef QM_VARIADIC

namespace qm {

// An invalid format and a valid one with no text look the same to the caller.
std::string VFormat(const char* format, va_list args) { return Render(format, args).value_or(std::string()); }
std::u16string VFormat(const char16_t* format, va_list args) {
    return Render(format, args).value_or(std::u16string());
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    return text;
}

std::u16string Format(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::u16string text = VFormat(format, args);
    va_end(args);
    return text;
}

}  // namespace qm
