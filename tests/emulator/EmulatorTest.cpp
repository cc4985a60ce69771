/*
 * Checks the emulator from both sides: as a client speaking the raw device wire, and as a test
 * steering the device object directly. A test typically adds a device, scripts or changes its
 * state, sends commands or control requests through a WireClient, and compares the replies with
 * what the device recorded. The device serves from the emulator's own thread, so effects without a
 * reply of their own are awaited with a bounded wait. Composition strings expected in replies come
 * from the default table for the device's controller type.
 */
#include "tests/emulator/Emulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/base/Errors.h"
#include "platform/usb/DeviceWire.h"
#include "platform/usb/DriverControlCodes.h"
#include "tests/emulator/WireClient.h"
#include "tests/support/TempSystemRoot.h"

namespace qm::emulator {
namespace {

using test::WireClient;
using usbwire::kAnswerFailure;
using usbwire::kAnswerPending;
using usbwire::kAnswerSuccess;
using usbwire::kFlagOverlapped;

// Upper bound for things that should happen; a wait of zero is used instead where a test only
// checks that something has not happened.
constexpr std::chrono::milliseconds kWait{10000};
constexpr uint32_t kSdkLineSize = 120;

// A missing or unreadable file gives an empty string, so the searches in its result then fail as
// ordinary expectations.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One reply read: the line up to its NUL, or "!<error>" when the read failed.
std::string Read(WireClient& client, uint32_t outSize = kSdkLineSize) {
    auto answer = client.ReadReply(outSize);
    if (!answer) return "!no answer";
    if (answer->ok != kAnswerSuccess) return "!" + std::to_string(answer->lastError);
    // When the caller's buffer left no room for a NUL, find returns npos and the whole data is
    // kept.
    return answer->data.substr(0, answer->data.find('\0'));
}

// Has the form Read gives a failed read, so tables can list "nothing queued" beside ordinary reply
// lines.
const std::string kNotReady = "!" + std::to_string(ERROR_NOT_READY);

// googletest builds a new fixture for each test, so every test starts with an emulator without
// devices and may use instance 0 again. Clients local to a test body are gone before the emulator
// is destroyed.
class EmulatorTest : public testing::Test {
protected:
    EmulatedDevice& Add(EmulatedDeviceConfig config) { return m_emulator.AddDevice(std::move(config)); }

    Emulator m_emulator;
};

TEST_F(EmulatorTest, DevicesAppearAsSocketAndHardwareIdPerClassAndInstance) {
    EmulatedDevice& first = Add(EmulatedDeviceConfig::ForProductId(0x7802, 0));
    // This product id is not in the type table; the device is still served, with its id in the
    // hardware-id file.
    auto alternative = EmulatedDeviceConfig::ForProductId(0x7804, 2);
    alternative.interfaceClass = kAlternativeInterfaceClass;
    EmulatedDevice& second = Add(alternative);

    const auto root = qm::test::TestSystemRoot() / "devices";
    EXPECT_EQ(first.SocketPath(), root / "{B99AC712-281F-4398-982F-A646D968ECC4}" / "0000.sock");
    EXPECT_EQ(second.SocketPath(), root / "{6850537E-9503-42CE-96DD-47049E09BA40}" / "0002.sock");
    EXPECT_TRUE(std::filesystem::is_socket(first.SocketPath()));
    EXPECT_TRUE(std::filesystem::is_socket(second.SocketPath()));
    EXPECT_NE(ReadFile(first.HardwareIdPath()).find("PID_7802"), std::string::npos);
    EXPECT_NE(ReadFile(second.HardwareIdPath()).find("PID_7804"), std::string::npos);

    // The product id differs from the first device's, but class and instance are the same, and
    // those two alone decide what counts as a duplicate.
    EXPECT_THROW(Add(EmulatedDeviceConfig::ForProductId(0x7801, 0)), std::runtime_error);
}

TEST_F(EmulatorTest, DeviceInformationRequestsAnswerAsConfiguredOrFail) {
    EmulatedDevice& device = Add(EmulatedDeviceConfig::ForProductId(0x780A, 5));
    WireClient client(device.SocketPath());
    ASSERT_TRUE(client.Connected());

    auto info = client.Call(IOCTL_QM_READ_DEVICE_INFO, {}, 8);
    ASSERT_TRUE(info);
    // The explicit length is needed because the expected bytes contain NULs, at which a plain
    // literal would end. Bytes 4 and 5 are product id 0x780A, low byte first.
    EXPECT_EQ(info->data, std::string("\x01\0\0\0\x0A\x78\0\0", 8));
    auto index = client.Call(IOCTL_QM_READ_DEVICE_VALUE, {}, 4);
    ASSERT_TRUE(index);
    // The device value defaults to the instance number given above, 5, as four bytes with the low
    // one first.
    EXPECT_EQ(index->data, std::string("\x05\0\0\0", 4));
    // The caller's buffer size is only a limit: the answer still has the four bytes of the
    // configured version.
    auto version = client.Call(IOCTL_QM_READ_DRIVER_VERSION, {}, 8);  // the console passes 8
    ASSERT_TRUE(version);
    EXPECT_EQ(version->data, std::string("\x03\0\x01\x03", 4));

    device.SetAvailable(false);
    device.SetDriverVersion(DriverVersionBytes{0x02, 0xFF, 0x00, 0x00});
    info = client.Call(IOCTL_QM_READ_DEVICE_INFO, {}, 8);
    ASSERT_TRUE(info);
    // Only the low four bits of the first byte are compared, as these are what the test takes
    // availability from.
    EXPECT_EQ(info->data[0] & 0x0F, 0);
    version = client.Call(IOCTL_QM_READ_DRIVER_VERSION, {}, 4);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->data, std::string("\x02\xFF\0\0", 4));

