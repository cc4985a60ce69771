// The exchange with the microscope through the root object and the
// controller's text commands: raw reads and writes, the commit switch, the
// progress messages, and the system, composition, lamp-type and password
// steps, against a scripted SDK and on emulated controllers and the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/CodePage.h"
#include "platform/base/FileOperations.h"
#include "platform/ui/User.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/InfoControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ModelDataTables.h"
#include "tests/setupcontrol/core/FakeSdk.h"
#include "tests/setupcontrol/core/SdkSession.h"
#include "tests/setupcontrol/core/SetupAppFixture.h"
#include "tests/setupcontrol/core/SetupChanges.h"

namespace qm::test {
namespace {

// Fixture for the scripted part of the tests. Each test starts connected to a fresh fake of type
// X_Controller and usually calls Connect again for other types. A test scripts answers and faults
// on scope, runs a CDataControl against it, then checks the recorded commands, the object's error
// fields and the log.
class DataControlExchangeTest : public SetupAppFixture {
protected:
    // The log size is taken before the first Connect, so Logged later searches only what was
    // written after this point and not the lines of earlier tests in the same file.
    DataControlExchangeTest() {
        theApp.m_Log.Start(u"QMSetup");
        m_logStart = ReadWindowsFile(theApp.m_Log.FilePath()).size();
        Connect(X_Controller);
    }
    // The fake is taken away again after each test, so that the next one cannot reach this test's
    // answers and faults.
    ~DataControlExchangeTest() override { Disconnect(); }

    static void Disconnect() { ConnectFake(nullptr); }
    // Makes a new fake on each call, so answers, faults and recorded commands start empty. The
    // type goes to two places, the fake and SetControllerType, and both must agree. Script the
    // scope only after this call, as anything set on the old one is dropped with it.
    void Connect(EnumController type) {
        scope = std::make_shared<FakeMicroscope>();
        scope->type = type;
        SetControllerType(type);
        ConnectFake(scope);
    }
    // Looks for a whole line end: the text must follow a tab and run up to the line break. The
    // blank that closes many of the log texts is therefore part of the expected string, and
    // leaving it out makes the search fail.
    bool Logged(const std::string& text) const {
        std::string log = ReadWindowsFile(theApp.m_Log.FilePath()).substr(m_logStart);
        return log.find("\t" + text + "\r\n") != std::string::npos;
    }
    // The text commands in the order they were sent since the last Connect. A command that was
    // made to fail is listed too.
    std::vector<std::u16string> Commands() const { return scope->commands; }

