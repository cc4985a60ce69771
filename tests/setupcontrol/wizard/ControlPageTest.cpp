// The Control page driven as a person would, on emulated controllers and on
// the SDK's simulator: focus steps and pitches against the software limits,
// the address radios and the safety lock, Memory, Clear and ALF, the
// compensation an imported file brings, what Next stores, and the live
// illumination group for each lamp mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "setupcontrol/wizard/ControlPageIds.h"
#include "setupcontrol/wizard/DlgSetupControl.h"
#include "tests/setupcontrol/wizard/WizardFixture.h"
#include "tests/setupcontrol/wizard/WizardSession.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

SetupRecord& Record() { return theApp.m_SetupData.m_Setup; }

// A focus preset command "cMPS8:<mode>,<position>,<operation>[,<value>]" taken apart.
struct PresetCommand {
    // The fields stay text because a mode can be a letter such as A. A command with only three
    // fields leaves value empty.
    std::string mode, position, operation, value;
};
PresetCommand Parse(const std::string& command) {
    PresetCommand p;
    std::string* fields[] = {&p.mode, &p.position, &p.operation, &p.value};
    std::size_t field = 0;
    // If there is no colon, find gives npos, and npos + 1 wraps to 0, so reading starts at the
    // first character. A fourth comma raises field to 4 and ends the loop, which keeps the index
    // inside fields. "cMPS8:1,2,2,125" gives mode 1, position 2, operation 2 and value 125.
    for (std::size_t i = command.find(':') + 1; i < command.size() && field < 4; ++i) {
        if (command[i] == ',') ++field;
        else *fields[field] += command[i];
    }
    return p;
}

// A loaded wizard showing the Control page.
class ControlSession : public LoadSession {
public:
    explicit ControlSession(int type, Backend backend = Backend::Emulator, const char* accessories = nullptr)
        : LoadSession(backend, type), m_type(type) {
        // The accessory string has to be in the model before Open loads the wizard. Without an
        // emulated device it is ignored.
        if (m_device != nullptr && accessories != nullptr) {
            const std::string text = accessories;
            m_device->WithModel([&](qm::emulator::ControllerModel& model) { model.SetAccessoryString(text); });
        }
    }

    // Loads; `beforePage` runs before the page opens, with the log cleared after it.
    void Open(const std::function<void()>& beforePage = {}) {
        // The AF controller (type 3) asks for no password.
        const bool password = m_backend == Backend::Emulator && m_type != 3;
        Load(password ? std::optional<std::u16string>(u"abc") : std::nullopt);
        // Starting from another page makes the click below really open the Control page, so it
        // reads the record and the controller afresh.
        Frame().ShowPage(IDD_SETUP_SYSTEMNAME, TRUE);
        // This runs after the load, so what it writes to the record or the controller is what the
        // page finds when it opens.
        if (beforePage) beforePage();

        // Commands sent by beforePage, such as presets stored through the SDK, drop out of the
        // log, while those the page sends on opening stay in it. The tests of imported
        // compensation and of the lamp modes count the latter.
        if (m_device != nullptr) m_device->ClearCommands();
        ASSERT_TRUE(driver.Click(Item(IDC_PAGE_CONTROL)));
        ASSERT_EQ(Page(), IDD_SETUP_CONTROL);
    }
    // The cast is unchecked, so call this only while the Control page is the current one, not
    // after Next.
    CDlgSetupControl& P() { return *static_cast<CDlgSetupControl*>(Frame().CurrentPage()); }
    // The current page is looked up on each call. Once Next has left the Control page, its
    // controls can no longer be read through here.
    HWND On(int id) { return ::GetDlgItem(Frame().CurrentPage()->m_hWnd, id); }
    bool Enabled(int id) { return UiDriver::Enabled(On(id)); }
    std::u16string TextOf(int id) { return UiDriver::Text(On(id)); }
    int Checked(int id) { return UiDriver::Checked(On(id)); }

