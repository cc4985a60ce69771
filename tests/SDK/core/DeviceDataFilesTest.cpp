/*
 * Checks how a controller's name tables are kept as text files in a user and a shared data folder,
 * and how table reads are then answered from those files. A typical test prepares the folders and
 * an emulated controller, calls UpdateCachedParam, and compares three results: the commands sent,
 * the files on disk and what AnswerLocally returns. The expected sources, in order, are the user
 * copy, the shared copy and the controller itself. The folders on disk and the clock scale outlive
 * a single test, so the fixture resets both, and tests that loop over cases empty the folders
 * again in each pass.
 */
#include "SDK/core/DeviceDataFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "SDK/core/CodeText.h"
#include "SDK/core/SdkFolders.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Clock.h"
#include "platform/base/Paths.h"
#include "tests/SDK/core/EngineTestHost.h"
#include "tests/emulator/ControllerModel.h"
#include "tests/emulator/ModelDataTables.h"

namespace {

namespace fs = std::filesystem;
using namespace qm::datafiles;
using qm::emulator::ControllerModel;
using qm::emulator::Exchange;
using qm::test::EngineOnDevice;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The result is dereferenced without a check, so callers must pass a path that qm::HostPath can
// map.
fs::path Host(const std::string& windowsPath) { return *qm::HostPath(windowsPath); }

std::string UserFile(const char* word, const std::string& version, int table) {
    return GetUserDataFolder(word) + "\\" + version + "\\" + TableInfo(table).fileName;
}
std::string SharedFile(const char* word, const std::string& version, int table) {
    return GetSharedDataFolder(word) + "\\" + version + "\\" + TableInfo(table).fileName;
}

// Gives nullopt when the file cannot be read, which keeps a missing file apart from an empty one.
// EXPECT_FALSE(FileText(...)) therefore asserts that there is no readable file, not that its text
// is empty.
std::optional<std::string> FileText(const std::string& windowsPath) {
    std::string content;
    if (qm::ReadWholeFile(Host(windowsPath), content) != ERROR_SUCCESS) return std::nullopt;
    return content;
}

// Makes the parent folders first, so a test can place a file right after RemoveDataFolders. The
// ASSERT leaves only this helper: on a failed write the calling test is marked failed but runs on.
void PutFile(const std::string& windowsPath, const std::string& content) {
    fs::create_directories(Host(windowsPath).parent_path());
    ASSERT_EQ(qm::WriteFileAtomically(Host(windowsPath), content), ERROR_SUCCESS);
}

// "<prefix>0\n<prefix>1\n..." with `lines` lines.
std::string Lines(const std::string& prefix, int lines) {
    std::string text;
    for (int k = 0; k < lines; ++k) text += prefix + std::to_string(k) + "\n";
    return text;
}

// The file the emulated controller's table gives: the text after the first
// ':'. Tests of other things place the same files instead of reading them.
std::string ControllerFile(int table) { return qm::emulator::ModelDataTableText(table); }

bool IsTableCommand(const std::string& command) {
    // rfind with position 0 matches only at the start of the command, so this is a prefix test.
    // Both kinds of read count: the entry reads by their head and the size query.
    for (int table = 0; table < kNameTableCount; ++table)
        if (command.rfind(TableInfo(table).head, 0) == 0 || command.rfind(TableInfo(table).sizeQuery, 0) == 0)
            return true;
    return false;
}

// Keeps the order and any repeats, so comparing the result with a list of expected reads also
// catches a table read twice or out of turn. Version and accessory queries drop out.
std::vector<std::string> TableCommands(const std::vector<std::string>& sent) {
    std::vector<std::string> commands;
    for (const std::string& command : sent)
        if (IsTableCommand(command)) commands.push_back(command);
    return commands;
}

// The reads that fetch a whole table, size query first.
std::vector<std::string> WholeTableReads(int table) {
    const NameTableInfo& info = TableInfo(table);
    std::vector<std::string> reads{info.sizeQuery};
    for (int k = 0; k < info.entries; ++k) {
        char argument[16];
        // Tables addressed by a code character take one character, so entry 10 of rORR is read as
        // "rORRA". The others take the index padded with spaces to three places: entry 7 of rOQR
        // is "rOQR  7" and entry 240 is "rOQR240".
        if (info.byCodeChar)
            std::snprintf(argument, sizeof argument, "%c", IndexToCodeChar(k));
        else
            std::snprintf(argument, sizeof argument, "%3d", k);
        reads.push_back(info.head + std::string(argument));
    }
    return reads;
}

// The tables expected for the type 5 controller used in most of the file cases below. Their order
// matters: expected command lists are built by walking this array and compared element by element.
constexpr int kShortSet[] = {ObjectiveModels, ObjectiveNames, ObjectiveCodes, ObjectiveTypes};

// A device object's engine and data files on one emulated controller; each
// test starts without data folders and with delays switched off.
class DeviceDataFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scale is global to the process, so the old value is saved here for TearDown to put
        // back; otherwise tests run later would inherit the zero delays.
        m_scale = qm::clock::Scale();
        qm::clock::SetScale(0);
        RemoveDataFolders();
    }
    void TearDown() override { qm::clock::SetScale(m_scale); }

    static void RemoveDataFolders() {
        // The error_code overload does not throw, and a folder that does not exist is no error, so
        // this can run before anything has been created.
        std::error_code error;
        fs::remove_all(Host(GetUserDataFolder()), error);
        fs::remove_all(Host(GetSharedDataFolder()), error);
    }

    // One opened device: the engine on its emulated controller plus the data files built on that
    // engine and host. The answer hook captures this, so a Device must stay where it was
    // constructed and not be copied or moved.
    struct Device {
        explicit Device(int controllerType, const std::string& version = "V1.00") : e(controllerType) {
            e.Device().WithModel([&](ControllerModel& model) { model.SetVersionText(version); });
            // Connects the host's local answers to the data files. Reads made through the engine
            // with Get can then be served from a table without a command reaching the controller.
            e.host.onAnswerLocally = [this](const std::string& text, std::string& answer) {
                return files.AnswerLocally(text, answer);
            };
        }
        // Must be declared before files, which is constructed from this member's engine and host
        // and is destroyed before it.
        EngineOnDevice e;
        CDeviceDataFiles files{e.engine, e.host};
    };

