// Loading the set-up, driven through the control as a person would, on the
// SDK's simulator and on an emulated controller: the device choice, the
// load and its busy events, the password gate, the Connect, Password and
// Reset System buttons, the lamp-type change, End and the destruction of
// the control, and a device that goes away in the middle of a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/mfc/OleInterfaces.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/gdi/Gdi.h"
#include "setupcontrol/control/QMSetupCtrl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/QMSetupIds.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/DlgSetupBase.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "setupcontrol/wizard/WizardResources.h"
#include "tests/emulator/ControllerModel.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"
#include "tests/setupcontrol/core/SdkSession.h"
#include "tests/setupcontrol/core/SetupAppFixture.h"
#include "tests/setupcontrol/wizard/WizardFixture.h"
#include "tests/setupcontrol/wizard/WizardSession.h"
#include "tests/support/ModuleRegistration.h"
#include "tests/support/ParameterComponent.h"
#include "tests/support/UiDriver.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {


// ---- the contract: the same person, the simulator or an emulated controller ----

class LoadContractTest : public SetupAppFixture, public testing::WithParamInterface<Backend> {};

// Gives the answer to queue for the password question of a type that asks. The simulator puts no
// such question, so it gets no answer at all; "abc" is the emulated controller's password.
std::optional<std::u16string> PasswordFor(Backend backend) {
    return backend == Backend::Emulator ? std::optional<std::u16string>(u"abc") : std::nullopt;
}

TEST_P(LoadContractTest, TheFirstStartConnectsTheOnlyDeviceWithoutAskingAndLoads) {
    const Backend backend = GetParam();
    InChildProcess([backend] {
        LoadSession s(backend, 2);
        s.Load(PasswordFor(backend));
        EXPECT_TRUE(s.driver.MessageBoxes().empty());
        // Slot 0 is the simulator and emulated controllers count from slot 1, here and in the
        // tests below.
        EXPECT_EQ(s.CurrentSlot(), backend == Backend::Emulator ? 1 : 0);
        EXPECT_TRUE(s.Connected(theApp.m_pDevice));
        EXPECT_TRUE(theApp.m_SetupData.m_bLoaded);
        EXPECT_EQ(theApp.m_InfoData.m_nControllerType, 2);
        // The whole list is compared, so a second busy phase, a missing end or an extra event
        // fails as well as a wrong order.
        EXPECT_EQ(s.sink.events, (std::vector<std::string>{"WindowBusy 1", "WindowBusy 0"}));
        // Accessories on a real controller; the simulator cannot reach it and starts on System Name.
        EXPECT_EQ(s.Page(), backend == Backend::Emulator ? IDD_SETUP_COMPOSE : IDD_SETUP_SYSTEMNAME);
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
        EXPECT_TRUE(UiDriver::Enabled(s.Frame().m_hWnd));
        EXPECT_TRUE(theApp.m_bPasswordAccepted);
        EXPECT_TRUE(UiDriver::Enabled(s.Item(IDC_CHANGE_PASSWORD)));
    });
}

