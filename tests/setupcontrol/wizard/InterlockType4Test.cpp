// The Interlock page on an emulated controller of type 4 (a fibre
// illuminator and a DIA lamp): the accessories' own interlocks while the
// page is shown, lamp combinations as illuminant presets, the last values
// in the boxes and the aperture preset list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/gdi/Gdi.h"
#include "tests/setupcontrol/wizard/InterlockSession.h"
#include "tests/setupcontrol/wizard/WizardFixture.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

// The tests drive the Interlock page through its combos and buttons, then compare three places:
// the page's m_cell, the set-up record and the emulated controller's own model. Each runs in a
// child process on a fresh InterlockSession of type 4, and nothing on the page may be touched
// before Open has succeeded. A callback given to Open runs after the first page was left and
// before the Interlock page is shown, so record or turret changes made there are what the page
// starts from. kBF indexes the observation arrays of page and record alike, and is passed
// unchanged to the SDK as the observation mode.
constexpr int kBF = 1;

class InterlockType4Test : public SetupAppFixture {};

// Asks the SDK's turret objects and not the page, so the answer is independent of the page's
// flags. The status starts as StatusUnknown, which matches neither value the tests expect, so a
// call that sets nothing cannot pass for an interlock that is off. EXPECT_ is used because ASSERT_
// cannot return from a function with a result.
EnumStatus InterlockOf(InterlockSession& s, bool nosepiece) {
    EnumStatus status = StatusUnknown;
    if (nosepiece) {
        CComPtr<INosepiece> turret;
        EXPECT_EQ(s.root->get_Nosepiece(&turret), S_OK);
        EXPECT_EQ(turret->get__IsInterlockEnabled(&status), S_OK);
    } else {
        CComPtr<IFilterBlockCassette> turret;
        EXPECT_EQ(s.root->get_FilterBlockCassette(&turret), S_OK);
        EXPECT_EQ(turret->get__IsInterlockEnabled(&status), S_OK);
    }
    return status;
}

TEST_F(InterlockType4Test, TheInterlocksThatWereOnAreOffWhileShownAndOnAgainAfterNext) {
    for (const bool wasOn : {true, false}) {
        // Each starting state gets its own child process, so what the first round leaves in theApp
        // cannot reach the second.
        InChildProcess([wasOn] {
            InterlockSession s(4, nullptr);
            // The turrets are set before the page opens, because the page notes their state and
            // switches them off as it appears. Set any later, they would be switched on behind an
            // open page.
            s.Open(true, [&s, wasOn] {
                CComPtr<INosepiece> nosepiece;
                ASSERT_EQ(s.root->get_Nosepiece(&nosepiece), S_OK);
                CComPtr<IFilterBlockCassette> cassette;
                ASSERT_EQ(s.root->get_FilterBlockCassette(&cassette), S_OK);
                ASSERT_EQ(wasOn ? nosepiece->EnableInterlock() : nosepiece->DisableInterlock(), S_OK);
                ASSERT_EQ(wasOn ? cassette->EnableInterlock() : cassette->DisableInterlock(), S_OK);
            });
            // Both rounds expect the interlocks off here, so these two checks cannot tell the
            // rounds apart; the two WasOn flags below do.
            EXPECT_EQ(InterlockOf(s, true), StatusFalse);
            EXPECT_EQ(InterlockOf(s, false), StatusFalse);
            EXPECT_EQ(s.P().m_bNosepieceInterlockWasOn, wasOn);
            EXPECT_EQ(s.P().m_bCubeInterlockWasOn, wasOn);
            // Leaving by Next makes the page put back what it noted. The round with wasOn false
            // checks that an interlock found off is not switched on merely because the page was
            // visited.
            ASSERT_TRUE(s.driver.Click(s.Item(IDC_NEXT)));
            ASSERT_NE(s.Page(), IDD_SETUP_INTERLOCK);
            const EnumStatus expected = wasOn ? StatusTrue : StatusFalse;
            EXPECT_EQ(InterlockOf(s, true), expected) << wasOn;
            EXPECT_EQ(InterlockOf(s, false), expected) << wasOn;
            EXPECT_EQ(s.Frame().m_nErrorId, 0u);
        });
    }
}

