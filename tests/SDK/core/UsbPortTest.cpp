/*
 * Drives the USB port functions against emulated devices and checks their results, traces and
 * stored state. Most tests add a device, choose an interface class, open an instance into a slot,
 * and then poll that slot while the emulator changes the status block. The chosen class decides
 * whether a poll reads synchronously or waits, overlapped, for a change. Handles, stored blocks
 * and the driver version outlive a single call, so the fixture resets the port's state before and
 * after each of its tests.
 */
#include "SDK/core/UsbPort.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Errors.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/usb/DeviceIo.h"
#include "platform/usb/DevicePath.h"
#include "platform/usb/DriverControlCodes.h"
#include "platform/usb/DriverInterfaceClasses.h"
#include "platform/usb/LocalSocketAddress.h"
#include "tests/emulator/Emulator.h"
#include "tests/platform/usb/TestThread.h"

namespace {

using qm::emulator::DriverVersionBytes;
using qm::emulator::EmulatedDevice;
using qm::emulator::EmulatedDeviceConfig;
using qm::emulator::StatusBlock;
using qm::emulator::StatusReadOutcome;
using qm::test::TestThread;

// Limit for waits on the emulator, not a fixed pause. It is generous so that a slow machine does
// not fail a test that would pass.
constexpr std::chrono::milliseconds kWait{20000};

// All bytes are equal, so two blocks with different fills differ at every offset and a partial
// copy shows up in a comparison.
StatusBlock Block(uint8_t fill) {
    StatusBlock block;
    block.fill(fill);
    return block;
}

// The length is passed explicitly because a status block may hold zero bytes, which would end a C
// string early. A BYTE array decays to a pointer here, so with the default size the buffer must
// hold at least kStatusBlockSize bytes.
std::string Text(const BYTE* bytes, size_t size = kStatusBlockSize) {
    return std::string(reinterpret_cast<const char*>(bytes), size);
}
std::string Text(const StatusBlock& block) { return Text(block.data(), block.size()); }

// The default version bytes are ones that GetDriverVersion reports as 3, so a device on the
// alternative class gets separate status and command handles unless a test passes an older
// version. With nullopt the version query fails.
EmulatedDeviceConfig Config(const GUID& interfaceClass, int instance, uint16_t productId,
                            std::optional<DriverVersionBytes> version = DriverVersionBytes{0x03, 0x00, 0x01, 0x03}) {
    EmulatedDeviceConfig config = EmulatedDeviceConfig::ForProductId(productId, instance);
    config.interfaceClass = qm::usb::GuidText(interfaceClass);
    config.driverVersion = version;
    return config;
}

// An instance that enumerates (its socket file exists) but accepts no connection.
void PresentUnservedInstance(const GUID& interfaceClass, int instance) {
    std::filesystem::create_directories(qm::usb::DeviceClassFolder(interfaceClass));
    // The hardware id text is where the product id comes from, so this instance counts as a 0x7802
    // even though nobody answers for it.
    std::ofstream(qm::usb::DeviceHardwareIdPath(interfaceClass, instance)) << "USB\\VID_0B7B&PID_7802\n";
    qm::usb::LocalSocketAddress address(qm::usb::DeviceSocketPath(interfaceClass, instance));
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket file. There is no listen, and close leaves the file in place, so
    // the instance is found by enumeration but a connection to it is refused.
    ASSERT_EQ(bind(fd, address.Address(), address.Length()), 0);
    close(fd);
}

class UsbPortTest : public testing::Test {
protected:
    void SetUp() override { ResetUsbPortState(); }
    // Runs before the members are destroyed, so handles are closed while the emulated devices
    // still exist. The overlap events are removed for each slot too, since a leftover event would
    // let a later test poll a slot it never prepared.
    void TearDown() override {
        for (int slot = 0; slot < kUsbSlotCount; ++slot) {
            CloseDeviceHandles(slot);
            ResetOverlapEvent(slot, 0);
        }
        ResetUsbPortState();
    }

    EmulatedDevice& Add(EmulatedDeviceConfig config) { return m_emulator.AddDevice(std::move(config)); }

