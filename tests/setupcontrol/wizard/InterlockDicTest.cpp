// The Interlock page's DIC group: on an emulated type-2 controller with a
// DIC unit (whose prism spans -0.719 to 1.72), on the simulator, and on
// fake prisms with ranges the emulated one cannot have.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/gdi/Gdi.h"
#include "setupcontrol/core/DataControl.h"
#include "tests/setupcontrol/wizard/InterlockSession.h"
#include "tests/setupcontrol/wizard/PageFixture.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

// Index of the DIC observation in the record and in the page's m_cell; the controller's memorised
// presets are asked for with the same number.
constexpr int kDicObservation = 3;

// Relies on the five scale labels having consecutive ids.
std::u16string Label(InterlockSession& s, int i) { return s.TextOf(IDC_IL_SCALE1 + i); }

// Returns the bitmap handle the static control holds now, to be compared with the page's
// m_bmpLampOn and m_bmpLampOff.
HBITMAP Indicator(HWND page) {
    return reinterpret_cast<HBITMAP>(::SendDlgItemMessageW(page, IDC_IL_INDICATOR, STM_GETIMAGE, IMAGE_BITMAP, 0));
}

// The prism's steps for a shift, with the emulated controller's reference.
int StepsOf(double shift, int reference) { return reference + static_cast<int>(shift * 1000 + (shift < 0 ? -0.5 : 0.5)); }

class InterlockDicTest : public SetupAppFixture {};

// Which observations may use the prism.
struct UsableCase {
    const char* name;
    const char16_t* observation;
    const char16_t* lamp;  // chosen after it, or null
    bool usable;
};
// A user option has no fixed answer: the lamp entry chosen after it decides whether it counts as
// DIC. Hence one user case ends with the prism usable and the other without.
const UsableCase kUsableCases[] = {
    {"Dic", u"DIC", nullptr, true},
    {"UserImitatingDic", u"User Option 1", u"DIC(EPI,DIA)", true},
    {"BrightField", u"BF", nullptr, false},
    {"UserImitatingDarkField", u"User Option 2", u"DF(EPI,DIA)", false},
};

class InterlockDicUsableTest : public SetupAppFixture, public testing::WithParamInterface<UsableCase> {};

TEST_P(InterlockDicUsableTest, TheGroupFollowsTheObservationAndTheUnusedPrismLeavesThePath) {
    const UsableCase c = GetParam();
    // The case is captured by value. An ASSERT that fails in here leaves only the lambda, not the
    // test body.
    InChildProcess([c] {
        InterlockSession s(2, kFibre);
        // A percentage the fibre has, so that the user entries' cells send without an error.
        s.Open(true, [] {
            for (ObservationPresets& entry : Record().interlock.observation)
                for (PresetCell& cell : entry.cell) cell.nND = 25;
        });
        // From a prism in the light path.
        ASSERT_TRUE(s.Observation(u"DIC"));
        ASSERT_TRUE(s.TypeInto(IDC_IL_DIC, u"0.3\r"));
        // The prism has to be away from 0 first, or the check for 0 further down would pass
        // without any move.
        ASSERT_NE(s.Model([](qm::emulator::ControllerModel& m) { return m.Dic().Steps(); }), 0);
        ASSERT_TRUE(s.Observation(u"DIC"));
        // Earlier prism commands are dropped, so the search below sees only what the new
        // observation and lamp send.
        s.m_device->ClearCommands();
        ASSERT_TRUE(s.Observation(c.observation));
        if (c.lamp != nullptr) {
            ASSERT_TRUE(s.Lamp(c.lamp));
        }
        for (int id : kInterlockDicItems) EXPECT_EQ(s.Enabled(id), c.usable) << id;
        if (!c.usable) {
            const auto sent = s.Commands();
            // Accepts a cDIE command that ends in 0 and has no digit from 1 to 9, so a zero
            // matches however many digits it is written with. The inner c is the command and hides
            // the test case.
            EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                                    [](const std::string& c) { return c.rfind("cDIE", 0) == 0 && c.back() == '0' && c.find_first_of("123456789") == std::string::npos; }))
                << "out of the light path";
            // Out of the path means 0 steps in absolute terms, not the reference position that a
            // shift of 0 would give.
            EXPECT_EQ(s.Model([](qm::emulator::ControllerModel& m) { return m.Dic().Steps(); }), 0);
        }
        EXPECT_EQ(s.Frame().m_nErrorId, 0u) << std::hex << s.Frame().m_hrError;
    });
}