    // Edit and ClearLog use m_device without a check and therefore need an emulator session.
    template <class Fn>
    void Edit(Fn fn) {
        m_device->WithModel(fn);
    }
    // The position comes from the emulated drive and not from the page, so a test sees whether the
    // move really took place.
    int FocusPosition() {
        return Model([](qm::emulator::ControllerModel& m) { return static_cast<int>(m.Focus().Position()); });
    }
    int Nosepiece() {
        return Model([](qm::emulator::ControllerModel& m) { return m.Turrets().NosepiecePosition(); });
    }
    // The commands sent that start with `head`, without the padding of their numbers.
    std::vector<std::string> SentStarting(const std::string& head) {
        // Spaces are erased before the comparison, so head must contain none. A command padded as
        // "cZMB   1,6" is found by "cZMB" and returned as "cZMB1,6".
        std::vector<std::string> found;
        for (std::string c : Commands()) {
            c.erase(std::remove(c.begin(), c.end(), ' '), c.end());
            if (c.rfind(head, 0) == 0) found.push_back(c);
        }
        return found;
    }
    void ClearLog() { m_device->ClearCommands(); }

private:
    // Kept for Open, which decides from it whether a password has to be given.
    int m_type;
};

class ControlTypeTest : public SetupAppFixture, public testing::WithParamInterface<int> {};

// Which parts of the page a controller type has, and what Next stores.
TEST_P(ControlTypeTest, OpensWithItsPartsAndNextStoresTheStates) {
    const int type = GetParam();
    InChildProcess([type] {
        ControlSession s(type);
        // Each starting value is the opposite of what is chosen further down: the switch goes from
        // on to off, the buzzer from off to on, the mode from DF to BF. A value that Next failed
        // to store would therefore show.
        s.Open([] {
            Record().control.bSwitch = TRUE;
            Record().control.bBuzzer = FALSE;
            SetupCopyText(Record().control.szInitialMode, u"DF");
        });
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
        EXPECT_EQ(s.Frame().m_nStatusId, type == 3 ? IDS_GUIDE_CONTROL_AF : IDS_GUIDE_CONTROL);
        const bool focus = type == 2;  // type 1 has a fixed composition without a focus drive
        // The same list is checked both ways: enabled for type 2, disabled for types 1, 3 and 4.
        // The id is printed to tell which control failed.
        for (int id : {IDC_CT_FOCUS_GROUP, IDC_CT_PITCH, IDC_CT_ALF, IDC_CT_MEMORY, IDC_CT_CLEAR, IDC_CT_PITCH_UP,
                       IDC_CT_STEP_DOWN, IDC_CT_ADDRESS1, IDC_CT_VALUE1})
            EXPECT_EQ(s.Enabled(id), focus) << id;
        EXPECT_EQ(s.Enabled(IDC_CT_INITIAL_MODE), type != 3);
        EXPECT_EQ(s.Checked(IDC_CT_SWITCH_ON), 1);
        EXPECT_EQ(s.Checked(IDC_CT_BUZZER_OFF), 1);
        if (type != 3) {
            EXPECT_EQ(UiDriver::Text(s.On(IDC_CT_INITIAL_MODE)), u"DF");
        }

        if (focus) {
            // An arrow sets the speed and moves by one step.
            const int before = s.FocusPosition();
            ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_STEP_UP)));
            EXPECT_EQ(s.FocusPosition(), before + 1);
            // Comparing the whole list demands exactly one cZMB command since the log was cleared,
            // so opening the page must not move the drive either. A step sends 6 as its second
            // field, where a pitch sends 2.
            EXPECT_EQ(s.SentStarting("cZMB"), std::vector<std::string>{"cZMB1,6"});
            ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_STEP_DOWN)));
            EXPECT_EQ(s.FocusPosition(), before);
            // ALF shows what the controller holds; a click turns it over at once.
            const int alf = s.Checked(IDC_CT_ALF);
            // The record has to agree with the button as soon as the page is open, before any
            // click.
            EXPECT_EQ(Record().control.bAlfMode, alf);
            ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_ALF)));
            EXPECT_EQ(s.Checked(IDC_CT_ALF), 1 - alf);
        }
        // Read now because Next leaves the page and the button with it. The initial mode is read
        // early for the same reason.
        const int alfShown = s.Checked(IDC_CT_ALF);
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_SWITCH_OFF)));
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_BUZZER_ON)));
        if (type != 3) {
            // Entry 1 of the list is BF, as the check on chosen confirms after Next.
            ASSERT_TRUE(s.driver.SelectComboItem(s.On(IDC_CT_INITIAL_MODE), 1));
        }
        const std::u16string chosen = UiDriver::Text(s.On(IDC_CT_INITIAL_MODE));
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_NEXT)));
        EXPECT_NE(s.Page(), IDD_SETUP_CONTROL);
        const SetupControl& c = Record().control;
        // Types without a focus drive store 0, whatever their disabled button shows.
        EXPECT_EQ(c.bAlfMode, focus ? alfShown : 0);
        EXPECT_EQ(c.bSwitch, 0);
        EXPECT_EQ(c.bBuzzer, 1);
        if (type == 3) {
            // Nothing was selected for type 3, since its list is disabled; Next still stores the
            // fixed text OFF.
            EXPECT_EQ(std::u16string(c.szInitialMode), u"OFF");
        } else {
            EXPECT_EQ(chosen, u"BF");
            EXPECT_EQ(std::u16string(c.szInitialMode), u"BF");
        }
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

