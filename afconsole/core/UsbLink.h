#pragma once
// The console's link to the unit: free functions over the device-interface
// enumeration and the driver's requests. Every enumeration and open uses the
// interface kind selected last; every send and receive is written to the
// debug log.
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/usb/DeviceIo.h"

// In a namespace of their own: the SDK's port layer has functions of the same
// names, and test programs link both.
namespace qm::console {

// Flag 1 selects the alternative kind, any other value the default kind; returns 1.
int SelectInterfaceGuid(int flag);
// The number of present interfaces of the current kind.
int GetUsbDeviceCount();
// Every present interface of either kind as its device path and the
// hardware ids of its device: the watcher compares them to see the present
// devices change, also when another device takes a place a gone one left.
std::vector<std::string> PresentInterfaces();
// Opens interface `index` of the current kind; a null handle when it cannot.
HANDLE OpenUsbDevice(int index, BOOL overlapped);

// A device handle that is none: null (a failed open) or -1 (closed).
inline bool IsNoHandle(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }

BOOL SendToDevice(HANDLE handle, const char* text);
BOOL BinSendToDevice(HANDLE handle, const BYTE* bytes, DWORD length, DWORD* count);
BOOL ReceiveFromDevice(HANDLE handle, char* buffer, DWORD size);
BOOL ReceiveFromDevice(HANDLE handle, char* buffer, DWORD size, DWORD* count);
// The same, but a read that finds no line ready is tried again until one
// arrives or `waitMs` has passed on the platform clock; logged once.
BOOL ReceiveFromDeviceWaiting(HANDLE handle, char* buffer, DWORD size, DWORD* count, DWORD waitMs);
// 0 on success, else the Win32 error number.
DWORD StatusFromDeviceOverlapped(HANDLE handle, BYTE* buffer, DWORD size, DWORD* count, OVERLAPPED* overlapped);
BOOL ReceivePNPDataFromDevice(HANDLE handle, BYTE* buffer, DWORD size);
// 0 on success, else the Win32 error number.
DWORD ReadDriverVersion(HANDLE handle, BYTE* buffer, DWORD size);
// Writes the calling thread's last error to the debugger output; returns it.
DWORD ReportLastError(HANDLE handle);

}  // namespace qm::console