INSTANTIATE_TEST_SUITE_P(Observations, InterlockDicUsableTest, testing::ValuesIn(kUsableCases),
                         [](const testing::TestParamInfo<UsableCase>& info) { return std::string(info.param.name); });

TEST_F(InterlockDicTest, TheScaleOfTheEmulatedPrismSitsUnderItsTicks) {
    InChildProcess([] {
        InterlockSession s(2, kFibre);
        s.Open();
        ASSERT_TRUE(s.Observation(u"DIC"));
        const ValueRange& range = theApp.m_InfoData.m_rangeDic;
        // The range is kept in thousandths of a shift: -0.719 becomes -719 and 1.72 becomes 1720.
        ASSERT_EQ(range.nLower, -719);
        ASSERT_EQ(range.nUpper, 1720);
        // These are the multiples of 500 inside -719 to 1720. The next ones, -1000 and 2000, fall
        // outside, so all five labels are in use.
        const int values[] = {-500, 0, 500, 1000, 1500};
        const std::u16string texts[] = {u"-1/2", u"0", u"1/2", u"1", u"3/2"};
        HWND page = s.Frame().CurrentPage()->m_hWnd;
        HWND slider = s.On(IDC_IL_DIC_SLIDER);
        RECT thumb{};
        ::SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        // The thumb ends and the label corners are in page coordinates, while SurfacePixel takes
        // the slider's own. This origin converts between them.
        POINT origin{0, 0};
        ::ClientToScreen(slider, &origin);
        ::ScreenToClient(page, &origin);
        // Pending paint messages have to be handled before pixels are read.
        s.driver.Pump();
        const CDlgSetupInterlock& p = s.P();
        ASSERT_LT(p.m_nThumbX0, p.m_nThumbX1);
        for (int i = 0; i < 5; ++i) {
            // 2439 is the whole span, 1720 + 719. Value 500 lies 1219 thousandths above the lower
            // end, just under half way along the thumb's travel. The division drops the fraction,
            // and the label check below expects exactly that x.
            const int x = p.m_nThumbX0 + (p.m_nThumbX1 - p.m_nThumbX0) * (values[i] + 719) / 2439;
            EXPECT_EQ(Label(s, i), texts[i]);
            RECT label = UiDriver::ScreenRect(s.On(IDC_IL_SCALE1 + i));
            POINT corner{label.left, label.top};
            ::ScreenToClient(page, &corner);
            const int width = label.right - label.left;
            EXPECT_EQ(corner.x, x - width / 2) << "label " << i << " centred on its x";
            // The tick below the thumb's track, within the slider's rounding.
            bool dark = false;
            for (int dx = -1; dx <= 1; ++dx) {
                const COLORREF pixel = qm::gdi::SurfacePixel(slider, x - origin.x + dx, thumb.bottom + 2);
                dark = dark || (GetRValue(pixel) < 64 && GetGValue(pixel) < 64 && GetBValue(pixel) < 64);
            }
            EXPECT_TRUE(dark) << "tick of label " << i << " at x " << x;
        }
        // Between two ticks nothing is drawn.
        const int between = p.m_nThumbX0 + (p.m_nThumbX1 - p.m_nThumbX0) * (250 + 719) / 2439 - origin.x;
        // 250 is midway between the ticks of 0 and 500. A light pixel here shows that the dark
        // ones above were ticks and not a continuous line.
        const COLORREF gap = qm::gdi::SurfacePixel(slider, between, thumb.bottom + 2);
        EXPECT_FALSE(GetRValue(gap) < 64 && GetGValue(gap) < 64 && GetBValue(gap) < 64);
    });
}

