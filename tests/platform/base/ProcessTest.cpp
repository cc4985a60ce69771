// Starting programs without a shell, waiting on them and reading their exit
// codes; the long form of a path.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

#include "platform/base/Windows.h"
#include "tests/support/StandInConsole.h"
#include "tests/support/TempSystemRoot.h"
#include "tests/support/TestWaits.h"

namespace {

// Widens byte by byte, which is right only for ASCII text.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Starts a program without waiting, passing its path as its first argument too. The -1 of a failed
// start becomes a null handle; otherwise the caller has to close the handle.
HANDLE Spawn(const std::u16string& path) {
    const intptr_t h = _wspawnl(_P_NOWAIT, path.c_str(), path.c_str(), nullptr);
    return h == -1 ? nullptr : reinterpret_cast<HANDLE>(h);
}

TEST(Process, ARunningProgramIsStillActiveAndItsHandleSignalsWhenItEnds) {
    qm::test::StandInConsole standIn("wait,exit");
    EXPECT_TRUE(qm::ProgramExists(qm::test::StandInConsole::Path().c_str()));
    HANDLE process = Spawn(qm::test::StandInConsole::Path());  // the ".exe" name finds the program
    ASSERT_NE(process, nullptr) << GetLastError();
    // It waits for its step, so it cannot have ended.
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // A timeout of 0 only polls, so it returns at once while the program runs.
    EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    standIn.Step();
    // The exit code is read only after this wait, since before the end it would still be
    // STILL_ACTIVE.
    EXPECT_EQ(qm::test::WaitReal(process, "the stand-in's end"), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(CloseHandle(process));
}

TEST(Process, AFaultEndsWithAFaultCodeNotStillActive) {
    qm::test::StandInConsole standIn("crash");
    HANDLE process = Spawn(qm::test::StandInConsole::Path());
    ASSERT_NE(process, nullptr) << GetLastError();
    EXPECT_EQ(qm::test::WaitReal(process, "the stand-in's crash"), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    // A program ended by a signal reports 0xC0000000 plus the signal number; with SIGABRT as 6
    // that is 0xC0000006.
    EXPECT_EQ(code, 0xC0000000u + SIGABRT);
    CloseHandle(process);
}

// A program that ignores SIGCHLD has its children's statuses thrown away by
// the system: the end is still seen, and no exit code is made up for it.
TEST(Process, AChildWhoseStatusTheSystemDiscardedEndsWithoutAMadeUpCode) {
    std::signal(SIGCHLD, SIG_IGN);
    // Both codes are tried because an invented 0 would look like a normal success.
    for (const char16_t* exit : {u"exit 0", u"exit 3"}) {
        const WCHAR* argv[] = {u"sh", u"-c", exit, nullptr};
        const intptr_t h = _wspawnv(_P_NOWAIT, u"/bin/sh", argv);
        ASSERT_NE(h, -1) << GetLastError();
        HANDLE process = reinterpret_cast<HANDLE>(h);
        EXPECT_EQ(qm::test::WaitReal(process, "the shell's end"), WAIT_OBJECT_0);
        // Neither possible exit code, so any write to it would show.
        DWORD code = 12345;
        SetLastError(0);
        EXPECT_FALSE(GetExitCodeProcess(process, &code));
        EXPECT_EQ(GetLastError(), ERROR_WAIT_NO_CHILDREN);
        EXPECT_EQ(code, 12345u) << "left as it was";
        CloseHandle(process);
    }
    // The setting holds for the whole process, and later tests need their children's statuses
    // again.
    std::signal(SIGCHLD, SIG_DFL);
}

TEST(Process, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
    // The program checks its argument itself: a shell between would split
    // it at the space and run what follows the ';'.
    const WCHAR* argv[] = {u"sh", u"-c", u"[ \"$1\" = 'a b;exit 9' ] && exit 3; exit 4", u"sh", u"a b;exit 9", nullptr};
    const intptr_t h = _wspawnv(_P_NOWAIT, u"/bin/sh", argv);
    ASSERT_NE(h, -1) << GetLastError();
    HANDLE process = reinterpret_cast<HANDLE>(h);
    EXPECT_EQ(qm::test::WaitReal(process, "the shell's end"), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 3u);
    CloseHandle(process);
}

TEST(Process, RefusedStartsAndHandlesFailWithTheirErrors) {
    // The first two paths name no program, a folder included. The last one names a program that
    // exists, so only the mode can be the cause of its refusal.
    const struct {
        const char* name;
        int mode;
        std::u16string path;
        DWORD error;
    } cases[] = {
        {"missing", _P_NOWAIT, qm::test::StandInConsole::Path() + u"-missing.exe", ERROR_FILE_NOT_FOUND},
        {"a folder", _P_NOWAIT, Wide(qm::test::BinDir().string()), ERROR_FILE_NOT_FOUND},
        {"waiting mode", _P_WAIT, qm::test::StandInConsole::Path(), ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qm::ProgramExists(c.path.c_str()), c.error != ERROR_FILE_NOT_FOUND);
        SetLastError(0);
        EXPECT_EQ(_wspawnl(c.mode, c.path.c_str(), c.path.c_str(), nullptr), -1);
        EXPECT_EQ(GetLastError(), c.error);
    }
    DWORD code = 0;
    // A valid handle of another kind, so the refusal below is about its type.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(GetExitCodeProcess(event, &code)) << "not a process";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(event);
}

TEST(Process, LongPathNameGivesAnExistingPathAsItIsWithTheSizeProtocol) {
    qm::test::TempSystemRoot root;
    CreateDirectoryW(u"C:\\Program Files", nullptr);
    const std::u16string path = u"C:\\Program Files\\";
    WCHAR buffer[64] = {};
    // The path has 17 characters. Without enough room the call returns the size needed with the
    // NUL, 18, and a buffer of 17 is still one short; on success it returns 17, without the NUL.
    EXPECT_EQ(GetLongPathNameW(path.c_str(), nullptr, 0), path.size() + 1);
    EXPECT_EQ(GetLongPathNameW(path.c_str(), buffer, static_cast<DWORD>(path.size())), path.size() + 1) << "too short";
    EXPECT_EQ(GetLongPathNameW(path.c_str(), buffer, 64), path.size());
    EXPECT_EQ(std::u16string(buffer), path);
    SetLastError(0);
    // 0 means failure here and cannot be confused with a needed size, which counts at least the
    // NUL.
    EXPECT_EQ(GetLongPathNameW(u"C:\\Program Files\\none", buffer, 64), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