// The names end up as Type1 to Type4, so a failure names its controller type.
INSTANTIATE_TEST_SUITE_P(Types, ControlTypeTest, testing::Values(1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& info) { return "Type" + std::to_string(info.param); });

class ControlPageTest : public SetupAppFixture {};

TEST_F(ControlPageTest, APitchMovesByItsStepsAndStopsAtTheSoftwareLimit) {
    InChildProcess([] {
        ControlSession s(2);
        s.Open([&s] {
            // At 10 drive steps per unit the 100um pitch is 100 * 10 = 1000 steps, which takes the
            // drive from 500 to 1500 and back.
            theApp.m_InfoData.m_nFocusValuePerUnit = 10;
            s.Edit([](qm::emulator::ControllerModel& m) { m.Focus().SetPosition(500); });
        });
        // The limit is taken from the page, so the test holds for whatever range was loaded.
        const int upper = s.P().m_nZUpperLimit;
        // The first pitch ends at 1500. With a lower limit it would be cut short and the relative
        // move below would not be the one sent.
        ASSERT_GT(upper, 2000);
        ASSERT_TRUE(s.driver.SelectComboItem(s.On(IDC_CT_PITCH), 2));  // "100um"
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_PITCH_UP)));
        EXPECT_EQ(s.FocusPosition(), 1500);
        EXPECT_EQ(s.SentStarting("cZMB"), std::vector<std::string>{"cZMB1000,2"});
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_PITCH_DOWN)));
        EXPECT_EQ(s.FocusPosition(), 500);

        // Three steps under the limit a pitch goes to the limit; at it nothing is sent.
        s.Edit([upper](qm::emulator::ControllerModel& m) { m.Focus().SetPosition(upper - 3); });
        // The moves made so far are dropped so that the next comparison sees one click only.
        s.ClearLog();
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_PITCH_UP)));
        EXPECT_EQ(s.FocusPosition(), upper);
        // A full pitch of 1000 would overshoot by 997 steps, so the page sends cZMA with the
        // target position instead of cZMB with a distance.
        EXPECT_EQ(s.SentStarting("cZMA"), std::vector<std::string>{"cZMA" + std::to_string(upper) + ",2"});
        s.ClearLog();
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_PITCH_UP)));
        // The shorter head cZM covers both the absolute and the relative move.
        EXPECT_TRUE(s.SentStarting("cZM").empty());
        EXPECT_EQ(s.FocusPosition(), upper);
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

