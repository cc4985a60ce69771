// The Interlock page driven as a person would, on emulated controllers and
// on the SDK's simulator: what opening it sends, the cassette and nosepiece
// moves of observations and tabs, lamp combinations, the value boxes and
// sliders with their read-back, the controller's defaults and what the page
// stores when it is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Format.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/wizard/DlgSetupInterlock.h"
#include "setupcontrol/wizard/InterlockPageIds.h"
#include "tests/setupcontrol/wizard/InterlockSession.h"
#include "tests/setupcontrol/wizard/WizardFixture.h"
#include "tests/setupcontrol/wizard/WizardSession.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

// ---- opening, observations, positions, lamp combinations ----

class InterlockTypeTest : public SetupAppFixture, public testing::WithParamInterface<int> {};

TEST_P(InterlockTypeTest, OpeningSendsTheFirstObservationsCellAtTheNosepiecePosition) {
    const int type = GetParam();
    InChildProcess([type] {
        InterlockSession s(type, type == 1 ? kHalogen : kFibre);
        s.Open(true, [&s, type] {
            // The ND checks below hold for the fibre only, so the record must name that lamp
            // before the page opens.
            if (type == 2) SetupCopyText(Record().composeCurrent.szEpiLamp, u"FIBER");
            CComPtr<INosepiece> nosepiece;
            ASSERT_EQ(s.root->get_Nosepiece(&nosepiece), S_OK);
            // The nosepiece counts from 1 while the page, its tabs and the record's cells count
            // from 0. Position 3 here is therefore cell[2], m_nPosition 2 and tab 2 below.
            ASSERT_EQ(nosepiece->put__Value(3), S_OK);
            // What the page must send: a cell of BF at position 3 unlike the lamps' state.
            PresetCell& cell = Record().interlock.observation[1].cell[2];
            cell.dEpi = 7.5;
            cell.dDia = 6.2;
            cell.nND = 25;
            cell.dAperture = 3.3;
        });
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
        EXPECT_EQ(s.P().m_nObservation, 1);
        EXPECT_EQ(s.P().m_nPosition, 2);
        EXPECT_EQ(UiDriver::Selection(s.On(IDC_IL_TAB)), 2);
        EXPECT_EQ(UiDriver::Items(s.On(IDC_IL_TAB)).size(), 5u);
        EXPECT_EQ(s.Nosepiece(), 3) << "no move";
        const auto lamps = s.Lamps();
        // Type 1 is checked by its lamp voltage and type 2 by its ND transmission. The DIA lamp
        // and the aperture are expected alike on both, so they stay outside the branch.
        if (type == 1) {
            EXPECT_EQ(lamps.EpiTenths(), 75);
            EXPECT_EQ(s.TextOf(IDC_IL_EPI), u"7.5");
        } else {
            EXPECT_EQ(lamps.Transmission(), 25);
            EXPECT_EQ(UiDriver::Selection(s.On(IDC_IL_ND)), 3) << "3, 6, 12, 25...";
        }
        EXPECT_EQ(lamps.DiaTenths(), 62);
        EXPECT_EQ(lamps.ApertureTenths(), 33);
        EXPECT_EQ(s.TextOf(IDC_IL_DIA), u"6.2");
        EXPECT_EQ(s.TextOf(IDC_IL_APERTURE), u"3.3");
    });
}

// The generator names the cases Type1 and Type2, so a failure tells which controller it came from.
INSTANTIATE_TEST_SUITE_P(Types, InterlockTypeTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return "Type" + std::to_string(info.param); });

// GoogleTest takes the suite name from the fixture class, so the tests without a parameter share
// this one.
class InterlockPageTest : public SetupAppFixture {};

// The controller as it comes keeps in the fibre's ND channel the lamp
// voltage it was made with (9), no transmission the illuminator offers.
// However the page is reached, it opens without an error and the cell's
// preview reaches the controller, the ND as the list shows it.
TEST_F(InterlockPageTest, OnAType2AsItComesThePageOpensWithoutAnErrorAndPreviews) {
    InChildProcess([] {
        InterlockSession s(2, nullptr);
        s.Open();
        ASSERT_EQ(s.P().m_nObservation, 1);
        EXPECT_EQ(Record().interlock.observation[1].cell[s.P().m_nPosition].nND, 9) << "the premise";
        // The loop body checks the same state twice. The first pass looks at the page as Open left
        // it, then goes back one page and returns with Next, and the second pass repeats the
        // checks and leaves at the break.
        for (const char* way : {"button", "Next"}) {
            EXPECT_EQ(s.Frame().m_nErrorId, 0u) << way << " " << std::hex << s.Frame().m_hrError;
            // The stored 9 is not in the list, so the first entry is selected. That entry is 3,
            // which is also the transmission expected from the illuminator on the next line.
            EXPECT_EQ(UiDriver::Selection(s.On(IDC_IL_ND)), 0) << way << ": 3, 6, 12...";
            EXPECT_EQ(s.Lamps().Transmission(), 3) << way;
            for (const char* command : {"cLRE   3", "cMPS2:1,1,2,", "cMPS4:1,1,2,"})
                EXPECT_GT(s.CountSent(command), 0u) << way << " " << command;
            if (std::string(way) == "Next") break;
            ASSERT_TRUE(s.driver.Click(s.Item(IDC_PREVIOUS)));
            ASSERT_NE(s.Page(), IDD_SETUP_INTERLOCK);
            // Without clearing the log, the commands of the first opening would satisfy the counts
            // of the second pass, even if coming back by Next sent nothing.
            s.m_device->ClearCommands();
            ASSERT_TRUE(s.driver.Click(s.Item(IDC_NEXT)));
            ASSERT_EQ(s.Page(), IDD_SETUP_INTERLOCK);
        }
    });
}