TEST_P(LoadContractTest, ConnectReadsTheDeviceAgain) {
    const Backend backend = GetParam();
    InChildProcess([backend] {
        LoadSession s(backend, 2);
        const bool emulator = backend == Backend::Emulator;
        s.Load(PasswordFor(backend));
        // Drops the events of the first load, so that the list compared below belongs to Connect
        // alone.
        s.sink.events.clear();
        // Cleared by hand, because the first load left it TRUE; finding it TRUE again proves that
        // the device was really read a second time.
        theApp.m_SetupData.m_bLoaded = FALSE;
        // The simulator alone is taken again without asking; a controller is chosen from the list.
        if (emulator) {
            std::vector<std::u16string> lines;
            // Answers to modal dialogs are queued before the click that opens them, as the click
            // does not return while a dialog waits. Row 0 of the list is the controller in slot 1,
            // and `lines` receives the rows while the dialog is open.
            s.ChooseDevice(0, &lines);
            s.AnswerPassword(u"abc");
            ASSERT_TRUE(s.driver.Click(s.Item(IDC_CONNECT)));
            ASSERT_TRUE(s.WaitForLoad());
            EXPECT_EQ(lines.size(), 1u);
        } else {
            ASSERT_TRUE(s.driver.Click(s.Item(IDC_CONNECT)));
            ASSERT_TRUE(s.WaitForLoad());
        }
        EXPECT_EQ(s.sink.events, (std::vector<std::string>{"WindowBusy 1", "WindowBusy 0"}));
        EXPECT_TRUE(theApp.m_SetupData.m_bLoaded) << "read again";
        EXPECT_EQ(s.CurrentSlot(), emulator ? 1 : 0);
        EXPECT_TRUE(s.Connected(theApp.m_pDevice)) << "the same device is not disconnected";
        if (emulator) {
            EXPECT_FALSE(s.Model([](auto& m) { return m.SwitchEnabled(); }));
            // The first load switched the controller's switch off, so the second load finds it
            // off. If that second finding were what End restores, the switch would stay off here.
            EXPECT_EQ(s.control->End(), 0);
            EXPECT_TRUE(s.Model([](auto& m) { return m.SwitchEnabled(); })) << "as found before the first load";
            EXPECT_TRUE(s.Model([](auto& m) { return m.BuzzerEnabled(); }));
        }
    });
}

TEST_P(LoadContractTest, ResetSystemOfTheRevolverFamilySendsItsCommandAndEndsTheHost) {
    const Backend backend = GetParam();
    InChildProcess([backend] {
        LoadSession s(backend, 6);
        // No password is passed for either backend, since type 6 does not ask for one.
        s.Load();
        EXPECT_EQ(s.Page(), IDD_SETUP_SYSTEMNAME);
        ASSERT_TRUE(UiDriver::Shown(s.Item(IDC_RESET_SYSTEM)));
        // The boxes are expected in this order: the question before the reset, then the request to
        // reboot once the command has gone out.
        s.driver.ExpectMessageBox(u"Really ?", IDOK);
        s.driver.ExpectMessageBox(u"Please reboot a system.", IDOK);
        s.sink.events.clear();
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_RESET_SYSTEM)));
        EXPECT_EQ(s.sink.events, (std::vector<std::string>{"EndNotice"}));
        if (backend == Backend::Emulator) {
            // The command can be looked up on the emulated controller alone; with the simulator
            // the event and the absence of an error have to do.
            EXPECT_TRUE(s.Sent("cDEF"));
        }
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

TEST_P(LoadContractTest, EndGivesTheMicroscopeBackAndAnotherStartLoadsAgain) {
    const Backend backend = GetParam();
    InChildProcess([backend] {
        LoadSession s(backend, 2);
        const bool emulator = backend == Backend::Emulator;
        s.Load(PasswordFor(backend));
        // A reference of the test's own: End clears theApp.m_pDevice, and the device must still be
        // there to be asked whether it is connected.
        CComPtr<IOrvekQmDevice> device = theApp.m_pDevice;
        EXPECT_EQ(s.control->End(), 0);
        EXPECT_EQ(theApp.m_pDevice, nullptr);
        EXPECT_FALSE(s.Connected(device));
        EXPECT_FALSE(::IsWindowVisible(s.Frame().m_hWnd));
        // Page 0 stands for no page shown, which differs from every page id the wizard uses.
        EXPECT_EQ(s.Page(), 0);
        s.sink.events.clear();
        // A new session: the only device is taken again without asking.
        if (emulator) s.AnswerPassword(u"abc");
        // Started on the same SDK root and the same control as before, so anything End had failed
        // to let go of would get in the way here.
        ASSERT_EQ(s.control->Start(s.root), 0);
        ASSERT_TRUE(s.WaitForLoad());
        EXPECT_TRUE(::IsWindowVisible(s.Frame().m_hWnd));
        EXPECT_NE(s.Page(), 0);
        EXPECT_EQ(s.sink.events, (std::vector<std::string>{"WindowBusy 1", "WindowBusy 0"}));
    });
}