    // Opens the instance and registers it in `slot` as the device object does.
    HANDLE OpenIntoSlot(int instance, int slot, HANDLE* status) {
        // The caller must set *status to INVALID_HANDLE_VALUE first: a port that shares one handle
        // leaves it untouched, and that value is what makes the command handle get registered for
        // both roles. The overlap event is created as well because a poll of a slot without one
        // returns 1. A failed open is only an EXPECT, as ASSERT cannot be used in a function that
        // returns a value.
        HANDLE command = OpenDeviceHandle(instance, status);
        EXPECT_NE(command, nullptr);
        RegisterDeviceHandles(slot, command, IsValidHandle(*status) ? *status : command);
        ResetOverlapEvent(slot, 1);
        return command;
    }
    static bool IsValidHandle(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

    // An overlapped poll blocks until the block changes, so it needs its own thread. The
    // destructor of a future from std::async waits for that thread, so a test must make the poll
    // end before the future goes out of scope.
    static std::future<int> PollAsync(int slot) {
        return std::async(std::launch::async, [slot] { return StatusFromDeviceEx(slot); });
    }
    // Call this between starting a poll and changing the device, so that the change meets a read
    // already waiting rather than one still to be issued.
    static bool WaitPending(EmulatedDevice& device, size_t count) {
        return device.WaitForPendingStatusReads(count, kWait);
    }

    qm::emulator::Emulator m_emulator;
    qm::debugout::Capture m_trace;
};

TEST(UsbPortTextTest, AcceptsTheSevenProductIdsOnly) {
    for (int id : {0x7801, 0x7802, 0x7803, 0x7808, 0x7809, 0x780A, 0x780B}) EXPECT_EQ(IsSupportedProductId(id), id);
    // 0x17801 has the low 16 bits of an accepted id, so it would slip through if the value were
    // cut to 16 bits before the comparison.
    for (int id : {0, 0x7800, 0x7804, 0x7807, 0x780C, 0x17801, -1}) EXPECT_EQ(IsSupportedProductId(id), 0) << id;
}

TEST(UsbPortTextTest, TransferErrorTextsAreTheDeviceLogsOwn) {
    // The texts are compared letter for letter, spelling and case included, so the port must keep
    // them as they stand. ERROR_SUCCESS gets the same text as an unlisted error.
    const std::pair<DWORD, const char*> cases[] = {
        {ERROR_CRC, "Failed : USB Transfer"},
        {ERROR_INVALID_PARAMETER, "Failed : Invalid Size"},
        {ERROR_INSUFFICIENT_BUFFER, "failed : Memory Size Small"},
        {ERROR_PIPE_BUSY, "Failed : PIPE Busy"},
        {ERROR_NO_SYSTEM_RESOURCES, "falied : Memory allocate error"},
        {ERROR_ACCESS_DENIED, "Failed : Unknown"},
        {ERROR_SUCCESS, "Failed : Unknown"},
    };
    for (auto [error, text] : cases) {
        char buffer[64];
        // With no zero byte in the buffer beforehand, the comparison holds only if the function
        // writes the terminator itself.
        std::memset(buffer, 'x', sizeof buffer);
        // The function takes the error from the thread's last-error value, so no call that might
        // change it may come in between.
        SetLastError(error);
        GetTransferErrorText(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, text) << error;
    }
    char small[8];
    std::memset(small, 'x', sizeof small);
    SetLastError(ERROR_CRC);
    // A size of 7 leaves room for six characters and the terminator, so the text is cut to
    // "Failed" and the eighth byte keeps its 'x'.
    GetTransferErrorText(small, 7);
    EXPECT_STREQ(small, "Failed");
    EXPECT_EQ(small[7], 'x');
    // Only has to return without touching the null buffer.
    GetTransferErrorText(nullptr, 10);
}

TEST_F(UsbPortTest, EnumeratesTheCurrentClassAndReadsAcceptedProductIds) {
    auto lowerCase = Config(GUID_iDuvAvo, 2, 0x780B);
    // The id must be recognised in lower case and with a revision suffix after the product id.
    lowerCase.hardwareId = "usb\\vid_0b7b&pid_780b&rev_0001";
    Add(Config(GUID_iDuvAvo, 0, 0x7801));
    Add(Config(GUID_iDuvAvo, 1, 0x7804));
    Add(lowerCase);
    Add(Config(GUID_DuvAvo, 0, 0x7803));

    // The device with the unaccepted id 0x7804 still counts and keeps its index. Only its product
    // id reads as 0, the same answer as for index 3, which is past the end.
    EXPECT_EQ(GetDeviceCount(), 3);
    EXPECT_EQ(GetProductId(0), 0x7801);
    EXPECT_EQ(GetProductId(1), 0);
    EXPECT_EQ(GetProductId(2), 0x780B);
    EXPECT_EQ(GetProductId(3), 0);

    char path[1024];
    ASSERT_EQ(GetDevicePath(2, path, sizeof path), 1);
    EXPECT_EQ(std::string(path), qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 2}));
    char tight[16];
    std::memset(tight, 'x', sizeof tight);
    // A path that does not fit is not cut short: the call returns 0 and the whole buffer is
    // zeroed, not just its first byte.
    EXPECT_EQ(GetDevicePath(2, tight, sizeof tight), 0);
    EXPECT_EQ(std::string(tight, sizeof tight), std::string(sizeof tight, '\0'));
    EXPECT_EQ(GetDevicePath(2, nullptr, 1024), 0);
    EXPECT_EQ(GetDevicePath(9, path, sizeof path), 0);

