// The whole exchange of a set-up against a scripted SDK that keeps what it
// is sent: the order of a send, the progress and the closing command per
// controller type, a read after a send giving the sent record back, and a
// failing step ending either exchange with its error and log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/FileOperations.h"
#include "platform/ui/User.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/InfoControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupTables.h"
#include "tests/setupcontrol/core/FakeSdk.h"
#include "tests/setupcontrol/core/SetupAppFixture.h"
#include "tests/setupcontrol/core/SetupChanges.h"

namespace qm::test {
namespace {

// A microscope whose database has all 249 entries of each list, the user
// entries (241 to 249) unnamed, and whose controller answers the
// composition reads.
FakeScope FullScope(EnumController type) {
    auto scope = std::make_shared<FakeMicroscope>();
    scope->type = type;
    scope->models = {u"PLAN", u"APO"};
    scope->types = {u"DRY", u"OIL"};
    scope->dics = {u"N", u"S"};
    for (int code = 1; code <= 249; ++code) {
        const bool user = code >= 241;
        std::u16string name = user ? u"" : ToUtf16("ITEM " + std::to_string(code));
        scope->objectives.push_back({1, 1, 10.0, 1.0, 0.25, 0, 1, user ? u"" : name});
        scope->exciters.push_back({code, name});
        scope->dichroics.push_back({code, name});
        scope->barriers.push_back({code, name});
        scope->blocks.push_back({code, user ? u"" : name, 1, 1, 1});
    }
    // The replies to the composition and lamp reads, keyed by command. A failure case overwrites
    // one of them to make the controller answer with something unusable.
    scope->answers = {{u"rWHO", u"1111111000000000"}, {u"rCSB1", u"1:1"}, {u"rCSB2", u"2:1"},
                      {u"rCSB4", u"4:1"},              {u"rCSB6", u"6:1"}, {u"rCSB7", u"7:1"},
                      {u"rCSB8", u"8:1"},              {u"rCSB9", u"9:1"}, {u"rLRK", u"00"}};
    return scope;
}

class DataControlDeviceTest : public SetupAppFixture {
protected:
    // Starts the application's log and notes its size, so that NewLog returns only what this test
    // adds.
    DataControlDeviceTest() {
        theApp.m_Log.Start(u"QMSetup");
        m_logStart = ReadWindowsFile(theApp.m_Log.FilePath()).size();
    }
    // theApp outlives the fixture, so the fake connection and the password flag are cleared here;
    // otherwise the next test would start with them.
    ~DataControlDeviceTest() override {
        ConnectFake(nullptr);
        theApp.m_bPasswordAccepted = FALSE;
    }

    // Connects a full scope of `type` and loads the device information block
    // from it; the log starts afresh, so that no rotation splits a case.
    void Connect(EnumController type) {
        DeleteFileW(theApp.m_Log.FilePath().c_str());
        m_logStart = 0;
        scope = FullScope(type);
        // The scope has to be connected before LoadInfo, which reads the block from it into
        // theApp.m_InfoData.
        ConnectFake(scope);
        LoadInfo();
    }
    // A failed ASSERT leaves only this function, so a test goes on after it and shows both this
    // failure and the ones that follow from it.
    void LoadInfo() {
        CInfoControl info;
        ASSERT_TRUE(info.Load()) << std::hex << info.m_hResult;
        info.CopyTo(theApp.m_InfoData);
    }
    std::string NewLog() const {
        std::string log = ReadWindowsFile(theApp.m_Log.FilePath());
        // A log shorter than the noted start has been replaced since, and then all of it is new.
        return log.size() >= m_logStart ? log.substr(m_logStart) : log;
    }
    // Matches a whole message: a tab before it and the line end right after it. The text must
    // therefore include the trailing space that the log lines carry, as in "end ".
    bool Logged(const std::string& text) const { return NewLog().find("\t" + text + "\r\n") != std::string::npos; }
    // The last lines of the log, to show with a failure.
    std::string Tail() const {
        std::string log = NewLog();
        std::size_t at = log.size();
        // Steps back newline by newline. The first step finds the one that ends the log, so twelve
        // steps show eleven lines; a log with fewer newlines is returned whole.
        for (int lines = 0; lines < 12 && at != std::string::npos && at > 0; ++lines) at = log.rfind('\n', at - 1);
        return at == std::string::npos ? log : log.substr(at);
    }

