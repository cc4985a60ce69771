// Named events and mutexes: one namespace per system root, shared with other
// processes (children of this test binary, run on the same root).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/base/KernelTestSupport.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempSystemRoot.h"

namespace {

using qm::test::WaitReal;
using qm::test::PlatformThread;

constexpr const char* kChildVariable = "QM_KERNEL_TEST_CHILD_ROOT";

// This test binary run again on one child test, on the same system root.
class ChildProcess : public qm::test::Program {
public:
    explicit ChildProcess(const std::string& test)
        : Program({std::filesystem::read_symlink("/proc/self/exe").string(),
                   "--gtest_filter=NamedObjectsChild." + test},
                  {std::string(kChildVariable) + "=" + qm::test::TestSystemRoot().string()}) {}
};

bool ExitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Child side: runs only when started by ChildProcess, on the parent's root.
class NamedObjectsChild : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv(kChildVariable);
        if (!root) GTEST_SKIP() << "runs only as the child of a NamedObjects test";
        m_ownRoot = qm::test::TestSystemRoot();
        setenv("QM_SYSTEM_ROOT", root, 1);
    }
    // A crash leaves no chance to tidy up: remove this process's own root first.
    [[noreturn]] void Crash() {
        std::error_code ec;
        std::filesystem::remove_all(m_ownRoot, ec);
        raise(SIGKILL);
        std::abort();
    }

private:
    std::filesystem::path m_ownRoot;
};

TEST_F(NamedObjectsChild, HoldMutexThenCrash) {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, u"QmTestCrossMutex");
    ASSERT_NE(mutex, nullptr);
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"QmTestChildReady");
    HANDLE mayCrash = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestChildMayCrash");
    ASSERT_TRUE(ready && mayCrash);
    SetEvent(ready);
    ASSERT_EQ(WaitReal(mayCrash, "the parent's leave to crash"), WAIT_OBJECT_0);
    Crash();
}

TEST_F(NamedObjectsChild, SeeMutexHeld) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmTestHeldMutex");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    CloseHandle(mutex);
}

TEST_F(NamedObjectsChild, SetHandOverEvent) {
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"ORVEK_QM_AF2");
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(SetEvent(event));
    CloseHandle(event);
}

TEST(NamedObjects, MutexHeldByAnotherProcessIsHeldUntilThatProcessCrashes) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Global\\QmTestCrossMutex");
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildReady");
    HANDLE mayCrash = CreateEventW(nullptr, TRUE, FALSE, u"QmTestChildMayCrash");
    ChildProcess child("HoldMutexThenCrash");
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(WaitReal(ready, "the child's hold of the mutex"), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    SetEvent(mayCrash);
    EXPECT_EQ(WaitReal(mutex, "the mutex the child held"), WAIT_ABANDONED);
    int status = child.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // no longer abandoned
    ReleaseMutex(mutex);
    for (HANDLE h : {mutex, ready, mayCrash}) CloseHandle(h);
}

TEST(NamedObjects, AnotherProcessSeesOurMutexHeld) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"QmTestHeldMutex");
    ASSERT_NE(mutex, nullptr);
    ChildProcess child("SeeMutexHeld");
    ASSERT_TRUE(child.Started());
    EXPECT_TRUE(ExitedCleanly(child.Wait()));
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

TEST(NamedObjects, EventSetByAnotherProcessEndsOurWait) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"Global\\ORVEK_QM_AF2");
    ASSERT_NE(event, nullptr);
    ChildProcess child("SetHandOverEvent");
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(WaitReal(event, "the child's signal"), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);  // auto-reset: consumed
    EXPECT_TRUE(ExitedCleanly(child.Wait()));
    CloseHandle(event);
}