private:
    double m_scale = 1;
};

TEST_F(DeviceDataFilesTest, FirstOpenReadsTheControllerAndWritesBothCopies) {
    Device d(1, "V3.20");
    ASSERT_EQ(d.files.UpdateCachedParam(), S_OK);

    // Every entry, the last of each table included, is read once.
    std::vector<std::string> expected;
    for (int table = 0; table < kNameTableCount; ++table)
        for (const std::string& read : WholeTableReads(table)) expected.push_back(read);
    // Comparing whole lists checks several things at once: the tables are read in index order,
    // each starts with its size query, and no entry is skipped or asked for twice.
    EXPECT_EQ(TableCommands(d.e.Sent()), expected);

    for (int table = 0; table < kNameTableCount; ++table) {
        SCOPED_TRACE(TableInfo(table).fileName);
        EXPECT_EQ(FileText(UserFile("720KR", "V3.20", table)), ControllerFile(table));
        EXPECT_EQ(FileText(SharedFile("720KR", "V3.20", table)), ControllerFile(table));
    }
    std::string log = d.e.host.LogText();
    // A missing user copy is logged as FATAL even on an ordinary first open. The message is part
    // of the expected log and does not mean that the open failed.
    EXPECT_TRUE(Contains(log, "UpdateCachedParam:: FATAL fopen[" + UserFile("720KR", "V3.20", ObjectiveNames) + "]--"))
        << log;
    EXPECT_TRUE(Contains(log, "CreateCachedParam:: File=" + UserFile("720KR", "V3.20", ObjectiveNames) + "\n"));
    // The number is the version's digits without the dot: V3.20 gives 320.
    EXPECT_EQ(d.files.FirmwareVersion(), 320);

    // The next open reads the files: the same reads are answered without traffic.
    d.e.Device().ClearCommands();
    ASSERT_EQ(d.files.UpdateCachedParam(), S_OK);
    // The version is still asked for on every open, because it names the folder to look in. With
    // complete files nothing else is sent.
    EXPECT_EQ(d.e.Sent(), (std::vector<std::string>{"rVEN1", "rVEN1"}));
    struct Read {
        const char* command;
        std::string answer;
    };
    // Local answers carry a three-digit index and a colon before the text, whichever way the entry
    // was addressed: "rORRU" is answered as "030:...". The rOSR read is the exception and gives
    // the bare text.
    const Read reads[] = {
        {"rOQR  7", "007:" + ControllerModel::TableEntryText("rOQR", 7)},
        {"rOMR240", "240:" + ControllerModel::TableEntryText("rOMR", 240)},
        {"rIIR 12", "012:" + ControllerModel::TableEntryText("rIIR", 12)},
        {"rORRA", "010:" + ControllerModel::TableEntryText("rORR", 10)},
        {"rORRU", "030:" + ControllerModel::TableEntryText("rORR", 30)},
        {"rOSRA", ControllerModel::TableEntryText("rOSR", 10)},
        {"rUMR  0", "000:" + ControllerModel::TableEntryText("rUMR", 0)},
    };
    for (const Read& read : reads) {
        SCOPED_TRACE(read.command);
        std::string answer;
        EXPECT_EQ(d.e.Get(read.command, answer), S_OK);
        EXPECT_EQ(answer, read.answer);
    }
    // The command list was last cleared before the second open, so a size still at 2 shows that
    // none of the reads above reached the controller.
    EXPECT_EQ(d.e.Sent().size(), 2u);
    // An entry beyond the table (a custom one) is the controller's to answer.
    std::string answer;
    // The last index of this table is 240, so 241 is the first one outside it.
    d.e.Get("rOQR241", answer);
    EXPECT_EQ(d.e.Sent().back(), "rOQR241");
}

