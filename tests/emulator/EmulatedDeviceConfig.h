#pragma once
// How one emulated device presents itself: interface class, instance,
// hardware id, the answers of the device-information requests, and the
// controller it plays.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace qm::emulator {

inline constexpr const char* kDefaultInterfaceClass = "{B99AC712-281F-4398-982F-A646D968ECC4}";
inline constexpr const char* kAlternativeInterfaceClass = "{6850537E-9503-42CE-96DD-47049E09BA40}";

using DeviceInfoBytes = std::array<uint8_t, 8>;
using DriverVersionBytes = std::array<uint8_t, 4>;

// Controller type (1 to 7) of a product id; -1 for any other id.
int ControllerTypeOfProductId(uint16_t productId);
// Product id of a controller type (1 to 7); 0 for any other type.
uint16_t ProductIdOfControllerType(int controllerType);
// The composition a controller of that type reports by default.
std::string DefaultAccessoryString(int controllerType);
// The program name "rPNM" reports for a controller of that type.
std::string DefaultProgramName(int controllerType);

struct EmulatedDeviceConfig {
    std::string interfaceClass = kDefaultInterfaceClass;  // upper case with braces
    int instance = 0;                                     // 0-9999
    uint16_t productId = 0x7801;
    std::string hardwareId = "USB\\VID_0000&PID_7801";
    // Answer of the device-information request; nullopt makes the request fail.
    std::optional<DeviceInfoBytes> deviceInfo = DeviceInfoBytes{0x01, 0, 0, 0, 0x01, 0x78, 0, 0};
    // Answer of the device-value request (the device index); nullopt fails it.
    std::optional<uint32_t> deviceValue = 0;
    // Answer of the driver-version request; nullopt fails it.
    std::optional<DriverVersionBytes> driverVersion = DriverVersionBytes{0x03, 0x00, 0x01, 0x03};
    int controllerType = 1;
    std::string accessoryString = DefaultAccessoryString(1);
    // Units behind the controller, reached with "cTRN<port>:": port -> controller type they play.
    std::map<int, int> relayUnits;
    // The program name "rPNM" reports.
    std::string programName = DefaultProgramName(1);
    // The controller answers the commands it keeps for itself (the
    // autofocus heads, recipe selection...) from the state of the unit on
    // the autofocus port, and relays only the rest, as the console expects.
    bool keepsUnitHeads = false;
    // A fault: the autofocus unit's set-up procedures and recipe copies stay
    // at their start instead of running on the clock; a test moves them.
    bool stuckProcedures = false;

    // A device of that product id: hardware id, device information, controller
    // type, composition and relayed units follow from it.
    static EmulatedDeviceConfig ForProductId(uint16_t productId, int instance = 0);
    static EmulatedDeviceConfig ForControllerType(int controllerType, int instance = 0);
    // The controller (type 2) with the autofocus unit on port 3: its focus
    // position reports an autofocus drive, and it keeps the unit's heads.
    static EmulatedDeviceConfig ForAutofocusController(int instance = 0);
};

}  // namespace qm::emulator
