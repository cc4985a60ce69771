#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The block is [byte length][text][two zero bytes]; the BSTR points at the text.
BSTR Allocate(const void* data, UINT bytes) {
    if (bytes > std::numeric_limits<UINT>::max() - 8) return nullptr;
    auto* block = static_cast<char*>(std::malloc(sizeof(UINT) + bytes + 2 * sizeof(OLECHAR)));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &bytes, sizeof(UINT));
    char* text = block + sizeof(UINT);
    if (data != nullptr)
        std::memcpy(text, data, bytes);
    else
        std::memset(text, 0, bytes);
    // Two terminator units, so an odd byte length still ends in a full zero unit.
    std::memset(text + bytes, 0, 2 * sizeof(OLECHAR));
    return reinterpret_cast<BSTR>(text);
}

UINT Length(const OLECHAR* text) {
    UINT n = 0;
    while (text[n] != 0) ++n;
    return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
    if (text == nullptr) return nullptr;
    return SysAllocStringLen(text, Length(text));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    if (length > std::numeric_limits<UINT>::max() / sizeof(OLECHAR) - 8) return nullptr;
    return Allocate(text, length * static_cast<UINT>(sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length) { return Allocate(bytes, length); }

INT SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length) {
    if (bstr == nullptr) return FALSE;
    // The source may lie inside the old string: allocate before freeing.
    BSTR fresh = SysAllocStringLen(text, length);
    if (fresh == nullptr) return FALSE;
    SysFreeString(*bstr);
    *bstr = fresh;
    return TRUE;
}

INT SysReAllocString(BSTR* bstr, const OLECHAR* text) {
    return SysReAllocStringLen(bstr, text, text == nullptr ? 0 : Length(text));
}

void SysFreeString(BSTR bstr) {
    if (bstr != nullptr) std::free(reinterpret_cast<char*>(bstr) - sizeof(UINT));
}

UINT SysStringByteLen(BSTR bstr) {
    if (bstr == nullptr) return 0;
    UINT bytes;
    std::memcpy(&bytes, reinterpret_cast<char*>(bstr) - sizeof(UINT), sizeof(UINT));
    return bytes;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / sizeof(OLECHAR); }