TEST_F(DeviceDataFilesTest, PortOpenSetsTheValuesOfTheControllerAndItsVersion) {
    // One controller and the values expected after opening it. The wait and the offset depend on
    // type and version together: type 1 at V1.20 no longer waits but still has offset 150, while
    // at V2.00 both are 0. Blank codes are expected only for type 1 rows with a non-zero offset;
    // type 2 at V1.10 has offset 150 and still answers from its file.
    struct Case {
        int type;
        const char* version;  // what the controller answers
        const char* word;     // nullptr: no data files
        std::vector<std::string> sent;
        LONG firmware;
        LONG completionWait;
        LONG offset;
        LONG focusKind;
        bool blankCodes;
    };
    const Case cases[] = {
        {1, "V1.00", "720KR", {"rVEN1", "rVEN1"}, 100, 1, 150, 0, true},
        {1, "V1.20", "720KR", {"rVEN1", "rVEN1"}, 120, 0, 150, 0, true},
        {1, "V2.00", "720KR", {"rVEN1", "rVEN1"}, 200, 0, 0, 0, false},
        {1, " V 2.1.5", "720KR", {"rVEN1", "rVEN1"}, 215, 0, 0, 0, false},
        {1, "none", "720KR", {"rVEN1", "rVEN1"}, 100, 1, 150, 0, true},  // no firmware number in it
        {2, "V1.10", "XEPO", {"rIFA8", "rVEN2", "rVEN2"}, 110, 1, 150, 2, false},
        {3, "V1.50", nullptr, {"rVEN3"}, 150, 1, 150, 0, false},
        {3, "V2.10", nullptr, {"rVEN3"}, 210, 0, 0, 0, false},
        {4, "V1.00", "720WKR", {"rVEN0", "rVEN0"}, 100, 0, 0, 0, false},
        {5, "V1.00", "860PH", {"rVER", "rVER"}, 100, 0, 0, 0, false},
        {6, "V1.00", "HRBS", {"rVER", "rVER"}, 100, 0, 0, 0, false},
        {7, "V3.00", "OTYK", {"rVER", "rVER"}, 300, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.version);
        RemoveDataFolders();
        Device d(c.type, c.version);
        // The files are there, so only the values are read.
        std::optional<std::string> folder = VersionFolderName(c.version);
        // A version that cannot name a folder falls back to V1.00 for the files only. " V 2.1.5"
        // has a space inside, so its files belong in V1.00 while its firmware number is still 215.
        std::string version = folder ? *folder : "V1.00";
        // Each file gets as many lines as its table has entries and goes to the user folder, so
        // the open finds usable copies and sends no table reads. The line text repeats its index,
        // which makes "150:x150" easy to check below.
        if (c.word)
            for (int table = 0; table < kNameTableCount; ++table)
                PutFile(UserFile(c.word, version, table), Lines("x", TableInfo(table).entries));
        if (c.type == 2) {
            // The focus interface digit of a XEPO controller (composition position 5).
            d.e.Device().WithModel([](ControllerModel& model) {
                std::string composition = model.AccessoryString();
                // Index 5 is the sixth character; the '2' put there has to come back as
                // FocusInterfaceKind 2. Type 2 is also the only row that sends rIFA8.
                composition[5] = '2';
                model.SetAccessoryString(composition);
            });
        }
        ASSERT_EQ(d.files.UpdateCachedParam(), S_OK);
        EXPECT_EQ(d.e.Sent(), c.sent);
        EXPECT_EQ(d.files.FirmwareVersion(), c.firmware);
        EXPECT_EQ(d.files.CompletionWait(), c.completionWait);
        EXPECT_EQ(d.files.ObjectiveCodeOffset(), c.offset);
        EXPECT_EQ(d.files.FocusInterfaceKind(), c.focusKind);
        // The engine was given the firmware version.
        LONG firmware = 0;
        qm::test::TestBstr command("GET_FIRM_VERSION");
        // The variable starts at 0 and no row expects 0, so a call that left it unset would fail
        // the comparison.
        EXPECT_EQ(d.e.engine.GetLongData(nullptr, command.get(), &firmware), S_OK);
        EXPECT_EQ(firmware, c.firmware);
        if (c.word) {
            std::string answer;
            // 150 is the first entry at the offset and 149 the last one below it. With blank
            // codes, entry 150 gives zeros without an index prefix although the file holds "x150",
            // while 149 still comes from the file.
            ASSERT_TRUE(d.files.AnswerLocally("rOMR150", answer));
            EXPECT_EQ(answer, c.blankCodes ? "0000000000000" : "150:x150");
            ASSERT_TRUE(d.files.AnswerLocally("rOMR149", answer));
            EXPECT_EQ(answer, "149:x149");
        } else {
            // The autofocus unit has no files: nothing is written and every table read is empty.
            EXPECT_FALSE(fs::exists(Host(GetSharedDataFolder())));
            // The preset text shows that the answer is really overwritten. AnswerLocally returns
            // true with an empty answer, which means the read was dealt with here, unlike false,
            // which leaves it to someone else.
            std::string answer = "untouched";
            EXPECT_TRUE(d.files.AnswerLocally("rOQR  1", answer));
            EXPECT_EQ(answer, "");
        }
    }
}

