/*
 * Exercises the Reg* functions against a store kept as one text file. The tests write keys and
 * values through the API, then check them through the same calls, in the raw text of the file, or
 * from forked child processes. The fixture deletes the registry directory before each test, and
 * its static helpers create keys, write and read strings and fetch the file's text. Handles are
 * opened and closed by the tests themselves. Later tests cover what the file must survive: several
 * processes writing at once, transactions that commit or are dropped, and damaged contents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/base/RegistryStore.h"
#include "platform/base/SystemRoot.h"
#include "platform/base/Windows.h"

namespace fs = std::filesystem;

namespace {

// Each test starts from an empty store.
class Registry : public testing::Test {
protected:
    // Removing a directory that does not exist is no error for remove_all, so this also works
    // before a store was ever written. Nothing cleans up afterwards: the last test's store stays
    // on disk.
    void SetUp() override { fs::remove_all(qm::SystemRoot() / "registry"); }

    // Creates or opens the key and hands the handle to the caller, who must close it. Missing
    // levels in between are created too, so "Child\\Grandchild" makes both. The check is an EXPECT
    // because a fatal gtest assertion can't be used in a function that returns a value.
    static HKEY Create(HKEY parent, const char* sub, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(parent, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }
    // Folds a failure into the returned text, so one comparison checks both outcome and value: a
    // missing value reads as "<error 2>". The zeroed buffer ends the text even if the stored bytes
    // carry no NUL, provided they are fewer than 256.
    static std::string ReadSz(HKEY key, const char* name) {
        char buf[256] = {};
        DWORD size = sizeof buf, type = 0;
        LSTATUS rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
        return rc == ERROR_SUCCESS ? std::string(buf) : "<error " + std::to_string(rc) + ">";
    }
    // The length passed includes the NUL, so "hello" is stored as 6 bytes. A failed ASSERT here
    // leaves only this helper; the calling test goes on.
    static void SetSz(HKEY key, const char* name, const char* value) {
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                 static_cast<DWORD>(std::strlen(value) + 1)),
                  ERROR_SUCCESS);
    }
    // Reads the file in binary so that comparisons are byte for byte. A file that can't be opened
    // yields an empty string.
    static std::string StoreText() {
        std::ifstream in(qm::registry::StoreFile(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Writes one value of each type, replaces the file with a copy of its own text, and reads
// everything back under names in other case. Anything the text form lost or altered would show up
// in the second half.
TEST_F(Registry, ValuesRoundTripThroughTheStoreInEveryType) {
    DWORD disposition = 0;
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvek\\QM", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    // A null name means the key's default value; it is read back below under the name "". The
    // quotes, backslash and newline are characters a line-based, quoted text format has to escape.
    SetSz(key, nullptr, "default \"quoted\" \\ text\nline");
    SetSz(key, "Name", "日本語");
    const WCHAR expand[] = u"%WINDIR%\\x";
    // sizeof counts the terminator: 10 characters and a NUL make 22 bytes, and the same 22 are
    // expected back with %WINDIR% unexpanded.
    ASSERT_EQ(RegSetValueExW(key, u"Path", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand), sizeof expand),
              ERROR_SUCCESS);
    // The literal's own terminator supplies the second NUL that ends a REG_MULTI_SZ list: a, NUL,
    // b, c, NUL, NUL, which is 6 units or 12 bytes.
    const WCHAR multi[] = u"a\0bc\0";
    ASSERT_EQ(RegSetValueExW(key, u"List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi),
              ERROR_SUCCESS);
    DWORD number = 0xDEADBEEF;
    ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4), ERROR_SUCCESS);
    // A zero byte, 0xFF and a newline would all be lost or misread if the bytes went into the text
    // file as they are.
    const BYTE blob[] = {0, 1, 0xFF, '\n'};
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    // A string without its NUL is kept exactly as given.
    ASSERT_EQ(RegSetValueExW(key, u"Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"ab"), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Another process would read the file afresh: drop the cache by touching
    // the store through a copy of its text.
    std::string text = StoreText();
    // The text form itself is pinned here: a quoted name, then the number as eight lower-case hex
    // digits.
    EXPECT_NE(text.find("\"Count\"=dword:deadbeef"), std::string::npos) << text;
    fs::remove(qm::registry::StoreFile());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the next call reads the store.
    std::ofstream(qm::registry::StoreFile(), std::ios::binary) << text;

    // The key was created as SOFTWARE\Orvek\QM, so this opens only if every path component is
    // matched without regard to case.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\ORVEK\\qm", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(ReadSz(key, ""), "default \"quoted\" \\ text\nline");
    EXPECT_EQ(ReadSz(key, "NAME"), "日本語");
    WCHAR wbuf[64];
    DWORD size = sizeof wbuf, type = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"path", nullptr, &type, reinterpret_cast<BYTE*>(wbuf), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_EXPAND_SZ);
    EXPECT_EQ(size, sizeof expand);
    EXPECT_EQ(std::u16string(wbuf), expand);
    // The size is both input and output. The last query left the value's length in it, so it must
    // be set back to the buffer's capacity before each call.
    size = sizeof wbuf;
    ASSERT_EQ(RegQueryValueExW(key, u"List", nullptr, &type, reinterpret_cast<BYTE*>(wbuf), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_MULTI_SZ);
    // The length is given explicitly because the list holds NULs; building the string from the
    // pointer alone would stop after "a".
    EXPECT_EQ(std::u16string(wbuf, size / 2), std::u16string(multi, sizeof multi / 2));
    DWORD read = 0;
    size = 4;
    ASSERT_EQ(RegQueryValueExA(key, "count", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(read, number);
    BYTE bytes[8];
    size = sizeof bytes;
    ASSERT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), std::vector<BYTE>(blob, blob + sizeof blob));
    size = sizeof wbuf;
    ASSERT_EQ(RegQueryValueExW(key, u"Raw", nullptr, &type, reinterpret_cast<BYTE*>(wbuf), &size), ERROR_SUCCESS);
    // Two characters and no terminator: 4 bytes, where an added NUL would have made it 6.
    EXPECT_EQ(size, 4u);
    RegCloseKey(key);
}

// Covers the size protocol of the query calls, then bad handles and access rights.
TEST_F(Registry, QuerySizesAndErrors) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Q");
    SetSz(key, "Name", "hello");
    DWORD type = 0, size = 0;
    // With no data buffer the call only reports the size needed. The same value takes 6 bytes
    // through the A function and 12 through the W one, since sizes are in bytes of the caller's
    // encoding, NUL included.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 12u);
    char small[3];
    size = sizeof small;
    // A buffer that is too small still gets the full size reported, so a caller can allocate 6
    // bytes and ask again.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A data buffer without a size pointer is refused, as the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), nullptr),
              ERROR_INVALID_PARAMETER);
    // A string of no bytes at all is stored, and reads back empty.
    EXPECT_EQ(RegSetValueExA(key, "Empty", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 0), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, "Empty", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);

    HKEY missing = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nope", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    // An invented handle value must be rejected with an error code, both as a parent and when
    // closed.
    EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(0x1234), "x", 0, KEY_READ, &missing), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);

    // A handle opened for reading may not write.
    HKEY readOnly = nullptr;
    // The key is still open through the full-access handle as well, so the refusals below show
    // that rights belong to the handle and not to the key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Q", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(readOnly, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(readOnly, "Name"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadSz(readOnly, "Name"), "hello");
    RegCloseKey(readOnly);
    RegCloseKey(key);
}

// HKEY_CLASSES_ROOT is another way into HKEY_LOCAL_MACHINE\SOFTWARE\Classes: what is written
// through one is read through the other.
TEST_F(Registry, ClassesRootIsTheMachineClassesKey) {
    HKEY key = Create(HKEY_CLASSES_ROOT, "CLSID\\{1234}\\InprocServer32");
    SetSz(key, nullptr, "/opt/qm/OrvekQm.so");
    SetSz(key, "ThreadingModel", "Apartment");
    RegCloseKey(key);
    char path[64];
    LONG size = sizeof path;
    ASSERT_EQ(RegQueryValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\{1234}\\InprocServer32", path, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(path, "/opt/qm/OrvekQm.so");
    // The path has 18 characters, and the reported size counts the NUL as well.
    EXPECT_EQ(size, 19);

    // The default-value pair: RegSetValue creates the subkey; a key without a
    // default value reads as "".
    ASSERT_EQ(RegSetValueW(HKEY_CLASSES_ROOT, u"OrvekQm.Root\\CLSID", REG_SZ, u"{1234}", 0), ERROR_SUCCESS);
    WCHAR wide[16];
    size = sizeof wide;
    ASSERT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u"orvekqm.root\\clsid", wide, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(wide), u"{1234}");
    size = sizeof path;
    // This key came into being only as the parent of CLSID, so it has no default value. The
    // old-style query reports success for that, unlike RegQueryValueEx with a missing name.
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "OrvekQm.Root", path, &size), ERROR_SUCCESS);
    EXPECT_STREQ(path, "");
    // RegSetValue handles strings only, so any type but REG_SZ is an invalid parameter.
    EXPECT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "x", REG_DWORD, "1", 0), ERROR_INVALID_PARAMETER);
}

// The steps build on each other: each deletion leaves the tree in the state the next check needs.
TEST_F(Registry, DeletionRules) {
    HKEY parent = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Del");
    RegCloseKey(Create(parent, "Child\\Grandchild"));
    // Kept open on purpose, so that the key can be deleted under a live handle further down.
    HKEY leaf = Create(parent, "Leaf");
    SetSz(leaf, "v", "1");

    // A key with subkeys can't be deleted with RegDeleteKey.
    EXPECT_EQ(RegDeleteKeyA(parent, "Child"), ERROR_ACCESS_DENIED);
    // Only the last component goes. Child stays behind, now without subkeys, which is why it can
    // be deleted two lines later.
    EXPECT_EQ(RegDeleteKeyA(parent, "child\\GRANDCHILD"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(parent, "Child\\Grandchild"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(parent, u"Child"), ERROR_SUCCESS);

    // A handle to a deleted key fails with ERROR_KEY_DELETED.
    EXPECT_EQ(RegDeleteKeyA(parent, "Leaf"), ERROR_SUCCESS);
    EXPECT_EQ(ReadSz(leaf, "v"), "<error " + std::to_string(ERROR_KEY_DELETED) + ">");
    EXPECT_EQ(RegSetValueExA(leaf, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1), ERROR_KEY_DELETED);
    // The handle outlives its key and still has to be closed.
    RegCloseKey(leaf);

    EXPECT_EQ(RegDeleteValueA(parent, "nothing"), ERROR_FILE_NOT_FOUND);
    SetSz(parent, "v", "1");
    // The value was stored as "v": value names are matched without regard to case here too.
    EXPECT_EQ(RegDeleteValueA(parent, "V"), ERROR_SUCCESS);

    // RegDeleteTree with a subkey removes everything; with NULL it empties
    // the key and keeps it.
    RegCloseKey(Create(parent, "T\\A\\B"));
    RegCloseKey(Create(parent, "U\\A"));
    SetSz(parent, "kept?", "no");
    EXPECT_EQ(RegDeleteTreeA(parent, "T"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeA(parent, "T"), ERROR_FILE_NOT_FOUND);
    // At this point the parent holds the subkey U with its child A, and the value "kept?"; both
    // must go while the handle stays usable.
    EXPECT_EQ(RegDeleteTreeW(parent, nullptr), ERROR_SUCCESS);
    // Starting at 9 makes sure that the zeros checked below were written by the call.
    DWORD subKeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKeyA(parent, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);
    RegCloseKey(parent);

    // The predefined keys can't go.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ""), ERROR_ACCESS_DENIED);
    // This is the key behind HKEY_CLASSES_ROOT, so it is protected even when named by its ordinary
    // path.
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes"), ERROR_ACCESS_DENIED);
}

// Keys and values are ordered differently: subkeys come back sorted by name whatever the order of
// creation, values in the order they were set.
TEST_F(Registry, EnumeratesKeysByNameAndValuesInOrder) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Enum");
    for (const char* sub : {"beta", "Alpha", "gamma"}) RegCloseKey(Create(key, sub));
    for (const char* name : {"z", "a", "M"}) SetSz(key, name, name);

    std::vector<std::string> names;
    char name[16];
    for (DWORD i = 0;; ++i) {
        // Reset on each pass, because the call replaces the capacity with the length of the name,
        // which does not count the NUL.
        DWORD size = sizeof name;
        LSTATUS rc = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        EXPECT_EQ(size, std::strlen(name));
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    // "Alpha" needs room for 5 characters and a NUL, so a capacity of 3 must fail instead of
    // cutting the name.
    DWORD tiny = 3;
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &tiny, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    names.clear();
    for (DWORD i = 0;; ++i) {
        WCHAR wname[16];
        // The name's size is in characters, not bytes, so it is 16 for this array. The data size
        // is in bytes.
        DWORD nameSize = 16, type = 0, dataSize = 0;
        LSTATUS rc = RegEnumValueW(key, i, wname, &nameSize, nullptr, &type, nullptr, &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ);
        // One character and a NUL in UTF-16.
        EXPECT_EQ(dataSize, 4u);
        names.push_back(std::string(wname, wname + nameSize));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"z", "a", "M"}));

    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxName,
                               &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    // The longest names are counted in characters without the NUL, here "Alpha" or "gamma". The
    // longest data below is in bytes and includes it.
    EXPECT_EQ(maxSubKey, 5u);
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxName, 1u);
    EXPECT_EQ(maxData, 4u);
    RegCloseKey(key);
}

// Three children write 40 keys each into the same store at the same time. A process that saved a
// stale copy of the file would wipe out its siblings' keys, so the parent afterwards looks for all
// 120.
TEST_F(Registry, TwoProcessesWritingKeepEachOthersKeys) {
    constexpr int kProcesses = 3, kKeys = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child counts failures instead of using gtest checks: results recorded in a
            // forked process don't reach the parent, only the exit status does.
            int failures = 0;
            for (int k = 0; k < kKeys; ++k) {
                std::string sub = "SOFTWARE\\Race\\P" + std::to_string(p) + "\\K" + std::to_string(k);
                HKEY key = nullptr;
                if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                    nullptr) != ERROR_SUCCESS) {
                    ++failures;
                    continue;
                }
                DWORD v = static_cast<DWORD>(k);
                failures += RegSetValueExA(key, "n", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) != ERROR_SUCCESS;
                RegCloseKey(key);
            }
            // _exit ends the child at once, without running exit handlers or flushing stdio
            // buffers inherited from the test runner.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    // All writers must have ended before the store is checked.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < kProcesses; ++p)
        for (int k = 0; k < kKeys; ++k) {
            std::string sub = "SOFTWARE\\Race\\P" + std::to_string(p) + "\\K" + std::to_string(k);
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, sub.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS) << sub;
            // 99 lies outside the 0 to 39 the children write, so a value that was never filled in
            // can't pass.
            DWORD v = 99, size = 4;
            EXPECT_EQ(RegQueryValueExA(key, "n", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
                      ERROR_SUCCESS);
            EXPECT_EQ(v, static_cast<DWORD>(k));
            RegCloseKey(key);
        }
}

// A transaction is one write of the store: another process sees none of it
// until it commits, and a dropped one leaves nothing behind.
TEST_F(Registry, ATransactionIsWrittenOnceAndSeenWhole) {
    // Gives the store some content, so that there is a known text to compare with while
    // transactions are open.
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Before");
    RegCloseKey(key);
    const std::string before = StoreText();
    {
        // Never committed: leaving the block discards the key, both from the file and from what
        // this process sees.
        qm::registry::StoreTransaction dropped;
        key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Dropped");
        SetSz(key, "v", "1");
        RegCloseKey(key);
    }
    EXPECT_EQ(StoreText(), before);
    HKEY probe = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Dropped", 0, KEY_READ, &probe), ERROR_FILE_NOT_FOUND);

    // The two pipes make the processes take turns. The parent sends "1" with its transaction open,
    // the child looks and answers "r", the parent commits and sends "2", and the child looks
    // again.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    // Forked before the transaction starts, so the child holds no part of it and sees only what is
    // in the store.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Reads while the parent's transaction is open, then after it committed.
        char c = 0;
        bool ok = read(toChild[0], &c, 1) == 1;
        HKEY k = nullptr;
        ok &= RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Whole\\A", 0, KEY_READ, &k) == ERROR_FILE_NOT_FOUND;
        ok &= write(toParent[1], "r", 1) == 1;
        ok &= read(toChild[0], &c, 1) == 1;
        for (const char* sub : {"SOFTWARE\\Whole\\A", "SOFTWARE\\Whole\\B"}) {
            ok &= RegOpenKeyExA(HKEY_LOCAL_MACHINE, sub, 0, KEY_READ, &k) == ERROR_SUCCESS;
            RegCloseKey(k);
        }
        _exit(ok ? 0 : 1);
    }
    {
        qm::registry::StoreTransaction transaction;
        {
            // Its Commit succeeds but writes nothing: the file still has the old text afterwards,
            // and only the outer Commit saves both A and B.
            qm::registry::StoreTransaction inner;  // joins the outer one
            key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Whole\\A");
            SetSz(key, "v", "a");
            RegCloseKey(key);
            EXPECT_EQ(inner.Commit(), ERROR_SUCCESS);
        }
        EXPECT_EQ(StoreText(), before);
        key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Whole\\B");
        EXPECT_EQ(ReadSz(key, "missing"), "<error 2>");
        RegCloseKey(key);
        ASSERT_EQ(write(toChild[1], "1", 1), 1);
        char c = 0;
        // Blocks until the child has had its first look. Committing earlier could let it find the
        // key already there.
        ASSERT_EQ(read(toParent[0], &c, 1), 1);
        EXPECT_EQ(transaction.Commit(), ERROR_SUCCESS);
    }
    ASSERT_EQ(write(toChild[1], "2", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Whole\\A", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(ReadSz(key, "v"), "a");
    RegCloseKey(key);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

// For every kind of damage, opening, creating and setting must all report ERROR_BADDB and leave
// the file byte for byte as it was, so that it can still be repaired.
TEST_F(Registry, DamagedStoreFailsClearlyAndIsNeverOverwritten) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Good");
    SetSz(key, "v", "1");
    RegCloseKey(key);
    const std::string good = StoreText();

    // A whole store starts with "QMREG 1" and closes with "; end"; that last line is what reveals
    // a file cut off at a line end. The binary sample needs its explicit length of 7 because of
    // the embedded NULs, and its literal is split so that the E is not read as part of the \x7f
    // escape.
    const std::string damaged[] = {
        good.substr(0, good.size() / 2),              // truncated mid-line
        good.substr(0, good.rfind("; end")),          // truncated at a line end
        "",                                           // emptied
        std::string("\x7f" "ELF\0\0\x01", 7),         // binary junk
        "QMREG 1\n[HKEY_LOCAL_MACHINE\\X]\nnot a value line\n; end\n",
        "QMREG 1\n\"v\"=\"a value before any key\"\n; end\n",
        "QMREG 1\n[HKEY_LOCAL_MACHINE\\X]\n\"v\"=dword:zz\n; end\n",
        "QMREG 1\n[HKEY_LOCAL_MACHINE\\X]\n\"v\"=\"unterminated\n; end\n",
        "QMREG 2\n; end\n",
    };
    for (const auto& text : damaged) {
        // Names the failing sample in the output by its first 40 characters.
        SCOPED_TRACE(text.substr(0, 40));
        fs::remove(qm::registry::StoreFile());
        std::ofstream(qm::registry::StoreFile(), std::ios::binary) << text;
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Good", 0, KEY_READ, &k), ERROR_BADDB);
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                                  nullptr),
                  ERROR_BADDB);
        EXPECT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "x", REG_SZ, "y", 0), ERROR_BADDB);
        // The create and set calls above are the ones that could have replaced the file with a
        // fresh store.
        EXPECT_EQ(StoreText(), text);
    }

    // Repaired, it works again.
    fs::remove(qm::registry::StoreFile());
    std::ofstream(qm::registry::StoreFile(), std::ios::binary) << good;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Good", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(ReadSz(key, "v"), "1");
    RegCloseKey(key);
}

}  // namespace