TEST_P(LoadContractTest, EndDuringTheLoadWaitsForTheThreadAndDropsWhatItRead) {
    const Backend backend = GetParam();
    InChildProcess([backend] {
        LoadSession s(backend, 2);
        ASSERT_EQ(s.control->Start(s.root), 0);
        // Start returns while the reading thread is still there, and this handle shows it. Without
        // a running thread the End below would not test an interrupted load.
        ASSERT_NE(s.Frame().m_hLoadThread, nullptr);
        // The test handles no messages between Start and End, so End itself has to wait for the
        // thread and discard its result.
        EXPECT_EQ(s.control->End(), 0);
        EXPECT_EQ(s.Frame().m_hLoadThread, nullptr);
        EXPECT_FALSE(theApp.m_SetupData.m_bLoaded);
        EXPECT_EQ(theApp.m_pDevice, nullptr);
        EXPECT_TRUE(UiDriver::Enabled(s.Frame().m_hWnd));
        // The busy phase must be closed even for a load that is thrown away, or the host would go
        // on treating the control as busy.
        EXPECT_EQ(s.sink.events, (std::vector<std::string>{"WindowBusy 1", "WindowBusy 0"}));
        // A message the thread posted before it ended may still be in the queue. It is delivered
        // here, so that the check of the page also covers a late arrival.
        ASSERT_TRUE(qm::ui::PumpUntilQuiescent());
        EXPECT_EQ(s.Page(), 0) << "no password gate and no page after the load was dropped";
    });
}

INSTANTIATE_TEST_SUITE_P(Backends, LoadContractTest, testing::Values(Backend::Simulator, Backend::Emulator),
                         [](const testing::TestParamInfo<Backend>& info) { return BackendName(info.param); });

// ---- per controller type -----------------------------------------------------------

struct TypeCase {
    int type;
    // True where a real controller of the type puts the password question; the simulator puts it
    // for no type.
    bool asksPassword;
    // What Reset System must send to the controller for this type.
    const char* resetCommand;
};
// Types 1, 2 and 4 ask for a password and share one reset command. Types 5 to 7 ask for none and
// share another, and type 3 has a command of its own.
const TypeCase kTypes[] = {{1, true, "cISD0"}, {2, true, "cISD0"}, {3, false, "cDEC1"}, {4, true, "cISD0"},
                           {5, false, "cDEF"}, {6, false, "cDEF"},  {7, false, "cDEF"}};

class LoadTypeTest : public SetupAppFixture, public testing::WithParamInterface<TypeCase> {};

TEST_P(LoadTypeTest, TheSimulatorNeverAsksForThePassword) {
    const TypeCase c = GetParam();
    InChildProcess([c] {
        LoadSession s(Backend::Simulator, c.type);
        s.Load();
        EXPECT_TRUE(theApp.m_SetupData.m_bLoaded);
        // Type 3 is the exception: its set-up loads, yet the flag stays FALSE. Types 5 to 7 have
        // no password either, but count as accepted.
        EXPECT_EQ(theApp.m_bPasswordAccepted, c.type == 3 ? FALSE : TRUE);
    });
}

