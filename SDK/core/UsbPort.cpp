/*
 * Reaches the USB driver through SetupAPI enumeration and DeviceIoControl, and keeps the
 * process-wide tables that client and status threads share. A device is found in the set of the
 * current interface class, accepted by its product id, opened, and then registered under a slot.
 * From there commands and replies go over the command handle, while the status poll needs the
 * slot's status handle and an overlap event made beforehand. The class selection steers both
 * enumeration and opening, so it has to be made before either.
 */
#include "SDK/core/UsbPort.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstddef>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Errors.h"
#include "platform/base/Format.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/usb/DeviceIo.h"
#include "platform/usb/DriverControlCodes.h"
#include "platform/usb/DriverInterfaceClasses.h"
#include "platform/usb/SetupApi.h"

namespace {

constexpr int kProductIdTableSize = kUsbSlotCount;
constexpr DWORD kCommandPause = 5;  // ms before each command
constexpr DWORD kReceivePause = 2;  // ms before each receive

// One slot's entries. Handles and the tick are atomics because the slot's
// status thread reads what the client's thread writes; the last block is
// copied under a leaf lock so a reader never sees half of a new block.
struct Slot {
    // Holds INVALID_HANDLE_VALUE after a reset but null after CloseDeviceHandles, so readers must
    // take both as no handle; IsSet does that.
    std::atomic<HANDLE> commandHandle{nullptr};
    std::atomic<HANDLE> statusHandle{nullptr};
    std::atomic<DWORD> lastTick{0};
    // Guards lastBlock alone; the handles and the tick are read without it.
    std::mutex blockMutex;
    BYTE lastBlock[kStatusBlockSize] = {};
    // Used by the driver for as long as a status transfer is pending, so it must stay at one
    // address and must not be cleared during a poll.
    OVERLAPPED overlapped = {};
};

// Slots are indexed by slot number, productIds by enumeration instance. Both tables have 101
// entries, but an index into one says nothing about the other.
struct PortState {
    std::atomic<int> selectedClass{0};  // 1: the alternative class, else the default one
    std::array<Slot, kUsbSlotCount> slots;
    std::array<std::atomic<int>, kProductIdTableSize> productIds{};
    std::atomic<int> driverVersion{0};

    PortState() { Reset(); }
    // Overwrites handles without closing them, so anything still open has to go through
    // CloseDeviceHandles first.
    void Reset() {
        selectedClass = 0;
        for (Slot& slot : slots) {
            slot.commandHandle = INVALID_HANDLE_VALUE;
            slot.statusHandle = nullptr;
            slot.lastTick = 0;
            std::lock_guard lock(slot.blockMutex);
            std::memset(slot.lastBlock, 0, sizeof slot.lastBlock);
            slot.overlapped = {};
        }
        for (auto& id : productIds) id = 0;
        driverVersion = 0;
    }
};

// The static is built on first use, and the language makes that construction happen once even when
// two threads arrive together.
PortState& State() {
    static PortState state;
    return state;
}

bool IsSlot(int slot) { return slot >= 0 && slot < kUsbSlotCount; }

bool IsSet(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

bool AlternativeSelected() { return State().selectedClass.load() == 1; }

// Read afresh at each call. A device set and the enumeration over it must see the same class, so
// the selection must not change while a DeviceInfoList is in use.
const GUID& CurrentClass() { return AlternativeSelected() ? GUID_DuvAvo : GUID_iDuvAvo; }

// Last errors 1 to 6 are what the driver gives for a device that has gone.
bool IsGoneError(DWORD error) { return error >= 1 && error <= 6; }

// Declared apart from its body to carry the format attribute, which lets the compiler check the
// arguments against the format string.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
    // wvsprintfA writes at most 1024 bytes with the terminator, which is what this buffer holds.
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = wvsprintfA(text, format, args);
    va_end(args);
    if (n >= 0) OutputDebugStringA(text);
}

// The device-information set of the current class, destroyed on every path.
class DeviceInfoList {
public:
    // Takes only devices that are plugged in now and offer the class, so instance numbers can
    // shift when a device comes or goes.
    DeviceInfoList() : m_set(SetupDiGetClassDevs(&CurrentClass(), nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)) {}
    ~DeviceInfoList() {
        if (IsValid()) SetupDiDestroyDeviceInfoList(m_set);
    }
    // A copy would own the same set, and the second destructor would destroy it again.
    DeviceInfoList(const DeviceInfoList&) = delete;
    DeviceInfoList& operator=(const DeviceInfoList&) = delete;

