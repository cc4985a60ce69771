// The device log on disk: its lines, its rotation and what it survives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SDK/core/DeviceLog.h"
#include "SDK/core/SdkFolders.h"
#include "platform/base/Clock.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Paths.h"
#include "platform/base/Synchronization.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempSystemRoot.h"
#include "tests/support/TestWaits.h"

namespace {

namespace fs = std::filesystem;

class DeviceLogTest : public testing::Test {
protected:
    void SetUp() override {
        InitSdkLogFileNames();
        log = *qm::HostPath(DeviceLogFileName());
        rotated = *qm::HostPath(RotatedDeviceLogFileName());
        fs::remove(log);
        fs::remove(rotated);
    }

    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Fill(const fs::path& p, size_t bytes, char c = 'x') {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << std::string(bytes, c);
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        std::stringstream s(text);
        for (std::string line; std::getline(s, line);) out.push_back(line);
        return out;
    }

    fs::path log;
    fs::path rotated;
};

TEST_F(DeviceLogTest, LogLivesInTheUsersDataFolder) {
    EXPECT_EQ(DeviceLogFileName(), GetUserDataFolder() + "\\debugQm.txt");
    EXPECT_EQ(RotatedDeviceLogFileName(), GetUserDataFolder() + "\\debugQm.1.txt");
    EXPECT_EQ(StatusDumpFileName(), GetUserDataFolder() + "\\frmEvtB.txt");
    EXPECT_TRUE(fs::is_directory(log.parent_path()));
}

TEST_F(DeviceLogTest, WritesOneLineWithTheLocalTime) {
    SYSTEMTIME before{}, after{};
    GetLocalTime(&before);
    WriteDeviceLog(3, "GetStringData", "SEND[rWHO]", 0);
    GetLocalTime(&after);

    std::string text = Read(log);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m,
                                 std::regex(R"((\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)\.(\d{3}) )"
                                            R"(QM\[3\] GetStringData:: SEND\[rWHO\] :<0>\n)")))
        << text;
    auto stamp = [](const SYSTEMTIME& t) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%03d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                      t.wSecond, t.wMilliseconds);
        return std::string(buf);
    };
    std::string logged = m[1].str() + m[2].str() + m[3].str() + m[4].str() + m[5].str() + m[6].str() + m[7].str();
    EXPECT_LE(stamp(before), logged);
    EXPECT_LE(logged, stamp(after));

    WriteDeviceLog(-1, "OpenPort", "Index=0", 2);
    auto lines = Lines(Read(log));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find(" QM[-1] OpenPort:: Index=0 :<2>"), std::string::npos);
}

TEST_F(DeviceLogTest, RotatesOnlyPastTheLimitAndKeepsTheLineThatCrossedIt) {
    Fill(log, kDeviceLogRotateAbove);  // exactly at the limit: not rotated
    WriteDeviceLog(1, "F", "crossing", 0);
    EXPECT_FALSE(fs::exists(rotated));
    std::string full = Read(log);
    ASSERT_GT(full.size(), kDeviceLogRotateAbove);
    EXPECT_NE(full.find("crossing"), std::string::npos);

    WriteDeviceLog(1, "F", "after", 0);  // past the limit: moved first
    EXPECT_EQ(Read(rotated), full);
    auto lines = Lines(Read(log));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("after"), std::string::npos);
}

TEST_F(DeviceLogTest, SecondRotationReplacesTheFirst) {
    Fill(rotated, 10, 'o');
    Fill(log, kDeviceLogRotateAbove + 1, 'n');
    WriteDeviceLog(1, "F", "line", 0);
    EXPECT_EQ(Lines(Read(log)).size(), 1u);
}

// The log stays open between lines; a rotation or removal by someone else
// (another process) sends the next line to the new log, never to the old one.
TEST_F(DeviceLogTest, LinesFollowTheLogWhenSomeoneElseMovesIt) {
    WriteDeviceLog(1, "F", "first", 0);
    fs::rename(log, rotated);  // another process rotated it...
    {
        std::ofstream other(log, std::ios::binary | std::ios::app);
        other << "other process line\n";  // ...and went on logging
    }
    WriteDeviceLog(1, "F", "second", 0);
    EXPECT_EQ(Lines(Read(rotated)).size(), 1u);
    auto lines = Lines(Read(log));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "other process line");
    EXPECT_NE(lines[1].find("second"), std::string::npos);

    fs::remove(log);
    WriteDeviceLog(1, "F", "third", 0);
    lines = Lines(Read(log));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("third"), std::string::npos);
}

