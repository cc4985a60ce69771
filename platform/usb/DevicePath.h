#pragma once
// Where a device instance of the USB driver substitute lives, and the device
// path that SetupAPI hands out for it. Clients (SetupAPI, CreateFile) and
// device servers (tests/emulator) share these so both sides agree on names.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

namespace qm::usb {

inline constexpr int kMaxDeviceInstance = 9999;  // instances are four decimal digits

// "{B99AC712-281F-4398-982F-A646D968ECC4}": upper case, with braces.
std::string GuidText(const GUID& guid);
// The form GuidText writes, in either case; nothing else.
std::optional<GUID> ParseGuidText(std::string_view text);

// <system root>/devices/<class GUID>
std::filesystem::path DeviceClassFolder(const GUID& interfaceClass);
// <class folder>/NNNN.sock and <class folder>/NNNN.hwid
std::filesystem::path DeviceSocketPath(const GUID& interfaceClass, int instance);
std::filesystem::path DeviceHardwareIdPath(const GUID& interfaceClass, int instance);

struct DeviceAddress {
    GUID interfaceClass;
    int instance;
};

// The device interface path of an instance, "\\?\qmusb#NNNN#{GUID}".
std::string DeviceInterfacePath(const DeviceAddress& address);
// Accepts only what DeviceInterfacePath writes ("\\.\" as well as "\\?\",
// any case), so a caller's path never reaches outside the devices folder.
std::optional<DeviceAddress> ParseDeviceInterfacePath(std::string_view path);

}  // namespace qm::usb
