#include "platform/base/CodePage.h"

#include <cstring>

#include "platform/base/Errors.h"
#include "platform/base/StringFunctions.h"
#include "platform/base/Utf.h"

namespace {

bool IsUtf8CodePage(UINT codePage) {
    return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP || codePage == CP_UTF8;
}

// Stores a converted text, or only reports its size when `capacity` is 0.
template <typename Char>
int Deliver(const std::basic_string<Char>& text, Char* out, int capacity) {
    if (text.size() > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int size = static_cast<int>(text.size());
    if (capacity == 0) return size;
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
    if (!IsUtf8CodePage(codePage) || !multiByte || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !wideChar) ||
        (cchWideChar > 0 && static_cast<const void*>(multiByte) == static_cast<const void*>(wideChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t length = cbMultiByte == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(cbMultiByte);
    bool invalid = false;
    std::u16string text = qm::utf::Utf8ToUtf16(std::string_view(multiByte, length), &invalid);
    if (invalid && (flags & MB_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return Deliver(text, wideChar, cchWideChar);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR /*defaultChar*/, LPBOOL usedDefaultChar) {
    if (!IsUtf8CodePage(codePage) || !wideChar || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !multiByte) ||
        (cbMultiByte > 0 && static_cast<const void*>(multiByte) == static_cast<const void*>(wideChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t length = cchWideChar == -1 ? qm::wcslen16(wideChar) + 1 : static_cast<size_t>(cchWideChar);
    bool invalid = false;
    std::string text = qm::utf::Utf16ToUtf8(std::u16string_view(wideChar, length), &invalid);
    if (invalid && (flags & WC_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // UTF-8 has no default character; report a replaced unpaired surrogate.
    if (usedDefaultChar) *usedDefaultChar = invalid ? TRUE : FALSE;
    return Deliver(text, multiByte, cbMultiByte);
}

namespace qm {

std::u16string ToUtf16(std::string_view utf8) { return utf::Utf8ToUtf16(utf8); }
std::string ToUtf8(std::u16string_view utf16) { return utf::Utf16ToUtf8(utf16); }
std::u16string ToUtf16(const char* utf8) { return utf8 ? utf::Utf8ToUtf16(utf8) : std::u16string(); }
std::string ToUtf8(const char16_t* utf16) { return utf16 ? utf::Utf16ToUtf8(utf16) : std::string(); }

}  // namespace qm
