/*
 * Converts between a device's address (interface class and instance number), its interface path
 * and its files under the system root. Writing and parsing share one fixed layout, so each field
 * sits at a constant offset, and the parsers check the total length before they index anything.
 * Parsing yields numbers, and file names are printed afresh from those, so a path in lower case
 * leads to the same folder as its upper-case form.
 */
#include "platform/usb/DevicePath.h"

#include <cctype>
#include <cstdio>

#include "platform/base/SystemRoot.h"

namespace qm::usb {
namespace {

constexpr std::string_view kPathPrefix = "\\\\?\\qmusb#";
// 32 hex digits, 4 dashes and 2 braces.
constexpr size_t kGuidTextLength = 38;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The caller guarantees that from + count lies within the text and that count is at most 8, as
// further digits would shift the first ones out. On failure value holds the digits read so far.
bool ReadHex(std::string_view text, size_t from, size_t count, uint32_t& value) {
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        int digit = HexValue(text[from + i]);
        if (digit < 0) return false;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return true;
}

std::string InstanceText(int instance) {
    char text[8];
    std::snprintf(text, sizeof text, "%04d", instance);
    return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for negative char values other than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string GuidText(const GUID& g) {
    char text[kGuidTextLength + 1];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

std::optional<GUID> ParseGuidText(std::string_view t) {
    if (t.size() != kGuidTextLength || t[0] != '{' || t[37] != '}' || t[9] != '-' || t[14] != '-' || t[19] != '-' ||
        t[24] != '-')
        return std::nullopt;
    GUID g{};
    uint32_t v = 0;
    if (!ReadHex(t, 1, 8, g.Data1)) return std::nullopt;
    if (!ReadHex(t, 10, 4, v)) return std::nullopt;
    g.Data2 = static_cast<uint16_t>(v);
    if (!ReadHex(t, 15, 4, v)) return std::nullopt;
    g.Data3 = static_cast<uint16_t>(v);
    // Offsets of the last eight bytes; the step from 22 to 25 skips the dash at 24.
    const size_t bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(t, bytePos[i], 2, v)) return std::nullopt;
        g.Data4[i] = static_cast<uint8_t>(v);
    }
    return g;
}

std::filesystem::path DeviceClassFolder(const GUID& interfaceClass) {
    return qm::SystemRoot() / "devices" / GuidText(interfaceClass);
}

std::filesystem::path DeviceSocketPath(const GUID& interfaceClass, int instance) {
    return DeviceClassFolder(interfaceClass) / (InstanceText(instance) + ".sock");
}

std::filesystem::path DeviceHardwareIdPath(const GUID& interfaceClass, int instance) {
    return DeviceClassFolder(interfaceClass) / (InstanceText(instance) + ".hwid");
}

std::string DeviceInterfacePath(const DeviceAddress& address) {
    return std::string(kPathPrefix) + InstanceText(address.instance) + "#" + GuidText(address.interfaceClass);
}

std::optional<DeviceAddress> ParseDeviceInterfacePath(std::string_view path) {
    // \\?\qmusb#NNNN#{GUID}
    if (path.size() != kPathPrefix.size() + 5 + kGuidTextLength) return std::nullopt;
    if (path.substr(0, 2) != "\\\\" || (path[2] != '?' && path[2] != '.') || path[3] != '\\') return std::nullopt;
    // Compares from the fifth character on, since the third may be '.' where kPathPrefix has '?'.
    if (!EqualNoCase(path.substr(4, kPathPrefix.size() - 4), kPathPrefix.substr(4))) return std::nullopt;
    // Exactly four decimal digits, so "0042" gives 42 and no separator or ".." can get into a file
    // name.
    std::string_view digits = path.substr(kPathPrefix.size(), 4);
    int instance = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        instance = instance * 10 + (c - '0');
    }
    if (path[kPathPrefix.size() + 4] != '#') return std::nullopt;
    std::optional<GUID> guid = ParseGuidText(path.substr(kPathPrefix.size() + 5));
    if (!guid) return std::nullopt;
    return DeviceAddress{*guid, instance};
}

}  // namespace qm::usb
