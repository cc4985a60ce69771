/*
 * Converts text between byte code pages and UTF-16 behind the two Win32 conversion calls, with
 * small UTF-8 helpers at the end. Each call checks its arguments, converts the whole input into a
 * temporary string, by the UTF-8 routines or by iconv, and lets Deliver copy it out or report its
 * size. Input that does not convert is replaced and noted in a flag; the caller's flags decide
 * whether that makes the call fail. Failures return 0 and set the last error.
 */
#include "platform/base/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/Errors.h"
#include "platform/base/StringFunctions.h"
#include "platform/base/Utf.h"

namespace {

// The system default code pages count as UTF-8 here, so CP_ACP text takes the same path as
// CP_UTF8.
bool IsUtf8CodePage(UINT codePage) {
    return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP || codePage == CP_UTF8;
}

// The legacy code pages that files of the Windows programs come in.
const char* LegacyCharset(UINT codePage) {
    switch (codePage) {
        case 932: return "CP932";
        case 1252: return "CP1252";
        // Null doubles as the answer "not supported". Both public calls test for it first, so the
        // iconv helpers receive a real charset name.
        default: return nullptr;
    }
}

bool IsSupportedCodePage(UINT codePage) { return IsUtf8CodePage(codePage) || LegacyCharset(codePage) != nullptr; }

// One iconv conversion, each unit that does not convert replaced by
// `replacement` (in the target charset) and reported through `invalid`.
// `unit` is the size of the input's code unit, skipped per failure.
std::string Iconv(const char* from, const char* to, std::string_view input, size_t unit,
                  std::string_view replacement, bool* invalid) {
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        *invalid = true;
        return out;
    }
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[1024];
    // Each pass converts at most one buffer of output. E2BIG only means the buffer filled up, so
    // the loop drains it and goes on from where iconv stopped.
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, sizeof buffer - oLeft);
        // Covers both an invalid sequence and one cut off at the end of the input. iconv leaves
        // `in` at the offending unit, so the replacement lands in its place: a lone CP932 lead
        // byte 0x81 at the end gives one replacement and ends the loop.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            *invalid = true;
            out.append(replacement);
            // Bounded by what is left, so that inLeft cannot wrap below zero when fewer bytes than
            // one unit remain.
            size_t skip = std::min(unit, inLeft);
            in += skip;
            inLeft -= skip;
        }
    }
    char* o = buffer;
    size_t oLeft = sizeof buffer;
    // A null input makes iconv write out whatever it still holds and return to its initial state;
    // without this call such output would be lost.
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, sizeof buffer - oLeft);
    iconv_close(cd);
    return out;
}

std::u16string LegacyToUtf16(UINT codePage, std::string_view bytes, bool* invalid) {
    static const char replacement[] = {'\xFD', '\xFF'};  // U+FFFD, little-endian
    std::string raw = Iconv(LegacyCharset(codePage), "UTF-16LE", bytes, 1, std::string_view(replacement, 2), invalid);
    // Units are put together byte by byte, low byte first, so the result does not depend on the
    // host's byte order: 0x42 0x30 becomes U+3042.
    std::u16string text(raw.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                        (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
    return text;
}

std::string Utf16ToLegacy(UINT codePage, std::u16string_view text, std::string_view defaultChar, bool* invalid) {
    std::string raw(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        raw[2 * i] = static_cast<char>(text[i] & 0xFF);
        raw[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    // The unit is 2 bytes, so an unconvertible surrogate pair fails once for each half and yields
    // two default characters.
    return Iconv("UTF-16LE", LegacyCharset(codePage), raw, 2, defaultChar, invalid);
}

// Stores a converted text, or only reports its size when `capacity` is 0.
template <typename Char>
int Deliver(const std::basic_string<Char>& text, Char* out, int capacity) {
    // The Win32 calls return the size as an int, so a longer result cannot be reported.
    if (text.size() > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int size = static_cast<int>(text.size());
    // The size query comes before the copy, so `out` may be null here.
    if (capacity == 0) return size;
    // A buffer that is too small receives nothing, not even a part of the text.
    if (size > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, text.data(), text.size() * sizeof(Char));
    return size;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar) {
    if (!IsSupportedCodePage(codePage) || !multiByte || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !wideChar) ||
        (cchWideChar > 0 && static_cast<const void*>(multiByte) == static_cast<const void*>(wideChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator is converted and counted too: "abc" gives 4. With an explicit length
    // of 3 the result is 3 and no terminator is written.
    size_t length = cbMultiByte == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(cbMultiByte);
    bool invalid = false;
    std::u16string text = IsUtf8CodePage(codePage)
                              ? qm::utf::Utf8ToUtf16(std::string_view(multiByte, length), &invalid)
                              : LegacyToUtf16(codePage, std::string_view(multiByte, length), &invalid);
    // Without the flag the text is delivered with its replacements in place. The check comes
    // before Deliver, so a strict call also fails when it only asks for the size.
    if (invalid && (flags & MB_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return Deliver(text, wideChar, cchWideChar);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    if (!IsSupportedCodePage(codePage) || !wideChar || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !multiByte) ||
        (cbMultiByte > 0 && static_cast<const void*>(multiByte) == static_cast<const void*>(wideChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t length = cchWideChar == -1 ? qm::wcslen16(wideChar) + 1 : static_cast<size_t>(cchWideChar);
    bool invalid = false;
    std::string text;
    if (IsUtf8CodePage(codePage)) {
        text = qm::utf::Utf16ToUtf8(std::u16string_view(wideChar, length), &invalid);
    } else {
        // Only the first byte of defaultChar is used; a null or empty one falls back to "?".
        text = Utf16ToLegacy(codePage, std::u16string_view(wideChar, length),
                             defaultChar != nullptr && *defaultChar != '\0' ? std::string_view(defaultChar, 1) : "?",
                             &invalid);
    }
    if (invalid && (flags & WC_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // UTF-8 has no default character: there this reports a replaced unpaired surrogate.
    if (usedDefaultChar) *usedDefaultChar = invalid ? TRUE : FALSE;
    return Deliver(text, multiByte, cbMultiByte);
}

namespace qm {

std::u16string ToUtf16(std::string_view utf8) { return utf::Utf8ToUtf16(utf8); }
std::string ToUtf8(std::u16string_view utf16) { return utf::Utf16ToUtf8(utf16); }
// The pointer forms accept null as empty text and stop at the first terminator, while the view
// forms above also convert embedded zeros.
std::u16string ToUtf16(const char* utf8) { return utf8 ? utf::Utf8ToUtf16(utf8) : std::u16string(); }
std::string ToUtf8(const char16_t* utf16) { return utf16 ? utf::Utf16ToUtf8(utf16) : std::string(); }

}  // namespace qm