TEST(NamedObjects, PrefixesAndBareNameAreOneObject) {
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"Global\\QmTestShared");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE others[] = {CreateEventW(nullptr, FALSE, TRUE, u"Local\\QmTestShared"),
                       CreateEventA(nullptr, FALSE, FALSE, "QmTestShared"),
                       OpenEventW(SYNCHRONIZE, FALSE, u"QmTestShared")};
    for (HANDLE h : others) ASSERT_NE(h, nullptr);
    SetEvent(others[1]);
    for (HANDLE h : others) EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // manual, from the creator
    ResetEvent(first);
    EXPECT_EQ(WaitForSingleObject(others[0], 0), WAIT_TIMEOUT);
    SetLastError(0);
    HANDLE again = CreateEventW(nullptr, TRUE, FALSE, u"QmTestShared");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    for (HANDLE h : others) CloseHandle(h);
    CloseHandle(again);
    CloseHandle(first);
    SetLastError(0);
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"QmTestShared"), nullptr);  // gone with its last handle
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Named objects live under the system root: a process that moves to another
// root (as a test program does for each test) meets that root's objects, not
// the ones it made under the old root.
TEST(NamedObjects, TheSameNameUnderAnotherRootIsAnotherObject) {
    HANDLE first = CreateEventW(nullptr, TRUE, TRUE, u"QmTestRooted");
    ASSERT_NE(first, nullptr);
    {
        qm::test::TempSystemRoot other;
        SetLastError(0);
        HANDLE second = CreateEventW(nullptr, TRUE, FALSE, u"QmTestRooted");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "made anew under the other root";
        EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
        CloseHandle(second);
    }
    HANDLE again = OpenEventW(SYNCHRONIZE, FALSE, u"QmTestRooted");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0) << "the first root's object, still set";
    CloseHandle(again);
    CloseHandle(first);
}

TEST(NamedObjects, OpenFailures) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QmTestAnEvent");
    struct Case {
        const char* what;
        std::function<HANDLE()> call;
        DWORD error;
    };
    const Case cases[] = {
        {"unknown event", [] { return OpenEventW(SYNCHRONIZE, FALSE, u"QmTestNoSuchName"); }, ERROR_FILE_NOT_FOUND},
        {"unknown mutex", [] { return OpenMutexA(SYNCHRONIZE, FALSE, "QmTestNoSuchName"); }, ERROR_FILE_NOT_FOUND},
        {"mutex over an event", [] { return CreateMutexW(nullptr, FALSE, u"QmTestAnEvent"); }, ERROR_INVALID_HANDLE},
        {"open event as mutex", [] { return OpenMutexW(SYNCHRONIZE, FALSE, u"QmTestAnEvent"); }, ERROR_INVALID_HANDLE},
        {"backslash in the name", [] { return CreateEventW(nullptr, FALSE, FALSE, u"Global\\a\\b"); },
         ERROR_PATH_NOT_FOUND},
        {"name too long", [] { return CreateEventW(nullptr, FALSE, FALSE, std::u16string(300, u'x').c_str()); },
         ERROR_FILENAME_EXCED_RANGE},
        {"open without a name", [] { return OpenEventW(SYNCHRONIZE, FALSE, nullptr); }, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.call(), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    CloseHandle(event);
}

// Names are outside input: none may place a file outside <root>/kernel/.
std::set<std::filesystem::path> FilesUnder(const std::filesystem::path& root) {
    std::set<std::filesystem::path> files;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (!entry.is_directory()) files.insert(entry.path());
    return files;
}

TEST(NamedObjects, NamesNeverLeaveTheKernelFolder) {
    const std::u16string names[] = {u"../escape", u"..", u".", u"a/b/../../c", u"/etc/qm-test", u"%2E%2E",
                                    u"Global\\../x", std::u16string(250, u'.'), u"\u00e9v\u00e9nement"};
    auto root = qm::test::TestSystemRoot();
    auto before = FilesUnder(root);
    std::vector<HANDLE> handles;
    for (const auto& name : names) {
        HANDLE h = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        EXPECT_NE(h, nullptr);
        handles.push_back(h);
    }
    // Each name is its own object.
    SetEvent(handles[0]);
    for (size_t i = 1; i < handles.size(); ++i) EXPECT_EQ(WaitForSingleObject(handles[i], 0), WAIT_TIMEOUT);
    size_t added = 0;
    for (const auto& file : FilesUnder(root)) {
        if (before.count(file)) continue;
        ++added;
        EXPECT_EQ(file.parent_path(), root / "kernel") << file;
    }
    EXPECT_EQ(added, std::size(names));
    for (HANDLE h : handles) CloseHandle(h);
}

TEST(NamedObjects, NamedObjectsWorkBetweenThreads) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"QmTestThreads");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QmTestThreadsMutex");
    PlatformThread waiter([&] { return WaitReal(event, "the named event's set"); });
    ASSERT_TRUE(qm::test::SettlesQuiescent());
    SetEvent(event);
    EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    {
        PlatformThread owner([&] { return WaitForSingleObject(mutex, 0); });
        EXPECT_EQ(owner.Join(), WAIT_OBJECT_0);
    }
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    PlatformThread other([&] { return WaitForSingleObject(mutex, 0); });
    EXPECT_EQ(other.Join(), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(event);
    CloseHandle(mutex);
}

}  // namespace
