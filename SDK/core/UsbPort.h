#pragma once
// The SDK's thin layer over the maker's USB driver: finding and accepting
// devices of the current interface class, opening their handles, the five
// transfers of the device object, and the per-slot tables the device objects
// and their status threads share.
//
// Slots are the device list's slot numbers 0 to 100; slot 0 is the simulator
// and is never opened. Calls with a slot outside 0..100 are ignored (or give
// the result the function names for it); buffers are never written past the
// size the caller gives.
#include "platform/base/Clock.h"
#include "platform/base/Types.h"

inline constexpr int kUsbSlotCount = 101;
inline constexpr int kStatusBlockSize = 64;

// Results of StatusFromDeviceEx.
inline constexpr int STATUS_POLL_CHANGED = 0;     // a new, different block was stored
inline constexpr int STATUS_POLL_UNCHANGED = -1;  // nothing new, or the same block again
inline constexpr int STATUS_POLL_NO_SLOT = 1;     // bad slot, no overlap event, or no status handle
inline constexpr int STATUS_POLL_GONE = 2;        // the handle is gone (last error 1 to 6)
inline constexpr int STATUS_POLL_ERROR = 3;       // any other error

// Back to the state of a freshly loaded module: the default class selected,
// the slot tables cleared (command handles -1), no product ids, no driver
// version. Handles and events in the tables are forgotten, not closed.
void ResetUsbPortState();

// 1 selects the alternative class (DuvAvo), any other value the default (iDuvAvo).
void SelectInterfaceGuid(int which);
int GetDeviceCount();
// Clears `size` bytes of `buffer`, then copies the instance's device path;
// 0 when there is none or it does not fit with its terminator.
int GetDevicePath(int instance, char* buffer, int size);
// The accepted product id of the instance, else 0.
int GetProductId(int instance);
// What OpenDeviceHandle stored for the instance (0 when not accepted, never
// opened, or beyond the 101-entry table, which is not written).
int GetOpenedProductId(int instance);
// NULL on failure. On the alternative class with a version-3 driver and a
// `statusHandle` given, *statusHandle receives an overlapped handle and the
// result is a second, synchronous handle.
HANDLE OpenDeviceHandle(int instance, HANDLE* statusHandle);
// 1 to 3, or 0 when the query failed. Cached once known.
int GetDriverVersion(HANDLE handle);

void RegisterDeviceHandles(int slot, HANDLE commandHandle, HANDLE statusHandle);
// Closes the slot's handles and forgets them; FALSE when a close failed.
BOOL CloseDeviceHandles(int slot);
// The command handle registered for the slot (null or -1 when none).
HANDLE RegisteredCommandHandle(int slot);
void ResetOverlapEvent(int slot, int create);

// Each pauses before its transfer. The pause runs from `pauseFrom` when the
// caller's own pause ends there and nothing comes between (so both take one
// wake-up), else from now.
BOOL WriteToDevice(HANDLE handle, const char* text, qm::clock::Deadline pauseFrom = {});
// The reply is always NUL-terminated within `size` bytes.
BOOL ReadFromDevice(HANDLE handle, char* buffer, int size, qm::clock::Deadline pauseFrom = {});
BOOL ReadDeviceInfo(HANDLE handle, void* buffer, int size);
int ReadDeviceValue(HANDLE handle, LONG* value);

// `changed`, when given, receives the 64-byte block of a changed poll.
int StatusFromDeviceEx(int slot, BYTE* changed = nullptr);
// At most min(size, 64) bytes of the slot's last block are copied on the
// alternative class.
BOOL ReadStatusBlock(int slot, BYTE* buffer, int size);

void GetTransferErrorText(char* buffer, int size);
int IsSupportedProductId(int id);
