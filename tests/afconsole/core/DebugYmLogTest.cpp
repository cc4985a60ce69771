// The console's debug log: the line layout, and the move to the rotated log
// once it holds more than 5000 lines, also when another writer grew it.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "afconsole/core/DebugYmLog.h"
#include "platform/base/Paths.h"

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

TEST_F(DebugYmLogTest, CountsAgainWhenAnotherWriterChangedTheLog) {
    WriteDebugLog("SendToDevice", "[a]<1>", nullptr);
    // Another console process appended lines meanwhile: the kept count is stale.
    {
        std::ofstream out(m_log, std::ios::binary | std::ios::app);
        for (int i = 0; i < 5000; ++i) out << "other\n";
    }
    WriteDebugLog("SendToDevice", "[b]<1>", nullptr);
    EXPECT_EQ(Lines(m_rotated), 5001);
    EXPECT_EQ(Lines(m_log), 1);
}

TEST_F(DebugYmLogTest, MissingFolderLogsNothing) {
    fs::remove_all(m_log.parent_path());
    WriteDebugLog("SendToDevice", "[a]<1>", nullptr);
    EXPECT_FALSE(fs::exists(m_log));
}

}  // namespace
