// The console's link and command exchange against the emulated unit and
// controller: which device it opens, arrival and removal in both status
// modes, closing, and exchanges that time out, skip lines or are refused.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "afconsole/rules/ExchangeRules.h"
#include "platform/base/Clock.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/afconsole/core/ConsoleFixture.h"
#include "tests/support/FilesHolding.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

using emulator::EmulatedDeviceConfig;
using emulator::Exchange;
using emulator::ReplyLine;

using ConsoleConnect = ConsoleFixture;

// Within one device kind a unit is taken before a controller, even when the controller has the
// lower index: with 0x7802 at index 0 and 0x7803 at index 1 the console shows 7803. The kind
// outranks that preference, so a controller on the default kind is taken before a unit on the
// alternative one.
TEST_F(ConsoleConnect, OpensTheUnitBeforeTheControllerOnTheDefaultKindFirst) {
    struct Case {
        const char* name;
        std::vector<EmulatedDeviceConfig> devices;
        std::u16string shown;
    };
    const std::vector<Case> cases = {
        {"unit", {EmulatedDeviceConfig::ForProductId(0x7803)}, u"7803:QM-RMX"},
        {"controller", {EmulatedDeviceConfig::ForAutofocusController()}, u"7802:QM-XEPO"},
        {"unit behind the controller's index",
         {EmulatedDeviceConfig::ForProductId(0x7802, 0), EmulatedDeviceConfig::ForProductId(0x7803, 1)},
         u"7803:QM-RMX"},
        {"controller on the default kind before a unit on the other",
         {OnAlternativeKind(EmulatedDeviceConfig::ForProductId(0x7803)), EmulatedDeviceConfig::ForProductId(0x7802)},
         u"7802:QM-XEPO"},
        {"unit on the other kind", {OnAlternativeKind(EmulatedDeviceConfig::ForProductId(0x7803))}, u"7803:QM-RMX"},
        {"a device of another product", {EmulatedDeviceConfig::ForProductId(0x7804)}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The emulator is declared inside the loop body, so it is destroyed at the end of the
        // case, after the explicit TearDown has run. GoogleTest runs TearDown once more when the
        // test body ends, so it has to bear being called again.
        emulator::Emulator emulator;
        std::vector<emulator::EmulatedDevice*> devices;
        for (const EmulatedDeviceConfig& config : c.devices) devices.push_back(&emulator.AddDevice(config));
        Start();
        // The open attempt is awaited before the text because the last case expects an empty text,
        // which could also be read before the console had tried anything.
        EXPECT_TRUE(ui::PumpUntil([&] { return m_dlg->m_opens >= 1; }));
        EXPECT_TRUE(WaitForDevice(c.shown));
        // The first command names the device, unrouted; the connect sequence follows.
        std::vector<std::string> sent;
        // The commands are joined device by device in the order of adding, not by time. The front
        // is therefore the opened device's first command as long as the other device received
        // none.
        for (auto* device : devices)
            for (const std::string& text : device->CommandTexts()) sent.push_back(text);
        EXPECT_EQ(sent.empty() ? "" : sent.front(), c.shown.empty() ? "" : "rPNM0");
        // A device of another product must not be sent anything, not even the naming query, so an
        // empty list is required there and a filled one in the other cases.
        EXPECT_EQ(sent.empty(), c.shown.empty());
        TearDown();
    }
}

TEST_F(ConsoleConnect, NamesTheDeviceAndLogsTheExchange) {
    AddUnit();
    Start();
    ASSERT_TRUE(WaitForDevice(u"7803:QM-RMX"));
    EXPECT_EQ(m_dlg->m_nConnectKind, console::kConnectDirect);
    const std::string log = LogText();
    // The direction is right-aligned in 20 columns: 8 blanks before the 12 letters of
    // SendToDevice, 3 before the 17 of ReceiveFromDevice. What stands before the comma is left
    // unchecked, while the newline shows that nothing follows the <1>.
    EXPECT_NE(log.find(",        SendToDevice,[rPNM0]<1>\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",   ReceiveFromDevice,[aPNM0:DA-DA]<1>\n"), std::string::npos) << log;
}

TEST_F(ConsoleConnect, RoutesThroughTheControllerOnceItIsKnown) {
    emulator::EmulatedDevice& controller = Add(EmulatedDeviceConfig::ForAutofocusController());
    Start();
    ASSERT_TRUE(WaitForDevice(u"7802:QM-XEPO"));
    EXPECT_EQ(m_dlg->m_nConnectKind, console::kConnectController);
    // Drops what connecting sent, so that the exact list compared below holds just the three
    // commands of this test.
    controller.ClearCommands();
    Send(u"rFLR8");
    // The relayed answer is the unit's, its line end dropped for the dispatcher.
    EXPECT_EQ(m_dlg->m_strReplyHead, CString(u"aFLR"));
    // Find gives -1 when the text is absent, so a negative result means that no carriage return is
    // left.
    EXPECT_LT(m_dlg->m_strReplyData.Find(u"\r"), 0);
    Send(u"cOBS3");
    Send(u"rAFR");
    EXPECT_EQ(m_dlg->m_strReplyHead, CString(u"aAFR"));
    // The three commands take different ways: rFLR8 is wrapped in the cTRN3: prefix for the unit,
    // cOBS3 goes out as the controller's own cMCC4, and rAFR is sent unchanged.
    EXPECT_EQ(controller.CommandTexts(), (std::vector<std::string>{"cTRN3:rFLR8", "cMCC4", "rAFR"}));
    EXPECT_NE(LogText().find("SendToDevice,[cTRN3:rFLR8]<1>"), std::string::npos);
    // A command typed by hand is not routed.
    SetDlgItemTextW(m_dlg->m_hWnd, IDC_COMMAND, u"rFLR8");
    // Goes through the edit and the button handler instead of Send, which is what makes the
    // command count as typed by hand. The controller is still connected, so a routed command would
    // end the list as cTRN3:rFLR8.
    m_dlg->OnBnClickedSend();
    EXPECT_EQ(controller.CommandTexts().back(), "rFLR8");
}

TEST_F(ConsoleConnect, DevicePluggedLaterConnectsAndAForeignOneIsTriedOnce) {
    // With the manual clock, time moves only through Advance, so the test decides when the watcher
    // looks again. The clock is shared by the process and is set back at the end for the tests
    // that follow.
    clock::SetManual(true);
    Add(EmulatedDeviceConfig::ForProductId(0x7804));
    Start();
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_EQ(m_dlg->m_opens, 1);
    // Five steps of 100 give the watcher repeated chances to open the foreign device again; the
    // count must stay at the first attempt.
    for (int i = 0; i < 5; ++i) {
        clock::Advance(100);
        ASSERT_TRUE(ui::PumpUntilQuiescent());
    }
    EXPECT_EQ(m_dlg->m_opens, 1) << "the foreign device is tried again and again";
    EXPECT_EQ(Text(IDC_DEVICE), u"");

    // The unit goes to index 1 while the foreign device stays plugged in. One step must be enough
    // to find it, with exactly one further open.
    AddUnit(1);
    clock::Advance(100);
    ASSERT_TRUE(ui::PumpUntil([&] { return Text(IDC_DEVICE) == u"7803:QM-RMX"; }));
    EXPECT_EQ(m_dlg->m_opens, 2);
    clock::SetManual(false);
}

// A device the console turned away, or could not open, does not leave it
// deaf: the right unit is connected when it comes, also at the same place.
TEST_F(ConsoleConnect, TheRightUnitConnectsAfterADeviceThatWasTurnedAway) {
    struct Case {
        const char* name;
        bool listedButGone;  // else a device of another product
    };
    for (const Case& c : {Case{"another product, swapped at its place", false},
                          Case{"listed but gone, back at its place", true}}) {
        SCOPED_TRACE(c.name);
        clock::SetManual(true);
        auto first = std::make_unique<emulator::Emulator>();
        std::filesystem::path stale;
        if (c.listedButGone) {
            // A device file whose device no longer answers.
            emulator::EmulatedDevice& gone = first->AddDevice(EmulatedDeviceConfig::ForProductId(0x7803));
            stale = gone.SocketPath();
            const std::string hardwareId = EmulatedDeviceConfig::ForProductId(0x7803).hardwareId;
            gone.Unplug();
            // Binding creates the socket file, and closing the descriptor leaves it on disk with
            // nobody listening, so a connection to it is refused. Bind fails if the path still
            // exists, hence the Unplug before it.
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", stale.c_str());
            ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            close(fd);
            // The hardware id is written back so that the device is listed again. The temporary
            // stream closes at the end of the statement, so the file is complete before the
            // console starts.
            std::ofstream(gone.HardwareIdPath()) << hardwareId;
        } else {
            first->AddDevice(EmulatedDeviceConfig::ForProductId(0x7804));
        }
        Start();
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        // A failed attempt counts as an open too: one is expected both for the foreign product and
        // for the file with nothing behind it.
        EXPECT_EQ(m_dlg->m_opens, 1);
        EXPECT_EQ(Text(IDC_DEVICE), u"");
        if (c.listedButGone) {
            // The file goes; the watcher sees nothing present for a while.
            std::filesystem::remove(stale);
            // replace_extension changes the path it is called on, so it works on a copy here and
            // stale keeps naming the socket file.
            std::filesystem::remove(std::filesystem::path(stale).replace_extension(".hwid"));
            clock::Advance(100);
            ASSERT_TRUE(ui::PumpUntilQuiescent());
        } else {
            // Gone and replaced between two looks of the watcher.
            first->Devices().front()->Unplug();
        }
        emulator::Emulator second;
        second.AddDevice(EmulatedDeviceConfig::ForProductId(0x7803));
        clock::Advance(100);
        EXPECT_TRUE(ui::PumpUntil([&] { return Text(IDC_DEVICE) == u"7803:QM-RMX"; }));
        // One open for the device that was turned away and one for the right unit; a higher count
        // would mean that the first had been retried.
        EXPECT_EQ(m_dlg->m_opens, 2);
        clock::SetManual(false);
        TearDown();
    }
}

// Removal in either status mode posts once; the console waits and connects again.
TEST_F(ConsoleConnect, RemovalInEachModeReportsOnceAndReconnects) {
    struct Case {
        const char* mode;
        bool driverVersion;
    };
    for (const Case& c : {Case{"notification", true}, Case{"polling", false}}) {
        SCOPED_TRACE(c.mode);
        emulator::Emulator emulator;
        EmulatedDeviceConfig config = EmulatedDeviceConfig::ForProductId(0x7803);
        // Taking the driver version away is what puts the console into polling mode. The two cases
        // differ in nothing else about the device.
        if (!c.driverVersion) config.driverVersion.reset();
        emulator::EmulatedDevice& unit = emulator.AddDevice(config);
        Start();
        ASSERT_TRUE(WaitForDevice(u"7803:QM-RMX"));
        if (c.driverVersion) {
            // In notification mode the unplugging should hit a status read that is already
            // waiting, so that read is awaited first. The polling case goes on without such a
            // wait.
            ASSERT_TRUE(ui::PumpUntil([&] { return unit.PendingStatusReads() >= 1; }));
        }
        unit.Unplug();
        ASSERT_TRUE(WaitForDevice(u""));
        // The empty device text and the removal count are awaited separately, since one may be
        // visible before the other.
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_watches == 1; }));
        unit.Plug();
        ASSERT_TRUE(WaitForDevice(u"7803:QM-RMX"));
        // The count is checked again after the reconnection: a second report of the same removal
        // would have raised it to 2.
        EXPECT_EQ(m_dlg->m_watches, 1);
        TearDown();
    }
}