// The log is not looked at before every line: another process's lines must
// still bring its rotation within a few lines.
TEST_F(DeviceLogTest, AnotherProcesssLinesCountTowardsTheLimit) {
    WriteDeviceLog(1, "F", "first", 0);
    WriteDeviceLog(1, "F", "second", 0);
    {
        std::ofstream other(log, std::ios::binary | std::ios::app);
        other << std::string(kDeviceLogRotateAbove, 'o') << '\n';
    }
    for (int i = 0; i < 100 && !fs::exists(rotated); ++i) WriteDeviceLog(1, "F", "more", 0);
    EXPECT_TRUE(fs::exists(rotated));
    EXPECT_LT(fs::file_size(log), size_t{64 * 1024});
}

TEST_F(DeviceLogTest, ConcurrentWritersLoseNoLineAndCutNone) {
    constexpr int kThreads = 8;
    constexpr int kLines = 600;  // about 0x50000 bytes: one rotation on the way
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                WriteDeviceLog(t, "Writer", ("line " + std::to_string(i) + std::string(40, 'z')).c_str(), 0);
        });
    for (auto& th : threads) th.join();

    std::vector<std::string> all = Lines(Read(rotated));
    for (auto& l : Lines(Read(log))) all.push_back(l);
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kLines));
    std::regex shape(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} QM\[\d\] Writer:: line \d+z{40} :<0>)");
    for (const auto& l : all) ASSERT_TRUE(std::regex_match(l, shape)) << l;
}

constexpr const char* kChildRootVariable = "QM_DEVICE_LOG_CHILD_ROOT";
constexpr const char* kChildNumberVariable = "QM_DEVICE_LOG_CHILD";
constexpr int kChildren = 4;
constexpr int kChildLines = 200;  // about 50,000 bytes: all children together stay within one rotation

// A child's line: which child and which line, padded to about 250 bytes.
std::string ChildLine(int child, int line) {
    return "child " + std::to_string(child) + " line " + std::to_string(line) + " " + std::string(200, 'z');
}

// The child's side: started by the test below on its root, it writes its
// lines once every child is ready.
TEST(DeviceLogChild, WritesItsLines) {
    const char* parentRoot = std::getenv(kChildRootVariable);
    const char* number = std::getenv(kChildNumberVariable);
    if (parentRoot == nullptr || number == nullptr) GTEST_SKIP() << "runs only as the child of a DeviceLogTest test";
    setenv("QM_SYSTEM_ROOT", parentRoot, 1);
    InitSdkLogFileNames();
    const int child = std::atoi(number);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, ("QmDeviceLogReady" + std::string(number)).c_str());
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, "QmDeviceLogGo");
    ASSERT_TRUE(ready && go);
    SetEvent(ready);
    ASSERT_EQ(qm::test::WaitReal(go, "the parent's go"), WAIT_OBJECT_0);
    for (int i = 0; i < kChildLines; ++i) WriteDeviceLog(child, "Writer", ChildLine(child, i).c_str(), 0);
    CloseHandle(ready);
    CloseHandle(go);
}