    bool IsValid() const { return m_set != INVALID_HANDLE_VALUE; }
    HDEVINFO Get() const { return m_set; }

private:
    HDEVINFO m_set;
};

// The product id named after the first "PID_" of the instance's hardware id,
// before the acceptance test; 0 when it cannot be read.
int ReadHardwareProductId(const DeviceInfoList& list, int instance) {
    SP_DEVINFO_DATA info{};
    // SetupAPI checks cbSize to learn the structure's version and refuses the call when it is not
    // set.
    info.cbSize = sizeof info;
    if (instance < 0 || !SetupDiEnumDeviceInfo(list.Get(), static_cast<DWORD>(instance), &info)) return 0;
    std::vector<BYTE> buffer(64);
    DWORD type = 0;
    DWORD required = 0;
    // One byte less than the buffer is offered, so the last byte stays zero and ends the string.
    // With 64 bytes, 63 are offered; if the property needs 100, the buffer grows to 101 zeroed
    // bytes and 100 are offered on the next round.
    while (!SetupDiGetDeviceRegistryPropertyA(list.Get(), &info, SPDRP_HARDWAREID, &type, buffer.data(),
                                              static_cast<DWORD>(buffer.size() - 1), &required)) {
        // A required size below what was already offered cannot be cured by growing, so the loop
        // ends instead of repeating.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || required < buffer.size() - 1) break;
        buffer.assign(required + 1, 0);
    }
    if (GetLastError() != ERROR_SUCCESS && GetLastError() != ERROR_NO_MORE_ITEMS) return 0;
    // The first id, terminated by the kept spare byte whatever the property held.
    std::string ids(reinterpret_cast<const char*>(buffer.data()));
    // The unsigned char step matters because toupper is undefined for negative values. Upper case
    // lets one search find the prefix however the id is written.
    for (char& c : ids) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size_t at = ids.find("PID_");
    if (at == std::string::npos) return 0;
    // At most four characters after the prefix are read as hex: "PID_780a" has become "PID_780A",
    // giving "780A" and the id 0x780A, or 30730. If no hex digit follows, end stays at the start
    // and the result is 0.
    std::string digits = ids.substr(at + 4, 4);
    char* end = nullptr;
    long id = std::strtol(digits.c_str(), &end, 16);
    return end == digits.c_str() ? 0 : static_cast<int>(id);
}

// The failures are kept apart so that OpenDeviceHandle can trace each with its own text;
// GetDevicePath only asks whether the path was found.
enum class PathResult { Found, NoInterface, NoMemory, NoDetail };

PathResult ReadInterfacePath(const DeviceInfoList& list, int instance, std::string& path) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    if (instance < 0 ||
        !SetupDiEnumDeviceInterfaces(list.Get(), nullptr, &CurrentClass(), static_cast<DWORD>(instance), &data))
        return PathResult::NoInterface;
    DWORD required = 0;
    // Called without a buffer, this is expected to fail; its purpose is to fill in the size for
    // the allocation below.
    SetupDiGetDeviceInterfaceDetailA(list.Get(), &data, nullptr, 0, &required, nullptr);
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) return PathResult::NoDetail;
    auto* detail = static_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(std::calloc(1, required));
    if (!detail) return PathResult::NoMemory;
    // This is the size of the fixed structure, not of the allocation; SetupAPI rejects the total
    // size here.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    bool read = SetupDiGetDeviceInterfaceDetailA(list.Get(), &data, detail, required, nullptr, nullptr);
    // The length is capped by the bytes that follow the DevicePath offset, so the scan stays
    // inside the allocation even without a terminator.
    if (read) path.assign(detail->DevicePath, strnlen(detail->DevicePath, required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath)));
    std::free(detail);
    return read ? PathResult::Found : PathResult::NoDetail;
}

enum class Mode { Synchronous, Overlapped };

HANDLE OpenPath(const std::string& path, Mode mode) {
    // Sharing both read and write is what lets OpenDeviceHandle open the same path a second time
    // for the command handle.
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, mode == Mode::Overlapped ? FILE_FLAG_OVERLAPPED : 0, nullptr);
}

BOOL Control(HANDLE handle, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
             DWORD* returned = nullptr) {
    // Without an OVERLAPPED, DeviceIoControl needs somewhere to put the byte count, so a local
    // takes it even when the caller does not want it.
    DWORD bytes = 0;
    BOOL ok = DeviceIoControl(handle, code, const_cast<void*>(in), inSize, out, outSize, &bytes, nullptr);
    if (returned) *returned = bytes;
    return ok;
}

}  // namespace

void ResetUsbPortState() { State().Reset(); }

void SelectInterfaceGuid(int which) { State().selectedClass = which == 1 ? 1 : 0; }