    FakeScope scope;

private:
    std::size_t m_logStart = 0;
};

// The progress a window receives, in order.
class ProgressWindow {
public:
    ProgressWindow() {
        WNDCLASSW wc{};
        // DefWindowProcW is enough because no message is dispatched here: Take pulls the progress
        // messages straight from the queue.
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"QmSetupDeviceProgress";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, u"QmSetupDeviceProgress", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    }
    ~ProgressWindow() {
        // The window goes first, since a class that still has a window cannot be unregistered.
        DestroyWindow(hwnd);
        UnregisterClassW(u"QmSetupDeviceProgress", nullptr);
    }
    // Empties the queue of this window's progress messages and returns their percentages; wParam
    // names the phase and must match. Because they are removed, the next call sees only what came
    // later.
    std::vector<int> Take(WPARAM phase) {
        std::vector<int> percents;
        MSG msg;
        while (PeekMessageW(&msg, hwnd, WM_USER_PROGRESS, WM_USER_PROGRESS, PM_REMOVE)) {
            EXPECT_EQ(msg.wParam, phase);
            percents.push_back(static_cast<int>(msg.lParam));
        }
        return percents;
    }
    HWND hwnd = nullptr;
};

// --- order, progress and the closing command --------------------------------------

TEST_F(DataControlDeviceTest, ASendGoesOutInTheOrderOfItsSections) {
    Connect(X_Controller);
    theApp.m_bPasswordAccepted = TRUE;
    CDataControl data;
    // The record is first filled by a read, so the send starts from complete data and the lines
    // below fix just the fields the expected list depends on.
    ASSERT_TRUE(data.ReceiveDevice());
    SetupComposition& c = data.m_Setup.composeCurrent;
    c.bManual = 1;
    SetupCopyText(c.szEpiLamp, u"INNER");
    SetupCopyText(c.szDiaLamp, u"OFF");
    c.bNosepiece = c.bFilterCube = 1;
    c.bApertureStop = c.bDic = 0;
    SetupCopyText(c.szFocus, u"FM");
    data.m_Setup.interlock.observation[1].cell[0].bSet = 1;  // BF, position 1
    // Drops what the read recorded, which would otherwise stand at the head of the order.
    scope->calls.clear();
    scope->commands.clear();
    ASSERT_TRUE(data.SendDevice()) << std::hex << data.m_hResult << Tail();

    // The calls that change the microscope, each kind where it first appears.
    std::vector<std::string> order;
    for (const std::string& call : scope->calls) {
        // A changing call is a property put, which ends in "=", a Set or Initialize method,
        // EnableSwitch or EnableBuzzer through "able", or a command sent with SendData.
        const bool write = call.back() == '=' || call.find("Set") != std::string::npos ||
                           call.find("Initialize") != std::string::npos || call.find("able") != std::string::npos ||
                           call.rfind("SendData:", 0) == 0;
        // IsBuzzerEnabled also contains "able" but only reads, so calls that begin with Is are
        // left out.
        if (!write || call.find("Is") == 0) continue;
        // Cuts the item number and what follows: "Objectives.Item#243.SetObjectiveData" becomes
        // "Objectives.Item#".
        std::string kind = call.substr(0, call.find('#')) + (call.find('#') != std::string::npos ? "#" : "");
        // Only neighbouring repeats fold into one entry, so a kind that comes back after another
        // one is listed again.
        if (order.empty() || order.back() != kind) order.push_back(kind);
    }
    // The three filter lists alternate within each user entry, so they do not fold and appear nine
    // times, for the codes 241 to 249.
    const std::vector<std::string> expected = {
        "SystemName=",
        "SendData:cCSA2:1", "SendData:cCSA4:9", "SendData:cCSA1:1", "SendData:cCSA6:1", "SendData:cCSA7:9",
        "SendData:cCSA9:9", "SendData:cCSA8:1",
        // The user objectives the read found go to the database first.
        "Objectives.Item#", "Objective.Item#", "Nosepiece._NosepieceControl=",
        "ExcitationFilters.Item#", "DichroicMirrors.Item#", "BarrierFilters.Item#",
        "ExcitationFilters.Item#", "DichroicMirrors.Item#", "BarrierFilters.Item#",
        "ExcitationFilters.Item#", "DichroicMirrors.Item#", "BarrierFilters.Item#",
        "ExcitationFilters.Item#", "DichroicMirrors.Item#", "BarrierFilters.Item#",
        "ExcitationFilters.Item#", "DichroicMirrors.Item#", "BarrierFilters.Item#",
        "ExcitationFilters.Item#", "DichroicMirrors.Item#", "BarrierFilters.Item#",
        "ExcitationFilters.Item#", "DichroicMirrors.Item#", "BarrierFilters.Item#",
        "ExcitationFilters.Item#", "DichroicMirrors.Item#", "BarrierFilters.Item#",
        "ExcitationFilters.Item#", "DichroicMirrors.Item#", "BarrierFilters.Item#",
        "FilterBlock.Item#",
        // Interlock: the user observations' modes and every entry's lamp, the
        // preset of the set cell, the user presets, the interlock modes, the lamp mode.
        "Presets.SetLampPresets", "Presets.SetMemorizedPresetsEx", "Presets.SetLampPresets",
        "Presets.SetPresetModesEx", "Presets.SetLampPresets", "Presets.SetPresetModesEx", "Presets.SetLampPresets",
        "Presets.SetPresetModesEx", "Presets.SetLampPresets", "Presets.SetPresetModesEx", "Presets.SetLampPresets",
        "Presets.SetPresetModesEx", "Presets.SetLampPresets", "Presets.SetPresetModesEx", "Presets.SetLampPresets",
        "Presets.InitializeUserPresetsEx", "Presets.SetInterlockMode", "Presets._EpiDiaLampMode=",
        // Control: focus interlock, compensation per mode and position, limits, initial mode, switch, buzzer.
        "Presets.SetInterlockMode", "Presets.SetMemorizedPresetsEx", "ZDrive._UpperLimit=",
        "ZDrive._LowerLimit=", "Presets._InitialMode=", "EnableSwitch", "EnableBuzzer",
        "SendData:cLRJ00", "Password=", "SendData:cDEC0:1",
    };
    // One entry per line, so a mismatch is reported as a line by line difference of two texts.
    auto joined = [](const std::vector<std::string>& list) {
        std::string text;
        for (const std::string& item : list) text += item + "\n";
        return text;
    };
    EXPECT_EQ(joined(order), joined(expected));
}

TEST_F(DataControlDeviceTest, EachControllerTypeGetsItsProgressAndClosingCommand) {
    struct Case {
        EnumController type;
        std::vector<std::u16string> closing;
        std::vector<LONG> enableDec;
    };
    // Each row gives the closing commands in order and the values the scope records in enableDec.
    // AF_Controller gets no closing command, QM720WKR_Controller gets two, and where the last list
    // is {0, 1} the send must record 0 before 1.
    const Case cases[] = {
        {QM_Controller, {u"cDEC0:1"}, {}},
        {X_Controller, {u"cDEC0:1"}, {}},
        {AF_Controller, {}, {}},
        {QM720WKR_Controller, {u"cDEC0:10", u"cDEC0:11"}, {0, 1}},
        {QM860PH_Controller, {u"cUPD"}, {0, 1}},
        {QMHRBSN_Controller, {u"cUPD"}, {0, 1}},
        {QMOTYK_Controller, {u"cUPD"}, {0, 1}},
    };
    ProgressWindow window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Connect(c.type);
        CDataControl data;
        data.m_hWndOwner = window.hwnd;
        ASSERT_TRUE(data.ReceiveDevice()) << std::hex << data.m_hResult << Tail();
        EXPECT_TRUE(data.m_bLoaded);
        std::vector<int> read = window.Take(kProgressReceive);
        ASSERT_FALSE(read.empty());
        // A read reports from 10 to 100 and never goes back. The values listed below must be among
        // them, and further ones are allowed.
        EXPECT_EQ(read.front(), 10);
        EXPECT_EQ(read.back(), 100);
        EXPECT_TRUE(std::is_sorted(read.begin(), read.end()));
        for (int percent : {15, 20, 30, 40, 60, 70, 80, 90})
            EXPECT_NE(std::find(read.begin(), read.end(), percent), read.end()) << percent;

        // Commands of the read are dropped here; enableDec needs no clearing, as Connect made a
        // new scope for this case.
        scope->commands.clear();
        ASSERT_TRUE(data.SendDevice()) << std::hex << data.m_hResult << Tail();
        EXPECT_TRUE(data.m_bSent);
        std::vector<int> sent = window.Take(kProgressSend);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), 5);
        EXPECT_EQ(sent.back(), 100);
        for (int percent : {10, 15, 20, 30, 40, 60, 70, 80, 85, 90})
            EXPECT_NE(std::find(sent.begin(), sent.end(), percent), sent.end()) << percent;
        EXPECT_EQ(scope->enableDec, c.enableDec);
        std::vector<std::u16string> closing;
        // Keeps the closing commands and leaves out the section commands, such as cCSA and cLRJ,
        // so only the closing ones are compared, in order and number.
        for (const std::u16string& command : scope->commands)
            if (command.rfind(u"cDEC", 0) == 0 || command == u"cUPD") closing.push_back(command);
        EXPECT_EQ(closing, c.closing);
    }
    // Connect deletes the log for each case, so these two lines come from the last one,
    // QMOTYK_Controller.
    EXPECT_TRUE(Logged("++++ CDataControl::ReceiveDevice()  end "));
    EXPECT_TRUE(Logged("++++ CDataControl::SendDevice()  end "));
}