    // Indexes start again at 0 within the selected class, so index 0 now means the 0x7803 device.
    SelectInterfaceGuid(1);
    EXPECT_EQ(GetDeviceCount(), 1);
    EXPECT_EQ(GetProductId(0), 0x7803);
    SelectInterfaceGuid(7);  // anything but 1 is the default class
    EXPECT_EQ(GetDeviceCount(), 3);
}

TEST_F(UsbPortTest, AnUnacceptedProductIdIsNeverOpened) {
    EmulatedDevice& rejected = Add(Config(GUID_iDuvAvo, 0, 0x7804));
    HANDLE status = INVALID_HANDLE_VALUE;
    EXPECT_EQ(OpenDeviceHandle(0, &status), nullptr);
    EXPECT_EQ(status, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetOpenedProductId(0), 0);
    EXPECT_EQ(m_trace.Joined(), "### OrvekQM::OpenDeviceHandle : No support product ID for this GUID instance=0\n");

    // Had the port connected, our probe would not be the device's first connection.
    HANDLE probe = qm::usb::OpenDevice(qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 0}), false);
    ASSERT_NE(probe, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(WriteToDevice(probe, "rWHO"));
    // The probe's command proves that the device was reachable, and its connection number 1 proves
    // that nothing had connected earlier.
    ASSERT_EQ(rejected.Commands().size(), 1u);
    EXPECT_EQ(rejected.Commands()[0].connection, 1u);
    CloseHandle(probe);
}

TEST_F(UsbPortTest, DefaultClassUsesOneSynchronousHandleForCommandsAndStatus) {
    auto config = Config(GUID_iDuvAvo, 0, 0x7802);
    config.driverVersion = std::nullopt;  // the default class never asks
    EmulatedDevice& device = Add(config);
    HANDLE status = INVALID_HANDLE_VALUE;
    HANDLE command = OpenIntoSlot(0, 1, &status);
    EXPECT_EQ(status, INVALID_HANDLE_VALUE);  // left untouched
    EXPECT_EQ(GetOpenedProductId(0), 0x7802);
    EXPECT_EQ(m_trace.Joined(), "### OrvekQM::OpenDeviceHandle : Symbolic link is " +
                                    qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 0}) + "\n");

    EXPECT_TRUE(WriteToDevice(command, "rWHO"));
    char line[120];
    EXPECT_TRUE(ReadFromDevice(command, line, sizeof line));
    EXPECT_EQ(std::string(line).substr(0, 4), "aWHO");
    EXPECT_EQ(device.CommandTexts(), std::vector<std::string>{"rWHO"});
    BYTE info[8] = {};
    EXPECT_TRUE(ReadDeviceInfo(command, info, sizeof info));
    // The product id sits in bytes 4 and 5, low byte first: 0x02 | 0x78 << 8 gives 0x7802.
    EXPECT_EQ(info[4] | info[5] << 8, 0x7802);
    device.SetDeviceValue(42);
    LONG value = -1;
    EXPECT_EQ(ReadDeviceValue(command, &value), 1);
    EXPECT_EQ(value, 42);

    // The poll reads synchronously on the one handle (an unchanged block
    // comes back at once) and reports changes only.
    device.SetStatusBlock(Block(0x21));
    // A poll gives 0 when the block differs from the stored one, which it then replaces, and -1
    // when it is the same.
    EXPECT_EQ(StatusFromDeviceEx(1), 0);
    EXPECT_EQ(StatusFromDeviceEx(1), -1);
    // One changed byte is enough for the poll to report a change.
    device.SetStatusByte(56, 0x7F);
    EXPECT_EQ(StatusFromDeviceEx(1), 0);
    EXPECT_EQ(device.OpenConnections(), 1u);

    // ReadStatusBlock reads the device itself, not the copy the poll stored.
    device.SetStatusBlock(Block(0x23));
    BYTE block[64] = {};
    EXPECT_TRUE(ReadStatusBlock(1, block, sizeof block));
    EXPECT_EQ(Text(block), Text(Block(0x23)));
}

