// A log kept open between appends must follow its name: whatever another
// program did to the file in between, the next line lands in the file the
// name shows, never in a removed file and never after a hole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/KeptLogFile.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

struct Meddling {
    const char* m_name;
    // What another program does to the log (and its folder) between two lines.
    std::function<void(const std::filesystem::path& log)> m_do;
    const char* m_logAfter;    // the log's content after the second line
    const char* m_movedAfter;  // what "moved.txt" beside it holds then
};

class KeptLogFileTest : public qm::test::ScratchFolder, public testing::WithParamInterface<Meddling> {};

TEST_P(KeptLogFileTest, TheNextLineLandsInTheFileTheNameShows) {
    const std::string name = At("log.txt");
    qm::KeptLogFile file;
    EXPECT_FALSE(file.Look(name).has_value());
    EXPECT_EQ(file.Append("one\n"), 4u);
    GetParam().m_do(Host(name));
    const std::string after = Read(name);
    EXPECT_EQ(file.Look(name), after == "<missing>" ? std::nullopt : std::optional<uint64_t>(after.size()));
    EXPECT_EQ(file.Append("two\n"), std::string(GetParam().m_logAfter).size());
    EXPECT_EQ(Read(name), GetParam().m_logAfter);
    EXPECT_EQ(Read(At("moved.txt")), GetParam().m_movedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Meddlings, KeptLogFileTest,
    testing::Values(
        Meddling{"Nothing", [](const std::filesystem::path&) {}, "one\ntwo\n", "<missing>"},
        Meddling{"Appended", [](const std::filesystem::path& log) { std::ofstream(log, std::ios::app) << "other\n"; },
                 "one\nother\ntwo\n", "<missing>"},
        Meddling{"Moved",
                 [](const std::filesystem::path& log) { std::filesystem::rename(log, log.parent_path() / "moved.txt"); },
                 "two\n", "one\n"},
        Meddling{"Removed", [](const std::filesystem::path& log) { std::filesystem::remove(log); }, "two\n",
                 "<missing>"},
        Meddling{"EmptiedInPlace", [](const std::filesystem::path& log) { std::ofstream(log, std::ios::trunc); },
                 "two\n", "<missing>"},
        Meddling{"FolderMadeAgain",
                 [](const std::filesystem::path& log) {
                     std::filesystem::remove_all(log.parent_path());
                     std::filesystem::create_directories(log.parent_path());
                 },
                 "two\n", "<missing>"}),
    [](const testing::TestParamInfo<Meddling>& info) { return std::string(info.param.m_name); });

using KeptLogFileRefusalTest = qm::test::ScratchFolder;

TEST_F(KeptLogFileRefusalTest, AKeptLogWithoutItsFolderOrNameWritesNothing) {
    qm::KeptLogFile file;
    EXPECT_EQ(file.Append("lost\n"), std::nullopt);  // nothing looked at yet
    EXPECT_FALSE(file.Look(At("no\\such\\folder\\log.txt")).has_value());
    EXPECT_EQ(file.Append("lost\n"), std::nullopt);
    EXPECT_FALSE(file.Look("\\\\server\\share\\log.txt").has_value());
    EXPECT_EQ(file.Append("lost\n"), std::nullopt);
}

size_t OpenDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// A set-up log is made and ended many times in one process.
TEST_F(KeptLogFileRefusalTest, AKeptLogLeavesNoDescriptorOpenWhenItGoes) {
    const size_t before = OpenDescriptors();
    {
        qm::KeptLogFile file;
        file.Look(At("log.txt"));
        file.Append("one\n");
        file.Look(At("log.txt"));  // now through the folder held open
        EXPECT_GT(OpenDescriptors(), before);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
