// The set-up log: line layout, start and end, rotation into dated copies,
// and whole lines from several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/CrtFiles.h"
#include "platform/base/FileOperations.h"
#include "platform/base/FindFile.h"
#include "platform/base/Format.h"
#include "setupcontrol/core/SetupLog.h"
#include "tests/setupcontrol/core/SetupAppFixture.h"
#include "tests/support/ChildrenTogether.h"

namespace qm::test {
namespace {

// Pattern text for a time such as 2019-01-01 00:00:00.000. It is kept as a string, so that each
// test can append the rest of its line before building the regex.
const char* const kStamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})";

// Splits at CR LF and drops the breaks. A rest without a break counts as a line, but a final break
// adds no empty one: "a\r\nb" and "a\r\nb\r\n" both give two lines, and an empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Keeps the trailing backslash, so callers can append a file name directly.
std::u16string Folder(const std::u16string& logPath) {
    return logPath.substr(0, logPath.rfind(u'\\') + 1);
}

// The hyphen in the pattern keeps the live log and logs with longer names out of the list. If
// nothing matches, the list is empty.
std::vector<std::string> DatedCopies(const std::u16string& folder, const std::u16string& name) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + name + u"-*.log").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            names.push_back(qm::ToUtf8(found.cFileName));
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    // The search promises no order. The stamps are digits of equal width, so sorting by name also
    // sorts from oldest to newest.
    std::sort(names.begin(), names.end());
    return names;
}

// Binary mode writes the bytes unchanged, so sizes and line breaks are exact, and an existing file
// is replaced. The function returns void because `ASSERT_NE` needs that.
void WriteWindowsFile(const std::u16string& path, const std::string& bytes) {
    FILE* file = _wfopen(path.c_str(), u"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

TEST(SetupLogTest, LinesCarryStampTagAndText) {
    CSetupLog log;
    log.Start(u"LayoutLog");
    EXPECT_EQ(log.FilePath(), u"C:\\ProgramData\\Orvek\\Shared\\Data\\LayoutLog\\Log\\LayoutLog.log");
    log.Print(u"++++ step %d hr=%08lx \n", 3, 0x80004005u);
    log.SetTag(u"SCOPE-1");
    log.Print(u"==== %s \n", u"tagged");
    // An empty tag does not give empty brackets: the name passed to `Start` stands there again.
    log.SetTag(u"");
    log.Print(u"untagged again \n");
    log.End();
    // Dropped without an error; the line count below would be six instead of five if it were
    // written.
    log.Print(u"after the end \n");

    std::vector<std::string> lines = Lines(ReadWindowsFile(log.FilePath()));
    std::vector<std::string> expected = {
        "\\[LayoutLog\\]\t\\*\\*\\*\\*\\* Start Log  LayoutLog \\*\\*\\*\\*\\* ",
        "\\[LayoutLog\\]\t\\+\\+\\+\\+ step 3 hr=80004005 ",
        "\\[SCOPE-1\\]\t==== tagged ",
        "\\[LayoutLog\\]\tuntagged again ",
        "\\[LayoutLog\\]\t\\*\\*\\*\\*\\* End Log  LayoutLog \\*\\*\\*\\*\\* ",
    };
    // Stops here on a mismatch, because the loop indexes `expected` by the number of lines found.
    ASSERT_EQ(lines.size(), expected.size()) << ReadWindowsFile(log.FilePath());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // `regex_match` has to cover the whole line, so the space before the line break is checked
        // too.
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(std::string(kStamp) + "\t" + expected[i]))) << lines[i];
    }
}

TEST(SetupLogTest, StartTwiceKeepsTheFirstNameAndEndWithoutStartWritesNothing) {
    CSetupLog never;
    // Each of these calls must be harmless on a log that was never started, and no path may come
    // into being.
    never.End();
    never.Print(u"dropped \n");
    never.Write();
    EXPECT_EQ(never.FilePath(), u"");

    CSetupLog log;
    log.Start(u"TwiceLog");
    // The second `Start` changes neither the file nor the tag; it only leaves an error line in the
    // log already open.
    log.Start(u"OtherLog");
    log.Print(u"still here \n");
    EXPECT_EQ(log.FilePath(), u"C:\\ProgramData\\Orvek\\Shared\\Data\\TwiceLog\\Log\\TwiceLog.log");
    std::string text = ReadWindowsFile(log.FilePath());
    EXPECT_NE(text.find("\t[TwiceLog]\t***** Start Log  OtherLog  error m_isStarted ***** \r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\t[TwiceLog]\tstill here \r\n"), std::string::npos) << text;
    log.End();
}