// What a page reports while it opens stays shown until the next action.
TEST_F(InterlockPageTest, AValueThatCannotBeReadWhileOpeningStaysReported) {
    InChildProcess([] {
        InterlockSession s(2, nullptr);
        // The refusal has to be in place before the page opens, because the page reads this value
        // during opening.
        s.Open(true, [&s] { s.m_device->ScriptCommand("rLRF", qm::emulator::Exchange::Refuse('1')); });
        EXPECT_EQ(s.Frame().m_nErrorId, static_cast<UINT>(IDS_RECEIVE_ERROR));
        // A failed exchange leaves a result code beside the message id. The safety lock test
        // expects the opposite, a message with a code of 0.
        EXPECT_NE(s.Frame().m_hrError, 0);
    });
}

// An observation, or a user observation imitating one, moves the cassette.
struct CassetteCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    const char16_t* observation;
    const char16_t* lamp;  // the lamp combination chosen after it, or null
    int cassette;          // 0: the cassette stays where it was
};
// The three plain observations fix the places for BF, DF and FL2, and the user entries must reach
// the same places through the lamp text that names what they imitate. Place 3 must stay out of
// this table, because the test starts there to recognise a cassette that did not move.
const CassetteCase kCassetteCases[] = {
    {"BF", u"BF", nullptr, 1},
    {"DF", u"DF", nullptr, 2},
    {"FL2", u"FL2", nullptr, 4},
    {"UserImitatingDF", u"User Option 1", u"DF(EPI,DIA)", 2},
    {"UserImitatingFL2", u"User Option 2", u"FL2(EPI)", 4},
    {"UserImitatingBF", u"User Option 3", u"BF(---,---)", 1},
    {"UserLeftOff", u"User Option 4", nullptr, 0},
};

class InterlockCassetteTest : public SetupAppFixture, public testing::WithParamInterface<CassetteCase> {};