// Every error that means the device is gone ends the poller with one removal
// (the device is still there, so the console connects again at once); any
// other error is read past.
TEST_F(ConsoleConnect, StatusErrorsMeaningGoneReportOneRemoval) {
    struct Case {
        DWORD error;
        bool gone;
    };
    // Four of the errors stand for a device that is gone. ERROR_GEN_FAILURE is the counterexample,
    // after which the poller must carry on reading and the removal count must stay 0.
    for (const Case& c : {Case{ERROR_INVALID_FUNCTION, true}, Case{ERROR_ACCESS_DENIED, true},
                          Case{ERROR_INVALID_HANDLE, true}, Case{ERROR_CRC, true}, Case{ERROR_GEN_FAILURE, false}}) {
        SCOPED_TRACE(c.error);
        emulator::Emulator emulator;
        emulator::EmulatedDevice& unit = emulator.AddDevice(EmulatedDeviceConfig::ForProductId(0x7803));
        Start();
        ASSERT_TRUE(WaitForDevice(u"7803:QM-RMX"));
        // The poller shows each block through this thread: pump while waiting.
        ASSERT_TRUE(ui::PumpUntil([&] { return unit.PendingStatusReads() >= 1; }));
        // Sets the outcome of a status read while the device itself stays plugged in, so the error
        // code is the sole sign of removal the console gets.
        unit.ScriptStatusReads({emulator::StatusReadOutcome::Fail(c.error)});
        if (c.gone) {
            // The text alone would prove nothing, as it already reads 7803:QM-RMX before the
            // error. Together with a removal count of 1 it shows that the console let go of the
            // device and connected again.
            EXPECT_TRUE(ui::PumpUntil([&] { return m_dlg->m_watches == 1 && Text(IDC_DEVICE) == u"7803:QM-RMX"; }));
        } else {
            ASSERT_TRUE(ui::PumpUntil([&] { return unit.PendingStatusReads() >= 1; }));
        }
        // Messages still in the queue are handled before the count is read, so a second removal
        // posted late would be seen.
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        EXPECT_EQ(m_dlg->m_watches, c.gone ? 1 : 0);
        TearDown();
    }
}