TEST_F(DeviceDataFilesTest, UnknownControllerTypeIsNoDevice) {
    Device d(1);
    // The device is built as type 1 and only then given a type outside the known range of 1 to 7,
    // so the emulated controller is valid and the error comes from the type alone.
    d.e.engine.SetControllerType(9);
    EXPECT_EQ(d.files.UpdateCachedParam(), ORVEKQM_ERROR_NODEVICE);
    EXPECT_TRUE(TableCommands(d.e.Sent()).empty());
}

TEST_F(DeviceDataFilesTest, VersionFolderNames) {
    struct Case {
        const char* answer;
        std::optional<std::string> folder;
    };
    // The name is the text after the first ':', or the whole answer when there is none, with
    // leading spaces dropped. Letters, digits, '.', '_' and '-' pass, but not "..", a lone dot or
    // a dot at the end. The last two rows mark the length limit: 'V' plus 31 digits makes 32
    // characters and is accepted, one digit more is refused.
    const Case cases[] = {
        {"1:V3.20", "V3.20"},
        {"1:   V3.20", "V3.20"},
        {"V1.00", "V1.00"},
        {"1:V1.0a_b-c", "V1.0a_b-c"},
        {"2:x:y", std::nullopt},  // after the first ':' only
        {"1:..", std::nullopt},
        {"1:.", std::nullopt},
        {"1:..\\x", std::nullopt},
        {"1:..\\..\\x", std::nullopt},
        {"1:V1\\..\\..\\x", std::nullopt},
        {"1:a/b", std::nullopt},
        {"1:V1..0", std::nullopt},
        {"1:V1.00.", std::nullopt},
        {"1:C:", std::nullopt},
        {"1:V1 00", std::nullopt},
        {"1:", std::nullopt},
        {"", std::nullopt},
        {"1:V*", std::nullopt},
        {"1:V1.00\r", std::nullopt},
        {"1:\xC3\xA9", std::nullopt},
        {"1:V1234567890123456789012345678901", "V1234567890123456789012345678901"},
        {"1:V12345678901234567890123456789012", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(VersionFolderName(c.answer), c.folder);
    }
}

TEST_F(DeviceDataFilesTest, AVersionThatWouldLeaveTheDataFolderIsNotUsed) {
    for (const char* version : {"..\\x", "..\\..\\..\\x", "V1/../../x", ".."}) {
        SCOPED_TRACE(version);
        RemoveDataFolders();
        // A shared copy in the default folder, so nothing need be read.
        for (int table : kShortSet) PutFile(SharedFile("860PH", "V1.00", table), Lines("s", 3));
        Device d(5, version);
        ASSERT_EQ(d.files.UpdateCachedParam(), S_OK);
        EXPECT_TRUE(TableCommands(d.e.Sent()).empty());
        // The copies land in V1.00, which shows that the refused version was replaced by the
        // default folder rather than ending the open.
        for (int table : kShortSet) EXPECT_EQ(FileText(UserFile("860PH", "V1.00", table)), Lines("s", 3));
        // Nothing beside the model folders.
        EXPECT_EQ(std::distance(fs::directory_iterator(Host(GetUserDataFolder())), fs::directory_iterator()), 1);
        // Exactly one entry may exist under the shared model folder, the V1.00 placed above; a
        // second would mean that the refused version had been turned into a folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(Host(GetSharedDataFolder("860PH"))), fs::directory_iterator()),
                  1);
        EXPECT_FALSE(fs::exists(Host(GetUserDataFolder() + "\\x")));
        EXPECT_TRUE(Contains(d.e.host.LogText(), "Unusable version")) << d.e.host.LogText();
    }
}