// For UserImitatingDF the cassette starts at 3, User Option 1 is chosen, then "DF(EPI,DIA)", and
// the cassette must stand at 2. For UserLeftOff no lamp text follows, so 3 must remain.
TEST_P(InterlockCassetteTest, MovesByTheRule) {
    const CassetteCase c = GetParam();
    InChildProcess([c] {
        InterlockSession s(1, kHalogen);
        s.Open();
        // From a place no case goes to.
        CComPtr<IFilterBlockCassette> cassette;
        ASSERT_EQ(s.root->get_FilterBlockCassette(&cassette), S_OK);
        ASSERT_EQ(cassette->put__Value(3), S_OK);
        ASSERT_TRUE(s.Observation(c.observation));
        // A user entry names no observation of its own until a lamp combination is chosen for it,
        // so the order is observation first, lamp second.
        if (c.lamp != nullptr) {
            ASSERT_TRUE(s.Lamp(c.lamp));
        }
        EXPECT_EQ(s.Cassette(), c.cassette == 0 ? 3 : c.cassette);

        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

INSTANTIATE_TEST_SUITE_P(Observations, InterlockCassetteTest, testing::ValuesIn(kCassetteCases),
                         [](const testing::TestParamInfo<CassetteCase>& info) { return std::string(info.param.name); });

TEST_F(InterlockPageTest, TabsMoveTheNosepieceUnlessTheSafetyLockRefuses) {
    InChildProcess([] {
        InterlockSession s(2, kFibre);
        s.Open();
        // Tab 3 is the fourth objective, hence nosepiece 4 and page position 3.
        ASSERT_TRUE(s.driver.SelectTab(s.On(IDC_IL_TAB), 3));
        EXPECT_EQ(s.Nosepiece(), 4);
        EXPECT_EQ(s.P().m_nPosition, 3);

        // An entry imitating nothing leaves the cassette alone, which the
        // emulated lock would refuse too.
        ASSERT_TRUE(s.Observation(u"User Option 4"));
        // The lock is set only after the first move and after the observation is chosen, so the
        // tab change that follows is the one action it can refuse.
        s.Model([](qm::emulator::ControllerModel& m) {
            m.Turrets().SetSafetyLock(true);
            return 0;
        });
        ASSERT_TRUE(s.driver.SelectTab(s.On(IDC_IL_TAB), 1));
        EXPECT_EQ(s.Frame().m_nErrorId, IDS_SAFETY_LOCK);
        // The refusal is reported by its message alone, with no failed result code behind it.
        EXPECT_EQ(s.Frame().m_hrError, 0);
        // After a refusal the tab, the page's position and the nosepiece must still agree: tab 3,
        // position 3 and nosepiece 4. Otherwise later values would be stored for an objective that
        // is not in place.
        EXPECT_EQ(UiDriver::Selection(s.On(IDC_IL_TAB)), 3) << "the tab goes back";
        EXPECT_EQ(s.P().m_nPosition, 3);
        EXPECT_EQ(s.Nosepiece(), 4);
    });
}

TEST_F(InterlockPageTest, AFixedObjectiveTakesTheNosepieceThereWhenItsObservationIsChosen) {
    InChildProcess([] {
        InterlockSession s(1, kHalogen);
        s.Open();
        ASSERT_TRUE(s.Observation(u"User Option 1"));
        EXPECT_FALSE(s.Enabled(IDC_IL_FIX_OBJECTIVE)) << "an entry imitating nothing fixes nothing";
        // Imitating BF makes the entry a real observation, and only then can an objective be fixed
        // to it.
        ASSERT_TRUE(s.Lamp(u"BF(EPI)"));
        ASSERT_TRUE(s.driver.SelectTab(s.On(IDC_IL_TAB), 2));
        // The objective fixed is the one of the current tab. Tab 2 was chosen just before, so the
        // entry is bound to nosepiece place 3.
        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_FIX_OBJECTIVE)));
        EXPECT_FALSE(s.Enabled(IDC_IL_TAB));

        // BF has no fixed objective, so the tabs are free again. The nosepiece is then taken to
        // place 1, so that its return to 3 can only come from choosing the user entry.
        ASSERT_TRUE(s.Observation(u"BF"));
        EXPECT_TRUE(s.Enabled(IDC_IL_TAB));
        ASSERT_TRUE(s.driver.SelectTab(s.On(IDC_IL_TAB), 0));
        EXPECT_EQ(s.Nosepiece(), 1);
        ASSERT_TRUE(s.Observation(u"User Option 1"));
        EXPECT_EQ(s.Nosepiece(), 3);
        EXPECT_EQ(UiDriver::Selection(s.On(IDC_IL_TAB)), 2);

        ASSERT_TRUE(s.driver.Click(s.Item(IDC_NEXT)));
        // User Option 1 is index 7 of the record's observations, as BF is index 1. The objective
        // is stored counted from 0, so 2 stands for nosepiece place 3.
        EXPECT_EQ(Record().interlock.observation[7].bObjectiveLock, 1);
        EXPECT_EQ(Record().interlock.observation[7].nNosepieceNo, 2);
    });
}

// A lamp combination switches the lamps and becomes the observation's lamp preset.
struct LampCase {
    const char* name;
    const char16_t* lamp;
    bool epiOn, diaOn;
    // Compared as text with what the controller memorised: "1" for a lamp that is on, "0" for one
    // that is off.
    const char *reflected, *transmitted;  // the lamp presets of BF
};
const LampCase kLampCases[] = {
    {"EpiOnly", u"BF(EPI)", true, false, "1", "0"},
    {"DiaOnly", u"BF(DIA)", false, true, "0", "1"},
    {"Both", u"BF(EPI,DIA)", true, true, "1", "1"},
};

class InterlockLampTest : public SetupAppFixture, public testing::WithParamInterface<LampCase> {};

