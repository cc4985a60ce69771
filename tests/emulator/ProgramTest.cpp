// A second process: the test starts qm-emulator, talks to it over the wire
// and reads what it prints and logs.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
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

// Gives the text before the first zero byte, or everything when there is none. A failed read gives
// "!", which matches none of the expected replies, so the caller's comparison fails and shows it.
std::string ReadReply(WireClient& client) {
    auto answer = client.ReadReply(64);
    if (!answer || answer->ok != kAnswerSuccess) return "!";
    return answer->data.substr(0, answer->data.find('\0'));
}

TEST(EmulatorProgram, ServesADeviceToAnotherProcess) {
    // Options before --device describe the first device, those after it the second. Both end up in
    // one class folder, whose name is in upper case although the option gives it in lower case.
    EmulatorProcess process({"--type", "2", "--class", "alternative", "--instance", "3", "--driver-version",
                             "02FF0000", "--refuse", "?ZMA*=7", "--continue", "rWHO=1", "--device", "--pid",
                             "7804", "--class", "{6850537e-9503-42ce-96dd-47049e09ba40}"});
    const auto folder = qm::test::TestSystemRoot() / "devices" / "{6850537E-9503-42CE-96DD-47049E09BA40}";
    auto socket = folder / "0003.sock";
    ASSERT_EQ(process.ReadLine(), "qm-emulator: serving " + socket.string() + "\n");
    ASSERT_EQ(process.ReadLine(), "qm-emulator: serving " + (folder / "0000.sock").string() + "\n");

    WireClient other(folder / "0000.sock");
    auto otherInfo = other.Call(IOCTL_QM_READ_DEVICE_INFO, {}, 8);
    ASSERT_TRUE(otherInfo);
    // The product id 7804 arrives low byte first, as 04 78. The length 8 is spelled out because
    // the literal holds zero bytes, at which a plain conversion would stop.
    EXPECT_EQ(otherInfo->data, std::string("\x01\0\0\0\x04\x78\0\0", 8));

    WireClient client(socket);
    ASSERT_TRUE(client.Connected());
    auto info = client.Call(IOCTL_QM_READ_DEVICE_INFO, {}, 8);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->data, std::string("\x01\0\0\0\x02\x78\0\0", 8));
    auto version = client.Call(IOCTL_QM_READ_DRIVER_VERSION, {}, 4);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->data, std::string("\x02\xFF\0\0", 4));

    // The --continue option puts one 'x' line before the answer, so two replies are read for one
    // command.
    ASSERT_TRUE(client.SendCommand("rWHO"));
    EXPECT_EQ(ReadReply(client), "xWHO\r\n");
    EXPECT_EQ(ReadReply(client), "aWHO1421121000000000\r\n");
    // In the --refuse pattern "?" stands for the leading letter and "*" for the arguments; the 7
    // after the equals sign comes back as the refusal digit.
    ASSERT_TRUE(client.SendCommand("fZMA    1000,1"));
    EXPECT_EQ(ReadReply(client), "nZMA7\r\n");
    // The inner command's answer comes back within the single 'o' line. The rWHO given to
    // --continue does not match here, so no 'x' line comes first.
    ASSERT_TRUE(client.SendCommand("cTRN3:rWHO"));
    EXPECT_EQ(ReadReply(client), "oTRN3:aWHO1000020000000000\r\n");
}

