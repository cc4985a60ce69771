#include "SDK/core/UsbPort.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Errors.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Quiescence.h"
#include "platform/base/Synchronization.h"
#include "platform/usb/DevicePath.h"
#include "platform/usb/DriverControlCodes.h"
#include "platform/usb/DriverInterfaceClasses.h"
#include "tests/platform/usb/FakeDevice.h"
#include "tests/platform/usb/TestThread.h"
#include "platform/usb/DeviceIo.h"
#include "platform/usb/LocalSocketAddress.h"
#include <sys/socket.h>
#include <unistd.h>
#include <fstream>
#include <filesystem>

namespace {

using qm::test::FakeAnswer;
using qm::test::FakeDevice;
using qm::test::FakeRequest;
using qm::test::TestThread;

std::string Block(char fill) { return std::string(kStatusBlockSize, fill); }

// A controller as far as the port sees one: a hardware id with its product
// id, driver version bytes, a status block that overlapped reads wait for,
// and replies that echo the command's code.
class FakeController {
public:
    FakeController(const GUID& interfaceClass, int instance, const std::string& hardwareId,
                   std::string version = std::string("\x03\x00\x01\x03", 4))
        : m_device(interfaceClass, instance, hardwareId), m_version(std::move(version)) {
        m_device.SetHandler([this](const FakeRequest& r) { return Answer(r); });
    }

    FakeDevice& Device() { return m_device; }
    void SetBlock(const std::string& block) {
        std::lock_guard lock(m_mutex);
        m_block = block;
    }
    // Completes every held overlapped status read with `block`.
    void Publish(const std::string& block) {
        SetBlock(block);
        while (m_device.CompleteHeld(FakeAnswer::Ok(block))) {
        }
    }
    size_t Count(DWORD code) {
        size_t n = 0;
        for (const FakeRequest& r : m_device.Requests()) n += r.code == code;
        return n;
    }

private:
    FakeAnswer Answer(const FakeRequest& r) {
        std::lock_guard lock(m_mutex);
        switch (r.code) {
        case IOCTL_QM_READ_DRIVER_VERSION: return m_version.empty() ? FakeAnswer::Fail(ERROR_GEN_FAILURE) : FakeAnswer::Ok(m_version);
        case IOCTL_QM_READ_STATUS: return r.overlapped ? FakeAnswer::Pend() : FakeAnswer::Ok(m_block);
        case IOCTL_QM_WRITE_COMMAND: m_lastCommand = r.in; return FakeAnswer::Ok();
        case IOCTL_QM_READ_REPLY: return FakeAnswer::Ok("a" + m_lastCommand.substr(1) + "\r\n");
        case IOCTL_QM_READ_DEVICE_INFO: return FakeAnswer::Ok(std::string("\x01\0\0\0\x01\x78\0\0", 8));
        case IOCTL_QM_READ_DEVICE_VALUE: return FakeAnswer::Ok(std::string("\x2A\0\0\0", 4));
        default: return FakeAnswer::Fail(ERROR_INVALID_FUNCTION);
        }
    }

    FakeDevice m_device;
    std::mutex m_mutex;
    std::string m_version;
    std::string m_block = Block('\x11');
    std::string m_lastCommand = "rNON";
};

// An instance that enumerates (its socket file exists) but accepts no connection.
void PresentUnservedInstance(const GUID& interfaceClass, int instance) {
    std::filesystem::create_directories(qm::usb::DeviceClassFolder(interfaceClass));
    std::ofstream(qm::usb::DeviceHardwareIdPath(interfaceClass, instance)) << "USB\\VID_0B7B&PID_7802\n";
    qm::usb::LocalSocketAddress address(qm::usb::DeviceSocketPath(interfaceClass, instance));
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(fd, address.Address(), address.Length()), 0);
    close(fd);
}

class UsbPortTest : public testing::Test {
protected:
    void SetUp() override { ResetUsbPortState(); }
    void TearDown() override {
        for (int slot = 0; slot < kUsbSlotCount; ++slot) {
            CloseDeviceHandles(slot);
            ResetOverlapEvent(slot, 0);
        }
        ResetUsbPortState();
        std::error_code ec;
        std::filesystem::remove_all(qm::usb::DeviceClassFolder(GUID_iDuvAvo), ec);
        std::filesystem::remove_all(qm::usb::DeviceClassFolder(GUID_DuvAvo), ec);
    }