TEST_F(ConsoleConnect, CloseDuringAPendingStatusReadEndsTheWorkersQuietly) {
    emulator::EmulatedDevice& unit = AddUnit();
    Start();
    ASSERT_TRUE(WaitForDevice(u"7803:QM-RMX"));
    ASSERT_TRUE(ui::PumpUntil([&] { return unit.PendingStatusReads() >= 1; }));
    // The close is called on the thread that pumps messages, while the poller sits in a read that
    // nothing is going to complete. CloseDevice has to end that read itself; both thread handles
    // and the device handle are reset by the time it returns.
    m_dlg->CloseDevice();
    EXPECT_EQ(m_dlg->m_hPollThread, INVALID_HANDLE_VALUE);
    EXPECT_EQ(m_dlg->m_hReceiveThread, INVALID_HANDLE_VALUE);
    EXPECT_EQ(m_dlg->m_hDevice, INVALID_HANDLE_VALUE);
    // The device's side is checked as well: the handle being reset in the dialog does not show
    // that the connection was closed.
    EXPECT_TRUE(unit.WaitForOpenConnections(0, std::chrono::seconds(10)));
    // A removal posted during the close would still be waiting in the queue. Pumping it out first
    // gives the zero below its meaning.
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_EQ(m_dlg->m_watches, 0) << "closing is no removal";
}