TEST_F(DeviceDataFilesTest, MissingUserCopyIsTakenFromTheSharedOne) {
    for (int table : kShortSet) PutFile(SharedFile("860PH", "V1.00", table), Lines("shared", 5));
    Device d(5);
    ASSERT_EQ(d.files.UpdateCachedParam(), S_OK);
    EXPECT_TRUE(TableCommands(d.e.Sent()).empty());
    for (int table : kShortSet) EXPECT_EQ(FileText(UserFile("860PH", "V1.00", table)), Lines("shared", 5));
    // Types 5 to 7 have no filter tables.
    EXPECT_FALSE(FileText(UserFile("860PH", "V1.00", FilterBlockNames)));
    std::string answer;
    ASSERT_TRUE(d.files.AnswerLocally("rOQR  4", answer));
    EXPECT_EQ(answer, "004:shared4");
    // The copies have five lines, 0 to 4. Entry 5 lies within the table but past the end of the
    // file, so it is answered locally as empty instead of being asked of the controller.
    ASSERT_TRUE(d.files.AnswerLocally("rOQR  5", answer));
    EXPECT_EQ(answer, "");
}

TEST_F(DeviceDataFilesTest, TableReadFromTheControllerGoesToTheSharedFolderOnlyWhenMissingThere) {
    // Objective names: a shared copy too short to use (kept as it is);
    // objective codes: a user copy too short to use (rebuilt), no shared copy;
    // the models and types: nothing at all.
    PutFile(SharedFile("860PH", "V1.00", ObjectiveNames), "only line\n");
    PutFile(UserFile("860PH", "V1.00", ObjectiveCodes), "only line\n");
    Device d(5);
    ASSERT_EQ(d.files.UpdateCachedParam(), S_OK);

    std::vector<std::string> expected;
    // All the tables are expected to be read whole, even the two that had a file: a copy with a
    // single line does not count as usable, whichever folder it is in.
    for (int table : kShortSet)
        for (const std::string& read : WholeTableReads(table)) expected.push_back(read);
    EXPECT_EQ(TableCommands(d.e.Sent()), expected);
    for (int table : kShortSet) {
        SCOPED_TRACE(TableInfo(table).fileName);
        EXPECT_EQ(FileText(UserFile("860PH", "V1.00", table)), ControllerFile(table));
        // A shared file that already exists is not replaced, even when it was too short to use;
        // the shared copies that were missing are filled from the controller.
        EXPECT_EQ(FileText(SharedFile("860PH", "V1.00", table)),
                  table == ObjectiveNames ? "only line\n" : ControllerFile(table));
    }
}