TEST_F(ControlPageTest, WithoutAValuePerUnitNoPitchMovesAndNoValueIsShown) {
    InChildProcess([] {
        ControlSession s(2);
        s.Open([] {
            // With 0 steps per unit, neither can a pitch be turned into drive steps nor a stored
            // position into a value to show.
            theApp.m_InfoData.m_nFocusValuePerUnit = 0;
            // A marker value: if the page wrote a converted result without a usable scale, the 7.0
            // would be gone.
            Record().control.dCompensation[0] = 7.0;
        });
        EXPECT_EQ(s.TextOf(IDC_CT_VALUE1), u"--------");
        EXPECT_EQ(Record().control.dCompensation[0], 7.0);
        const int before = s.FocusPosition();
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_PITCH_UP)));
        EXPECT_TRUE(s.SentStarting("cZM").empty());
        // A single step is counted in drive steps and needs no scale, so it still works.
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_STEP_UP)));
        EXPECT_EQ(s.FocusPosition(), before + 1);
    });
}

// What the label of an address shows for the value the controller holds.
TEST_F(ControlPageTest, ACompensationShowsInUnitsOrAsHyphensBelowTheLowerLimit) {
    // The stored 2500 at 100 steps per unit is 2500 / 100 = 25. That lies above -200 and is shown
    // as 25.00, but below 30, where hyphens take its place.
    struct Case {
        double lower;
        const char16_t* shown;
    };
    for (const Case& c : {Case{-200.0, u"25.00"}, Case{30.0, u"--------"}}) {
        InChildProcess([c] {
            ControlSession s(2);
            s.Open([&s, &c] {
                theApp.m_InfoData.m_nFocusValuePerUnit = 100;
                // The limit is in units like the label, not in drive steps.
                Record().control.dLowerLimit = c.lower;
                CComPtr<IPresets> presets;
                ASSERT_EQ(s.root->get_Presets(&presets), S_OK);
                // Mode 0 at position 1 is the preset that the first label reads.
                ASSERT_EQ(presets->SetMemorizedPresetsEx(AccessoryZDrive, static_cast<EnumObservationMode>(0), 1, 2500),
                          S_OK);
            });
            EXPECT_EQ(s.TextOf(IDC_CT_VALUE1), c.shown);
            EXPECT_EQ(Record().control.dCompensation[0], 25.0) << "kept also when hyphens show";
        });
    }
}

TEST_F(ControlPageTest, AnAddressRadioMovesTheNosepieceUnlessTheSafetyLockRefuses) {
    InChildProcess([] {
        ControlSession s(2);
        s.Open();
        // Nosepiece positions count from 1 and m_nAddress from 0. Position 3 thus means address 2
        // and the radio IDC_CT_ADDRESS1 + 2.
        const int first = s.Nosepiece();
        ASSERT_GE(first, 1);
        EXPECT_EQ(s.P().m_nAddress, first - 1);
        EXPECT_EQ(s.Checked(IDC_CT_ADDRESS1 + first - 1), 1);
        // Five positions: rows 6 and 7 are hidden.
        EXPECT_TRUE(::IsWindowVisible(s.On(IDC_CT_ADDRESS1 + 4)));
        EXPECT_FALSE(::IsWindowVisible(s.On(IDC_CT_ADDRESS1 + 5)));
        EXPECT_FALSE(::IsWindowVisible(s.On(IDC_CT_VALUE1 + 6)));

        // The target differs from the current position and is never 5, so the press on radio 5
        // under the safety lock always asks for a real move.
        const int target = first == 3 ? 4 : 3;
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_ADDRESS1 + target - 1)));
        EXPECT_EQ(s.Nosepiece(), target);
        EXPECT_EQ(s.P().m_nAddress, target - 1);

        // The current radio again sends nothing.
        s.ClearLog();
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_ADDRESS1 + target - 1)));
        // The whole log must be empty, so not even a query goes out.
        EXPECT_TRUE(s.Commands().empty());

        // The lock is set only now, after an ordinary move has been seen to work with the same
        // radios.
        s.Edit([](qm::emulator::ControllerModel& m) { m.Turrets().SetSafetyLock(true); });
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_ADDRESS1 + 4)));
        EXPECT_EQ(s.Frame().m_nErrorId, IDS_SAFETY_LOCK);
        EXPECT_EQ(s.Nosepiece(), target);
        EXPECT_EQ(s.P().m_nAddress, target - 1);
        // The click has already checked the new radio, so after the refusal the page must put the
        // check back on the position really held.
        EXPECT_EQ(s.Checked(IDC_CT_ADDRESS1 + 4), 0);
        EXPECT_EQ(s.Checked(IDC_CT_ADDRESS1 + target - 1), 1);
    });
}