TEST_P(LoadTypeTest, AControllerAsksForItsPasswordUnlessItsTypeHasNone) {
    const TypeCase c = GetParam();
    InChildProcess([c] {
        LoadSession s(Backend::Emulator, c.type);
        if (c.asksPassword) {
            // A wrong password is refused and asked again; the right one opens Password and Reset System.
            s.driver.ExpectMessageBox(u"Password is not correct.", IDOK);
            // The answers are used up in order: "abd" brings the message box and a second
            // question, which "abc" then settles. Load queues a single answer, so this branch
            // starts and waits by itself.
            s.AnswerPassword(u"abd");
            s.AnswerPassword(u"abc");
            ASSERT_EQ(s.control->Start(s.root), 0);
            ASSERT_TRUE(s.WaitForLoad());
        } else {
            s.Load();
        }
        EXPECT_EQ(theApp.m_bPasswordAccepted, c.type == 3 ? FALSE : TRUE);
        // Follows asksPassword and not the accepted flag: type 5 is accepted without a question,
        // but has no password that could be changed.
        EXPECT_EQ(UiDriver::Enabled(s.Item(IDC_CHANGE_PASSWORD)), c.asksPassword);
        EXPECT_TRUE(UiDriver::Enabled(s.Item(IDC_RESET_SYSTEM))) << "type 3: enabled by the loaded set-up";
    });
}

TEST_P(LoadTypeTest, ResetSystemSendsTheCommandOfTheControllerType) {
    const TypeCase c = GetParam();
    InChildProcess([c] {
        LoadSession s(Backend::Emulator, c.type);
        // A password is queued just for the types that ask, as an answer nobody asks for would be
        // left over.
        s.Load(c.asksPassword ? std::optional<std::u16string>(u"abc") : std::nullopt);
        s.driver.ExpectMessageBox(u"Really ?", IDOK);
        s.driver.ExpectMessageBox(u"Please reboot a system.", IDOK);
        s.sink.events.clear();
        HWND reset = s.Item(IDC_RESET_SYSTEM);
        // Click needs a visible button, so for type 3 the button is checked and its WM_COMMAND
        // sent straight to the frame, which runs the same handler as a real click.
        if (c.type == 3) {
            // No page of the autofocus controller shows the button; its handler still knows the command.
            EXPECT_FALSE(UiDriver::Shown(reset));
            ::SendMessageW(reset, BM_SETCHECK, BST_CHECKED, 0);
            ::SendMessageW(s.Frame().m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_RESET_SYSTEM, BN_CLICKED),
                           reinterpret_cast<LPARAM>(reset));
        } else {
            ASSERT_TRUE(s.driver.Click(reset));
        }
        EXPECT_TRUE(s.Sent(c.resetCommand));
        EXPECT_EQ(s.sink.events, (std::vector<std::string>{"EndNotice"}));
    });
}

INSTANTIATE_TEST_SUITE_P(ControllerTypes, LoadTypeTest, testing::ValuesIn(kTypes),
                         [](const testing::TestParamInfo<TypeCase>& info) {
                             // Gives names such as LoadTypeTest/Type4, so that a failure tells its
                             // controller type without counting through the table.
                             return "Type" + std::to_string(info.param.type);
                         });

// ---- a real controller ---------------------------------------------------------------

using LoadEmulatorTest = SetupAppFixture;

TEST_F(LoadEmulatorTest, WithTwoControllersTheChooserRefusesOneThatIsGone) {
    InChildProcess([] {
        // The last argument asks for two controllers; with a single one the first start would take
        // it without showing the chooser.
        LoadSession s(Backend::Emulator, 2, 2);
        // The list of devices counts from 0, so at(1) is the controller in slot 2. It goes away
        // before Start, so the chooser is the first to find out.
        s.m_emulator->Devices().at(1)->Unplug();
        std::vector<std::u16string> lines;
        UINT errorOnSecondChoice = 0;
        s.ChooseDevice(1, &lines);  // slot 2: its controller went away
        // The refused choice brings the chooser up again. The error id is picked up while that
        // second dialog is open, because the good choice clears it and it could not be seen
        // afterwards.
        s.ChooseDevice(0, nullptr, &errorOnSecondChoice);
        s.AnswerPassword(u"abc");
        ASSERT_EQ(s.control->Start(s.root), 0);
        ASSERT_TRUE(s.WaitForLoad());
        // Both controllers keep a row in the list; the one that is gone shows a text in its place,
        // so the row numbers still match the slots.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], u"Not Connected.");
        EXPECT_EQ(errorOnSecondChoice, static_cast<UINT>(IDS_CONNECT_ERROR));
        EXPECT_EQ(s.Frame().m_nErrorId, 0u) << "cleared by the good choice";
        EXPECT_EQ(s.CurrentSlot(), 1);
        EXPECT_TRUE(theApp.m_SetupData.m_bLoaded);
    });
}

