/*
 * Checks the focus drive's command replies, position, software limits, autofocus state and status
 * bytes, first on a bare FocusModel and then through an emulated device. The parameterised cases
 * start from a fresh model, while the limit, autofocus and status tests send sequences to one
 * model, so their steps depend on their order. The drive type is passed in with each call to
 * Answer and StatusBytes, so one model can be read as a plain drive, an autofocus or none. The
 * last test sends its commands over the device's socket and reads the outcome from the status
 * block.
 */
#include "tests/emulator/FocusModel.h"

#include <gtest/gtest.h>

#include "tests/emulator/Emulator.h"
#include "tests/emulator/WireClient.h"

namespace qm::emulator {
namespace {

// One command to a drive in a given state, with the replies it gives and the
// state it leaves.
struct FocusCase {
    // Becomes part of the test's name, so it must be unique and hold no blanks or punctuation.
    const char* name;
    FocusDrive drive;
    int32_t startPosition;
    const char* command;
    // In the order sent: an "f" command that is accepted gives a "q" line and then an "o" line, a
    // "c" command just the "o" line.
    std::vector<std::string> replies;
    int32_t position;  // afterwards
};

class FocusCommandTest : public testing::TestWithParam<FocusCase> {};

TEST_P(FocusCommandTest, AnswersAndMoves) {
    const FocusCase& c = GetParam();
    FocusModel model;
    model.SetPosition(c.startPosition);
    auto replies = model.Answer(c.command, c.drive);
    // A command that is not the drive's gives nullopt, so this must stop the test before the
    // replies are dereferenced.
    ASSERT_TRUE(replies);
    EXPECT_EQ(*replies, c.replies);
    EXPECT_EQ(model.Position(), c.position);
}

// Relative moves are judged by where they end: from 1000, -20000 gives -19000 and is accepted,
// while from -19000, -1001 gives -20001, one step below the lower limit of -20000. A refused
// command must leave the position as it was. The digit after the code in a refusal tells the
// cause: 2 for a bad value, 5 for a missing drive or autofocus.
INSTANTIATE_TEST_SUITE_P(
    Cases, FocusCommandTest,
    testing::Values(
        FocusCase{"ReadPosition", FocusDrive::Focus, -1000, "rSPR", {"aSPR-1000\r\n"}, -1000},
        FocusCase{"AbsoluteOverlapped", FocusDrive::Focus, 0, "fZMA  123456,3", {"qZMA\r\n", "oZMA\r\n"}, 123456},
        FocusCase{"AbsoluteCommand", FocusDrive::Focus, 0, "cZMA  -20000,1", {"oZMA\r\n"}, -20000},
        FocusCase{"RelativeMove", FocusDrive::Autofocus, 1000, "cZMB  -20000,1", {"oZMB\r\n"}, -19000},
        FocusCase{"BeyondUpperLimitRefused", FocusDrive::Focus, 0, "cZMA  380001,1", {"nZMA2\r\n"}, 0},
        FocusCase{"RelativeBeyondLowerRefused", FocusDrive::Focus, -19000, "cZMB   -1001,1", {"nZMB2\r\n"}, -19000},
        FocusCase{"SpeedOutOfRangeRefused", FocusDrive::Focus, 0, "cZMA    1000,8", {"nZMA2\r\n"}, 0},
        FocusCase{"MalformedTargetRefused", FocusDrive::Focus, 0, "cZMA   10x00,1", {"nZMA2\r\n"}, 0},
        FocusCase{"NoSpeedRefused", FocusDrive::Focus, 0, "cZMA    1000", {"nZMA2\r\n"}, 0},
        FocusCase{"NoDriveRefused", FocusDrive::None, 0, "cZMA    1000,1", {"nZMA5\r\n"}, 0},
        FocusCase{"Abort", FocusDrive::Focus, 5, "cZST", {"oZST\r\n"}, 5},
        FocusCase{"SoftwareLimitsRead", FocusDrive::Focus, 0, "rFLR8", {"aFLR8:  380000,  -20000\r\n"}, 0},
        FocusCase{"AutofocusOnPlainDriveRefused", FocusDrive::Focus, 0, "rAFR", {"nAFR5\r\n"}, 0},
        FocusCase{"AutofocusMode", FocusDrive::Autofocus, 0, "rAFR", {"aAFR1\r\n"}, 0},
        FocusCase{"AutofocusStatus", FocusDrive::Autofocus, 0, "rAFS", {"aAFS9\r\n"}, 0},
        FocusCase{"OffsetValues", FocusDrive::Autofocus, 0, "rSVC", {"aSVC0:1,0,181,-181\r\n"}, 0},
        FocusCase{"OffsetBeyondRangeRefused", FocusDrive::Autofocus, 0, "cOFS182", {"nOFS2\r\n"}, 0},
        FocusCase{"SearchBadModeRefused", FocusDrive::Autofocus, 0, "fGSC3", {"nGSC2\r\n"}, 0}),
    [](const testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

// Asked with an autofocus drive, so that a nullopt can't come from a missing drive. "rSP" and the
// empty string are shorter than a four-character head.
TEST(FocusModelTest, OtherCommandsAreNotTheDrives) {
    FocusModel model;
    for (const char* command : {"rWHO", "rIFA8", "cZMX1", "rSP", ""})
        EXPECT_FALSE(model.Answer(command, FocusDrive::Autofocus)) << command;
}

// A software-limit command, the limits it leaves (upper, lower) or its refusal.
struct LimitCase {
    const char* command;
    const char* reply;
    // The lower limit comes first in the rows below, then the upper.
    int32_t lower;
    int32_t upper;
};

TEST(FocusModelTest, SoftwareLimitsFollowTheirCommands) {
    // The rows build on each other: the second lowers the upper limit to 2500, which is why the
    // third is refused for 3000, and the seventh must restore 380000 for the rows after it.
    // Refused rows repeat the limits of the row before.
    const LimitCase cases[] = {
        {"cFLQ8:2,   -5000", "oFLQ\r\n", -5000, 380000},
        {"cFLP8:1", "oFLP\r\n", -5000, 2500},       // the current position (2500)
        {"cFLQ8:2,    3000", "nFLQ2\r\n", -5000, 2500},  // lower above upper
        {"cFLP8:2,  380001", "nFLP2\r\n", -5000, 2500},  // beyond the travel
        {"cFLP8:3", "nFLP2\r\n", -5000, 2500},
        {"cFLQ9:0", "nFLQ2\r\n", -5000, 2500},
        {"cFLP8:0", "oFLP\r\n", -5000, 380000},     // back to the travel limit
        {"cFLQ8:1", "oFLQ\r\n", 2500, 380000},
        {"cFLQ8:0", "oFLQ\r\n", -20000, 380000},
    };
    FocusModel model;
    // Form 1 of the limit commands takes over this position, so it must differ from both travel
    // limits to be told apart from them.
    model.SetPosition(2500);
    for (const LimitCase& c : cases) {
        auto replies = model.Answer(c.command, FocusDrive::Focus);
        ASSERT_TRUE(replies) << c.command;
        EXPECT_EQ(*replies, std::vector<std::string>{c.reply}) << c.command;
        EXPECT_EQ(model.SoftwareLower(), c.lower) << c.command;
        EXPECT_EQ(model.SoftwareUpper(), c.upper) << c.command;
    }
    // A move stops at the software limits, not at the travel.
    model.Answer("cFLP8:2,    3000", FocusDrive::Focus);
    // 3001 is one step above the new limit but well within the travel. An empty optional would
    // compare unequal to the vector, so the comparison needs no check first.
    EXPECT_EQ(model.Answer("cZMA    3001,1", FocusDrive::Focus), std::vector<std::string>{"nZMA2\r\n"});
}

TEST(FocusModelTest, AutofocusStateFollowsItsCommands) {
    FocusModel model;
    const FocusDrive af = FocusDrive::Autofocus;
    EXPECT_EQ(model.Answer("cAFG2", af), std::vector<std::string>{"oAFG\r\n"});
    EXPECT_EQ(model.AfMode(), 2);
    // The refused mode 0 leaves the mode at 2; it is cGST that takes it back to 1.
    EXPECT_EQ(model.Answer("cAFG0", af), std::vector<std::string>{"nAFG2\r\n"});
    EXPECT_EQ(model.Answer("cGST", af), std::vector<std::string>{"oGST\r\n"});
    EXPECT_EQ(model.AfMode(), 1);

    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(model.Answer("fGSC2", af), (std::vector<std::string>{"qGSC\r\n", "oGSC\r\n"}));
    EXPECT_EQ(model.AfStatusCode(), FocusModel::kJustFocus);
    // Moved away from kJustFocus first, so that the second search has to set it again.
    model.SetAfStatusCode(FocusModel::kOutOfRange);
    EXPECT_EQ(model.Answer("fGSC1,10,1", af), (std::vector<std::string>{"qGSC\r\n", "oGSC\r\n"}));
    EXPECT_EQ(model.AfStatusCode(), FocusModel::kJustFocus);

    EXPECT_EQ(model.Answer("cOFS-181", af), std::vector<std::string>{"oOFS\r\n"});
    EXPECT_EQ(model.Answer("rOFR", af), std::vector<std::string>{"aOFR-181\r\n"});
    EXPECT_EQ(model.Answer("cOMS1", af), std::vector<std::string>{"oOMS\r\n"});
    EXPECT_EQ(model.Answer("cOMS2", af), std::vector<std::string>{"nOMS2\r\n"});
    EXPECT_EQ(model.Answer("rOMY", af), std::vector<std::string>{"aOMY1\r\n"});
    // Shows both earlier settings at once: against the fresh answer "0:1,0,181,-181", the leading
    // 0 has become 1 through cOMS1 and the offset 0 has become -181.
    EXPECT_EQ(model.Answer("rSVC", af), std::vector<std::string>{"aSVC1:1,-181,181,-181\r\n"});
}

// Picks the values in the order of the offsets asked for, not of the edits. An offset without an
// edit adds nothing, so the result comes out shorter and the comparison fails.
std::vector<uint8_t> Bytes(const std::vector<StatusEdit>& edits, std::initializer_list<std::size_t> offsets) {
    std::vector<uint8_t> bytes;
    for (std::size_t offset : offsets)
        for (const StatusEdit& edit : edits)
            if (edit.offset == offset) bytes.push_back(edit.value);
    return bytes;
}

TEST(FocusModelTest, StatusBytesCarryPositionFlagsAndAutofocus) {
    FocusModel model;
    model.SetPosition(-1000);
    auto bytes = model.StatusBytes(FocusDrive::Focus);
    // The position is a 32-bit two's complement number, high byte first: -1000 is 0xFFFFFC18.
    EXPECT_EQ(Bytes(bytes, {56, 57, 58, 59}), (std::vector<uint8_t>{0xFF, 0xFF, 0xFC, 0x18}));
    EXPECT_EQ(Bytes(bytes, {18, 19, 31, 16, 17}), (std::vector<uint8_t>{0x01, 0, 0, 0, 0}));

    // At the software upper limit, running, offset -2, offset mode on.
    model.Answer("cZMA  380000,1", FocusDrive::Autofocus);
    model.Answer("cAFG2", FocusDrive::Autofocus);
    model.Answer("cOFS-2", FocusDrive::Autofocus);
    model.Answer("cOMS1", FocusDrive::Autofocus);
    bytes = model.StatusBytes(FocusDrive::Autofocus);
    // 380000 is 0x0005CC60.
    EXPECT_EQ(Bytes(bytes, {56, 57, 58, 59}), (std::vector<uint8_t>{0x00, 0x05, 0xCC, 0x60}));
    // The 2 from bit 5 up marks the upper limit, as a 1 there marks the lower one further down.
    // The last two bytes are the offset as a 16-bit number, -2 being 0xFFFE.
    EXPECT_EQ(Bytes(bytes, {18, 19, 31, 16, 17}), (std::vector<uint8_t>{0x02 | 0x04 | 0x08 | (2 << 5), 0x04, 9, 0xFF, 0xFE}));

    model.Answer("cZMA  -20000,1", FocusDrive::Autofocus);
    // Read as a plain drive, the same model shows the drive code 0x01 and the lower limit,
    // together 0x21.
    EXPECT_EQ(Bytes(model.StatusBytes(FocusDrive::Focus), {18}), std::vector<uint8_t>{0x01 | (1 << 5)});
    // Without a drive the byte is 0, although the model still stands at its limit.
    EXPECT_EQ(Bytes(model.StatusBytes(FocusDrive::None), {18}), std::vector<uint8_t>{0});
}

// Through the device: the block starts with the drive's state, and a move
// shows in it; the composition decides the drive type.
TEST(FocusModelTest, DeviceReportsMovesInItsStatusBlock) {
    Emulator emulator;
    EmulatedDevice& focus = emulator.AddDevice(EmulatedDeviceConfig::ForControllerType(1, 0));
    EmulatedDevice& autofocus = emulator.AddDevice(EmulatedDeviceConfig::ForControllerType(3, 1));
    EXPECT_EQ(focus.GetStatusBlock()[18], 0x01 | (0 << 5));
    EXPECT_EQ(autofocus.GetStatusBlock()[18], 0x02);
    EXPECT_EQ(autofocus.GetStatusBlock()[31], FocusModel::kOutOfRange);

    test::WireClient client(focus.SocketPath());
    ASSERT_TRUE(client.SendCommand("fZMA  200000,2"));
    // Both lines must be read, or the second would be taken for the answer to the next command.
    EXPECT_EQ(client.ReadLine(), "qZMA\r\n");
    EXPECT_EQ(client.ReadLine(), "oZMA\r\n");
    StatusBlock block = focus.GetStatusBlock();
    // 200000 is 0x00030D40.
    EXPECT_EQ((std::vector<uint8_t>{block[56], block[57], block[58], block[59]}),
              (std::vector<uint8_t>{0x00, 0x03, 0x0D, 0x40}));
    ASSERT_TRUE(client.SendCommand("rIFB8"));
    // The lower limit comes first here, the reverse of the rFLR8 answer.
    EXPECT_EQ(client.ReadLine(), "aIFB8:  -20000,  380000,       1\r\n");

    // A scripted status byte stays until the drive's state moves again.
    focus.SetStatusByte(59, 0x41);
    ASSERT_TRUE(client.SendCommand("rWHO"));
    // The answer itself doesn't matter, but waiting for it makes sure the command has been handled
    // before the block is read.
    client.ReadLine();
    EXPECT_EQ(focus.GetStatusBlock()[59], 0x41);
    // A drive command that moves nothing is enough to bring the drive's own byte back.
    ASSERT_TRUE(client.SendCommand("rSPR"));
    EXPECT_EQ(client.ReadLine(), "aSPR200000\r\n");
    EXPECT_EQ(focus.GetStatusBlock()[59], 0x40);
}

}  // namespace
}  // namespace qm::emulator
