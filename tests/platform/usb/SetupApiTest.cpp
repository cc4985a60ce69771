/*
 * Checks the SetupDi calls that list devices against FakeDevice instances, which put the hardware
 * id files and sockets in place. A test serves its devices, takes a set for one interface class,
 * walks it by index and then asks for the path or the hardware id. The set is a snapshot, so
 * devices must be served before it is taken. Variable-sized results are fetched in two calls, the
 * first to learn the size and the second to fill the buffer. The last test covers the text form of
 * the device paths themselves.
 */
#include "platform/usb/SetupApi.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/usb/DevicePath.h"
#include "platform/usb/DriverInterfaceClasses.h"
#include "tests/platform/usb/FakeDevice.h"

namespace {

using qm::test::FakeDevice;

class SetupApiTest : public testing::Test {
protected:
    // The set is noted for TearDown, so tests must not destroy it themselves. TearDown runs after
    // the test body, when the devices declared there are already gone.
    HDEVINFO Open(const GUID& interfaceClass) {
        HDEVINFO set = SetupDiGetClassDevs(&interfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        EXPECT_NE(set, INVALID_HANDLE_VALUE);
        m_sets.push_back(set);
        return set;
    }
    void TearDown() override {
        for (HDEVINFO set : m_sets) SetupDiDestroyDeviceInfoList(set);
    }

    static SP_DEVICE_INTERFACE_DATA Interface(HDEVINFO set, const GUID& interfaceClass, DWORD index) {
        SP_DEVICE_INTERFACE_DATA data{};
        // The caller has to state the size of the structure; any other value is refused with
        // ERROR_INVALID_USER_BUFFER.
        data.cbSize = sizeof data;
        EXPECT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &interfaceClass, index, &data));
        return data;
    }

    static std::string PathOf(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data) {
        DWORD required = 0;
        // The sizing call is meant to fail: with no buffer it reports the bytes needed and
        // ERROR_INSUFFICIENT_BUFFER.
        EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &required, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        std::vector<std::byte> storage(required);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage.data());
        // cbSize is the size of the declared structure, not of the allocation, although the path
        // runs on past the structure's end.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, required, nullptr, nullptr));
        // Converted to a std::string, and so copied, before storage is freed.
        return detail->DevicePath;
    }

    std::vector<HDEVINFO> m_sets;
};

TEST_F(SetupApiTest, ListsPresentInterfacesOfOneClassInInstanceOrder) {
    // Instance 7 is served before 2, so the expected order cannot come from the order of creation.
    // The unplugged instance 4 lies between them and must leave no gap in the indexes.
    FakeDevice second(GUID_iDuvAvo, 7, "USB\\VID_0B7B&PID_7802");
    FakeDevice first(GUID_iDuvAvo, 2, "USB\\VID_0B7B&PID_7801");
    FakeDevice other(GUID_DuvAvo, 0, "USB\\VID_0B7B&PID_7803");
    FakeDevice gone(GUID_iDuvAvo, 4, "USB\\VID_0B7B&PID_7803");
    gone.Unplug();

    HDEVINFO set = Open(GUID_iDuvAvo);
    SP_DEVICE_INTERFACE_DATA a = Interface(set, GUID_iDuvAvo, 0);
    SP_DEVICE_INTERFACE_DATA b = Interface(set, GUID_iDuvAvo, 1);
    EXPECT_EQ(PathOf(set, a), qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 2}));
    EXPECT_EQ(PathOf(set, b), qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 7}));
    EXPECT_EQ(a.InterfaceClassGuid, GUID_iDuvAvo);

    SP_DEVICE_INTERFACE_DATA none{};
    none.cbSize = sizeof none;
    // Instances 2 and 7 take indexes 0 and 1, so 2 is the first index past the end.
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_iDuvAvo, 2, &none));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    // A device of this class is present, but the set was taken for the other one and must not list
    // it.
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DuvAvo, 0, &none));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);

    HDEVINFO alternative = Open(GUID_DuvAvo);
    SP_DEVICE_INTERFACE_DATA c = Interface(alternative, GUID_DuvAvo, 0);
    EXPECT_EQ(PathOf(alternative, c), qm::usb::DeviceInterfacePath({GUID_DuvAvo, 0}));
}