// Short status completions say there is no block; whole blocks reach the monitor.
class StatusCountingDlg : public CountingDlg {
public:
    // Records the length and ignores the bytes. It touches no window, so the poller does not
    // depend on this thread pumping messages while it runs.
    void OnStatusChanged(const BYTE*, DWORD count) override { m_counts.push_back(count); }
    std::vector<DWORD> m_counts;  // written by the poller, read after it ended
};

TEST_F(ConsoleConnect, ShortStatusCompletionIsNoBlock) {
    emulator::EmulatedDevice& unit = AddUnit();
    auto dlg = std::make_unique<StatusCountingDlg>();
    // Moving the unique_ptr leaves the dialog where it is, so this reference stays valid and still
    // reaches m_counts, which the fixture's pointer type does not show.
    StatusCountingDlg& counting = *dlg;
    m_dlg = std::move(dlg);
    // The dialog is built and created here rather than through Start, because the test needs its
    // own subclass in the fixture's m_dlg.
    ASSERT_TRUE(m_dlg->Create(IDD_QMRMX_DIALOG));
    ASSERT_TRUE(WaitForDevice(u"7803:QM-RMX"));
    ASSERT_TRUE(unit.WaitForPendingStatusReads(1, std::chrono::seconds(10)));
    // The empty completion comes first and a real change of a status byte second. Waiting for a
    // pending read afterwards makes sure the poller has gone back to reading.
    unit.ScriptStatusReads({emulator::StatusReadOutcome::ZeroBytes()});
    unit.SetStatusByte(0x1F, 1);
    ASSERT_TRUE(unit.WaitForPendingStatusReads(1, std::chrono::seconds(10)));
    // Closing ends the poller, after which the vector can be read without a lock. Two whole blocks
    // of 64 bytes are expected; an empty completion that was passed on would appear as an
    // additional 0.
    m_dlg->CloseDevice();
    EXPECT_EQ(counting.m_counts, (std::vector<DWORD>{64, 64}));
}