TEST_F(UsbPortTest, StatusPollResultsOnTheSynchronousHandle) {
    EmulatedDevice& device = Add(Config(GUID_iDuvAvo, 0, 0x7801));
    HANDLE status = INVALID_HANDLE_VALUE;
    OpenIntoSlot(0, 1, &status);
    device.SetStatusBlock(Block(0x10));
    // Stores the 0x10 block, so that a later successful read of the same contents gives -1.
    ASSERT_EQ(StatusFromDeviceEx(1), 0);
    struct Case {
        StatusReadOutcome outcome;
        int result;
        const char* trace;
    };
    // A read of zero bytes and ERROR_NOT_READY count as no change. Errors 1 and 6 mean a closed
    // handle and give 2, while other failures such as ERROR_CRC give 3. Only the results 2 and 3
    // leave a trace.
    const Case cases[] = {
        {StatusReadOutcome::ZeroBytes(), -1, ""},
        {StatusReadOutcome::Fail(ERROR_NOT_READY), -1, ""},
        {StatusReadOutcome::Fail(ERROR_INVALID_HANDLE), 2, "### StatusFromDeviceEx : handle is closed\n"},
        {StatusReadOutcome::Fail(ERROR_INVALID_FUNCTION), 2, "### StatusFromDeviceEx : handle is closed\n"},
        {StatusReadOutcome::Fail(ERROR_CRC), 3, "### StatusFromDeviceEx : other error\n"},
        {StatusReadOutcome::Fail(ERROR_GEN_FAILURE), 3, "### StatusFromDeviceEx : other error\n"},
    };
    for (const Case& c : cases) {
        // Each script holds a single outcome, which the next poll uses up.
        device.ScriptStatusReads({c.outcome});
        m_trace.Clear();
        EXPECT_EQ(StatusFromDeviceEx(1), c.result) << c.trace;
        EXPECT_EQ(m_trace.Joined(), c.trace);
    }
    // None of them touched the stored block.
    EXPECT_EQ(StatusFromDeviceEx(1), -1);
}

TEST_F(UsbPortTest, AlternativeClassWithVersion3DriverGetsAStatusHandleAndACommandHandle) {
    EmulatedDevice& device = Add(Config(GUID_DuvAvo, 0, 0x7808, DriverVersionBytes{0x03, 0x00, 0x02, 0x00}));
    SelectInterfaceGuid(1);
    HANDLE status = INVALID_HANDLE_VALUE;
    HANDLE command = OpenIntoSlot(0, 4, &status);
    ASSERT_TRUE(IsValidHandle(status));
    EXPECT_NE(status, command);
    EXPECT_EQ(GetDriverVersion(command), 3);
    EXPECT_TRUE(device.WaitForOpenConnections(2, kWait));

    // The first read completes at once; then the overlapped poll waits for a change.
    device.SetStatusBlock(Block(0x31));
    EXPECT_EQ(StatusFromDeviceEx(4), 0);
    auto poll = PollAsync(4);
    ASSERT_TRUE(WaitPending(device, 1));
    // Commands go on the other handle meanwhile.
    EXPECT_TRUE(WriteToDevice(command, "rWHO"));
    char line[120];
    EXPECT_TRUE(ReadFromDevice(command, line, sizeof line));
    EXPECT_EQ(std::string(line).substr(0, 4), "aWHO");
    device.SetStatusByte(5, 3);
    EXPECT_EQ(poll.get(), 0);

    // A block offered again with the same contents is no change.
    poll = PollAsync(4);
    ASSERT_TRUE(WaitPending(device, 1));
    device.RepeatStatusBlock();
    EXPECT_EQ(poll.get(), -1);

    // ReadStatusBlock hands out the stored copy, not the device's current block.
    StatusBlock stored = device.GetStatusBlock();
    // No poll is running, so the port does not pick up this block. The stored copy is still 0x31
    // throughout, except for byte 5, which is 3.
    device.SetStatusBlock(Block(0x99));
    BYTE block[64] = {};
    EXPECT_TRUE(ReadStatusBlock(4, block, sizeof block));
    EXPECT_EQ(Text(block), Text(stored));
}