TEST_F(LoadEmulatorTest, CancelOnTheFirstStartTakesTheSimulatorWithoutAMessage) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2, 2);
        // Minus one cancels the chooser. No password answer is queued, as the simulator taken
        // instead puts no question.
        s.ChooseDevice(-1);
        ASSERT_EQ(s.control->Start(s.root), 0);
        ASSERT_TRUE(s.WaitForLoad());
        EXPECT_EQ(s.CurrentSlot(), 0);
        EXPECT_TRUE(s.driver.MessageBoxes().empty());
        EXPECT_TRUE(theApp.m_bPasswordAccepted);
    });
}

// A controller met for the first time reads its tables inside the connect,
// for minutes: the busy window and "Communicating..." show from its start,
// in one busy phase with the load.
TEST_F(LoadEmulatorTest, TheBusyWindowShowsFromTheStartOfTheConnect) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2, 2);
        // The first load takes controller 1, so that controller 2 is still unconnected when
        // Connect is pressed and the moment before its connect can be observed.
        s.ChooseDevice(0);
        s.AnswerPassword(u"abc");
        ASSERT_EQ(s.control->Start(s.root), 0);
        ASSERT_TRUE(s.WaitForLoad());
        ASSERT_EQ(s.CurrentSlot(), 1);
        CComPtr<IOrvekQmDevices> devices;
        ASSERT_EQ(s.root->get_Devices(&devices), S_OK);
        CComPtr<IOrvekQmDevice> second;
        ASSERT_EQ(devices->get_Item(2, &second), S_OK);
        ASSERT_FALSE(s.Connected(second));
        // Each starting value is the opposite of, or different from, the one expected. If
        // "WindowBusy 1" never came, all three checks would fail instead of passing on defaults.
        struct {
            bool connected = true;
            UINT status = 0;
            bool busy = false;
        } atBusy;
        // Runs inside the event, the one moment at which busy window and status can be seen before
        // the connect has happened; after WaitForLoad both would show the finished state.
        s.sink.onEvent = [&](const std::string& event) {
            if (event != "WindowBusy 1") return;
            atBusy.connected = s.Connected(second);
            atBusy.status = s.Frame().m_nStatusId;
            atBusy.busy = s.Frame().BusyRunning();
        };
        s.sink.events.clear();
        s.ChooseDevice(1);
        s.AnswerPassword(u"abc");
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_CONNECT)));
        ASSERT_TRUE(s.WaitForLoad());
        // The handler refers to locals declared after the session, which are destroyed before it.
        // Taking it off here keeps an event during the session's teardown from reaching them.
        s.sink.onEvent = nullptr;
        EXPECT_FALSE(atBusy.connected) << "before the connect";
        EXPECT_EQ(atBusy.status, static_cast<UINT>(IDS_BUSY_READING));
        EXPECT_TRUE(atBusy.busy);
        // A single pair covers both connect and load; two pairs would mean that the busy window
        // closed and opened again in between.
        EXPECT_EQ(s.sink.events, (std::vector<std::string>{"WindowBusy 1", "WindowBusy 0"}));
        EXPECT_EQ(s.CurrentSlot(), 2);
        EXPECT_TRUE(s.Connected(second));
        EXPECT_TRUE(theApp.m_SetupData.m_bLoaded);
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

