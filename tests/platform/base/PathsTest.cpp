#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/SystemRoot.h"
#include "platform/base/Windows.h"
#include "tests/support/TempSystemRoot.h"

namespace fs = std::filesystem;

namespace {

// Puts the current directory back to C:\ around each test.
class Paths : public testing::Test {
protected:
    void TearDown() override { SetCurrentDirectoryA("C:\\"); }
    static fs::path Root() { return qm::SystemRoot(); }
};

struct MapCase {
    const char* windows;
    const char* hostBelowRoot;  // nullptr when refused
    // Compared only for refused rows; the 0 in an accepted row is not checked.
    DWORD error;
};

TEST_F(Paths, MapsWindowsPathsOntoTheRootAndRefusesTheRest) {
    const MapCase cases[] = {
        {"C:\\x\\y", "x/y", 0},
        {"c:/x/y", "x/y", 0},
        {"C:\\x/y\\", "x/y", 0},
        {"C:\\", "", 0},
        {"C:", "", 0},
        {"\\x\\y", "x/y", 0},
        {"x\\y", "x/y", 0},
        {".\\x\\.\\y", "x/y", 0},
        {"C:\\a\\..\\b", "b", 0},
        {"C:\\a\\b\\..\\..", "", 0},
        {"\\\\?\\C:\\x", "x", 0},
        {"C:\\Program Files\\Orvek\\OrvekQM.ini", "Program Files/Orvek/OrvekQM.ini", 0},
        {"C:\\..", nullptr, ERROR_ACCESS_DENIED},
        {"C:\\a\\..\\..\\etc\\passwd", nullptr, ERROR_ACCESS_DENIED},
        {"..\\x", nullptr, ERROR_ACCESS_DENIED},
        {"\\..\\..\\x", nullptr, ERROR_ACCESS_DENIED},
        {"D:\\x", nullptr, ERROR_PATH_NOT_FOUND},
        {"z:x", nullptr, ERROR_PATH_NOT_FOUND},
        {"\\\\server\\share\\x", nullptr, ERROR_PATH_NOT_FOUND},
        {"", nullptr, ERROR_PATH_NOT_FOUND},
        {"C:\\a<b", nullptr, ERROR_INVALID_NAME},
        {"C:\\a|b", nullptr, ERROR_INVALID_NAME},
        {"C:\\a\\b:c", nullptr, ERROR_INVALID_NAME},
        {"C:\\*.ini", nullptr, ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windows);
        DWORD error = 0;
        auto host = qm::HostPath(c.windows, &error);
        if (c.hostBelowRoot) {
            ASSERT_TRUE(host.has_value()) << error;
            // An empty string stands for the root itself. Appending it would add a trailing
            // separator, and that path would not compare equal to the plain root.
            fs::path expected = *c.hostBelowRoot ? Root() / c.hostBelowRoot : Root();
            EXPECT_EQ(*host, expected);
        } else {
            EXPECT_FALSE(host.has_value());
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST_F(Paths, HostPathsAreTakenAsTheyAre) {
    EXPECT_EQ(*qm::HostPath("/usr/lib/x.so"), fs::path("/usr/lib/x.so"));
    // A module folder taken from a host path with a name added the Windows way.
    EXPECT_EQ(*qm::HostPath("/opt/qm/bin\\QM-RMX.exe"), fs::path("/opt/qm/bin/QM-RMX.exe"));
    // The '..' has to be folded by the mapping, since comparing two fs::path values does not
    // normalise them.
    EXPECT_EQ(*qm::HostPath(u"/opt/qm/../x"), fs::path("/opt/x"));
}

TEST_F(Paths, RelativePathsFollowTheCurrentDirectory) {
    char buf[MAX_PATH];
    ASSERT_EQ(GetCurrentDirectoryA(MAX_PATH, buf), 3u);
    EXPECT_STREQ(buf, "C:\\");

    fs::create_directories(Root() / "work" / "sub");
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\work"));
    EXPECT_EQ(*qm::HostPath("sub\\a.txt"), Root() / "work" / "sub" / "a.txt");
    // A drive letter without a slash after it is relative too, so this lands in C:\work and not in
    // the root.
    EXPECT_EQ(*qm::HostPath("C:a.txt"), Root() / "work" / "a.txt");
    EXPECT_EQ(*qm::HostPath("..\\a.txt"), Root() / "a.txt");
    EXPECT_EQ(*qm::HostPath("\\a.txt"), Root() / "a.txt");
    DWORD error = 0;
    // From C:\work the first '..' reaches the root and the second would leave it, so the path is
    // refused.
    EXPECT_FALSE(qm::HostPath("..\\..\\a.txt", &error));
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);

    // Resolved against C:\work from above, giving C:\work\sub: 3 + 4 + 1 + 3 = 11 characters.
    ASSERT_TRUE(SetCurrentDirectoryW(u"sub"));
    WCHAR wide[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, wide), 11u);
    EXPECT_EQ(std::u16string(wide), u"C:\\work\\sub");
    // Too small a buffer: the size needed, with the NUL.
    EXPECT_EQ(GetCurrentDirectoryA(4, buf), 12u);

    EXPECT_FALSE(SetCurrentDirectoryA("C:\\missing"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectoryA("D:\\"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Paths, ReverseMappingGivesWindowsPathsInsideTheRoot) {
    EXPECT_EQ(qm::WindowsPath(Root()), "C:\\");
    EXPECT_EQ(qm::WindowsPath(Root() / "Program Files" / "a.txt"), "C:\\Program Files\\a.txt");
    // Nothing in this test creates x, so the '..' must be folded from the text alone.
    EXPECT_EQ(qm::WindowsPath(Root() / "x" / ".." / "y"), "C:\\y");
    EXPECT_EQ(qm::WindowsPath("/usr/lib/x.so"), "/usr/lib/x.so");
    // A sibling whose name only starts like the root is outside it.
    std::string sibling = Root().string() + "-other/x";
    EXPECT_EQ(qm::WindowsPath(sibling), sibling);
    for (const char* windows : {"C:\\a\\b c\\d.ini", "C:\\"})
        EXPECT_EQ(qm::WindowsPath(*qm::HostPath(windows)), windows);
}

TEST_F(Paths, AbsoluteOrNot) {
    EXPECT_TRUE(qm::IsAbsoluteWindowsPath("C:\\x"));
    EXPECT_TRUE(qm::IsAbsoluteWindowsPath("c:/x"));
    EXPECT_TRUE(qm::IsAbsoluteWindowsPath("/host/x"));
    // These three still need the current drive or directory to be complete.
    EXPECT_FALSE(qm::IsAbsoluteWindowsPath("C:x"));
    EXPECT_FALSE(qm::IsAbsoluteWindowsPath("x\\y"));
    EXPECT_FALSE(qm::IsAbsoluteWindowsPath("\\x"));
}

}  // namespace
