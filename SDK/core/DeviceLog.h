#pragma once
// The device log: one line per logged step of every device object, appended
// to "debugQm.txt" in the user's data folder and moved to "debugQm.1.txt"
// once it has grown beyond 0x40000 bytes.
#include <string>

#include "platform/base/Types.h"

// Appends "<local time> QM[<usbInstance>] <function>:: <text> :<<level>>".
// usbInstance is the device's USB interface instance, -1 for the simulator
// and for devices never enumerated; level 0 normal, 1 notice, 2 error. A log
// that cannot be written (no folder, no permission) is skipped quietly.
// Inside a DeviceLogExchange on the same thread, the line is held and goes
// out with the exchange's other lines.
void WriteDeviceLog(LONG usbInstance, const char* function, const char* text, LONG level);

// Holds the device log lines this thread writes while it lives and appends
// them, each with the time it was written, in one append with one rotation
// check when it ends: an exchange's lines cost one system call or two, not
// two per line. Scopes nest; the outermost one writes.
class DeviceLogExchange {
public:
    DeviceLogExchange();
    ~DeviceLogExchange();
    DeviceLogExchange(const DeviceLogExchange&) = delete;
    DeviceLogExchange& operator=(const DeviceLogExchange&) = delete;

private:
    friend void WriteDeviceLog(LONG, const char*, const char*, LONG);
    DeviceLogExchange* m_outer;
    std::string m_lines;
};

inline constexpr DWORD kDeviceLogRotateAbove = 0x40000;