    device.SetDeviceInfo(std::nullopt);
    device.SetDeviceValue(std::nullopt);
    device.SetDriverVersion(std::nullopt);
    // Clearing an answer makes its request fail, but the wire still carries a reply with an error
    // code, so the client gets an answer each time.
    for (DWORD code : {IOCTL_QM_READ_DEVICE_INFO, IOCTL_QM_READ_DEVICE_VALUE, IOCTL_QM_READ_DRIVER_VERSION}) {
        auto failed = client.Call(code, {}, 8);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->ok, kAnswerFailure);
        EXPECT_EQ(failed->lastError, ERROR_GEN_FAILURE);
    }
    // A request code the device does not serve fails with a different error from a known request
    // that has no answer configured.
    auto unknown = client.Call(0x222010, {}, 8);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->ok, kAnswerFailure);
    EXPECT_EQ(unknown->lastError, ERROR_INVALID_FUNCTION);
}

struct WhoCase {
    uint16_t productId;
    const char* reply;
};

// Covers the seven types of the table and, with 0x7804, an id outside it, which falls back to
// sixteen zeros.
TEST_F(EmulatorTest, EachControllerTypeAnswersWhoWithItsComposition) {
    const WhoCase cases[] = {
        {0x7801, "aWHO1411111000000000\r\n"}, {0x7802, "aWHO1421121000000000\r\n"},
        {0x7803, "aWHO1000020000000000\r\n"}, {0x7808, "aWHO1421100000000000\r\n"},
        {0x7809, "aWHO1400000000000000\r\n"}, {0x780A, "aWHO1400000000000000\r\n"},
        {0x780B, "aWHO2000000000000000\r\n"}, {0x7804, "aWHO0000000000000000\r\n"},
    };
    int instance = 0;
    for (const WhoCase& c : cases) {
        // Devices of earlier rounds stay plugged in under the same interface class, so each round
        // needs its own instance number.
        EmulatedDevice& device = Add(EmulatedDeviceConfig::ForProductId(c.productId, instance++));
        WireClient client(device.SocketPath());
        auto sent = client.SendCommand("rWHO");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->ok, kAnswerSuccess);
        // The reply is queued by the time the send returns.
        EXPECT_EQ(Read(client), c.reply) << std::hex << c.productId;
        EXPECT_EQ(Read(client), kNotReady);
    }
}

// One command with the exchange scripted for it and the reads that must follow. An empty exchange
// leaves the answer to the controller model.
struct ShapeCase {
    const char* name;
    const char* command;
    Exchange exchange;
    std::vector<std::string> reads;  // each read's line, or kNotReady
};