// Processes whose lines take the log past its limit at about the same
// moment: it is rotated once, so every line of each is in the log or the
// rotated log, whole.
TEST_F(DeviceLogTest, ProcessesCrossingTheLimitTogetherRotateOnceAndLoseNoLine) {
    constexpr int kTrials = 10;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::regex shape(R"(.* QM\[(\d)\] Writer:: child \1 line \d+ z{200} :<0>)");
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        fs::remove(log);
        fs::remove(rotated);
        // Just short of the limit: the children's first lines cross it.
        const int earlier = static_cast<int>(kDeviceLogRotateAbove / 100) - 20;
        {
            std::ofstream out(log, std::ios::binary);
            for (int i = 0; i < earlier; ++i) out << std::string(99, 'e') << '\n';
        }
        HANDLE go = CreateEventA(nullptr, TRUE, FALSE, "QmDeviceLogGo");
        ASSERT_TRUE(go);
        std::vector<HANDLE> ready;
        std::vector<std::unique_ptr<qm::test::Program>> children;
        for (int child = 1; child <= kChildren; ++child) {
            ready.push_back(CreateEventA(nullptr, TRUE, FALSE, ("QmDeviceLogReady" + std::to_string(child)).c_str()));
            ASSERT_TRUE(ready.back());
            children.push_back(std::make_unique<qm::test::Program>(
                std::vector<std::string>{self, "--gtest_filter=DeviceLogChild.WritesItsLines"},
                std::vector<std::string>{std::string(kChildRootVariable) + "=" + qm::test::TestSystemRoot().string(),
                                         std::string(kChildNumberVariable) + "=" + std::to_string(child)},
                true));
        }
        for (int child = 1; child <= kChildren; ++child) {
            const std::string what = "the readiness of child " + std::to_string(child);
            ASSERT_EQ(qm::test::WaitReal(ready[child - 1], what), WAIT_OBJECT_0);
        }
        SetEvent(go);
        for (auto& child : children) {
            const int status = child->Wait();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        CloseHandle(go);
        for (HANDLE h : ready) CloseHandle(h);

        std::vector<std::string> all = Lines(Read(rotated));
        for (auto& l : Lines(Read(log))) all.push_back(l);
        int kept = 0, childLines = 0;
        for (const auto& l : all) {
            if (l == std::string(99, 'e')) {
                ++kept;
                continue;
            }
            ASSERT_TRUE(std::regex_match(l, shape)) << l;
            ++childLines;
        }
        EXPECT_EQ(kept, earlier);
        EXPECT_EQ(childLines, kChildren * kChildLines);
    }
}

TEST_F(DeviceLogTest, AnUnwritableLogIsSkippedQuietly) {
    fs::create_directory(log);  // a folder where the file should be
    WriteDeviceLog(1, "F", "lost", 0);
    EXPECT_TRUE(fs::is_directory(log));
    fs::remove(log);

    fs::remove_all(log.parent_path());  // the whole folder gone
    WriteDeviceLog(1, "F", "lost", 0);
    EXPECT_FALSE(fs::exists(log));
    InitSdkLogFileNames();  // the module's start-up makes it again
    WriteDeviceLog(1, "F", "kept", 0);
    EXPECT_NE(Read(log).find("kept"), std::string::npos);
}

TEST_F(DeviceLogTest, TheLoggedTextCarriesNoPasswordAndNoExtraLine) {
    WriteDeviceLog(1, "SendStringData", "SEND[cPWA1secret]", 0);
    WriteDeviceLog(1, "SendStringData", "forged\n2026-01-01 00:00:00.000 QM[1] X:: y :<0>", 0);
    std::string text = Read(log);
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_EQ(Lines(text).size(), 2u);
}

// An exchange's lines wait for its end, keep their order and their layout,
// and go out together; another thread's lines are not held meanwhile.
TEST_F(DeviceLogTest, AnExchangesLinesGoOutTogetherAtItsEnd) {
    {
        DeviceLogExchange exchange;
        // A line held for the exchange leaves the caller's last error alone.
        SetLastError(ERROR_SEM_TIMEOUT);
        WriteDeviceLog(1, "GetStringData", "SEND[rWHO]", 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SEM_TIMEOUT));
        {
            DeviceLogExchange inner;  // nested: still the outer one's lines
            WriteDeviceLog(1, "GetStringData", "RECEIVE[aWHO1]<End>", 0);
        }
        std::thread([] { WriteDeviceLog(2, "PollDevice", "other thread", 0); }).join();
        auto before = Lines(Read(log));
        ASSERT_EQ(before.size(), 1u);
        EXPECT_NE(before[0].find("other thread"), std::string::npos);
    }
    auto lines = Lines(Read(log));
    ASSERT_EQ(lines.size(), 3u);
    std::regex shape(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} QM\[1\] GetStringData:: (.*) :<0>)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[1], m, shape)) << lines[1];
    EXPECT_EQ(m[1].str(), "SEND[rWHO]");
    ASSERT_TRUE(std::regex_match(lines[2], m, shape)) << lines[2];
    EXPECT_EQ(m[1].str(), "RECEIVE[aWHO1]<End>");
}

}  // namespace