TEST_F(UsbPortTest, AlternativeClassWithAnOlderDriverSharesOneOverlappedHandle) {
    EmulatedDevice& device = Add(Config(GUID_DuvAvo, 0, 0x7809, DriverVersionBytes{0x02, 0xFF, 0x00, 0x00}));
    SelectInterfaceGuid(1);
    HANDLE status = INVALID_HANDLE_VALUE;
    HANDLE command = OpenIntoSlot(0, 2, &status);
    EXPECT_EQ(status, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetDriverVersion(command), 2);

    device.SetStatusBlock(Block(0x40));
    EXPECT_EQ(StatusFromDeviceEx(2), 0);
    // A command exchange on the shared handle while its status read is pending.
    auto poll = PollAsync(2);
    ASSERT_TRUE(WaitPending(device, 1));
    // The exchange must neither complete nor cancel the pending status read, which goes on waiting
    // until the block changes to 0x41.
    EXPECT_TRUE(WriteToDevice(command, "rWHO"));
    char line[120];
    EXPECT_TRUE(ReadFromDevice(command, line, sizeof line));
    EXPECT_EQ(std::string(line).substr(0, 4), "aWHO");
    device.SetStatusBlock(Block(0x41));
    EXPECT_EQ(poll.get(), 0);
    EXPECT_EQ(device.OpenConnections(), 1u);

    // The shared handle makes no difference here: on the alternative class the stored copy is
    // handed out, so the result is the polled 0x41 and not 0x42.
    device.SetStatusBlock(Block(0x42));
    BYTE block[64] = {};
    EXPECT_TRUE(ReadStatusBlock(2, block, sizeof block));
    EXPECT_EQ(Text(block), Text(Block(0x41)));
}