// Runs through the reply shapes a client must cope with, all on one type 2 device and one
// connection. That type has a type 3 unit on port 3 by default, so the relayed rWHO returns
// 1000020000000000 behind the oTRN3: prefix, while port 5 has no unit and refuses.
TEST_F(EmulatorTest, ScriptedExchangeShapes) {
    const ShapeCase cases[] = {
        {"model", "rWHO", {}, {"aWHO1421121000000000\r\n", kNotReady}},
        {"continue lines", "rWHO", Exchange::Continue(2), {"xWHO\r\n", "xWHO\r\n", "aWHO1421121000000000\r\n"}},
        {"refusal", "cZMA    1000,1", Exchange::Refuse('3'), {"nZMA3\r\n", kNotReady}},
        {"not ready first", "rWHO", Exchange::NotReady(2), {kNotReady, kNotReady, "aWHO1421121000000000\r\n"}},
        {"status and late lines first", "rWHO",
         Exchange::Before({"sDEVICE INFO: ISMOUNTED CHANGED", "oZMA"}),
         {"sDEVICE INFO: ISMOUNTED CHANGED\r\n", "oZMA\r\n", "aWHO1421121000000000\r\n"}},
        {"short, unterminated and unknown lines", "rWHO",
         Exchange::Reply({"aWH", ReplyLine::Raw("aWHO1"), "zWHO1"}),
         {"aWH\r\n", "aWHO1", "zWHO1\r\n", kNotReady}},
        {"no reply", "cZST", Exchange::NoReply(), {kNotReady}},
        {"late completion", "fZMA    1000,1", Exchange::Reply({"qZMA", ReplyLine::After(2, "oZMA")}),
         {"qZMA\r\n", kNotReady, kNotReady, "oZMA\r\n"}},
        {"unknown command", "rXYZ", {}, {"nXYZ1\r\n"}},
        {"relay to the autofocus unit", "cTRN3:rWHO", {}, {"oTRN3:aWHO1000020000000000\r\n"}},
        {"relay to an empty port", "cTRN5:rSXR", {}, {"nTRN5\r\n"}},
        {"too short to answer", "rW", {}, {kNotReady}},
    };
    EmulatedDevice& device = Add(EmulatedDeviceConfig::ForProductId(0x7802));
    WireClient client(device.SocketPath());
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        device.ScriptNextExchange(c.exchange);
        auto sent = client.SendCommand(c.command);
        ASSERT_TRUE(sent);
        // The send succeeds in each case, even for a refusal or an unknown command: the outcome is
        // in the reply lines, not in the result of the write.
        EXPECT_EQ(sent->ok, kAnswerSuccess);
        // The cases share a reply queue. A line that one case leaves unread would turn up in the
        // first read of the next.
        for (const std::string& expected : c.reads) EXPECT_EQ(Read(client), expected);
        // Drops whatever is left of this case's script, so it cannot answer the next case's
        // command.
        device.ClearScripts();
    }
}

TEST_F(EmulatorTest, LongLinesAreCutToTheCallersBuffer) {
    EmulatedDevice& device = Add({});
    WireClient client(device.SocketPath());
    device.QueueLines({"aWHO1411111000000000", "aWHO1"});
    // A read with no buffer fails without using up the line: the 8-byte read below still gets the
    // start of the first one.
    auto none = client.ReadReply(0);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->ok, kAnswerFailure);
    EXPECT_EQ(none->lastError, ERROR_INSUFFICIENT_BUFFER);
    auto cut = client.ReadReply(8);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->data, "aWHO1411");  // no room for a terminator; the rest is dropped
    auto whole = client.ReadReply(64);
    ASSERT_TRUE(whole);
    // Five characters, the line end and one NUL make 8 bytes, although the buffer had room for 64.
    EXPECT_EQ(whole->data, std::string("aWHO1\r\n\0", 8));
}

