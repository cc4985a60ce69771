/*
 * Checks the private profile calls, which read and write INI files, against files in a scratch
 * folder. Tests put raw text in place with Write, go through the narrow or wide calls, and then
 * look at the result both through the reading calls and as raw bytes with Read, so a write that
 * reads back well but damages its surroundings still fails. Later tests cover names and lists that
 * would not read back, malformed content, a process ending in the middle of a write, and several
 * processes and threads writing one file at once.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/base/AtomicFile.h"
#include "platform/base/Windows.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace fs = std::filesystem;

namespace {

using Ini = qm::test::ScratchFolder;

// Each line is a case of its own, and the tests depend on their order: the first DEVICE hides the
// later Device, and [SIMULATION] hides the keys of [simulation]. Line ends change from CRLF to LF
// partway through so that both are read.
const char kFixture[] =
    "; settings written by hand\r\n"
    "orphan=before any section\r\n"
    "[SIMULATION]\r\n"
    "DEVICE = 3 \r\n"
    "WHO01=\"  quoted  \"\r\n"
    "Single='x'\r\n"
    "Mismatched=\"x'\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    ";Commented=1\r\n"
    "Device=shadowed by the first\r\n"
    "  [ Xepo_Lamp ]  trailing junk\r\n"
    "EPI=-12abc\n"
    "DIA=  +7\n"
    "Big=4294967297\n"
    "Text=abc\n"
    "[simulation]\n"
    "Later=in a second section of the same name\n";

// Reads one string and checks that the returned count equals the length up to the first NUL. That
// check does not hold for lists, which have NULs inside, so calls with a null section or key go to
// the API directly.
std::string Get(const std::string& file, const char* section, const char* key, const char* def = "dflt",
                DWORD size = 256) {
    std::vector<char> buf(size + 1, '#');
    DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file.c_str());
    EXPECT_EQ(n, std::strlen(buf.data()));
    return std::string(buf.data(), n);
}

TEST_F(Ini, ReadsAsWindowsDoes) {
    Write(At("a.ini"), kFixture);
    const struct {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    } cases[] = {
        {"SIMULATION", "DEVICE", "d", "3"},
        {"simulation", "device", "d", "3"},           // names ignore case
        {" Simulation ", " Device ", "d", "3"},       // and surrounding blanks
        {"SIMULATION", "WHO01", "d", "  quoted  "},  // quotes dropped, inside kept
        {"SIMULATION", "Single", "d", "x"},
        {"SIMULATION", "Mismatched", "d", "\"x'"},
        {"SIMULATION", "Empty", "d", ""},             // present and empty: not the default
        {"SIMULATION", "NoEquals", "d", "d"},
        {"SIMULATION", "Commented", "d", "d"},
        {"SIMULATION", ";Commented", "d", "d"},
        {"SIMULATION", "Later", "d", "d"},            // only the first section of a name is read
        {"XEPO_LAMP", "epi", "d", "-12abc"},          // LF line ends read too
        {"SIMULATION", "orphan", "d", "d"},
        {"SIMULATION", "Missing", "def  \t", "def"},  // default cut of trailing blanks
        {"SIMULATION", "Missing", "  lead", "  lead"},
        {"SIMULATION", "Missing", nullptr, ""},
        {"NoSection", "DEVICE", "d", "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(Get(At("a.ini"), c.section, c.key, c.def), c.expected);
    }
    // Cleared first so that the code read afterwards must come from the call under test.
    SetLastError(0);
    EXPECT_EQ(Get(At("missing.ini"), "SIMULATION", "DEVICE", "1"), "1");
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing file gives the default, but a path that climbs out of the root gives an empty
    // string instead of the "1" passed in.
    EXPECT_EQ(Get("C:\\..\\outside.ini", "SIMULATION", "DEVICE", "1"), "");
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    WCHAR wide[32];
    std::u16string file = Wide(At("a.ini"));
    EXPECT_EQ(GetPrivateProfileStringW(u"Xepo_Lamp", u"TEXT", u"", wide, 32, file.c_str()), 3u);
    EXPECT_EQ(std::u16string(wide), u"abc");
}

// Reading takes an optional sign and then digits up to the first other character, so "-12abc"
// gives -12, returned as the unsigned 4294967284. "Big" is 4294967297, which is 2^32 + 1 and wraps
// to 1. Text without digits gives 0, while an empty value, a line without '=' or a missing key
// gives the default 55.
TEST_F(Ini, IntegersReadLeadingDigits) {
    Write(At("a.ini"), kFixture);
    const struct {
        const char* section;
        const char* key;
        UINT expected;
    } cases[] = {
        {"SIMULATION", "DEVICE", 3},
        {"XEPO_LAMP", "EPI", static_cast<UINT>(-12)},
        {"XEPO_LAMP", "DIA", 7},
        {"XEPO_LAMP", "Big", 1},  // wraps at 32 bits
        {"XEPO_LAMP", "Text", 0},
        {"SIMULATION", "Empty", 55},
        {"SIMULATION", "NoEquals", 55},
        {"SIMULATION", "Missing", 55},
        {"Nowhere", "DEVICE", 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetPrivateProfileIntA(c.section, c.key, 55, At("a.ini").c_str()), c.expected);
    }
    // A negative default survives the unsigned return type bit for bit: -1 comes back as
    // 4294967295.
    EXPECT_EQ(GetPrivateProfileIntA("SIMULATION", "DEVICE", -1, At("none.ini").c_str()), static_cast<UINT>(-1));
    EXPECT_EQ(GetPrivateProfileIntW(u"simulation", u"device", 1, Wide(At("a.ini")).c_str()), 3u);
}

TEST_F(Ini, ListsAndTruncation) {
    Write(At("a.ini"), kFixture);
    // Asks for a list by passing a null key: key names for a given section, section names when the
    // section is null as well. The buffer starts full of '#', so the cut at the double NUL shows
    // where the call really ended the list.
    auto list = [&](const char* section, DWORD size, DWORD expectedReturn) {
        std::vector<char> buf(size, '#');
        DWORD n = GetPrivateProfileStringA(section, nullptr, "dflt", buf.data(), size, At("a.ini").c_str());
        EXPECT_EQ(n, expectedReturn);
        // The list as its readers take it: up to the double NUL.
        std::string all(buf.data(), size);
        size_t end = all.find(std::string("\0\0", 2));
        // Without a double NUL the whole buffer is returned, and the leftover '#' characters then
        // make the comparison fail visibly.
        return end == std::string::npos ? all : all.substr(0, end + 2);
    };
    using namespace std::string_literals;
    // The count takes in the NUL after each name but not the last one: 11 + 10 + 11 = 32. A
    // section name that occurs twice is listed twice.
    EXPECT_EQ(list(nullptr, 64, 32), "SIMULATION\0Xepo_Lamp\0simulation\0\0"s);
    // A list that does not fit returns the size less 2, here 14 - 2 = 12: "SIMULATION", its NUL
    // and one letter of the next name, followed by the two closing NULs.
    EXPECT_EQ(list(nullptr, 14, 12), "SIMULATION\0X\0\0"s);
    EXPECT_EQ(list("xepo_lamp", 64, 17), "EPI\0DIA\0Big\0Text\0\0"s);
    // Room for 6 - 2 = 4 characters, which is exactly "EPI" and its NUL, so no part of "DIA"
    // shows.
    EXPECT_EQ(list("xepo_lamp", 6, 4), "EPI\0\0"s);
    EXPECT_EQ(list("nowhere", 64, 4).substr(0, 5), "dflt\0"s);  // a section without keys gives the default

    // A value cut to the buffer: nSize - 1 characters.
    EXPECT_EQ(Get(At("a.ini"), "SIMULATION", "WHO01", "", 5), "  qu");
    // One character of room is taken up by the NUL, so the value is empty.
    EXPECT_EQ(Get(At("a.ini"), "SIMULATION", "WHO01", "", 1), "");
    EXPECT_EQ(Get(At("a.ini"), "SIMULATION", "Missing", "long default", 5), "long");
    char untouched = '#';
    // With a size of 0 there is no room even for a NUL, so the buffer must not be touched.
    EXPECT_EQ(GetPrivateProfileStringA("SIMULATION", "DEVICE", "", &untouched, 0, At("a.ini").c_str()), 0u);
    EXPECT_EQ(untouched, '#');

    char section[64];
    // Lines come back with the blanks around '=' removed, so "DIA=  +7" is "DIA=+7". With their
    // NULs they take 11 + 7 + 15 + 9 = 42 characters, and the closing NUL is not counted.
    EXPECT_EQ(GetPrivateProfileSectionA("xepo_lamp", section, sizeof section, At("a.ini").c_str()), 42u);
    EXPECT_EQ(std::string(section, 43), "EPI=-12abc\0DIA=+7\0Big=4294967297\0Text=abc\0\0"s);
    // Unlike the string call, this one has no default to fall back on: an unknown section gives 0.
    EXPECT_EQ(GetPrivateProfileSectionA("nowhere", section, sizeof section, At("a.ini").c_str()), 0u);
    WCHAR names[64];
    EXPECT_EQ(GetPrivateProfileSectionNamesW(names, 64, Wide(At("a.ini")).c_str()), 32u);
    // Building the string from a plain pointer stops at the first NUL, so only the first name is
    // compared here; the count above stands for the rest.
    EXPECT_EQ(std::u16string(names), u"SIMULATION");
}

// Makes five changes to one file before reading anything, so each must survive the ones after it.
// A null value deletes its key, and deleting from a section that does not exist counts as success.
TEST_F(Ini, WritesKeepEverythingElse) {
    Write(At("a.ini"), kFixture);
    const std::string file = At("a.ini");
    EXPECT_TRUE(WritePrivateProfileStringA("simulation", "device", "5", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("XEPO_LAMP", "NEW", "n", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("Fresh", "k", " spaced ", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("SIMULATION", "Single", nullptr, file.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("Nowhere", "x", nullptr, file.c_str()));
    EXPECT_EQ(Get(file, "SIMULATION", "DEVICE"), "5");
    EXPECT_EQ(Get(file, "XEPO_LAMP", "NEW"), "n");
    EXPECT_EQ(Get(file, "XEPO_LAMP", "EPI"), "-12abc");
    // Blanks around a value are not kept unless it is quoted, as WHO01 below still is.
    EXPECT_EQ(Get(file, "Fresh", "k"), "spaced");
    EXPECT_EQ(Get(file, "SIMULATION", "Single"), "dflt");
    EXPECT_EQ(Get(file, "SIMULATION", "WHO01"), "  quoted  ");
    std::string text = Read(file);
    EXPECT_NE(text.find("; settings written by hand\r\norphan=before any section\r\n"), std::string::npos);
    EXPECT_NE(text.find(";Commented=1\r\n"), std::string::npos);
    // The write asked for "device", but the line keeps the spelling the file already had.
    EXPECT_NE(text.find("DEVICE=5\r\n"), std::string::npos) << text;
    // A new key goes after the last line of its section and ahead of the next header. The fixture
    // ended these lines with LF alone, so this also shows that a write turns them into CRLF.
    EXPECT_NE(text.find("Text=abc\r\nNEW=n\r\n[simulation]"), std::string::npos) << text;

    // A NULL key deletes the section; the next section of that name shows.
    EXPECT_TRUE(WritePrivateProfileStringA("SIMULATION", nullptr, nullptr, file.c_str()));
    // Only the first section of the name was deleted, and the one now found has no DEVICE.
    EXPECT_EQ(Get(file, "SIMULATION", "DEVICE"), "dflt");
    EXPECT_EQ(Get(file, "SIMULATION", "Later"), "in a second section of the same name");

    // Line breaks in a value can't make keys or sections of their own.
    EXPECT_TRUE(WritePrivateProfileStringA("BLOCK1", "1", "a\r\n[EVIL]\r\nx=y", file.c_str()));
    EXPECT_EQ(Get(file, "EVIL", "x"), "dflt");
    // CR and LF are replaced by one blank each, hence two blanks at each break.
    EXPECT_EQ(Get(file, "BLOCK1", "1"), "a  [EVIL]  x=y");

    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "v", file.c_str()));
    // A write creates a missing file but not a missing folder.
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", At("nodir\\x.ini").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// Names the file could not give back are refused, and the file is left as
// it was; names that do read back are kept.
TEST_F(Ini, NamesThatCannotBeReadBackAreRefused) {
    const std::string file = At("names.ini");
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", file.c_str()));
    const std::string before = Read(file);
    // Each of these would change meaning when read again. A ']' would end the header early, a key
    // "a=b" would read as key "a", a leading ';' or '[' would make a comment or a header, and a
    // line break would start a line of its own.
    const std::pair<const char*, const char*> refused[] = {
        {"a]b", "k"}, {"S", "a=b"}, {"S", ";k"}, {"S", "  ;k"}, {"S", "[k]"},
        {"S", "k\n[Lamp]"}, {"S", "k\r\nx"}, {"S", "\n[Lamp]"}, {"Lamp\r\nS", "k"}, {"S\n", "k"},
    };
    for (const auto& [section, key] : refused) {
        SCOPED_TRACE(std::string(section) + " / " + key);
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA(section, key, "v", file.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    for (const char* section : {"a]b", "S\r\nT"}) {
        SCOPED_TRACE(section);
        EXPECT_FALSE(WritePrivateProfileSectionA(section, "k=v\0", file.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // One comparison after all the refusals is enough, because a change made by any of them would
    // still be in the file.
    EXPECT_EQ(Read(file), before);

    // The same characters are harmless elsewhere: '[' and '=' inside a section name, or '[' and
    // ';' in a key after its first character.
    const std::pair<const char*, const char*> kept[] = {{"a[b", "k"}, {"S", "a[1]"}, {"S", "k;x"}, {"a=b", "k"}};
    for (const auto& [section, key] : kept) {
        SCOPED_TRACE(std::string(section) + " / " + key);
        EXPECT_TRUE(WritePrivateProfileStringA(section, key, "v", file.c_str()));
        EXPECT_EQ(Get(file, section, key), "v");
    }
}

// A line is read trimmed of spaces, tabs, vertical tabs and form feeds, so
// keys and values led by any of them read back as written: a key that would
// then start with '[' or ';' (a section header, a comment) is refused with
// the file left as it was, and every other key reads back its value.
TEST_F(Ini, KeysAndValuesLedByAnyBlankReadBack) {
    using namespace std::string_literals;
    const std::string file = At("blanks.ini");
    ASSERT_TRUE(WritePrivateProfileStringA("S", "first", "1", file.c_str()));
    struct Case {
        const char* key;
        const char* value;
        const char* read;  // nullptr: refused
    };
    const Case cases[] = {
        {"\f[k", "v", nullptr},     {"\v;k", "v", nullptr},          {" \t\v\f[k]", "v", nullptr},
        {"\f;", "v", nullptr},      {"\fk1", "v1", "v1"},            {"\vk2\f", "\v;v2", ";v2"},
        {" \t\v\fk3", "\f[v3]", "[v3]"}, {"k4", "\v \f", ""},        {"k\f[5", "\f\t\v", ""},
    };
    for (const Case& c : cases) {
        // Printed in escaped form, since the keys hold control characters that would not show in
        // the trace.
        SCOPED_TRACE(testing::PrintToString(std::string(c.key)));
        // Taken anew for each case, because accepted cases change the file.
        const std::string before = Read(file);
        SetLastError(0);
        // The call must succeed exactly when the row has a text to read back.
        EXPECT_EQ(WritePrivateProfileStringA("S", c.key, c.value, file.c_str()) != FALSE, c.read != nullptr);
        if (c.read) {
            EXPECT_EQ(Get(file, "S", c.key), c.read);
        } else {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
            EXPECT_EQ(Read(file), before);
        }
    }
    // Read whole: one section, each key once, nothing taken for a comment.
    char lines[128];
    const DWORD n = GetPrivateProfileSectionA("S", lines, sizeof lines, file.c_str());
    // Taking n + 1 characters brings in the closing NUL, which the count leaves out. The form feed
    // inside "k\f[5" stays, as only the ends of a key are trimmed.
    EXPECT_EQ(std::string(lines, n + 1), "first=1\0k1=v1\0k2=;v2\0k3=[v3]\0k4=\0k\f[5=\0\0"s);
    char names[16];
    // "S" and its NUL make 2; any key taken for a header would have raised the count.
    EXPECT_EQ(GetPrivateProfileSectionNamesA(names, sizeof names, file.c_str()), 2u);
    EXPECT_EQ(std::string(names), "S");
}

// A section written from a list is read back line for line, or not written
// at all: a line that the reader would take for a section header would cut
// the section, and one ahead of the file's own [B] would hide that
// section's keys from every later read and take every later write; a
// comment or a blank line would read back as nothing.
TEST_F(Ini, SectionListsWithLinesThatCannotBeReadBackAreRefusedWhole) {
    using Lines = std::vector<std::string>;
    // Builds the form the call expects: a NUL after each line and one more to end the list.
    auto list = [](const Lines& lines) {
        std::string all;
        for (const auto& line : lines) all += line + '\0';
        return all + '\0';
    };
    // Splits the returned list back into lines. The count leaves out the closing NUL, so the loop
    // stops before it, and a count of 0 gives no lines.
    auto section = [](const std::string& file, const char* name) {
        char buffer[256];
        const DWORD n = GetPrivateProfileSectionA(name, buffer, sizeof buffer, file.c_str());
        Lines lines;
        for (const char* p = buffer; p < buffer + n; p += std::strlen(p) + 1) lines.emplace_back(p);
        return lines;
    };
    const std::string file = At("lists.ini");
    // [B] follows [A] so that a "[B]" smuggled into the list for A would come first and hide b=2.
    const std::string fixture = "[A]\r\na=1\r\n[B]\r\nb=2\r\n";
    const struct {
        const char* name;
        Lines lines;
    } refused[] = {
        {"a section header", {"x=1", "[B]", "y=2"}},
        {"a header led by a blank", {" [x"}},
        {"a header led by a form feed", {"\f[B]"}},
        {"a comment", {";k=1"}},
        {"a comment led by a tab", {"k=1", "\t;k"}},
        {"a blank line", {"k=1", " \v"}},
        {"a line break", {"k=1\r\n[B]"}},
        {"a carriage return alone", {"k=1\rx=2"}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // Written again for each case so that one failure cannot spoil the next.
        Write(file, fixture);
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileSectionA("A", list(c.lines).c_str(), file.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(Read(file), fixture);
        // Nor is a file made for it.
        EXPECT_FALSE(WritePrivateProfileSectionA("A", list(c.lines).c_str(), At("none.ini").c_str()));
        EXPECT_EQ(Read(At("none.ini")), "<missing>");
    }
    // The literal's own closing NUL supplies the second one that ends the list.
    EXPECT_FALSE(WritePrivateProfileSectionW(u"A", u"x=1\0[B]\0", Wide(file).c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Read(file), fixture);

    // Lines that read back as the key lines they are, trimmed as every line is read.
    Write(file, fixture);
    EXPECT_TRUE(WritePrivateProfileSectionA("A", list({"k;x=1", " a = [b] ", "NoEquals", "\fc=;", "=v"}).c_str(),
                                            file.c_str()));
    // Blanks go from the ends of a line and from around '=', while a line without '=' and one with
    // an empty key are kept as they are.
    EXPECT_EQ(section(file, "A"), (Lines{"k;x=1", "a=[b]", "NoEquals", "c=;", "=v"}));
    EXPECT_EQ(section(file, "B"), Lines{"b=2"});
    EXPECT_EQ(Get(file, "A", "a"), "[b]");
}

TEST_F(Ini, CreatesFilesAndFindsBareNamesInTheWindowsFolder) {
    const std::string file = At("sub.ini");
    // Wide text is stored as UTF-8, so the raw bytes match the narrow literal below.
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"K", u"日本", Wide(file).c_str()));
    EXPECT_EQ(Read(file), "[S]\r\nK=日本\r\n");
    // Deleting from a missing file makes none.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "K", nullptr, At("none.ini").c_str()));
    EXPECT_EQ(Read(At("none.ini")), "<missing>");

    // The folder has to exist first, since a write does not create it.
    fs::create_directories(Host("C:\\Windows"));
    EXPECT_TRUE(WritePrivateProfileStringA("S", "K", "v", "bare.ini"));
    EXPECT_EQ(Read("C:\\Windows\\bare.ini"), "[S]\r\nK=v\r\n");
    EXPECT_EQ(Get("bare.ini", "s", "k"), "v");

    EXPECT_TRUE(WritePrivateProfileSectionA("Block", "a=1\0b = 2\0", file.c_str()));
    // Writing a section replaces all its lines, so "a" from the call before is gone.
    EXPECT_TRUE(WritePrivateProfileSectionA("Block", "c=3\0", file.c_str()));
    EXPECT_EQ(Get(file, "Block", "a"), "dflt");
    EXPECT_EQ(Get(file, "Block", "c"), "3");
    // A null list removes the section with its header, which leaves the file as it was before
    // Block was added.
    EXPECT_TRUE(WritePrivateProfileSectionW(u"Block", nullptr, Wide(file).c_str()));
    EXPECT_EQ(Read(file), "[S]\r\nK=日本\r\n");
}

TEST_F(Ini, MalformedFilesGiveWhatWindowsWould) {
    std::string junk;
    // The multiplier is odd, so the low byte runs through all 256 values, 16 times over in 4096
    // steps. The junk therefore has NULs, line breaks and brackets in it and is the same on every
    // run.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
    // In "no-equals" the bare K is the first match and ends the search, so the later K is not
    // used. "nul-inside" passes its length of 10 because the text would otherwise stop at the NUL.
    // In "cr-only" a CR alone does not end a line, so no key is seen.
    const struct {
        const char* name;
        std::string text;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"binary", junk, "S", "K", "dflt"},
        {"binary-section", junk + "\n[S]\nK=found\n", "S", "K", "found"},
        {"no-section", "K=1\nL=2\n", "S", "K", "dflt"},
        {"no-equals", "[S]\nK\nK=later\n", "S", "K", "dflt"},
        {"long-line", "[S]\nK=" + std::string(1 << 20, 'v') + "\nL=after\n", "S", "L", "after"},
        {"unclosed-header", "[S\nK=1\n", "S", "K", "1"},
        {"nul-inside", std::string("[S]\nK=a\0b\n", 10), "S", "K", "a"},
        {"cr-only", "[S]\rK=1\r", "S", "K", "dflt"},
        {"empty", "", "S", "K", "dflt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = At(std::string(c.name) + ".ini");
        Write(file, c.text);
        EXPECT_EQ(Get(file, c.section, c.key), c.expected);
        char list[64];
        // The list itself is not compared; the call only has to get through the content with a
        // small buffer.
        GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, file.c_str());
        // A write keeps the junk and adds the key.
        EXPECT_TRUE(WritePrivateProfileStringA("Added", "k", "v", file.c_str()));
        EXPECT_EQ(Get(file, "Added", "k"), "v");
        EXPECT_GE(Read(file).size(), c.text.size());
    }
    Write(At("long.ini"), "[S]\nK=" + std::string(1000, 'v') + "\n");
    EXPECT_EQ(Get(At("long.ini"), "S", "K", "", 255).size(), 254u);
}

// Stops the process where a crash would hurt most: the new content is
// complete in the temporary file and not yet renamed over the old one.
void ExitBeforeRename(const fs::path&, const fs::path&) { _exit(0); }

// The write is cut short in a forked child, so the process that ends is not the one running the
// tests. The hook is set only in the child's memory, and the parent's later write therefore goes
// through.
TEST_F(Ini, ACrashBetweenWriteAndRenameLeavesTheOldFile) {
    const std::string file = At("crash.ini");
    ASSERT_TRUE(WritePrivateProfileStringA("XEPO_LAMP", "EPI", "1", file.c_str()));
    const std::string before = Read(file);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        qm::SetAtomicWriteHookForTesting(ExitBeforeRename);
        WritePrivateProfileStringA("SIMULATION", "DEVICE", "4", file.c_str());
        _exit(1);  // not reached: the hook ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // The hook exits with 0 and the line after the write with 1, so 0 proves that the write got as
    // far as the rename.
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the write never reached the rename";
    EXPECT_EQ(Read(file), before);
    EXPECT_EQ(Get(file, "XEPO_LAMP", "EPI"), "1");
    // The stray temporary does not disturb the next write, which removes it.
    EXPECT_TRUE(WritePrivateProfileStringA("SIMULATION", "DEVICE", "4", file.c_str()));
    EXPECT_EQ(Get(file, "SIMULATION", "DEVICE"), "4");
    EXPECT_EQ(Get(file, "XEPO_LAMP", "EPI"), "1");
    std::vector<std::string> litter;
    for (const auto& entry : fs::directory_iterator(Host(file).parent_path()))
        if (entry.path().filename().string().rfind("crash.ini.tmp-", 0) == 0) litter.push_back(entry.path());
    // The message is evaluated only on failure, so front() is not called on an empty vector.
    EXPECT_TRUE(litter.empty()) << litter.front();
}

// Each writer has its own section, P0 to P2 and T0 to T1, and adds 30 keys to the same file. Every
// write has to keep what the others wrote, so all 150 keys must be there at the end. The children
// are forked before this test starts its threads, as a fork copies only the calling thread.
TEST_F(Ini, WritersInOtherProcessesAndThreadsLoseNoKeys) {
    const std::string file = At("shared.ini");
    constexpr int kProcesses = 3, kThreads = 2, kKeys = 30;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int k = 0; k < kKeys; ++k)
                ok &= WritePrivateProfileStringA(std::string("P").append(std::to_string(p)).c_str(), std::to_string(k).c_str(),
                                                 std::to_string(k * 10).c_str(), file.c_str()) == TRUE;
            // Leaves at once, without running the fixture's teardown a second time in the child.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    std::vector<std::thread> threads;
    // The number is captured by value because the loop changes it while the threads run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k)
                WritePrivateProfileStringA(std::string("T").append(std::to_string(t)).c_str(), std::to_string(k).c_str(),
                                           std::to_string(k * 10).c_str(), file.c_str());
        });
    for (auto& t : threads) t.join();
    // All writers must have ended before the keys are read, or a late one would look like a loss.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The thread writes did not check their results, so a failed one shows up here. A missing key
    // reads as 4294967295, which cannot be mistaken for an expected value between 0 and 290, not
    // even for the 0 of key 0.
    for (const char* prefix : {"P", "T"})
        for (int w = 0; w < (prefix[0] == 'P' ? kProcesses : kThreads); ++w)
            for (int k = 0; k < kKeys; ++k)
                EXPECT_EQ(GetPrivateProfileIntA((prefix + std::to_string(w)).c_str(), std::to_string(k).c_str(), -1,
                                                file.c_str()),
                          static_cast<UINT>(k * 10))
                    << prefix << w << "/" << k;
}

}  // namespace
