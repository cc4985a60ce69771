/*
 * Win32-style device calls layered over DeviceHandle. Opening parses the path, connects to the
 * device's socket and enters the connection in the handle table; later calls look the handle up
 * there and forward to the object. Failures come back as FALSE or INVALID_HANDLE_VALUE, with the
 * reason in the last error. The shared pointer each call holds keeps the object alive even if
 * another thread closes the handle meanwhile.
 */
#include "platform/usb/DeviceIo.h"

#include "platform/base/HandleTable.h"
#include "platform/usb/DeviceHandle.h"
#include "platform/usb/DevicePath.h"

namespace {

std::shared_ptr<qm::usb::DeviceHandle> FindDevice(HANDLE handle) {
    auto device = qm::handles::GetAs<qm::usb::DeviceHandle>(handle);
    if (!device) SetLastError(ERROR_INVALID_HANDLE);
    return device;
}

}  // namespace

BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped) {
    auto device = FindDevice(hDevice);
    if (!device) return FALSE;
    return device->IoControl(dwIoControlCode, lpInBuffer, nInBufferSize, lpOutBuffer, nOutBufferSize,
                             lpBytesReturned, lpOverlapped);
}

BOOL GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped, LPDWORD lpNumberOfBytesTransferred, BOOL bWait) {
    // A handle closed by another thread while its request was in flight still
    // gives that request's end (aborted), as it does on a live handle.
    auto device = qm::handles::GetAs<qm::usb::DeviceHandle>(hFile);
    if (!device) return qm::usb::DeviceHandle::RecordedResult(lpOverlapped, lpNumberOfBytesTransferred, bWait);
    return device->OverlappedResult(lpOverlapped, lpNumberOfBytesTransferred, bWait);
}

HANDLE CreateFileA(LPCSTR lpFileName, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE) {
    if (dwCreationDisposition != OPEN_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // The null test must come first: building a string_view from a null pointer is undefined.
    if (lpFileName == nullptr || !qm::usb::IsDevicePath(lpFileName)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return qm::usb::OpenDevice(lpFileName, (dwFlagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0);
}

namespace qm::usb {

// Looks at the four-character prefix alone, so "\\.\COM1" passes here and is turned down by
// OpenDevice's parse, with the same ERROR_PATH_NOT_FOUND.
bool IsDevicePath(std::string_view path) {
    return path.size() >= 4 && path[0] == '\\' && path[1] == '\\' && (path[2] == '?' || path[2] == '.') &&
           path[3] == '\\';
}

HANDLE OpenDevice(std::string_view path, bool overlapped) {
    std::optional<DeviceAddress> address = ParseDeviceInterfacePath(path);
    if (!address) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DWORD error = ERROR_SUCCESS;
    auto device = DeviceHandle::Connect(DeviceSocketPath(address->interfaceClass, address->instance), overlapped, error);
    if (!device) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = handles::Insert(device);
    // No handle names the connection, so no CloseHandle can ever reach it; it is ended here
    // instead.
    if (!handle) {
        device->OnHandleClosed();
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return INVALID_HANDLE_VALUE;
    }
    // Replaces whatever an earlier call left, so a caller that checks the last error after a
    // successful open reads no stale failure.
    SetLastError(ERROR_SUCCESS);
    return handle;
}

}  // namespace qm::usb