// The first rule matches any leading letter before ZMA and is good for two commands, so cZMA1 and
// fZMA2 are refused and the third gets through to the model. The rule for rWHO has no wildcard, so
// rWHO1 does not match it.
TEST_F(EmulatorTest, CommandRulesMatchByPatternAndCount) {
    EmulatedDevice& device = Add({});
    device.ScriptCommand("?ZMA*", Exchange::Refuse('2'), 2);
    device.ScriptCommand("rWHO", Exchange::Continue(1));
    WireClient client(device.SocketPath());
    const std::pair<const char*, std::vector<std::string>> steps[] = {
        {"cZMA1", {"nZMA2\r\n"}},
        {"fZMA2", {"nZMA2\r\n"}},
        {"cZMA       3,1", {"oZMA\r\n"}},  // the rule is used up; the model answers
        {"rWHO", {"xWHO\r\n", "aWHO1411111000000000\r\n"}},
        {"rWHO1", {"aWHO1411111000000000\r\n"}},  // exact patterns match exact texts only
    };
    for (const auto& [command, reads] : steps) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(client.SendCommand(command));
        for (const std::string& expected : reads) EXPECT_EQ(Read(client), expected);
    }
}

TEST_F(EmulatorTest, FailedWriteTakesNothing) {
    EmulatedDevice& device = Add({});
    device.ScriptNextExchange(Exchange::FailWrite(ERROR_WRITE_FAULT));
    WireClient client(device.SocketPath());
    auto sent = client.SendCommand("rWHO");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->ok, kAnswerFailure);
    EXPECT_EQ(sent->lastError, ERROR_WRITE_FAULT);
    EXPECT_EQ(Read(client), kNotReady);
    ASSERT_EQ(device.Commands().size(), 1u);
    // The failed command is still recorded, marked as not taken, and CommandTexts leaves it out.
    EXPECT_FALSE(device.Commands()[0].taken);
    EXPECT_TRUE(device.CommandTexts().empty());
}

TEST_F(EmulatorTest, RecordsEveryCommandInOrderWithItsConnection) {
    EmulatedDevice& device = Add({});
    WireClient first(device.SocketPath());
    WireClient second(device.SocketPath());
    ASSERT_TRUE(first.SendCommand("rWHO"));
    ASSERT_TRUE(second.SendCommand("cNMS1:QM 720"));
    ASSERT_TRUE(first.SendCommand("cDIE  8786"));

    auto commands = device.Commands();
    ASSERT_EQ(commands.size(), 3u);
    // The commands of the two clients are interleaved on purpose, so the record has to keep both
    // arrival order and the connection each one came from.
    EXPECT_EQ(commands[0].connection, commands[2].connection);
    EXPECT_NE(commands[0].connection, commands[1].connection);
    EXPECT_EQ(device.CommandTexts(), (std::vector<std::string>{"rWHO", "cNMS1:QM 720", "cDIE  8786"}));

    // Another thread's commands can be awaited.
    std::thread sender([&] {
        WireClient client(device.SocketPath());
        for (int i = 0; i < 5; ++i) client.SendCommand("rWHO");
    });
    // Three commands from above and five from the thread make 8.
    EXPECT_TRUE(device.WaitForCommands(8, kWait));
    // Joining before the record is cleared ensures that the sender is finished and cannot add to
    // it afterwards.
    sender.join();
    device.ClearCommands();
    // With no time to wait this is a plain check, and it fails because the record was just
    // emptied.
    EXPECT_FALSE(device.WaitForCommands(1, std::chrono::milliseconds(0)));
}

TEST_F(EmulatorTest, SynchronousStatusReadsReturnTheCurrentBlock) {
    EmulatedDevice& device = Add({});
    WireClient client(device.SocketPath());
    device.SetStatusByte(28, 3);
    device.SetStatusByte(63, 0xFE);
    // Without the overlapped flag a read does not wait for a change, so the second pass gets the
    // same block as the first.
    for (int i = 0; i < 2; ++i) {
        auto block = client.Call(IOCTL_QM_READ_STATUS, {}, 64);
        ASSERT_TRUE(block);
        ASSERT_EQ(block->ok, kAnswerSuccess);
        ASSERT_EQ(block->data.size(), 64u);
        EXPECT_EQ(static_cast<uint8_t>(block->data[28]), 3);
        EXPECT_EQ(static_cast<uint8_t>(block->data[63]), 0xFE);
    }
    // The block has 64 bytes, so 63 is the last valid index and 64 is the first to be rejected.
    EXPECT_THROW(device.SetStatusByte(64, 1), std::out_of_range);
}

