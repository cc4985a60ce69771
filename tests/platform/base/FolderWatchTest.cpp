// A watched folder must tell of every change to its names, and of nothing
// else: a log kept open skips the look at its name on the watch's word.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/base/CrtFiles.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

namespace fs = std::filesystem;

// One thing done to a watched folder, with what the watch must say of it and whether it outlives
// it.
struct FolderChange {
    const char* m_name;
    std::function<void(const fs::path& folder)> m_do;  // done to the folder holding "log.txt"
    bool m_told;                                       // the watch tells of it
    bool m_watching;                                   // the watch goes on after it
};

// The parameters come in through WithParamInterface because ScratchFolder is already a
// testing::Test; TestWithParam would add a second one.
class FolderWatchTest : public qm::test::ScratchFolder, public testing::WithParamInterface<FolderChange> {};

TEST_P(FolderWatchTest, TellsOfChangedNamesOnly) {
    const fs::path folder = Host(m_dir);
    // The log must exist before the watch begins, or its creation would count as a change of
    // names.
    std::ofstream(folder / "log.txt") << "one\n";
    qm::FolderWatch watch = qm::WatchFolder(folder.c_str());
    ASSERT_GE(watch.descriptor, 0);
    EXPECT_FALSE(qm::NamesMayHaveChanged(watch)) << "nothing since the watch began";
    GetParam().m_do(folder);
    EXPECT_EQ(qm::NamesMayHaveChanged(watch), GetParam().m_told);
    // Checked after the ask, not before: the descriptor is given up by the ask that finds the
    // folder gone.
    EXPECT_EQ(watch.descriptor >= 0, GetParam().m_watching);
    // Asking uses up the news. After "Moved" the first ask says true and this one false; after
    // "FolderRemoved" no watch is left, so both say true.
    EXPECT_EQ(qm::NamesMayHaveChanged(watch), !GetParam().m_watching) << "told once; without a watch always";
    qm::StopWatching(watch);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FolderWatchTest,
    testing::Values(
        FolderChange{"Appended", [](const fs::path& f) { std::ofstream(f / "log.txt", std::ios::app) << "two\n"; },
                     false, true},
        FolderChange{"EmptiedInPlace", [](const fs::path& f) { std::ofstream(f / "log.txt", std::ios::trunc); }, false,
                     true},
        FolderChange{"Moved", [](const fs::path& f) { fs::rename(f / "log.txt", f / "log.1.txt"); }, true, true},
        FolderChange{"Removed", [](const fs::path& f) { fs::remove(f / "log.txt"); }, true, true},
        FolderChange{"Replaced",
                     [](const fs::path& f) {
                         // This makes two changes, a new name and then the rename onto the log.
                         // One ask must take in both, since the next has to say that nothing
                         // changed.
                         std::ofstream(f / "new.txt") << "new\n";
                         fs::rename(f / "new.txt", f / "log.txt");
                     },
                     true, true},
        FolderChange{"FolderRemoved", [](const fs::path& f) { fs::remove_all(f); }, true, false},
        FolderChange{"FolderMoved", [](const fs::path& f) { fs::rename(f, f.string() + "-moved"); }, true, false}),
    [](const testing::TestParamInfo<FolderChange>& info) { return std::string(info.param.m_name); });

using FolderWatchRefusalTest = qm::test::ScratchFolder;

TEST_F(FolderWatchRefusalTest, NoFolderMeansNoWatchAndEveryAskSaysChanged) {
    // Without a watch nothing is known about the names, so the answer has to be "changed", which
    // sends the caller to look for itself.
    qm::FolderWatch watch = qm::WatchFolder((Host(m_dir) / "none").c_str());
    EXPECT_LT(watch.descriptor, 0);
    EXPECT_TRUE(qm::NamesMayHaveChanged(watch));
    EXPECT_TRUE(qm::NamesMayHaveChanged(watch));
    // A null path is refused in the same way as a missing folder.
    qm::FolderWatch none = qm::WatchFolder(nullptr);
    EXPECT_LT(none.descriptor, 0);
}

}  // namespace
