/*
 * Holds a table of cases that each pair a change to a set-up record with a check of the record
 * that comes back, plus data on where the change is expected to survive. A test takes a record it
 * has read, can first mount the accessories on it, applies the change, sends it, reads again and
 * gives the sent and the read record to the check. Several changes and checks look at the global
 * application object for the controller type and its catalogues, so these must be filled in before
 * a case runs. Mounting comes before the change, because some changes overwrite what mounting set.
 */
#pragma once
// The changes a set-up goes through on its way to the microscope and back:
// each changes the record read from the controller, and checks the record
// read again after the send. Shared by the exchange against the scripted
// SDK and the exchange through the SDK itself (emulated controllers and the
// simulator).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "SDK/core/OrvekQmInterfaces.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupRecord.h"
#include "tests/setupcontrol/core/SetupAppFixture.h"

namespace qm::test {

// Preset numbers of type 4's interlock cells. Dark field's cube is its own
// (position 2); only a user observation chooses one.
struct PresetNumbers {
    // Zero-based index into the interlock's observations; the cell below is a zero-based index
    // within that observation.
    int observation;
    int cell;
    int illuminant;
    int aperture;
    int filter;
};
// The two rows together tell the three numbers apart. The first has illuminant 4 against aperture
// 2, the second aperture 1 against filter 3, so a read that swaps two of the fields fails in at
// least one row.
inline constexpr PresetNumbers kPresetNumbers[] = {{2, 4, 4, 2, 2}, {7, 1, 1, 1, 3}};

// The cases fill this by position, so the order of the fields matters: a new field belongs at the
// end, with a default, or the existing initialisers shift.
struct RoundTripCase {
    const char* name;
    // The controller types that keep the change.
    std::vector<EnumController> types;
    // Edits the record in place. It runs when a test calls it, not when the table is built, so it
    // sees the controller type and catalogues of that moment.
    std::function<void(SetupRecord&)> change;
    // The sent record is needed where the expected value depends on the controller's catalogue;
    // the other checks compare with the literals their change wrote.
    std::function<void(const SetupRecord& sent, const SetupRecord& read)> check;
    // Why the simulator does not keep the change; null when it does.
    const char* simulatorKeepsNot = nullptr;
    // Whether the scripted SDK keeps it (it keeps no controller text command).
    bool scripted = true;
    // Why a read through the SDK does not give it back yet; null when it does.
    const char* sdkGap = nullptr;
    // Whether the controller's firmware, known after a read, has the setting;
    // null when every firmware has it.
    BOOL (*firmwareHas)() = nullptr;
    // The types the simulator does not keep it for; empty: all of them.
    std::vector<EnumController> simulatorKeepsNotFor = {};
};

// A case without a reason text is kept for any type. With a reason and no type list it is lost for
// any type, as with the user objective; with a list it is lost just for those listed, so the lamp
// types give true for QM720WKR_Controller and false for X_Controller. The case's own list of types
// is not consulted, so the caller has to check that separately.
inline bool SimulatorKeepsNot(const RoundTripCase& c, int type) {
    return c.simulatorKeepsNot && (c.simulatorKeepsNotFor.empty() ||
                                   std::find(c.simulatorKeepsNotFor.begin(), c.simulatorKeepsNotFor.end(), type) !=
                                       c.simulatorKeepsNotFor.end());
}

// The name of the last entry of a catalogue, empty when it has none.
template <std::size_t N>
const WCHAR* LastName(const CatalogueName (&names)[N], int count) {
    // The count comes from the controller's data and not from the array, so it is checked against
    // the array size: with 3 names the result is entry 2, while 0 or a count above N gives the
    // empty name instead of a read out of bounds.
    return count > 0 && count <= static_cast<int>(N) ? names[count - 1].szName : u"";
}

// Every accessory mounted and set by hand, so that every section goes out.
inline void MountEverything(SetupRecord& r) {
    // The composition case leans on these flags: its change touches neither nosepiece, filter cube
    // nor DIC, yet its check expects the first two mounted, and DIC as well on controllers that
    // have the setting.
    SetupComposition& current = r.composeCurrent;
    current.bManual = 1;
    SetupCopyText(current.szEpiLamp, u"INNER");
    SetupCopyText(current.szDiaLamp, u"INNER");
    current.bNosepiece = current.bFilterCube = current.bApertureStop = current.bDic = 1;
    // Controller type 4 has no focus interlock (the SDK refuses it there), so
    // its composition never holds a focus: its read gives "OFF".
    SetupCopyText(current.szFocus, theApp.m_InfoData.m_nControllerType == QM720WKR_Controller ? u"OFF" : u"FM");
}

// Both indexes are zero-based and unchecked, so the caller must stay within the arrays. The five
// values differ from one another, so a read that mixes up two fields shows, and the negative DIC
// value shows a lost sign. The fractions are halves, which a double holds exactly.
inline void SetCell(SetupRecord& r, int observation, int position) {
    PresetCell& c = r.interlock.observation[observation].cell[position];
    c.bSet = 1;
    c.dEpi = 7.5;
    c.nND = 3;
    c.dAperture = 2.5;
    c.dDia = 3.5;
    c.dDic = -0.5;
}

// The table is built on the first call and lives until the process ends, so references to its
// cases stay valid. Its lambdas capture nothing and look up the controller when they run, which
// lets one table serve each controller type in turn.
inline const std::vector<RoundTripCase>& RoundTripCases() {
    using enum EnumController;
    // After the check come, in order, the simulator's reason, the scripted flag, the SDK gap, the
    // firmware test and the simulator's type list. A case that needs a later one must spell out
    // those before it, which is why some pass true and nullptr.
    static const std::vector<RoundTripCase> cases = {
        {"system name", {QM_Controller, X_Controller, QM720WKR_Controller},
         [](SetupRecord& r) { SetupCopyText(r.szSystemName, u"BENCH 7"); },
         [](const SetupRecord& s, const SetupRecord& r) { EXPECT_EQ(Text(r.szSystemName), Text(s.szSystemName)); }},
        {"password", {QM_Controller, X_Controller, QM720WKR_Controller},
         [](SetupRecord& r) { SetupCopyText(r.szPassword, u"pw 2"); },
         [](const SetupRecord&, const SetupRecord& r) { EXPECT_EQ(Text(r.szPassword), u"pw 2"); }},
        {"objective", {QM_Controller, X_Controller, QM720WKR_Controller, QM860PH_Controller, QMHRBSN_Controller,
          QMOTYK_Controller},
         [](SetupRecord& r) { r.nosepiece.nObjectiveCode[1] = 17; },
         [](const SetupRecord&, const SetupRecord& r) { EXPECT_EQ(r.nosepiece.nObjectiveCode[1], 17); }},
        {"magnification of the autofocus controller", {AF_Controller},
         [](SetupRecord& r) { r.nosepiece.optional[2].dMagnification = 50; },
         [](const SetupRecord&, const SetupRecord& r) { EXPECT_EQ(r.nosepiece.optional[2].dMagnification, 50); }},
        {"user objective", {QM_Controller, X_Controller, QM720WKR_Controller, QM860PH_Controller, QMHRBSN_Controller,
          QMOTYK_Controller},
         [](SetupRecord& r) {
             // Named by the last model, type and DIC of the controller's catalogue.
             const CInfoData& info = theApp.m_InfoData;
             // The entry and the nosepiece position set further down share index 2.
             OptionalObjective& o = r.nosepiece.optional[2];
             o.nCode = 243;
             SetupCopyText(o.szName, u"MY OBJECTIVE");
             // Series, type and DIC are names from the controller's own catalogue rather than
             // fixed texts, so the same case suits controllers with different catalogues.
             SetupCopyText(o.szSeries, LastName(info.m_ObjectiveModel, info.m_nObjectiveModelNum));
             SetupCopyText(o.szType, LastName(info.m_ObjectiveType, info.m_nObjectiveTypeNum));
             o.dMagnification = 63;
             o.dWorkingDistance = 0.12;
             o.dNumericalAperture = 1.4;
             SetupCopyText(o.szDic, LastName(info.m_ObjectiveDic, info.m_nObjectiveDicNum));
             // The position refers to the user objective by the same code as the entry, 243. Both
             // are needed: a read drops a user code from its position when the catalogue has no
             // such objective.
             r.nosepiece.nObjectiveCode[2] = 243;
         },
         [](const SetupRecord& s, const SetupRecord& r) {
             const OptionalObjective& o = r.nosepiece.optional[2];
             EXPECT_EQ(r.nosepiece.nObjectiveCode[2], 243);
             EXPECT_EQ(o.nCode, 243);
             EXPECT_EQ(Text(o.szName), u"MY OBJECTIVE");
             // Compared with what was sent, since the name depends on the catalogue; the
             // objective's own name above is a fixed text.
             EXPECT_EQ(Text(o.szSeries), Text(s.nosepiece.optional[2].szSeries));
             EXPECT_EQ(Text(o.szType), Text(s.nosepiece.optional[2].szType));
             EXPECT_EQ(o.dMagnification, 63);
             // An exact comparison: 0.12 and 1.4 have no exact binary form, so the value must come
             // back as the very double the literal gives, without rounding on the way.
             EXPECT_EQ(o.dWorkingDistance, 0.12);
             EXPECT_EQ(o.dNumericalAperture, 1.4);
             EXPECT_EQ(Text(o.szDic), Text(s.nosepiece.optional[2].szDic));
             // With an empty model catalogue the sent and the read series would both be empty and
             // the comparison above would pass without proving anything; this line makes such a
             // run fail.
             EXPECT_NE(Text(o.szSeries), u"");
         },
         "the simulator has no objective model table: the catalogue keeps no user objective, so the read "
         "drops the position's user code"},
        {"safety lock", {QM_Controller, X_Controller, QM720WKR_Controller, QM860PH_Controller, QMHRBSN_Controller},
         [](SetupRecord& r) { r.nosepiece.bSafetyLock = 1; },
         [](const SetupRecord&, const SetupRecord& r) { EXPECT_EQ(r.nosepiece.bSafetyLock, 1); },
         "on the simulator the SDK of types 5 and 6 reads no nosepiece lock", true, nullptr,
         [] { return theApp.IsNosepieceControl(); }, {QM860PH_Controller, QMHRBSN_Controller}},
        {"filter cube", {QM_Controller, X_Controller, QM720WKR_Controller},
         [](SetupRecord& r) {
             // Two kinds of cube are covered: position 2 holds a user code that needs the entry on
             // the next line, position 3 a code that gets no entry here.
             r.filter.nCubeCode[2] = 243;
             // The three numbers are excitation, dichroic and barrier, in that order, as the check
             // reads them.
             r.filter.optional[2] = {243, u"MY CUBE", 241, 242, 243};
             r.filter.nCubeCode[3] = 12;
             SetupCopyText(r.filter.szExciter[0], u"MY EX");
             SetupCopyText(r.filter.szBarrier[8], u"MY BA");
         },
         [](const SetupRecord&, const SetupRecord& r) {
             EXPECT_EQ(r.filter.nCubeCode[2], 243);
             EXPECT_EQ(r.filter.nCubeCode[3], 12);
             const FilterBlockEntry& b = r.filter.optional[2];
             EXPECT_EQ(b.nCode, 243);
             EXPECT_EQ(Text(b.szName), u"MY CUBE");
             // Folds the three filter numbers into one comparison: 241, 242 and 243 give 2410000 +
             // 24200 + 43 = 2434243. The barrier enters by its last two digits, so 43 and 243
             // count as the same here.
             EXPECT_EQ(b.nExcitation * 10000 + b.nDichroic * 100 + b.nBarrier % 100, 241 * 10000 + 242 * 100 + 43);
             EXPECT_EQ(Text(r.filter.szExciter[0]), u"MY EX");
             EXPECT_EQ(Text(r.filter.szBarrier[8]), u"MY BA");
             // The change names no dichroic, so this entry must still read as the row of dashes.
             EXPECT_EQ(Text(r.filter.szDichroic[4]), u"----------");
         }},
        {"lamp values of a preset", {QM_Controller, X_Controller},
         [](SetupRecord& r) { SetCell(r, 3, 1); },  // DIC, position 2
         [](const SetupRecord&, const SetupRecord& r) {
             // The same indexes as in the change. The cell's ND value is left to the fibre
             // illuminator case, which checks nothing else.
             const PresetCell& c = r.interlock.observation[3].cell[1];
             EXPECT_DOUBLE_EQ(c.dEpi, 7.5);
             EXPECT_DOUBLE_EQ(c.dAperture, 2.5);
             EXPECT_DOUBLE_EQ(c.dDia, 3.5);
             EXPECT_DOUBLE_EQ(c.dDic, -0.5);
         },
         "the simulator answers preset reads with what the SDK prefilled and keeps no preset"},
        {"preset of a fibre illuminator", {X_Controller},
         [](SetupRecord& r) {
             // Replaces the INNER lamp that mounting sets, so this change has to run after it.
             SetupCopyText(r.composeCurrent.szEpiLamp, u"FIBER");
             SetCell(r, 1, 0);
         },
         [](const SetupRecord&, const SetupRecord& r) { EXPECT_EQ(r.interlock.observation[1].cell[0].nND, 3); },
         "the simulator answers preset reads with what the SDK prefilled and keeps no preset"},
        {"user observation", {QM_Controller, X_Controller},
         [](SetupRecord& r) {
             // These are settings of the observation itself, not of its cells. The interlock goes
             // to 0 and the objective lock to 1, so a read that swaps the two flags fails.
             ObservationPresets& o = r.interlock.observation[8];
             SetupCopyText(o.szOptional, u"FL1");
             SetupCopyText(o.szLamp, u"EPI,---");
             o.bInterlock = 0;
             o.bObjectiveLock = 1;
             o.nNosepieceNo = 3;
         },
         [](const SetupRecord&, const SetupRecord& r) {
             const ObservationPresets& o = r.interlock.observation[8];
             EXPECT_EQ(Text(o.szOptional), u"FL1");
             EXPECT_EQ(Text(o.szLamp), u"EPI,---");
             EXPECT_EQ(o.bInterlock, 0);
             EXPECT_EQ(o.bObjectiveLock, 1);
             EXPECT_EQ(o.nNosepieceNo, 3);
         },
         "the simulator answers preset reads with what the SDK prefilled and keeps no preset"},
        {"interlock and lamp mode", {QM_Controller, X_Controller},
         [](SetupRecord& r) {
             r.interlock.bOptionalControl = 1;
             SetupCopyText(r.interlock.szIlluminationMode, u"DIA");
         },
         [](const SetupRecord&, const SetupRecord& r) {
             EXPECT_EQ(r.interlock.bOptionalControl, 1);
             EXPECT_EQ(Text(r.interlock.szIlluminationMode), u"DIA");
         }},
        {"preset numbers", {QM720WKR_Controller},
         [](SetupRecord& r) {
             // Numbers of its own: the controller's default mark, if the read found one, goes.
             for (const PresetNumbers& n : kPresetNumbers) {
                 PresetCell& c = r.interlock.observation[n.observation].cell[n.cell];
                 c.bSet = 1;
                 c.bDefault = 0;
                 c.nIlluminantPreset = n.illuminant;
                 c.nAperturePreset = n.aperture;
                 c.nFilterPosition = n.filter;
             }
             // The default mark moves to a cell outside the preset number table. The check can
             // then tell a mark that arrived here from one that stayed on a cell where the loop
             // cleared it.
             r.interlock.observation[1].cell[0].bSet = 1;
             r.interlock.observation[1].cell[0].bDefault = 1;
         },
         [](const SetupRecord&, const SetupRecord& r) {
             for (const PresetNumbers& n : kPresetNumbers) {
                 const PresetCell& c = r.interlock.observation[n.observation].cell[n.cell];
                 // The observation number in the message tells which row of the table failed, as
                 // the loop gives both rows the same line.
                 EXPECT_EQ(c.nIlluminantPreset, n.illuminant) << n.observation;
                 EXPECT_EQ(c.nAperturePreset, n.aperture) << n.observation;
                 EXPECT_EQ(c.nFilterPosition, n.filter) << n.observation;
                 EXPECT_EQ(c.bDefault, 0) << n.observation;
             }
             EXPECT_EQ(r.interlock.observation[1].cell[0].bDefault, 1);
         },
         "the simulator answers preset reads with what the SDK prefilled and keeps no preset"},
        // Type 4 sends no focus limits: its composition holds no focus.
        {"focus limits", {X_Controller},
         [](SetupRecord& r) {
             // Both limits have fractions that a double holds exactly, and the lower one is
             // negative, so a read that drops the decimals or the sign fails.
             r.control.dUpperLimit = 5000.5;
             r.control.dLowerLimit = -150.25;
         },
         [](const SetupRecord&, const SetupRecord& r) {
             EXPECT_DOUBLE_EQ(r.control.dUpperLimit, 5000.5);
             EXPECT_DOUBLE_EQ(r.control.dLowerLimit, -150.25);
         }},
        {"focus interlock", {X_Controller},
         [](SetupRecord& r) { r.control.bAlfMode = 1; },
         [](const SetupRecord&, const SetupRecord& r) { EXPECT_EQ(r.control.bAlfMode, 1); }},
        {"initial observation", {QM_Controller, X_Controller, QM720WKR_Controller},
         [](SetupRecord& r) { SetupCopyText(r.control.szInitialMode, u"DIC"); },
         [](const SetupRecord&, const SetupRecord& r) { EXPECT_EQ(Text(r.control.szInitialMode), u"DIC"); }},
        {"switch and buzzer", {QM_Controller, X_Controller, AF_Controller, QM720WKR_Controller},
         [](SetupRecord& r) {
             r.control.bSwitch = 0;
             r.control.bBuzzer = 0;
         },
         [](const SetupRecord&, const SetupRecord& r) {
             EXPECT_EQ(r.control.bSwitch, 0);
             EXPECT_EQ(r.control.bBuzzer, 0);
             // The change does not touch the two on-load values; the read is expected to fill them
             // with the same state as the current switch and buzzer.
             EXPECT_EQ(r.control.bSwitchOnLoad, 0);
             EXPECT_EQ(r.control.bBuzzerOnLoad, 0);
         }},
        {"lamp types", {X_Controller, QM720WKR_Controller},
         [](SetupRecord& r) { r.nEpiLampType = 1; },
         [](const SetupRecord&, const SetupRecord& r) {
             EXPECT_EQ(r.nEpiLampType, 1);
             // The change leaves this lamp type alone, so the record must already hold 0 before
             // the send; the check shows that setting the other lamp did not alter it.
             EXPECT_EQ(r.nDiaLampType, 0);
         },
         "the simulator answers the lamp kinds from its composition (type 2's SDK keeps them itself)", true, nullptr,
         [] { return theApp.IsLampSelectable(); }, {QM720WKR_Controller}},
        {"composition", {QM_Controller, X_Controller, QM720WKR_Controller},
         [](SetupRecord& r) {
             SetupComposition& c = r.composeCurrent;
             SetupCopyText(c.szEpiLamp, u"EXFO");
             SetupCopyText(c.szDiaLamp, u"OUTER");
             c.bApertureStop = 0;
             // On type 4 the focus keeps the OFF that mounting gave it.
             if (theApp.m_InfoData.m_nControllerType != QM720WKR_Controller) SetupCopyText(c.szFocus, u"AF");
         },
         [](const SetupRecord&, const SetupRecord& r) {
             // The change writes the current composition, but the result is looked for in the
             // manual one of the record read back.
             const SetupComposition& m = r.composeManual;
             EXPECT_EQ(Text(m.szEpiLamp), u"EXFO");
             EXPECT_EQ(Text(m.szDiaLamp), u"OUTER");
             // Each flag is 0 or 1, so a sum of 2 means that both are mounted.
             EXPECT_EQ(m.bNosepiece + m.bFilterCube, 2);
             EXPECT_EQ(m.bApertureStop, 0);
             // The controller without a focus or DIC setting reads both as absent.
             const bool settings = theApp.m_InfoData.m_nControllerType != QM720WKR_Controller;
             // On type 4 the expected value is 0 even though mounting set the flag to 1 in the
             // sent record.
             EXPECT_EQ(m.bDic, settings ? 1 : 0);
             EXPECT_EQ(Text(m.szFocus), settings ? u"AF" : u"OFF");
         },
         "the simulator answers the composition reads from its accessory string and keeps no setting",
         false},
    };
    return cases;
}

}  // namespace qm::test
