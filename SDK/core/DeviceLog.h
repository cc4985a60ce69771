#pragma once
// The device log: one line per logged step of every device object, appended
// to "debugQm.txt" in the user's data folder and moved to "debugQm.1.txt"
// once it has grown beyond 0x40000 bytes.
#include "platform/base/Types.h"

// Appends "<local time> QM[<usbInstance>] <function>:: <text> :<<level>>".
// usbInstance is the device's USB interface instance, -1 for the simulator
// and for devices never enumerated; level 0 normal, 1 notice, 2 error. A log
// that cannot be written (no folder, no permission) is skipped quietly.
void WriteDeviceLog(LONG usbInstance, const char* function, const char* text, LONG level);

inline constexpr DWORD kDeviceLogRotateAbove = 0x40000;