int GetDeviceCount() {
    DeviceInfoList list;
    if (!list.IsValid()) return 0;
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    int count = 0;
    // The count doubles as the next index: with three devices, indexes 0, 1 and 2 succeed, index 3
    // fails, and 3 is returned.
    while (SetupDiEnumDeviceInterfaces(list.Get(), nullptr, &CurrentClass(), static_cast<DWORD>(count), &data))
        ++count;
    return count;
}

int GetDevicePath(int instance, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::memset(buffer, 0, static_cast<size_t>(size));
    DeviceInfoList list;
    if (!list.IsValid()) return 0;
    std::string path;
    // A path as long as the buffer is refused because its terminator needs a byte too: 63
    // characters fit in 64 bytes, 64 do not. The buffer was cleared before, so a failure leaves an
    // empty string.
    if (ReadInterfacePath(list, instance, path) != PathResult::Found || path.size() >= static_cast<size_t>(size))
        return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 1;
}

int GetProductId(int instance) {
    DeviceInfoList list;
    if (!list.IsValid()) {
        Trace("### OrvekQM::OpenDeviceHandle : No HDEVINFO available for this GUID index=%d\n", instance);
        return 0;
    }
    return IsSupportedProductId(ReadHardwareProductId(list, instance));
}

int GetOpenedProductId(int instance) {
    return instance >= 0 && instance < kProductIdTableSize ? State().productIds[instance].load() : 0;
}