TEST_F(ControlPageTest, AnAddressAboveTheRowsShownStaysAmongThem) {
    InChildProcess([] {
        ControlSession s(2);
        // With three rows the valid addresses are 0 to 2, wherever the nosepiece of the controller
        // stands, and the fourth row is hidden.
        s.Open([] { theApp.m_InfoData.m_nNosepieceNum = 3; });
        EXPECT_LE(s.P().m_nAddress, 2);
        EXPECT_FALSE(::IsWindowVisible(s.On(IDC_CT_ADDRESS1 + 3)));
    });
}

TEST_F(ControlPageTest, MemoryAndClearSendElevenModesAndNeverStayPressedAlfSendsItsMode) {
    InChildProcess([] {
        ControlSession s(2);
        s.Open();
        // Commands count positions from 1, the page counts addresses from 0.
        const int address = s.P().m_nAddress + 1;
        for (int id : {IDC_CT_MEMORY, IDC_CT_CLEAR}) {
            s.ClearLog();
            ASSERT_TRUE(s.driver.Click(s.On(id)));
            EXPECT_EQ(s.Checked(id), 0) << id;
            const auto sent = s.SentStarting("cMPS8");
            // This stops here on a wrong count, because the checks below describe the complete
            // set.
            ASSERT_EQ(sent.size(), 11u) << id;
            std::string modes;
            for (const std::string& c : sent) {
                const PresetCommand p = Parse(c);
                EXPECT_EQ(p.position, std::to_string(address)) << c;
                // Operation 1 stores the present position, operation 0 clears the preset.
                EXPECT_EQ(p.operation, id == IDC_CT_MEMORY ? "1" : "0") << c;
                modes += p.mode;
            }
            // Joining the modes checks their order as well as their number. Modes 0 and 6 are not
            // among the eleven.
            EXPECT_EQ(modes, "12345789ABC");
            // The label is read again from mode 0.
            EXPECT_EQ(s.SentStarting("rMPR8:0," + std::to_string(address) + ",0").size(), 1u) << id;
        }
        s.ClearLog();
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_ALF)));
        EXPECT_EQ(s.SentStarting("cCSG8").size(), 1u);
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

TEST_F(ControlPageTest, AnImportedCompensationIsWrittenWhereTheControllerDiffersAndUnnamedAddressesCleared) {
    InChildProcess([] {
        ControlSession s(2);
        s.Open([&s] {
            theApp.m_InfoData.m_nFocusValuePerUnit = 10;
            SetupControl& c = Record().control;
            c.dLowerLimit = -2000.0;
            // This value marks an address without compensation. It lies far below the lower limit
            // of -2000, while 12.5 lies above it.
            for (double& value : c.dCompensation) value = -4294967295.0;  // as an import leaves unnamed addresses
            // Index 1 is address 2, and 12.5 units at 10 steps per unit is the 125 looked for in
            // the commands.
            c.dCompensation[1] = 12.5;
            // With this flag set, the page writes the imported values while it opens. It must be
            // reset afterwards, as checked below.
            c.bCompensationPending = TRUE;
            // DF already holds it.
            CComPtr<IPresets> presets;
            ASSERT_EQ(s.root->get_Presets(&presets), S_OK);
            // Mode 2 at position 2 gets the same 125 beforehand, so the page has no reason to
            // write it again.
            ASSERT_EQ(presets->SetMemorizedPresetsEx(AccessoryZDrive, static_cast<EnumObservationMode>(2), 2, 125), S_OK);
        });
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
        EXPECT_FALSE(Record().control.bCompensationPending);
        int written = 0;
        int cleared = 0;
        for (const std::string& c : s.SentStarting("cMPS8")) {
            const PresetCommand p = Parse(c);
            // Operation 2 carries a value of its own, unlike 1 and 0, and only for it is the
            // fourth field read.
            if (p.operation == "2") {
                ++written;
                EXPECT_EQ(p.position, "2") << c;
                EXPECT_NE(p.mode, "2") << c;
                EXPECT_EQ(std::stod(p.value), 125.0) << c;
            } else if (p.operation == "0" && p.position == "3") {
                // Address 3 is counted as the example of an address that the import left without a
                // value.
                ++cleared;
            }
        }
        // Of the eleven modes, the one that already held 125 is skipped, which leaves ten.
        EXPECT_EQ(written, 10);
        EXPECT_EQ(cleared, 11) << "address 3 had no value in the file";
        // Mode 0 is not one of the modes written, so the label of address 2 still reads zero
        // although the import gave it 12.5.
        EXPECT_EQ(s.TextOf(IDC_CT_VALUE1 + 1), u"0.0") << "the label reads mode 0";
    });
}

