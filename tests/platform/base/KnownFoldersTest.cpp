/*
 * Checks that the shell's folder functions give Windows paths that lie inside the system root, and
 * when the matching host directories come into being. Each answer is compared as text and then
 * turned into a host path to see whether the directory is there. Asking for a path and creating
 * its folder are separate matters, so the order of the calls counts.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/SystemRoot.h"
#include "platform/base/Windows.h"
#include "tests/support/TempSystemRoot.h"

namespace fs = std::filesystem;

namespace {

// The user's profile folders exist with the root, as on the system the
// programs are written for; the others are made only when asked.
TEST(KnownFolders, LieInsideTheRootTheProfilesThereFromTheStart) {
    const std::string user = qm::SystemUserName();
    const struct {
        int csidl;
        std::string path;
        bool fromTheStart;
    } cases[] = {
        {CSIDL_APPDATA, "C:\\Users\\" + user + "\\AppData\\Roaming", true},
        {CSIDL_LOCAL_APPDATA, "C:\\Users\\" + user + "\\AppData\\Local", true},
        {CSIDL_COMMON_APPDATA, "C:\\ProgramData", false},
        {CSIDL_PROGRAM_FILES, "C:\\Program Files", false},
        {CSIDL_PERSONAL, "C:\\Users\\" + user + "\\Documents", true},
        {CSIDL_WINDOWS, "C:\\Windows", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        fs::path host = *qm::HostPath(c.path);
        // Junk shows that the call really writes the path.
        char path[MAX_PATH] = "junk";
        ASSERT_EQ(SHGetFolderPathA(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
        EXPECT_EQ(std::string(path), c.path);
        // Must be checked before the next call, whose create flag makes the folder in any case.
        EXPECT_EQ(fs::is_directory(host), c.fromTheStart);

        WCHAR wide[MAX_PATH];
        ASSERT_EQ(SHGetFolderPathW(nullptr, c.csidl | CSIDL_FLAG_CREATE, nullptr, 0, wide), S_OK);
        // Widening char by char is right for ASCII only, so the user name has to be ASCII too.
        EXPECT_EQ(std::u16string(wide), std::u16string(c.path.begin(), c.path.end()));
        EXPECT_TRUE(fs::is_directory(host));
    }
}

// A root made before the profile's folders were gets them at its next use.
TEST(KnownFolders, AnExistingRootGetsTheProfileAtItsNextUse) {
    qm::test::TempSystemRoot older;
    fs::create_directories(older.Path() / "registry");
    // Makes sure the profile is missing beforehand; otherwise the last check would prove nothing.
    ASSERT_FALSE(fs::exists(older.Path() / "Users"));
    char path[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_TRUE(fs::is_directory(*qm::HostPath(path)));
}

TEST(KnownFolders, SpecialFolderPathHonoursFCreate) {
    // Removes the profile folders, so that the call with FALSE has something missing to leave
    // missing.
    fs::remove_all(qm::SystemRoot() / "Users");
    char path[MAX_PATH];
    // Success promises only the path, not that the folder exists.
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, FALSE));
    EXPECT_FALSE(fs::exists(*qm::HostPath(path)));
    WCHAR wide[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, wide, CSIDL_APPDATA, TRUE));
    EXPECT_TRUE(fs::is_directory(*qm::HostPath(wide)));

    // An unknown folder number fails in both functions, one with FALSE and the other with
    // E_INVALIDARG.
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 0x7F, FALSE));
    EXPECT_EQ(SHGetFolderPathA(nullptr, 0x7F, nullptr, 0, path), E_INVALIDARG);
}

}  // namespace