// For EpiOnly the EPI lamp is on and its preset reads "1", the DIA lamp is off and its preset
// reads "0". The EPI box is enabled and the DIA box is not.
TEST_P(InterlockLampTest, SwitchesTheLampsAndSendsThePreset) {
    const LampCase c = GetParam();
    InChildProcess([c] {
        InterlockSession s(1, kHalogen);
        s.Open();
        ASSERT_TRUE(s.Lamp(c.lamp));
        EXPECT_EQ(s.Lamps().EpiOn(), c.epiOn);
        EXPECT_EQ(s.Lamps().DiaOn(), c.diaOn);
        // The arguments are the quantity, the observation and the position counted from 1.
        // Quantity 2 is the state of the EPI lamp and 4 that of the DIA lamp, here for BF at the
        // first objective.
        EXPECT_EQ(s.Memorised(2, 1, 1), c.reflected);
        EXPECT_EQ(s.Memorised(4, 1, 1), c.transmitted);
        EXPECT_EQ(s.Enabled(IDC_IL_EPI), c.epiOn);
        EXPECT_EQ(s.Enabled(IDC_IL_DIA), c.diaOn);
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

INSTANTIATE_TEST_SUITE_P(Combinations, InterlockLampTest, testing::ValuesIn(kLampCases),
                         [](const testing::TestParamInfo<LampCase>& info) { return std::string(info.param.name); });

TEST_F(InterlockPageTest, EpiIlluminationWithNoLampsSwitchesOnlyTheDiaLampOff) {
    InChildProcess([] {
        InterlockSession s(1, kHalogen);
        s.Open();
        ASSERT_TRUE(s.Lamp(u"BF(EPI,DIA)"));
        // Both lamps must be on beforehand, otherwise the later checks could not tell a lamp left
        // alone from one that was switched.
        ASSERT_TRUE(s.Lamps().EpiOn() && s.Lamps().DiaOn());
        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_ILLUM_EPI)));
        EXPECT_EQ(UiDriver::Items(s.On(IDC_IL_LAMP)), (std::vector<std::u16string>{u"BF(---)", u"BF(EPI)"}));
        EXPECT_EQ(UiDriver::Selection(s.On(IDC_IL_LAMP)), 0) << "\"EPI,DIA\" is not offered: \"OFF\"";
        EXPECT_TRUE(s.Lamps().EpiOn()) << "left as it is";
        EXPECT_FALSE(s.Lamps().DiaOn());
        // The value box follows the lamp, which is still on, although the combo now shows
        // "BF(---)".
        EXPECT_TRUE(s.Enabled(IDC_IL_EPI));
        EXPECT_FALSE(s.Enabled(IDC_IL_DIA));
    });
}

TEST_F(InterlockPageTest, AUserObservationImitatingDarkFieldHasNoAperture) {
    InChildProcess([] {
        InterlockSession s(1, kHalogen);
        s.Open();
        ASSERT_TRUE(s.Observation(u"User Option 1"));
        ASSERT_TRUE(s.Lamp(u"BF(EPI,DIA)"));
        // The aperture is first seen enabled on the same entry while it imitates BF, so the change
        // to DF is what disables it.
        EXPECT_TRUE(s.Enabled(IDC_IL_APERTURE));
        ASSERT_TRUE(s.Lamp(u"DF(EPI,DIA)"));
        EXPECT_FALSE(s.Enabled(IDC_IL_APERTURE));
        EXPECT_FALSE(s.Enabled(IDC_IL_APERTURE_SLIDER));
        // The combo text is split for storage: "DF(EPI,DIA)" gives the observation "DF" and the
        // lamps "EPI,DIA".
        EXPECT_EQ(Text(Record().interlock.observation[7].szOptional), u"DF");
        EXPECT_EQ(Text(Record().interlock.observation[7].szLamp), u"EPI,DIA");
    });
}

// ---- the value boxes and sliders ----

struct EntryCase {
    const char* name;
    const char16_t* typed;
    const char16_t* shown;
    int tenths;  // what the EPI lamp took
};
// Excess digits are cut, not rounded: 8.76 becomes 8.7 and 87 tenths, where rounding would give
// 8.8. Input that is no number returns to 7.5, the value the test stores before opening.
const EntryCase kEntryCases[] = {
    // The emulated lamps take 1.0 to 12.0 V in tenths (v = 10).
    {"TruncatedToASteps", u"8.76", u"8.7", 87},    {"ClampedAboveTheLimit", u"12.34", u"12.0", 120},
    {"ClampedBelowTheLimit", u"0.5", u"1.0", 10},  {"LettersPutTheValueBack", u"abc", u"7.5", 75},
    {"EmptyPutsTheValueBack", u"", u"7.5", 75},
};

class InterlockEntryTest : public SetupAppFixture, public testing::WithParamInterface<EntryCase> {};

