/*
 * Answers what each controller type looks like, from one fixed table that ties a type to its
 * product id, composition string and program name. The lookups scan that table linearly and return
 * a fallback when no row matches. The factories build on each other: the autofocus one starts from
 * the controller-type one, which maps the type to a product id and hands over to the product-id
 * one, where the fields are filled in.
 */
#include "tests/emulator/EmulatedDeviceConfig.h"

#include <cstdio>

namespace qm::emulator {

namespace {

struct TypeRow {
    int controllerType;
    uint16_t productId;
    const char* accessoryString;
    const char* programName;
};

constexpr TypeRow kTypes[] = {
    {1, 0x7801, "1411111000000000", "QM720KR_M"}, {2, 0x7802, "1421121000000000", "XEPO-MCPU"},
    {3, 0x7803, "1000020000000000", "DA-DA"},     {4, 0x7808, "1421100000000000", "QM720WKR"},
    {5, 0x7809, "1400000000000000", "QM860PH"},   {6, 0x780A, "1400000000000000", "QM-HRBS-N"},
    {7, 0x780B, "2000000000000000", "QM-OTYK"},
};

// The controller of type 2 carries the autofocus unit on port 3.
constexpr int kAutofocusPort = 3;
constexpr int kAutofocusUnitType = 3;

}  // namespace

int ControllerTypeOfProductId(uint16_t productId) {
    for (const TypeRow& row : kTypes)
        if (row.productId == productId) return row.controllerType;
    return -1;
}

uint16_t ProductIdOfControllerType(int controllerType) {
    for (const TypeRow& row : kTypes)
        if (row.controllerType == controllerType) return row.productId;
    return 0;
}

std::string DefaultAccessoryString(int controllerType) {
    for (const TypeRow& row : kTypes)
        if (row.controllerType == controllerType) return row.accessoryString;
    return "0000000000000000";
}

std::string DefaultProgramName(int controllerType) {
    for (const TypeRow& row : kTypes)
        if (row.controllerType == controllerType) return row.programName;
    return "";
}

EmulatedDeviceConfig EmulatedDeviceConfig::ForProductId(uint16_t productId, int instance) {
    EmulatedDeviceConfig config;
    config.instance = instance;
    config.productId = productId;
    char hwid[64];
    std::snprintf(hwid, sizeof hwid, "USB\\VID_0000&PID_%04X", productId);
    config.hardwareId = hwid;
    // The product id goes in low byte first, so 0x780A puts 0x0A at index 4 and 0x78 at index 5.
    config.deviceInfo = DeviceInfoBytes{0x01, 0, 0, 0, static_cast<uint8_t>(productId & 0xFF),
                                        static_cast<uint8_t>(productId >> 8), 0, 0};
    config.deviceValue = static_cast<uint32_t>(instance);
    // An id outside the table gives -1 here; the two lookups below then miss too and yield sixteen
    // zeros and an empty name.
    config.controllerType = ControllerTypeOfProductId(productId);
    config.accessoryString = DefaultAccessoryString(config.controllerType);
    config.programName = DefaultProgramName(config.controllerType);
    if (config.controllerType == 2) config.relayUnits[kAutofocusPort] = kAutofocusUnitType;
    return config;
}

EmulatedDeviceConfig EmulatedDeviceConfig::ForControllerType(int controllerType, int instance) {
    // An unknown type becomes product id 0, which no row has, so the result has controller type
    // -1.
    return ForProductId(ProductIdOfControllerType(controllerType), instance);
}

EmulatedDeviceConfig EmulatedDeviceConfig::ForAutofocusController(int instance) {
    constexpr std::size_t kFocusPosition = 5;
    constexpr char kAutofocusDrive = '2';
    EmulatedDeviceConfig config = ForControllerType(2, instance);
    // The index counts from zero, so this is the sixth character.
    config.accessoryString[kFocusPosition] = kAutofocusDrive;
    config.keepsUnitHeads = true;
    return config;
}

}  // namespace qm::emulator