    // Opens the instance and registers it in `slot` as the device object does.
    HANDLE OpenIntoSlot(int instance, int slot, HANDLE* status) {
        HANDLE command = OpenDeviceHandle(instance, status);
        EXPECT_NE(command, nullptr);
        RegisterDeviceHandles(slot, command, IsValidHandle(*status) ? *status : command);
        ResetOverlapEvent(slot, 1);
        return command;
    }
    static bool IsValidHandle(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

    static std::future<int> PollAsync(int slot) {
        return std::async(std::launch::async, [slot] { return StatusFromDeviceEx(slot); });
    }

    qm::debugout::Capture m_trace;
};

TEST(UsbPortTextTest, AcceptsTheSevenProductIdsOnly) {
    for (int id : {0x7801, 0x7802, 0x7803, 0x7808, 0x7809, 0x780A, 0x780B}) EXPECT_EQ(IsSupportedProductId(id), id);
    for (int id : {0, 0x7800, 0x7804, 0x7807, 0x780C, 0x17801, -1}) EXPECT_EQ(IsSupportedProductId(id), 0) << id;
}

TEST(UsbPortTextTest, TransferErrorTextsAreTheDeviceLogsOwn) {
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
        std::memset(buffer, 'x', sizeof buffer);
        SetLastError(error);
        GetTransferErrorText(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, text) << error;
    }
    char small[8];
    std::memset(small, 'x', sizeof small);
    SetLastError(ERROR_CRC);
    GetTransferErrorText(small, 7);
    EXPECT_STREQ(small, "Failed");
    EXPECT_EQ(small[7], 'x');
    GetTransferErrorText(nullptr, 10);
}

TEST_F(UsbPortTest, EnumeratesTheCurrentClassAndReadsAcceptedProductIds) {
    FakeController a(GUID_iDuvAvo, 0, "USB\\VID_0B7B&PID_7801&REV_0001");
    FakeController b(GUID_iDuvAvo, 1, "USB\\VID_0B7B&PID_7804");
    FakeController c(GUID_iDuvAvo, 2, "usb\\vid_0b7b&pid_780b");
    FakeController d(GUID_DuvAvo, 0, "USB\\VID_0B7B&PID_7803");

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
    EXPECT_EQ(GetDevicePath(2, tight, sizeof tight), 0);
    EXPECT_EQ(std::string(tight, sizeof tight), std::string(sizeof tight, '\0'));
    EXPECT_EQ(GetDevicePath(2, nullptr, 1024), 0);
    EXPECT_EQ(GetDevicePath(9, path, sizeof path), 0);

    SelectInterfaceGuid(1);
    EXPECT_EQ(GetDeviceCount(), 1);
    EXPECT_EQ(GetProductId(0), 0x7803);
    SelectInterfaceGuid(7);  // anything but 1 is the default class
    EXPECT_EQ(GetDeviceCount(), 3);
}

TEST_F(UsbPortTest, AnUnacceptedProductIdIsNeverOpened) {
    FakeController rejected(GUID_iDuvAvo, 0, "USB\\VID_0B7B&PID_7804");
    HANDLE status = INVALID_HANDLE_VALUE;
    EXPECT_EQ(OpenDeviceHandle(0, &status), nullptr);
    EXPECT_EQ(status, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetOpenedProductId(0), 0);
    EXPECT_EQ(m_trace.Joined(), "### OrvekQM::OpenDeviceHandle : No support product ID for this GUID instance=0\n");

    // Connections are accepted in order: had the port connected, ours would be the second.
    HANDLE probe = qm::usb::OpenDevice(qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 0}), false);
    ASSERT_NE(probe, INVALID_HANDLE_VALUE);
    LONG value = 0;
    EXPECT_EQ(ReadDeviceValue(probe, &value), 1);
    EXPECT_EQ(rejected.Device().Connections(), 1u);
    CloseHandle(probe);
}