// --- a read after a send ----------------------------------------------------------

TEST_F(DataControlDeviceTest, AReadAfterASendGivesTheSentRecordBack) {
    theApp.m_bPasswordAccepted = TRUE;
    for (const RoundTripCase& c : RoundTripCases()) {
        if (!c.scripted) continue;
        for (EnumController type : c.types) {
            SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(type));
            Connect(type);
            CDataControl read;
            ASSERT_TRUE(read.ReceiveDevice()) << std::hex << read.m_hResult << Tail();
            // An empty firmwareHas means the case applies to every type it lists; a set one is
            // asked after the read.
            if (c.firmwareHas && !c.firmwareHas()) continue;
            // Copied from the read record, so fields the case does not touch hold the values the
            // device gave. MountEverything comes before the case's change, which can then switch a
            // part off again.
            CDataControl sent(read);
            MountEverything(sent.m_Setup);
            c.change(sent.m_Setup);
            ASSERT_TRUE(sent.SendDevice()) << std::hex << sent.m_hResult << Tail();
            // Judged by what went out and not by a second read: cLRJ10 must be among the commands
            // and the closing command must be the last.
            if (std::string(c.name) == "lamp types") {
                EXPECT_EQ(scope->commands.back(), u"cDEC0:1");
                EXPECT_NE(std::find(scope->commands.begin(), scope->commands.end(), u"cLRJ10"), scope->commands.end());
                continue;
            }
            // Reloads the information block from the scope as the send left it, so the second read
            // does not work with the earlier block.
            LoadInfo();
            CDataControl again;
            ASSERT_TRUE(again.ReceiveDevice()) << std::hex << again.m_hResult << Tail();
            c.check(sent.m_Setup, again.m_Setup);
        }
    }
}

