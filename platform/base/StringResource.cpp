/*
 * Finds a module's string by id and delivers it as UTF-8 or UTF-16. Both entry points check their
 * arguments, ask FindString for the UTF-16 text in the user's UI language and pass it to Deliver,
 * which cuts and terminates the copy. With a real buffer, a missing string leaves it empty,
 * returns 0 and sets the last error.
 */
#include "platform/base/StringResource.h"

#include <cstring>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/Errors.h"
#include "platform/base/Locale.h"
#include "platform/base/ResourceLookup.h"
#include "platform/base/Resources.h"
#include "platform/base/StringFunctions.h"
#include "platform/base/Utf.h"

namespace {

// Strings live in blocks of 16: block (id >> 4) + 1, kept in 16 bits, entry
// id & 15; so only the low 20 bits of an id count, and a block number that
// wraps to 0 names nothing.
const WCHAR* FindString(HINSTANCE instance, UINT id) {
    UINT block = ((id >> 4) + 1) & 0xFFFF;
    if (block == 0) return nullptr;
    // Id 0x100005 loses its bits above the low 20 and finds string 5; 0xFFFF0 gives block 0x10000,
    // which wraps to 0.
    UINT effective = ((block - 1) << 4) | (id & 15);
    const qm::res::ModuleResources* resources = qm::res::FindResources(instance);
    if (!resources) return nullptr;
    return qm::res::FindText(resources->strings, effective, GetUserDefaultUILanguage()).text;
}

// bufferMax must be at least 1: with 0 the unsigned subtraction would wrap to a huge limit.
template <typename Char>
int Deliver(const std::basic_string<Char>& text, Char* buffer, int bufferMax) {
    size_t n = qm::utf::CharBoundary(std::basic_string_view<Char>(text), static_cast<size_t>(bufferMax) - 1);
    std::memcpy(buffer, text.data(), n * sizeof(Char));
    buffer[n] = 0;
    return static_cast<int>(n);
}

}  // namespace

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WCHAR* text = FindString(instance, id);
    if (!text) {
        buffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // Converted before the cut, because bufferMax counts UTF-8 bytes here.
    return Deliver(qm::ToUtf8(text), buffer, bufferMax);
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    if (!buffer || bufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WCHAR* text = FindString(instance, id);
    // In this mode buffer is the address of a pointer, so a missing string stores null there
    // instead of a terminator.
    if (bufferMax == 0) {
        *reinterpret_cast<LPCWSTR*>(buffer) = text;
        if (!text) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return text ? static_cast<int>(qm::wcslen16(text)) : 0;
    }
    if (!text) {
        buffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return Deliver(std::u16string(text), buffer, bufferMax);
}