TEST_P(InterlockEntryTest, ReturnAndLeavingTheBoxCommitAlike) {
    const EntryCase c = GetParam();
    // Each way of committing gets its own session starting from 7.5, so the second run cannot pass
    // on a value the first one left behind.
    for (const bool withReturn : {true, false}) {
        InChildProcess([c, withReturn] {
            InterlockSession s(1, kHalogen);
            s.Open(true, [] { Record().interlock.observation[1].cell[0].dEpi = 7.5; });
            ASSERT_EQ(s.Lamps().EpiTenths(), 75);
            // The text carries no return character, so it is typed but not yet committed. The
            // branch below decides how the commit happens.
            ASSERT_TRUE(s.TypeInto(IDC_IL_EPI, c.typed));
            if (withReturn) {
                ASSERT_TRUE(s.driver.Key(VK_RETURN));
            } else {
                // Leaving the box: a click on the (already checked) mode radio.
                ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_MODE_DEFAULT)));
            }
            EXPECT_EQ(s.TextOf(IDC_IL_EPI), c.shown) << (withReturn ? "Return" : "leaving");
            EXPECT_EQ(s.Lamps().EpiTenths(), c.tenths);
            // The page's cell must hold the corrected value, not the typed one: after 12.34 it is
            // 12.0.
            EXPECT_DOUBLE_EQ(s.P().m_cell[1][0].dEpi, c.tenths / 10.0);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, InterlockEntryTest, testing::ValuesIn(kEntryCases),
                         [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(InterlockPageTest, DraggingTheDiaSliderSendsOnlyAtReleaseAndSwitchesTheLampOn) {
    InChildProcess([] {
        InterlockSession s(1, kHalogen);
        s.Open();
        ASSERT_TRUE(s.Lamp(u"BF(EPI,DIA)"));
        CComPtr<IDiaLamp> dia;
        ASSERT_EQ(s.root->get_DiaLamp(&dia), S_OK);
        // The lamp is switched off through the SDK, past the page, so the combo still says EPI and
        // DIA. The release of the slider must bring the lamp back on by itself.
        ASSERT_EQ(dia->put__IsOn(StatusFalse), S_OK);
        s.m_device->ClearCommands();
        const int tenthsBefore = s.Lamps().DiaTenths();
        // The callback runs while the thumb is held. The slider counts in tenths of a volt, so 80
        // is shown as "8.0", and the lamp may take it only after the callback has ended.
        ASSERT_TRUE(s.driver.DragTrackbar(s.On(IDC_IL_DIA_SLIDER), 80, [&] {
            EXPECT_EQ(s.TextOf(IDC_IL_DIA), u"8.0") << "the box follows the thumb";
            EXPECT_EQ(s.Lamps().DiaTenths(), tenthsBefore) << "nothing sent while held";
            EXPECT_FALSE(s.Lamps().DiaOn());
        }));
        EXPECT_EQ(s.Lamps().DiaTenths(), 80);
        EXPECT_TRUE(s.Lamps().DiaOn());
        EXPECT_EQ(s.TextOf(IDC_IL_DIA), u"8.0");
        EXPECT_DOUBLE_EQ(s.P().m_cell[1][0].dDia, 8.0);
    });
}

TEST_F(InterlockPageTest, DefaultLoadsTheControllersDefaultPresets) {
    InChildProcess([] {
        InterlockSession s(1, kHalogen);
        s.Open(true, [] {
            PresetCell& cell = Record().interlock.observation[1].cell[0];
            // Both values start at 3.0 so that loading the defaults makes a visible difference.
            // The assertion further down stops the test if the controller's defaults are 3.0 as
            // well.
            cell.dEpi = 3.0;
            cell.dDia = 3.0;
        });
        CComPtr<IPresets> presets;
        ASSERT_EQ(s.root->get_Presets(&presets), S_OK);
        double epi = 0;
        double dia = 0;
        ASSERT_EQ(presets->ReadDefaultPresets(AccessoryEpiLampVoltage, 1, &epi), S_OK);
        ASSERT_EQ(presets->ReadDefaultPresets(AccessoryDiaLampVoltage, 1, &dia), S_OK);
        ASSERT_TRUE(epi != 3.0 || dia != 3.0) << "the defaults must show";

        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_DEFAULT_BUTTON)));
        // The button must not stay pressed in after its click.
        EXPECT_EQ(UiDriver::Checked(s.On(IDC_IL_DEFAULT_BUTTON)), 0);
        const PresetCell& cell = s.P().m_cell[1][0];
        // The expected value goes through the same clamp as the page's, because a controller
        // default may lie outside the range the lamp accepts.
        EXPECT_DOUBLE_EQ(cell.dEpi, theApp.m_Util.ClampToRange(epi, theApp.m_InfoData.m_rangeEpi));
        EXPECT_DOUBLE_EQ(cell.dDia, theApp.m_Util.ClampToRange(dia, theApp.m_InfoData.m_rangeDia));
        EXPECT_TRUE(cell.bSet);
        // Adding 0.5 rounds to the nearest tenth. A plain cast could turn a product such as
        // 86.9999 into 86.
        EXPECT_EQ(s.Lamps().EpiTenths(), static_cast<int>(cell.dEpi * 10 + 0.5));
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

TEST_F(InterlockPageTest, NextStoresThePageAndTheSendPutsItIntoTheController) {
    InChildProcess([] {
        InterlockSession s(1, kHalogen);
        s.Open();
        // The return character commits the entry. It has to happen before the tab changes, since
        // the value belongs to the cell of the tab shown: 10.5 to cell 0, and 4.4 to cell 1 after
        // the change.
        ASSERT_TRUE(s.TypeInto(IDC_IL_EPI, u"10.5\r"));
        ASSERT_TRUE(s.driver.SelectTab(s.On(IDC_IL_TAB), 1));
        ASSERT_TRUE(s.TypeInto(IDC_IL_DIA, u"4.4\r"));
        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_MODE_OPTIONAL)));
        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_ILLUM_EPI)));
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_NEXT)));
        ASSERT_NE(s.Page(), IDD_SETUP_INTERLOCK);

        const SetupInterlock& il = Record().interlock;
        EXPECT_TRUE(il.observation[1].cell[0].bSet);
        EXPECT_DOUBLE_EQ(il.observation[1].cell[0].dEpi, 10.5);
        EXPECT_TRUE(il.observation[1].cell[1].bSet);
        EXPECT_DOUBLE_EQ(il.observation[1].cell[1].dDia, 4.4);
        // bSet marks the cells the user changed, so leaving the page must not mark the others.
        EXPECT_FALSE(il.observation[2].cell[3].bSet) << "cells never changed stay unset";
        EXPECT_EQ(il.bOptionalControl, 1);
        EXPECT_EQ(Text(il.szIlluminationMode), u"EPI");

        // Next has only filled the record. The send is a separate step that takes its values from
        // there.
        CDataControl data(theApp.m_SetupData);
        ASSERT_TRUE(data.SendDevice()) << std::hex << data.m_hResult;
        // Quantity 3 is the EPI voltage and 5 the DIA voltage. Positions count from 1 here, so
        // cell[1] of the record is read back as position 2.
        EXPECT_EQ(s.Memorised(3, 1, 1), "10.5");
        EXPECT_EQ(s.Memorised(5, 1, 2), "4.4");
    });
}

