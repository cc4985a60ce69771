// A second process: the test starts qm-emulator and talks to it over the wire.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/Errors.h"
#include "platform/usb/DeviceWire.h"
#include "platform/usb/DriverControlCodes.h"
#include "tests/emulator/EmulatorProcess.h"
#include "tests/emulator/WireClient.h"
#include "tests/support/TempSystemRoot.h"

namespace qm::emulator {
namespace {

using qm::test::EmulatorProcess;
using test::WireClient;
using usbwire::kAnswerFailure;
using usbwire::kAnswerSuccess;

std::string ReadReply(WireClient& client) {
    auto answer = client.ReadReply(64);
    if (!answer || answer->ok != kAnswerSuccess) return "!";
    return answer->data.substr(0, answer->data.find('\0'));
}

TEST(EmulatorProgram, ServesADeviceToAnotherProcessUntilItsInputCloses) {
    EmulatorProcess process({"--type", "2", "--class", "alternative", "--instance", "3", "--driver-version",
                             "02FF0000", "--refuse", "?ZMA*=7", "--continue", "rWHO=1", "--device", "--pid",
                             "7804", "--class", "{6850537e-9503-42ce-96dd-47049e09ba40}"});
    const auto folder = qm::test::ProcessSystemRoot() / "devices" / "{6850537E-9503-42CE-96DD-47049E09BA40}";
    auto socket = folder / "0003.sock";
    ASSERT_EQ(process.ReadLine(), "qm-emulator: serving " + socket.string() + "\n");
    ASSERT_EQ(process.ReadLine(), "qm-emulator: serving " + (folder / "0000.sock").string() + "\n");

    WireClient other(folder / "0000.sock");
    auto otherInfo = other.Call(IOCTL_QM_READ_DEVICE_INFO, {}, 8);
    ASSERT_TRUE(otherInfo);
    EXPECT_EQ(otherInfo->data, std::string("\x01\0\0\0\x04\x78\0\0", 8));

    WireClient client(socket);
    ASSERT_TRUE(client.Connected());
    auto info = client.Call(IOCTL_QM_READ_DEVICE_INFO, {}, 8);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->data, std::string("\x01\0\0\0\x02\x78\0\0", 8));
    auto version = client.Call(IOCTL_QM_READ_DRIVER_VERSION, {}, 4);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->data, std::string("\x02\xFF\0\0", 4));

    ASSERT_TRUE(client.SendCommand("rWHO"));
    EXPECT_EQ(ReadReply(client), "xWHO\r\n");
    EXPECT_EQ(ReadReply(client), "aWHO1421121000000000\r\n");
    ASSERT_TRUE(client.SendCommand("fZMA    1000,1"));
    EXPECT_EQ(ReadReply(client), "nZMA7\r\n");
    ASSERT_TRUE(client.SendCommand("cTRN3:rWHO"));
    EXPECT_EQ(ReadReply(client), "oTRN3:aWHO1000020000000000\r\n");

    process.CloseInput();
    EXPECT_EQ(process.Wait(), 0);
    EXPECT_TRUE(client.WaitForDrop());
    EXPECT_FALSE(std::filesystem::exists(socket));
}

// The running program's unit ends a job by itself; --stuck-procedures keeps
// it at its start for the tests that move it themselves.
TEST(EmulatorProgram, RunsTheUnitsJobsToTheirEndUnlessKeptStuck) {
    for (bool stuck : {false, true}) {
        SCOPED_TRACE(stuck);
        std::vector<std::string> options = {"--type", "3"};
        if (stuck) options.push_back("--stuck-procedures");
        EmulatorProcess process(options);
        auto socket = qm::test::ProcessSystemRoot() / "devices" / "{B99AC712-281F-4398-982F-A646D968ECC4}" / "0000.sock";
        ASSERT_EQ(process.ReadLine(), "qm-emulator: serving " + socket.string() + "\n");
        WireClient client(socket);
        ASSERT_TRUE(client.SendCommand("cAJT7"));
        EXPECT_EQ(ReadReply(client), "oAJT\r\n");
        // The blocks it reports as the job runs: each read waits for the next.
        const auto procedure = [&] {
            const uint32_t id = client.Submit(IOCTL_QM_READ_STATUS, usbwire::kFlagOverlapped, {}, 64);
            auto answer = client.Await(id);
            if (answer && answer->ok == usbwire::kAnswerPending) answer = client.Await(id);
            return answer && answer->data.size() == 64 ? static_cast<int>(static_cast<uint8_t>(answer->data[0x1B])) : -1;
        };
        int last = procedure();
        if (stuck) {
            EXPECT_EQ(last, 2);
        } else {
            for (int block = 0; block < 10 && last == 2; ++block) last = procedure();
            EXPECT_EQ(last, 0);
            ASSERT_TRUE(client.SendCommand("rERR"));
            EXPECT_EQ(ReadReply(client), "aERR0\r\n");
        }
        process.CloseInput();
        EXPECT_EQ(process.Wait(), 0);
    }
}

TEST(EmulatorProgram, EndsCleanlyWhenTerminated) {
    EmulatorProcess process({"--type", "5"});
    auto socket = qm::test::ProcessSystemRoot() / "devices" / "{B99AC712-281F-4398-982F-A646D968ECC4}" / "0000.sock";
    ASSERT_EQ(process.ReadLine(), "qm-emulator: serving " + socket.string() + "\n");
    process.Signal(SIGTERM);
    EXPECT_EQ(process.Wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(EmulatorProgram, DocumentsItsOptionsAndRejectsUnknownOnes) {
    EmulatorProcess help({"--help"});
    EXPECT_EQ(help.ReadLine(), "Usage: qm-emulator [options]\n");
    EXPECT_EQ(help.Wait(), 0);

    EmulatorProcess bad({"--type", "9"});
    EXPECT_EQ(bad.Wait(), 2);
}

}  // namespace
}  // namespace qm::emulator
