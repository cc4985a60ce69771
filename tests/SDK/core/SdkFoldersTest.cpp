/*
 * Compares the SDK's user and shared data paths with the platform's known folders, and checks on
 * disk that asking for the user path creates its parent folder while asking for the shared path
 * creates nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SDK/core/SdkFolders.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Paths.h"

namespace {

namespace fs = std::filesystem;

TEST(SdkFolders, UserFolderIsMadeUpToItsLastSeparator) {
    std::string appData = qm::KnownFolderPath(CSIDL_APPDATA);
    std::string path = GetUserDataFolder("QM720KR");
    EXPECT_EQ(path, appData + "\\Orvek\\QM\\QM720KR");
    EXPECT_TRUE(fs::is_directory(*qm::HostPath(appData + "\\Orvek\\QM")));
    EXPECT_FALSE(fs::exists(*qm::HostPath(path)));
    // Without a name the path ends without a separator.
    EXPECT_EQ(GetUserDataFolder(), appData + "\\Orvek\\QM");
}

TEST(SdkFolders, SharedFolderIsOnlyNamed) {
    std::string path = GetSharedDataFolder("QM720KR");
    EXPECT_EQ(path, qm::KnownFolderPath(CSIDL_PROGRAM_FILES) + "\\Orvek\\Shared\\Data\\QM\\QM720KR");
    EXPECT_FALSE(fs::exists(*qm::HostPath(qm::KnownFolderPath(CSIDL_PROGRAM_FILES) + "\\Orvek")));
}

}  // namespace