TEST_F(UsbPortTest, DefaultClassUsesOneSynchronousHandleForCommandsAndStatus) {
    FakeController controller(GUID_iDuvAvo, 0, "USB\\VID_0B7B&PID_7802");
    HANDLE status = INVALID_HANDLE_VALUE;
    HANDLE command = OpenIntoSlot(0, 1, &status);
    EXPECT_EQ(status, INVALID_HANDLE_VALUE);  // left untouched
    EXPECT_EQ(GetOpenedProductId(0), 0x7802);
    EXPECT_EQ(controller.Count(IOCTL_QM_READ_DRIVER_VERSION), 0u);
    EXPECT_EQ(m_trace.Joined(), "### OrvekQM::OpenDeviceHandle : Symbolic link is " +
                                    qm::usb::DeviceInterfacePath({GUID_iDuvAvo, 0}) + "\n");

    EXPECT_TRUE(WriteToDevice(command, "rWHO"));
    char line[120];
    EXPECT_TRUE(ReadFromDevice(command, line, sizeof line));
    EXPECT_STREQ(line, "aWHO\r\n");
    BYTE info[8] = {};
    EXPECT_TRUE(ReadDeviceInfo(command, info, sizeof info));
    EXPECT_EQ(info[4] | info[5] << 8, 0x7801);
    LONG value = -1;
    EXPECT_EQ(ReadDeviceValue(command, &value), 1);
    EXPECT_EQ(value, 42);

    // The status poll reads synchronously on the one handle; only changes count.
    controller.SetBlock(Block('\x21'));
    EXPECT_EQ(StatusFromDeviceEx(1), 0);
    EXPECT_EQ(StatusFromDeviceEx(1), -1);
    controller.SetBlock(Block('\x22'));
    EXPECT_EQ(StatusFromDeviceEx(1), 0);

    // ReadStatusBlock reads the device itself, not the stored copy.
    controller.SetBlock(Block('\x23'));
    BYTE block[64] = {};
    size_t before = controller.Count(IOCTL_QM_READ_STATUS);
    EXPECT_TRUE(ReadStatusBlock(1, block, sizeof block));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 64), Block('\x23'));
    EXPECT_EQ(controller.Count(IOCTL_QM_READ_STATUS), before + 1);
    for (const FakeRequest& r : controller.Device().Requests()) EXPECT_FALSE(r.overlapped);
}

TEST_F(UsbPortTest, AlternativeClassWithVersion3DriverGetsAStatusHandleAndACommandHandle) {
    FakeController controller(GUID_DuvAvo, 0, "USB\\VID_0B7B&PID_7808", std::string("\x03\x00\x02\x00", 4));
    SelectInterfaceGuid(1);
    HANDLE status = INVALID_HANDLE_VALUE;
    HANDLE command = OpenIntoSlot(0, 4, &status);
    ASSERT_TRUE(IsValidHandle(status));
    EXPECT_NE(status, command);
    EXPECT_EQ(GetDriverVersion(command), 3);

    // The status handle is overlapped: the poll waits for the next block.
    auto poll = PollAsync(4);
    ASSERT_TRUE(controller.Device().WaitHeld(1));
    controller.Publish(Block('\x31'));
    EXPECT_EQ(poll.get(), 0);
    poll = PollAsync(4);
    ASSERT_TRUE(controller.Device().WaitHeld(1));
    controller.Publish(Block('\x31'));
    EXPECT_EQ(poll.get(), -1);

    // Commands go synchronously on the other handle meanwhile.
    poll = PollAsync(4);
    ASSERT_TRUE(controller.Device().WaitHeld(1));
    EXPECT_TRUE(WriteToDevice(command, "cZST"));
    controller.Publish(Block('\x32'));
    EXPECT_EQ(poll.get(), 0);

    // ReadStatusBlock hands out the stored copy without asking the device.
    size_t before = controller.Count(IOCTL_QM_READ_STATUS);
    BYTE block[64] = {};
    EXPECT_TRUE(ReadStatusBlock(4, block, sizeof block));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 64), Block('\x32'));
    EXPECT_EQ(controller.Count(IOCTL_QM_READ_STATUS), before);

    for (const FakeRequest& r : controller.Device().Requests())
        EXPECT_EQ(r.overlapped, r.code == IOCTL_QM_READ_STATUS) << std::hex << r.code;
}

TEST_F(UsbPortTest, AlternativeClassWithAnOlderDriverSharesOneOverlappedHandle) {
    FakeController controller(GUID_DuvAvo, 0, "USB\\VID_0B7B&PID_7809", std::string("\x02\xFF\x00\x00", 4));
    SelectInterfaceGuid(1);
    HANDLE status = INVALID_HANDLE_VALUE;
    HANDLE command = OpenIntoSlot(0, 2, &status);
    EXPECT_EQ(status, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetDriverVersion(command), 2);

    // A command on the shared handle while its status read is pending.
    auto poll = PollAsync(2);
    ASSERT_TRUE(controller.Device().WaitHeld(1));
    EXPECT_TRUE(WriteToDevice(command, "rSPR"));
    char line[120];
    EXPECT_TRUE(ReadFromDevice(command, line, sizeof line));
    EXPECT_STREQ(line, "aSPR\r\n");
    controller.Publish(Block('\x41'));
    EXPECT_EQ(poll.get(), 0);

    BYTE block[64] = {};
    EXPECT_TRUE(ReadStatusBlock(2, block, sizeof block));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 64), Block('\x41'));
    EXPECT_EQ(controller.Device().Connections(), 1u);
}

