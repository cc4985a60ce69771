// The set-up record: defaults, copies between set-ups, clamping to the
// device ranges and the controller-type predicates.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/base/CodePage.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupData.h"
#include "setupcontrol/core/SetupTables.h"
#include "tests/setupcontrol/core/SetupAppFixture.h"

namespace qm::test {
namespace {

// Compares the raw bytes, padding included, so it holds for a section that was copied whole and
// covers each field in it without naming one. It suits plain structs only; a type that owns memory
// would compare its pointers.
template <typename T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

using SetupDataTest = SetupAppFixture;

// Fills the record and the state with other values, calls `Reset` and checks both. The record goes
// back to its defaults, while the loaded and sent marks and the file name stay as they were.
TEST_F(SetupDataTest, ResetGivesTheDefaultsWhateverWasThere) {
    struct Case {
        int controllerType;
        const char16_t* focus;
    };
    // Only type 1 starts with focus "OFF"; the other types, the unknown type -1 included, start
    // with "FM".
    const Case cases[] = {{1, u"OFF"}, {2, u"FM"}, {3, u"FM"}, {4, u"FM"}, {5, u"FM"}, {6, u"FM"}, {7, u"FM"}, {-1, u"FM"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controllerType);
        // The type has to be in place before `Reset`, because the default focus text depends on
        // it.
        SetControllerType(c.controllerType);
        CSetupData data;
        // These three members sit beside the record, not in it. They get values a fresh object
        // would not have, so that the checks below can tell "left alone" from "reset".
        data.m_bLoaded = TRUE;
        data.m_bSent = TRUE;
        data.m_strFileName = u"a.xml";
        // Leftovers of an earlier set-up that Reset must clear.
        SetupCopyText(data.m_Setup.szSystemName, u"OLD");
        // Entry 6 is one of the two that carry no presets. Its default is plain zero and not the
        // -1 mark, so a leftover of 7.0 here shows whether such entries are cleared too.
        data.m_Setup.interlock.observation[6].cell[2].dEpi = 7.0;
        data.m_Setup.nosepiece.nObjectiveCode[3] = 241;
        data.m_Setup.composeCurrent.bManual = TRUE;
        data.Reset();

        const SetupRecord& r = data.m_Setup;
        EXPECT_EQ(data.m_bLoaded, TRUE);
        EXPECT_EQ(data.m_bSent, TRUE);
        EXPECT_EQ(data.m_strFileName, u"a.xml");
        EXPECT_EQ(Text(r.szSystemName), u"");
        EXPECT_EQ(r.nosepiece.nObjectiveCode[3], 0);
        // All three compositions get the same defaults, so one loop serves them.
        for (const SetupComposition* compose : {&r.composeCurrent, &r.composeAuto, &r.composeManual}) {
            EXPECT_EQ(compose->bManual, 0);
            EXPECT_EQ(Text(compose->szEpiLamp), u"OUTER");
            EXPECT_EQ(Text(compose->szDiaLamp), u"OUTER");
            // The four flags are added up: each is TRUE, which is 1, so the sum is 4. One flag
            // left at 0 gives 3.
            EXPECT_EQ(compose->bNosepiece + compose->bFilterCube + compose->bApertureStop + compose->bDic, 4);
            EXPECT_EQ(Text(compose->szFocus), c.focus);
        }
        EXPECT_EQ(Text(r.interlock.szIlluminationMode), u"EPI+DIA");
        for (int i = 0; i < kSetupObservationCount; ++i) {
            SCOPED_TRACE(i);
            const ObservationPresets& o = r.interlock.observation[i];
            // Entries 0 and 6 have no observation text and hold zeros. The others carry their key
            // and use -1 as the mark for "not set", so a real 0 stays distinguishable from an
            // empty preset.
            bool carries = i != 0 && i != 6;
            EXPECT_EQ(Text(o.szObservation), carries ? Text(kObservationKeys[i]) : u"");
            EXPECT_EQ(o.nNosepieceNo, carries ? -1 : 0);
            for (const PresetCell& cell : o.cell) {
                double unset = carries ? -1.0 : 0.0;
                EXPECT_EQ(cell.bSet, 0);
                EXPECT_EQ(cell.dEpi, unset);
                EXPECT_EQ(cell.dDia, unset);
                EXPECT_EQ(cell.dAperture, unset);
                EXPECT_EQ(cell.dDic, unset);
                EXPECT_EQ(cell.nND, carries ? -1 : 0);
                EXPECT_EQ(cell.nIlluminantPreset + cell.nAperturePreset + cell.nFilterPosition + cell.bDefault, 0);
            }
        }
        // The loop above compares with the same table the defaults are checked by; this literal
        // pins one entry independently of it.
        EXPECT_EQ(Text(r.interlock.observation[7].szObservation), u"OPTIONAL1");
        // The limits start with a mark instead of a number. `ClampPresets` later replaces exactly
        // this mark with the device limit.
        EXPECT_EQ(r.control.dUpperLimit, kFocusLimitNotSet);
        EXPECT_EQ(r.control.dLowerLimit, kFocusLimitNotSet);
        EXPECT_EQ(Text(r.control.szInitialMode), u"OFF");
        EXPECT_EQ(r.control.bBuzzer + r.control.bSwitch + r.control.bSwitchOnLoad + r.control.bBuzzerOnLoad, 4);
        EXPECT_EQ(r.control.bAlfMode + r.control.bCompensationPending, 0);
    }
}

// A set-up as read from a microscope: device facts differ from `Fill`.
void MarkAsRead(CSetupData& data) {
    // This flag makes the set-up count as read: `CopyTo` and `CopySections` treat a source with it
    // differently from one that came from a file.
    data.m_bLoaded = TRUE;
    SetupRecord& r = data.m_Setup;
    SetupCopyText(r.szSystemName, u"SCOPE");
    SetupCopyText(r.szFirmwareVersion, u"V2.10");
    SetupCopyText(r.composeCurrent.szEpiLamp, u"LED");
    SetupCopyText(r.composeAuto.szFocus, u"AF");
    r.composeManual.bManual = TRUE;
    SetupCopyText(r.szPassword, u"secret");
    r.lastValue[3][4].dEpi = 2.5;
    r.bEpiLampMounted = r.bDiaLampMounted = r.bNDFilterMounted = TRUE;
    SetupCopyText(r.interlock.szUnit[SetupUnitEpi], u"V");
    SetupCopyText(r.interlock.szUnit[SetupUnitDic], u"l");
    // `Reset` leaves both of these TRUE, so FALSE shows up as a difference if a copy wrongly takes
    // the value of a file set-up.
    r.control.bSwitchOnLoad = FALSE;
    r.control.bBuzzerOnLoad = FALSE;
}

// A set-up as a file brings it: every section changed.
void FillFromFile(CSetupData& data) {
    // `m_bLoaded` stays unset here, which is what makes this a file set-up and not a read one for
    // the copies.
    data.m_bFromFile = TRUE;
    data.m_strFileName = u"C:\\Users\\me\\Documents\\scope.xml";
    SetupRecord& r = data.m_Setup;
    SetupCopyText(r.szSystemName, u"FILE");
    SetupCopyText(r.szFirmwareVersion, u"V1.00");
    r.nosepiece.nObjectiveCode[0] = 12;
    r.filter.nCubeCode[2] = 243;
    r.interlock.observation[1].cell[0].bSet = TRUE;
    r.interlock.observation[1].cell[0].dEpi = 3.0;
    // `MarkAsRead` does not set this flag. A file copied over a read set-up must leave it FALSE,
    // so TRUE on the file side makes a wrong copy visible.
    r.interlock.bLampMode = TRUE;
    r.control.bSwitch = FALSE;
    r.control.dCompensation[1] = 1.5;
    r.nEpiLampType = 1;
    r.nDiaLampType = 1;
}

// Covers the one combination in which `CopyTo` merges instead of copying everything: the source
// was not read and the destination was.
TEST_F(SetupDataTest, FileSetUpCopiedOverReadOneKeepsTheMicroscopesFacts) {
    CSetupData read;
    MarkAsRead(read);
    CSetupData file;
    FillFromFile(file);
    // A snapshot to compare with after the merge. The source is read and the destination is fresh,
    // so this `CopyTo` takes the whole record.
    CSetupData before;
    read.CopyTo(before);

    file.CopyTo(read);

    const SetupRecord& r = read.m_Setup;
    const SetupRecord& f = file.m_Setup;
    const SetupRecord& b = before.m_Setup;
    // What the file describes comes over ...
    EXPECT_EQ(Text(r.szSystemName), u"FILE");
    EXPECT_EQ(Text(r.szFirmwareVersion), u"V1.00");
    EXPECT_TRUE(SameBytes(r.nosepiece, f.nosepiece));
    EXPECT_TRUE(SameBytes(r.filter, f.filter));
    // Only the observations are compared, not the whole interlock section, because the unit texts
    // and the lamp mode in the same struct do not come from the file.
    EXPECT_TRUE(SameBytes(r.interlock.observation, f.interlock.observation));
    EXPECT_EQ(r.control.bSwitch, FALSE);
    EXPECT_EQ(r.control.dCompensation[1], 1.5);
    EXPECT_EQ(r.nEpiLampType, 1);
    EXPECT_EQ(r.nDiaLampType, 1);
    // ... what belongs to the microscope stays.
    EXPECT_TRUE(SameBytes(r.composeCurrent, b.composeCurrent));
    EXPECT_TRUE(SameBytes(r.composeAuto, b.composeAuto));
    EXPECT_TRUE(SameBytes(r.composeManual, b.composeManual));
    EXPECT_EQ(Text(r.szPassword), u"secret");
    EXPECT_TRUE(SameBytes(r.lastValue, b.lastValue));
    EXPECT_EQ(r.bEpiLampMounted + r.bDiaLampMounted + r.bNDFilterMounted, 3);
    EXPECT_EQ(Text(r.interlock.szUnit[SetupUnitEpi]), u"V");
    EXPECT_EQ(Text(r.interlock.szUnit[SetupUnitDic]), u"l");
    EXPECT_EQ(r.interlock.bLampMode, FALSE) << "a file names no accessories, so no lamps";
    EXPECT_EQ(r.control.bSwitchOnLoad, FALSE);
    EXPECT_EQ(r.control.bBuzzerOnLoad, FALSE);
    // The state is the source's.
    EXPECT_EQ(read.m_bLoaded, FALSE);
    // The destination now counts as a file set-up and no longer as a read one, although it still
    // holds the microscope's facts.
    EXPECT_EQ(read.m_bFromFile, TRUE);
    EXPECT_EQ(read.m_strFileName, file.m_strFileName);
}

// The three other combinations of read and not read: each copies the record byte for byte,
// password and compositions included.
TEST_F(SetupDataTest, CopyToTakesTheWholeRecordWhenTheSourceWasReadOrTheDestinationNot) {
    struct Case {
        const char* name;
        bool sourceRead;
        bool destinationRead;
    };
    // "File onto read" is absent on purpose, since that pair merges and has its own test above.
    const Case cases[] = {{"read onto read", true, true}, {"read onto file", true, false}, {"file onto file", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSetupData source;
        FillFromFile(source);
        if (c.sourceRead) {
            // Runs after `FillFromFile` and overwrites the name and firmware but leaves
            // `m_bFromFile` TRUE, so the source carries both marks and the copy has to bring both.
            MarkAsRead(source);
        }
        source.m_bSent = TRUE;
        CSetupData destination;
        // Two facts a merge would keep at the destination. They must be overwritten here, or the
        // byte comparison fails.
        SetupCopyText(destination.m_Setup.szPassword, u"other");
        destination.m_Setup.composeAuto.bDic = FALSE;
        destination.m_bLoaded = c.destinationRead;
        source.CopyTo(destination);
        EXPECT_TRUE(SameBytes(destination.m_Setup, source.m_Setup));
        EXPECT_EQ(destination.m_bLoaded, source.m_bLoaded);
        EXPECT_EQ(destination.m_bFromFile, source.m_bFromFile);
        EXPECT_EQ(destination.m_bSent, TRUE);
        EXPECT_EQ(destination.m_strFileName, source.m_strFileName);
    }
}

// Copies with different flag sets into a fresh set-up and compares each section with the source if
// chosen, or with a snapshot taken before if not.
TEST_F(SetupDataTest, CopySectionsTakesTheSystemNameAndTheChosenSectionsOnly) {
    CSetupData source;
    FillFromFile(source);
    // The order matters: `MarkAsRead` comes last, so the name becomes "SCOPE" and the source
    // counts as read. That lets the interlock and control sections come over whole, units and
    // on-load states included.
    MarkAsRead(source);
    source.m_bSent = TRUE;
    struct Case {
        int flags;
        bool nosepiece, filter, interlock, control, lampTypes;
    };
    // 0 copies no section, and 0x1F is all five section flags together. Bits outside them, such as
    // 0x20 and 0x40, are ignored and do not disturb the filter flag beside them.
    const Case cases[] = {
        {0, false, false, false, false, false},
        {kSetupSectionNosepiece, true, false, false, false, false},
        {kSetupSectionFilter, false, true, false, false, false},
        {kSetupSectionInterlock, false, false, true, false, false},
        {kSetupSectionControl, false, false, false, true, false},
        {kSetupSectionLampType, false, false, false, false, true},
        {0x1F, true, true, true, true, true},
        {0x20 | 0x40 | kSetupSectionFilter, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CSetupData destination;
        // Neither object was read, so `CopyTo` makes an exact copy of the defaults, padding
        // included, for the byte comparisons below.
        CSetupData untouched;
        destination.CopyTo(untouched);
        source.CopySections(c.flags, destination);
        const SetupRecord& d = destination.m_Setup;
        const SetupRecord& s = source.m_Setup;
        const SetupRecord& u = untouched.m_Setup;
        // The name comes over in each case, even with flags 0.
        EXPECT_EQ(Text(d.szSystemName), u"SCOPE");
        EXPECT_TRUE(SameBytes(d.nosepiece, c.nosepiece ? s.nosepiece : u.nosepiece));
        EXPECT_TRUE(SameBytes(d.filter, c.filter ? s.filter : u.filter));
        EXPECT_TRUE(SameBytes(d.interlock, c.interlock ? s.interlock : u.interlock));
        EXPECT_TRUE(SameBytes(d.control, c.control ? s.control : u.control));
        // `FillFromFile` sets both lamp types to 1 and the default is 0, so one flag decides both
        // values.
        EXPECT_EQ(d.nEpiLampType, c.lampTypes ? 1 : 0);
        EXPECT_EQ(d.nDiaLampType, c.lampTypes ? 1 : 0);
        // Never copied by sections: device facts outside them and the state.
        EXPECT_TRUE(SameBytes(d.composeCurrent, u.composeCurrent));
        EXPECT_EQ(Text(d.szPassword), u"");
        EXPECT_EQ(Text(d.szFirmwareVersion), u"");
        // The source has all three flags TRUE, so a sum of 0 shows that none of them was copied.
        EXPECT_EQ(destination.m_bLoaded + destination.m_bFromFile + destination.m_bSent, 0);
    }
}

TEST_F(SetupDataTest, ImportedSectionsKeepTheUnitsAndSwitchStatesOfTheMicroscope) {
    // The file carries neither the unit texts nor the switch and buzzer
    // states found at the read: an import must not blank the labels or
    // make the end of the session turn switches on that were off.
    CSetupData global;
    MarkAsRead(global);
    CSetupData file;
    FillFromFile(file);
    // The source was not read, so the two sections are merged: presets and switch settings come
    // over, but units and on-load states stay with the destination.
    file.CopySections(kSetupSectionInterlock | kSetupSectionControl, global);
    EXPECT_EQ(global.m_Setup.interlock.observation[1].cell[0].dEpi, 3.0);
    // `bSwitch` is a setting the file describes, in contrast to `bSwitchOnLoad` two checks further
    // on, which records what was found at the read.
    EXPECT_EQ(global.m_Setup.control.bSwitch, FALSE);
    EXPECT_EQ(Text(global.m_Setup.interlock.szUnit[SetupUnitEpi]), u"V");
    EXPECT_EQ(Text(global.m_Setup.interlock.szUnit[SetupUnitDic]), u"l");
    EXPECT_EQ(global.m_Setup.control.bSwitchOnLoad, FALSE);
    EXPECT_EQ(global.m_Setup.control.bBuzzerOnLoad, FALSE);

    // A fresh read (the lamp change) brings its own units.
    CSetupData reread;
    MarkAsRead(reread);
    SetupCopyText(reread.m_Setup.interlock.szUnit[SetupUnitEpi], u"%");
    // The same section flag as in the import, but this source was read, so the unit text "V" gives
    // way to "%".
    reread.CopySections(kSetupSectionInterlock, global);
    EXPECT_EQ(Text(global.m_Setup.interlock.szUnit[SetupUnitEpi]), u"%");
}

// Both kinds of copy set the log's tag from the source's system name, which then stands in the
// brackets of each following line.
TEST_F(SetupDataTest, CopiesMakeTheSystemNameTheLogTag) {
    // Without `Start` the log drops its lines and there would be no file to search.
    theApp.m_Log.Start(u"QMSetup");
    CSetupData source;
    FillFromFile(source);
    CSetupData destination;
    source.CopyTo(destination);
    theApp.m_Log.Print(u"after copy \n");
    SetupCopyText(source.m_Setup.szSystemName, u"SECTIONS");
    // Flags 0 are enough: the name, and with it the tag, does not depend on the chosen sections.
    source.CopySections(0, destination);
    theApp.m_Log.Print(u"after sections \n");
    std::string log = ReadWindowsFile(theApp.m_Log.FilePath());
    EXPECT_NE(log.find("\t[FILE]\tafter copy \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\t[SECTIONS]\tafter sections \r\n"), std::string::npos) << log;
}

// One value for a preset field and what `ClampPresets` must leave there when the cell is set.
struct ClampCase {
    const char* name;
    double value;
    double expected;
};

// Runs each quantity through values below, inside and above its range, in several observation
// entries, with an unset neighbour as the control.
TEST_F(SetupDataTest, ClampPresetsHoldsSetCellsWithinTheDeviceRanges) {
    CInfoData& info = theApp.m_InfoData;
    // Each range is lower limit, upper limit and value per unit, in whole numbers. The limits in
    // preset units are the quotients: 10 / 10 = 1.0 and 120 / 10 = 12.0.
    info.m_rangeEpi = {10, 120, 10};       // 1.0 to 12.0
    info.m_rangeAperture = {2, 40, 10};    // 0.2 to 4.0
    info.m_rangeDia = {0, 1000, 100};      // 0 to 10.00
    info.m_rangeDic = {-2500, 2500, 1000}; // -2.5 to 2.5
    // In a set cell the mark -1.0 is an ordinary value that lies too low, so it becomes 1.0.
    // Values exactly on an edge stay.
    const ClampCase epi[] = {{"below", 0.5, 1.0}, {"unset mark", -1.0, 1.0}, {"inside", 5.5, 5.5},
                             {"lower edge", 1.0, 1.0}, {"upper edge", 12.0, 12.0}, {"above", 12.5, 12.0}};
    const ClampCase aperture[] = {{"below", 0.1, 0.2}, {"inside", 3.3, 3.3}, {"above", 9.0, 4.0}};
    const ClampCase dia[] = {{"below", -1.0, 0.0}, {"inside", 9.99, 9.99}, {"above", 10.5, 10.0}};
    const ClampCase dic[] = {{"below", -3.0, -2.5}, {"inside", -1.25, -1.25}, {"above", 2.6, 2.5}};
    struct Quantity {
        const char* name;
        const ClampCase* cases;
        int count;
        // A pointer to the member lets one loop write and check whichever of the four fields the
        // row names.
        double PresetCell::*field;
    };
    const Quantity quantities[] = {{"epi", epi, 6, &PresetCell::dEpi},
                                   {"aperture", aperture, 3, &PresetCell::dAperture},
                                   {"dia", dia, 3, &PresetCell::dDia},
                                   {"dic", dic, 3, &PresetCell::dDic}};
    for (const Quantity& q : quantities) {
        for (int k = 0; k < q.count; ++k) {
            const ClampCase& c = q.cases[k];
            SCOPED_TRACE(std::string(q.name) + " " + c.name);
            CSetupData data;
            // Every entry is clamped, the ones without presets too.
            for (int i : {0, 3, 6, 12}) {
                // `k % 7` uses another of the seven cells for each case, so the clamping is not
                // only tried on the first.
                PresetCell& cell = data.m_Setup.interlock.observation[i].cell[k % 7];
                cell.bSet = TRUE;
                cell.*q.field = c.value;
            }
            // The next cell holds the same value with `bSet` still unset. It must come out
            // unchanged, however far outside the range the value is.
            PresetCell& unset = data.m_Setup.interlock.observation[3].cell[(k + 1) % 7];
            unset.*q.field = c.value;
            data.ClampPresets();
            for (int i : {0, 3, 6, 12}) {
                // A clamped value comes from a division, so it is compared with a small tolerance;
                // the untouched neighbour below is compared exactly.
                EXPECT_DOUBLE_EQ(data.m_Setup.interlock.observation[i].cell[k % 7].*q.field, c.expected) << i;
            }
            EXPECT_EQ(unset.*q.field, c.value);
        }
    }
}

// A cell that is switched on may still hold the -1 mark as its ND position; `ClampPresets` turns
// that into 0 and leaves positive positions alone.
TEST_F(SetupDataTest, ClampPresetsSetsNegativeNDPositionsOfSetCellsToZero) {
    theApp.m_InfoData.m_rangeEpi = {10, 120, 10};
    CSetupData data;
    // `nND` is not assigned here: the -1 comes from the defaults of a new `CSetupData`.
    PresetCell& set = data.m_Setup.interlock.observation[4].cell[0];
    set.bSet = TRUE;
    PresetCell& kept = data.m_Setup.interlock.observation[4].cell[1];
    kept.bSet = TRUE;
    kept.nND = 25;
    data.ClampPresets();
    EXPECT_EQ(set.nND, 0);
    EXPECT_EQ(kept.nND, 25);
    // A cell not set keeps its marks, even outside the ranges.
    const PresetCell& unset = data.m_Setup.interlock.observation[4].cell[2];
    EXPECT_EQ(unset.nND, -1);
    EXPECT_EQ(unset.dEpi, -1.0);
}

TEST_F(SetupDataTest, ClampPresetsLeavesValuesAloneWhenTheBlockHasNoRanges) {
    // Before a load (and for an autofocus controller) the ranges are zero:
    // nothing to clamp to, and no division by a zero value per unit.
    CSetupData data;
    PresetCell& cell = data.m_Setup.interlock.observation[1].cell[0];
    cell.bSet = TRUE;
    // If the zero ranges were taken as real limits, this would become 0, and so would the -0.5
    // below.
    cell.dEpi = 7.5;
    cell.dDic = -0.5;
    data.ClampPresets();
    EXPECT_EQ(cell.dEpi, 7.5);
    EXPECT_EQ(cell.dDic, -0.5);
    // The focus limits come from the same device data. With none there, the mark has to stay, so
    // that a later call can still fill it.
    EXPECT_EQ(data.m_Setup.control.dUpperLimit, kFocusLimitNotSet);
    EXPECT_EQ(data.m_Setup.control.dLowerLimit, kFocusLimitNotSet);
}

// The focus limits are filled in, not clamped: the device value replaces the mark, and any other
// number stays.
TEST_F(SetupDataTest, ClampPresetsFillsOnlyTheFocusLimitsThatAreNotSet) {
    CInfoData& info = theApp.m_InfoData;
    info.m_nFocusUpper = 1050000;
    info.m_nFocusLower = -20000;
    // The device limits are divided by this: 1050000 / 100 = 10500.0 and -20000 / 100 = -200.0.
    info.m_nFocusValuePerUnit = 100;
    struct Case {
        double upper, lower, expectedUpper, expectedLower;
    };
    // Each limit is decided by itself, so one may be filled while the other is kept. The last row
    // lies far outside the device range and still stays.
    const Case cases[] = {{kFocusLimitNotSet, kFocusLimitNotSet, 10500.0, -200.0},
                          {250.0, kFocusLimitNotSet, 250.0, -200.0},
                          {kFocusLimitNotSet, 0.0, 10500.0, 0.0},
                          {99999999.0, -99999999.0, 99999999.0, -99999999.0}};
    for (const Case& c : cases) {
        CSetupData data;
        data.m_Setup.control.dUpperLimit = c.upper;
        data.m_Setup.control.dLowerLimit = c.lower;
        data.ClampPresets();
        EXPECT_EQ(data.m_Setup.control.dUpperLimit, c.expectedUpper);
        EXPECT_EQ(data.m_Setup.control.dLowerLimit, c.expectedLower);
    }
}

// A user objective is dropped when its own code is missing or one of its three values is below the
// minimum. Dropping sets both codes to 0.
TEST_F(SetupDataTest, ClampPresetsDropsUserObjectivesTheControllerWouldRefuse) {
    // Five positions mean indexes 0 to 4 are checked; the row with index 5 keeps its code although
    // its data is all zero.
    theApp.m_InfoData.m_nNosepieceNum = 5;
    struct Case {
        const char* name;
        int position;  // 0-based
        int code;
        int optionalCode;
        double magnification, workingDistance, numericalAperture;
        bool cleared;
    };
    // The minimums are 0.5, 0.01 and 0.001 and count as accepted; each rejected row goes just
    // below one of them. Code 240 is a catalogue objective and needs no data of its own, while the
    // codes from 241 here do.
    const Case cases[] = {
        {"complete", 0, 241, 241, 10.0, 1.0, 0.25, false},
        {"smallest accepted values", 1, 242, 242, 0.5, 0.01, 0.001, false},
        {"magnification 0.49", 2, 243, 243, 0.49, 1.0, 0.25, true},
        {"working distance below 0.01", 3, 244, 244, 10.0, 0.009, 0.25, true},
        {"aperture below 0.001", 4, 245, 245, 10.0, 1.0, 0.0009, true},
        {"no user code", 0, 249, 0, 10.0, 1.0, 0.25, true},
        {"catalogue objective", 1, 240, 0, 0.0, 0.0, 0.0, false},
        {"beyond the nosepiece", 5, 246, 0, 0.0, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSetupData data;
        // A reference into the record, so the checks after `ClampPresets` see its changes.
        SetupNosepiece& n = data.m_Setup.nosepiece;
        n.nObjectiveCode[c.position] = c.code;
        n.optional[c.position].nCode = c.optionalCode;
        n.optional[c.position].dMagnification = c.magnification;
        n.optional[c.position].dWorkingDistance = c.workingDistance;
        n.optional[c.position].dNumericalAperture = c.numericalAperture;
        data.ClampPresets();
        EXPECT_EQ(n.nObjectiveCode[c.position], c.cleared ? 0 : c.code);
        EXPECT_EQ(n.optional[c.position].nCode, c.cleared ? 0 : c.optionalCode);
        // The data itself stays for the pages to show.
        EXPECT_EQ(n.optional[c.position].dMagnification, c.magnification);
    }
}

// Walks the three predicates over the controller types, with firmware versions on both sides of
// each threshold.
TEST_F(SetupDataTest, ControllerTypePredicatesFollowTypeAndFirmware) {
    struct Case {
        int type;
        const char16_t* version;
        BOOL qmnSeries, nosepieceControl, lampSelectable;
    };
    // Nosepiece control holds for types 1 to 4, and for 5 and 6 from V2.10; the lamp can be chosen
    // for type 2, and for type 4 from V2.20. "V2.1" counts as older than "V2.10", and an empty
    // version as older than any threshold.
    const Case cases[] = {
        {1, u"", FALSE, TRUE, FALSE},       {2, u"V1.00", FALSE, TRUE, TRUE},
        {3, u"", FALSE, TRUE, FALSE},       {4, u"V2.19", TRUE, TRUE, FALSE},
        {4, u"V2.20", TRUE, TRUE, TRUE},    {4, u"V3.00", TRUE, TRUE, TRUE},
        {5, u"V2.09", TRUE, FALSE, FALSE},  {5, u"V2.10", TRUE, TRUE, FALSE},
        {5, u"V2.1", TRUE, FALSE, FALSE},   {6, u"V2.11", TRUE, TRUE, FALSE},
        {6, u"", TRUE, FALSE, FALSE},       {7, u"V9.99", TRUE, FALSE, FALSE},
        {-1, u"V9.99", FALSE, FALSE, FALSE}, {8, u"V9.99", FALSE, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + qm::ToUtf8(c.version));
        SetControllerType(c.type);
        // The predicates read the version from the application's own set-up, not from a local one,
        // so both type and version must be set there before the calls.
        SetupCopyText(theApp.m_SetupData.m_Setup.szFirmwareVersion, c.version);
        EXPECT_EQ(theApp.IsQMNSeries(), c.qmnSeries);
        EXPECT_EQ(theApp.IsNosepieceControl(), c.nosepieceControl);
        EXPECT_EQ(theApp.IsLampSelectable(), c.lampSelectable);
    }
}

TEST_F(SetupDataTest, IsNosepieceControlLogsTypeAndVersion) {
    theApp.m_Log.Start(u"QMSetup");
    SetControllerType(5);
    SetupCopyText(theApp.m_SetupData.m_Setup.szFirmwareVersion, u"V2.10");
    // Called only for the line it logs; the result is covered by the test above.
    theApp.IsNosepieceControl();
    EXPECT_NE(ReadWindowsFile(theApp.m_Log.FilePath()).find("\t++++ IsNosepieceControl=5 [V2.10]\r\n"),
              std::string::npos);
}

TEST(SetupRecordTest, TextsAreCutToTheirFields) {
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    };
    // A field of 16 holds 15 characters and the terminator, so the sixteenth letter is cut. The
    // emoji takes two units: after 14 letters only its first half would fit, so it is left out
    // entirely. A null text gives an empty field.
    const Case cases[] = {
        {u"", u""},
        {u"ABCDEFGHIJKLMNO", u"ABCDEFGHIJKLMNO"},
        {u"ABCDEFGHIJKLMNOP", u"ABCDEFGHIJKLMNO"},
        {u"ABCDEFGHIJKLMN\U0001F600", u"ABCDEFGHIJKLMN"},  // no half character
        {nullptr, u""},
    };
    for (const Case& c : cases) {
        WCHAR field[16];
        // Filled with 'x' so that a missing terminator or leftover text would show in the result.
        std::fill(std::begin(field), std::end(field), u'x');
        SetupCopyText(field, c.text);
        EXPECT_EQ(Text(field), c.expected);
    }
}

// The word tables and value tables run in parallel: the index found in one selects the entry of
// the other, as with "---,DIA" at index 4 and its value 5.
TEST(SetupRecordTest, TablesFindTheirTexts) {
    EXPECT_EQ(SetupTableIndexOf(kObservationKeys, u"OPTIONAL1"), 7);
    EXPECT_EQ(SetupTableIndexOf(kObservationKeys, u"FL2"), 5);
    EXPECT_EQ(SetupTableIndexOf(kLampWords, u"---,DIA"), 4);
    EXPECT_EQ(kLampPresetValues[SetupTableIndexOf(kLampWords, u"---,DIA")], 5);
    EXPECT_EQ(kOptionalObservationValues[SetupTableIndexOf(kOptionalObservationWords, u"DIC")], 5);
    // A text that is not a whole entry gives -1, as does null. A caller has to test for that
    // before using the result as an index.
    EXPECT_EQ(SetupTableIndexOf(kLampWords, u"EPI,"), -1);
    EXPECT_EQ(SetupTableIndexOf(kLampWords, nullptr), -1);
}

}  // namespace
}  // namespace qm::test
