#pragma once
// GUIDs: compile-time GUID literals, interface ids by type, and the textual
// forms ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}") that the registry uses.
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

namespace qm {

namespace detail {
constexpr uint32_t GuidDigit(char c) {
    if (c >= '0' && c <= '9') return uint32_t(c - '0');
    if (c >= 'a' && c <= 'f') return uint32_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return uint32_t(c - 'A' + 10);
    throw "not a hex digit in a GUID literal";  // not a constant: a compile error
}
constexpr uint32_t GuidHex(const char* text, int first, int count) {
    uint32_t v = 0;
    for (int i = first; i < first + count; ++i) v = v * 16 + GuidDigit(text[i]);
    return v;
}
}  // namespace detail

// A GUID from its text without braces, checked at compile time:
// MakeGuid("4193F944-5653-4A37-BB45-23C53BF3D8D2").
consteval GUID MakeGuid(const char (&t)[37]) {
    if (t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-') throw "malformed GUID literal";
    GUID g{};
    g.Data1 = detail::GuidHex(t, 0, 8);
    g.Data2 = uint16_t(detail::GuidHex(t, 9, 4));
    g.Data3 = uint16_t(detail::GuidHex(t, 14, 4));
    g.Data4[0] = uint8_t(detail::GuidHex(t, 19, 2));
    g.Data4[1] = uint8_t(detail::GuidHex(t, 21, 2));
    for (int i = 0; i < 6; ++i) g.Data4[2 + i] = uint8_t(detail::GuidHex(t, 24 + 2 * i, 2));
    return g;
}

// The interface id of an interface type; specialised by QM_DEFINE_IID next
// to each interface, so a missing id is a compile error, not a wrong query.
template <class Interface>
struct InterfaceId;

template <class Interface>
constexpr const IID& uuidof() {
    return InterfaceId<Interface>::value;
}

// The GUID of a record type of a type library; specialised next to each
// record that travels through IDispatch (as VT_RECORD).
template <class Record>
struct RecordGuid;

// "{4193F944-5653-4A37-BB45-23C53BF3D8D2}" (upper case, braces).
std::string GuidToString(REFGUID guid);
std::u16string GuidToWString(REFGUID guid);
// Parses the braced form (either case); nothing for anything else.
std::optional<GUID> ParseGuid(std::u16string_view text);
std::optional<GUID> ParseGuid(std::string_view text);

// The length of a terminated UTF-16 text.
size_t OleStrLen(LPCOLESTR text);

}  // namespace qm

// Declares IID_<Interface> and makes qm::uuidof<Interface>() give it.
// Use at global scope after the interface's declaration.
#define QM_DEFINE_IID(Interface, text)                             \
    inline constexpr IID IID_##Interface = qm::MakeGuid(text);     \
    template <>                                                    \
    struct qm::InterfaceId<Interface> {                            \
        static constexpr const IID& value = IID_##Interface;       \
    }

// A class id or library id constant: CLSID_Foo / LIBID_Foo.
#define QM_DEFINE_GUID(name, text) inline constexpr GUID name = qm::MakeGuid(text)

inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr CLSID CLSID_NULL = GUID_NULL;

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax);
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
// Malformed text: CO_E_CLASSSTRING. Text without braces is taken as a ProgID.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
// Malformed text: E_INVALIDARG.
HRESULT IIDFromString(LPCOLESTR text, LPIID iid);