// ---- edge cases ----

TEST_F(InterlockPageTest, WithoutANosepieceThePageOnlyShowsAndSendsNothing) {
    InChildProcess([] {
        InterlockSession s(1, kHalogen);
        s.Open(true, [] { Record().composeCurrent.bNosepiece = 0; });
        EXPECT_TRUE(UiDriver::Items(s.On(IDC_IL_TAB)).empty());
        for (int id : {IDC_IL_OBSERVATION, IDC_IL_LAMP, IDC_IL_EPI, IDC_IL_DIA, IDC_IL_APERTURE, IDC_IL_ND,
                       IDC_IL_DEFAULT_BUTTON})
            EXPECT_FALSE(s.Enabled(id)) << id;
        // Only the cassette follows the observation: a cassette is no nosepiece.
        for (const std::string& command : s.Commands())
            EXPECT_TRUE(command[0] != 'c' || command.rfind("cHDM", 0) == 0) << command;
    });
}

TEST_F(InterlockPageTest, WithoutThePasswordThePageOnlyShows) {
    InChildProcess([] {
        InterlockSession s(1, kHalogen);
        s.Open(false);
        EXPECT_TRUE(UiDriver::Items(s.On(IDC_IL_TAB)).empty());
        for (int id : {IDC_IL_OBSERVATION, IDC_IL_LAMP, IDC_IL_EPI, IDC_IL_DIA, IDC_IL_APERTURE, IDC_IL_ON,
                       IDC_IL_DEFAULT_BUTTON})
            EXPECT_FALSE(s.Enabled(id)) << id;
    });
}

TEST_F(InterlockPageTest, WithoutLampModeTheIlluminationIsFixedAndTheLampComboOff) {
    InChildProcess([] {
        InterlockSession s(1, kHalogen);
        // This flag lies in the record, unlike the lamp mode read from the controller in the cases
        // below. The radios are locked, but the combined illumination stays checked.
        s.Open(true, [] { Record().interlock.bLampMode = 0; });
        for (int id : {IDC_IL_EPIDIA, IDC_IL_ILLUM_EPI, IDC_IL_ILLUM_DIA}) EXPECT_FALSE(s.Enabled(id)) << id;
        EXPECT_EQ(UiDriver::Checked(s.On(IDC_IL_EPIDIA)), 1);
        EXPECT_FALSE(s.Enabled(IDC_IL_LAMP));
        EXPECT_EQ(UiDriver::Selection(s.On(IDC_IL_LAMP)), 0);
    });
}

// The controller's lamp mode narrows the illumination.
struct LampModeCase {
    const char* name;
    int mode;
    // These are the radios a user may still click. The checked one can be disabled, as in the
    // Neither case.
    bool epiDia, epi, dia;  // enabled radios
    const char16_t* illumination;
    int checked;
};
// With neither lamp allowed the illumination still needs a value, so it falls to EPI with all
// three radios disabled. The two single modes leave just their own radio enabled.
const LampModeCase kLampModeCases[] = {
    {"Neither", 0, false, false, false, u"EPI", IDC_IL_ILLUM_EPI},
    {"EpiOnly", 1, false, true, false, u"EPI", IDC_IL_ILLUM_EPI},
    {"DiaOnly", 2, false, false, true, u"DIA", IDC_IL_ILLUM_DIA},
    {"Both", 3, true, true, true, u"EPI+DIA", IDC_IL_EPIDIA},
};

class InterlockLampModeTest : public SetupAppFixture, public testing::WithParamInterface<LampModeCase> {};

