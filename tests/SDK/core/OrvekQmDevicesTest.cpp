/*
 * Runs the SDK's device list through its COM interface against emulated USB devices. A test plugs
 * devices into the emulator, creates the list, and then checks the count, the slot of each device
 * and the text written to the device log. Later changes, such as a new device or an unplugged one,
 * reach the list through Refresh. The fixture owns one reference to the list and gives it up in
 * TearDown, while the emulator still exists.
 */
#include "SDK/core/OrvekQmDevices.h"

#include <gtest/gtest.h>

#include <string>

#include "SDK/core/DeviceLog.h"
#include "SDK/core/SdkFolders.h"
#include "SDK/core/UsbPort.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/FileOperations.h"
#include "platform/base/Paths.h"
#include "platform/ui/QuiescencePump.h"
#include "tests/SDK/core/EngineTestHost.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"

namespace {

using qm::emulator::EmulatedDevice;
using qm::emulator::EmulatedDeviceConfig;
using qm::test::TestBstr;

using List = CQelSingletonObject<COrvekQmDevices>;

class DeviceListTest : public testing::Test {
protected:
    // The log names are initialised before DeviceLogFileName is used to delete the log. A failed
    // ASSERT here skips the test body, but TearDown still runs and then finds a null list.
    void SetUp() override {
        ResetUsbPortState();
        InitSdkLogFileNames();
        DeleteFileA(DeviceLogFileName().c_str());
        ASSERT_TRUE(qm::emulator::PlaceModelDataTablesOfEveryType());
    }
    void TearDown() override {
        // The list is null when Create was not reached or when the test released it itself.
        if (list) list->Release();
        ResetUsbPortState();
    }

    // The emulator owns the device and the caller gets a reference for scripting or unplugging it.
    // One test unplugs, adds another device and then plugs the first in again, so earlier
    // references have to survive later calls.
    EmulatedDevice& Add(uint16_t productId, int instance, const char* interfaceClass) {
        EmulatedDeviceConfig config = EmulatedDeviceConfig::ForProductId(productId, instance);
        config.interfaceClass = interfaceClass;
        return emulator.AddDevice(config);
    }
    void Create() {
        ASSERT_EQ(CComCreator<List>::CreateInstance(nullptr, IID_IOrvekQmDevices, reinterpret_cast<void**>(&list)),
                  S_OK);
    }
    // The count starts at -1, so a call that fails without writing cannot pass for an empty list.
    LONG Count() {
        LONG count = -1;
        EXPECT_EQ(list->get_Count(&count), S_OK);
        return count;
    }
    // A property of the device at `index`, through the list's Item.
    template <class Get>
    LONG ItemValue(LONG index, Get get) {
        // get_Item hands out a reference that is released once the value is read. With no device
        // the result is -1.
        IOrvekQmDevice* device = nullptr;
        EXPECT_EQ(list->get_Item(index, &device), S_OK);
        LONG value = -1;
        if (device) {
            (device->*get)(&value);
            device->Release();
        }
        return value;
    }
    std::string ItemAddress(LONG index) {
        IOrvekQmDevice* device = nullptr;
        EXPECT_EQ(list->get_Item(index, &device), S_OK);
        TestBstr address;
        if (device) {
            EXPECT_EQ(device->get_Address(address.out()), S_OK);
            device->Release();
        }
        return address.str();
    }
    // Both files: a first port open reads the data files and may move the log.
    std::string LogText() {
        std::string rotated;
        std::string text;
        // The two texts are joined so that a search succeeds whichever file holds the line.
        qm::ReadWholeFile(*qm::HostPath(RotatedDeviceLogFileName()), rotated);
        qm::ReadWholeFile(*qm::HostPath(DeviceLogFileName()), text);
        return rotated + text;
    }

