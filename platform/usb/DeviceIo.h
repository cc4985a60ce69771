#pragma once
// I/O on device handles of the USB driver substitute: DeviceIoControl and
// overlapped completion, with their Windows signatures. Device handles come
// from CreateFile on a path that SetupAPI handed out and are closed with
// CloseHandle; closing completes the handle's pending calls with
// ERROR_OPERATION_ABORTED.
#include <atomic>
#include <string_view>

#include "platform/base/Errors.h"
#include "platform/base/Types.h"

// OVERLAPPED::Internal while a request is outstanding; afterwards it holds 0
// or the request's error code, and InternalHigh the bytes transferred.
inline constexpr ULONG_PTR STATUS_PENDING = 0x00000103;

// The helper thread may finish the request at any moment: read atomically.
inline bool HasOverlappedIoCompleted(const OVERLAPPED* overlapped) {
    return std::atomic_ref<ULONG_PTR>(const_cast<ULONG_PTR&>(overlapped->Internal)).load() != STATUS_PENDING;
}

// An overlapped call on a handle opened with FILE_FLAG_OVERLAPPED either
// completes at once or fails with ERROR_IO_PENDING and completes later on a
// helper thread, which fills the output buffer, sets Internal and
// InternalHigh and signals hEvent. Without an OVERLAPPED, or on a handle
// opened without the flag, the call completes before it returns.
BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped);

// bWait FALSE on an unfinished request fails with ERROR_IO_INCOMPLETE.
BOOL GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped, LPDWORD lpNumberOfBytesTransferred, BOOL bWait);

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;

// Opens a device path that SetupAPI handed out ("\\?\qmusb#NNNN#{GUID}"):
// the only files opened through CreateFile here (other files go through the
// C runtime). OPEN_EXISTING only; FILE_FLAG_OVERLAPPED in the flags gives an
// overlapped handle; access, sharing and security are taken as given. On
// failure INVALID_HANDLE_VALUE with the last error: ERROR_FILE_NOT_FOUND when
// no such device is present, ERROR_PATH_NOT_FOUND for a path that names no
// device, ERROR_INVALID_PARAMETER for another disposition.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);

namespace qm::usb {

// CreateFile's part for device paths ("\\?\qmusb#NNNN#{GUID}"): a new device
// handle, or INVALID_HANDLE_VALUE with the last error set (ERROR_FILE_NOT_FOUND
// when no such device is present, ERROR_PATH_NOT_FOUND for a malformed path).
HANDLE OpenDevice(std::string_view path, bool overlapped);

// True for paths OpenDevice serves (CreateFile asks before it opens a file).
bool IsDevicePath(std::string_view path);

}  // namespace qm::usb