// Accepts the product id first, then reads the path and opens it. The status handle is written
// only when a pair is opened, so the caller should set it to null beforehand to tell a pair from a
// single handle. The handles belong to the caller until they are registered.
HANDLE OpenDeviceHandle(int instance, HANDLE* statusHandle) {
    DeviceInfoList list;
    if (!list.IsValid()) {
        Trace("### OrvekQM::OpenDeviceHandle : No HDEVINFO available for this GUID instance=%d\n", instance);
        return nullptr;
    }
    int productId = IsSupportedProductId(ReadHardwareProductId(list, instance));
    // The table has 101 entries; an instance beyond it is opened but not recorded.
    if (instance >= 0 && instance < kProductIdTableSize) State().productIds[instance] = productId;
    if (productId == 0) {
        Trace("### OrvekQM::OpenDeviceHandle : No support product ID for this GUID instance=%d\n", instance);
        return nullptr;
    }
    std::string path;
    switch (ReadInterfacePath(list, instance, path)) {
    case PathResult::NoInterface:
        Trace("### OrvekQM::OpenDeviceHandle : No SP_INTERFACE_DEVICE_DATA available for this GUID instance=%d\n",
              instance);
        return nullptr;
    case PathResult::NoMemory:
        Trace("### OrvekQM::OpenDeviceHandle : No PSP_INTERFACE_DEVICE_DETAIL_DATA available for this GUID "
              "instance=%d\n",
              instance);
        return nullptr;
    case PathResult::NoDetail:
        Trace("### OrvekQM::OpenDeviceHandle : No PSP_INTERFACE_DEVICE_DETAIL_DATA detail available for this GUID "
              "instance=%d\n",
              instance);
        return nullptr;
    case PathResult::Found:
        break;
    }
    Trace("### OrvekQM::OpenDeviceHandle : Symbolic link is %s\n", path.c_str());

    HANDLE handle;
    if (!AlternativeSelected()) {
        handle = OpenPath(path, Mode::Synchronous);
    } else {
        handle = OpenPath(path, Mode::Overlapped);
        // The first, overlapped handle becomes the status handle, because a status read may stay
        // pending; commands get a synchronous handle of their own. With an older driver or no
        // place for a status handle, the one overlapped handle is returned.
        if (statusHandle && handle != INVALID_HANDLE_VALUE && GetDriverVersion(handle) == 3) {
            HANDLE command = OpenPath(path, Mode::Synchronous);
            if (command == INVALID_HANDLE_VALUE) {
                // Without a command handle the pair is useless: do not hand out half of it.
                CloseHandle(handle);
                return nullptr;
            }
            *statusHandle = handle;
            handle = command;
        }
    }
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// The cached version serves whatever handle is passed, until ResetUsbPortState clears it. A failed
// query leaves the cache at 0, so the next call asks again.
int GetDriverVersion(HANDLE handle) {
    int cached = State().driverVersion.load();
    if (cached > 0) return cached;
    State().driverVersion = 0;
    BYTE bytes[4] = {};
    if (!Control(handle, IOCTL_QM_READ_DRIVER_VERSION, nullptr, 0, bytes, sizeof bytes)) return 0;
    char text[16];
    // Each byte becomes two upper-case hex digits, so all texts have eight characters and strcmp
    // orders them as the numbers would. Bytes 02 00 01 00 give "02000100" and version 2; anything
    // lower is version 1.
    wsprintfA(text, "%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3]);
    // Compared as text, so 03000200 is above 03000103 and 02FF0000 above 02000100.
    int version = std::strcmp(text, "03000103") >= 0 ? 3 : std::strcmp(text, "02000100") >= 0 ? 2 : 1;
    State().driverVersion = version;
    return version;
}

// Handles already in the slot are replaced without being closed, so CloseDeviceHandles must come
// first when the slot is in use.
void RegisterDeviceHandles(int slot, HANDLE commandHandle, HANDLE statusHandle) {
    if (!IsSlot(slot)) return;
    Slot& s = State().slots[slot];
    s.commandHandle = commandHandle;
    s.statusHandle = statusHandle;
    s.lastTick = 0;
    std::lock_guard lock(s.blockMutex);
    std::memset(s.lastBlock, 0, 4);
}

BOOL CloseDeviceHandles(int slot) {
    if (!IsSlot(slot)) return TRUE;
    Slot& s = State().slots[slot];
    HANDLE command = s.commandHandle.load();
    HANDLE status = s.statusHandle.load();
    BOOL closed = TRUE;
    // When both entries hold the same handle it is skipped here and closed once, as the command
    // handle. The entries are cleared even if a close fails, so a second call does not try again.
    if (IsSet(status) && status != command && !CloseHandle(status)) closed = FALSE;
    if (IsSet(command) && !CloseHandle(command)) closed = FALSE;
    s.statusHandle = nullptr;
    s.commandHandle = nullptr;
    return closed;
}

HANDLE RegisteredCommandHandle(int slot) {
    if (!IsSlot(slot)) return nullptr;
    return State().slots[slot].commandHandle.load();
}

void ResetOverlapEvent(int slot, int create) {
    if (!IsSlot(slot)) return;
    OVERLAPPED& overlapped = State().slots[slot].overlapped;
    if (IsSet(overlapped.hEvent)) CloseHandle(overlapped.hEvent);
    overlapped.hEvent = nullptr;
    // Any other value only closes the old event, after which StatusFromDeviceEx answers
    // STATUS_POLL_NO_SLOT for the slot.
    if (create == 1) {
        overlapped = {};
        char name[32];
        wsprintfA(name, "OrvekQM-overlap-%04d", slot);
        // Auto-reset and initially unsignalled. Slot 7 gets the name "OrvekQM-overlap-0007", 20
        // characters in a buffer of 32.
        overlapped.hEvent = CreateEventA(nullptr, FALSE, FALSE, name);
    }
}

namespace {

void PauseFrom(qm::clock::Deadline from, DWORD milliseconds) {
    // If the caller's pause ends 3 ms from now and 5 ms are asked for, one sleep lasts until 8 ms
    // from now; a deadline already passed gives 5 ms from now.
    qm::clock::SleepUntil(from.IsNever() || from.HasPassed() ? qm::clock::Deadline::After(milliseconds)
                                                             : from.Plus(milliseconds));
}

}  // namespace

BOOL WriteToDevice(HANDLE handle, const char* text, qm::clock::Deadline pauseFrom) {
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PauseFrom(pauseFrom, kCommandPause);
    // The length comes from strlen, so the terminator is not sent.
    return Control(handle, IOCTL_QM_WRITE_COMMAND, text, static_cast<DWORD>(std::strlen(text)), nullptr, 0);
}

BOOL ReadFromDevice(HANDLE handle, char* buffer, int size, qm::clock::Deadline pauseFrom) {
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PauseFrom(pauseFrom, kReceivePause);
    // The driver does not terminate the line: keep the last byte for the terminator.
    std::memset(buffer, 0, static_cast<size_t>(size));
    DWORD received = 0;
    BOOL ok = Control(handle, IOCTL_QM_READ_REPLY, nullptr, 0, buffer, static_cast<DWORD>(size - 1), &received);
    // The count is capped at size - 1, so the terminator lands inside the buffer whether or not
    // the transfer succeeded.
    buffer[std::min<DWORD>(received, static_cast<DWORD>(size - 1))] = '\0';
    return ok;
}

BOOL ReadDeviceInfo(HANDLE handle, void* buffer, int size) {
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Control(handle, IOCTL_QM_READ_DEVICE_INFO, nullptr, 0, buffer, static_cast<DWORD>(size));
}

int ReadDeviceValue(HANDLE handle, LONG* value) {
    // Read into a local first, so the caller's value is left alone when the transfer fails.
    LONG read = 0;
    DWORD bytes = 0;
    if (!value || !Control(handle, IOCTL_QM_READ_DEVICE_VALUE, nullptr, 0, &read, sizeof read, &bytes)) return 0;
    *value = read;
    return 1;
}

// Polls the driver once and stores the block if it differs from the last. It can block until a
// pending transfer ends, so it suits a thread of its own.
int StatusFromDeviceEx(int slot, BYTE* changed) {
    if (!IsSlot(slot)) return STATUS_POLL_NO_SLOT;
    Slot& s = State().slots[slot];
    HANDLE handle = s.statusHandle.load();
    if (!IsSet(s.overlapped.hEvent) || handle == INVALID_HANDLE_VALUE) return STATUS_POLL_NO_SLOT;

    auto failed = [](DWORD error) {
        if (IsGoneError(error)) {
            Trace("### StatusFromDeviceEx : handle is closed\n");
            return STATUS_POLL_GONE;
        }
        Trace("### StatusFromDeviceEx : other error\n");
        return STATUS_POLL_ERROR;
    };
    // Cleared so that an error read after the call cannot be left over from an earlier one.
    SetLastError(ERROR_SUCCESS);
    BYTE block[kStatusBlockSize] = {};
    DWORD bytes = 0;
    if (!DeviceIoControl(handle, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, &s.overlapped)) {
        DWORD error = GetLastError();
        if (error == ERROR_IO_PENDING) {
            // TRUE makes this wait for the transfer, so block and the slot's OVERLAPPED are no
            // longer in use by the driver once it returns.
            if (!GetOverlappedResult(handle, &s.overlapped, &bytes, TRUE)) return failed(GetLastError());
        } else if (error == ERROR_NOT_READY) {
            return STATUS_POLL_UNCHANGED;
        } else if (error != ERROR_SUCCESS) {
            return failed(error);
        }
    }
    // Zero bytes is the driver's "no new block", however the call completed.
    if (bytes == 0) return STATUS_POLL_UNCHANGED;
    // Set before the comparison, so a repeated block also counts as a sign of life.
    s.lastTick = GetTickCount();
    std::lock_guard lock(s.blockMutex);
    if (std::memcmp(block, s.lastBlock, sizeof block) == 0) return STATUS_POLL_UNCHANGED;
    std::memcpy(s.lastBlock, block, sizeof block);
    if (changed) std::memcpy(changed, block, sizeof block);
    return STATUS_POLL_CHANGED;
}

BOOL ReadStatusBlock(int slot, BYTE* buffer, int size) {
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsSlot(slot)) return FALSE;
    Slot& s = State().slots[slot];
    // The default class asks the driver directly; the alternative class copies what the last
    // changed poll stored, without any transfer.
    if (!AlternativeSelected())
        return Control(s.commandHandle.load(), IOCTL_QM_READ_STATUS, nullptr, 0, buffer, static_cast<DWORD>(size));
    std::lock_guard lock(s.blockMutex);
    // A size of 100 copies 64 bytes and leaves the other 36 untouched; a size of 16 copies the
    // first 16.
    std::memcpy(buffer, s.lastBlock, std::min<size_t>(static_cast<size_t>(size), sizeof s.lastBlock));
    return TRUE;
}

// Has to be called straight after the failed transfer, before another system call replaces the
// last error.
void GetTransferErrorText(char* buffer, int size) {
    if (!buffer || size <= 0) return;
    const char* text;
    switch (GetLastError()) {
    case ERROR_CRC: text = "Failed : USB Transfer"; break;
    case ERROR_INVALID_PARAMETER: text = "Failed : Invalid Size"; break;
    case ERROR_INSUFFICIENT_BUFFER: text = "failed : Memory Size Small"; break;
    case ERROR_PIPE_BUSY: text = "Failed : PIPE Busy"; break;
    case ERROR_NO_SYSTEM_RESOURCES: text = "falied : Memory allocate error"; break;
    default: text = "Failed : Unknown"; break;
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    // One byte is held back and already zero, so a text cut short is still terminated.
    std::strncpy(buffer, text, static_cast<size_t>(size - 1));
}

int IsSupportedProductId(int id) {
    // The id itself is returned so callers can store it and test it against 0. An unreadable id
    // arrives as 0 and leaves as 0.
    switch (id) {
    case 0x7801:
    case 0x7802:
    case 0x7803:
    case 0x7808:
    case 0x7809:
    case 0x780A:
    case 0x780B: return id;
    default: return 0;
    }
}