TEST_F(InterlockDicTest, CalibrationMovesTheZeroAndTheOtherPositionsKeepTheirSetting) {
    InChildProcess([] {
        InterlockSession s(2, kFibre);
        // Observation 1 gets the same 0.2 as DIC, so that a calibration reaching beyond its own
        // observation would be noticed.
        s.Open(true, [] {
            for (int o : {1, kDicObservation})
                for (PresetCell& cell : Record().interlock.observation[o].cell) cell.dDic = 0.2;
        });
        ASSERT_TRUE(s.Observation(u"DIC"));
        // Tab index 1 is the second position; it is the one calibrated and is skipped in the loop
        // below.
        ASSERT_TRUE(s.driver.SelectTab(s.On(IDC_IL_TAB), 1));
        ASSERT_TRUE(s.TypeInto(IDC_IL_DIC, u"0.5\r"));
        // Read before the calibration, because the expected step counts to the end of the test are
        // based on the old zero.
        const int reference = s.Model([](qm::emulator::ControllerModel& m) { return m.Presets().Reference(); });
        // 0.5 becomes 500 + 0.5 and is cut to 500, so the prism should stand 500 steps above the
        // reference.
        ASSERT_EQ(s.Model([](qm::emulator::ControllerModel& m) { return m.Dic().Steps(); }), StepsOf(0.5, reference));
        HWND page = s.Frame().CurrentPage()->m_hWnd;
        EXPECT_EQ(Indicator(page), s.P().m_bmpLampOff);

        // The prism's present place becomes the new zero. The prism itself need not move, but
        // shifts counted from the old zero have to be restated.
        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_CALIBRATION)));
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
        // The button does not stay pressed; the indicator is what tells that a calibration is in
        // force.
        EXPECT_EQ(UiDriver::Checked(s.On(IDC_IL_CALIBRATION)), 0);
        for (int p = 0; p < 5; ++p) {
            if (p == 1) continue;
            // The zero moved up by 0.5, so the old 0.2 is now 0.2 - 0.5 = -0.3 for the same
            // physical place.
            EXPECT_NEAR(s.P().m_cell[kDicObservation][p].dDic, -0.3, 1e-9) << p;
            EXPECT_TRUE(s.P().m_cell[kDicObservation][p].bSet) << p;
            EXPECT_NEAR(s.P().m_cell[1][p].dDic, 0.2, 1e-9) << "another observation " << p;
        }
        EXPECT_EQ(Indicator(page), s.P().m_bmpLampOn);
        const int calibrated = s.Model([](qm::emulator::ControllerModel& m) { return m.Presets().Reference(); });
        EXPECT_EQ(calibrated, StepsOf(0.5, reference));
        EXPECT_EQ(s.TextOf(IDC_IL_DIC), u"0.000") << "the slider's zero point";

        // What the page shows is what the controller gets.
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_NEXT)));
        // Next has been pressed by now, and clearing here keeps the page's own traffic out of the
        // commands recorded for SendDevice.
        s.m_device->ClearCommands();
        CDataControl data(theApp.m_SetupData);
        ASSERT_TRUE(data.SendDevice()) << std::hex << data.m_hResult;
        // The controller keeps steps: the other positions stay where the old zero put them.
        for (int position : {1, 3, 4, 5})
            EXPECT_EQ(s.Memorised(0xA, kDicObservation, position), std::to_string(StepsOf(0.2, reference))) << position;
        // Positions count from 1 here, so 2 is tab index 1, whose shift of 0 is the new reference.
        // The others agree with the old zero because reference + 500 - 300 equals reference + 200.
        EXPECT_EQ(s.Memorised(0xA, kDicObservation, 2), std::to_string(calibrated));
    });
}

TEST_F(InterlockDicTest, ClearPutsTheReferenceBackAndDarkensTheIndicator) {
    InChildProcess([] {
        InterlockSession s(2, kFibre);
        s.Open();
        ASSERT_TRUE(s.Observation(u"DIC"));
        // Taken before anything is typed or calibrated; Clear has to bring back exactly this
        // value.
        const int reference = s.Model([](qm::emulator::ControllerModel& m) { return m.Presets().Reference(); });
        ASSERT_TRUE(s.TypeInto(IDC_IL_DIC, u"0.4\r"));
        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_CALIBRATION)));
        // Read after the calibration, so it already contains the correction of -0.4 that Clear
        // must undo.
        const double before = s.P().m_cell[kDicObservation][2].dDic;
        HWND page = s.Frame().CurrentPage()->m_hWnd;
        ASSERT_EQ(Indicator(page), s.P().m_bmpLampOn);

        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_CLEAR)));
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
        EXPECT_EQ(s.Model([](qm::emulator::ControllerModel& m) { return m.Presets().Reference(); }), reference);
        EXPECT_EQ(Indicator(page), s.P().m_bmpLampOff);
        EXPECT_NEAR(s.P().m_cell[kDicObservation][2].dDic, before + 0.4, 1e-9) << "back where it was";
    });
}