TEST_F(LoadEmulatorTest, CancelOnConnectKeepsThePresentControllerWithoutReloading) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        s.Load(u"abc");
        s.sink.events.clear();
        s.ChooseDevice(-1);
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_CONNECT)));
        // Has to succeed at once when there is no load to wait for, which is the case after the
        // cancelled choice.
        ASSERT_TRUE(s.WaitForLoad());
        EXPECT_TRUE(s.sink.events.empty()) << "no busy window: nothing is reloaded";
        EXPECT_EQ(s.CurrentSlot(), 1);
        EXPECT_TRUE(s.Connected(theApp.m_pDevice));
        EXPECT_TRUE(s.driver.MessageBoxes().empty());
    });
}

TEST_F(LoadEmulatorTest, CancelOnConnectAfterTheControllerWentTakesTheSimulatorWithAMessage) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        s.Load(u"abc");
        ASSERT_EQ(s.CurrentSlot(), 1);
        // Unplugged after a good load, so the wizard still holds a device that no longer answers.
        // This is what sets the case apart from a plain cancel, which keeps the present
        // controller.
        s.m_device->Unplug();
        s.driver.ExpectMessageBox(u"Connect with the simulation device, because it is not connected now.", IDOK);
        s.ChooseDevice(-1);
        s.sink.events.clear();
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_CONNECT)));
        ASSERT_TRUE(s.WaitForLoad());
        EXPECT_EQ(s.CurrentSlot(), 0);
        // Unlike the cancel with a working controller, this one does reload: the simulator's
        // set-up has to replace that of the controller that went.
        EXPECT_EQ(s.sink.events, (std::vector<std::string>{"WindowBusy 1", "WindowBusy 0"}));
        EXPECT_TRUE(theApp.m_bPasswordAccepted) << "the simulator asks for none";
    });
}

TEST_F(LoadEmulatorTest, CancelOnThePasswordLeavesPasswordAndResetDisabled) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        // An empty optional cancels the password question, where a text would be typed in and
        // confirmed.
        s.AnswerPassword(std::nullopt);
        ASSERT_EQ(s.control->Start(s.root), 0);
        ASSERT_TRUE(s.WaitForLoad());
        EXPECT_FALSE(theApp.m_bPasswordAccepted);
        // Refusing the password does not undo the load: the wizard opens on its usual first page,
        // with just the two guarded buttons closed.
        EXPECT_EQ(s.Page(), IDD_SETUP_COMPOSE);
        EXPECT_FALSE(UiDriver::Enabled(s.Item(IDC_CHANGE_PASSWORD)));
        EXPECT_FALSE(UiDriver::Enabled(s.Item(IDC_RESET_SYSTEM)));
    });
}

TEST_F(LoadEmulatorTest, PasswordChangeNeedsTheOldPassword) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        s.Load(u"abc");
        // Queues one complete round in advance: the dialog is filled in and confirmed, then the
        // question box is answered. Nothing happens until the button is clicked.
        auto answer = [&s](const std::u16string& old, const std::u16string& fresh) {
            // The two texts are captured by copy, because this handler runs long after `answer`
            // has returned and its parameters are gone.
            s.driver.OnModalDialog([&s, old, fresh](HWND dialog) {
                EXPECT_TRUE(s.driver.Type(UiDriver::Item(dialog, IDC_OLD_PASSWORD), old));
                EXPECT_TRUE(s.driver.Type(UiDriver::Item(dialog, IDC_NEW_PASSWORD), fresh));
                EXPECT_TRUE(s.driver.Click(dialog, IDOK));
            });
            s.driver.ExpectMessageBox(u"Really ?", IDOK);
        };
        answer(u"abd", u"xyz");
        // Expected after the "Really ?" of the first round, so the old password is compared once
        // the person has confirmed, not while the dialog is still open.
        s.driver.ExpectMessageBox(u"OldPassword is not correct.", IDOK);
        answer(u"abc", u"xyz");
        // One click goes through both rounds: the wrong old password leads to the message and to a
        // new dialog, and the second round then succeeds.
        ASSERT_TRUE(s.driver.Click(s.Item(IDC_CHANGE_PASSWORD)));
        EXPECT_EQ(std::u16string(theApp.m_SetupData.m_Setup.szPassword), u"xyz");
        EXPECT_EQ(s.Model([](auto& m) { return m.Password(); }), "abc") << "reaches the controller with the next send";
    });
}