TEST_P(InterlockLampModeTest, NarrowsTheIllumination) {
    const LampModeCase c = GetParam();
    InChildProcess([c] {
        InterlockSession s(1, kHalogen);
        s.Open(true, [&s, &c] {
            CComPtr<IPresets> presets;
            ASSERT_EQ(s.root->get_Presets(&presets), S_OK);
            ASSERT_EQ(presets->put__EpiDiaLampMode(static_cast<EnumEpiDiaLampMode>(c.mode)), S_OK);
            // Starting from EPI+DIA makes the narrowing visible: mode 2 must turn it into "DIA",
            // while mode 3 leaves it as it is.
            SetupCopyText(Record().interlock.szIlluminationMode, u"EPI+DIA");
        });
        EXPECT_EQ(s.Enabled(IDC_IL_EPIDIA), c.epiDia);
        EXPECT_EQ(s.Enabled(IDC_IL_ILLUM_EPI), c.epi);
        EXPECT_EQ(s.Enabled(IDC_IL_ILLUM_DIA), c.dia);
        // The record is corrected during opening, not first when the page is left, so it already
        // agrees with the checked radio.
        EXPECT_EQ(Text(Record().interlock.szIlluminationMode), c.illumination);
        EXPECT_EQ(UiDriver::Checked(s.On(c.checked)), 1);
        EXPECT_EQ(s.P().m_nIlluminationRadio, c.checked);
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, InterlockLampModeTest, testing::ValuesIn(kLampModeCases),
                         [](const testing::TestParamInfo<LampModeCase>& info) { return std::string(info.param.name); });

TEST_F(InterlockPageTest, ALampModeThatCannotBeReadAllowsBothLamps) {
    InChildProcess([] {
        InterlockSession s(1, kHalogen);
        s.Open(true, [&s] {
            SetupCopyText(Record().interlock.szIlluminationMode, u"EPI+DIA");
            s.m_device->ScriptCommand("rLMB", qm::emulator::Exchange::Refuse('1'), 1);
        });
        // Confirms that the page did ask for the lamp mode. Otherwise the checks below could pass
        // without the refusal ever taking place.
        ASSERT_TRUE(s.Sent("rLMB"));
        for (int id : {IDC_IL_EPIDIA, IDC_IL_ILLUM_EPI, IDC_IL_ILLUM_DIA}) EXPECT_TRUE(s.Enabled(id)) << id;
        EXPECT_EQ(UiDriver::Checked(s.On(IDC_IL_EPIDIA)), 1);
        EXPECT_EQ(Text(Record().interlock.szIlluminationMode), u"EPI+DIA");
    });
}

TEST_F(InterlockPageTest, TheCheckedIlluminationAgainDoesNothingAnotherWarns) {
    InChildProcess([] {
        InterlockSession s(1, kHalogen);
        s.Open();
        ASSERT_EQ(s.Frame().m_nStatusId, IDS_GUIDE_INTERLOCK);
        // The log is emptied after opening, so an empty log after the click proves that the
        // repeated choice sent nothing.
        s.m_device->ClearCommands();
        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_EPIDIA)));
        EXPECT_EQ(s.Frame().m_nStatusId, IDS_GUIDE_INTERLOCK);
        EXPECT_TRUE(s.Commands().empty());

        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_ILLUM_DIA)));
        EXPECT_EQ(s.Frame().m_nStatusId, IDS_ILLUMINATION_CHANGED);
        EXPECT_FALSE(s.Enabled(IDC_IL_EPI)) << "DIA only";
        ASSERT_TRUE(s.Observation(u"DF"));
        EXPECT_EQ(s.Frame().m_nStatusId, IDS_GUIDE_INTERLOCK) << "the next action brings the guidance back";
    });
}