using ConsoleExchange = ConsoleFixture;

TEST_F(ConsoleExchange, TimeOutThenTheLateLineIsDrained) {
    emulator::EmulatedDevice& unit = AddUnit();
    Start();
    ASSERT_TRUE(WaitForDevice(u"7803:QM-RMX"));
    unit.ScriptNextExchange(Exchange::NoReply());
    Send(u"rAFR");
    EXPECT_EQ(Text(IDC_REPLY), u"TIMEOUT");
    EXPECT_EQ(Text(IDC_EXCHANGE_STATUS), u"異常応答：応答コード指定外");
    // The late answer arrives before the next exchange, which drops it first.
    unit.QueueLines({"aAFR1"});
    Send(u"cAFG1");
    EXPECT_EQ(Text(IDC_REPLY), u"oAFG\r\n");
    EXPECT_EQ(unit.QueuedLines(), 0u);
    // Without a late line the drain read finds nothing and the exchange goes on.
    unit.ScriptNextExchange(Exchange::NoReply());
    // The first of the two times out through the script, and nothing is queued afterwards. The
    // second must get its answer although its drain read comes back empty.
    Send(u"rAFR");
    Send(u"rAFR");
    EXPECT_EQ(m_dlg->m_strReplyHead, CString(u"aAFR"));
    // Position 0 means that the text starts with this phrase. The response time after it varies
    // from run to run and is left out of the comparison.
    EXPECT_EQ(Text(IDC_EXCHANGE_STATUS).find(u"正常応答：コマンド応答正常受信 応答時間："), 0u);
}

TEST_F(ConsoleExchange, SkipsStatusLinesAndTheLateCompletionOfAnFCommand) {
    emulator::EmulatedDevice& unit = AddUnit();
    Start();
    ASSERT_TRUE(WaitForDevice(u"7803:QM-RMX"));
    // Both lines arrive ahead of the real answer. The second carries the same AFR as the command,
    // so the leading letter has to be looked at as well before a line is accepted.
    unit.ScriptNextExchange(Exchange::Before({"sDEVICE INFO: ISMOUNTED CHANGED", "xAFR"}));
    Send(u"rAFR");
    EXPECT_EQ(m_dlg->m_strReplyHead, CString(u"aAFR"));
    // The q line already ends the exchange of an f command as accepted, so oGSC stays behind
    // unread. The following cGST must pass over it and report its own oGST.
    unit.ScriptNextExchange(Exchange::Reply({"qGSC", "oGSC"}));
    Send(u"fGSC1,1,1");
    EXPECT_EQ(Text(IDC_REPLY), u"qGSC\r\n");
    EXPECT_EQ(Text(IDC_EXCHANGE_STATUS), u"正常応答：コマンド受理");
    Send(u"cGST");
    EXPECT_EQ(Text(IDC_REPLY), u"oGST\r\n");
}

TEST_F(ConsoleExchange, ALineWithLeadingBlanksIsDispatchedUnderItsHead) {
    emulator::EmulatedDevice& unit = AddUnit();
    Start();
    ASSERT_TRUE(WaitForDevice(u"7803:QM-RMX"));
    for (const char* line : {"  aAFR1", "  aAFR2", " oTRN3: aAFR1"}) {
        SCOPED_TRACE(line);
        // Digit 1 in the answer stands for mode 0 and digit 2 for mode 1.
        const int mode = std::string(line).find("aAFR1") != std::string::npos ? 0 : 1;
        // The opposite mode is set beforehand, so a line that was not dispatched fails the test.
        // For aAFR2 the expected mode is 1: the field starts at 0 and has to change.
        m_dlg->m_status.m_nAfMode = 1 - mode;
        unit.ScriptNextExchange(Exchange::Reply({line}));
        // Just the relayed line has an o at index 1; the other two have their second blank there.
        // Its answer has a blank after the relay prefix too, and still has to arrive under the
        // head aAFR.
        Send(line[1] == 'o' ? u"cTRN3:rAFR" : u"rAFR");
        EXPECT_EQ(m_dlg->m_strReplyHead, CString(u"aAFR"));
        EXPECT_EQ(m_dlg->m_status.m_nAfMode, mode);
    }
}