TEST(SetupLogTest, ATextLongerThanTheBufferIsCut) {
    CSetupLog log;
    log.Start(u"LongLog");
    std::u16string text(6000, u'x');
    log.Print(u"%s", text.c_str());
    log.End();
    std::vector<std::string> lines = Lines(ReadWindowsFile(log.FilePath()));
    // Two lines are the start line, then the cut text with the end line joined to it.
    ASSERT_EQ(lines.size(), 2u);
    // The line has no line feed of its own: the end line follows on the same line.
    std::string expected = std::string(kSetupLogBufferChars - 1, 'x');
    // The buffer's last place is for the terminator, hence one 'x' less than its size. The next
    // check makes sure that there is not one more.
    EXPECT_NE(lines[1].find("\t[LongLog]\t" + expected), std::string::npos);
    EXPECT_EQ(lines[1].find(expected + "x"), std::string::npos);
}

TEST(SetupLogTest, RotationKeepsEightOldCopiesAndEmptiesTheLog) {
    CSetupLog log;
    log.Start(u"RotateLog");
    const std::u16string path = log.FilePath();
    const std::u16string folder = Folder(path);
    // Ten dated copies of earlier rotations, oldest first by name.
    for (int i = 0; i < 10; ++i) {
        // The two-digit counter keeps the names in order, so copy 00 is the oldest.
        WriteWindowsFile(qm::Format(u"%sRotateLog-201901010000%02d.log", folder.c_str(), i), "old");
    }
    // A copy of another log must not count.
    WriteWindowsFile(folder + u"RotateLogs.log", "other");
    std::string full(kSetupLogRotateSize - 10, 'a');
    // Replaces the file under the started log with one 10 bytes short of the limit, so the next
    // line has to cross it.
    WriteWindowsFile(path, full);

    log.Print(u"crosses the limit \n");

    std::vector<std::string> copies = DatedCopies(folder, u"RotateLog");
    // Eight of the ten old copies and the new one make nine. Copies 00 and 01 are gone, so index i
    // now holds number i + 2.
    ASSERT_EQ(copies.size(), 9u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(copies[i], qm::Format("RotateLog-201901010000%02d.log", i + 2));
    }
    EXPECT_TRUE(std::regex_match(copies[8], std::regex(R"(RotateLog-\d{14}\.log)"))) << copies[8];
    // "RotateLog-" is 10 characters long, so the comparison starts at the stamp.
    EXPECT_LT(copies[8].substr(10), std::string("99999999999999"));
    std::string rotated = ReadWindowsFile(folder + qm::ToUtf16(copies[8]));
    EXPECT_EQ(rotated.substr(0, full.size()), full);
    // The line that crosses the limit is written before the rotation, so it is found in the copy
    // and not in the emptied log.
    EXPECT_NE(rotated.find("\t[RotateLog]\tcrosses the limit \r\n"), std::string::npos);
    EXPECT_EQ(ReadWindowsFile(path), "");
    EXPECT_EQ(ReadWindowsFile(folder + u"RotateLogs.log"), "other");

    log.Print(u"into the empty log \n");
    EXPECT_EQ(Lines(ReadWindowsFile(path)).size(), 1u);
    log.End();
}