TEST_F(SetupApiTest, SetIsASnapshotThatOutlivesUnplugging) {
    // Held by pointer so that it can be destroyed between the two snapshots.
    auto device = std::make_unique<FakeDevice>(GUID_iDuvAvo, 0, "USB\\VID_0B7B&PID_7801");
    HDEVINFO before = Open(GUID_iDuvAvo);
    device.reset();
    HDEVINFO after = Open(GUID_iDuvAvo);
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    // Only the set taken before the removal still lists the device; neither set is refreshed by
    // enumerating it.
    EXPECT_TRUE(SetupDiEnumDeviceInterfaces(before, nullptr, &GUID_iDuvAvo, 0, &data));
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(after, nullptr, &GUID_iDuvAvo, 0, &data));
}

TEST_F(SetupApiTest, DetailFollowsTheSizeRules) {
    FakeDevice device(GUID_iDuvAvo, 3, "USB\\VID_0B7B&PID_7801");
    HDEVINFO set = Open(GUID_iDuvAvo);
    SP_DEVICE_INTERFACE_DATA data = Interface(set, GUID_iDuvAvo, 0);
    const std::string path = qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 3});

    DWORD required = 0;
    ASSERT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &required, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The size covers the part before DevicePath, the path and its NUL. The path has 53
    // characters: 15 up to and including the second "#", then 38 for the GUID in braces. That
    // makes 54 bytes after the offset.
    EXPECT_EQ(required, offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + path.size() + 1);

    // Larger than needed, so the cases can vary the stated size while the memory behind it stays
    // sufficient.
    std::vector<std::byte> storage(required + 16);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage.data());
    struct Case {
        const char* name;
        DWORD cbSize;
        DWORD size;
        DWORD error;
    };
    // The first two cases differ by cause: a wrong cbSize is an invalid buffer even when there is
    // room, and a right one with a byte too few is merely insufficient. A buffer that cannot hold
    // even the fixed part counts as invalid again.
    const Case cases[] = {
        {"cbSize of the allocation", required, required, ERROR_INVALID_USER_BUFFER},
        {"buffer one byte short", sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A), required - 1, ERROR_INSUFFICIENT_BUFFER},
        {"buffer below the fixed part", sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A), 4, ERROR_INVALID_USER_BUFFER},
    };
    for (const Case& c : cases) {
        // Set again in each round, because every case needs its own value in the shared buffer.
        detail->cbSize = c.cbSize;
        EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, c.size, nullptr, nullptr)) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }

    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, required, nullptr, &info));
    EXPECT_EQ(std::string(detail->DevicePath), path);
    // DevInst carries the instance number the device was served under.
    EXPECT_EQ(info.DevInst, 3u);

    // The wide form reports its own size and the same path.
    ASSERT_FALSE(SetupDiGetDeviceInterfaceDetail(set, &data, nullptr, 0, &required, nullptr));
    // Only the characters double in size: the same 53 characters and the NUL take 108 bytes after
    // the offset.
    EXPECT_EQ(required, offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + 2 * (path.size() + 1));
    std::vector<std::byte> wide(required);
    auto* wideDetail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(wide.data());
    wideDetail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    ASSERT_TRUE(SetupDiGetDeviceInterfaceDetail(set, &data, wideDetail, required, nullptr, nullptr));
    // Widening one char at a time is enough because the path is plain ASCII.
    EXPECT_EQ(std::u16string(wideDetail->DevicePath), std::u16string(path.begin(), path.end()));
}