TEST_F(ConsoleExchange, LongRelayedLineArrivesWholeAndACutOneIsNotDispatched) {
    emulator::EmulatedDevice& unit = AddUnit();
    Start();
    ASSERT_TRUE(WaitForDevice(u"7803:QM-RMX"));
    const std::string tenValues = "oTRN3:aPRR150:-1234567,-1234567,-1234567,-1234567,-1234567,-1234567,"
                                  "-1234567,-1234567,-1234567,-1234567";
    unit.ScriptNextExchange(Exchange::Reply({tenValues}));
    Send(u"cTRN3:rPRR150");
    // The first 10 characters are the relay prefix oTRN3: (6) and the head aPRR (4). The data
    // therefore starts at 150: and must hold the ten values unshortened, from a line of 103
    // characters.
    EXPECT_EQ(m_dlg->m_strReplyData, CString(tenValues.substr(10).c_str()));
    // This line has 8 + 130 = 138 characters, too long to be taken whole. The exchange ends as a
    // time-out instead of passing on a shortened number.
    unit.ScriptNextExchange(Exchange::Reply({"aPRR151:" + std::string(130, '1')}));
    // The head of the previous answer would still be standing here. Emptied first, it shows
    // afterwards whether the cut line was dispatched.
    m_dlg->m_strReplyHead.Empty();
    Send(u"rPRR151");
    EXPECT_EQ(Text(IDC_REPLY), u"TIMEOUT");
    EXPECT_EQ(m_dlg->m_strReplyHead, CString());
}

TEST_F(ConsoleExchange, ThePasswordSentAndReadNeverReachesTheLogNorItsRotation) {
    Add(EmulatedDeviceConfig::ForAutofocusController());
    Start();
    ASSERT_TRUE(WaitForDevice(u"7802:QM-XEPO"));
    ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
    // The connect sequence has to be finished before the log is replaced, or its own lines would
    // shift the place of the rotation.
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    // Two lines short of the rotation: the password's exchanges straddle it.
    {
        std::ofstream log(LogPath(), std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 4998; ++i) log << "earlier\n";
    }
    const auto typed = [&](const char16_t* command) {
        SetDlgItemTextW(m_dlg->m_hWnd, IDC_COMMAND, command);
        m_dlg->OnBnClickedSend();
    };
    typed(u"cPWA1Secret12345");
    typed(u"rPWB1");
    // The reply field shows the password in full: it is withheld from the log, not from the person
    // who asked for it.
    EXPECT_EQ(Text(IDC_REPLY), u"aPWB1Secret12345\r\n");
    typed(u"rPWB1");
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string rotated = read(*HostPath(kDebugYmRotatedName));
    const std::string current = LogText();
    // The set command is logged as cPWA1, keeping its digit, while the answer is logged as aPWB
    // without one. Finding the first in the rotated file and the second in the current one shows
    // that the rotation fell among these exchanges.
    EXPECT_NE(rotated.find("SendToDevice,[cPWA1]<1>\n"), std::string::npos) << rotated.substr(rotated.size() - 300);
    EXPECT_NE(current.find("ReceiveFromDevice,[aPWB]<1>\n"), std::string::npos) << current;
    // Searching for a part of the password also catches an entry in which it was merely shortened.
    for (const std::string& text : {rotated, current}) EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
}

// Every form a person may type a password in, and the unit's answers that
// echo it: no file under the system root holds any of them afterwards.
TEST_F(ConsoleExchange, NoFormOfThePasswordReachesAnyFile) {
    Add(EmulatedDeviceConfig::ForAutofocusController());
    Start();
    ASSERT_TRUE(WaitForDevice(u"7802:QM-XEPO"));
    ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    struct Case {
        // The forms differ in what a filter could trip over: a closing bracket like the one that
        // ends a log entry, a blank before the digit, small letters, and the relay prefix. For
        // Ab]Tail99 the part after the bracket is searched, which a cut at the first bracket would
        // leave behind.
        const char16_t* set;
        const char* secret;
    } cases[] = {
        {u"cPWA1Ab]Tail99", "Tail99"},
        {u"cPWA 1BlankSecret", "BlankSecret"},
        {u"cpwa1lowsecret", "lowsecret"},
        {u"cTRN3:cPWA1Relay]Secret", "Secret"},
    };
    for (const Case& c : cases) {
        SetDlgItemTextW(m_dlg->m_hWnd, IDC_COMMAND, c.set);
        m_dlg->OnBnClickedSend();
        // The password just set is read back directly, in small letters and through the relay, so
        // the answers echo it on each of these ways before the next one is set.
        for (const char16_t* read : {u"rPWB1", u"rpwb1", u"cTRN3:rPWB1"}) {
            SetDlgItemTextW(m_dlg->m_hWnd, IDC_COMMAND, read);
            m_dlg->OnBnClickedSend();
        }
    }
    // The exchanges were logged, the password left out.
    EXPECT_FALSE(FilesHolding("SendToDevice,[cPWA 1]<1>").empty()) << LogText();
    for (const Case& c : cases) EXPECT_EQ(FilesHolding(c.secret), std::vector<std::string>{}) << c.secret;
}

