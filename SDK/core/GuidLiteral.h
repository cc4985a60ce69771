#pragma once
// GUIDs written as their registry text, checked and converted at compile time,
// so a mistyped digit is a build error instead of a wrong class id.
#include "platform/base/Types.h"

namespace qm::detail {
consteval uint32_t HexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
    throw "not a hexadecimal digit";  // not a constant expression: compile error
}
consteval uint32_t HexField(const char* s, int from, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 4) | HexDigit(s[from + i]);
    return v;
}
}  // namespace qm::detail

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (without braces).
consteval GUID QmGuid(const char (&s)[37]) {
    using qm::detail::HexField;
    if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') throw "malformed GUID";
    GUID g{};
    g.Data1 = HexField(s, 0, 8);
    g.Data2 = static_cast<uint16_t>(HexField(s, 9, 4));
    g.Data3 = static_cast<uint16_t>(HexField(s, 14, 4));
    g.Data4[0] = static_cast<uint8_t>(HexField(s, 19, 2));
    g.Data4[1] = static_cast<uint8_t>(HexField(s, 21, 2));
    for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<uint8_t>(HexField(s, 24 + 2 * i, 2));
    return g;
}