TEST(EmulatorProgram, EachEndingSignalRemovesItsFilesAndDropsItsClients) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        EmulatorProcess process({"--type", "5"}, EmulatorProcess::Errors::ToOutput);
        const std::filesystem::path socket = process.ReadServing();
        ASSERT_EQ(socket, qm::test::TestSystemRoot() / "devices" / "{B99AC712-281F-4398-982F-A646D968ECC4}" /
                              "0000.sock");
        WireClient client(socket);
        // A command goes through before the signal, so the client is connected and in use when the
        // emulator ends.
        ASSERT_TRUE(client.SendCommand("rWHO"));
        ASSERT_TRUE(process.Signal(signal));
        std::string rest;
        // Exit code 0 shows that the signal was handled and did not kill the process. Errors go to
        // the same output, so a stray message would show up in rest.
        EXPECT_EQ(process.Wait(&rest), 0);
        EXPECT_EQ(rest, "");  // no log unless asked for
        EXPECT_TRUE(client.WaitForDrop());
        EXPECT_FALSE(std::filesystem::exists(socket));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(socket).replace_extension(".hwid")));
    }
}

// Each log line: the time, the device (in the order of the options) and its
// connection, then what passed.
std::vector<std::string> LogEntries(const std::string& text) {
    static const std::regex line(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*)$)");
    std::vector<std::string> entries;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) {
        std::smatch match;
        // A line without the time stamp is kept and marked, so it fails the comparison instead of
        // vanishing from it.
        entries.push_back(std::regex_match(row, match, line) ? match[1].str() : "unstamped: " + row);
    }
    return entries;
}

// Two digits per byte with a blank between them, as the log writes a status block: "01 0A". The
// loop variable is unsigned because a negative char would print as more than two digits.
std::string Hex(const std::string& bytes) {
    std::string hex;
    for (unsigned char byte : bytes) {
        // Room for a blank, two digits and the closing zero.
        char text[4];
        std::snprintf(text, sizeof text, hex.empty() ? "%02X" : " %02X", byte);
        hex += text;
    }
    return hex;
}

TEST(EmulatorProgram, LogsEachCommandReplyAndStatusBlockOnALineOfItsOwn) {
    // The --fail-write option stands after --device, so it applies to the second device alone.
    EmulatorProcess process({"--log", "-", "--type", "1", "--device", "--type", "1", "--instance", "1",
                             "--fail-write", "cOFF"},
                            EmulatorProcess::Errors::ToOutput);
    const std::filesystem::path first = process.ReadServing();
    const std::filesystem::path second = process.ReadServing();
    ASSERT_FALSE(second.empty());

    // The order matters for the expected log: connections are numbered per device, so commands and
    // status are 1 and 2 on the first device and other is 1 on the second.
    WireClient commands(first), status(first), other(second);
    ASSERT_TRUE(commands.SendCommand("rWHO"));
    const std::string reply = ReadReply(commands);
    ASSERT_EQ(reply.substr(0, 4), "aWHO");
    const auto block = status.Call(IOCTL_QM_READ_STATUS, {}, 64);
    ASSERT_TRUE(block && block->ok == kAnswerSuccess);
    // SendCommand returns true for this one too; the failure is seen in the log entry.
    ASSERT_TRUE(other.SendCommand("cOFF"));
    // A client's bytes cannot start a line of their own or forge one.
    ASSERT_TRUE(other.SendCommand("cOFF  (the send failed)"));
    // A line feed, a control byte and a backslash. The backslash is escaped as well, so that a
    // client sending the characters \x0A cannot be mistaken for one sending a line feed.
    ASSERT_TRUE(commands.SendCommand("r\nX\x01\\"));

    ASSERT_TRUE(process.Signal(SIGTERM));
    std::string log;
    EXPECT_EQ(process.Wait(&log), 0);
    // The reply's closing CR LF is no part of its log entry and is cut off. The text "(the send
    // failed)" has to appear as part of an ordinary command, distinct from the real failure above
    // it.
    EXPECT_EQ(LogEntries(log), (std::vector<std::string>{
                                   "device 1 connection 1 command rWHO",
                                   "device 1 connection 1 reply " + reply.substr(0, reply.size() - 2),
                                   "device 1 connection 2 status " + Hex(block->data),
                                   "device 2 connection 1 failed command cOFF",
                                   "device 2 connection 1 command cOFF  (the send failed)",
                                   "device 1 connection 1 command r\\x0AX\\x01\\x5C",
                               }));
}