TEST_F(ConsoleExchange, RefusesWithoutADeviceOrACommand) {
    struct Case {
        const char* lang;
        std::u16string notConnected;
        std::u16string noCommand;
    };
    for (const Case& c : {Case{"en_US.UTF-8", u"Please connect with a device.", u"Please input a send command."},
                          Case{"ja_JP.UTF-8", u"デバイスに接続してください", u"送信コマンドを入力してください。"}}) {
        SCOPED_TRACE(c.lang);
        // The language is set before Start, so the dialog is created under it.
        UiLanguage language(c.lang);
        {
            // The block ends this emulator before the one with a unit is made, keeping the two
            // halves of the case apart.
            emulator::Emulator none;
            Start();
            ShowConsolePane();
            ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_opens == 1; }));
            // The box is announced before the click because a message box is modal: the click does
            // not return until it has been answered.
            m_ui.ExpectMessageBox(c.notConnected, IDOK);
            ASSERT_TRUE(m_ui.Type(UiDriver::Item(m_dlg->m_hWnd, IDC_COMMAND), u"rAFR"));
            ASSERT_TRUE(m_ui.Click(m_dlg->m_hWnd, IDC_SEND));
            EXPECT_EQ(m_ui.MessageBoxes().back().m_type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
            EXPECT_EQ(Text(IDC_EXCHANGE_STATUS), u"");
            TearDown();
        }
        emulator::Emulator emulator;
        emulator::EmulatedDevice& unit = emulator.AddDevice(EmulatedDeviceConfig::ForProductId(0x7803));
        Start();
        ShowConsolePane();
        ASSERT_TRUE(WaitForDevice(u"7803:QM-RMX"));
        // Forgets the connect sequence, so that the empty list at the end shows that the refused
        // Send transmitted nothing.
        unit.ClearCommands();
        m_ui.ExpectMessageBox(c.noCommand, IDOK);
        ASSERT_TRUE(m_ui.Click(m_dlg->m_hWnd, IDC_CLEAR1));
        ASSERT_TRUE(m_ui.Click(m_dlg->m_hWnd, IDC_SEND));
        EXPECT_EQ(Text(IDC_EXCHANGE_STATUS), u"");
        EXPECT_TRUE(unit.CommandTexts().empty());
        TearDown();
    }
}

TEST_F(ConsoleExchange, PaneAfterAnExchangeInBothLanguages) {
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        UiLanguage language(lang);
        emulator::Emulator emulator;
        emulator.AddDevice(EmulatedDeviceConfig::ForProductId(0x7803));
        Start();
        ShowConsolePane();
        ASSERT_TRUE(WaitForDevice(u"7803:QM-RMX"));
        // The command edit is cleared before typing, so the command sent is exactly rAFR.
        ASSERT_TRUE(m_ui.Click(m_dlg->m_hWnd, IDC_CLEAR1));
        ASSERT_TRUE(m_ui.Type(UiDriver::Item(m_dlg->m_hWnd, IDC_COMMAND), u"rAFR"));
        ASSERT_TRUE(m_ui.Click(m_dlg->m_hWnd, IDC_SEND));
        EXPECT_EQ(Text(IDC_REPLY), u"aAFR1\r\n");
        // Outstanding messages, paints among them, are handled before the picture is taken.
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        const std::string name = std::string("console-pane-") + (lang[0] == 'e' ? "en" : "ja") + ".png";
        EXPECT_TRUE(gdi::CaptureWindowToPng(m_dlg->m_hWnd, ArtifactPath(name).c_str()));
        TearDown();
    }
}

}  // namespace
}  // namespace qm::test