TEST_F(LoadEmulatorTest, TheLoadTakesSwitchAndBuzzerAndEndGivesThemBackWithTheLampOff) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        s.Load(u"abc");
        EXPECT_FALSE(s.Model([](auto& m) { return m.SwitchEnabled(); }));
        EXPECT_FALSE(s.Model([](auto& m) { return m.BuzzerEnabled(); }));
        CComPtr<IDiaLamp> dia;
        ASSERT_EQ(s.root->get_DiaLamp(&dia), S_OK);
        // Lit through the SDK and confirmed in the model first, as a lamp that was dark from the
        // beginning would make the check after End worthless.
        ASSERT_EQ(dia->On(), S_OK);
        ASSERT_TRUE(s.Model([](auto& m) { return m.Lamps().DiaOn(); }));
        // Kept for the last checks, since End sets theApp.m_pDevice to null.
        CComPtr<IOrvekQmDevice> device = theApp.m_pDevice;
        EXPECT_EQ(s.control->End(), 0);
        EXPECT_FALSE(s.Model([](auto& m) { return m.Lamps().DiaOn(); }));
        EXPECT_TRUE(s.Model([](auto& m) { return m.SwitchEnabled(); }));
        EXPECT_TRUE(s.Model([](auto& m) { return m.BuzzerEnabled(); }));
        EXPECT_FALSE(s.Connected(device));
        EXPECT_EQ(theApp.m_pDevice, nullptr);
    });
}

TEST_F(LoadEmulatorTest, DestroyingTheControlGivesTheMicroscopeBackWithTheDicOut) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        s.Load(u"abc");
        EXPECT_EQ(s.Model([](auto& m) { return m.Dic().Steps(); }), 0) << "the load took the prism out";
        CComPtr<IDICPrism> prism;
        ASSERT_EQ(s.root->get_DICPrism(&prism), S_OK);
        // Any value that moves the prism away from 0 steps would do; the next check makes sure
        // that it did, so the 0 after the destruction is a real return.
        ASSERT_EQ(prism->put__Value(8000), S_OK);
        ASSERT_NE(s.Model([](auto& m) { return m.Dic().Steps(); }), 0);
        // Lets go of the test's own prism object before the control is destroyed, so that it does
        // not outlive the connection it belongs to.
        prism.Release();
        CComPtr<IOrvekQmDevice> device = theApp.m_pDevice;
        // End is not called here: destroying the control must by itself restore the switch and the
        // buzzer and disconnect the device.
        s.DestroyControl();
        EXPECT_EQ(s.Model([](auto& m) { return m.Dic().Steps(); }), 0);
        EXPECT_TRUE(s.Model([](auto& m) { return m.SwitchEnabled(); }));
        EXPECT_TRUE(s.Model([](auto& m) { return m.BuzzerEnabled(); }));
        EXPECT_FALSE(s.Connected(device));
        EXPECT_EQ(theApp.m_pDevice, nullptr);
    });
}