TEST_F(UsbPortTest, DriverVersionIsATextComparison) {
    struct Case {
        std::optional<DriverVersionBytes> bytes;  // nullopt: the query fails
        int version;
    };
    // Neighbouring values pin both boundaries: 03 00 01 03 gives 3 but 03 00 01 02 gives 2, and 02
    // 00 01 00 gives 2 but 02 00 00 FF gives 1. A failed query gives 0.
    const Case cases[] = {
        {DriverVersionBytes{0x03, 0x00, 0x01, 0x03}, 3}, {DriverVersionBytes{0x03, 0x00, 0x02, 0x00}, 3},
        {DriverVersionBytes{0x03, 0x00, 0x01, 0x02}, 2}, {DriverVersionBytes{0x02, 0xFF, 0x00, 0x00}, 2},
        {DriverVersionBytes{0x02, 0x00, 0x01, 0x00}, 2}, {DriverVersionBytes{0x02, 0x00, 0x00, 0xFF}, 1},
        {DriverVersionBytes{0x01, 0x09, 0x09, 0x09}, 1}, {std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // A known version is kept for the process, so without this reset each case would get the
        // answer of the one before it.
        ResetUsbPortState();
        qm::emulator::Emulator emulator;
        EmulatedDevice& device = emulator.AddDevice(Config(GUID_iDuvAvo, 0, 0x7802, c.bytes));
        HANDLE handle = OpenDeviceHandle(0, nullptr);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(GetDriverVersion(handle), c.version) << c.version;
        // A known version stays for the process; a failed query is asked again.
        device.SetDriverVersion(DriverVersionBytes{0x03, 0x00, 0x01, 0x03});
        // The device now reports a version 3 driver. A case that first gave 2 must still give 2,
        // while the failed query, which gave 0, is repeated and gives 3.
        EXPECT_EQ(GetDriverVersion(handle), c.version ? c.version : 3);
        CloseHandle(handle);
    }
}

TEST_F(UsbPortTest, UnpluggingGivesGoneOnThePollAndFailedTransfers) {
    EmulatedDevice& device = Add(Config(GUID_iDuvAvo, 0, 0x7802));
    HANDLE status = INVALID_HANDLE_VALUE;
    HANDLE command = OpenIntoSlot(0, 1, &status);
    device.SetStatusBlock(Block(0x01));
    EXPECT_EQ(StatusFromDeviceEx(1), 0);
    device.Unplug();
    // Drops the trace left by opening, so that the exact comparison below sees only the poll's
    // line.
    m_trace.Clear();

    EXPECT_EQ(StatusFromDeviceEx(1), 2);
    EXPECT_EQ(m_trace.Joined(), "### StatusFromDeviceEx : handle is closed\n");
    EXPECT_FALSE(WriteToDevice(command, "rWHO"));
    char text[64];
    // Reads the error left by the failed write, so it has to come before the next transfer.
    GetTransferErrorText(text, sizeof text);
    EXPECT_STREQ(text, "Failed : Unknown");  // error 5 has no text of its own
    char line[120];
    EXPECT_FALSE(ReadFromDevice(command, line, sizeof line));
    // The buffer was never initialised, so a failed read must itself leave an empty string in it.
    EXPECT_STREQ(line, "");
    BYTE block[64];
    EXPECT_FALSE(ReadStatusBlock(1, block, sizeof block));
    EXPECT_EQ(GetDeviceCount(), 0);
    EXPECT_EQ(OpenDeviceHandle(0, nullptr), nullptr);
}

TEST_F(UsbPortTest, UnpluggingDuringAnOverlappedPollFailsTheTransfer) {
    EmulatedDevice& device = Add(Config(GUID_DuvAvo, 0, 0x7803));
    SelectInterfaceGuid(1);
    HANDLE status = INVALID_HANDLE_VALUE;
    OpenIntoSlot(0, 3, &status);
    device.SetStatusBlock(Block(0x30));
    EXPECT_EQ(StatusFromDeviceEx(3), 0);
    auto poll = PollAsync(3);
    ASSERT_TRUE(WaitPending(device, 1));
    device.Unplug();
    // The overlapped completion carries ERROR_CRC, which the poll counts as
    // "other error": only 1 to 6 mean a closed handle to it.
    EXPECT_EQ(poll.get(), 3);
    // Searched for rather than compared whole, because the trace still holds the line from opening
    // the device.
    EXPECT_NE(m_trace.Joined().find("### StatusFromDeviceEx : other error\n"), std::string::npos);

    DWORD bytes = 0;
    OVERLAPPED ov{};
    BYTE block[64];
    // An overlapped read that is merely pending also returns FALSE, so the error text below is
    // what shows that it failed with ERROR_CRC.
    EXPECT_FALSE(DeviceIoControl(status, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, &ov));
    char text[64];
    GetTransferErrorText(text, sizeof text);
    EXPECT_STREQ(text, "Failed : USB Transfer");
}

TEST_F(UsbPortTest, ClosingTheHandlesEndsAPendingPoll) {
    EmulatedDevice& device = Add(Config(GUID_DuvAvo, 0, 0x7803));
    SelectInterfaceGuid(1);
    HANDLE status = INVALID_HANDLE_VALUE;
    OpenIntoSlot(0, 5, &status);
    device.SetStatusBlock(Block(0x50));
    EXPECT_EQ(StatusFromDeviceEx(5), 0);
    TestThread poll([] { return static_cast<DWORD>(StatusFromDeviceEx(5)); });
    ASSERT_TRUE(WaitPending(device, 1));
    ASSERT_TRUE(qm::test::Settle());
    // Closing completes the waiting read with an abort error, which lies outside 1 to 6 and so
    // counts as "other error", result 3.
    CloseDeviceHandles(5);
    EXPECT_EQ(poll.Join(), 3u);  // ERROR_OPERATION_ABORTED
    // The slot's overlap event still exists, so the result 1 below comes from the invalid status
    // handle alone.
    RegisterDeviceHandles(5, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE);
    EXPECT_EQ(StatusFromDeviceEx(5), 1);
}

TEST_F(UsbPortTest, SlotsBuffersAndInstancesOutsideTheTablesAreHandled) {
    // 101 present instances that nobody serves fill the product-id table;
    // the served one enumerates as instance 101, past its end.
    for (int i = 0; i < kUsbSlotCount; ++i) PresentUnservedInstance(GUID_iDuvAvo, i);
    // The index is the position among the present instances, not the instance number: after
    // instances 0 to 100, instance 9000 is found at index 101.
    Add(Config(GUID_iDuvAvo, 9000, 0x7801));
    ASSERT_EQ(GetDeviceCount(), 102);
    HANDLE handle = OpenDeviceHandle(101, nullptr);
    ASSERT_NE(handle, nullptr);
    // The open succeeded, but index 101 has no entry in the table, so its product id cannot be
    // recalled. Index 100 has an entry that no open has filled yet.
    EXPECT_EQ(GetOpenedProductId(101), 0);
    EXPECT_EQ(GetOpenedProductId(100), 0);
    EXPECT_EQ(OpenDeviceHandle(-1, nullptr), nullptr);
    EXPECT_EQ(OpenDeviceHandle(102, nullptr), nullptr);
    EXPECT_EQ(GetOpenedProductId(-1), 0);
    EXPECT_EQ(OpenDeviceHandle(100, nullptr), nullptr);  // present, but its socket is not served
    // The product id is recorded even though connecting failed, so a nonzero value here does not
    // mean that the device is open.
    EXPECT_EQ(GetOpenedProductId(100), 0x7802);

    // Valid slots run from 0 to 100. These are the values just outside both ends and one far
    // beyond; each call must ignore the slot or report failure.
    for (int slot : {-1, 101, 1000}) {
        RegisterDeviceHandles(slot, handle, handle);
        ResetOverlapEvent(slot, 1);
        CloseDeviceHandles(slot);
        EXPECT_EQ(StatusFromDeviceEx(slot), 1) << slot;
        BYTE block[64];
        EXPECT_FALSE(ReadStatusBlock(slot, block, sizeof block)) << slot;
    }
    // No overlap event, or a status handle of -1: nothing to poll.
    RegisterDeviceHandles(7, handle, handle);
    EXPECT_EQ(StatusFromDeviceEx(7), 1);
    ResetOverlapEvent(7, 1);
    RegisterDeviceHandles(7, handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(StatusFromDeviceEx(7), 1);

    // A copy never reads past the 64-byte block nor writes past the caller's size.
    SelectInterfaceGuid(1);
    std::array<BYTE, 100> big;
    big.fill(0xEE);
    EXPECT_TRUE(ReadStatusBlock(7, big.data(), static_cast<int>(big.size())));
    // Nothing was polled into slot 7, so its stored block is all zeros. Byte 63 is the last one
    // copied, and byte 64 keeps its fill although the caller offered 100 bytes.
    EXPECT_EQ(big[63], 0);
    EXPECT_EQ(big[64], 0xEE);
    big.fill(0xEE);
    // With a size of 10, bytes 0 to 9 are written and byte 10 keeps its fill.
    EXPECT_TRUE(ReadStatusBlock(7, big.data(), 10));
    EXPECT_EQ(big[10], 0xEE);
    EXPECT_FALSE(ReadStatusBlock(7, nullptr, 64));
    EXPECT_FALSE(ReadStatusBlock(7, big.data(), 0));

    EXPECT_FALSE(WriteToDevice(handle, nullptr));
    EXPECT_FALSE(ReadFromDevice(handle, nullptr, 120));
    EXPECT_FALSE(ReadDeviceInfo(handle, nullptr, 8));
    EXPECT_EQ(ReadDeviceValue(handle, nullptr), 0);
    // Takes the handle out of the slot before it is closed directly, so that TearDown does not try
    // to close it a second time.
    RegisterDeviceHandles(7, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    std::error_code ec;
    // The unserved instances were made by hand, so the test removes their files itself; left
    // behind, they would be counted by later tests. The error_code overload keeps a failed removal
    // from throwing.
    std::filesystem::remove_all(qm::usb::DeviceClassFolder(GUID_iDuvAvo), ec);
}

TEST_F(UsbPortTest, AReplyLongerThanTheBufferIsCutAndTerminated) {
    EmulatedDevice& device = Add(Config(GUID_iDuvAvo, 0, 0x7802));
    HANDLE handle = OpenDeviceHandle(0, nullptr);
    ASSERT_NE(handle, nullptr);
    device.QueueLines({std::string(20, 'a')});
    char line[16];
    std::memset(line, 'x', sizeof line);
    // The size 12 includes the terminator: 11 of the 20 characters are kept, the zero goes to
    // index 11, and index 12 is untouched.
    EXPECT_TRUE(ReadFromDevice(handle, line, 12));
    EXPECT_EQ(std::string(line), std::string(11, 'a'));
    EXPECT_EQ(line[12], 'x');
    CloseHandle(handle);
}

TEST_F(UsbPortTest, OverlapEventIsANamedAutoResetEventPerSlot) {
    ResetOverlapEvent(12, 1);
    // The name ends in the slot number padded to four digits, so slot 12 gives 0012.
    HANDLE byName = OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, "OrvekQM-overlap-0012");
    ASSERT_NE(byName, nullptr);
    EXPECT_TRUE(SetEvent(byName));
    // The first wait consumes the signal, so the second one times out. A manual-reset event would
    // satisfy both.
    EXPECT_EQ(WaitForSingleObject(byName, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(byName, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // A named event lives as long as any handle to it is open, so this one must be closed before
    // the test can see that the port has let go of its own.
    CloseHandle(byName);
    ResetOverlapEvent(12, 0);
    EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, "OrvekQM-overlap-0012"), nullptr);
}

TEST_F(UsbPortTest, TransfersPauseBeforeTheyReachTheDevice) {
    EmulatedDevice& device = Add(Config(GUID_iDuvAvo, 0, 0x7802));
    HANDLE handle = OpenDeviceHandle(0, nullptr);
    ASSERT_NE(handle, nullptr);
    // From here time moves only through Advance, so the pauses can be checked to the millisecond.
    qm::clock::SetManual(true);
    char line[120];
    struct Case {
        const char* name;
        DWORD pause;
        // Called on the transfer's thread, so a deadline inside it counts from the start of its
        // own case. Worked out when the table is built, the 10 ms would already be 7 ms shorter
        // after the first two cases.
        std::function<BOOL()> transfer;
        size_t commands;  // commands the device has seen once the transfer is through
    };
    // The order matters: the cases share one device, so the command counts add up, and each
    // receive takes the reply to the command before it. A pause of the caller's adds to the
    // transfer's own, 10 + 5 = 15 for a command and 10 + 2 = 12 for a receive.
    const Case cases[] = {
        {"command", 5, [&] { return WriteToDevice(handle, "rWHO"); }, 1},
        {"receive", 2, [&] { return ReadFromDevice(handle, line, sizeof line); }, 1},
        // After the caller's own pause, which ends 10 ms from now: both in a row.
        {"command after a pause", 15,
         [&] { return WriteToDevice(handle, "rWHO", qm::clock::Deadline::After(10)); }, 2},
        {"receive after a pause", 12,
         [&] { return ReadFromDevice(handle, line, sizeof line, qm::clock::Deadline::After(10)); }, 2},
        // A pause that ended already: the transfer's own pause runs from now.
        {"command after a past pause", 5,
         [&] { return WriteToDevice(handle, "rWHO", qm::clock::Deadline::At(qm::clock::NowNs() - 1)); }, 3},
        {"receive after a past pause", 2,
         [&] { return ReadFromDevice(handle, line, sizeof line, qm::clock::Deadline::At(qm::clock::NowNs() - 1)); },
         3},
    };
    for (const Case& c : cases) {
        TestThread transfer([&] { return static_cast<DWORD>(c.transfer()); });
        ASSERT_TRUE(qm::test::Settle()) << c.name;
        // Stops 1 ms short of the pause, at 14 of 15 for example. The transfer must not have
        // succeeded yet, and the single millisecond added below must let it through.
        qm::clock::Advance(c.pause - 1);
        ASSERT_TRUE(qm::test::Settle()) << c.name;
        EXPECT_NE(transfer.Result(), 1u) << c.name << " went through before its pause";
        qm::clock::Advance(1);
        EXPECT_EQ(transfer.Join(), 1u) << c.name;
        EXPECT_EQ(device.CommandTexts().size(), c.commands) << c.name;
    }
    EXPECT_EQ(std::string(line).substr(0, 4), "aWHO");
    // The clock setting is not tied to this test object, so real time is restored for the tests
    // that follow.
    qm::clock::SetManual(false);
    CloseHandle(handle);
}

}  // namespace