// The compensation is read for observation 0 and written for every
// observation at its position; one below the lower limit resets the preset.
TEST_F(DataControlDeviceTest, FocusCompensationGoesToEveryObservationOfItsPosition) {
    Connect(X_Controller);
    CDataControl data;
    ASSERT_TRUE(data.ReceiveDevice());
    SetupComposition& current = data.m_Setup.composeCurrent;
    current.bNosepiece = 1;
    SetupCopyText(current.szFocus, u"AF");
    data.m_Setup.control.dLowerLimit = -100;
    data.m_Setup.control.dCompensation[0] = -150;  // below the limit
    // Goes out multiplied by 100: 12.5 is written as 1250, and further down 250 comes back as 2.5.
    // Index 1 of the array is position 2 of the scope.
    data.m_Setup.control.dCompensation[1] = 12.5;
    // The key is accessory, mode and position, with positions counted from 1. This puts a value at
    // position 1, where the compensation is below the limit, so a reset has something to remove.
    scope->memorized[{AccessoryZDrive, 3, 1}] = 4;
    ASSERT_TRUE(data.SendDeviceControl()) << Tail();
    for (int i = 0; i < kSetupObservationCount; ++i) {
        if (!ObservationHasPresets(i)) continue;
        SCOPED_TRACE(i);
        const LONG mode = kObservationModeCodes[i];
        const std::tuple<LONG, LONG, LONG> reset{AccessoryZDrive, mode, 1};
        const std::tuple<LONG, LONG, LONG> written{AccessoryZDrive, mode, 2};
        // count is used because operator[] would create the entry it is looking for.
        EXPECT_EQ(scope->memorized.count(reset), 0u);
        EXPECT_DOUBLE_EQ(scope->memorized[written], 1250.0);
    }
    scope->memorized[{AccessoryZDrive, 0, 3}] = 250;
    CDataControl again;
    ASSERT_TRUE(again.ReceiveDeviceControl());
    EXPECT_DOUBLE_EQ(again.m_Setup.control.dCompensation[2], 2.5);
}