TEST_F(LoadEmulatorTest, ADeviceThatGoesAwayMidLoadLeavesTheSetUpAsItWas) {
    InChildProcess([] {
        LoadSession s(Backend::Emulator, 2);
        qm::emulator::Exchange away;
        away.unplug = true;
        // The controller vanishes when the load sends a command beginning with rNMR, so the
        // connect has already succeeded and part of the reading may be done.
        s.m_device->ScriptCommand("rNMR*", away);
        // A name the load would overwrite serves as a marker for the old set-up. The limit of 16
        // includes the terminating zero, so the seven characters fit whole.
        lstrcpynW(theApp.m_SetupData.m_Setup.szSystemName, u"Bench 3", 16);
        ASSERT_EQ(s.control->Start(s.root), 0);
        ASSERT_TRUE(s.WaitForLoad());
        EXPECT_EQ(s.Frame().m_nStatusId, static_cast<UINT>(IDS_RECEIVE_ERROR));
        EXPECT_NE(s.Frame().m_nErrorId, 0u);
        EXPECT_FALSE(theApp.m_SetupData.m_bLoaded);
        // The marker is intact, so the values read before the failure were not copied into the
        // set-up piece by piece.
        EXPECT_EQ(std::u16string(theApp.m_SetupData.m_Setup.szSystemName), u"Bench 3");
        EXPECT_EQ(s.Page(), 0) << "no password gate, no page";
        // A failed load closes its busy phase like a good one, and the frame is enabled again so
        // that the person can try Connect once more.
        EXPECT_EQ(s.sink.events, (std::vector<std::string>{"WindowBusy 1", "WindowBusy 0"}));
        EXPECT_TRUE(UiDriver::Enabled(s.Frame().m_hWnd));
    });
}

TEST_F(LoadEmulatorTest, ALampTypeChangeSendsTheTypesAndReadsTheInterlockAgain) {
    InChildProcess([] {
        // Type 4 chooses its lamp types from firmware V2.20 on.
        LoadSession s(Backend::Emulator, 4);
        // Set before the load, which is when the wizard reads the version; a later change would
        // leave the Lamp page's button as it was.
        s.m_device->WithModel([](qm::emulator::ControllerModel& m) { m.SetVersionText("V2.20"); });
        s.Load(u"abc");
        ASSERT_TRUE(UiDriver::Enabled(s.Item(IDC_PAGE_LAMP)));
        // Forgets the commands of the load, so that those found below were sent because of the
        // lamp-type change.
        s.m_device->ClearCommands();
        theApp.m_SetupData.m_Setup.nEpiLampType = 1;
        ::SendMessageW(s.Frame().m_hWnd, WM_USER_LAMPCHANGED, 0, 0);
        // SendMessage returns after the handler has finished, so its commands are already in the
        // list and no waiting is needed.
        const auto sent = s.Commands();
        EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const std::string& c) { return c.rfind("cLRJ", 0) == 0; }));
        EXPECT_EQ(s.Frame().m_nErrorId, 0u);
    });
}

// ---- how it looks ---------------------------------------------------------------------

TEST_F(LoadEmulatorTest, TheLoadedWizardInEnglishAndJapanese) {
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        // The first two letters of the locale, "en" or "ja", keep the two pictures from
        // overwriting each other.
        const std::string suffix = std::string(lang).substr(0, 2);
        InChildProcess([lang, suffix] {
            UiLanguage language(lang);
            LoadSession s(Backend::Emulator, 2);
            s.Load(u"abc");
            ASSERT_EQ(s.Page(), IDD_SETUP_COMPOSE);
            // A fixed text instead of the program's real version, so the picture does not change
            // from build to build.
            theApp.m_strVersion = u"Ver. 1.0.0.1";
            ::InvalidateRect(s.Frame().m_hWnd, nullptr, TRUE);
            // Handles the paint request made just before, so that the new version text is on the
            // window when it is captured.
            s.driver.Pump();
            const std::string file = WizardArtifactPath("wizard-loaded-" + suffix + ".png");
            EXPECT_TRUE(qm::gdi::CaptureWindowToPng(s.Frame().m_hWnd, file.c_str()));
            // The version text, blue on the grey band.
            EXPECT_GT(PicturePixels(file, [](COLORREF c) {
                          return GetBValue(c) > 0xC0 && GetRValue(c) < 0x60 && GetGValue(c) < 0x60;
                      }),
                      20);
        });
    }
}

}  // namespace
}  // namespace qm::test
