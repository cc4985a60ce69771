/*
 * Checks how CDataControl saves a set-up record as XML and loads it back, using real files in a
 * folder of each test's own. The usual path fills a record with FillFixedSetup, saves it with
 * WriteXml, loads it into a second object with ReadXml, then compares fields or whole file bytes.
 * The controller type is global state set by DeviceOfType, and the language is the process-wide
 * LC_ALL, changed through UiLanguage, so both are put in place before the objects under test are
 * built. Later tests feed in hand-written and broken files, block the target or kill the writer,
 * and pin the error ids and what must stay unchanged.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/FileAttributes.h"
#include "platform/base/Paths.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/core/SetupTables.h"
#include "tests/fuzz/SetupXmlProperties.h"
#include "tests/setupcontrol/core/SetupAppFixture.h"
#include "tests/support/NonRegularFiles.h"

namespace {

using qm::test::ReadWindowsFile;

// Takes a host path, where ReadWindowsFile takes a Windows one. A file that cannot be opened gives
// an empty string, so a missing fixture shows up as a failed comparison, not as an error here.
std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The interface language decides string 841 and so the run-time locale.
class UiLanguage {
public:
    // Copies the old value into a string before setenv runs, because the pointer from getenv may
    // not outlive a change of the environment. The change holds for the whole process until the
    // object goes out of scope.
    explicit UiLanguage(bool japanese) {
        if (const char* v = std::getenv("LC_ALL")) m_previous = v, m_had = true;
        setenv("LC_ALL", japanese ? "ja_JP.UTF-8" : "en_US.UTF-8", 1);
    }
    // Putting back an unset variable needs unsetenv: setting it to an empty string would leave it
    // present in the environment for the tests that follow.
    ~UiLanguage() {
        if (m_had)
            setenv("LC_ALL", m_previous.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::string m_previous;
    // Tells an LC_ALL that was set but empty from one that was not set, since m_previous is empty
    // in both cases.
    bool m_had = false;
};

class DataControlXmlTest : public qm::test::SetupAppFixture {
protected:
    // The folder is named after the running test, so tests do not see each other's files. It is
    // emptied first because an earlier run may have left files there, even a read-only one or a
    // FIFO. Controller type 2 is the starting point; tests that need another type call
    // DeviceOfType again.
    void SetUp() override {
        m_dir = u"C:\\xml\\" + Wide(testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Host(m_dir));
        std::filesystem::create_directories(Host(m_dir));
        DeviceOfType(2);
    }

    // Widens char by char, so it is right for ASCII only; a multi-byte UTF-8 character would
    // become several wrong units. Test names and file names here stay within ASCII.
    static std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
    // The result of HostPath is dereferenced at once, so the path must be one that maps to the
    // host, as those under m_dir do.
    static std::filesystem::path Host(const std::u16string& windows) { return *qm::HostPath(windows.c_str()); }
    std::u16string At(const char* name) const { return m_dir + u"\\" + Wide(name); }
    // Binary mode keeps the bytes as given, \r\n included. The stream is a temporary that closes
    // at the end of the statement, so the file is complete before a reader opens it.
    void WriteBytes(const std::u16string& path, const std::string& bytes) const {
        std::ofstream(Host(path), std::ios::binary) << bytes;
    }

    // A device of the type with the ranges the presets are clamped to, and a
    // global set-up of its defaults.
    static void DeviceOfType(int type, const char16_t* firmware = u"V2.20") {
        // Runs before the firmware text is set, since it puts the defaults into the global set-up
        // and the version has to be laid over them.
        qm::fuzz::UseSetupXmlDevice(type);
        SetupCopyText(theApp.m_SetupData.m_Setup.szFirmwareVersion, firmware);
    }

    // The fixed set-up of the fixture file (controller type 2).
    static void FillFixedSetup(CSetupData& d) {
        // Gives most fields a value of their own, so that two attributes swapped in the writer or
        // the reader show up. Fields not set here keep their defaults, and some tests rely on
        // that, such as nBarrier reading back as 0.
        SetupRecord& r = d.m_Setup;
        // The &, < and > have to be escaped in the attribute and come back as plain characters.
        SetupCopyText(r.szSystemName, u"BENCH-1 & <2>");
        // Copied as raw memory, so the elements must be int and the target must hold at least
        // seven. Index 2 carries 241, the code that optional[2] below describes.
        const int codes[] = {12, 0, 241, 35, 0, 0, 7};
        std::memcpy(r.nosepiece.nObjectiveCode, codes, sizeof codes);
        OptionalObjective& o = r.nosepiece.optional[2];
        o.nCode = 241;
        SetupCopyText(o.szName, u"対物A");
        SetupCopyText(o.szSeries, u"UPLSAPO");
        SetupCopyText(o.szType, u"W");
        o.dMagnification = 2.5;
        o.dWorkingDistance = 0.17;
        o.dNumericalAperture = 0.08;
        SetupCopyText(o.szDic, u"A");
        r.nosepiece.bSafetyLock = TRUE;

        // Works as the objective codes do: index 2 holds 243, which filter.optional[2] then
        // defines.
        const int cubes[] = {1, 2, 243, 0, 0, 5};
        std::memcpy(r.filter.nCubeCode, cubes, sizeof cubes);
        FilterBlockEntry& b = r.filter.optional[2];
        b.nCode = 243;
        SetupCopyText(b.szName, u"MyCube");
        b.nExcitation = 241;
        b.nDichroic = 242;
        SetupCopyText(r.filter.szExciter[0], u"EX1");
        SetupCopyText(r.filter.szDichroic[1], u"DM2");
        SetupCopyText(r.filter.szBarrier[8], u"BA9");

        ObservationPresets& bf = r.interlock.observation[1];
        SetupCopyText(bf.szLamp, u"EPI,DIA");
        bf.bInterlock = TRUE;
        bf.bObjectiveLock = TRUE;
        bf.nNosepieceNo = 2;
        // The fractions are sums of powers of two, so they are exact as doubles and can be
        // compared with EXPECT_EQ after a trip through text.
        PresetCell& cell = bf.cell[0];
        cell.bSet = TRUE;
        cell.dEpi = 1.5;
        cell.dDia = 2.25;
        cell.nND = 3;
        cell.dAperture = 0.5;
        cell.dDic = 0.125;
        cell.nIlluminantPreset = 4;
        cell.nAperturePreset = 1;
        cell.nFilterPosition = 2;
        cell.bDefault = TRUE;
        SetupCopyText(r.interlock.observation[7].szOptional, u"DF");
        r.interlock.bOptionalControl = TRUE;
        r.interlock.bLampMode = TRUE;

        r.control.bAlfMode = TRUE;
        r.control.dCompensation[1] = 1.25;
        r.control.dCompensation[2] = -3.5;
        r.control.dUpperLimit = 100.5;
        r.control.dLowerLimit = -20;
        SetupCopyText(r.control.szInitialMode, u"BF");
        // Differs from the default, which is TRUE. That lets the round-trip test tell a value read
        // from the file from one the reader never touched.
        r.control.bBuzzer = FALSE;
        // Only the EPI lamp type is changed; nDiaLampType stays 0, so a mix-up of the two would be
        // seen.
        r.nEpiLampType = 1;
    }

    // Every preset cell in range, so reading clamps nothing.
    static void FillAllCells(CSetupData& d) {
        // Needed wherever a file is read and written again. An unset value is saved as -1 and
        // clamped to 0 on reading, so the second file would differ from the first. The EPI value
        // depends on the observation, for instance 2.0 for index 1, which shows up presets stored
        // under the wrong one. It also replaces the EPI, DIA, ND, aperture and DIC values that
        // FillFixedSetup gave to cell[0].
        for (int i = 0; i < kSetupObservationCount; ++i) {
            if (!ObservationHasPresets(i)) continue;
            for (PresetCell& c : d.m_Setup.interlock.observation[i].cell) {
                c.dEpi = 1.0 + i;
                c.dDia = 2.5;
                c.nND = 1;
                c.dAperture = 0.75;
                c.dDic = 0.25;
            }
        }
    }

    static std::string Fixture(const char* name) {
        // QM_SETUP_TEST_DATA is the host folder of the expected files and must be defined by the
        // build.
        return ReadHostFile(std::filesystem::path(QM_SETUP_TEST_DATA) / name);
    }

    std::u16string m_dir;
};

TEST_F(DataControlXmlTest, WritesTheFixedSetupByteForByte) {
    UiLanguage japanese(true);
    CDataControl data;
    FillFixedSetup(data);
    ASSERT_TRUE(data.WriteXml(At("setup.xml").c_str()));
    EXPECT_EQ(ReadWindowsFile(At("setup.xml")), Fixture("SetupType2.xml"));
    // The name is recorded once the save has succeeded; the failure tests below expect it to stay
    // empty.
    EXPECT_EQ(data.m_strFileName, At("setup.xml"));
    EXPECT_FALSE(std::filesystem::exists(Host(At("setup.xml_"))));  // the temporary is gone

    // Read back: the fields as they were, and what the reader decides itself.
    CDataControl back;
    ASSERT_TRUE(back.ReadXml(At("setup.xml").c_str()));
    const SetupRecord& r = back.m_Setup;
    EXPECT_EQ(std::u16string(r.szSystemName), u"BENCH-1 & <2>");
    EXPECT_EQ(std::u16string(r.nosepiece.optional[2].szName), u"対物A");
    EXPECT_EQ(r.nosepiece.nObjectiveCode[1], 0);
    EXPECT_EQ(r.nosepiece.nObjectiveCode[6], 7);
    EXPECT_EQ(r.filter.optional[2].nDichroic, 242);
    EXPECT_EQ(r.filter.optional[2].nBarrier, 0);
    EXPECT_EQ(std::u16string(r.filter.szBarrier[8]), u"BA9");
    EXPECT_EQ(r.interlock.observation[1].cell[0].dDic, 0.125);
    EXPECT_TRUE(r.interlock.observation[1].cell[0].bSet);
    // FillFixedSetup never marks this cell. The writer still puts out a line for it, and the
    // reader marks as set any cell it finds a line for, so bSet does not survive a round trip
    // unchanged.
    EXPECT_TRUE(r.interlock.observation[5].cell[6].bSet);
    EXPECT_EQ(r.interlock.observation[5].cell[6].dEpi, 0.0);  // -1 clamped to the lower limit
    EXPECT_EQ(r.control.dCompensation[2], -3.5);
    // Not a value from the file: the reader raises it because the file names at least one usable
    // focus compensation.
    EXPECT_TRUE(r.control.bCompensationPending);
    EXPECT_EQ(r.control.dLowerLimit, -20.0);
    EXPECT_EQ(r.nEpiLampType, 1);
    EXPECT_EQ(r.nDiaLampType, 0);
    // A read marks the record as coming from a file but does not mark it as loaded; the two flags
    // are separate states.
    EXPECT_TRUE(back.m_bFromFile);
    EXPECT_FALSE(back.m_bLoaded);
    EXPECT_EQ(back.m_strFileName, At("setup.xml"));
}

// Write, read into a fresh reader, write again: the two files are equal,
// for each controller type, composition and language.
TEST_F(DataControlXmlTest, RoundTripsAcrossTypesCompositionsAndLanguages) {
    struct Composition {
        const char16_t* epi;
        const char16_t* dia;
        BOOL nosepiece, filterCube, apertureStop, dic;
        const char16_t* focus;
    };
    // Between them the rows switch each unit on and off at least once and use different lamp
    // words, so optional attributes and sections are both written and left out.
    const Composition compositions[] = {
        {u"OUTER", u"OUTER", 1, 1, 1, 1, u"FM"},
        {u"FIBER", u"OFF", 1, 0, 0, 0, u"FM"},
        {u"EXFO", u"LED", 1, 1, 1, 0, u"AF"},
        {u"OFF", u"OFF", 0, 1, 0, 1, u"OFF"},
    };
    for (bool japanese : {false, true}) {
        UiLanguage language(japanese);
        for (int type : {1, 2, 3, 4, 5, 6, 7}) {
            for (const Composition& c : compositions) {
                SCOPED_TRACE(testing::Message() << "japanese " << japanese << " type " << type << " epi "
                                                << std::string(c.epi, c.epi + std::char_traits<char16_t>::length(c.epi)));
                // Called again for each combination because the loop body overwrites the global
                // composition further down, and the next round must start from the defaults.
                DeviceOfType(type, u"V2.20");
                CDataControl source;
                FillFixedSetup(source);
                FillAllCells(source);
                if (type == 3) {
                    // The autofocus controller's file holds one user objective per position.
                    for (int p = 0; p < kSetupNosepiecePositions; ++p) {
                        // Replaces the codes of the fixed set-up: position index 0 gets 241, index
                        // 6 gets 247, each with a matching entry in optional.
                        source.m_Setup.nosepiece.nObjectiveCode[p] = 241 + p;
                        source.m_Setup.nosepiece.optional[p].nCode = 241 + p;
                        source.m_Setup.nosepiece.optional[p].dMagnification = 2.5;
                    }
                }
                // Type 7 has no safety lock: the reader leaves it alone.
                if (type == 7) source.m_Setup.nosepiece.bSafetyLock = FALSE;
                if (!japanese) SetupCopyText(source.m_Setup.nosepiece.optional[2].szName, u"Obj-A");
                // A reference into the source record, so the edits below change what WriteXml will
                // save.
                SetupComposition& comp = source.m_Setup.composeCurrent;
                SetupCopyText(comp.szEpiLamp, c.epi);
                SetupCopyText(comp.szDiaLamp, c.dia);
                comp.bNosepiece = c.nosepiece;
                comp.bFilterCube = c.filterCube;
                comp.bApertureStop = c.apertureStop;
                comp.bDic = c.dic;
                SetupCopyText(comp.szFocus, c.focus);
                theApp.m_SetupData.m_Setup.composeCurrent = comp;  // the source of a saved copy

                ASSERT_TRUE(source.WriteXml(At("a.xml").c_str()));
                CDataControl reader;
                ASSERT_TRUE(reader.ReadXml(At("a.xml").c_str()));
                // Without this the second save would go by the reader's own lamps and units and
                // could write other attributes than the first, making the byte comparison fail for
                // a reason unrelated to reading.
                reader.m_Setup.composeCurrent = comp;  // the file carries no composition
                ASSERT_TRUE(reader.WriteXml(At("b.xml").c_str()));
                EXPECT_EQ(ReadWindowsFile(At("a.xml")), ReadWindowsFile(At("b.xml")));

                const SetupRecord& r = reader.m_Setup;
                if (type == 3 && c.nosepiece) {
                    // One user objective per position, magnifications snapped.
                    for (int p = 0; p < kSetupNosepiecePositions; ++p)
                        EXPECT_EQ(r.nosepiece.nObjectiveCode[p], 241 + p);
                    EXPECT_EQ(r.nosepiece.optional[2].dMagnification, 2.5);
                } else if (c.nosepiece) {
                    EXPECT_EQ(r.nosepiece.nObjectiveCode[0], 12);
                    // 0.17 has no exact binary form, so equality holds only if the text is written
                    // with enough digits to parse back to the same double.
                    EXPECT_EQ(r.nosepiece.optional[2].dWorkingDistance, 0.17);
                }
                // These types save the system name, cubes and interlock. For the others the file
                // has no such sections, and the reader keeps its defaults: an empty name, code 0
                // and FALSE.
                const bool full = type == 1 || type == 2 || type == 4;
                EXPECT_EQ(std::u16string(r.szSystemName), full ? u"BENCH-1 & <2>" : u"");
                // Needs both the type and the unit: type 2 without a filter cube reads back 0
                // although the source record held 243.
                EXPECT_EQ(r.filter.nCubeCode[2], full && c.filterCube ? 243 : 0);
                EXPECT_EQ(r.interlock.bOptionalControl, full ? TRUE : FALSE);
                // Does not follow `full`: type 3 lacks most sections but does save the buzzer, so
                // its FALSE comes back.
                EXPECT_EQ(r.control.bBuzzer, type >= 5 ? TRUE : FALSE);  // types 5 to 7 keep the default
                // The lamp types are saved for types 2 and 4 only; type 1 counts as full and still
                // reads back 0.
                EXPECT_EQ(r.nEpiLampType, (type == 2 || type == 4) ? 1 : 0);
                EXPECT_EQ(r.interlock.bLampMode, TRUE);  // a fresh reader's own lamps are "OUTER"
            }
        }
    }
}

// Names in either interface language, whatever their characters: each file
// loads back equal, and saving it again gives the same bytes.
TEST_F(DataControlXmlTest, NamesOfAnyScriptLoadBackEqual) {
    // Accented Latin letters and signs, Japanese, a mix of both, and characters that take a
    // surrogate pair. The longest is 10 UTF-16 units, below the 15 the system name can hold, so a
    // difference cannot come from a cut.
    const char16_t* const names[] = {u"café µm ±½", u"対物レンズ", u"Ünï 対物 é", u"\U0001F600x\U0001F52C"};
    for (bool japanese : {false, true}) {
        UiLanguage language(japanese);
        for (const char16_t* name : names) {
            SCOPED_TRACE(testing::Message() << "japanese " << japanese << " " << qm::ToUtf8(name));
            DeviceOfType(2);
            CDataControl source;
            FillFixedSetup(source);
            FillAllCells(source);
            SetupCopyText(source.m_Setup.szSystemName, name);
            SetupCopyText(source.m_Setup.nosepiece.optional[2].szName, name);
            SetupCopyText(source.m_Setup.filter.szExciter[0], name);
            ASSERT_TRUE(source.WriteXml(At("a.xml").c_str()));
            const std::string bytes = ReadWindowsFile(At("a.xml"));
            // rfind with start 0 matches only at the very beginning, which makes it a prefix test.
            // The declared encoding is the same in both languages.
            EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\" standalone=\"yes\"?>\r\n", 0), 0u);
            // The search starts at the root element because the XML declaration has question marks
            // of its own. A question mark after it would mean a character was lost in the
            // conversion to the file's encoding.
            EXPECT_EQ(bytes.find('?', bytes.find("<QMSetup>")), std::string::npos);  // nothing replaced

            CDataControl reader;
            ASSERT_TRUE(reader.ReadXml(At("a.xml").c_str()));
            EXPECT_EQ(std::u16string(reader.m_Setup.szSystemName), name);
            EXPECT_EQ(std::u16string(reader.m_Setup.nosepiece.optional[2].szName), name);
            EXPECT_EQ(std::u16string(reader.m_Setup.filter.szExciter[0]), name);
            reader.m_Setup.composeCurrent = source.m_Setup.composeCurrent;
            ASSERT_TRUE(reader.WriteXml(At("b.xml").c_str()));
            EXPECT_EQ(ReadWindowsFile(At("b.xml")), bytes);
        }
    }
}

// Searches the saved text for fragments instead of comparing whole files, so each row states only
// what its controller type must and must not contain.
TEST_F(DataControlXmlTest, WritesOnlyTheSectionsOfTheControllerType) {
    struct Case {
        int type;
        std::vector<std::string> present, absent;
    };
    // The fragments also pin layout: the closing /> after MAG makes it the last attribute for type
    // 3, and the blanks before <OTHER> fix its depth.
    const Case cases[] = {
        {3, {"<NOSEPIECE>", "MAG=\"2.5\"/>", "    <OTHER>", "<BUZZER", "<SWITCH"},
         {"<SYSTEM>", "<FILTER>", "<INTERLOCK>", "<FOCUSDRIVE>", "<INITIALIZATION", "<ILLUMINATOR>", "SERIES="}},
        {5, {"<NOSEPIECE>"}, {"<SYSTEM>", "<FILTER>", "<INTERLOCK>", "<CONTROL>", "<ILLUMINATOR>"}},
        {7, {"<NOSEPIECE>"}, {"<SYSTEM>", "<FILTER>", "<INTERLOCK>", "<CONTROL>", "<ILLUMINATOR>"}},
        {1, {"<SYSTEM>", "<FILTER>", "<INTERLOCK>", "<FOCUSDRIVE>"}, {"<ILLUMINATOR>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DeviceOfType(c.type);
        // The same focus word is set for each row, so that <FOCUSDRIVE> appearing for type 1 and
        // not for type 3 is down to the type.
        SetupCopyText(theApp.m_SetupData.m_Setup.composeCurrent.szFocus, u"FM");
        CDataControl data;
        FillFixedSetup(data);
        SetupCopyText(data.m_Setup.nosepiece.optional[2].szName, u"Obj");
        ASSERT_TRUE(data.WriteXml(At("t.xml").c_str()));
        const std::string text = ReadWindowsFile(At("t.xml"));
        for (const auto& s : c.present) EXPECT_NE(text.find(s), std::string::npos) << s;
        for (const auto& s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << s;
    }

    // The lamp words decide EPI, ND or neither; the unit flags the rest.
    DeviceOfType(2);
    CDataControl data;
    // One object serves all three rows: only the two lamp words change between saves, and both are
    // set each time.
    SetupComposition& comp = data.m_Setup.composeCurrent;
    struct Lamps {
        const char16_t* epi;
        const char16_t* dia;
        const char* expected;
    };
    // Each expected text is one unbroken run of attributes, so it checks their order and also that
    // nothing stands between them. LED gives EPI with two decimals, EXFO gives ND as a whole
    // number, OFF gives neither, and DIA appears only in the row whose second lamp is on. The -1
    // values are those of cells never set.
    const Lamps lamps[] = {
        {u"LED", u"OFF", "NOSEPIECE=\"1\" EPI=\"-1.00\" APERTURE=\"-1.00\" DIC=\"-1.000\" ILLUMINANTPRESETS"},
        {u"EXFO", u"INNER", "NOSEPIECE=\"1\" ND=\"-1\" APERTURE=\"-1.00\" DIA=\"-1.00\" DIC=\"-1.000\" ILLUM"},
        {u"OFF", u"OFF", "NOSEPIECE=\"1\" APERTURE=\"-1.00\" DIC=\"-1.000\" ILLUMINANTPRESETS"},
    };
    for (const Lamps& l : lamps) {
        SetupCopyText(comp.szEpiLamp, l.epi);
        SetupCopyText(comp.szDiaLamp, l.dia);
        ASSERT_TRUE(data.WriteXml(At("l.xml").c_str()));
        EXPECT_NE(ReadWindowsFile(At("l.xml")).find(l.expected), std::string::npos) << l.expected;
    }
}

// Hand-made files: what each line changes, and what it leaves alone.
TEST_F(DataControlXmlTest, ReadsLinesByTheirRules) {
    // Wraps a body in the declaration and root element that the reader expects, so each case
    // spells out only the lines it is about.
    auto file = [](const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"Shift_JIS\" standalone=\"yes\"?>\r\n<QMSetup>\r\n" + body +
               "</QMSetup>\r\n";
    };
    CDataControl fresh;
    struct Case {
        const char* what;
        std::string body;
        // Receives the record after a successful read; cases that must fail are in the next test.
        std::function<void(const SetupRecord&)> check;
    };
    const Case cases[] = {
        {"observation OFF, unknown or nosepiece 8 change nothing",
         "<INTERLOCK><VALUE OBSERVATION=\"OFF\" NOSEPIECE=\"1\" EPI=\"5\"/>"
         "<VALUE OBSERVATION=\"XX\" NOSEPIECE=\"1\" EPI=\"5\"/>"
         "<VALUE OBSERVATION=\"BF\" NOSEPIECE=\"8\" EPI=\"5\"/></INTERLOCK>",
         [&](const SetupRecord& r) {
             // The reader clamps the presets even where no line touched them, so the comparison is
             // with a default record put through the same clamping, not with a bare one.
             CDataControl expected;
             expected.ClampPresets();
             EXPECT_EQ(std::memcmp(&r.interlock.observation, &expected.m_Setup.interlock.observation,
                                   sizeof r.interlock.observation),
                       0);
         }},
        {"a value without EPI is -1 clamped; big and bad numbers are held",
         "<INTERLOCK><VALUE OBSERVATION=\"DF\" NOSEPIECE=\" +2\" DIA=\"99999999999999999999\" APERTURE=\"-1e999\""
         " DIC=\"4.5abc\" ND=\"99999999999\" FILTERPOSITION=\"-99999999999\" MODE=\"on\"/></INTERLOCK>",
         [](const SetupRecord& r) {
             // DF selects observation index 2. Positions in the file count from 1, so " +2", with
             // its blank and sign accepted, lands in cell[1].
             const PresetCell& c = r.interlock.observation[2].cell[1];
             EXPECT_TRUE(c.bSet);
             EXPECT_EQ(c.dEpi, 0.0);
             // The oversized number is pulled down to the upper limit of the device's range.
             EXPECT_EQ(c.dDia, 120.0);
             EXPECT_EQ(c.dAperture, 0.0);  // "-1" then letters: -1, clamped
             // Reading stops at the first character that does not belong to the number and keeps
             // what came before it.
             EXPECT_EQ(c.dDic, 4.5);
             // Integers too large for int stop at its limits instead of wrapping round. ND and the
             // filter position are not brought into a preset range afterwards.
             EXPECT_EQ(c.nND, 2147483647);
             EXPECT_EQ(c.nFilterPosition, -2147483647 - 1);
             EXPECT_FALSE(r.interlock.observation[2].bInterlock);  // "on" is not "ON"
         }},
        {"positions out of range and codes missing are skipped; an empty code is 0",
         "<NOSEPIECE><ITEM POSITION=\"0\" CODE=\"5\"/><ITEM POSITION=\"8\" CODE=\"5\"/>"
         "<ITEM POSITION=\"2\" CODE=\"9\"/><ITEM POSITION=\"2\"/><ITEM POSITION=\"7\" CODE=\"9\"/>"
         "<ITEM POSITION=\"99999999999\" CODE=\"5\"/><ITEM POSITION=\"7\" CODE=\"\"/></NOSEPIECE>"
         "<FILTER><ITEM POSITION=\"7\" CODE=\"5\"/><EXCITER POSITION=\"10\" NAME=\"X\"/></FILTER>",
         [](const SetupRecord& r) {
             // Traced: position 2 gets 9, and the later line without CODE leaves it. Position 7
             // gets 9 and is then set to 0 by the empty code. Positions 0, 8 and 99999999999 fall
             // outside 1 to 7 and are dropped.
             const int expected[kSetupNosepiecePositions] = {0, 9, 0, 0, 0, 0, 0};
             for (int p = 0; p < kSetupNosepiecePositions; ++p) EXPECT_EQ(r.nosepiece.nObjectiveCode[p], expected[p]);
             EXPECT_EQ(r.filter.nCubeCode[6], 0);  // the device has 6 positions
         }},
        {"texts are cut to their fields; unknown elements and sections skipped",
         "<SYSTEM><QMNAME NAME=\"ABCDEFGHIJKLMNOPQRS\" OTHER=\"1\"/><UNKNOWN/></SYSTEM><EXTRA/>"
         "<FILTER><OPTIONAL POSITION=\"3\" CODE=\"243\" NAME=\"ABCDEFGHIJKL\"/></FILTER>"
         "<NOSEPIECE><OPTIONAL POSITION=\"1\" CODE=\"241\" NAME=\"ABCDEFGHIJKLMNOPQRSTUVW\" DIC=\"AB\"/></NOSEPIECE>",
         [](const SetupRecord& r) {
             // The field keeps 15 units, so the last four of the 19 letters go. The other limits
             // seen here are 10 for a cube name, 20 for an objective name and 1 for its DIC text.
             EXPECT_EQ(std::u16string(r.szSystemName), u"ABCDEFGHIJKLMNO");
             EXPECT_EQ(std::u16string(r.filter.optional[2].szName), u"ABCDEFGHIJ");
             EXPECT_EQ(r.filter.optional[2].nExcitation, 0);
             EXPECT_EQ(std::u16string(r.nosepiece.optional[0].szName), u"ABCDEFGHIJKLMNOPQRST");
             EXPECT_EQ(std::u16string(r.nosepiece.optional[0].szDic), u"A");
             EXPECT_EQ(r.nosepiece.nObjectiveCode[0], 0);  // the user objective line leaves the code alone
         }},
        {"a cut never keeps half a surrogate pair",
         "<SYSTEM><QMNAME NAME=\"ABCDEFGHIJKLMN&#x1F600;\"/></SYSTEM>"
         "<NOSEPIECE><OPTIONAL POSITION=\"1\" CODE=\"241\" NAME=\"ABCDEFGHIJKLMNOPQR&#x1F600;\"/></NOSEPIECE>",
         [](const SetupRecord& r) {
             // Fourteen letters and a pair make 16 units for a field of 15. Cutting at 15 would
             // leave the first half of the pair, so the whole character is dropped.
             EXPECT_EQ(std::u16string(r.szSystemName), u"ABCDEFGHIJKLMN");
             // Eighteen letters and a pair make exactly 20 units, so here the pair fits and stays.
             EXPECT_EQ(std::u16string(r.nosepiece.optional[0].szName), u"ABCDEFGHIJKLMNOPQR\U0001F600");
         }},
        {"focus compensation: the not-set mark and missing values change nothing; limits taken",
         "<CONTROL><FOCUSDRIVE><FOCUSCOMPENSATION POSITION=\"1\" VALUE=\"4294967295\"/>"
         "<FOCUSCOMPENSATION POSITION=\"2\"/><UPPERLIMITATION VALUE=\"4294967295\"/>"
         "<LOWERLIMITATION VALUE=\"-12.5\"/></FOCUSDRIVE></CONTROL>",
         [](const SetupRecord& r) {
             // 4294967295 stands for a value that was never set. Neither that line nor the one
             // without VALUE counts as a compensation, so nothing is pending.
             EXPECT_FALSE(r.control.bCompensationPending);
             EXPECT_EQ(r.control.dUpperLimit, 10000.0);  // replaced by the device's limit
             EXPECT_EQ(r.control.dLowerLimit, -12.5);
         }},
        {"focus compensation: an address the file does not name is below the lower limit, not 0",
         "<CONTROL><FOCUSDRIVE><FOCUSCOMPENSATION POSITION=\"2\" VALUE=\"12.5\"/>"
         "<LOWERLIMITATION VALUE=\"-12.5\"/></FOCUSDRIVE></CONTROL>",
         [](const SetupRecord& r) {
             EXPECT_TRUE(r.control.bCompensationPending);
             EXPECT_EQ(r.control.dCompensation[1], 12.5);
             // With a lower limit of -12.5, 0 would be a valid compensation. A value below the
             // limit keeps the unnamed addresses apart from those the file really sets to 0.
             for (int p : {0, 2, 6}) EXPECT_LT(r.control.dCompensation[p], r.control.dLowerLimit) << p;
         }},
        {"sections in any order and repeated: the last wins",
         "<CONTROL><OTHER><BUZZER MODE=\"DISABLE\"/></OTHER></CONTROL>"
         "<SYSTEM><QMNAME NAME=\"A\"/></SYSTEM><SYSTEM><QMNAME NAME=\"B\"/></SYSTEM>",
         [](const SetupRecord& r) {
             EXPECT_EQ(std::u16string(r.szSystemName), u"B");
             // CONTROL comes before SYSTEM in this file, and its value is still taken.
             EXPECT_FALSE(r.control.bBuzzer);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(At("r.xml"), file(c.body));
        // A new object for each case, so no value read for one can make the next pass.
        CDataControl data;
        ASSERT_TRUE(data.ReadXml(At("r.xml").c_str()));
        c.check(data.m_Setup);
    }
}

// Bad files fail with their error id and leave the record as it was.
TEST_F(DataControlXmlTest, BadFilesFailAndChangeNothing) {
    // The file really exists, so the cases that refer to it cannot fail merely because there was
    // nothing to open.
    WriteBytes(At("secret.txt"), "SECRET");
    const std::string secret = "file://" + Host(At("secret.txt")).string();
    // Ten entities, each ten of the one before: 10^10 characters expanded.
    std::string laughs = "<!DOCTYPE QMSetup [<!ENTITY e0 \"laugh\">";
    // Each pass defines one entity as ten references to the one before, so e1 is ten words and e9
    // is 10^9 copies of the five-letter e0. The text itself stays small; only expanding it would
    // be costly.
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) laughs += "&e" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><QMSetup><SYSTEM><QMNAME NAME=\"&e9;\"/></SYSTEM></QMSetup>";
    // Cut to 30 characters this ends right after NAME=, inside a tag, which gives the truncated
    // case.
    const std::string valid = "<QMSetup><SYSTEM><QMNAME NAME=\"X\"/></SYSTEM></QMSetup>";
    struct Case {
        const char* what;
        bool exists;
        std::string text;
        // In the table, 815 goes with a document that cannot be opened or parsed, and 831 with one
        // that parses but is refused for its content: a root of another name, compared with case,
        // or a control character in a value. Those characters are given as references such as
        // &#10; because a literal line break in an attribute would be turned into a blank by the
        // XML parser.
        int error;
    };
    const Case cases[] = {
        {"missing", false, "", 815},
        {"empty", true, "", 815},
        {"truncated", true, valid.substr(0, 30), 815},
        {"not XML", true, "[SIMULATION]\r\nDEVICE=1\r\n", 815},
        {"root in another case", true, "<qmsetup><SYSTEM><QMNAME NAME=\"X\"/></SYSTEM></qmsetup>", 831},
        {"another root", true, "<Setup/>", 831},
        {"wrong encoding", true,
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><QMSetup><SYSTEM><QMNAME NAME=\"\x82\"/></SYSTEM></QMSetup>", 815},
        {"external entity", true,
         "<!DOCTYPE QMSetup [<!ENTITY e SYSTEM \"" + secret + "\">]><QMSetup><SYSTEM><QMNAME NAME=\"&e;\"/></SYSTEM></QMSetup>",
         815},
        {"DTD from a file", true, "<!DOCTYPE QMSetup SYSTEM \"" + secret + "\"><QMSetup/>", 815},
        {"DTD from the network", true, "<!DOCTYPE QMSetup SYSTEM \"http://127.0.0.1:9/x.dtd\"><QMSetup/>", 815},
        {"billion laughs", true, laughs, 815},
        // Refused after sections were read: none of them stays.
        {"refused after a name and objectives", true,
         "<QMSetup><SYSTEM><QMNAME NAME=\"HALF\"/></SYSTEM><NOSEPIECE><ITEM POSITION=\"1\" CODE=\"5\"/>"
         "<OPTIONAL POSITION=\"2\" CODE=\"241\" NAME=\"Half\" MAG=\"30&#13;\"/></NOSEPIECE></QMSetup>",
         831},
        {"refused in the last section", true,
         "<QMSetup><SYSTEM><QMNAME NAME=\"HALF\"/></SYSTEM><NOSEPIECE><ITEM POSITION=\"3\" CODE=\"7\"/>"
         "</NOSEPIECE><FILTER><ITEM POSITION=\"1\" CODE=\"9\"/><EXCITER NO=\"1\" NAME=\"Ex\"/></FILTER>"
         "<INTERLOCK><ILLUMINATION MODE=\"A&#9;B\"/></INTERLOCK></QMSetup>",
         831},
        {"a line feed in the system name", true, "<QMSetup><SYSTEM><QMNAME NAME=\"HA&#10;LF\"/></SYSTEM></QMSetup>",
         831},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceOfType(2);
        CDataControl data;
        // The record starts from values other than the defaults, so a reader that reset it before
        // failing would be noticed as well.
        FillFixedSetup(data);
        const SetupRecord before = data.m_Setup;
        const std::u16string path = At("bad.xml");
        // Removes the file of the case before, so a case with exists set to false finds nothing
        // whatever its place in the table.
        std::filesystem::remove(Host(path));
        if (c.exists) WriteBytes(path, c.text);
        EXPECT_FALSE(data.ReadXml(path.c_str()));
        EXPECT_EQ(data.m_nErrorId, c.error);
        // Compares the whole record as raw bytes, which also covers fields that no test names.
        EXPECT_EQ(std::memcmp(&before, &data.m_Setup, sizeof before), 0);
        EXPECT_FALSE(data.m_bFromFile);
        EXPECT_TRUE(data.m_strFileName.empty());
    }
}

TEST_F(DataControlXmlTest, AFailedWriteLeavesTheTargetAsItWas) {
    CDataControl data;
    FillFixedSetup(data);
    // The temporary cannot be created: a folder that does not exist.
    EXPECT_FALSE(data.WriteXml((m_dir + u"\\missing\\s.xml").c_str()));
    // The id tells the two failures apart: 815 when the temporary cannot be created, 814 when it
    // was written but could not replace the target.
    EXPECT_EQ(data.m_nErrorId, 815);

    // The copy over the target fails (a read-only target): the old file
    // stays whole and the temporary remains.
    WriteBytes(At("s.xml"), "old");
    ASSERT_TRUE(SetFileAttributesW(At("s.xml").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(data.WriteXml(At("s.xml").c_str()));
    EXPECT_EQ(data.m_nErrorId, 814);
    EXPECT_EQ(ReadWindowsFile(At("s.xml")), "old");
    EXPECT_TRUE(std::filesystem::exists(Host(At("s.xml_"))));
    EXPECT_TRUE(data.m_strFileName.empty());
}

// A FIFO picked in the file dialog is refused at once, as a folder is: read,
// it fails to open; saved over, it stays what it was.
TEST_F(DataControlXmlTest, AFifoIsRefusedAtOnce) {
    const std::u16string fifo = At("fifo.xml");
    // A fatal assertion inside a helper only returns from that helper. This wrapper ends the test
    // too, so it does not go on without the FIFO.
    ASSERT_NO_FATAL_FAILURE(qm::test::MakeFifo(Host(fifo)));
    qm::test::FifoGuard guard(Host(fifo));
    CDataControl data;
    FillFixedSetup(data);
    const SetupRecord before = data.m_Setup;
    // Opening a FIFO for reading normally waits until someone opens it for writing, so the path
    // has to be refused before a plain open.
    EXPECT_FALSE(data.ReadXml(fifo.c_str()));
    EXPECT_EQ(data.m_nErrorId, 815);
    EXPECT_EQ(std::memcmp(&before, &data.m_Setup, sizeof before), 0);
    EXPECT_FALSE(guard.Released());

    EXPECT_FALSE(data.WriteXml(fifo.c_str()));
    // The same id as for the read-only target above.
    EXPECT_EQ(data.m_nErrorId, 814);
    // Putting a regular file in its place would also have counted as a save, so the kind of the
    // file is checked and not just the return value.
    EXPECT_TRUE(std::filesystem::is_fifo(Host(fifo)));
    EXPECT_TRUE(data.m_strFileName.empty());
}

// A writer killed at any moment leaves the old file or the new one.
TEST_F(DataControlXmlTest, AKilledWriterLeavesTheOldOrTheNewFile) {
    CDataControl first;
    FillFixedSetup(first);
    SetupCopyText(first.m_Setup.nosepiece.optional[2].szName, u"Obj");
    // A copy that differs only in the system name, so the two files are both valid and can be told
    // apart.
    CDataControl second = first;
    SetupCopyText(second.m_Setup.szSystemName, u"SECOND");
    const std::u16string target = At("k.xml");
    // The second set-up is saved before the first, which leaves the first in place. The child
    // begins with the second, so its very first save already changes the file.
    ASSERT_TRUE(second.WriteXml(target.c_str()));
    const std::string secondBytes = ReadWindowsFile(target);
    ASSERT_TRUE(first.WriteXml(target.c_str()));
    const std::string firstBytes = ReadWindowsFile(target);

    // The kill lands at a different point of a save each time, so several rounds cover more of
    // them than one could.
    for (int round = 0; round < 8; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never leaves this block: it loops until it is killed or calls _exit. It must
        // not return into the test, or it would go on running the suite as a second process.
        if (child == 0) {
            close(ready[0]);
            // Signal after the first write, then keep replacing the file.
            for (long i = 0;; ++i) {
                ((i % 2) ? first : second).WriteXml(target.c_str());
                // Reports once, after a whole save, so the parent kills a child that is busy
                // replacing the file and not one still starting up. _exit skips the exit handlers
                // inherited from the parent.
                if (i == 0 && write(ready[1], "r", 1) != 1) _exit(1);
            }
        }
        // The parent must close its own writing end. Otherwise a child that died early would leave
        // the read below waiting for ever instead of returning 0 and failing the assertion.
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        // SIGKILL cannot be caught, so the child gets no chance to finish the save or tidy up.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing can still be writing when the target is
        // read, and no zombie process is left behind.
        waitpid(child, &status, 0);
        const std::string now = ReadWindowsFile(target);
        // A half-written or empty file equals neither version. The message gives the size only,
        // which is enough to tell a short file from a mixed one.
        EXPECT_TRUE(now == firstBytes || now == secondBytes) << "round " << round << ": " << now.size() << " bytes";
    }
}

}  // namespace