TEST_F(DataControlDeviceTest, WithoutThePasswordOnlyTheModesOfTheInterlockGoOut) {
    Connect(X_Controller);
    CDataControl data;
    ASSERT_TRUE(data.ReceiveDevice());
    // A set cell has presets to send once the password is accepted; the loop below proves that
    // they stay behind without it.
    SetCell(data.m_Setup, 1, 0);
    scope->calls.clear();
    ASSERT_TRUE(data.SendDeviceInterlock());
    // The plain "Presets" is the fetch of the object itself. Any other call, a preset write above
    // all, fails the test and is printed.
    for (const std::string& call : scope->calls)
        EXPECT_TRUE(call == "Presets" || call == "Presets.SetInterlockMode" || call == "Presets._EpiDiaLampMode=")
            << call;
}

// --- a failing step ----------------------------------------------------------------

struct FailureCase {
    const char* name;
    EnumController type;
    bool send;
    std::string fault;  // the call that fails, or the read whose answer is replaced
    HRESULT hr;
    std::u16string answer;  // with a fault of S_OK: the controller's answer
    // The value m_hResult must end with: the failing call's error, or 0 when the call succeeded
    // and only its answer was unusable.
    HRESULT keptHr;
    // Log text after the class name. When it ends in "=", the test adds the error code and a
    // space.
    const char* stepLine;
    // The exchange's own line, naming the step that failed; it is logged in addition to the step's
    // line.
    const char* exchangeLine;
};