    // Shared with the fake SDK through ConnectFake, so a test can change answers and faults
    // between two calls on the same connection.
    FakeScope scope;

private:
    // Offset in bytes into the log file, used to cut off what was there before the test.
    std::size_t m_logStart = 0;
};

// One read can fail in three ways: the call returns an error, it succeeds without a string, or it
// succeeds with an empty one. All three set the receive error and leave the caller's string alone,
// but only the first has a result to keep, so m_hResult stays 0 for the other two.
TEST_F(DataControlExchangeTest, ReceiveDeviceCommandGivesTheAnswerOrTheReceiveError) {
    struct Case {
        const char* name;
        std::optional<std::u16string> answer;  // none: no string
        HRESULT hr;
        BOOL ok;
        // What m_hResult must hold afterwards.
        HRESULT keptHr;
        const char* line;
    };
    const Case cases[] = {
        {"answer", u"1421121000000000", S_OK, TRUE, 0, "++++ CDataControl::ReceiveDeviceCommand()  end "},
        {"refused", u"", static_cast<HRESULT>(0xE00004B5), FALSE, static_cast<HRESULT>(0xE00004B5),
         "++++ CDataControl::ReceiveDeviceCommand()  error 1 hr=e00004b5 "},
        {"no string", std::nullopt, S_OK, FALSE, 0, "++++ CDataControl::ReceiveDeviceCommand()  error 2 !bstrResponce "},
        {"empty answer", u"", S_OK, FALSE, 0, "++++ CDataControl::ReceiveDeviceCommand()  error 3 !strWork.GetLength() "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(X_Controller);
        // Without a scripted answer the fake hands back no string at all, which is a different
        // case from an answer of length zero.
        if (c.answer) scope->answers[u"rWHO"] = *c.answer;
        // The entry is set for every row, also with S_OK. Such an entry fails nothing, and the row
        // then depends on its answer alone.
        scope->faults["GetData2:rWHO"] = c.hr;
        CDataControl data;
        // A marker: the failing rows must still find it afterwards, which shows that the reply is
        // written on success only.
        std::u16string reply = u"kept";
        EXPECT_EQ(data.ReceiveDeviceCommand(u"rWHO", reply), c.ok);
        EXPECT_EQ(reply, c.ok ? *c.answer : u"kept");
        EXPECT_EQ(data.m_nErrorId, c.ok ? 0 : kSetupReceiveError);
        EXPECT_EQ(data.m_hResult, c.keptHr);
        EXPECT_TRUE(Logged(c.line));
    }
    // Checked once after the loop, as the start line is the same for all rows.
    EXPECT_TRUE(Logged("++++ CDataControl::ReceiveDeviceCommand()  start [rWHO]"));
}

// The fault is tied to one command text, so cDEC0:1 passes and cUPD fails on the same object. Both
// appear in the recorded commands, since the failing one did reach the fake.
TEST_F(DataControlExchangeTest, SendDeviceCommandFailsWithTheSendError) {
    CDataControl data;
    EXPECT_TRUE(data.SendDeviceCommand(u"cDEC0:1"));
    scope->faults["SendData:cUPD"] = static_cast<HRESULT>(0xE00004B9);
    EXPECT_FALSE(data.SendDeviceCommand(u"cUPD"));
    EXPECT_EQ(data.m_nErrorId, kSetupSendError);
    EXPECT_EQ(data.m_hResult, static_cast<HRESULT>(0xE00004B9));
    EXPECT_TRUE(Logged("++++ CDataControl::SendDeviceCommand()  error 1 hr=e00004b9 "));
    EXPECT_EQ(Commands(), (std::vector<std::u16string>{u"cDEC0:1", u"cUPD"}));
}

// Types 1 to 3 return TRUE without touching the device, so the return value alone cannot tell the
// two groups apart. The recorded values do: type 3 leaves an empty list, type 4 leaves 0 and 1 in
// the order of the calls.
TEST_F(DataControlExchangeTest, SendEnableDecReachesTheDeviceForTheNewerControllersOnly) {
    for (int type = 1; type <= 7; ++type) {
        SCOPED_TRACE(type);
        Connect(static_cast<EnumController>(type));
        CDataControl data;
        EXPECT_TRUE(data.SendEnableDEC(0));
        EXPECT_TRUE(data.SendEnableDEC(1));
        EXPECT_EQ(scope->enableDec, (type >= 4 ? std::vector<LONG>{0, 1} : std::vector<LONG>{}));
    }
    EXPECT_TRUE(Logged("++++ CDataControl::SendEnableDEC()  !QMNSeries return "));

    Connect(QMOTYK_Controller);
    // S_FALSE is a success code other than S_OK. It is logged as skipped and the call still
    // returns TRUE, whereas the E_FAIL below ends in a _com_error, the send error and FALSE.
    scope->faults["Device.SendLongData"] = S_FALSE;
    CDataControl data;
    EXPECT_TRUE(data.SendEnableDEC(1));
    EXPECT_TRUE(Logged("++++ CDataControl::SendEnableDEC()  error skip 1 hr=00000001 "));
    scope->faults["Device.SendLongData"] = E_FAIL;
    EXPECT_FALSE(data.SendEnableDEC(1));
    EXPECT_EQ(data.m_nErrorId, kSetupSendError);
    EXPECT_EQ(data.m_hResult, E_FAIL);
    EXPECT_TRUE(Logged("++++ CDataControl::SendEnableDEC()  _com_error hr=80004005 "));
}

// Without an owner window the call does nothing, and even the stored percentage stays 0. With one,
// the percentage is stored and the message carries the step in wParam and the percentage in
// lParam.
TEST_F(DataControlExchangeTest, ProgressGoesToTheOwnerOnly) {
    CDataControl quiet;
    quiet.PostProgress(kProgressReceive, 40);
    EXPECT_EQ(quiet.m_nPercent, 0);

    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"QmSetupProgressTest";
    RegisterClassW(&wc);
    // A real window is needed, because the message is looked for in its queue. Its procedure is
    // DefWindowProcW, which would swallow a sent message without a trace, so finding one below
    // shows that it was posted.
    HWND owner = CreateWindowExW(0, u"QmSetupProgressTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(owner, nullptr);
    CDataControl data;
    data.m_hWndOwner = owner;
    data.PostProgress(kProgressSend, 85);
    EXPECT_EQ(data.m_nPercent, 85);
    MSG msg;
    // The same value as lower and upper bound lets only the progress message through, whatever
    // else the new window has in its queue.
    ASSERT_TRUE(PeekMessageW(&msg, owner, WM_USER_PROGRESS, WM_USER_PROGRESS, PM_REMOVE));
    EXPECT_EQ(msg.wParam, kProgressSend);
    EXPECT_EQ(msg.lParam, 85);
    // The window goes first: a class cannot be unregistered while a window of it exists.
    DestroyWindow(owner);
    UnregisterClassW(u"QmSetupProgressTest", nullptr);
}

// A CDataControl made from a CSetupData takes over the record, the loaded and sent flags and the
// file name. What belongs to an exchange, the owner window and the error, starts empty.
TEST_F(DataControlExchangeTest, CopyConstructionTakesTheRecordAndState) {
    CSetupData source;
    SetupCopyText(source.m_Setup.szSystemName, u"SOURCE");
    source.m_Setup.nosepiece.nObjectiveCode[2] = 243;
    source.m_bLoaded = TRUE;
    source.m_bSent = TRUE;
    source.m_strFileName = u"a.xml";
    CDataControl copy(source);
    // Compares raw bytes, padding included, so the record has to be copied as a block for this to
    // hold.
    EXPECT_EQ(std::memcmp(&copy.m_Setup, &source.m_Setup, sizeof(SetupRecord)), 0);
    EXPECT_EQ(copy.m_bLoaded, TRUE);
    EXPECT_EQ(copy.m_bSent, TRUE);
    EXPECT_EQ(copy.m_strFileName, u"a.xml");
    EXPECT_EQ(copy.m_hWndOwner, nullptr);
    EXPECT_EQ(copy.m_nErrorId, 0);
}

// One row of the composition read: what the controller answers and what must come out of it. A
// null entry in csb leaves that read without an answer. The manual member holds expected values,
// but its leading bManual is not compared.
struct ComposeCase {
    const char* name;
    EnumController type;
    LONG simulation;
    const char16_t* who;
    // Answers of rCSB1, 2, 4, 6, 7, 8, 9 (their third character counts).
    const char16_t* csb[7];
    SetupComposition manual;
    const char16_t* autoEpi;
};

// The settings win over what rWHO reports. In the first row rCSB2 answers "2:3", whose 3 gives
// EXFO in the manual composition, while the automatic one has OUTER from rWHO. A 9 means off. A 0,
// an answer too short to have a third character, or a lamp code that is not taken for that lamp (5
// for the epi lamp, 3 for the dia lamp in the second row) falls back to the detected value.
TEST_F(DataControlExchangeTest, ReceiveDeviceComposeReadsSettingsWithTheDetectionBehind) {
    const ComposeCase cases[] = {
        {"settings", X_Controller, 0, u"1221111100000000",
         {u"1:1", u"2:3", u"4:5", u"6:9", u"7:1", u"8:2", u"9:9"},
         {0, u"EXFO", u"LED", 1, 0, 1, 0, u"AF"}, u"OUTER"},
        {"detected where unset", X_Controller, 0, u"1221111100000000",
         {u"1:0", u"2:5", u"4:3", u"6:0", u"7:0", u"8:0", u"9:0"},
         {0, u"OUTER", u"OUTER", 1, 1, 1, 1, u"FM"}, u"OUTER"},
        {"off settings", QM_Controller, 0, u"1781101000000000",
         {u"1:9", u"2:9", u"4:9", u"6:9", u"7:9", u"8:9", u"9:9"},
         {0, u"OFF", u"OFF", 0, 0, 0, 0, u"OFF"}, u"INNER"},
        {"short answers fall back", X_Controller, 0, u"1920011100000000",
         {u"1", u"2", u"4:", u"6", u"7:", u"8", u"9"},
         {0, u"OFF", u"OUTER", 1, 0, 0, 1, u"FM"}, u"OFF"},
        {"type 4 has no DIC or focus", QM720WKR_Controller, 0, u"1421111000000000",
         {u"1:1", u"2:4", u"4:1", u"6:1", u"7:1", nullptr, nullptr},
         {0, u"FIBER", u"INNER", 1, 1, 1, 0, u"OFF"}, u"FIBER"},
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(c.type);
        scope->isSimulation = c.simulation;
        scope->answers[u"rWHO"] = c.who;
        const char16_t* reads[7] = {u"rCSB1", u"rCSB2", u"rCSB4", u"rCSB6", u"rCSB7", u"rCSB8", u"rCSB9"};
        // The order of reads must match the order of csb in the rows. The type 4 row has null for
        // the last two, which that type is not expected to ask for.
        for (int i = 0; i < 7; ++i)
            if (c.csb[i]) scope->answers[reads[i]] = c.csb[i];
        CDataControl data;
        // A marker for the check below that this composition is not overwritten.
        SetupCopyText(data.m_Setup.composeCurrent.szEpiLamp, u"KEPT");
        ASSERT_TRUE(data.ReceiveDeviceCompose());
        const SetupComposition& m = data.m_Setup.composeManual;
        EXPECT_EQ(Text(m.szEpiLamp), c.manual.szEpiLamp);
        EXPECT_EQ(Text(m.szDiaLamp), c.manual.szDiaLamp);
        EXPECT_EQ(m.bNosepiece, c.manual.bNosepiece);
        EXPECT_EQ(m.bFilterCube, c.manual.bFilterCube);
        EXPECT_EQ(m.bApertureStop, c.manual.bApertureStop);
        EXPECT_EQ(m.bDic, c.manual.bDic);
        EXPECT_EQ(Text(m.szFocus), c.manual.szFocus);
        EXPECT_EQ(Text(data.m_Setup.composeAuto.szEpiLamp), c.autoEpi);
        // A real controller leaves the composition in force as it was.
        EXPECT_EQ(Text(data.m_Setup.composeCurrent.szEpiLamp), u"KEPT");
        // True as soon as either the focus read (rCSB8) or the DIC read (rCSB9) was sent. For type
        // 4 this proves that neither was; for the other types it proves at least one.
        bool asksDic = false;
        for (const std::u16string& command : Commands()) asksDic |= command == u"rCSB9" || command == u"rCSB8";
        EXPECT_EQ(asksDic, c.type != QM720WKR_Controller);
    }
}

// With isSimulation set, the manual composition is also put in force and both are marked manual.
// All seven settings answer 9, so the lamp in force must be OFF and the nosepiece 0. The "x" in
// front shows that the prefix of an answer is not looked at.
TEST_F(DataControlExchangeTest, OnTheSimulatorTheCompositionInForceFollowsTheManualOne) {
    Connect(X_Controller);
    scope->isSimulation = 1;
    scope->answers[u"rWHO"] = u"1421121000000000";
    for (const char16_t* read : {u"rCSB1", u"rCSB2", u"rCSB4", u"rCSB6", u"rCSB7", u"rCSB8", u"rCSB9"})
        scope->answers[read] = u"x:9";
    CDataControl data;
    ASSERT_TRUE(data.ReceiveDeviceCompose());
    EXPECT_EQ(data.m_Setup.composeCurrent.bManual, 1);
    EXPECT_EQ(data.m_Setup.composeManual.bManual, 1);
    EXPECT_EQ(Text(data.m_Setup.composeCurrent.szEpiLamp), u"OFF");
    EXPECT_EQ(data.m_Setup.composeCurrent.bNosepiece, 0);
}

// These types have no settings to read. The three compositions come out alike, with a nosepiece
// and without filter cube, aperture stop or DIC, and the one in force is marked manual. Only the
// epi lamp and the focus differ by type.
TEST_F(DataControlExchangeTest, ReceiveDeviceComposeOfTheFixedControllers) {
    struct Case {
        EnumController type;
        const char16_t* who;
        const char16_t* epi;
        const char16_t* focus;
    };
    const Case cases[] = {{AF_Controller, nullptr, u"OFF", u"AF"},
                          {QM860PH_Controller, u"1400000000000000", u"FIBER", u"OFF"},
                          {QMHRBSN_Controller, u"1300000000000000", u"OFF", u"OFF"},
                          {QMOTYK_Controller, u"2", u"OFF", u"OFF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Connect(c.type);
        if (c.who) scope->answers[u"rWHO"] = c.who;
        CDataControl data;
        ASSERT_TRUE(data.ReceiveDeviceCompose());
        EXPECT_EQ(data.m_Setup.composeCurrent.bManual, 1);
        for (const SetupComposition* k :
             {&data.m_Setup.composeCurrent, &data.m_Setup.composeAuto, &data.m_Setup.composeManual}) {
            EXPECT_EQ(Text(k->szEpiLamp), c.epi);
            EXPECT_EQ(Text(k->szDiaLamp), u"OFF");
            EXPECT_EQ(k->bNosepiece, 1);
            // The sum is one short check that all three flags are 0.
            EXPECT_EQ(k->bFilterCube + k->bApertureStop + k->bDic, 0);
            EXPECT_EQ(Text(k->szFocus), c.focus);
        }
        // At most rWHO is asked. The autofocus type, whose row has no answer, sends nothing.
        EXPECT_EQ(Commands().size(), c.who ? 1u : 0u);
    }
    // A controller that cannot say what it has fails the read.
    Connect(X_Controller);
    // Five characters are too few for this type, though the single "2" above was enough for
    // QMOTYK_Controller. The call itself succeeded, so the receive error is set while m_hResult
    // stays 0.
    scope->answers[u"rWHO"] = u"14211";
    CDataControl data;
    EXPECT_FALSE(data.ReceiveDeviceCompose());
    EXPECT_EQ(data.m_nErrorId, kSetupReceiveError);
    EXPECT_EQ(data.m_hResult, 0);
}

// The first member of the composition, bManual, decides what is sent. If it is 1, words and flags
// become codes: EXFO is 3, INNER is 1, a set flag is 1, a cleared flag or a word not taken for
// that lamp is 9, and the focus AF is 2. If it is 0, each command carries 0 whatever the other
// members hold. Type 4 leaves out the DIC and focus commands, and the last two types send nothing
// and still succeed.
TEST_F(DataControlExchangeTest, SendDeviceComposeSendsTheSettingsOfTheCompositionInForce) {
    struct Case {
        const char* name;
        EnumController type;
        SetupComposition compose;
        // Compared as a whole, so the order counts as well: 2, 4, 1, 6, 7, then DIC as 9 before
        // focus as 8.
        std::vector<std::u16string> commands;
    };
    const Case cases[] = {
        {"manual", X_Controller, {1, u"EXFO", u"INNER", 1, 0, 1, 1, u"AF"},
         {u"cCSA2:3", u"cCSA4:1", u"cCSA1:1", u"cCSA6:9", u"cCSA7:1", u"cCSA9:1", u"cCSA8:2"}},
        {"manual, unknown words", QM_Controller, {1, u"FXLM", u"LED", 0, 1, 0, 0, u"OFF"},
         {u"cCSA2:9", u"cCSA4:9", u"cCSA1:9", u"cCSA6:1", u"cCSA7:9", u"cCSA9:9", u"cCSA8:9"}},
        {"manual, type 4", QM720WKR_Controller, {1, u"LED", u"OUTER", 1, 1, 1, 1, u"FM"},
         {u"cCSA2:5", u"cCSA4:2", u"cCSA1:1", u"cCSA6:1", u"cCSA7:1"}},
        {"automatic", X_Controller, {0, u"EXFO", u"INNER", 1, 0, 1, 1, u"AF"},
         {u"cCSA2:0", u"cCSA4:0", u"cCSA1:0", u"cCSA6:0", u"cCSA7:0", u"cCSA9:0", u"cCSA8:0"}},
        {"automatic, type 4", QM720WKR_Controller, {0, u"OFF", u"OFF", 0, 0, 0, 0, u"OFF"},
         {u"cCSA2:0", u"cCSA4:0", u"cCSA1:0", u"cCSA6:0", u"cCSA7:0"}},
        {"autofocus controller", AF_Controller, {1, u"OFF", u"OFF", 1, 0, 0, 0, u"AF"}, {}},
        {"revolver controller", QMHRBSN_Controller, {1, u"FIBER", u"OFF", 1, 0, 0, 0, u"OFF"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(c.type);
        CDataControl data;
        data.m_Setup.composeCurrent = c.compose;
        EXPECT_TRUE(data.SendDeviceCompose());
        EXPECT_EQ(Commands(), c.commands);
    }
    Connect(X_Controller);
    // A new CDataControl has an automatic composition, so the commands end in 0 and this fault
    // hits the third of them.
    scope->faults["SendData:cCSA1:0"] = static_cast<HRESULT>(0xE00004B8);
    CDataControl data;
    EXPECT_FALSE(data.SendDeviceCompose());
    EXPECT_EQ(data.m_nErrorId, kSetupSendError);
    // cCSA2:0, cCSA4:0 and the refused cCSA1:0; nothing is sent after the failure.
    EXPECT_EQ(Commands().size(), 3u);
}

// X_Controller takes the lamp types even at V1.00, type 4 only from V2.20 on, and QM_Controller
// not even at V9.99. Where they are not taken, both steps succeed without sending a command and
// the types read as 0.
TEST_F(DataControlExchangeTest, LampTypesGoWhereTheControllerTakesThem) {
    struct Case {
        EnumController type;
        const char16_t* version;
        bool selectable;
    };
    for (const Case& c : {Case{X_Controller, u"V1.00", true}, Case{QM720WKR_Controller, u"V2.20", true},
                          Case{QM720WKR_Controller, u"V2.19", false}, Case{QM_Controller, u"V9.99", false}}) {
        SCOPED_TRACE(c.type);
        Connect(c.type);
        // The version is looked up in the application's set-up, not in the record of the object
        // that runs the exchange, so it has to be set here.
        SetupCopyText(theApp.m_SetupData.m_Setup.szFirmwareVersion, c.version);
        // First digit epi, second digit dia: "10" reads as 1 and 0.
        scope->answers[u"rLRK"] = u"10";
        CDataControl data;
        ASSERT_TRUE(data.ReceiveDeviceLamp());
        EXPECT_EQ(data.m_Setup.nEpiLampType, c.selectable ? 1 : 0);
        EXPECT_EQ(data.m_Setup.nDiaLampType, 0);
        // The two values are swapped against what was read, so that cLRJ01 shows both the new
        // values and their order, epi first.
        data.m_Setup.nEpiLampType = 0;
        data.m_Setup.nDiaLampType = 1;
        ASSERT_TRUE(data.SendDeviceLamp());
        EXPECT_EQ(Commands(), c.selectable ? (std::vector<std::u16string>{u"rLRK", u"cLRJ01"})
                                           : std::vector<std::u16string>{});
    }
}

// On this type the system read fails at the name and keeps the result of that call, here
// E_NOTIMPL, which is logged as 80004001. The system send and both password steps return TRUE
// instead of failing.
TEST_F(DataControlExchangeTest, SystemStepsKeepTheFirmwareForThePredicates) {
    Connect(QM860PH_Controller);
    // A root without a system name: the read fails at its first call.
    scope->faults["SystemName"] = E_NOTIMPL;
    CDataControl data;
    EXPECT_FALSE(data.ReceiveDeviceSystem());
    EXPECT_EQ(data.m_nErrorId, kSetupReceiveError);
    EXPECT_EQ(data.m_hResult, E_NOTIMPL);
    EXPECT_TRUE(Logged("++++ CDataControl::ReceiveDeviceSystem()  error 1 hr=80004001 "));
    // Types without a system name or password member skip their send steps.
    EXPECT_TRUE(data.SendDeviceSystem());
    EXPECT_TRUE(data.SendDevicePassword());
    EXPECT_TRUE(data.ReceiveDevicePassword());
    EXPECT_TRUE(Logged("++++ CDataControl::SendDeviceSystem()  QMAF or QMNTorvex return "));
}

// --- on the SDK ------------------------------------------------------------------

// The device information block of the SDK's current device, as the wizard
// loads it before an exchange.
void LoadInfo(int type) {
    CInfoControl info;
    // An ASSERT leaves only this function, not its caller. Whoever calls LoadInfo has to ask
    // HasFatalFailure before going on.
    ASSERT_TRUE(info.LoadSystem());
    ASSERT_EQ(info.m_nControllerType, type);
    ASSERT_TRUE(info.LoadNoespiece()) << std::hex << info.m_hResult;
    ASSERT_TRUE(info.LoadFilter()) << std::hex << info.m_hResult;
    ASSERT_TRUE(info.LoadInterlock()) << std::hex << info.m_hResult;
    ASSERT_TRUE(info.LoadControl()) << std::hex << info.m_hResult;
    // The exchange works with the application's copy of the block, so the local one is handed over
    // once all its parts are loaded.
    info.CopyTo(theApp.m_InfoData);
    ASSERT_GT(theApp.m_InfoData.m_nNosepieceNum, 0);
}

// Each change of the table that the controller type keeps: the set-up read
// from the session's current device, changed, sent whole and read again.
// The block is loaded again before the second read, so that user entries
// come back from the controller's database.
void RoundTrip(int type, bool simulator) {
    theApp.m_bPasswordAccepted = TRUE;
    LoadInfo(type);
    if (testing::Test::HasFatalFailure()) return;
    int cases = 0;
    for (const RoundTripCase& c : RoundTripCases()) {
        if (std::find(c.types.begin(), c.types.end(), type) == c.types.end()) continue;
        // The table says why these are left out.
        if (c.sdkGap || (simulator && SimulatorKeepsNot(c, type))) continue;
        SCOPED_TRACE(c.name);
        CDataControl read;
        ASSERT_TRUE(read.ReceiveDevice()) << std::hex << read.m_hResult;
        // Asked only after the read. The predicate is given no record, so it can judge only by
        // state kept outside of it, and at this point the controller's set-up has just been read.
        if (c.firmwareHas && !c.firmwareHas()) continue;
        // Counted after all the skips, so the number printed at the end is that of the changes
        // really sent.
        ++cases;
        // A copy, so that read stays as the state before the change and can be compared with the
        // second read.
        CDataControl sent(read);
        MountEverything(sent.m_Setup);
        // Applied after MountEverything, so that the change under test has the last word in the
        // record.
        c.change(sent.m_Setup);
        ASSERT_TRUE(sent.SendDevice()) << std::hex << sent.m_hResult;
        LoadInfo(type);
        if (testing::Test::HasFatalFailure()) return;
        CDataControl again;
        ASSERT_TRUE(again.ReceiveDevice()) << std::hex << again.m_hResult;
        // What no change touches stays as read.
        EXPECT_EQ(Text(again.m_Setup.szFirmwareVersion), Text(read.m_Setup.szFirmwareVersion));
        // Compares what was sent with what came back, not with the first read: a value that the
        // controller dropped shows up here.
        c.check(sent.m_Setup, again.m_Setup);
    }
    std::fprintf(stderr, "type %d%s: %d changes sent and read back\n", type, simulator ? " (simulator)" : "", cases);
}

// An emulated controller of the type reporting that firmware, as the SDK's
// current device, with the set-up log started.
struct EmulatedSession {
    // What comes back is checked here, not the pauses the exchange keeps
    // (the command engine's tests and the exchange benchmark check those):
    // at scale 0 a round trip takes seconds, not a minute. Made first, so
    // the emulator and the session start without pauses as well.
    struct WithoutPauses {
        WithoutPauses() { qm::clock::SetScale(0); }
    } withoutPauses;
    // Declared before the session and therefore destroyed after it, so the emulated controller
    // outlives the SDK session that talks to it.
    qm::emulator::Emulator emulator;
    // Refers to the device that the emulator keeps, so it must not be used after the emulator is
    // gone.
    qm::emulator::EmulatedDevice& controller;
    SdkSession session;

    // Only prepares: the firmware text is set here, before the caller starts the session, so the
    // SDK finds that version from its first question on.
    EmulatedSession(int type, const char* firmware)
        : controller(emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForControllerType(type))) {
        controller.WithModel([&](qm::emulator::ControllerModel& model) { model.SetVersionText(firmware); });
        theApp.m_Log.Start(u"QMSetup");
    }
};

// Runs in a child process, because the clock scale, the application object and the SDK session are
// process-wide and nothing here sets the clock back.
void RoundTripOnTheEmulator(int type, const char* firmware) {
    InChildProcess([type, firmware] {
        ASSERT_TRUE(qm::emulator::PlaceModelDataTablesOfEveryType());
        EmulatedSession emulated(type, firmware);
        emulated.session.Start(false);
        // A failed ASSERT inside Start ends only Start; without this test the round trip would run
        // on a session that did not come up.
        if (testing::Test::HasFatalFailure()) return;
        RoundTrip(type, false);
    });
}

// The parameter is the controller type as a number.
class DataControlSdkTest : public testing::TestWithParam<int> {};

// Uses firmware V1.00 for all types. What a controller keeps only from a later version on is
// covered by DataControlSdkFirmwareTest.
TEST_P(DataControlSdkTest, ChangesComeBackFromAnEmulatedController) { RoundTripOnTheEmulator(GetParam(), "V1.00"); }

// The same round trip without an emulated controller. The simulator's type is written before the
// session starts, and the log is started here because no EmulatedSession does it. RoundTrip is
// told that it runs on the simulator, so that it leaves out the changes the simulator does not
// keep.
TEST_P(DataControlSdkTest, ChangesComeBackFromTheSimulator) {
    const int type = GetParam();
    InChildProcess([type] {
        WriteSimulatorType(type);
        theApp.m_Log.Start(u"QMSetup");
        SdkSession session;
        session.Start(true);
        if (testing::Test::HasFatalFailure()) return;
        RoundTrip(type, true);
    });
}

// A controller that refuses a step, answers garbage or goes away in the
// middle of an exchange: the exchange stops at that step with its error,
// the result the SDK gave and the step's log line, and the record is not
// marked read or sent. A pattern names the one command of the step: the SDK
// sends some commands for several callers (the lamps ask for the lamp kinds,
// the DIC prism for its reference), and a refusal of those it takes as
// "not known" stops nothing.
struct ControllerFault {
    const char* name;
    // TRUE runs SendDevice, FALSE runs ReceiveDevice.
    bool send;
    // Matches a command text; a star stands for the rest of it, as in "cCSA6:*" for whatever value
    // is sent.
    const char* pattern;
    qm::emulator::Exchange exchange;
    const char* stepLine;  // followed by the result
    // The line with which the whole exchange reports the step that stopped it, complete with its
    // closing blank.
    const char* exchangeLine;
    // Below 3.20 the SDK keeps the lamp kinds itself and never asks the controller.
    const char* firmware = "V1.00";
    int times = 1;  // commands of the pattern answered so; -1: every one
    // Stands last, so a row for another type has to spell out firmware and times as well, even
    // where they equal the defaults.
    EnumController type = X_Controller;
};

class DataControlControllerFaultTest : public testing::TestWithParam<ControllerFault> {};

// A receive meets the fault on its first exchange. A send first reads a whole set-up without any
// fault, fills it and only then meets the fault. Both must end with FALSE, neither flag set, the
// error for their direction, and two log lines: one from the step and one from the exchange.
TEST_P(DataControlControllerFaultTest, StopsTheExchangeAtTheStep) {
    const ControllerFault fault = GetParam();
    InChildProcess([fault] {
        ASSERT_TRUE(qm::emulator::PlaceModelDataTablesOfEveryType());
        EmulatedSession emulated(fault.type, fault.firmware);
        qm::emulator::EmulatedDevice& controller = emulated.controller;
        // Each row reads its log from the start: a log grown over many rows
        // would be rotated in the middle of one.
        DeleteFileW(theApp.m_Log.FilePath().c_str());
        emulated.session.Start(false);
        if (testing::Test::HasFatalFailure()) return;
        CInfoControl info;
        ASSERT_TRUE(info.LoadSystem());
        info.LoadNoespiece();
        info.LoadFilter();
        info.CopyTo(theApp.m_InfoData);

        theApp.m_bPasswordAccepted = TRUE;
        // A marker in the application's set-up. A failed exchange on the local object must leave
        // it there.
        SetupCopyText(theApp.m_SetupData.m_Setup.szSystemName, u"CALLER");
        CDataControl data;
        if (fault.send) {
            // A whole set-up, with a user objective and a preset, goes out.
            ASSERT_TRUE(data.ReceiveDevice()) << std::hex << data.m_hResult;
            MountEverything(data.m_Setup);
            data.m_Setup.nosepiece.optional[2].nCode = 243;
            SetCell(data.m_Setup, 1, 0);
            // The read above has just set this flag. It is cleared so that the check after the
            // exchange holds for both directions.
            data.m_bLoaded = FALSE;
        }
        // Taken after all preparations, as the send is compared with exactly this state.
        const SetupRecord before = data.m_Setup;
        // Scripted only now: most rows hit one command only, and the loading of the device block
        // or the preparing read could otherwise use that up before the exchange under test.
        controller.ScriptCommand(fault.pattern, fault.exchange, fault.times);
        const BOOL ok = fault.send ? data.SendDevice() : data.ReceiveDevice();
        EXPECT_FALSE(ok);
        EXPECT_FALSE(data.m_bLoaded);
        EXPECT_FALSE(data.m_bSent);
        EXPECT_EQ(data.m_nErrorId, fault.send ? kSetupSendError : kSetupReceiveError);
        // Either a failure code or 0, as when the SDK call succeeded but its answer could not be
        // used. A success code such as S_FALSE must not be left behind.
        EXPECT_TRUE(FAILED(data.m_hResult) || data.m_hResult == 0) << std::hex << data.m_hResult;
        // Nothing reaches the caller's set-up, and a send leaves its record as it was.
        EXPECT_EQ(Text(theApp.m_SetupData.m_Setup.szSystemName), u"CALLER");
        // A byte comparison of the whole record, so a send that stopped halfway may not have
        // adjusted a single field of it.
        if (fault.send) {
            EXPECT_EQ(std::memcmp(&before, &data.m_Setup, sizeof before), 0);
        }
        const std::string log = ReadWindowsFile(theApp.m_Log.FilePath());
        char result[16];
        // Eight lower-case hex digits, the form the log uses for results. The buffer of 16 has
        // room for them and the terminator.
        std::snprintf(result, sizeof result, "%08x", static_cast<unsigned>(data.m_hResult));
        // A step line that ends in "=" gets the result and a blank added: "SendDeviceCommand()
        // error 1 hr=" with 0xe00004b8 becomes "... hr=e00004b8 ". This ties the logged result to
        // the one kept in m_hResult without fixing its value in the table.
        const std::string stepLine = std::string("++++ CDataControl::") + fault.stepLine +
                                     (std::string(fault.stepLine).back() == '=' ? std::string(result) + " " : "");
        EXPECT_NE(log.find("\t" + stepLine + "\r\n"), std::string::npos) << stepLine;
        EXPECT_NE(log.find(std::string("\t++++ CDataControl::") + fault.exchangeLine + "\r\n"), std::string::npos)
            << fault.exchangeLine;
    });
}

using qm::emulator::Exchange;
// Steps made of text commands report through SendDeviceCommand or ReceiveDeviceCommand, the others
// under their own name with the index they had reached. That index is not always the number in the
// command: rOIR2 stops at i=2, but cUNS1 at i=0 and rMPR2:1,0,0 at i=1. Each row's name becomes
// part of the test name, so it must be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Faults, DataControlControllerFaultTest,
    testing::Values(
        ControllerFault{"RefusedSetting", true, "cCSA6:*", Exchange::Refuse('1'), "SendDeviceCommand()  error 1 hr=",
                        "SendDevice()  error SendDeviceCompose "},
        ControllerFault{"RefusedName", true, "cNMS*", Exchange::Refuse('2'), "SendDeviceSystem()  error 1 hr=",
                        "SendDevice()  error SendDeviceSystem "},
        ControllerFault{"GoneWhileSending", true, "cCSA1:*", Exchange::Unplug(), "SendDeviceCommand()  error 1 hr=",
                        "SendDevice()  error SendDeviceCompose "},
        ControllerFault{"GoneWhileReading", false, "rCSB4", Exchange::Unplug(), "ReceiveDeviceCommand()  error 1 hr=",
                        "ReceiveDevice()  error ReceiveDeviceCompose "},
        ControllerFault{"SilentWhileReading", false, "rCSB1", Exchange::NoReply(),
                        "ReceiveDeviceCommand()  error 1 hr=", "ReceiveDevice()  error ReceiveDeviceCompose "},
        ControllerFault{"AnswerOfAnotherCommand", false, "rCSB6", Exchange::Reply({"aXYZ6:1"}),
                        "ReceiveDeviceCommand()  error 1 hr=", "ReceiveDevice()  error ReceiveDeviceCompose "},
        ControllerFault{"RefusedObjectiveCode", false, "rOIR2", Exchange::Refuse('1'),
                        "ReceiveDeviceNosepiece()  error 4 i=2, hr=", "ReceiveDevice()  error ReceiveDeviceNosepiece "},
        ControllerFault{"GarbledCubeCode", false, "rJIR3", Exchange::Reply({"aJIR3:1x2"}),
                        "ReceiveDeviceFilter()  error 4 i=3, hr=", "ReceiveDevice()  error ReceiveDeviceFilter "},
        ControllerFault{"SilentPassword", false, "rPWB", Exchange::NoReply(), "ReceiveDevicePassword()  error 1 hr=",
                        "ReceiveDevice()  error ReceiveDevicePassword "},
        ControllerFault{"RefusedObjectiveOfAPosition", true, "cOIS*", Exchange::Refuse('1'),
                        "SendDeviceNosepiece()  _com_error hr=", "SendDevice()  error SendDeviceNosepiece "},
        ControllerFault{"GoneInTheFilterNames", true, "cUNS1*", Exchange::Unplug(),
                        "SendDeviceFilter()  error 11 i=0, hr=", "SendDevice()  error SendDeviceFilter "},
        ControllerFault{"SilentBuzzer", true, "cWBS*", Exchange::NoReply(), "SendDeviceControl()  error 40 hr=",
                        "SendDevice()  error SendDeviceControl "},
        ControllerFault{"GonePassword", true, "cPWA*", Exchange::Unplug(), "SendDevicePassword()  error 1 hr=",
                        "SendDevice()  error SendDevicePassword "},
        ControllerFault{"RefusedClosingCommand", true, "cDEC0:1", Exchange::Refuse('1'),
                        "SendDeviceCommand()  error 1 hr=", "SendDevice()  error SendDeviceCommand(cDEC0:1)) "},
        // The closing commands of the other controller types.
        ControllerFault{"RefusedSecondClosingCommandOfAType4", true, "cDEC0:11", Exchange::Refuse('1'),
                        "SendDeviceCommand()  error 1 hr=", "SendDevice()  error SendDeviceCommand(cDEC0:11)) ",
                        "V1.00", 1, QM720WKR_Controller},
        ControllerFault{"GoneAtTheUpdateOfAType6", true, "cUPD", Exchange::Unplug(), "SendDeviceCommand()  error 1 hr=",
                        "SendDevice()  error SendDeviceCommand(cUPD) ", "V1.00", 1, QMHRBSN_Controller},
        // The interlock step: the lamp presets of bright field, a user mode's definition.
        ControllerFault{"RefusedLampPreset", false, "rMPR2:1,0,0", Exchange::Refuse('1'),
                        "ReceiveDeviceInterlock()  error 5 i=1, hr=", "ReceiveDevice()  error ReceiveDeviceInterlock "},
        ControllerFault{"GoneAtAUserMode", false, "rMCR8", Exchange::Unplug(),
                        "ReceiveDeviceInterlock()  error 4 i=8, hr=", "ReceiveDevice()  error ReceiveDeviceInterlock "},
        ControllerFault{"GarbledUserMode", false, "rMCR9", Exchange::Reply({"aMCX9:1"}),
                        "ReceiveDeviceInterlock()  error 4 i=9, hr=", "ReceiveDevice()  error ReceiveDeviceInterlock "},
        // A memorised value the controller does not give is its default, so a
        // controller gone there is found at the next entry's lamp presets.
        ControllerFault{"GoneInTheMemorisedValues", false, "rMPR3:1,1,0", Exchange::Unplug(),
                        "ReceiveDeviceInterlock()  error 5 i=2, hr=", "ReceiveDevice()  error ReceiveDeviceInterlock "},
        // The control step: the initial observation, the switch.
        ControllerFault{"RefusedInitialMode", false, "rCSF", Exchange::Refuse('1'), "ReceiveDeviceControl()  error 5 hr=",
                        "ReceiveDevice()  error ReceiveDeviceControl "},
        ControllerFault{"GoneAtTheSwitch", false, "rWER*", Exchange::Unplug(), "ReceiveDeviceControl()  _com_error hr=",
                        "ReceiveDevice()  error ReceiveDeviceControl "},
        ControllerFault{"RefusedUserMode", true, "cMCS7*", Exchange::Refuse('1'),
                        "SendDeviceInterlock()  error 11 i=7, j=0, hr=", "SendDevice()  error SendDeviceInterlock "},
        ControllerFault{"GoneAtAMemorisedValue", true, "cMPS3:1,1,2,*", Exchange::Unplug(),
                        "SendDeviceInterlock()  error 13 i=1, j=0, hr=", "SendDevice()  error SendDeviceInterlock "},
        ControllerFault{"SilentInterlockMode", true, "cCSG*", Exchange::NoReply(),
                        "SendDeviceInterlock()  error 30 hr=", "SendDevice()  error SendDeviceInterlock "},
        // The lamp-type step, on a controller that keeps the lamp kinds itself.
        ControllerFault{"RefusedLampKinds", false, "rLRK", Exchange::Refuse('1'), "ReceiveDeviceCommand()  error 1 hr=",
                        "ReceiveDevice()  error ReceiveDeviceLamp ", "V3.20", -1},
        // A type 4 has the lamp kinds from firmware 2.20 on.
        ControllerFault{"RefusedLampKindsOfAType4", false, "rLRK", Exchange::Refuse('1'),
                        "ReceiveDeviceCommand()  error 1 hr=", "ReceiveDevice()  error ReceiveDeviceLamp ", "V2.20", -1,
                        QM720WKR_Controller},
        ControllerFault{"GoneAtTheLampKinds", true, "cLRJ*", Exchange::Unplug(), "SendDeviceCommand()  error 1 hr=",
                        "SendDevice()  error SendDeviceLamp ", "V3.20"},
        ControllerFault{"RefusedLampKindsSent", true, "cLRJ*", Exchange::Refuse('2'),
                        "SendDeviceCommand()  error 1 hr=", "SendDevice()  error SendDeviceLamp ", "V3.20"}),
    [](const testing::TestParamInfo<ControllerFault>& info) { return std::string(info.param.name); });

// The upper end of Range is left out, so this runs types 1 to 7, named Type1 to Type7.
INSTANTIATE_TEST_SUITE_P(ControllerTypes, DataControlSdkTest, testing::Range(1, 8),
                         [](const testing::TestParamInfo<int>& info) { return "Type" + std::to_string(info.param); });

// Firmware from which a controller keeps more: the lamp kinds (type 2 asks
// the controller itself from 3.20 on, type 4 has them from 2.20) and the
// nosepiece lock (types 5 and 6 from 2.10).
struct FirmwareCase {
    int type;
    const char* firmware;
};

class DataControlSdkFirmwareTest : public testing::TestWithParam<FirmwareCase> {};

// The same round trip as for V1.00. The newer firmware lets further changes of the table pass
// their firmwareHas test.
TEST_P(DataControlSdkFirmwareTest, ChangesComeBackFromAnEmulatedController) {
    RoundTripOnTheEmulator(GetParam().type, GetParam().firmware);
}

// Each pair names the first version at which that type keeps more, so the boundary itself is
// tested.
INSTANTIATE_TEST_SUITE_P(NewerFirmware, DataControlSdkFirmwareTest,
                         testing::Values(FirmwareCase{2, "V3.20"}, FirmwareCase{4, "V2.20"}, FirmwareCase{5, "V2.10"},
                                         FirmwareCase{6, "V2.10"}),
                         [](const testing::TestParamInfo<FirmwareCase>& info) {
                             std::string version = info.param.firmware;
                             // Test names may not contain a dot, so type 2 with "V3.20" becomes
                             // Type2V320.
                             std::erase(version, '.');
                             return "Type" + std::to_string(info.param.type) + version;
                         });

}  // namespace
}  // namespace qm::test