TEST_F(InterlockType4Test, ALampCombinationSendsThePresetAndReadsTheOtherPositions) {
    InChildProcess([] {
        InterlockSession s(4, nullptr);
        // The default mark is set beforehand so that its loss after the lamp choice can be seen;
        // an unset mark would prove nothing.
        s.Open(true, [] { Record().interlock.observation[kBF].cell[0].bDefault = 1; });
        ASSERT_EQ(UiDriver::Checked(s.On(IDC_IL_DEFAULT_CHECK)), 1);
        // The first word in the brackets is the EPI side and the second the DIA side, so (OFF,MEM)
        // has to become IlluminantPresetsEpiOffDiaMem.
        ASSERT_TRUE(s.Lamp(u"BF(OFF,MEM)"));
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
        const PresetCell& cell = s.P().m_cell[kBF][0];
        EXPECT_EQ(cell.nIlluminantPreset, IlluminantPresetsEpiOffDiaMem);
        EXPECT_EQ(cell.nFilterPosition, 1);
        EXPECT_TRUE(cell.bSet);
        EXPECT_FALSE(cell.bDefault);
        EXPECT_EQ(UiDriver::Checked(s.On(IDC_IL_DEFAULT_CHECK)), 0);

        CComPtr<IPresets> presets;
        ASSERT_EQ(s.root->get_Presets(&presets), S_OK);
        // Positions count from 1 on the controller and from 0 in m_cell: position 3 is compared
        // with m_cell[kBF][2].
        for (int position = 1; position <= 5; ++position) {
            EnumIlluminantPresets illuminant{};
            EnumAperturePresets aperture{};
            LONG filter = 0;
            // Reads the presets from the controller a second time, past the page, so that a page
            // showing values of its own is found out.
            ASSERT_EQ(presets->ReadPresets(static_cast<EnumObservationMode>(kBF), position, &illuminant, &aperture,
                                           &filter),
                      S_OK);
            const PresetCell& shown = s.P().m_cell[kBF][position - 1];
            // Position 1 alone has a known value, as the choice above was sent for it. The other
            // four need only agree with what the controller holds.
            if (position == 1) {
                EXPECT_EQ(illuminant, IlluminantPresetsEpiOffDiaMem) << "sent";
            }
            EXPECT_EQ(shown.nIlluminantPreset, illuminant) << position;
            EXPECT_EQ(shown.nAperturePreset, aperture) << position;
            EXPECT_EQ(shown.nFilterPosition, filter) << position;
        }
    });
}

// An illuminant preset switches the fibre's shutter (EPI) and the DIA lamp;
// "---" leaves a side as it was.
struct IlluminantCase {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* name;
    const char16_t* from;
    const char16_t* to;
    // The expected states after both choices, not the change between them; a side given as "---"
    // keeps what `from` made of it.
    bool epiOn, diaOn;
};
// In EpiLeftOn, (MEM,MEM) lights both sides, then (---,OFF) leaves EPI lit and puts DIA out: true,
// false. The EPI side is left alone once from off and once from on, since one start alone could
// match by chance.
const IlluminantCase kIlluminantCases[] = {
    {"BothOn", u"BF(OFF,OFF)", u"BF(MEM,MEM)", true, true},
    {"BothOff", u"BF(MEM,MEM)", u"BF(OFF,OFF)", false, false},
    {"EpiLeftOff", u"BF(OFF,OFF)", u"BF(---,MEM)", false, true},
    {"EpiLeftOn", u"BF(MEM,MEM)", u"BF(---,OFF)", true, false},
    {"DiaLeftOn", u"BF(MEM,MEM)", u"BF(OFF,---)", false, true},
};

class InterlockIlluminantTest : public SetupAppFixture, public testing::WithParamInterface<IlluminantCase> {};