// The illumination group by controller type and lamp mode.
// A type-2 controller with a halogen reflected-light lamp (no shutter, no ND
// filter), or with the maker's fibre illuminator (shutter and ND filter, no lamp).
constexpr const char* kHalogen = "1221121000000000";
// The two strings differ only in their second character, 2 against 4, so any difference between
// the two epi cases comes from that one accessory.
constexpr const char* kFibre = "1421121000000000";

struct LampCase {
    const char* name;
    int type;
    // A null pointer leaves the accessory string of the emulated controller as it is.
    const char* accessories;
    int mode;  // -1: the controller answers no mode it knows; -2: it refuses to tell
    // These are the parts expected to be enabled, not settings given to the page.
    bool epi, shutter, nd, dia;
};
const LampCase kLampCases[] = {
    {"Type2Unknown", 2, kHalogen, -1, false, false, false, false},
    {"Type2Unreadable", 2, kHalogen, -2, false, false, false, false},
    {"Type2Disabled", 2, kHalogen, 0, false, false, false, false},
    {"Type2Epi", 2, kHalogen, 1, true, false, false, false},
    {"Type2EpiFibre", 2, kFibre, 1, false, true, true, false},
    {"Type2Dia", 2, kHalogen, 2, false, false, false, true},
    {"Type2Both", 2, kHalogen, 3, true, false, false, true},
    {"Type4Both", 4, nullptr, 3, false, false, false, false},
    {"Type4Epi", 4, nullptr, 1, false, false, false, false},
};

class ControlLampTest : public SetupAppFixture, public testing::WithParamInterface<LampCase> {};

