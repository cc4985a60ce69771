/*
 * Checks the Windows file calls and the atomic file functions against real files. Each test works
 * in its own fresh scratch folder, gives the calls Windows paths made by At, and looks at the
 * outcome on the host through Host. Steps within a test build on the files left by earlier ones,
 * so their order matters. An error code is read right after the call that failed, before another
 * call can change it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/base/AtomicFile.h"
#include "platform/base/Windows.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/support/NonRegularFiles.h"

namespace fs = std::filesystem;

namespace {

using Files = qm::test::ScratchFolder;

TEST_F(Files, CreateDirectoryExResultsAsOnWindows) {
    Write(At("file"), "x");
    // The rows run in order on one folder: the first makes a, b and c at once, and the next two
    // find them there. The third also shows that forward slashes separate names too.
    const struct {
        std::string path;
        int result;
    } cases[] = {
        {At("a\\b\\c"), ERROR_SUCCESS},
        {At("a\\b\\c"), ERROR_ALREADY_EXISTS},
        {At("a/b"), ERROR_ALREADY_EXISTS},
        {At("file"), ERROR_FILE_EXISTS},
        {At("file\\below"), ERROR_PATH_NOT_FOUND},
        {"relative\\dir", ERROR_BAD_PATHNAME},
        {"C:relative", ERROR_BAD_PATHNAME},
        {"C:\\..\\escape", ERROR_ACCESS_DENIED},
        {"D:\\x", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SHCreateDirectoryExA(nullptr, c.path.c_str(), nullptr), c.result);
        // The call returns its code directly, and the last error must agree with it, also on
        // success.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.result));
    }
    EXPECT_TRUE(fs::is_directory(Host(At("a\\b\\c"))));
    // The parent "w" is missing too, so the wide form has to create both levels.
    std::u16string wide = Wide(At("w\\x"));
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, wide.c_str(), nullptr), ERROR_SUCCESS);
    // The refused ".." path must not have made a folder beside the system root.
    EXPECT_FALSE(fs::exists(qm::SystemRoot().parent_path() / "escape"));
}

TEST_F(Files, CreateAndRemoveDirectory) {
    EXPECT_TRUE(CreateDirectoryA(At("d").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(At("d").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // CreateDirectory makes one level only, so a missing parent is an error, unlike with
    // SHCreateDirectoryEx.
    EXPECT_FALSE(CreateDirectoryA(At("missing\\d").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // A folder with a file in it can't be removed; the file has to be deleted first, as done
    // below.
    Write(At("d\\f"), "x");
    EXPECT_FALSE(RemoveDirectoryA(At("d").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(RemoveDirectoryA(At("d\\f").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_TRUE(DeleteFileA(At("d\\f").c_str()));
    EXPECT_TRUE(RemoveDirectoryA(At("d").c_str()));
    EXPECT_FALSE(RemoveDirectoryA(At("d").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, MakeSureDirectoryPathExistsStopsAtTheLastBackslash) {
    EXPECT_TRUE(MakeSureDirectoryPathExists((At("x\\y\\") ).c_str()));
    EXPECT_TRUE(fs::is_directory(Host(At("x\\y"))));
    // The part after the last backslash is taken for a file name and not created: this makes p and
    // q but no file.ini.
    EXPECT_TRUE(MakeSureDirectoryPathExists(At("p\\q\\file.ini").c_str()));
    EXPECT_TRUE(fs::is_directory(Host(At("p\\q"))));
    EXPECT_FALSE(fs::exists(Host(At("p\\q\\file.ini"))));
    EXPECT_TRUE(MakeSureDirectoryPathExists(At("p\\q\\").c_str()));  // already there
    // A plain file where a folder is needed blocks the path.
    Write(At("plain"), "x");
    EXPECT_FALSE(MakeSureDirectoryPathExists(At("plain\\sub\\").c_str()));
    EXPECT_FALSE(MakeSureDirectoryPathExists("C:\\..\\out\\"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Files, CopyFileHonoursFailIfExistsAndReadOnlyTargets) {
    Write(At("src"), "new");
    Write(At("dst"), "old");
    EXPECT_FALSE(CopyFileA(At("src").c_str(), At("dst").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // The refused copy must leave the old content as it was.
    EXPECT_EQ(Read(At("dst")), "old");
    EXPECT_TRUE(CopyFileA(At("src").c_str(), At("dst").c_str(), FALSE));
    EXPECT_EQ(Read(At("dst")), "new");
    std::u16string src = Wide(At("src")), fresh = Wide(At("fresh"));
    EXPECT_TRUE(CopyFileW(src.c_str(), fresh.c_str(), TRUE));
    EXPECT_EQ(Read(At("fresh")), "new");

    EXPECT_FALSE(CopyFileA(At("none").c_str(), At("x").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing target folder gives another code than the missing source above.
    EXPECT_FALSE(CopyFileA(At("src").c_str(), At("nodir\\x").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // On the host, replacing a file by a rename depends on the rights to its folder, not on those
    // to the file. The refusal therefore needs a check of the target's read-only state.
    ASSERT_TRUE(SetFileAttributesA(At("dst").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(CopyFileA(At("src").c_str(), At("dst").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Nothing but the files themselves is left behind.
    size_t entries = std::distance(fs::directory_iterator(Host(m_dir)), fs::directory_iterator());
    // These are src, dst and fresh; a temporary left by a refused copy would make it four.
    EXPECT_EQ(entries, 3u);
}

// A read comes back at once whatever it was given: anything but a regular
// file is refused, a FIFO nobody writes (whose open would wait for a writer)
// and a link to one included; a file over the limit is refused whole.
TEST_F(Files, ReadWholeFileRefusesAtOnceWhatIsNoRegularFile) {
    Write(At("plain"), "text");
    Write(At("empty"), "");
    fs::create_directories(Host(At("folder")));
    ASSERT_NO_FATAL_FAILURE(qm::test::MakeFifo(Host(At("fifo"))));
    ASSERT_NO_FATAL_FAILURE(qm::test::MakeSocketFile(Host(At("socket"))));
    fs::create_symlink(Host(At("fifo")), Host(At("link")));
    const struct {
        const char* name;
        fs::path path;
        // The largest size accepted, itself included: "text" has 4 bytes, so a limit of 4 reads it
        // and 3 refuses it.
        size_t limit;
        DWORD result;
        const char* content;
    } cases[] = {
        {"plain", Host(At("plain")), SIZE_MAX, ERROR_SUCCESS, "text"},
        {"plain at its limit", Host(At("plain")), 4, ERROR_SUCCESS, "text"},
        {"plain over its limit", Host(At("plain")), 3, ERROR_FILE_TOO_LARGE, ""},
        {"empty", Host(At("empty")), 0, ERROR_SUCCESS, ""},
        {"missing", Host(At("missing")), SIZE_MAX, ERROR_FILE_NOT_FOUND, ""},
        {"folder", Host(At("folder")), SIZE_MAX, ERROR_ACCESS_DENIED, ""},
        {"FIFO", Host(At("fifo")), SIZE_MAX, ERROR_ACCESS_DENIED, ""},
        {"link to a FIFO", Host(At("link")), SIZE_MAX, ERROR_ACCESS_DENIED, ""},
        {"socket", Host(At("socket")), SIZE_MAX, ERROR_ACCESS_DENIED, ""},
        {"device", "/dev/null", SIZE_MAX, ERROR_ACCESS_DENIED, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qm::test::FifoGuard guard(Host(At("fifo")));
        // Old content in the string shows that a refused read empties it, rather than leaving it
        // alone or handing over a part of the file.
        std::string content = "stale";
        EXPECT_EQ(qm::ReadWholeFile(c.path, content, c.limit), c.result);
        EXPECT_EQ(content, c.content);
        EXPECT_FALSE(guard.Released());
    }
}

// Nothing but a regular file is replaced: a FIFO or a device given as the
// target of a write, a copy or a move is refused as a folder is, and stays.
TEST_F(Files, WritesReplaceNothingButARegularFile) {
    Write(At("src"), "new");
    ASSERT_NO_FATAL_FAILURE(qm::test::MakeFifo(Host(At("fifo"))));
    // The probe must give the same answer as the write it stands before.
    EXPECT_EQ(qm::ProbeAtomicWrite(Host(At("fifo"))), ERROR_ACCESS_DENIED);
    EXPECT_EQ(qm::WriteFileAtomically(Host(At("fifo")), "new"), ERROR_ACCESS_DENIED);
    // Replacing is allowed here and in the move below, so the refusal comes from the kind of the
    // target, not from its being there.
    EXPECT_FALSE(CopyFileA(At("src").c_str(), At("fifo").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileExA(At("src").c_str(), At("fifo").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::is_fifo(Host(At("fifo"))));
    // A refused move must not lose its source.
    EXPECT_EQ(Read(At("src")), "new");
    // Nothing else is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Host(m_dir)), fs::directory_iterator()), 2);
}

// A copy killed before its rename leaves its temporary; the next copy onto
// the same target removes it, but not a live writer's.
TEST_F(Files, CopyFileRemovesTheTemporariesOfDeadWriters) {
    // A child that ends at once gives the id of a dead process. waitpid has to reap it first, as
    // an ended child keeps its id until then. _exit leaves without running the exit handlers and
    // flushing the buffers copied from the test process.
    pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    // A temporary's name holds the target's name, the writer's process id and a number. The id
    // decides its fate: this one belongs to the dead child, the next to the running test.
    const std::string stray = At("dst.tmp-" + std::to_string(dead) + "-0");
    const std::string live = At("dst.tmp-" + std::to_string(getpid()) + "-999");
    Write(live, "busy");
    Write(At("src"), "new");
    for (const BOOL failIfExists : {TRUE, FALSE}) {
        SCOPED_TRACE(failIfExists);
        // Written anew in each round, since the copy of the round before removed it.
        Write(stray, "half");
        // With TRUE the copy needs a free target. In this first round there is none yet, so the
        // result of the delete doesn't matter; the second round copies onto the dst made here.
        if (failIfExists) DeleteFileA(At("dst").c_str());
        ASSERT_TRUE(CopyFileA(At("src").c_str(), At("dst").c_str(), failIfExists));
        EXPECT_FALSE(fs::exists(Host(stray)));
        EXPECT_EQ(Read(live), "busy");
        EXPECT_EQ(Read(At("dst")), "new");
    }
}

TEST_F(Files, MoveAndDelete) {
    Write(At("a"), "A");
    Write(At("b"), "B");
    // Without the replace flag an existing target stops the move, and both files stay for the next
    // step.
    EXPECT_FALSE(MoveFileA(At("a").c_str(), At("b").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileExA(At("a").c_str(), At("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Read(At("b")), "A");
    EXPECT_EQ(Read(At("a")), "<missing>");
    EXPECT_FALSE(MoveFileA(At("a").c_str(), At("c").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(CreateDirectoryA(At("dir").c_str(), nullptr));
    // The replace flag does not extend to folders, so a file can't take the place of one.
    EXPECT_FALSE(MoveFileExA(At("b").c_str(), At("dir").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(MoveFileA(At("dir").c_str(), At("dir2").c_str()));
    EXPECT_TRUE(MoveFileA(At("b").c_str(), At("dir2\\b").c_str()));
    EXPECT_EQ(Read(At("dir2\\b")), "A");

    EXPECT_FALSE(DeleteFileA(At("dir2").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // On the host, deleting a file depends on the rights to its folder, so the read-only state has
    // to be checked by the call itself. It must be cleared before the delete can succeed.
    ASSERT_TRUE(SetFileAttributesA(At("dir2\\b").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(DeleteFileA(At("dir2\\b").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(SetFileAttributesA(At("dir2\\b").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileA(At("dir2\\b").c_str()));
    EXPECT_FALSE(DeleteFileA(At("dir2\\b").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing folder on the way is told apart from a missing file in a folder that exists.
    EXPECT_FALSE(DeleteFileA(At("nodir\\b").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Files, AttributesAndExistence) {
    Write(At("f"), "12345");
    EXPECT_EQ(GetFileAttributesA(At("f").c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesA(m_dir.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA(At("none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("C:\\..\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    ASSERT_TRUE(SetFileAttributesA(At("f").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesA(At("f").c_str()), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    struct stat st {};
    ASSERT_EQ(stat(Host(At("f")).c_str(), &st), 0);
    // 0222 covers the write bits of owner, group and others; the read-only attribute must clear
    // all three on the host.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    std::u16string wide = Wide(At("f"));
    // Setting NORMAL clears read-only, and the file then reads back as ARCHIVE, as it did when
    // new.
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(wide.c_str()), FILE_ATTRIBUTE_ARCHIVE);

    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExA(At("f").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 5u);
    // File times count steps of 100 ns from 1601. The high half is 0 only for the first 2^32
    // steps, about seven minutes, so a real time can't have 0 there.
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);

    EXPECT_TRUE(PathFileExistsA(At("f").c_str()));
    EXPECT_TRUE(PathFileExistsW(wide.c_str()));
    EXPECT_FALSE(PathFileExistsA(At("g").c_str()));
}

TEST_F(Files, FindFileMatchesWildcardsInNameOrder) {
    for (const char* name : {"QMSetup-2.log", "QMSetup-1.log", "qmsetup-3.LOG", "other.txt", "V1.00", "noext"})
        Write(At(name), "x");
    ASSERT_TRUE(CreateDirectoryA(At("V0.50").c_str(), nullptr));
    // Collects the names a pattern finds, or an empty list if the search can't start.
    // FindFirstFile already delivers the first entry, hence the do loop. The end must be reported
    // as ERROR_NO_MORE_FILES, which tells it from a search that broke off.
    auto find = [&](const std::string& pattern) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA(At(pattern).c_str(), &data);
        if (h == INVALID_HANDLE_VALUE) return names;
        do names.push_back(data.cFileName);
        while (FindNextFileA(h, &data));
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(h));
        return names;
    };
    using V = std::vector<std::string>;
    // Case counts neither in matching nor in order: "qmsetup-3.LOG" fits the pattern and comes
    // after its capital relatives.
    EXPECT_EQ(find("QMSetup-*.log"), (V{"QMSetup-1.log", "QMSetup-2.log", "qmsetup-3.LOG"}));
    EXPECT_EQ(find("V?.?0"), (V{"V0.50", "V1.00"}));
    // "*.*" takes names without a dot too, such as "noext". By plain byte order "QMSetup-1.log"
    // would come before "noext".
    EXPECT_EQ(find("*.*"), (V{".", "..", "noext", "other.txt", "QMSetup-1.log", "QMSetup-2.log", "qmsetup-3.LOG",
                              "V0.50", "V1.00"}));
    EXPECT_EQ(find("*.t?t"), (V{"other.txt"}));
    EXPECT_EQ(find("noext"), (V{"noext"}));

    WIN32_FIND_DATAW wdata;
    // Spelled out in full, so it has to follow the test's name, from which the scratch folder is
    // made.
    std::u16string pattern = u"C:\\t\\FindFileMatchesWildcardsInNameOrder\\V0*";
    HANDLE h = FindFirstFileW(pattern.c_str(), &wdata);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(wdata.cFileName), u"V0.50");
    EXPECT_EQ(wdata.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(FindNextFileW(h, &wdata));
    FindClose(h);

    WIN32_FIND_DATAA data;
    EXPECT_EQ(FindFirstFileA(At("*.none").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing folder gives another code than a folder in which nothing matches.
    EXPECT_EQ(FindFirstFileA(At("missing\\*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A value that no search returned must be refused, not used.
    EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(0x42)));
    // The root has no "." and "..".
    h = FindFirstFileA("C:\\*", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STRNE(data.cFileName, ".");
    FindClose(h);
}

TEST_F(Files, TempPathAndNames) {
    char path[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, path);
    std::string expected = "C:\\Users\\" + qm::SystemUserName() + "\\AppData\\Local\\Temp\\";
    EXPECT_EQ(std::string(path), expected);
    EXPECT_EQ(n, expected.size());
    // For a short buffer the size needed includes the terminator, so it is one more than the
    // length returned above.
    EXPECT_EQ(GetTempPathA(3, path), expected.size() + 1);
    EXPECT_TRUE(fs::is_directory(Host(expected)));

    char name1[MAX_PATH], name2[MAX_PATH];
    // With the number 0 the call picks one itself and creates the file, which keeps the second
    // call from getting the same name.
    UINT u1 = GetTempFileNameA(m_dir.c_str(), "qmsetup", 0, name1);
    UINT u2 = GetTempFileNameA(m_dir.c_str(), "qmsetup", 0, name2);
    ASSERT_NE(u1, 0u);
    ASSERT_NE(u2, 0u);
    EXPECT_NE(std::string(name1), std::string(name2));
    // Only the first three characters of the prefix are used: "qmsetup" gives "qms".
    EXPECT_EQ(std::string(name1).substr(0, At("qms").size()), At("qms"));
    EXPECT_TRUE(fs::exists(Host(name1)));
    // A number other than 0 is used as it is, in hexadecimal, and no file is made: 0x1F gives
    // "ab1F.TMP".
    EXPECT_EQ(GetTempFileNameA(m_dir.c_str(), "ab", 0x1F, name1), 0x1Fu);
    EXPECT_EQ(std::string(name1), At("ab1F.TMP"));
    EXPECT_FALSE(fs::exists(Host(name1)));
    EXPECT_EQ(GetTempFileNameA(At("missing").c_str(), "x", 0, name1), 0u);
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

TEST_F(Files, CrtOpenersTakeWindowsPaths) {
    FILE* f = _fsopen(At("log.txt").c_str(), "at", _SH_DENYWR);
    ASSERT_NE(f, nullptr);
    std::fputs("line 1\n", f);
    std::fclose(f);
    std::u16string wide = Wide(At("log.txt"));
    // The ccs part is a Microsoft addition to the mode and must be accepted here. The whole-file
    // check below shows that it adds no byte order mark and that "\n" stays a single byte.
    f = _wfopen(wide.c_str(), u"a+, ccs=UTF-8");
    ASSERT_NE(f, nullptr);
    std::fputs("line 2\n", f);
    std::fclose(f);
    f = _wfsopen(wide.c_str(), u"rt", _SH_DENYNO);
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "line 1\n");
    std::fclose(f);
    EXPECT_EQ(Read(At("log.txt")), "line 1\nline 2\n");

    EXPECT_EQ(_access(At("log.txt").c_str(), 0), 0);
    // The modes are 0 for existence, 2 for writing, 4 for reading and 6 for both.
    EXPECT_EQ(_waccess(wide.c_str(), 6), 0);
    EXPECT_EQ(_access(At("none.txt").c_str(), 0), -1);
    EXPECT_EQ(errno, ENOENT);
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(_waccess(wide.c_str(), 4), 0);
    EXPECT_EQ(_waccess(wide.c_str(), 2), -1);
    EXPECT_EQ(errno, EACCES);

    // Cleared because the failed check above left EACCES, the very code expected next.
    errno = 0;
    EXPECT_EQ(_fsopen("C:\\..\\x.txt", "w", _SH_DENYNO), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(_fsopen(At("nodir\\x.txt").c_str(), "r", _SH_DENYNO), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
