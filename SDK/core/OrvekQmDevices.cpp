/*
 * Keeps the device list in step with the bus. The constructor logs through slot 0, fixes the count
 * at 1 and enumerates; Refresh repeats only the enumeration. Enumerate walks both interface
 * classes, and FindSlot turns each path into the slot it already has or the next free one, so
 * repeated runs update devices in place.
 */
#include "SDK/core/OrvekQmDevices.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "SDK/core/SdkVersion.h"
#include "SDK/core/UsbPort.h"

namespace {
constexpr int kPathBytes = 1024;
}  // namespace

COrvekQmDevices::COrvekQmDevices() {
    std::string version;
    GetSdkVersion(version);
    Log("Start Orvek QM SDK x86 version is %s", version.c_str());
    EnumController type = ControllerUnknown;
    Device(0).get__QmDeviceType(&type);
    Log("Device=0, DeviceType=%d, DeviceName=Simulator, Available=1", static_cast<int>(type));
    // Must come before Enumerate: FindSlot returns the count as the next free slot, so a count of
    // 0 would place the first controller on the simulator's slot.
    SetCount(1);
    Enumerate();
}

void COrvekQmDevices::Log(const char* format, ...) {
    // A full path plus 256 bytes of wording; vsnprintf cuts longer text and still terminates it.
    char text[kPathBytes + 256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Device(0).WriteLog("COrvekQmDevices", text, 0);
}

HRESULT COrvekQmDevices::Refresh() {
    Enumerate();
    return S_OK;
}

LONG COrvekQmDevices::FindSlot(const std::string& path) {
    const LONG count = GetCount();
    for (LONG slot = 1; slot < count; ++slot)
        if (Device(slot).DevicePath() == path) return slot;
    return count;
}

void COrvekQmDevices::Enumerate() {
    for (int selector = 0; selector < 2; ++selector) {
        SelectInterfaceGuid(selector);
        const int found = GetDeviceCount();
        Log(selector == 0 ? "GetDeviceCount(iDuvAvo):%d" : "GetDeviceCount(DuvAvo):%d", found);
        for (int instance = 0; instance < found; ++instance) {
            const int productId = GetProductId(instance);
            if (productId == 0) continue;
            char path[kPathBytes];
            if (!GetDevicePath(instance, path, sizeof path)) continue;
            const LONG slot = FindSlot(path);
            // Every slot taken: a further device is left out rather than
            // written past the list.
            if (slot >= kDeviceSlotCount) {
                Log("Device=%d, ProductID=0x%04X, DeviceName=%s, no free slot", instance + 1, productId, path);
                continue;
            }
            COrvekQmDevice& device = Device(slot);
            device.SetDevicePath(path);
            // Instance numbers restart at 0 for each interface class, so the selector is stored
            // with them.
            device.SetUsbInstance(instance, selector);
            LONG available = 0;
            device.get_IsAvailable(&available);
            if (available == 1) device.SetTypeFromProductId(productId);
            EnumController type = ControllerUnknown;
            device.get__QmDeviceType(&type);
            Log("Device=%d, DeviceType=%d, ProductID=0x%04X, DeviceName=%s, Available=%d", instance + 1,
                static_cast<int>(type), productId, path, available != 0 ? 1 : 0);
            // The count never shrinks: with a count of 5, a known path in slot 2 gives max(5, 3) =
            // 5, a new one in slot 5 gives 6.
            SetCount(std::max(GetCount(), slot + 1));
        }
    }
}