TEST_F(InterlockPageTest, AUserObservationLeftOffTakesTheSeparatorAsOff) {
    InChildProcess([] {
        InterlockSession s(1, kHalogen);
        s.Open();
        // Both lamps are switched on first, so finding them off later shows that choosing the
        // entry did it.
        ASSERT_TRUE(s.Lamp(u"BF(EPI,DIA)"));
        ASSERT_TRUE(s.Observation(u"User Option 1"));
        EXPECT_EQ(UiDriver::Selection(s.On(IDC_IL_LAMP)), 0) << "the separator";
        const ObservationPresets& entry = Record().interlock.observation[7];
        EXPECT_EQ(Text(entry.szOptional), u"OFF");
        EXPECT_EQ(Text(entry.szLamp), u"OFF");
        // "OFF" is the preset that leaves both lamps ("3" for each), and an
        // entry imitating nothing has both lamps off.
        EXPECT_EQ(s.Memorised(2, 7, 1), "3");
        EXPECT_EQ(s.Memorised(4, 7, 1), "3");
        EXPECT_FALSE(s.Lamps().EpiOn());
        EXPECT_FALSE(s.Lamps().DiaOn());
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

TEST_F(InterlockPageTest, TheExfoListAndAStoredPercentItDoesNotHave) {
    InChildProcess([] {
        // The maker's fibre has a 6 % filter, which the EXFO list lacks.
        InterlockSession s(2, kFibre);
        s.Open(true, [] {
            SetupCopyText(Record().composeCurrent.szEpiLamp, u"EXFO");
            // 6 is a valid transmission for the other fibre list, so only the change to EXFO makes
            // it unknown. The page then selects the first entry, 0.
            Record().interlock.observation[1].cell[0].nND = 6;
        });
        const auto items = UiDriver::Items(s.On(IDC_IL_ND));
        EXPECT_EQ(items, (std::vector<std::u16string>{u"0", u"12", u"25", u"50", u"100"}));
        EXPECT_EQ(UiDriver::Selection(s.On(IDC_IL_ND)), 0);
        EXPECT_TRUE(s.Enabled(IDC_IL_ND));
        EXPECT_FALSE(s.Enabled(IDC_IL_EPI));
    });
}

TEST_F(InterlockPageTest, ARangeWithoutAValuePerUnitMakesItsQuantityUnavailable) {
    InChildProcess([] {
        InterlockSession s(1, kHalogen);
        // The value per unit gives the steps in one volt, 10 for the emulated lamps. With 0 there
        // is no step to convert by, so the box and slider are disabled, while DIA with its own
        // range stays usable.
        s.Open(true, [] { theApp.m_InfoData.m_rangeEpi.nValuePerUnit = 0; });
        EXPECT_FALSE(s.Enabled(IDC_IL_EPI));
        EXPECT_FALSE(s.Enabled(IDC_IL_EPI_SLIDER));
        EXPECT_TRUE(s.Enabled(IDC_IL_DIA));
    });
}

TEST_F(InterlockPageTest, DefaultKeepsTheApertureOfAnObjectiveWithoutMagnification) {
    InChildProcess([] {
        InterlockSession s(1, kHalogen);
        s.Open(true, [] {
            // Objective code 0 at the first position stands for an objective without a
            // magnification. The default then leaves the aperture alone, and 3.3 must remain both
            // in the cell and, as 33 tenths, at the illuminator.
            Record().nosepiece.nObjectiveCode[0] = 0;
            Record().interlock.observation[1].cell[0].dAperture = 3.3;
        });
        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_DEFAULT_BUTTON)));
        EXPECT_DOUBLE_EQ(s.P().m_cell[1][0].dAperture, 3.3);
        EXPECT_EQ(s.Lamps().ApertureTenths(), 33);
    });
}

TEST_F(InterlockPageTest, OnTheSimulatorThePageOpensAndDrivesWithoutAnError) {
    InChildProcess([] {
        InterlockSession s(2, nullptr, Backend::Simulator);
        s.Open();
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
        // The emulator's read-back is not used here, so each step is judged by the error id alone.
        // The sequence covers a plain observation, a user entry and the return to BF.
        for (const auto* observation : {u"DF", u"User Option 2", u"BF"}) {
            ASSERT_TRUE(s.Observation(observation));
            EXPECT_EQ(s.Frame().m_nErrorId, 0u) << Narrow(observation);
        }
        // The number of objectives is taken from the page instead of being assumed, and the last
        // tab is chosen so that the nosepiece is asked for its highest offered place.
        const int tabs = static_cast<int>(UiDriver::Items(s.On(IDC_IL_TAB)).size());
        ASSERT_GT(tabs, 1);
        ASSERT_TRUE(s.driver.SelectTab(s.On(IDC_IL_TAB), tabs - 1));
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_DEFAULT_BUTTON)));
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_NEXT)));
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

// ---- how it looks ----

TEST_F(InterlockPageTest, ThePageInEnglishAndJapanese) {
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        // The first two letters, "en" or "ja", go into the picture's name so that the second
        // language does not overwrite the first.
        const std::string suffix = std::string(lang).substr(0, 2);
        InChildProcess([lang, suffix] {
            // The language has to be set before the session builds its windows, and it stays in
            // force until the capture because it is destroyed after the session.
            UiLanguage language(lang);
            InterlockSession s(2, kFibre);
            s.Open(true, [] { SetupCopyText(Record().composeCurrent.szEpiLamp, u"FIBER"); });
            ASSERT_TRUE(s.Lamp(u"BF(EPI,DIA)"));
            ::InvalidateRect(s.Frame().m_hWnd, nullptr, TRUE);
            // InvalidateRect only marks the window for painting. The pending messages must be
            // handled before the capture, or the picture could show the state before the lamp
            // choice.
            s.driver.Pump();
            EXPECT_TRUE(qm::gdi::CaptureWindowToPng(s.Frame().m_hWnd,
                                                    WizardArtifactPath("wizard-interlock-" + suffix + ".png").c_str()));
        });
    }
}

}  // namespace
}  // namespace qm::test