TEST_F(InterlockDicTest, ATypedShiftIsSentWithTheObjectivesPrismPosition) {
    InChildProcess([] {
        InterlockSession s(2, kFibre);
        s.Open();
        ASSERT_TRUE(s.Observation(u"DIC"));
        ObjectiveEntry entry{};
        theApp.m_InfoData.FindObjective(Record().nosepiece.nObjectiveCode[s.P().m_nPosition], entry);
        // The objective in use must have a prism position, or there would be nothing for the shift
        // to carry along.
        ASSERT_GT(entry.nDicPosition, 0);
        const int other = entry.nDicPosition == 1 ? 2 : 1;
        CComPtr<IDICPrism> prism;
        ASSERT_EQ(s.root->get_DICPrism(&prism), S_OK);
        // Set through the device object, past the page, so that the prism starts at the wrong
        // position. Only a shift sent together with the objective's own position can put it right.
        ASSERT_EQ(prism->put__DICPosition(static_cast<EnumDICPosition>(other)), S_OK);

        const int reference = s.Model([](qm::emulator::ControllerModel& m) { return m.Presets().Reference(); });
        ASSERT_TRUE(s.TypeInto(IDC_IL_DIC, u"-0.25\r"));
        // A negative shift is rounded away from zero as well: -250 - 0.5 is cut to -250, giving
        // reference - 250.
        EXPECT_EQ(s.Model([](qm::emulator::ControllerModel& m) { return m.Dic().Steps(); }), StepsOf(-0.25, reference));
        EXPECT_EQ(s.Model([](qm::emulator::ControllerModel& m) { return m.Dic().Position(); }), entry.nDicPosition);
        EXPECT_NEAR(s.P().m_cell[kDicObservation][s.P().m_nPosition].dDic, -0.25, 1e-9);
        EXPECT_EQ(s.TextOf(IDC_IL_DIC), u"-0.250");
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

TEST_F(InterlockDicTest, TheSimulatorsPrismWorksWithoutAnError) {
    InChildProcess([] {
        // No emulated controller is asked for its steps in this test; what counts is the state of
        // the page and its error id.
        InterlockSession s(2, nullptr, Backend::Simulator);
        s.Open(true, [] {
            // User objectives with a prism, so that DIC is offered wherever the nosepiece is.
            SetupNosepiece& nosepiece = Record().nosepiece;
            for (int p = 0; p < kSetupNosepiecePositions; ++p) {
                nosepiece.nObjectiveCode[p] = kUserCodeFirst;
                nosepiece.optional[p].nDic = 1;
            }
        });
        // Without the DIC unit in the current composition the DIC observation could not be tested.
        ASSERT_TRUE(Record().composeCurrent.bDic);
        ASSERT_TRUE(s.Observation(u"DIC"));
        EXPECT_TRUE(s.Enabled(IDC_IL_DIC));
        EXPECT_FALSE(s.TextOf(IDC_IL_SCALE1).empty());
        ASSERT_TRUE(s.TypeInto(IDC_IL_DIC, u"0.3\r"));
        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_CALIBRATION)));
        ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_CLEAR)));
        ASSERT_TRUE(s.Observation(u"BF"));
        EXPECT_FALSE(s.Enabled(IDC_IL_DIC));
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

// ---- ranges the emulated prism cannot have ----

struct RangeCase {
    const char* name;
    // Whether the fake scope offers a phase parameter at all; when false, lower and upper play no
    // part in the expected range.
    bool parameter;
    double lower, upper;
    // The expected range in thousandths, as stored in m_rangeDic.
    int nLower, nUpper;
    std::vector<std::u16string> labels;  // the labels that get a tick, in order
};
// From -2 to 2 there are nine half steps but only five labels, so they run out at 0. Without a
// parameter the range falls back to 0 to 1000. Equal or inverted limits are stored as they are,
// yet get no marks, even though 1 is itself a half step.
const RangeCase kRangeCases[] = {
    {"Symmetric", true, -2.0, 2.0, -2000, 2000, {u"-2", u"-3/2", u"-1", u"-1/2", u"0"}},
    {"NoParameter", false, 0, 0, 0, 1000, {u"0", u"1/2", u"1"}},
    {"Empty", true, 1.0, 1.0, 1000, 1000, {}},
    {"Inverted", true, 1.0, -1.0, 1000, -1000, {}},
};

class InterlockDicRangeTest : public PageFixture, public testing::WithParamInterface<RangeCase> {};