TEST_F(DeviceDataFilesTest, UserCopyOfOneLineIsRebuiltFromTheSharedCopy) {
    for (int table : kShortSet) {
        // The models get one line and the other tables two, which puts the boundary between them:
        // one line is rebuilt, two lines are accepted.
        PutFile(UserFile("860PH", "V1.00", table), table == ObjectiveModels ? "one\n" : Lines("user", 2));
        PutFile(SharedFile("860PH", "V1.00", table), Lines("shared", 3));
    }
    Device d(5);
    ASSERT_EQ(d.files.UpdateCachedParam(), S_OK);
    EXPECT_TRUE(TableCommands(d.e.Sent()).empty());
    // A user copy of two lines is used as it is.
    EXPECT_EQ(FileText(UserFile("860PH", "V1.00", ObjectiveModels)), Lines("shared", 3));
    EXPECT_EQ(FileText(UserFile("860PH", "V1.00", ObjectiveNames)), Lines("user", 2));
    std::string answer;
    ASSERT_TRUE(d.files.AnswerLocally("rORR2", answer));
    EXPECT_EQ(answer, "002:shared2");
}

TEST_F(DeviceDataFilesTest, ARejectedOneLineCopyIsNotUsedWhenItsRebuildFails) {
    PutFile(UserFile("860PH", "V1.00", ObjectiveNames), "one\n");
    Device d(5);
    // rOMN is the size query of the names table. There is no shared copy to fall back on, so
    // refusing it once makes the rebuild fail.
    d.e.Device().ScriptCommand("rOMN", Exchange::Refuse('1'), 1);
    ASSERT_EQ(d.files.UpdateCachedParam(), S_OK);
    EXPECT_TRUE(Contains(d.e.host.LogText(), "Create File Error2")) << d.e.host.LogText();
    std::string answer = "untouched";
    // The rejected file still held "one" as its first line. An empty answer shows that this text
    // was not kept as entry 0.
    EXPECT_TRUE(d.files.AnswerLocally("rOQR  0", answer));
    EXPECT_EQ(answer, "");
}

TEST_F(DeviceDataFilesTest, LongLinesAreCutWithoutMovingTheNextEntries) {
    // Three line forms in one file: one far longer than an entry, one ending in "\r\n" and a last
    // one without a line end.
    PutFile(UserFile("860PH", "V1.00", ObjectiveNames), std::string(300, 'a') + "\nsecond\r\nthird");
    for (int table : {ObjectiveModels, ObjectiveCodes, ObjectiveTypes})
        PutFile(UserFile("860PH", "V1.00", table), Lines("u", 2));
    Device d(5);
    ASSERT_EQ(d.files.UpdateCachedParam(), S_OK);
    EXPECT_TRUE(TableCommands(d.e.Sent()).empty());
    std::string answer;
    ASSERT_TRUE(d.files.AnswerLocally("rOQR  0", answer));
    // 28 characters of the 300 are kept. The rest of that line has to be discarded, or the
    // leftover letters would be taken for entry 1 and push "second" down to entry 2.
    EXPECT_EQ(answer, "000:" + std::string(28, 'a'));
    ASSERT_TRUE(d.files.AnswerLocally("rOQR  1", answer));
    EXPECT_EQ(answer, "001:second");
    ASSERT_TRUE(d.files.AnswerLocally("rOQR  2", answer));
    EXPECT_EQ(answer, "002:third");
}

