/*
 * Converts GUIDs to and from their braced text, with the COM string functions built on top. Both
 * text widths share one parsing template, and all formatting goes through GuidToString. Only
 * CLSIDFromString goes further and looks up text without a leading brace as a ProgID.
 */
#include "platform/com/Guid.h"

#include <cstdio>

#include "platform/base/Errors.h"
#include "platform/com/ComRuntime.h"

namespace qm {
namespace {

template <class Char>
std::optional<GUID> Parse(std::basic_string_view<Char> t) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (t.size() != 38 || t[0] != '{' || t[37] != '}') return std::nullopt;
    uint8_t bytes[16];
    int n = 0;
    for (size_t i = 1; i < 37;) {
        // Dash positions count the opening brace. Each group between them has an even number of
        // digits, so the pair loop below never straddles a dash.
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (t[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int v = 0;
        for (int k = 0; k < 2; ++k, ++i) {
            Char c = t[i];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
        }
        bytes[n++] = uint8_t(v);
    }
    GUID g;
    // The bytes are in text order, so the first three fields are assembled high byte first by
    // shifts, whatever the byte order of the machine.
    g.Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    g.Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    g.Data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
    return g;
}

}  // namespace

size_t OleStrLen(LPCOLESTR text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

std::string GuidToString(REFGUID g) {
    // The text takes 38 characters and a terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

std::u16string GuidToWString(REFGUID guid) {
    std::string s = GuidToString(guid);
    return std::u16string(s.begin(), s.end());
}

std::optional<GUID> ParseGuid(std::u16string_view text) { return Parse(text); }
std::optional<GUID> ParseGuid(std::string_view text) { return Parse(text); }

}  // namespace qm

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax) {
    std::u16string s = qm::GuidToWString(guid);
    // The result counts the terminator, so success gives 39; a buffer with less room is left
    // untouched and gives 0.
    if (buffer == nullptr || cchMax < int(s.size()) + 1) return 0;
    for (size_t i = 0; i < s.size(); ++i) buffer[i] = s[i];
    buffer[s.size()] = 0;
    return int(s.size()) + 1;
}

// The caller owns the text and frees it with CoTaskMemFree.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
    if (text == nullptr) return E_INVALIDARG;
    *text = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
    if (*text == nullptr) return E_OUTOFMEMORY;
    StringFromGUID2(clsid, *text, 39);
    return S_OK;
}

HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return StringFromCLSID(iid, text); }

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
    if (clsid == nullptr) return E_INVALIDARG;
    if (text == nullptr) {
        *clsid = CLSID_NULL;
        return S_OK;
    }
    std::u16string_view t(text, qm::OleStrLen(text));
    // A leading brace commits to the GUID form: if it is malformed, no ProgID lookup follows.
    // Empty text takes the ProgID path.
    if (!t.empty() && t[0] == u'{') {
        auto g = qm::ParseGuid(t);
        if (!g) return CO_E_CLASSSTRING;
        *clsid = *g;
        return S_OK;
    }
    HRESULT hr = CLSIDFromProgID(text, clsid);
    // Every lookup failure is reported as the same code.
    return FAILED(hr) ? CO_E_CLASSSTRING : hr;
}

HRESULT IIDFromString(LPCOLESTR text, LPIID iid) {
    if (iid == nullptr) return E_INVALIDARG;
    if (text == nullptr) {
        *iid = IID_NULL;
        return S_OK;
    }
    auto g = qm::ParseGuid(std::u16string_view(text, qm::OleStrLen(text)));
    if (!g) return E_INVALIDARG;
    *iid = *g;
    return S_OK;
}