TEST_F(EmulatorTest, ChangesAtTheMicroscopeShowInTheStatusBlock) {
    EmulatedDevice& device = Add(EmulatedDeviceConfig::ForControllerType(2));  // DIA halogen, own fibre
    // Changes the model the way an operator at the stand would, without any command on the wire.
    // The expectations then look for the new state in the status block: 75 tenths shows as the
    // value 75, and a transmission of 25 as 25.
    device.AtTheMicroscope([](ControllerModel& model) {
        model.Lamps().SetDiaOn(true);
        model.Lamps().SetDiaTenths(75);
        model.Lamps().SetEpiOn(true);
        model.Lamps().SetTransmission(25);
    });
    const StatusBlock block = device.GetStatusBlock();
    EXPECT_EQ(block[LampModel::kDiaByte] & 0x08, 0x08);
    EXPECT_EQ(block[LampModel::kDiaVoltsByte], 75);
    EXPECT_EQ(block[LampModel::kEpiByte] & 0x08, 0x08) << "the shutter is open";
    EXPECT_EQ(block[LampModel::kEpiVoltsByte], 25);
    EXPECT_TRUE(device.CommandTexts().empty()) << "no command made the change";
}

// An overlapped read that cannot complete is answered twice under the same request id: first with
// a pending notice, later with the result. Pending reads complete on a change of the block's
// contents or on an explicit repeat, not on a write that leaves the contents as they were.
TEST_F(EmulatorTest, OverlappedStatusReadsPendUntilTheBlockChanges) {
    EmulatedDevice& device = Add({});
    WireClient client(device.SocketPath());

    // The first read gets the block at once; the next one pends.
    auto first = client.Call(IOCTL_QM_READ_STATUS, {}, 64, kFlagOverlapped);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->ok, kAnswerSuccess);
    // The first read was answered with data, so nothing may be counted as pending yet.
    EXPECT_FALSE(device.WaitForPendingStatusReads(1, std::chrono::milliseconds(0)));
    uint32_t id = client.Submit(IOCTL_QM_READ_STATUS, kFlagOverlapped, {}, 64);
    EXPECT_TRUE(device.WaitForPendingStatusReads(1, kWait));
    // Takes the pending notice off the wire, so that the next Await on this id can only return the
    // completion.
    auto notice = client.Await(id);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->ok, kAnswerPending);
    EXPECT_EQ(device.PendingStatusReads(), 1u);

    // Commands on the same connection are not held up by it.
    ASSERT_TRUE(client.SendCommand("rWHO"));
    EXPECT_EQ(Read(client), "aWHO1411111000000000\r\n");

    const uint8_t before = device.GetStatusBlock()[5];
    device.SetStatusByte(5, before);  // no change: still pending
    // Looks without waiting, and must find no second answer for this id.
    EXPECT_FALSE(client.Await(id, std::chrono::milliseconds(0)));
    device.SetStatusByte(5, before + 1);
    auto changed = client.Await(id);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->ok, kAnswerSuccess);
    EXPECT_EQ(changed->data[5], before + 1);

    // The same contents offered again complete a pending read too.
    id = client.Submit(IOCTL_QM_READ_STATUS, kFlagOverlapped, {}, 64);
    ASSERT_EQ(client.Await(id)->ok, kAnswerPending);
    device.RepeatStatusBlock();
    auto repeated = client.Await(id);
    ASSERT_TRUE(repeated);
    // The repeat carries the block as it stood after the earlier change, byte 5 included.
    EXPECT_EQ(repeated->data, changed->data);
}