TEST_F(UsbPortTest, DriverVersionIsATextComparison) {
    struct Case {
        std::string bytes;  // empty: the query fails
        int version;
    };
    const Case cases[] = {
        {std::string("\x03\x00\x01\x03", 4), 3}, {std::string("\x03\x00\x02\x00", 4), 3},
        {std::string("\x03\x00\x01\x02", 4), 2}, {std::string("\x02\xFF\x00\x00", 4), 2},
        {std::string("\x02\x00\x01\x00", 4), 2}, {std::string("\x02\x00\x00\xFF", 4), 1},
        {std::string("\x01\x09\x09\x09", 4), 1}, {"", 0},
    };
    for (const Case& c : cases) {
        ResetUsbPortState();
        FakeController controller(GUID_iDuvAvo, 0, "USB\\VID_0B7B&PID_7802", c.bytes);
        HANDLE handle = OpenDeviceHandle(0, nullptr);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(GetDriverVersion(handle), c.version) << testing::PrintToString(c.bytes);
        // Known versions are cached; a failed query is asked again.
        EXPECT_EQ(GetDriverVersion(handle), c.version);
        EXPECT_EQ(controller.Count(IOCTL_QM_READ_DRIVER_VERSION), c.version ? 1u : 2u);
        CloseHandle(handle);
    }
}

TEST_F(UsbPortTest, UnpluggingGivesGoneOnThePollAndFailedTransfers) {
    FakeController controller(GUID_iDuvAvo, 0, "USB\\VID_0B7B&PID_7802");
    HANDLE status = INVALID_HANDLE_VALUE;
    HANDLE command = OpenIntoSlot(0, 1, &status);
    EXPECT_EQ(StatusFromDeviceEx(1), 0);
    controller.Device().Unplug();
    m_trace.Clear();

    EXPECT_EQ(StatusFromDeviceEx(1), 2);
    EXPECT_EQ(m_trace.Joined(), "### StatusFromDeviceEx : handle is closed\n");
    EXPECT_FALSE(WriteToDevice(command, "rWHO"));
    char text[64];
    GetTransferErrorText(text, sizeof text);
    EXPECT_STREQ(text, "Failed : Unknown");  // error 5 has no text of its own
    char line[120];
    EXPECT_FALSE(ReadFromDevice(command, line, sizeof line));
    EXPECT_STREQ(line, "");
    BYTE block[64];
    EXPECT_FALSE(ReadStatusBlock(1, block, sizeof block));
}

TEST_F(UsbPortTest, UnpluggingDuringAnOverlappedPollFailsTheTransfer) {
    FakeController controller(GUID_DuvAvo, 0, "USB\\VID_0B7B&PID_7803", std::string("\x03\x00\x01\x03", 4));
    SelectInterfaceGuid(1);
    HANDLE status = INVALID_HANDLE_VALUE;
    OpenIntoSlot(0, 3, &status);
    auto poll = PollAsync(3);
    ASSERT_TRUE(controller.Device().WaitHeld(1));
    controller.Device().Unplug();
    // The overlapped completion carries ERROR_CRC, which the poll counts as
    // "other error" (only 1 to 6 mean a closed handle to it).
    EXPECT_EQ(poll.get(), 3);
    EXPECT_NE(m_trace.Joined().find("### StatusFromDeviceEx : other error\n"), std::string::npos);

    DWORD bytes = 0;
    OVERLAPPED ov{};
    BYTE block[64];
    EXPECT_FALSE(DeviceIoControl(status, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &bytes, &ov));
    char text[64];
    GetTransferErrorText(text, sizeof text);
    EXPECT_STREQ(text, "Failed : USB Transfer");
}

TEST_F(UsbPortTest, ClosingTheHandlesEndsAPendingPoll) {
    FakeController controller(GUID_DuvAvo, 0, "USB\\VID_0B7B&PID_7803");
    SelectInterfaceGuid(1);
    HANDLE status = INVALID_HANDLE_VALUE;
    OpenIntoSlot(0, 5, &status);
    TestThread poll([] { return static_cast<DWORD>(StatusFromDeviceEx(5)); });
    ASSERT_TRUE(controller.Device().WaitHeld(1));
    ASSERT_TRUE(qm::test::Settle());
    CloseDeviceHandles(5);
    EXPECT_EQ(poll.Join(), 3u);  // ERROR_OPERATION_ABORTED
    RegisterDeviceHandles(5, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE);
    EXPECT_EQ(StatusFromDeviceEx(5), 1);
}