TEST_P(InterlockDicRangeTest, PlacesOnlyTheMarksInsideTheRange) {
    const RangeCase c = GetParam();
    auto* page = new CDlgSetupInterlock;
    // The fake must have its limits before the page is shown.
    m_scope->hasPhaseParameter = c.parameter;
    m_scope->phaseLower = c.lower;
    m_scope->phaseUpper = c.upper;
    HWND window = ShowPageObject(page, 2);
    ASSERT_NE(window, nullptr);
    // Labels as the template has them, to see which the scale touched.
    std::vector<RECT> before;
    // The texts are emptied so that a label the scale leaves alone cannot pass with its template
    // text.
    for (int i = 0; i < 5; ++i) {
        ::SetWindowTextW(::GetDlgItem(window, IDC_IL_SCALE1 + i), u"");
        before.push_back(UiDriver::ScreenRect(::GetDlgItem(window, IDC_IL_SCALE1 + i)));
    }
    page->SetDicScale(FALSE, FALSE);
    EXPECT_EQ(theApp.m_InfoData.m_rangeDic.nLower, c.nLower);
    EXPECT_EQ(theApp.m_InfoData.m_rangeDic.nUpper, c.nUpper);
    HWND slider = ::GetDlgItem(window, IDC_IL_DIC_SLIDER);
    // The count of a trackbar includes its first and last tick, which nobody sets. Five labels
    // give 7, no labels give 2.
    EXPECT_EQ(static_cast<size_t>(::SendMessageW(slider, TBM_GETNUMTICS, 0, 0)), c.labels.size() + 2)
        << "the set ticks and both ends";
    for (int i = 0; i < 5; ++i) {
        HWND label = ::GetDlgItem(window, IDC_IL_SCALE1 + i);
        const std::u16string expected = i < static_cast<int>(c.labels.size()) ? c.labels[i] : u"";
        EXPECT_EQ(UiDriver::Text(label), expected) << i;
        if (expected.empty()) {
            const RECT now = UiDriver::ScreenRect(label);
            EXPECT_EQ(now.left, before[i].left) << "an unused label stays where it was";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, InterlockDicRangeTest, testing::ValuesIn(kRangeCases),
                         [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// Uses the fixture without a parameter, so GetParam must not be called here.
TEST_F(InterlockDicRangeTest, ALimitThatCannotBeReadKeepsTheRangeAndTells) {
    auto* page = new CDlgSetupInterlock;
    HWND window = ShowPageObject(page, 2);
    ASSERT_NE(window, nullptr);
    const ValueRange before = theApp.m_InfoData.m_rangeDic;
    // Set after the page is up, so that the range saved above comes from a time when both limits
    // could be read. Only the maximum fails; the lower limit must still not be replaced on its
    // own.
    m_scope->faults["Phase.Maximum"] = E_FAIL;
    page->SetDicScale(FALSE, FALSE);
    EXPECT_EQ(Frame().m_nErrorId, IDS_RECEIVE_ERROR);
    EXPECT_EQ(theApp.m_InfoData.m_rangeDic.nLower, before.nLower);
    EXPECT_EQ(theApp.m_InfoData.m_rangeDic.nUpper, before.nUpper);
}

// ---- how it looks ----

TEST_F(InterlockDicTest, TheDicGroupInEnglishAndJapanese) {
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        // The first two letters, en or ja, keep the two pictures in separate files.
        const std::string suffix = std::string(lang).substr(0, 2);
        InChildProcess([lang, suffix] {
            // The language has to be in place before the session builds the frame and its texts.
            UiLanguage language(lang);
            InterlockSession s(2, kFibre);
            s.Open();
            ASSERT_TRUE(s.Observation(u"DIC"));
            ASSERT_TRUE(s.TypeInto(IDC_IL_DIC, u"0.5\r"));
            // Calibrated first, so that the picture shows the indicator lit and the shift at its
            // new zero.
            ASSERT_TRUE(s.driver.Click(s.On(IDC_IL_CALIBRATION)));
            ::InvalidateRect(s.Frame().m_hWnd, nullptr, TRUE);
            s.driver.Pump();
            // Checks that the picture could be written, not what it shows.
            EXPECT_TRUE(qm::gdi::CaptureWindowToPng(
                s.Frame().m_hWnd, WizardArtifactPath("wizard-interlock-dic-" + suffix + ".png").c_str()));
        });
    }
}

}  // namespace
}  // namespace qm::test