// Covers a failure in the middle of a table, at its last entry, through silence and before the
// first entry. In each case a partly read table must not reach the disk, where the next open would
// take it for a complete one.
TEST_F(DeviceDataFilesTest, AFailedTableReadLeavesNoFileAndIsReadAgainAtTheNextOpen) {
    struct Case {
        const char* name;
        const char* command;
        Exchange exchange;
    };
    const Case cases[] = {
        {"refused entry", "rOQR 17", Exchange::Refuse('2')},
        {"refused last entry", "rOQR240", Exchange::Refuse('2')},
        {"no reply to an entry", "rOQR 17", Exchange::NoReply()},
        {"refused size query", "rOMN", Exchange::Refuse('1')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveDataFolders();
        Device d(5);
        d.e.Device().ScriptCommand(c.command, c.exchange, 1);
        // A table that fails does not fail the open. The failure shows only in the log, in the
        // missing files and in the empty answers.
        ASSERT_EQ(d.files.UpdateCachedParam(), S_OK);
        // Removes whatever is left of the scripted exchange, so the second open below meets a
        // controller that answers normally.
        d.e.Device().ClearScripts();
        std::string user = UserFile("860PH", "V1.00", ObjectiveNames);
        EXPECT_FALSE(FileText(user));
        EXPECT_FALSE(FileText(SharedFile("860PH", "V1.00", ObjectiveNames)));
        // Only what was read before the failure went to the controller for that table.
        std::vector<std::string> reads = WholeTableReads(ObjectiveNames);
        // Position 0 is the size query and entry k sits at k + 1, so "rOQR 17" is found at 18.
        // That is also the number of rOQR reads expected, entries 0 to 17 with the failing one
        // included and not repeated. A refused "rOMN" gives 0: no entry is read after it.
        std::size_t failedAt = std::find(reads.begin(), reads.end(), c.command) - reads.begin();
        std::vector<std::string> sent = TableCommands(d.e.Sent());
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.rfind("rOQR", 0) == 0; }),
                  static_cast<long>(failedAt == 0 ? 0 : failedAt));
        std::string log = d.e.host.LogText();
        EXPECT_TRUE(Contains(log, "UpdateCachedParam:: Create File Error " + user + "\n")) << log;
        // This message names the entry whose read failed, so it is not looked for when the size
        // query was refused.
        if (failedAt > 0) {
            EXPECT_TRUE(Contains(log, std::string("CreateCachedParam:: _GetLongData <") + c.command + ">[")) << log;
        }
        // The other tables are complete; the failed one is empty and still answered locally.
        EXPECT_EQ(FileText(UserFile("860PH", "V1.00", ObjectiveModels)), ControllerFile(ObjectiveModels));
        std::string answer = "untouched";
        EXPECT_TRUE(d.files.AnswerLocally("rOQR  3", answer));
        EXPECT_EQ(answer, "");

        // The next open reads that table whole.
        d.e.Device().ClearCommands();
        ASSERT_EQ(d.files.UpdateCachedParam(), S_OK);
        // Only the failed table is read again, from its size query on and not from the entry where
        // it stopped. The others now have user copies.
        EXPECT_EQ(TableCommands(d.e.Sent()), reads);
        EXPECT_EQ(FileText(user), ControllerFile(ObjectiveNames));
        EXPECT_EQ(FileText(SharedFile("860PH", "V1.00", ObjectiveNames)), ControllerFile(ObjectiveNames));
        ASSERT_TRUE(d.files.AnswerLocally("rOQR240", answer));
        EXPECT_EQ(answer, "240:" + ControllerModel::TableEntryText("rOQR", 240));
    }
}