TEST(SetupLogTest, LinesFromSeveralThreadsNeverInterleave) {
    CSetupLog log;
    log.Start(u"ThreadLog");
    constexpr int kThreads = 3;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value: the loop goes on changing its own while the thread runs.
        threads.emplace_back([&log, t] {
            std::u16string payload(200, static_cast<char16_t>(u'a' + t));
            for (int i = 0; i < kLines; ++i) {
                if (i % 50 == 0) {
                    // The threads also change the shared tag while others print, so a line may
                    // carry either tag, whichever thread wrote it.
                    log.SetTag(t == 0 ? u"" : u"TAG");
                }
                log.Print(u"thread %d line %d %s \n", t, i, payload.c_str());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    log.End();

    std::vector<std::string> lines = Lines(ReadWindowsFile(log.FilePath()));
    // 3 * 300 lines plus the start and end lines: 902.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines + 2));
    std::vector<int> next(kThreads, 0);
    // Group 4 is one letter, and `\4{199}` demands 199 more of the same, which makes up the
    // payload of 200. A foreign letter inside a line breaks the match.
    const std::regex shape(std::string(kStamp) + R"(\t\[(ThreadLog|TAG)\]\tthread (\d) line (\d+) ([a-c])\4{199} )");
    // Skips the first and last lines, which are the start and end marks and have another shape.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, shape)) << lines[i];
        int t = std::stoi(m[2]);
        EXPECT_EQ(m[4].str()[0], 'a' + t);
        // Each thread's lines come whole and in its own order.
        EXPECT_EQ(std::stoi(m[3]), next[t]++);
    }
}

// Shared by the child that writes the lines and the parent test that counts them.
constexpr int kWriterLines = 200;

// A control of its own: started by the test below on its root, it logs its
// lines once every control is ready.
TEST(SetupLogChild, WritesItsLines) {
    CSetupLog log;
    const int writer = JoinChildrenTogether([&log] { log.Start(u"SharedLog"); });
    // 0 means an ordinary run of the test program, in which there is nothing to write.
    if (writer == 0) GTEST_SKIP() << "runs only as the child of a SetupLogTest test";
    ASSERT_GT(writer, 0);
    const std::u16string pad(200, u'z');
    for (int i = 0; i < kWriterLines; ++i) log.Print(u"writer %d line %d %s \n", writer, i, pad.c_str());
    log.End();
}

// Controls (processes) whose lines take the log past 2 MB together: it is
// rotated once, into one dated copy, and every line of each is in the copy
// or the log, whole.
class SetupLogControlsTest : public testing::TestWithParam<int> {};

// Each trial fills the log almost to the limit, lets the children write together, and then
// accounts for each line in the copy and the log.
TEST_P(SetupLogControlsTest, CrossingTheLimitTogetherRotatesOnceAndLosesNoLine) {
    constexpr int kTrials = 10;
    const int writers = GetParam();
    CSetupLog parent;
    // Started and ended to obtain the path; its marks vanish when each trial rewrites the file.
    parent.Start(u"SharedLog");
    parent.End();
    const std::u16string path = parent.FilePath();
    const std::u16string folder = Folder(path);
    // Just short of the limit: the writers' first lines cross it.
    const std::string earlierLine = std::string(98, 'e') + "\r\n";
    // Each line is 98 + 2 = 100 bytes, so leaving out ten keeps the file about 1000 bytes below
    // the limit.
    const long earlier = kSetupLogRotateSize / static_cast<long>(earlierLine.size()) - 10;
    std::string earlierText;
    for (long i = 0; i < earlier; ++i) earlierText += earlierLine;
    const std::regex shape(std::string(kStamp) +
                           R"(\t\[SharedLog\]\t(writer ([1-9]) line (\d+) z{200} |\*{5} (Start|End) Log  SharedLog \*{5} ))");
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        // Copies of the trial before would spoil the count of exactly one.
        for (const std::string& copy : DatedCopies(folder, u"SharedLog")) DeleteFileW((folder + ToUtf16(copy)).c_str());
        WriteWindowsFile(path, earlierText);
        ASSERT_NO_FATAL_FAILURE(ChildrenTogether("SetupLogChild.WritesItsLines", writers).Run());

        const std::vector<std::string> copies = DatedCopies(folder, u"SharedLog");
        EXPECT_EQ(copies.size(), 1u);
        std::string text;
        // The copy goes first because it holds the older lines, so each writer's numbers stay in
        // the order written.
        for (const std::string& copy : copies) text += ReadWindowsFile(folder + ToUtf16(copy));
        text += ReadWindowsFile(path);
        long kept = 0;
        int marks = 0;
        // Writers are numbered from 1, so index 0 stays empty.
        std::vector<std::vector<int>> lines(writers + 1);
        for (const std::string& line : Lines(text)) {
            if (line + "\r\n" == earlierLine) {
                ++kept;
                continue;
            }
            std::smatch match;
            if (!std::regex_match(line, match, shape)) {
                ADD_FAILURE() << "not a whole line: " << line.substr(0, 300);
            } else if (!match[2].matched) {
                ++marks;
            } else if (std::stoi(match[2]) <= writers) {
                lines[std::stoi(match[2])].push_back(std::stoi(match[3]));
            }
        }
        EXPECT_EQ(kept, earlier);
        // One start and one end mark for each writer. They match the pattern without group 2,
        // which is how the loop tells them from numbered lines.
        EXPECT_EQ(marks, 2 * writers);
        ExpectEveryChildsLinesOnce(lines, kWriterLines);
    }
}

// Runs the test with two and with three writing processes.
INSTANTIATE_TEST_SUITE_P(Writers, SetupLogControlsTest, testing::Values(2, 3),
                         WritersName);

}  // namespace
}  // namespace qm::test