TEST_F(DataControlDeviceTest, AFailingStepEndsTheExchangeWithItsError) {
    const HRESULT kGone = ORVEKQM_ERROR_NODEVICE;
    const HRESULT kTimeout = ORVEKQM_ERROR_PORTTIMEOUT;
    const HRESULT kRefused = ORVEKQM_ERROR_INVALIDCMD;
    auto hex = [](HRESULT hr) {
        char text[16];
        // Eight lower-case digits with leading zeros, as the log writes an HRESULT.
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hr));
        return std::string(text);
    };
    // Fault names carry the SDK's item number, log lines the loop index. User filters start at
    // 241, so DichroicMirrors item 242 is i=1, and cassette item 4 is i=3, while objective item 3
    // is also i=3.
    const FailureCase cases[] = {
        {"system name", X_Controller, false, "SystemName", kGone, u"", kGone,
         "ReceiveDeviceSystem()  error 1 hr=", "ReceiveDevice()  error ReceiveDeviceSystem "},
        {"composition gone", X_Controller, false, "GetData2:rCSB4", kTimeout, u"", kTimeout,
         "ReceiveDeviceCommand()  error 1 hr=", "ReceiveDevice()  error ReceiveDeviceCompose "},
        {"composition garbage", X_Controller, false, "rWHO", S_OK, u"1x", 0,
         "ReceiveDeviceCompose()  error 2 rWHO ", "ReceiveDevice()  error ReceiveDeviceCompose "},
        {"objective", QM_Controller, false, "Objective.Item#3.Code", kRefused, u"", kRefused,
         "ReceiveDeviceNosepiece()  error 4 i=3, hr=", "ReceiveDevice()  error ReceiveDeviceNosepiece "},
        {"cassette", X_Controller, false, "FilterBlockCassette.FilterBlocks", kGone, u"", kGone,
         "ReceiveDeviceFilter()  error 2 hr=", "ReceiveDevice()  error ReceiveDeviceFilter "},
        {"presets object", X_Controller, false, "Presets", E_NOINTERFACE, u"", E_NOINTERFACE,
         "ReceiveDeviceInterlock()  error 1 hr=", "ReceiveDevice()  error ReceiveDeviceInterlock "},
        {"lamp preset", QM_Controller, false, "Presets.ReadLampPresets", kTimeout, u"", kTimeout,
         "ReceiveDeviceInterlock()  error 5 i=1, hr=", "ReceiveDevice()  error ReceiveDeviceInterlock "},
        {"memorized preset", X_Controller, false, "Presets.ReadMemorizedPresets", kGone, u"", kGone,
         "ReceiveDeviceInterlock()  _com_error hr=", "ReceiveDevice()  error ReceiveDeviceInterlock "},
        {"type 4 preset", QM720WKR_Controller, false, "Presets.GetLastValue", kRefused, u"", kRefused,
         "ReceiveDeviceInterlock()  error 3 hr=", "ReceiveDevice()  error ReceiveDeviceInterlock "},
        {"focus limit", X_Controller, false, "ZDrive._LowerLimit", kGone, u"", kGone,
         "ReceiveDeviceControl()  error 4 hr=", "ReceiveDevice()  error ReceiveDeviceControl "},
        {"buzzer", AF_Controller, false, "IsBuzzerEnabled", kTimeout, u"", kTimeout,
         "ReceiveDeviceControl()  _com_error hr=", "ReceiveDevice()  error ReceiveDeviceControl "},
        {"lamp types", X_Controller, false, "rLRK", S_OK, u"", 0,
         "ReceiveDeviceCommand()  error 3 !strWork.GetLength() ", "ReceiveDevice()  error ReceiveDeviceLamp "},
        {"password", QM720WKR_Controller, false, "Password", kGone, u"", kGone,
         "ReceiveDevicePassword()  error 1 hr=", "ReceiveDevice()  error ReceiveDevicePassword "},

        {"commit switch", QM720WKR_Controller, true, "Device.SendLongData", kGone, u"", kGone,
         "SendEnableDEC()  _com_error hr=", "SendDevice()  error SendEnableDEC "},
        {"system name", QM_Controller, true, "SystemName=", kRefused, u"", kRefused,
         "SendDeviceSystem()  error 1 hr=", "SendDevice()  error SendDeviceSystem "},
        {"composition", X_Controller, true, "SendData:cCSA6:1", kTimeout, u"", kTimeout,
         "SendDeviceCommand()  error 1 hr=", "SendDevice()  error SendDeviceCompose "},
        {"objective", X_Controller, true, "Objective.Item#2.Code=", kGone, u"", kGone,
         "SendDeviceNosepiece()  _com_error hr=", "SendDevice()  error SendDeviceNosepiece "},
        {"user objective", X_Controller, true, "Objectives.Item#243.SetObjectiveData", kRefused, u"", kRefused,
         "SendDeviceNosepiece()  _com_error hr=", "SendDevice()  error SendDeviceNosepiece "},
        {"filter name", X_Controller, true, "DichroicMirrors.Item#242.Name=", kGone, u"", kGone,
         "SendDeviceFilter()  error 13 i=1, hr=", "SendDevice()  error SendDeviceFilter "},
        {"cassette code", QM720WKR_Controller, true, "FilterBlock.Item#4.Code=", kTimeout, u"", kTimeout,
         "SendDeviceFilter()  error 33 i=3, hr=", "SendDevice()  error SendDeviceFilter "},
        {"memorized preset", X_Controller, true, "Presets.SetMemorizedPresetsEx", kGone, u"", kGone,
         "SendDeviceInterlock()  error 13 i=1, j=0, hr=", "SendDevice()  error SendDeviceInterlock "},
        {"type 4 preset", QM720WKR_Controller, true, "Presets.SetPresets", kRefused, u"", kRefused,
         "SendDeviceInterlock()  error 3 i=1, j=0, hr=", "SendDevice()  error SendDeviceInterlock "},
        {"lamp mode", QM_Controller, true, "Presets._EpiDiaLampMode=", kGone, u"", kGone,
         "SendDeviceInterlock()  error 34 hr=", "SendDevice()  error SendDeviceInterlock "},
        {"focus limit", X_Controller, true, "ZDrive._UpperLimit=", kRefused, u"", kRefused,
         "SendDeviceControl()  error 13 hr=", "SendDevice()  error SendDeviceControl "},
        {"buzzer", AF_Controller, true, "EnableBuzzer", kGone, u"", kGone,
         "SendDeviceControl()  error 40 hr=", "SendDevice()  error SendDeviceControl "},
        {"lamp types", X_Controller, true, "SendData:cLRJ00", kTimeout, u"", kTimeout,
         "SendDeviceCommand()  error 1 hr=", "SendDevice()  error SendDeviceLamp "},
        {"password", X_Controller, true, "Password=", kGone, u"", kGone,
         "SendDevicePassword()  error 1 hr=", "SendDevice()  error SendDevicePassword "},
        {"closing", X_Controller, true, "SendData:cDEC0:1", kGone, u"", kGone,
         "SendDeviceCommand()  error 1 hr=", "SendDevice()  error SendDeviceCommand(cDEC0:1)) "},
        {"closing type 4", QM720WKR_Controller, true, "SendData:cDEC0:11", kGone, u"", kGone,
         "SendDeviceCommand()  error 1 hr=", "SendDevice()  error SendDeviceCommand(cDEC0:11)) "},
        {"closing type 6", QMHRBSN_Controller, true, "SendData:cUPD", kGone, u"", kGone,
         "SendDeviceCommand()  error 1 hr=", "SendDevice()  error SendDeviceCommand(cUPD) "},
    };
    theApp.m_bPasswordAccepted = TRUE;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.send ? " (send)" : " (read)"));
        // A new scope and a new log for each case, so neither a fault nor a line from an earlier
        // one can count.
        Connect(c.type);
        CDataControl data;
        if (c.send) {
            // The read runs before the fault is set, so it succeeds and the send has a loaded
            // record.
            ASSERT_TRUE(data.ReceiveDevice());
            SetupRecord& r = data.m_Setup;
            SetupComposition& current = r.composeCurrent;
            current.bManual = 1;
            SetupCopyText(current.szEpiLamp, u"INNER");
            SetupCopyText(current.szFocus, u"FM");
            // A fault works only if its call is made, so the parts are switched on here; the cell
            // set below gives the i=1, j=0 of the interlock lines.
            current.bNosepiece = current.bFilterCube = current.bApertureStop = current.bDic = 1;
            r.nosepiece.optional[2].nCode = 243;
            r.interlock.observation[1].cell[0].bSet = 1;
        }
        const SetupRecord before = data.m_Setup;
        const std::u16string globalName = theApp.m_SetupData.m_Setup.szSystemName;
        // S_OK marks a case in which no call fails: the scripted answer is replaced instead. For
        // "composition garbage" rWHO then returns "1x".
        if (c.hr == S_OK) {
            scope->answers[ToUtf16(c.fault)] = c.answer;
        } else {
            scope->faults[c.fault] = c.hr;
        }
        const BOOL loaded = data.m_bLoaded;
        if (c.send) {
            EXPECT_FALSE(data.SendDevice());
            EXPECT_FALSE(data.m_bSent);
            EXPECT_EQ(data.m_nErrorId, kSetupSendError);
        } else {
            EXPECT_FALSE(data.ReceiveDevice());
            EXPECT_EQ(data.m_nErrorId, kSetupReceiveError);
        }
        // A failed read must not mark the data as loaded, and a failed send must not undo the
        // earlier load.
        EXPECT_EQ(data.m_bLoaded, loaded);
        EXPECT_EQ(data.m_hResult, c.keptHr) << std::hex << data.m_hResult;
        std::string line = std::string("++++ CDataControl::") + c.stepLine;
        // For "presets object" E_NOINTERFACE gives "error 1 hr=80004002 ", with the trailing space
        // that Logged needs before the line end.
        if (line.back() == '=') line += hex(c.hr) + " ";
        EXPECT_TRUE(Logged(line)) << line;
        EXPECT_TRUE(Logged(std::string("++++ CDataControl::") + c.exchangeLine)) << c.exchangeLine;
        // The caller's set-up is untouched: the exchange works on its own copy.
        EXPECT_EQ(Text(theApp.m_SetupData.m_Setup.szSystemName), globalName);
        if (c.send) {
            // Compares raw bytes, so a change to any field shows, including fields the failing
            // step never reaches.
            EXPECT_EQ(std::memcmp(&before, &data.m_Setup, sizeof before), 0);
        }
    }
}

}  // namespace
}  // namespace qm::test