TEST_F(UsbPortTest, SlotsBuffersAndInstancesOutsideTheTablesAreHandled) {
    // 101 present instances that nobody serves fill the product-id table;
    // the served one enumerates as instance 101, past its end.
    for (int i = 0; i < kUsbSlotCount; ++i) PresentUnservedInstance(GUID_iDuvAvo, i);
    FakeController controller(GUID_iDuvAvo, 9000, "USB\\VID_0B7B&PID_7801");
    ASSERT_EQ(GetDeviceCount(), 102);
    HANDLE handle = OpenDeviceHandle(101, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetOpenedProductId(101), 0);
    EXPECT_EQ(GetOpenedProductId(100), 0);
    EXPECT_EQ(OpenDeviceHandle(-1, nullptr), nullptr);
    EXPECT_EQ(OpenDeviceHandle(102, nullptr), nullptr);
    EXPECT_EQ(GetOpenedProductId(-1), 0);
    EXPECT_EQ(OpenDeviceHandle(100, nullptr), nullptr);  // present, but its socket is not served
    EXPECT_EQ(GetOpenedProductId(100), 0x7802);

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
    EXPECT_EQ(big[63], 0);
    EXPECT_EQ(big[64], 0xEE);
    big.fill(0xEE);
    EXPECT_TRUE(ReadStatusBlock(7, big.data(), 10));
    EXPECT_EQ(big[10], 0xEE);
    EXPECT_FALSE(ReadStatusBlock(7, nullptr, 64));
    EXPECT_FALSE(ReadStatusBlock(7, big.data(), 0));

    EXPECT_FALSE(WriteToDevice(handle, nullptr));
    EXPECT_FALSE(ReadFromDevice(handle, nullptr, 120));
    EXPECT_FALSE(ReadDeviceInfo(handle, nullptr, 8));
    EXPECT_EQ(ReadDeviceValue(handle, nullptr), 0);
    RegisterDeviceHandles(7, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
}

TEST_F(UsbPortTest, AReplyThatFillsTheBufferIsStillTerminated) {
    FakeController controller(GUID_iDuvAvo, 0, "USB\\VID_0B7B&PID_7802");
    controller.Device().SetHandler([](const FakeRequest& r) { return FakeAnswer::Ok(std::string(r.outSize + 10, 'a')); });
    HANDLE handle = OpenDeviceHandle(0, nullptr);
    ASSERT_NE(handle, nullptr);
    char line[16];
    std::memset(line, 'x', sizeof line);
    EXPECT_TRUE(ReadFromDevice(handle, line, 12));
    EXPECT_EQ(std::string(line), std::string(11, 'a'));
    EXPECT_EQ(line[12], 'x');
    CloseHandle(handle);
}

TEST_F(UsbPortTest, OverlapEventIsANamedAutoResetEventPerSlot) {
    ResetOverlapEvent(12, 1);
    HANDLE byName = OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, "OrvekQM-overlap-0012");
    ASSERT_NE(byName, nullptr);
    EXPECT_TRUE(SetEvent(byName));
    EXPECT_EQ(WaitForSingleObject(byName, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(byName, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(byName);
    ResetOverlapEvent(12, 0);
    EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, "OrvekQM-overlap-0012"), nullptr);
}

TEST_F(UsbPortTest, TransfersPauseBeforeTheyReachTheDevice) {
    FakeController controller(GUID_iDuvAvo, 0, "USB\\VID_0B7B&PID_7802");
    HANDLE handle = OpenDeviceHandle(0, nullptr);
    ASSERT_NE(handle, nullptr);
    qm::clock::SetManual(true);
    struct Case {
        const char* name;
        DWORD pause;
        std::function<BOOL()> transfer;
    };
    char line[120];
    const Case cases[] = {
        {"command", 5, [&] { return WriteToDevice(handle, "cZST"); }},
        {"receive", 2, [&] { return ReadFromDevice(handle, line, sizeof line); }},
    };
    for (const Case& c : cases) {
        size_t before = controller.Device().Requests().size();
        TestThread transfer([&] { return static_cast<DWORD>(c.transfer()); });
        ASSERT_TRUE(qm::test::Settle()) << c.name;
        qm::clock::Advance(c.pause - 1);
        ASSERT_TRUE(qm::test::Settle()) << c.name;
        EXPECT_EQ(controller.Device().Requests().size(), before) << c.name;
        qm::clock::Advance(1);
        EXPECT_EQ(transfer.Join(), 1u) << c.name;
        EXPECT_EQ(controller.Device().Requests().size(), before + 1) << c.name;
    }
    qm::clock::SetManual(false);
    CloseHandle(handle);
}

}  // namespace