TEST_F(EmulatorTest, ScriptedStatusOutcomesCompleteReadsWithoutABlock) {
    EmulatedDevice& device = Add({});
    WireClient client(device.SocketPath());
    // Uses up the block that a connection's first overlapped read gets at once; without it the
    // read below would complete instead of pending.
    ASSERT_TRUE(client.Call(IOCTL_QM_READ_STATUS, {}, 64, kFlagOverlapped));

    uint32_t id = client.Submit(IOCTL_QM_READ_STATUS, kFlagOverlapped, {}, 64);
    ASSERT_EQ(client.Await(id)->ok, kAnswerPending);
    // Two outcomes are queued while one read is pending. That read takes the empty success, and
    // the failure stays for the next read, which then ends at once.
    device.ScriptStatusReads({StatusReadOutcome::ZeroBytes(), StatusReadOutcome::Fail(ERROR_NOT_READY)});
    auto empty = client.Await(id);  // the pending read takes the first outcome
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->ok, kAnswerSuccess);
    EXPECT_TRUE(empty->data.empty());

    auto notReady = client.Call(IOCTL_QM_READ_STATUS, {}, 64, kFlagOverlapped);
    ASSERT_TRUE(notReady);
    EXPECT_EQ(notReady->ok, kAnswerFailure);
    EXPECT_EQ(notReady->lastError, ERROR_NOT_READY);
}

TEST_F(EmulatorTest, ClosingAHandleDropsItsPendingReads) {
    EmulatedDevice& device = Add({});
    {
        WireClient client(device.SocketPath());
        ASSERT_TRUE(client.Call(IOCTL_QM_READ_STATUS, {}, 64, kFlagOverlapped));
        uint32_t id = client.Submit(IOCTL_QM_READ_STATUS, kFlagOverlapped, {}, 64);
        ASSERT_EQ(client.Await(id)->ok, kAnswerPending);
        EXPECT_EQ(device.PendingStatusReads(), 1u);
    }
    // The emulator notices the closed connection on its own thread, so the pending count is
    // reliable only after this wait.
    EXPECT_TRUE(device.WaitForOpenConnections(0, kWait));
    EXPECT_EQ(device.PendingStatusReads(), 0u);
    device.SetStatusByte(1, 1);  // nothing left to complete
}

TEST_F(EmulatorTest, UnplugClosesConnectionsAndPlugServesAgain) {
    EmulatedDevice& device = Add(EmulatedDeviceConfig::ForProductId(0x7803));
    WireClient client(device.SocketPath());
    // Takes the immediate first block, so that the read submitted next is left pending when the
    // device is unplugged.
    ASSERT_TRUE(client.Call(IOCTL_QM_READ_STATUS, {}, 64, kFlagOverlapped));
    uint32_t pending = client.Submit(IOCTL_QM_READ_STATUS, kFlagOverlapped, {}, 64);
    ASSERT_EQ(client.Await(pending)->ok, kAnswerPending);
    device.QueueLines({"sLEFT OVER"});

    device.Unplug();
    EXPECT_FALSE(device.IsPlugged());
    EXPECT_FALSE(std::filesystem::exists(device.SocketPath()));
    EXPECT_FALSE(std::filesystem::exists(device.HardwareIdPath()));
    EXPECT_TRUE(client.WaitForDrop());
    // The unplugged device sends no completion for the read; the client only sees its connection
    // drop.
    EXPECT_FALSE(client.Await(pending, std::chrono::milliseconds(0)));
    EXPECT_FALSE(WireClient(device.SocketPath()).Connected());

    device.Plug();
    EXPECT_TRUE(std::filesystem::exists(device.HardwareIdPath()));
    // The old connection does not come back with the device, so a new client is needed after
    // plugging in.
    WireClient again(device.SocketPath());
    ASSERT_TRUE(again.Connected());
    EXPECT_EQ(Read(again), kNotReady);  // lines of before the unplug are gone
    ASSERT_TRUE(again.SendCommand("rWHO"));
    EXPECT_EQ(Read(again), "aWHO1000020000000000\r\n");
}

TEST_F(EmulatorTest, UnplugScriptedOnACommandLeavesItUnanswered) {
    EmulatedDevice& device = Add({});
    device.ScriptCommand("cZMA*", Exchange::Unplug());
    WireClient client(device.SocketPath());
    ASSERT_TRUE(client.SendCommand("rWHO"));
    // The device goes away while handling this command, so the send gets no answer at all. The
    // command is nevertheless recorded as received, as the last check shows.
    EXPECT_FALSE(client.SendCommand("cZMA1000"));
    EXPECT_TRUE(client.WaitForDrop());
    EXPECT_FALSE(device.IsPlugged());
    EXPECT_EQ(device.CommandTexts(), (std::vector<std::string>{"rWHO", "cZMA1000"}));
}