    qm::emulator::Emulator emulator;
    IOrvekQmDevices* list = nullptr;
};

TEST_F(DeviceListTest, WithoutUsbDevicesOnlyTheSimulatorIsListed) {
    Create();
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(ItemValue(0, &IOrvekQmDevice::get_IsSimulation), 1);
    EXPECT_EQ(ItemValue(0, &IOrvekQmDevice::get_Index), 0);
    // Non-null garbage that is never dereferenced, as each get_Item call given this variable is
    // expected to fail.
    IOrvekQmDevice* device = reinterpret_cast<IOrvekQmDevice*>(0x1);
    // With only slot 0 listed, -1 lies below the range, 1 is the first index past the end and 101
    // is far beyond it.
    for (LONG index : {-1, 1, 101}) EXPECT_EQ(list->get_Item(index, &device), E_FAIL) << index;
    EXPECT_EQ(list->get_Item(0, nullptr), E_POINTER);
    EXPECT_EQ(list->get_Count(nullptr), E_POINTER);
    std::string log = LogText();
    EXPECT_NE(log.find("Start Orvek QM SDK x86 version is "), std::string::npos);
    EXPECT_NE(log.find("Device=0, DeviceType=1, DeviceName=Simulator, Available=1"), std::string::npos);
    // Each interface class logs its own device count; the simulator is in neither, so both are 0
    // although the list holds one entry.
    EXPECT_NE(log.find("GetDeviceCount(iDuvAvo):0"), std::string::npos);
    EXPECT_NE(log.find("GetDeviceCount(DuvAvo):0"), std::string::npos);
}

TEST_F(DeviceListTest, BothClassesAreEnumeratedAndUnacceptedProductsSkipped) {
    Add(0x1234, 0, qm::emulator::kDefaultInterfaceClass);
    // The address is the part of the scripted reply after the colon. The 0x7803 device below has
    // no such script and shows "DA-DA".
    Add(0x7801, 1, qm::emulator::kDefaultInterfaceClass).ScriptCommand(
        "rNMR*", qm::emulator::Exchange::Reply({"aNMR1:QM720KR"}));
    Add(0x7803, 0, qm::emulator::kAlternativeInterfaceClass);
    Create();
    // The simulator plus the two accepted products; 0x1234 takes no slot.
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(ItemValue(1, &IOrvekQmDevice::get_Index), 1);
    EXPECT_EQ(ItemValue(1, &IOrvekQmDevice::get_IsSimulation), 0);
    EXPECT_EQ(ItemValue(1, &IOrvekQmDevice::get_IsAvailable), 1);
    EXPECT_EQ(ItemValue(1, &IOrvekQmDevice::get_DeviceIndex), 1);  // the device's own index value
    EXPECT_EQ(ItemValue(2, &IOrvekQmDevice::get_DeviceIndex), 0);
    EXPECT_EQ(ItemAddress(1), "QM720KR");
    EXPECT_EQ(ItemAddress(2), "DA-DA");
    // Create built exactly this List type, so the interface pointer can be cast down to it and
    // then up to the class, which gives access to members outside the COM interface.
    auto* devices = static_cast<COrvekQmDevices*>(static_cast<List*>(list));
    EXPECT_EQ(devices->Device(2).ClassSelector(), 1);
    EXPECT_NE(devices->Device(1).DevicePath(), devices->Device(2).DevicePath());
    std::string log = LogText();
    // The count is taken before the product check: 0x1234 and 0x7801 make 2, although only one of
    // them is listed.
    EXPECT_NE(log.find("GetDeviceCount(iDuvAvo):2"), std::string::npos);
    // The number in the log is not the slot. Slot 1 has device index 1 and is logged as Device=2;
    // slot 2 has device index 0 and is logged as Device=1.
    EXPECT_NE(log.find("Device=2, DeviceType=1, ProductID=0x7801, DeviceName=" + devices->Device(1).DevicePath() +
                       ", Available=1"),
              std::string::npos);
    EXPECT_NE(log.find("Device=1, DeviceType=3, ProductID=0x7803"), std::string::npos);
    EXPECT_EQ(log.find("ProductID=0x1234"), std::string::npos);
}

TEST_F(DeviceListTest, ADeviceKeepsItsSlotAcrossRefreshesAndUnplugging) {
    EmulatedDevice& first = Add(0x7801, 0, qm::emulator::kDefaultInterfaceClass);
    Create();
    ASSERT_EQ(Count(), 2);
    auto* devices = static_cast<COrvekQmDevices*>(static_cast<List*>(list));
    const std::string path = devices->Device(1).DevicePath();

    // Nothing has changed, so the known path must be matched to its slot and not added again.
    EXPECT_EQ(list->Refresh(), S_OK);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(devices->Device(1).DevicePath(), path);

    // Unplugging does not shrink the list: the slot stays, marked unavailable, so indexes that
    // clients hold keep their meaning.
    first.Unplug();
    EXPECT_EQ(list->Refresh(), S_OK);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(ItemValue(1, &IOrvekQmDevice::get_IsAvailable), 0);
    EXPECT_EQ(ItemAddress(1), "Not Connected.");

    // A device that was not there before takes the next slot; the old one comes back to its own.
    Add(0x7803, 0, qm::emulator::kAlternativeInterfaceClass);
    first.Plug();
    EXPECT_EQ(list->Refresh(), S_OK);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(devices->Device(1).DevicePath(), path);
    EXPECT_EQ(ItemValue(1, &IOrvekQmDevice::get_IsAvailable), 1);
    EXPECT_EQ(devices->Device(2).ClassSelector(), 1);
    // An unknown path yields the current count, 3, which is the slot a new device would take.
    EXPECT_EQ(devices->FindSlot("no such path"), 3);
}

TEST_F(DeviceListTest, ANewDeviceIsLeftOutWhenEverySlotIsTaken) {
    Create();
    auto* devices = static_cast<COrvekQmDevices*>(static_cast<List*>(list));
    // Raising the count fills the list without emulating a device for each slot.
    devices->SetCount(kDeviceSlotCount);  // as after a hundred devices
    Add(0x7801, 0, qm::emulator::kDefaultInterfaceClass);
    EXPECT_EQ(list->Refresh(), S_OK);
    EXPECT_EQ(Count(), kDeviceSlotCount);
    // The last slot still reads -1, so the new device did not overwrite it.
    EXPECT_EQ(ItemValue(kDeviceSlotCount - 1, &IOrvekQmDevice::get_DeviceIndex), -1);
    EXPECT_NE(LogText().find("no free slot"), std::string::npos);
}

TEST_F(DeviceListTest, TheEnumeratorWalksTheListedSlots) {
    Add(0x7801, 0, qm::emulator::kDefaultInterfaceClass);
    Create();
    IUnknown* unknown = nullptr;
    ASSERT_EQ(list->get__NewEnum(&unknown), S_OK);
    IEnumVARIANT* items = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)), S_OK);
    unknown->Release();
    VARIANT item[3];
    ULONG fetched = 0;
    // Asking for three when two are listed gives S_FALSE with fetched set to 2; only those two
    // variants are filled and may be read or cleared.
    EXPECT_EQ(items->Next(3, item, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    for (ULONG i = 0; i < fetched; ++i) {
        IOrvekQmDevice* device = nullptr;
        // QueryInterface adds a reference of its own, so both the Release and the VariantClear
        // below are needed.
        ASSERT_EQ(item[i].pdispVal->QueryInterface(IID_IOrvekQmDevice, reinterpret_cast<void**>(&device)), S_OK);
        LONG index = -1;
        device->get_Index(&index);
        EXPECT_EQ(index, LONG(i));
        device->Release();
        VariantClear(&item[i]);
    }
    items->Release();
}

TEST_F(DeviceListTest, ConnectedDevicesAreClosedWhenTheListGoes) {
    EmulatedDevice& device = Add(0x7801, 0, qm::emulator::kDefaultInterfaceClass);
    Create();
    IOrvekQmDevice* one = nullptr;
    ASSERT_EQ(list->get_Item(1, &one), S_OK);
    ASSERT_EQ(one->Connect(), S_OK);
    one->Release();
    // Releasing the client's reference does not disconnect; the connection stays open while the
    // list lives.
    EXPECT_EQ(device.OpenConnections(), 1u);
    list->Release();
    // Cleared so that TearDown does not release the list a second time.
    list = nullptr;
    // The test waits up to 20 seconds for the count to reach 0 and does not require it at the
    // moment Release returns.
    EXPECT_TRUE(device.WaitForOpenConnections(0, std::chrono::milliseconds(20000)));
    EXPECT_TRUE(qm::ui::PumpUntilQuiescent());
}

}  // namespace
