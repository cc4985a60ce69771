// The console's debug log: the line layout, and the move to the rotated log
// once it holds more than 5000 lines, also when another writer grew it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "afconsole/core/DebugYmLog.h"
#include "platform/base/Paths.h"
#include "tests/support/ChildrenTogether.h"

namespace {

namespace fs = std::filesystem;

class DebugYmLogTest : public testing::Test {
protected:
    void SetUp() override {
        m_log = *qm::HostPath(kDebugYmLogName);
        m_rotated = *qm::HostPath(kDebugYmRotatedName);
        fs::create_directories(m_log.parent_path());
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static long Lines(const fs::path& path) {
        std::string text = Read(path);
        return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    }
    // A log of `lines` lines written by someone else.
    void Prefill(long lines) {
        std::ofstream out(m_log, std::ios::binary | std::ios::trunc);
        for (long i = 0; i < lines; ++i) out << "old line " << i << "\n";
    }

    fs::path m_log;
    fs::path m_rotated;
};

TEST_F(DebugYmLogTest, WritesHandleTimeNameAndText) {
    const long before = static_cast<long>(std::time(nullptr));
    WriteDebugLog("SendToDevice", "[rPNM0]<1>", reinterpret_cast<HANDLE>(0x1A2B));
    WriteDebugLog("ReceiveFromDevice", "[aPNM0:DA-DA]<1>", reinterpret_cast<HANDLE>(0x1A2B));
    std::smatch match;
    const std::string text = Read(m_log);
    ASSERT_TRUE(std::regex_match(text, match,
                                 std::regex("    1A2B,(\\d+),        SendToDevice,\\[rPNM0\\]<1>\n"
                                            "    1A2B,\\d+,   ReceiveFromDevice,\\[aPNM0:DA-DA\\]<1>\n")))
        << text;
    EXPECT_GE(std::stol(match[1]), before);
}

TEST_F(DebugYmLogTest, ALoggedTextIsOneLineWithoutThePassword) {
    struct Case {
        const char* text;
        const char* logged;
    } cases[] = {
        {"[cPWA1Secret12345]<1>", "[cPWA1]<1>"},
        {"[aPWB1Secret12345]<1>", "[aPWB]<1>"},
        {"[cTRN3:cPWA1Secret12345]<1>", "[cTRN3:cPWA1]<1>"},
        {"[rPWB1]<1>", "[rPWB]<1>"},
        {"[aAFR1\r\naAFS9]<1>", "[aAFR1\\r\\naAFS9]<1>"},
        {"[a\n    1A2B,1,        SendToDevice,[forged]<1>]<1>", "[a\\n    1A2B,1,        SendToDevice,[forged]<1>]<1>"},
        {"[aPWB1Secret\nSecret]<1>", "[aPWB]<1>"},
        // The wrapping ']' is not where a password with ']' ends.
        {"[cPWA1Ab]Tail99]<1>", "[cPWA1]<1>"},
        {"[aPWB1Ab]Tail99]<1>", "[aPWB]<1>"},
        {"[cPWA1]<1>]<1>", "[cPWA1]<1>"},
        {"[cTRN3:cPWA1Ab]Tail99]<1>", "[cTRN3:cPWA1]<1>"},
        {"[oTRN3:aPWB1Ab]Tail99]<1>", "[oTRN3:aPWB]<1>"},
        // As typed in the command pane: blanks and any letter case.
        {"[cPWA 1BlankSecret]<1>", "[cPWA 1]<1>"},
        {"[cpwa1lowsecret]<1>", "[cpwa1]<1>"},
        {"[apwb1lowsecret]<1>", "[apwb]<1>"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(m_log);
        WriteDebugLog("ReceiveFromDevice", c.text, nullptr);
        const std::string text = Read(m_log);
        EXPECT_EQ(Lines(m_log), 1) << c.text;
        EXPECT_EQ(text.substr(text.find("ReceiveFromDevice,") + 18), std::string(c.logged) + "\n") << c.text;
    }
}

TEST_F(DebugYmLogTest, RotatesOnlyAfterMoreThan5000Lines) {
    std::ofstream(m_rotated) << "an older rotation\n";
    Prefill(4999);
    WriteDebugLog("SendToDevice", "[a]<1>", nullptr);  // 5000: appended
    EXPECT_EQ(Lines(m_log), 5000);
    WriteDebugLog("SendToDevice", "[b]<1>", nullptr);  // 5001: still appended
    EXPECT_EQ(Lines(m_log), 5001);
    WriteDebugLog("SendToDevice", "[c]<1>", nullptr);  // finds 5001: rotates first
    EXPECT_EQ(Lines(m_log), 1);
    EXPECT_NE(Read(m_log).find("[c]<1>"), std::string::npos);
    EXPECT_EQ(Lines(m_rotated), 5001);
    EXPECT_NE(Read(m_rotated).find("[b]<1>"), std::string::npos);
}

// Lines count as reads of at most 1023 characters: a longer line is several.
// Each log holds 5000 reads with its long line; the next line is appended,
// the one after it finds 5001 and rotates.
TEST_F(DebugYmLogTest, ALongLineCountsAsSeveralReads) {
    const struct Case {
        size_t characters;  // with the line feed
        long reads;
    } cases[] = {{1023, 1}, {1024, 2}, {2046, 2}, {2047, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters);
        fs::remove(m_rotated);
        Prefill(kDebugYmMaxLines - c.reads);
        std::ofstream(m_log, std::ios::binary | std::ios::app) << std::string(c.characters - 1, 'l') << "\n";
        WriteDebugLog("SendToDevice", "[a]<1>", nullptr);
        EXPECT_FALSE(fs::exists(m_rotated));
        WriteDebugLog("SendToDevice", "[b]<1>", nullptr);
        EXPECT_TRUE(fs::exists(m_rotated));
    }
}

// However another writer changed the log since this console last counted
// it, the next line counts what is there now: 5001 lines, so it rotates.
TEST_F(DebugYmLogTest, CountsAgainWhenAnotherWriterChangedTheLog) {
    enum class Change { Appended, WrittenAnewInPlace, Replaced };
    for (const Change change : {Change::Appended, Change::WrittenAnewInPlace, Change::Replaced}) {
        SCOPED_TRACE(static_cast<int>(change));
        fs::remove(m_log);
        fs::remove(m_rotated);
        for (int i = 0; i < 3; ++i) WriteDebugLog("SendToDevice", "[a]<1>", nullptr);
        if (change == Change::Replaced) fs::remove(m_log);
        {
            const bool append = change == Change::Appended;
            std::ofstream out(m_log, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
            for (int i = append ? 3 : 0; i < 5001; ++i) out << "other\n";
        }
        WriteDebugLog("SendToDevice", "[b]<1>", nullptr);
        EXPECT_EQ(Lines(m_rotated), 5001);
        EXPECT_EQ(Lines(m_log), 1);
    }
}

TEST_F(DebugYmLogTest, MissingFolderLogsNothing) {
    fs::remove_all(m_log.parent_path());
    WriteDebugLog("SendToDevice", "[a]<1>", nullptr);
    EXPECT_FALSE(fs::exists(m_log));
}

// Enough lines that the consoles' lines cross the limit together and
// interleave for long afterwards.
constexpr int kWriterLines = 1000;

// A console of its own: started by the test below on its root, it logs its
// lines once every console is ready.
TEST(DebugYmLogChild, WritesItsLines) {
    const int writer = qm::test::JoinChildrenTogether();
    if (writer == 0) GTEST_SKIP() << "runs only as the child of a DebugYmLogTest test";
    ASSERT_GT(writer, 0);
    for (int i = 0; i < kWriterLines; ++i) {
        const std::string text = "[writer " + std::to_string(writer) + " line " + std::to_string(i) + "]<1>";
        WriteDebugLog("SendToDevice", text.c_str(), nullptr);
    }
}

// Consoles (processes) whose lines take the log past 5000 lines together:
// it is rotated once, so no line is lost, and it is rotated whoever wrote
// the lines, so neither file holds many more than 5000 lines (each console
// may add the one line it counted before another's line crossed).
class DebugYmLogConsolesTest : public DebugYmLogTest, public testing::WithParamInterface<int> {};

TEST_P(DebugYmLogConsolesTest, CrossingTheLimitTogetherRotatesOnceAndLosesNoLine) {
    constexpr int kTrials = 10;
    constexpr long kEarlier = kDebugYmMaxLines - 10;
    const int writers = GetParam();
    const std::regex shape(R"( +0,\d+, +SendToDevice,\[writer ([1-9]) line (\d+)\]<1>)");
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        fs::remove(m_rotated);
        Prefill(kEarlier);
        ASSERT_NO_FATAL_FAILURE(qm::test::ChildrenTogether("DebugYmLogChild.WritesItsLines", writers).Run());

        EXPECT_LE(Lines(m_rotated), kDebugYmMaxLines + 2 * writers);
        EXPECT_LE(Lines(m_log), kDebugYmMaxLines + 2 * writers);
        long earlier = 0;
        std::vector<std::vector<int>> lines(writers + 1);
        std::istringstream all(Read(m_rotated) + Read(m_log));
        for (std::string line; std::getline(all, line);) {
            std::smatch match;
            if (line.rfind("old line ", 0) == 0) {
                ++earlier;
            } else if (std::regex_match(line, match, shape) && std::stoi(match[1]) <= writers) {
                lines[std::stoi(match[1])].push_back(std::stoi(match[2]));
            } else {
                ADD_FAILURE() << "not a whole line: " << line;
            }
        }
        EXPECT_EQ(earlier, kEarlier);
        qm::test::ExpectEveryChildsLinesOnce(lines, kWriterLines);
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, DebugYmLogConsolesTest, testing::Values(2, 3),
                         qm::test::WritersName);

}  // namespace