TEST_P(InterlockIlluminantTest, SwitchesTheShutterAndTheDiaLamp) {
    const IlluminantCase c = GetParam();
    InChildProcess([c] {
        InterlockSession s(4, nullptr);
        s.Open();
        // The first choice brings both sides to a known state, on which the expected values of a
        // "---" side depend.
        ASSERT_TRUE(s.Lamp(c.from));
        ASSERT_TRUE(s.Lamp(c.to));
        EXPECT_EQ(s.Lamps().EpiOn(), c.epiOn);
        EXPECT_EQ(s.Lamps().DiaOn(), c.diaOn);
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

INSTANTIATE_TEST_SUITE_P(Presets, InterlockIlluminantTest, testing::ValuesIn(kIlluminantCases),
                         [](const testing::TestParamInfo<IlluminantCase>& info) { return std::string(info.param.name); });

// A preset that the controller refuses outright (its write or the read of
// the other positions) leaves the shutter and the lamps as they were.
class InterlockRefusedPresetTest : public SetupAppFixture, public testing::WithParamInterface<const char*> {};

TEST_P(InterlockRefusedPresetTest, LeavesTheLampsAsTheyWere) {
    // The parameter is a pattern ending in a star. Its first four characters, such as "cMCS", are
    // the head that CountSent looks for further down.
    const std::string command = GetParam();
    InChildProcess([command] {
        InterlockSession s(4, nullptr);
        s.Open();
        ASSERT_TRUE(s.Lamp(u"BF(OFF,OFF)"));
        ASSERT_FALSE(s.Lamps().EpiOn());
        ASSERT_FALSE(s.Lamps().DiaOn());
        // The refusal is scripted after the choice of (OFF,OFF), which needs the same commands to
        // succeed in order to put both lamps out first.
        s.m_device->ScriptCommand(command, qm::emulator::Exchange::Refuse('1'));
        // Selecting the item still succeeds, as the combo accepts the choice; the refusal shows in
        // the frame's error id and in lamps that stay dark.
        ASSERT_TRUE(s.Lamp(u"BF(MEM,MEM)"));
        EXPECT_GT(s.CountSent(command.substr(0, 4)), 0u);
        EXPECT_EQ(s.Frame().m_nErrorId, static_cast<UINT>(IDS_SDK_ACCESS_ERROR));
        EXPECT_FALSE(s.Lamps().EpiOn());
        EXPECT_FALSE(s.Lamps().DiaOn());
    });
}

INSTANTIATE_TEST_SUITE_P(Calls, InterlockRefusedPresetTest, testing::Values("cMCS*", "rMCR*"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The star of the pattern is not allowed in a test name, so the first
                             // letter chooses a readable one: c for the write, r for the read.
                             return std::string(info.param[0] == 'c' ? "SetPresets" : "ReadPresets");
                         });

TEST_F(InterlockType4Test, AFibreWithoutEpiShowsNoNdAndTheLastDiaValue) {
    InChildProcess([] {
        InterlockSession s(4, nullptr);
        s.Open(true, [] {
            Record().interlock.observation[kBF].cell[0].nIlluminantPreset = IlluminantPresetsEpiOffDiaMem;
            Record().interlock.observation[kBF].cell[0].nFilterPosition = 1;
            Record().lastValue[kBF][0] = {25, 6.5, 0};
            Record().bDiaLampMounted = 1;
            Record().bNDFilterMounted = 1;
        });
        ASSERT_EQ(s.P().m_cell[kBF][0].nIlluminantPreset, IlluminantPresetsEpiOffDiaMem);
        // Minus one means no item is selected, although the record's last value holds an ND of 25:
        // with EPI off that number is held back, while the DIA value 6.5 is shown.
        EXPECT_EQ(UiDriver::Selection(s.On(IDC_IL_ND)), -1);
        EXPECT_EQ(s.TextOf(IDC_IL_DIA), u"6.5");

        // With the EPI side remembered the ND of the last value shows.
        ASSERT_TRUE(s.Lamp(u"BF(MEM,OFF)"));
        // Written again just before the next choice, so that the boxes are filled from these
        // numbers whatever the choice before may have stored.
        Record().lastValue[kBF][0] = {25, 6.5, 0};
        ASSERT_TRUE(s.Lamp(u"BF(MEM,MEM)"));
        EXPECT_EQ(UiDriver::Items(s.On(IDC_IL_ND))[UiDriver::Selection(s.On(IDC_IL_ND))], u"25");
        ASSERT_TRUE(s.Lamp(u"BF(MEM,OFF)"));
        EXPECT_EQ(s.TextOf(IDC_IL_DIA), u"") << "the DIA lamp is off";
        // Nothing of the values goes to the lamps: the boxes only show.
        for (int id : {IDC_IL_EPI_SLIDER, IDC_IL_DIA_SLIDER, IDC_IL_APERTURE, IDC_IL_DIC, IDC_IL_DEFAULT_BUTTON})
            EXPECT_FALSE(::IsWindowVisible(s.On(id))) << id;
    });
}

TEST_F(InterlockType4Test, TheAperturePresetListStoresItsIndexAndClearsDefault) {
    InChildProcess([] {
        InterlockSession s(4, nullptr);
        s.Open(true, [] {
            Record().interlock.observation[kBF].cell[0].bDefault = 1;
            Record().interlock.observation[kBF].cell[0].nAperturePreset = KeepingRadius;
        });
        HWND list = s.On(IDC_IL_APERTURE_PRESET);
        ASSERT_TRUE(::IsWindowVisible(list));
        RECT listRect = UiDriver::ScreenRect(list);
        RECT editRect = UiDriver::ScreenRect(s.On(IDC_IL_APERTURE));
        EXPECT_EQ(listRect.left, editRect.left);
        EXPECT_EQ(listRect.top, editRect.top);
        // KeepingRadius is expected at index 0: the list's index and the preset's enum value are
        // the same number, which is why the enum serves as the item index below.
        EXPECT_EQ(UiDriver::Selection(list), 0);
        EXPECT_EQ(UiDriver::Checked(s.On(IDC_IL_DEFAULT_CHECK)), 1);

        ASSERT_TRUE(s.driver.SelectComboItem(list, ThreeQuartersOfIris));
        const PresetCell& cell = s.P().m_cell[kBF][0];
        EXPECT_EQ(cell.nAperturePreset, ThreeQuartersOfIris);
        EXPECT_TRUE(cell.bSet);
        EXPECT_FALSE(cell.bDefault);
        EXPECT_EQ(UiDriver::Checked(s.On(IDC_IL_DEFAULT_CHECK)), 0);

        // Choosing a preset cleared the mark, so it is ticked again here to show that a default
        // set after the choice survives Next together with the preset.
        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_DEFAULT_CHECK)));
        EXPECT_TRUE(s.P().m_cell[kBF][0].bDefault);
        // Up to this point the checks look at the page's own cells; the record is compared once
        // Next has left the page.
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_NEXT)));
        EXPECT_EQ(Record().interlock.observation[kBF].cell[0].nAperturePreset, ThreeQuartersOfIris);
        EXPECT_EQ(Record().interlock.observation[kBF].cell[0].bDefault, 1);
    });
}