// A log whose reader has gone (qm-emulator --log - 2>&1 | head) is given
// up: the emulator serves on, and removes its files when it ends.
TEST(EmulatorProgram, ServesOnWhenItsLogsReaderHasGone) {
    EmulatorProcess process({"--log", "-", "--type", "1"}, EmulatorProcess::Errors::ToClosedPipe);
    const std::filesystem::path socket = process.ReadServing();
    ASSERT_FALSE(socket.empty());
    {
        WireClient client(socket);
        // Writing to a pipe without a reader raises SIGPIPE, which ends a process by default. The
        // second command shows that the emulator still answers after the first one had to be
        // logged.
        for (const char* command : {"rWHO", "rPNM0"}) {
            ASSERT_TRUE(client.SendCommand(command));
            EXPECT_EQ(ReadReply(client).substr(0, 4), std::string("a") + std::string(command + 1, 3)) << command;
        }
    }
    ASSERT_TRUE(process.Signal(SIGTERM));
    EXPECT_EQ(process.Wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(socket).replace_extension(".hwid")));
}

// Whether the process waits in the open of a FIFO for the other end: where
// the kernel says it waits, or, where it does not say, asleep in an open.
bool WaitsForAFifoPartner(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid) + "/";
    // Opens the file anew on each call, since its content changes with the process. A file that
    // cannot be read gives an empty line.
    auto first = [&](const char* file) {
        std::ifstream in(proc + file);
        std::string line;
        std::getline(in, line);
        return line;
    };
    const std::string wchan = first("wchan");
    // "0" or nothing means the kernel does not tell the place, and the state and system call below
    // decide instead.
    if (wchan != "0" && !wchan.empty()) return wchan == "wait_for_partner";
    const std::string stat = first("stat");
    // The program's name stands in parentheses and may itself contain ") ", so the last one is
    // sought; the state letter follows it.
    const size_t state = stat.rfind(") ");
    // Asleep, and the system call's number comes first on its line. The blank after the number
    // keeps it from matching a longer number that starts with the same digits.
    return state != std::string::npos && stat.compare(state + 2, 1, "S") == 0 &&
           first("syscall").rfind(std::to_string(SYS_openat) + " ", 0) == 0;
}

