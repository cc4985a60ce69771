/*
 * Finds the unit's device interfaces through SetupAPI, opens one and exchanges commands, replies
 * and status blocks with its driver through DeviceIoControl. SelectInterfaceGuid sets the one
 * piece of shared state, the current kind, which counting and opening read; it has to be called
 * before them to have an effect and leaves handles already open alone. Commands and replies are
 * logged through LogRequest, while status, device information and version reads are not. The
 * handle that OpenUsbDevice returns belongs to the caller, and nothing here closes it.
 */
#include "afconsole/core/UsbLink.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "afconsole/core/DebugYmLog.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/FileAttributes.h"
#include "platform/base/Locale.h"
#include "platform/base/Message.h"
#include "platform/base/Utf.h"
#include "platform/usb/DriverControlCodes.h"
#include "platform/usb/DriverInterfaceClasses.h"
#include "platform/usb/SetupApi.h"

namespace qm::console {
namespace {

// The current kind: the default one until another is selected. The watcher
// enumerates both kinds on its own thread, never this.
std::atomic<const GUID*> g_currentKind{&GUID_iDuvAvo};

// How often a waiting read asks the driver again.
constexpr DWORD kReadRetryMs = 5;

// The device path of one interface of the list: the detail's size asked
// first, then the detail read. `device`, when given, receives the device
// the interface belongs to.
std::optional<std::string> InterfacePath(HDEVINFO list, SP_DEVICE_INTERFACE_DATA& data,
                                         SP_DEVINFO_DATA* device = nullptr) {
    DWORD size = 0;
    // This call is expected to fail, as it has no buffer; it is made for the size it leaves
    // behind.
    SetupDiGetDeviceInterfaceDetailA(list, &data, nullptr, 0, &size, nullptr);
    // The extra structure's length leaves room to write cbSize even when the size came back as 0.
    std::unique_ptr<BYTE[]> buffer(new BYTE[size + sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)]());
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(buffer.get());
    // SetupAPI wants the size of the fixed structure here, not that of the whole buffer, and
    // refuses the call otherwise.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (!SetupDiGetDeviceInterfaceDetailA(list, &data, detail, size, nullptr, device)) return std::nullopt;
    return std::string(detail->DevicePath);
}

// The hardware ids of a device of the list as one text; empty when it has none.
std::string HardwareIds(HDEVINFO list, SP_DEVINFO_DATA& device) {
    DWORD size = 0;
    SetupDiGetDeviceRegistryPropertyA(list, &device, SPDRP_HARDWAREID, nullptr, nullptr, 0, &size);
    if (size == 0) return {};
    // The property is a list of strings, each ended by a zero character. The text keeps those
    // zeros, so it has to be compared as a whole string and not as a C string.
    std::string ids(size, '\0');
    if (!SetupDiGetDeviceRegistryPropertyA(list, &device, SPDRP_HARDWAREID, nullptr,
                                           reinterpret_cast<BYTE*>(ids.data()), size, nullptr))
        return {};
    return ids;
}

// Calls `each` with the list and every present interface of `kind`; returns
// how many there are.
template <class Each>
int EnumerateInterfaces(const GUID& kind, Each each) {
    HDEVINFO list = SetupDiGetClassDevs(&kind, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (list == INVALID_HANDLE_VALUE || list == nullptr) return 0;
    int count = 0;
    // The count is also the index asked for next, so it equals the number of interfaces handed out
    // when the enumeration ends. The list lives only until the loop is over; `each` must copy what
    // it wants to keep.
    for (;; ++count) {
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        if (!SetupDiEnumDeviceInterfaces(list, nullptr, &kind, static_cast<DWORD>(count), &data)) break;
        each(list, data);
    }
    SetupDiDestroyDeviceInfoList(list);
    return count;
}

// "[%s]<%d>" with the text and the request's result.
void LogRequest(const char* name, std::string_view text, BOOL result, HANDLE handle) {
    std::string line = std::string("[").append(text).append("]<").append(std::to_string(result)).append(">");
    WriteDebugLog(name, line.c_str(), handle);
}

// The length is bounded by `size` because a reply need not end in a zero. Trailing blanks and line
// ends are cut, so "oAJT\r\n" becomes "oAJT" and a reply of blanks becomes empty.
std::string_view ReplyText(const char* buffer, DWORD size) {
    std::string_view text(buffer, strnlen(buffer, size));
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace

int SelectInterfaceGuid(int flag) {
    g_currentKind = flag == 1 ? &GUID_DuvAvo : &GUID_iDuvAvo;
    return 1;
}

int GetUsbDeviceCount() {
    return EnumerateInterfaces(*g_currentKind, [](HDEVINFO, SP_DEVICE_INTERFACE_DATA&) {});
}

std::vector<std::string> PresentInterfaces() {
    std::vector<std::string> present;
    for (const GUID* kind : {&GUID_iDuvAvo, &GUID_DuvAvo})
        EnumerateInterfaces(*kind, [&](HDEVINFO list, SP_DEVICE_INTERFACE_DATA& data) {
            SP_DEVINFO_DATA device{};
            device.cbSize = sizeof device;
            // An interface whose path cannot be read is left out. The hardware ids make the entry
            // differ when another device turns up under the same path.
            if (auto path = InterfacePath(list, data, &device)) present.push_back(*path + '\n' + HardwareIds(list, device));
        });
    return present;
}

HANDLE OpenUsbDevice(int index, BOOL overlapped) {
    // Read once, so the list and the enumeration use the same kind even if another is selected
    // meanwhile.
    const GUID& kind = *g_currentKind;
    HDEVINFO list = SetupDiGetClassDevs(&kind, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (list == INVALID_HANDLE_VALUE || list == nullptr) {
        std::printf("No HDEVINFO available for this GUID\n");
        return nullptr;
    }
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiEnumDeviceInterfaces(list, nullptr, &kind, static_cast<DWORD>(index), &data)) {
        std::printf("No SP_INTERFACE_DEVICE_DATA available for this GUID instance\n");
        SetupDiDestroyDeviceInfoList(list);
        return nullptr;
    }
    const std::optional<std::string> path = InterfacePath(list, data);
    if (!path) {
        SetupDiDestroyDeviceInfoList(list);
        return nullptr;
    }
    std::printf("Symbolic link is %s\n", path->c_str());
    // With FILE_FLAG_OVERLAPPED each request on the handle needs an OVERLAPPED structure.
    // StatusFromDeviceOverlapped passes one on; the other requests here pass null and so belong on
    // a handle opened without the flag.
    HANDLE handle = CreateFileA(path->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, overlapped ? FILE_FLAG_OVERLAPPED : FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    SetupDiDestroyDeviceInfoList(list);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

BOOL SendToDevice(HANDLE handle, const char* text) {
    DWORD returned = 0;
    // The length leaves out the terminating zero: "rERR" goes out as 4 bytes.
    BOOL result = DeviceIoControl(handle, IOCTL_QM_WRITE_COMMAND, const_cast<char*>(text),
                                  static_cast<DWORD>(std::strlen(text)), nullptr, 0, &returned, nullptr);
    LogRequest("SendToDevice", text, result, handle);
    return result;
}

// The length is the caller's, so the bytes may contain zeros. `count` must not be null, because
// DeviceIoControl needs it when no OVERLAPPED is given.
BOOL BinSendToDevice(HANDLE handle, const BYTE* bytes, DWORD length, DWORD* count) {
    BOOL result = DeviceIoControl(handle, IOCTL_QM_WRITE_COMMAND, const_cast<BYTE*>(bytes), length, nullptr, 0,
                                  count, nullptr);
    LogRequest("BinSendToDevice", std::string_view(reinterpret_cast<const char*>(bytes), length), result, handle);
    return result;
}

BOOL ReceiveFromDevice(HANDLE handle, char* buffer, DWORD size) {
    DWORD count = 0;
    // A wait of 0 puts the deadline at the present moment, so the driver is asked exactly once.
    return ReceiveFromDeviceWaiting(handle, buffer, size, &count, 0);
}

BOOL ReceiveFromDevice(HANDLE handle, char* buffer, DWORD size, DWORD* count) {
    return ReceiveFromDeviceWaiting(handle, buffer, size, count, 0);
}

BOOL ReceiveFromDeviceWaiting(HANDLE handle, char* buffer, DWORD size, DWORD* count, DWORD waitMs) {
    // The deadline is checked after a try, so at least one is made. With a wait of 20 and a driver
    // that stays not ready, the read is repeated about every 5 ms and fails once 20 ms are over.
    const ULONGLONG until = GetTickCount64() + waitMs;
    BOOL result = FALSE;
    for (;;) {
        DWORD returned = 0;
        result = DeviceIoControl(handle, IOCTL_QM_READ_REPLY, nullptr, 0, buffer, size, &returned, nullptr);
        if (count) *count = returned;
        // Only "nothing ready yet" is worth asking again; a closed or gone
        // device fails the same way at every try.
        if (result || GetLastError() != ERROR_NOT_READY || GetTickCount64() >= until) break;
        Sleep(kReadRetryMs);
    }
    // A failed read logs an empty text, since the buffer then holds no reply.
    LogRequest("ReceiveFromDevice", result ? ReplyText(buffer, size) : std::string_view{}, result, handle);
    return result;
}

DWORD StatusFromDeviceOverlapped(HANDLE handle, BYTE* buffer, DWORD size, DWORD* count, OVERLAPPED* overlapped) {
    if (DeviceIoControl(handle, IOCTL_QM_READ_STATUS, nullptr, 0, buffer, size, count, overlapped)) return 0;
    DWORD error = ReportLastError(handle);
    // Pending is the normal course of an overlapped request. The wait below blocks the calling
    // thread until the request has completed, and `count` then receives the final length.
    if (error != ERROR_IO_PENDING) return error;
    if (GetOverlappedResult(handle, overlapped, count, TRUE)) return 0;
    return ReportLastError(handle);
}

BOOL ReceivePNPDataFromDevice(HANDLE handle, BYTE* buffer, DWORD size) {
    DWORD returned = 0;
    return DeviceIoControl(handle, IOCTL_QM_READ_DEVICE_INFO, nullptr, 0, buffer, size, &returned, nullptr);
}

DWORD ReadDriverVersion(HANDLE handle, BYTE* buffer, DWORD size) {
    DWORD returned = 0;
    if (DeviceIoControl(handle, IOCTL_QM_READ_DRIVER_VERSION, nullptr, 0, buffer, size, &returned, nullptr)) return 0;
    return ReportLastError(handle);
}

DWORD ReportLastError(HANDLE handle) {
    // Taken before anything else, since the calls below can change the thread's last error; it is
    // put back at the end so that callers can still read it.
    const DWORD error = GetLastError();
    // Starts empty, so an error number without a system text still gives a proper line.
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text,
                   sizeof text, nullptr);
    char line[700];
    std::snprintf(line, sizeof line, "StatusFromDevice Error[%s][%08X]<%d>\n", text,
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle)), static_cast<int>(error));
    OutputDebugStringA(line);
    SetLastError(error);
    return error;
}

}  // namespace qm::console