TEST_P(ControlLampTest, BindsTheLampPartsOfTheMode) {
    const LampCase c = GetParam();
    InChildProcess([c] {
        ControlSession s(c.type, Backend::Emulator, c.accessories);
        s.Open([&s, &c] {
            // This is set for type 4 too, so there the group is off because of the controller type
            // and not because of this flag.
            Record().interlock.bLampMode = 1;
            if (c.type == 4) return;  // the group is off whatever the mode
            if (c.mode >= 0) {
                CComPtr<IPresets> presets;
                ASSERT_EQ(s.root->get_Presets(&presets), S_OK);
                // The mode is set through the SDK, so the page has to read it back from the
                // controller when it opens.
                ASSERT_EQ(presets->put__EpiDiaLampMode(static_cast<EnumEpiDiaLampMode>(c.mode)), S_OK);
            } else if (c.mode == -1) {
                // The reply arrives but carries 9, which is none of the modes 0 to 3 used in the
                // table. The page treats it as no lamp at all and reports no error.
                s.m_device->ScriptCommand("rLMB", qm::emulator::Exchange::Reply({"aLMB9"}), 1);
            } else {
                s.m_device->ScriptCommand("rLMB", qm::emulator::Exchange::Refuse('1'), 1);
            }
        });
        // An unreadable mode disables the whole group, its frame too, before
        // anything else is touched, and stays reported.
        EXPECT_EQ(s.Frame().m_nErrorId, c.mode == -2 ? static_cast<UINT>(IDS_RECEIVE_ERROR) : 0u);
        EXPECT_EQ(s.Enabled(IDC_CT_CHECK_EPI), c.epi);
        EXPECT_EQ(s.Enabled(IDC_CT_SLIDER_EPI), c.epi);
        EXPECT_EQ(s.Enabled(IDC_CT_CHECK_SHUTTER), c.shutter);
        EXPECT_EQ(s.Enabled(IDC_CT_ND), c.nd);
        EXPECT_EQ(s.Enabled(IDC_CT_CHECK_DIA), c.dia);
        EXPECT_EQ(s.Enabled(IDC_CT_SLIDER_DIA), c.dia);
        // An unknown mode leaves the frame of the group enabled with all its parts off; a refused
        // query disables the frame as well.
        EXPECT_EQ(s.Enabled(IDC_CT_ILLUMINATION_GROUP), c.type != 4 && c.mode != -2);
        if (c.epi) {
            EXPECT_EQ(s.TextOf(IDC_CT_EPI_MIN), u"1.0");
            EXPECT_EQ(s.TextOf(IDC_CT_EPI_MAX), u"12.0");
        } else if (c.type != 4) {
            // When no epi lamp applies, the page empties the label. After a refusal it stops
            // before that, and the label still reads max.
            EXPECT_EQ(s.TextOf(IDC_CT_EPI_MAX), c.mode == -2 ? u"max" : u"");
        }
        if (c.dia) {
            EXPECT_EQ(s.TextOf(IDC_CT_DIA_MAX), u"12.0");
        }
        // The aperture stop is opened whenever the group is in use.
        EXPECT_EQ(s.SentStarting("cARC").size(), c.type == 4 || c.mode == -2 ? 0u : 1u);
        if (c.dia) {
            // A lamp switched at the microscope shows in its check box.
            s.m_device->AtTheMicroscope([](qm::emulator::ControllerModel& m) { m.Lamps().SetDiaOn(true); });
            // The change reaches the page through its messages, so the test pumps until the check
            // box follows instead of reading it at once.
            EXPECT_TRUE(qm::ui::PumpUntil([&s] { return s.Checked(IDC_CT_CHECK_DIA) == 1; }));
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, ControlLampTest, testing::ValuesIn(kLampCases),
                         [](const testing::TestParamInfo<LampCase>& info) { return std::string(info.param.name); });

TEST_F(ControlPageTest, OnTheSimulatorThePageOpensAndDrives) {
    InChildProcess([] {
        ControlSession s(1, Backend::Simulator);
        // The simulator session is checked only through the clicks and the final error state,
        // since the model helpers need an emulated device.
        s.Open();
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_STEP_UP)));
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_ADDRESS1 + 1)));
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_MEMORY)));
        ASSERT_TRUE(s.driver.Click(s.On(IDC_CT_CLEAR)));
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_NEXT)));
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

TEST_F(ControlPageTest, ThePageInEnglishAndJapanese) {
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        const std::string suffix = std::string(lang).substr(0, 2);
        InChildProcess([lang, suffix] {
            // The language has to be set before the session creates the wizard, so that its
            // windows come up in it.
            UiLanguage language(lang);
            ControlSession s(2, Backend::Emulator, kHalogen);
            // As in the lamp tests, this is set before the page opens; together with the halogen
            // accessories it puts the illumination group into the picture.
            s.Open([] { Record().interlock.bLampMode = 1; });
            // The group boxes do not fill their insides: let the frame paint
            // over what the page before left there.
            ::ShowWindow(s.P().m_hWnd, SW_HIDE);
            // The hide is worked off before the page is shown again; otherwise the frame would get
            // no chance to paint over the old contents.
            s.driver.Pump();
            ::ShowWindow(s.P().m_hWnd, SW_SHOW);
            ::RedrawWindow(s.Frame().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            // The repaint requested above must be finished before the picture is taken.
            s.driver.Pump();
            EXPECT_TRUE(qm::gdi::CaptureWindowToPng(s.Frame().m_hWnd,
                                                    WizardArtifactPath("wizard-control-" + suffix + ".png").c_str()));
        });
    }
}

}  // namespace
}  // namespace qm::test