TEST_F(DeviceDataFilesTest, AFolderThatCannotBeMadeFailsTheTable) {
    // A plain file stands where a folder is needed. At the version folder the failure comes late,
    // when the table just read is opened for writing; at the model folder creating the path fails
    // first, so no table command is sent.
    struct Case {
        const char* name;
        std::string blocked;  // a file where a folder should be
        bool readsTables;
        const char* logged;
    };
    const Case cases[] = {
        // Taken for the folder: the tables are read, then cannot be written.
        {"version folder", GetUserDataFolder("860PH") + "\\V1.00", true, "CreateCachedParam:: FATAL fopen "},
        {"model folder", GetUserDataFolder("860PH"), false, "CreateCachedParam:: Fatal Error SHCreateDirectoryEx "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveDataFolders();
        PutFile(c.blocked, "in the way");
        Device d(5);
        ASSERT_EQ(d.files.UpdateCachedParam(), S_OK);
        EXPECT_EQ(TableCommands(d.e.Sent()).empty(), !c.readsTables);
        std::string log = d.e.host.LogText();
        EXPECT_TRUE(Contains(log, "CreateCachedParam:: Warning SHCreateDirectoryEx ")) << log;
        EXPECT_TRUE(Contains(log, c.logged)) << log;
        EXPECT_TRUE(Contains(log, "UpdateCachedParam:: Create File Error ")) << log;
        // Nothing is given to the shared folder either.
        EXPECT_FALSE(FileText(SharedFile("860PH", "V1.00", ObjectiveNames)));
        // The blocking file must survive the failed open; it is neither deleted nor overwritten to
        // make room for the folder.
        EXPECT_EQ(FileText(c.blocked), "in the way");
    }
}

TEST_F(DeviceDataFilesTest, SimulatorPlaysTheHighestVersionOfTheSharedFolder) {
    // V2.05 has to be chosen from these, although V10.00 is the larger number. V9.99, placed next,
    // is higher than V2.05 too but is a file and so does not count.
    for (const char* folder : {"V1.10", "V2.05", "V0.00", "V10.00", "Vx"})
        fs::create_directories(Host(GetSharedDataFolder("860PH") + "\\" + folder));
    PutFile(GetSharedDataFolder("860PH") + "\\V9.99", "a file, not a folder");
    for (int table : kShortSet) PutFile(SharedFile("860PH", "V2.05", table), Lines("v205-", 4));
    Device d(5);
    // In these tests slot 0 selects the simulator: no command is sent at all, so the version
    // cannot come from a controller and is taken from the shared folder names.
    d.e.engine.SetSlot(0);
    ASSERT_EQ(d.files.UpdateCachedParam(), S_OK);
    EXPECT_TRUE(d.e.Sent().empty());
    for (int table : kShortSet) EXPECT_EQ(FileText(UserFile("860PH", "V2.05", table)), Lines("v205-", 4));
    // The chosen folder decides only which files are used; the firmware number stays 100 and does
    // not become 205.
    EXPECT_EQ(d.files.FirmwareVersion(), 100);
}

TEST_F(DeviceDataFilesTest, SimulatorWithoutSharedCopiesMakesNoTables) {
    Device d(5);
    d.e.engine.SetSlot(0);
    ASSERT_EQ(d.files.UpdateCachedParam(), S_OK);
    EXPECT_TRUE(d.e.Sent().empty());
    // Its reads answer only what they were prefilled with: nothing is kept, nothing is shared.
    for (int table : kShortSet) {
        EXPECT_FALSE(FileText(UserFile("860PH", "V1.00", table)));
        EXPECT_FALSE(FileText(SharedFile("860PH", "V1.00", table)));
    }
    // Its empty entries are left to the simulator's own answers.
    std::string answer = "untouched";
    // False with the answer left alone passes the read on. This differs from a table that failed
    // on a real controller, where AnswerLocally returns true with an empty answer.
    EXPECT_FALSE(d.files.AnswerLocally("rOMR150", answer));
    EXPECT_EQ(answer, "untouched");
}

}  // namespace