// The scripted composition differs from the model's own for type 1, so the replies show who
// answered: 1400000000000000 comes from the conversation, 1411111000000000 from the model once the
// steps are used up.
TEST_F(EmulatorTest, ConversationReportsCommandsItDidNotExpect) {
    EmulatedDevice& device = Add({});
    Exchange moved = Exchange::Reply({"xZMA", "oZMA"});
    // These edits are applied to the status block as part of the exchange, in addition to its two
    // reply lines.
    moved.statusEdits = {{56, 0x12}, {59, 0x34}};
    device.ExpectConversation({
        {"rWHO", Exchange::Reply({"aWHO1400000000000000"})},
        {"cZMA    1000,1", moved},
    });
    WireClient client(device.SocketPath());

    ASSERT_TRUE(client.SendCommand("rWHO"));
    EXPECT_EQ(Read(client), "aWHO1400000000000000\r\n");
    ASSERT_TRUE(client.SendCommand("cZMA    1000,1"));
    EXPECT_EQ(Read(client), "xZMA\r\n");
    EXPECT_EQ(Read(client), "oZMA\r\n");
    EXPECT_EQ(device.GetStatusBlock()[56], 0x12);
    EXPECT_EQ(device.GetStatusBlock()[59], 0x34);
    EXPECT_EQ(device.RemainingConversationSteps(), 0u);
    EXPECT_TRUE(device.UnexpectedCommands().empty());

    // Anything after the script is unexpected, and the model still answers it.
    ASSERT_TRUE(client.SendCommand("rWHO"));
    EXPECT_EQ(Read(client), "aWHO1411111000000000\r\n");
    EXPECT_EQ(device.UnexpectedCommands(), std::vector<std::string>{"rWHO"});
}

// The command matches the second step, but only the step next in line counts. It is reported as
// unexpected and uses up no step, so both remain.
TEST_F(EmulatorTest, ConversationOutOfOrderIsReported) {
    EmulatedDevice& device = Add({});
    device.ExpectConversation({{"cZST", {}}, {"rWHO", {}}});
    WireClient client(device.SocketPath());
    ASSERT_TRUE(client.SendCommand("rWHO"));
    EXPECT_EQ(device.UnexpectedCommands(), std::vector<std::string>{"rWHO"});
    EXPECT_EQ(device.RemainingConversationSteps(), 2u);
}

TEST_F(EmulatorTest, APeerOffTheWireIsDropped) {
    EmulatedDevice& device = Add({});
    WireClient good(device.SocketPath());
    // The second and third headers exceed the payload limit by exactly one byte, with the other
    // fields valid, so each shows that its own size field is checked.
    const usbwire::RequestHeader bad[] = {
        {0x12345678, 1, IOCTL_QM_WRITE_COMMAND, 0, 0, 4},                                   // wrong magic
        {usbwire::kRequestMagic, 1, IOCTL_QM_WRITE_COMMAND, 0, 0, usbwire::kMaxPayload + 1},  // input too large
        {usbwire::kRequestMagic, 1, IOCTL_QM_READ_REPLY, 0, usbwire::kMaxPayload + 1, 0},    // output too large
    };
    for (const usbwire::RequestHeader& header : bad) {
        WireClient peer(device.SocketPath());
        // Only the header is sent, never a payload, so the device must decide to drop the peer
        // from the header alone.
        ASSERT_TRUE(peer.SendRaw(std::string_view(reinterpret_cast<const char*>(&header), sizeof header)));
        EXPECT_TRUE(peer.WaitForDrop());
    }
    EXPECT_TRUE(device.Commands().empty());
    // This connection was open the whole time and must still work, as dropping a bad peer may not
    // affect the others.
    ASSERT_TRUE(good.SendCommand("rWHO"));
    EXPECT_EQ(Read(good), "aWHO1411111000000000\r\n");
}

}  // namespace
}  // namespace qm::emulator