// A person tells the presets apart by their names, in either language,
// though the program's resources are not the control's (in a host).
TEST_F(InterlockType4Test, TheAperturePresetsShowTheirNames) {
    struct Case {
        const char* lang;
        std::vector<std::u16string> names;
    };
    const Case cases[] = {
        {"en_US.UTF-8", {u"KeepingRadius", u"StoredRadius", u"ThreeQuartersOfIris"}},
        {"ja_JP.UTF-8", {u"連動なし", u"記憶", u"75%"}},
    };
    for (const Case& c : cases) {
        InChildProcess([&c] {
            // Has to exist before the session, so that the wizard's windows are created in this
            // language.
            UiLanguage language(c.lang);
            InterlockSession s(4, nullptr);
            // The program's own table, as a host's: the wizard's dialogs, none of the control's strings.
            static const qm::res::ModuleResources host{{}, {}, nullptr, WizardDialogs(), WizardImages()};
            // Registered before Open, which creates the page and fills its list, and kept until
            // the end of the block. The table is static, so the pointer handed over stays valid
            // throughout.
            qm::res::Registration asInAHost(&host);
            s.Open();
            EXPECT_EQ(UiDriver::Items(s.On(IDC_IL_APERTURE_PRESET)), c.names) << c.lang;
        });
    }
}

TEST_F(InterlockType4Test, DarkFieldHasNoAperturePreset) {
    InChildProcess([] {
        InterlockSession s(4, nullptr);
        s.Open();
        ASSERT_TRUE(s.Observation(u"DF"));
        EXPECT_FALSE(s.Enabled(IDC_IL_APERTURE_PRESET));
        // The way back matters as much as the way out: the list must be enabled again by the
        // change of observation, not stay disabled after one visit to DF.
        ASSERT_TRUE(s.Observation(u"BF"));
        EXPECT_TRUE(s.Enabled(IDC_IL_APERTURE_PRESET));
    });
}

// ---- how it looks ----

TEST_F(InterlockType4Test, TheType4LayoutInEnglishAndJapanese) {
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        const std::string suffix = std::string(lang).substr(0, 2);
        InChildProcess([lang, suffix] {
            UiLanguage language(lang);
            InterlockSession s(4, nullptr);
            s.Open(true, [] {
                Record().lastValue[kBF][0] = {25, 6.5, 0};
                Record().bDiaLampMounted = 1;
                Record().bNDFilterMounted = 1;
            });
            // With both sides on MEM the ND and DIA boxes both have something to show, so the
            // picture covers them filled.
            ASSERT_TRUE(s.Lamp(u"BF(MEM,MEM)"));
            ::InvalidateRect(s.Frame().m_hWnd, nullptr, TRUE);
            // InvalidateRect merely marks the window for painting; the messages must be handled
            // before the capture or the picture could show the old state.
            s.driver.Pump();
            EXPECT_TRUE(qm::gdi::CaptureWindowToPng(
                s.Frame().m_hWnd, WizardArtifactPath("wizard-interlock-type4-" + suffix + ".png").c_str()));
        });
    }
}

}  // namespace
}  // namespace qm::test