TEST_F(SetupApiTest, HardwareIdGrowsWithTheBufferAndClearsTheLastError) {
    // 30 characters, far more than the 8-byte buffer tried first.
    const std::string id = "USB\\VID_0B7B&PID_780A&REV_0100";
    FakeDevice device(GUID_DuvAvo, 0, id);
    HDEVINFO set = Open(GUID_DuvAvo);
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &info));

    BYTE small[8] = {};
    DWORD type = 0;
    DWORD required = 0;
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_HARDWAREID, &type, small, sizeof small, &required));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // 30 + 2 = 32 bytes. FakeDevice ends its id file with a newline, which must not be counted or
    // returned.
    EXPECT_EQ(required, id.size() + 2);  // a multi-string: the id, its NUL and the closing NUL

    std::vector<BYTE> buffer(required);
    ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_HARDWAREID, &type, buffer.data(), required,
                                                  nullptr));
    // The failed call above left ERROR_INSUFFICIENT_BUFFER behind, so this shows that a success
    // resets the error.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(type, 7u);
    // Compares the full buffer, since a comparison as a C string would stop at the first NUL and
    // miss the closing one.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), buffer.size()), id + '\0' + '\0');

    // Same set, device and buffer as the successful call; only the property differs, so it alone
    // causes the error.
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_DEVICEDESC, &type, buffer.data(), required,
                                                   nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 1, &info));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
}

TEST_F(SetupApiTest, RefusesWhatItDoesNotServe) {
    // Both flags are needed along with a class: this call lacks DIGCF_DEVICEINTERFACE, and the
    // null class below is refused as well.
    EXPECT_EQ(SetupDiGetClassDevs(&GUID_iDuvAvo, nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SetupDiGetClassDevs(nullptr, nullptr, nullptr, DIGCF_DEVICEINTERFACE), INVALID_HANDLE_VALUE);

    // Opened without the fixture's helper, because this test destroys the set itself and TearDown
    // would do so again.
    HDEVINFO set = SetupDiGetClassDevs(&GUID_iDuvAvo, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data + 1;
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_iDuvAvo, 0, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    // The first destroy ended the handle, so a second one must report it as invalid and not free
    // anything twice.
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // With the size put right, the destroyed set is the only reason left for the failure.
    data.cbSize = sizeof data;
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_iDuvAvo, 0, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(DevicePathTest, AcceptsOnlyTheFormItHandsOut) {
    const std::string path = qm::usb::DeviceInterfacePath({GUID_DuvAvo, 42});
    // The canonical form pads the instance to four digits and writes the GUID in upper case.
    EXPECT_EQ(path, "\\\\?\\qmusb#0042#{6850537E-9503-42CE-96DD-47049E09BA40}");
    // Parsing is a little wider than printing: it also takes the "\\.\" prefix and ignores case in
    // the name and the GUID.
    auto parsed = qm::usb::ParseDeviceInterfacePath("\\\\.\\QMUSB#0042#{6850537e-9503-42ce-96dd-47049e09ba40}");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->interfaceClass, GUID_DuvAvo);
    EXPECT_EQ(parsed->instance, 42);
    // The entries break, in order: the digit count, a decimal digit, the end of the text, the
    // GUID, a separator, the name and the prefix; the last is empty. Class and instance select
    // files in the device folder, so text in braces that is not a GUID must never get through.
    const char* rejected[] = {
        "\\\\?\\qmusb#042#{6850537E-9503-42CE-96DD-47049E09BA40}",
        "\\\\?\\qmusb#00a2#{6850537E-9503-42CE-96DD-47049E09BA40}",
        "\\\\?\\qmusb#0042#{6850537E-9503-42CE-96DD-47049E09BA40}x",
        "\\\\?\\qmusb#0042#{../../../../../../etc/passwd.sock.....}",
        "\\\\?\\qmusb#0042/{6850537E-9503-42CE-96DD-47049E09BA40}",
        "\\\\?\\other#0042#{6850537E-9503-42CE-96DD-47049E09BA40}",
        "C:\\qmusb#0042#{6850537E-9503-42CE-96DD-47049E09BA40}",
        "",
    };
    for (const char* text : rejected) EXPECT_FALSE(qm::usb::ParseDeviceInterfacePath(text)) << text;
}

}  // namespace