// The open of a log on a FIFO waits for its reader; an ending signal still
// ends the wait, and nothing is left behind.
TEST(EmulatorProgram, AnEndingSignalEndsTheWaitForItsLogsReader) {
    const std::filesystem::path fifo = qm::test::TestSystemRoot() / "wire.fifo";
    // A FIFO left by an earlier run would make mkfifo fail.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << strerror(errno);
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        // Nobody opens the FIFO for reading, so the emulator stays in the open of its log.
        EmulatorProcess process({"--log", fifo.string(), "--type", "1"});
        // Nothing else says the open has begun: the kernel's note of where the process waits.
        const auto deadline = std::chrono::steady_clock::now() + qm::test::kEmulatorWait;
        // A signal sent before the open has begun would not test the wait, so the test polls for
        // that state until the deadline and asserts it once more afterwards.
        while (!WaitsForAFifoPartner(process.Pid()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE(WaitsForAFifoPartner(process.Pid()));
        ASSERT_TRUE(process.Signal(signal));
        const bool ended = process.Ends();
        // The result is taken first and a process still waiting is then killed, so a failure is
        // reported and leaves no process behind.
        if (!ended) process.Signal(SIGKILL);
        EXPECT_TRUE(ended);
        EXPECT_FALSE(std::filesystem::exists(qm::test::TestSystemRoot() / "devices" /
                                             "{B99AC712-281F-4398-982F-A646D968ECC4}" / "0000.sock"));
    }
}

TEST(EmulatorProgram, AppendsItsLogToAFileAndEndsWhenItCannotOpenIt) {
    const std::filesystem::path file = qm::test::TestSystemRoot() / "wire.log";
    // Two runs share one file, so the first command is still there at the end only if the second
    // run appends.
    for (const char* command : {"rWHO", "rPNM0"}) {
        EmulatorProcess process({"--log", file.string(), "--type", "1"});
        WireClient client(process.ReadServing());
        ASSERT_TRUE(client.SendCommand(command));
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> entries = LogEntries(text.str());
    std::vector<std::string> commands;
    // The replies are not read here, so the test compares the command entries and leaves out
    // whatever else was logged.
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(commands),
                 [](const std::string& entry) { return entry.find(" command ") != std::string::npos; });
    EXPECT_EQ(commands, (std::vector<std::string>{"device 1 connection 1 command rWHO",
                                                  "device 1 connection 1 command rPNM0"}));

    // The path runs through a regular file as if it were a folder, so the open fails whatever
    // rights the user has. The exit code is 1, against 2 for a bad option.
    EmulatorProcess unopenable({"--log", (file / "not-a-folder.log").string()}, EmulatorProcess::Errors::ToOutput);
    std::string output;
    EXPECT_EQ(unopenable.Wait(&output), 1);
    EXPECT_NE(output.find("qm-emulator: cannot open the log"), std::string::npos) << output;
}

// The running program's unit ends a job by itself; --stuck-procedures keeps
// it at its start for the tests that move it themselves.
TEST(EmulatorProgram, RunsTheUnitsJobsToTheirEndUnlessKeptStuck) {
    for (bool stuck : {false, true}) {
        SCOPED_TRACE(stuck);
        std::vector<std::string> options = {"--type", "3"};
        if (stuck) options.push_back("--stuck-procedures");
        EmulatorProcess process(options);
        WireClient client(process.ReadServing());
        // The 'o' reply comes while the job is still running; its progress shows in the status
        // blocks.
        ASSERT_TRUE(client.SendCommand("cAJT7"));
        EXPECT_EQ(ReadReply(client), "oAJT\r\n");
        // The blocks it reports as the job runs: each read waits for the next.
        const auto procedure = [&] {
            // An overlapped read may first be answered as pending; the second Await then takes the
            // block itself under the same id.
            const uint32_t id = client.Submit(IOCTL_QM_READ_STATUS, usbwire::kFlagOverlapped, {}, 64);
            auto answer = client.Await(id);
            if (answer && answer->ok == usbwire::kAnswerPending) answer = client.Await(id);
            // The byte goes through an unsigned type so that no value of it can be confused with
            // the -1 of a failed read.
            return answer && answer->data.size() == 64 ? static_cast<int>(static_cast<uint8_t>(answer->data[0x1B])) : -1;
        };
        int last = procedure();
        if (stuck) {
            EXPECT_EQ(last, 2);
        } else {
            // Reads on while the byte is 2, ten more blocks at most, so a job that does not end
            // fails the test instead of hanging it. A failed read also stops the loop and then
            // misses the expected 0.
            for (int block = 0; block < 10 && last == 2; ++block) last = procedure();
            EXPECT_EQ(last, 0);
            // The job has to end without leaving an error behind.
            ASSERT_TRUE(client.SendCommand("rERR"));
            EXPECT_EQ(ReadReply(client), "aERR0\r\n");
        }
        ASSERT_TRUE(process.Signal(SIGTERM));
        EXPECT_EQ(process.Wait(), 0);
    }
}

TEST(EmulatorProgram, DocumentsItsOptionsAndRejectsUnknownOnes) {
    EmulatorProcess help({"--help"});
    EXPECT_EQ(help.ReadLine(), "Usage: qm-emulator [options]\n");
    EXPECT_EQ(help.Wait(), 0);

    // A known option with a value out of range also ends the program with 2.
    EmulatorProcess bad({"--type", "9"});
    EXPECT_EQ(bad.Wait(), 2);
}

}  // namespace
}  // namespace qm::emulator
