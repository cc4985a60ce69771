/*
 * Answers SetupAPI device calls from the socket files found in an interface class's folder.
 * SetupDiGetClassDevsW scans the folder once and registers the result; the other calls look the
 * set up by its handle and read that snapshot, so a device that appears later needs a new set.
 * Records filled for the caller carry an element's index + 1 in Reserved, and later calls use it
 * to find the element again. A set stays registered until SetupDiDestroyDeviceInfoList removes it.
 */
#include "platform/usb/SetupApi.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/usb/DevicePath.h"

namespace {

constexpr DWORD kRegMultiSz = 7;

struct DeviceElement {
    int instance;
    std::string interfacePath;
    std::string hardwareIds;  // multi-string: each id NUL-terminated, then one more NUL
};

// Not changed once Snapshot has returned it, so callers read it without holding the registry's
// lock.
struct DeviceInfoSet {
    GUID interfaceClass;
    std::vector<DeviceElement> elements;  // in instance order
};

// Sets are handed out as opaque pointers; only those made here are accepted.
class DeviceInfoSets {
public:
    // The object's own address is the handle, so two registered sets cannot share one.
    HDEVINFO Add(std::shared_ptr<DeviceInfoSet> set) {
        std::lock_guard lock(m_mutex);
        // Taken before the move below, which leaves the parameter empty.
        HDEVINFO key = set.get();
        m_sets.emplace(key, std::move(set));
        return key;
    }
    // Gives shared ownership: a set that another thread destroys meanwhile stays alive until this
    // caller lets go of it.
    std::shared_ptr<const DeviceInfoSet> Find(HDEVINFO key) {
        std::lock_guard lock(m_mutex);
        auto it = m_sets.find(key);
        return it == m_sets.end() ? nullptr : it->second;
    }
    bool Remove(HDEVINFO key) {
        std::lock_guard lock(m_mutex);
        return m_sets.erase(key) != 0;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<HDEVINFO, std::shared_ptr<DeviceInfoSet>> m_sets;
};

// Built on first use, which C++ makes thread-safe for a local static.
DeviceInfoSets& Sets() {
    static DeviceInfoSets sets;
    return sets;
}

// "NNNN.sock" -> NNNN, else -1.
int SocketInstance(const std::string& name) {
    // Nine characters are four digits plus ".sock": "0012.sock" gives 12, while "12.sock" is
    // refused by its length. Four digits also keep the result within 0 to 9999.
    if (name.size() != 9 || name.compare(4, 5, ".sock") != 0) return -1;
    int instance = 0;
    for (int i = 0; i < 4; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        instance = instance * 10 + (name[i] - '0');
    }
    return instance;
}

// One id per line of the .hwid file.
std::string ReadHardwareIds(const std::filesystem::path& file) {
    // A file that cannot be opened yields no lines, so the result is just the closing NUL, which
    // the registry call treats as having no ids.
    std::ifstream in(file, std::ios::binary);
    std::string ids;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        // A NUL inside a line would split the id in two, or end the list early for a multi-string
        // reader.
        line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
        if (line.empty()) continue;
        ids += line;
        ids += '\0';
    }
    // Lines "AB" and "C" become "AB\0C\0\0", 6 bytes.
    ids += '\0';
    return ids;
}

// A folder that cannot be opened gives an empty set, not an error, and a failure midway keeps the
// elements found so far. Hardware ids are read here too, so later changes to their file do not
// reach an existing set.
std::shared_ptr<DeviceInfoSet> Snapshot(const GUID& interfaceClass) {
    auto set = std::make_shared<DeviceInfoSet>();
    set->interfaceClass = interfaceClass;
    std::error_code ec;
    std::filesystem::directory_iterator it(qm::usb::DeviceClassFolder(interfaceClass), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        int instance = SocketInstance(it->path().filename().string());
        if (instance < 0) continue;
        struct stat st {};
        // Skips an entry that has vanished since it was listed, and one with a fitting name that
        // is not a socket.
        if (stat(it->path().c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        set->elements.push_back({instance, qm::usb::DeviceInterfacePath({interfaceClass, instance}),
                                 ReadHardwareIds(qm::usb::DeviceHardwareIdPath(interfaceClass, instance))});
    }
    // Directory order is unspecified; sorting gives member indexes a repeatable order.
    std::sort(set->elements.begin(), set->elements.end(),
              [](const DeviceElement& a, const DeviceElement& b) { return a.instance < b.instance; });
    return set;
}

// SetupAPI clears the last error on success; callers test it after a loop.
BOOL Succeeded() {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Sets the last error itself, so callers just return FALSE on null.
std::shared_ptr<const DeviceInfoSet> FindSet(HDEVINFO key) {
    auto set = Sets().Find(key);
    if (!set) SetLastError(ERROR_INVALID_HANDLE);
    return set;
}

// The element a device-information record or an interface record names
// (Reserved holds the element's index + 1), or null with the last error set.
template <typename Record>
const DeviceElement* ElementOf(const DeviceInfoSet& set, const Record* record) {
    if (!record || record->cbSize != sizeof(Record)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return nullptr;
    }
    // Zero marks a record that no call has filled. With three elements the accepted values are 1
    // to 3, which also keeps the subtraction below from wrapping.
    if (record->Reserved == 0 || record->Reserved > set.elements.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Points into the set, so the caller must hold its shared pointer for as long as it uses the
    // element.
    return &set.elements[record->Reserved - 1];
}

// The index must already be checked. DevInst is the socket's number, not the position: with
// instances 2 and 5, index 1 gives DevInst 5 and Reserved 2.
void FillDeviceInfo(const DeviceInfoSet& set, size_t index, SP_DEVINFO_DATA* data) {
    data->ClassGuid = set.interfaceClass;
    data->DevInst = static_cast<DWORD>(set.elements[index].instance);
    data->Reserved = index + 1;
}

// Serves both the narrow and the wide call; the element type of DevicePath decides the character
// width. Callers usually call twice, first for the size and then with a buffer of that size.
template <typename Detail>
BOOL GetInterfaceDetail(HDEVINFO setKey, PSP_DEVICE_INTERFACE_DATA interfaceData, Detail* detail, DWORD detailSize,
                        PDWORD requiredSize, PSP_DEVINFO_DATA deviceInfo) {
    using Char = std::remove_extent_t<decltype(Detail::DevicePath)>;
    auto set = FindSet(setKey);
    if (!set) return FALSE;
    const DeviceElement* element = ElementOf(*set, interfaceData);
    if (!element) return FALSE;
    // A null buffer and a zero size must come together, and a given buffer must hold at least the
    // fixed structure.
    if ((detail == nullptr) != (detailSize == 0) || (detail && detailSize < sizeof(Detail)) ||
        (detail && detail->cbSize != sizeof(Detail)) || (deviceInfo && deviceInfo->cbSize != sizeof(SP_DEVINFO_DATA))) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    const std::string& path = element->interfacePath;
    // Counted from where DevicePath starts, since sizeof(Detail) would add its one-character array
    // and any padding. A 10-character narrow path after a 4-byte cbSize needs 4 + 11 = 15 bytes.
    DWORD required = static_cast<DWORD>(offsetof(Detail, DevicePath) + (path.size() + 1) * sizeof(Char));
    if (requiredSize) *requiredSize = required;
    // A size query also ends here, as its size is 0; the required size has been stored by then.
    if (detailSize < required) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Device paths are ASCII by construction, so widening is a plain copy.
    Char* out = detail->DevicePath;
    for (size_t i = 0; i < path.size(); ++i) out[i] = static_cast<Char>(static_cast<unsigned char>(path[i]));
    out[path.size()] = 0;
    if (deviceInfo) FillDeviceInfo(*set, interfaceData->Reserved - 1, deviceInfo);
    return Succeeded();
}

}  // namespace

HDEVINFO SetupDiGetClassDevsW(const GUID* ClassGuid, LPCWSTR, HWND, DWORD Flags) {
    // A set holds a single class, so DIGCF_ALLCLASSES is refused even beside
    // DIGCF_DEVICEINTERFACE. A class without devices still gets a valid handle, and the first
    // enumeration call then reports ERROR_NO_MORE_ITEMS.
    if (!ClassGuid || !(Flags & DIGCF_DEVICEINTERFACE) || (Flags & DIGCF_ALLCLASSES)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Every instance with a socket is present; DIGCF_PRESENT changes nothing.
    HDEVINFO set = Sets().Add(Snapshot(*ClassGuid));
    SetLastError(ERROR_SUCCESS);
    return set;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                 const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                 PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData) {
    auto set = FindSet(DeviceInfoSet);
    if (!set) return FALSE;
    if (!InterfaceClassGuid || !DeviceInterfaceData || DeviceInterfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
        SetLastError(!InterfaceClassGuid ? ERROR_INVALID_PARAMETER : ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    size_t index = MemberIndex;
    if (DeviceInfoData) {
        // Each device has exactly one interface of its class.
        const DeviceElement* element = ElementOf(*set, DeviceInfoData);
        if (!element) return FALSE;
        // With a device given, MemberIndex counts that device's interfaces: 0 selects its own
        // element, and a higher one becomes the element count, which the range check below turns
        // into ERROR_NO_MORE_ITEMS.
        index = MemberIndex == 0 ? DeviceInfoData->Reserved - 1 : set->elements.size();
    }
    // Asking for another class than the set's counts as an empty enumeration, not as a bad
    // parameter.
    if (!(*InterfaceClassGuid == set->interfaceClass) || index >= set->elements.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    DeviceInterfaceData->InterfaceClassGuid = set->interfaceClass;
    DeviceInterfaceData->Flags = SPINT_ACTIVE;
    DeviceInterfaceData->Reserved = index + 1;
    return Succeeded();
}

BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_A DeviceInterfaceDetailData,
                                      DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                      PSP_DEVINFO_DATA DeviceInfoData) {
    return GetInterfaceDetail(DeviceInfoSet, DeviceInterfaceData, DeviceInterfaceDetailData,
                              DeviceInterfaceDetailDataSize, RequiredSize, DeviceInfoData);
}

BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W DeviceInterfaceDetailData,
                                      DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                      PSP_DEVINFO_DATA DeviceInfoData) {
    return GetInterfaceDetail(DeviceInfoSet, DeviceInterfaceData, DeviceInterfaceDetailData,
                              DeviceInterfaceDetailDataSize, RequiredSize, DeviceInfoData);
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData) {
    auto set = FindSet(DeviceInfoSet);
    if (!set) return FALSE;
    if (!DeviceInfoData || DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    // Callers count up from 0 until this error ends their loop.
    if (MemberIndex >= set->elements.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    FillDeviceInfo(*set, MemberIndex, DeviceInfoData);
    return Succeeded();
}

BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                       PDWORD PropertyRegDataType, PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                       PDWORD RequiredSize) {
    auto set = FindSet(DeviceInfoSet);
    if (!set) return FALSE;
    const DeviceElement* element = ElementOf(*set, DeviceInfoData);
    if (!element) return FALSE;
    if (!PropertyBuffer && PropertyBufferSize != 0) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    // A size of 1 is the closing NUL alone, meaning the device has no ids.
    if (Property != SPDRP_HARDWAREID || element->hardwareIds.size() <= 1) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    const std::string& ids = element->hardwareIds;
    // Type and size are stored before the buffer is checked, so a size query gets both.
    if (PropertyRegDataType) *PropertyRegDataType = kRegMultiSz;
    if (RequiredSize) *RequiredSize = static_cast<DWORD>(ids.size());
    // Also keeps a null buffer from the copy below: its size is 0 and ids holds more than one byte
    // here.
    if (PropertyBufferSize < ids.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(PropertyBuffer, ids.data(), ids.size());
    return Succeeded();
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
    // Drops the registry's reference; calls still working on the set keep theirs until they
    // return.
    if (!Sets().Remove(DeviceInfoSet)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return Succeeded();
}
