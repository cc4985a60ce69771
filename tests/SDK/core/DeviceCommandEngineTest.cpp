/*
 * Drives the command engine against a scripted controller and checks what is sent, returned,
 * counted and logged. EngineOnDevice joins an engine for one controller type to a device and a
 * test host. A script given to ScriptNextExchange shapes the next command's exchange, so it has to
 * be set before that command; without one the device answers from its own model. Get and Send run
 * the exchange, and Sent, Pending, StatusLines and LogText then show its effects. Commands start
 * with 'r' (read), 'c' (command) or 'f' (overlapped); replies with 'a' (answer), 'o' (done), 'q'
 * (accepted), 'n' (refused), 'x' (continue) or 's' (status).
 */
#include "SDK/core/DeviceCommandEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>

#include "SDK/core/CommandLanguage.h"
#include "SDK/core/SimulatorDevice.h"
#include "platform/usb/DeviceHandle.h"
#include "tests/SDK/core/EngineTestHost.h"
#include "tests/emulator/EmulatorProcess.h"

namespace {

using qm::emulator::Exchange;
using qm::emulator::ReplyLine;
using qm::test::EngineOnDevice;
using qm::test::TestBstr;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// --- Exchange shapes -----------------------------------------------------------

struct ShapeCase {
    const char* name;
    bool read;                  // GetStringData, else SendStringData
    const char* command;
    // An empty script leaves the reply to the device's own model.
    Exchange script;
    HRESULT result;
    // With nullptr a successful read is checked by its result alone, as for the line that is cut
    // at the buffer size.
    const char* answer;         // reads: the answer on success
    LONG pending;               // left after the exchange
    std::vector<std::string> status;  // status lines fired
};

TEST(DeviceCommandEngineTest, ExchangeShapes) {
    // Limits are tested from both sides: 240 continue lines pass and the 241st gives PORTTIMEOUT;
    // 29 failed reads pass and 30 give TRANSMITFAIL. An exchange that fails without its reply
    // leaves 1 pending, because that reply may still come. A refusal is itself the reply, so it
    // leaves 0. A line too short to hold a code ends a read with BADRESPONSE, while a send skips
    // it and reads on.
    const ShapeCase cases[] = {
        {"read with continue and status lines", true, "rWHO",
         [] {
             Exchange e = Exchange::Continue(3);
             e.before = {"sDEVICE VALUE: ZDRIVE POSITION 5"};
             return e;
         }(),
         S_OK, "1411111000000000", 0, {"sDEVICE VALUE: ZDRIVE POSITION 5"}},
        {"command done", false, "cDEC0:1", {}, S_OK, nullptr, 0, {}},
        {"late line of another code is skipped", false, "cDEC0:1", Exchange::Before({"oZMB", "aWHO1"}), S_OK, nullptr,
         0, {}},
        {"late refusal of another code is skipped", false, "cDEC0:1", Exchange::Before({"nZMB3"}), S_OK, nullptr, 0,
         {}},
        {"read skips an answer of another code", true, "rWHO", Exchange::Before({"aIFA1:1"}), S_OK,
         "1411111000000000", 0, {}},
        {"240 continue lines are tolerated", false, "cDEC0:1", Exchange::Continue(240), S_OK, nullptr, 0, {}},
        {"the 241st continue line times out", false, "cDEC0:1", Exchange::Continue(241), ORVEKQM_ERROR_PORTTIMEOUT,
         nullptr, 1, {}},
        {"read: the 241st continue line times out", true, "rWHO", Exchange::Continue(241),
         ORVEKQM_ERROR_PORTTIMEOUT, nullptr, 1, {}},
        {"29 failed reads are waited out", true, "rWHO", Exchange::NotReady(29), S_OK, "1411111000000000", 0, {}},
        {"30 failed reads fail the send", false, "cDEC0:1", Exchange::NotReady(30), ORVEKQM_ERROR_TRANSMITFAIL,
         nullptr, 1, {}},
        {"30 failed reads fail the read", true, "rWHO", Exchange::NotReady(30), ORVEKQM_ERROR_TRANSMITFAIL, nullptr,
         1, {}},
        {"no reply at all", false, "cDEC0:1", Exchange::NoReply(), ORVEKQM_ERROR_TRANSMITFAIL, nullptr, 1, {}},
        {"a failed write ends by the time-out", false, "cDEC0:1", Exchange::FailWrite(), ORVEKQM_ERROR_TRANSMITFAIL,
         nullptr, 1, {}},
        {"unknown reply kind in a send", false, "cDEC0:1", Exchange::Reply({"zDEC"}), ORVEKQM_ERROR_BADRESPONSE,
         nullptr, 1, {}},
        {"unknown reply kind in a read", true, "rWHO", Exchange::Reply({"zWHO1"}), ORVEKQM_ERROR_BADRESPONSE, nullptr,
         1, {}},
        {"a short line in a read", true, "rWHO", Exchange::Reply({"aW"}), ORVEKQM_ERROR_BADRESPONSE, nullptr, 1, {}},
        {"a short line in a send is skipped", false, "cDEC0:1", Exchange::Reply({"oD", "oDEC"}), S_OK, nullptr, 0,
         {}},
        {"an empty line ends a read", true, "rWHO", Exchange::Reply({""}), ORVEKQM_ERROR_TRANSMITFAIL, nullptr, 1, {}},
        {"a line without its line end", true, "rWHO", Exchange::Reply({ReplyLine::Raw("aWHO7")}), S_OK, "7", 0, {}},
        {"a line longer than the buffer is cut", true, "rWHO",
         Exchange::Reply({"aWHO" + std::string(200, '9')}), S_OK, nullptr, 0, {}},
        {"relayed read answered through the relay", true, "cTRN4:rSXR", Exchange::Reply({"oTRN4:aSXR1"}), S_OK, "1",
         0, {}},
        {"refusal of a send", false, "cDEC0:1", Exchange::Refuse('2'), ORVEKQM_ERROR_INVALIDARG, nullptr, 0, {}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case keeps the pending count, the reply cache and unread replies
        // of one case out of the next.
        EngineOnDevice e(1);
        e.Device().ScriptNextExchange(c.script);
        std::string answer = "prefill";
        HRESULT hr = c.read ? e.Get(c.command, answer) : e.Send(c.command);
        EXPECT_EQ(hr, c.result);
        if (c.read && c.result == S_OK && c.answer) {
            EXPECT_EQ(answer, c.answer);
        }
        // The prefilled text shows that a failed read leaves the caller's string as it was, rather
        // than empty or half filled.
        if (c.read && c.result != S_OK) {
            EXPECT_EQ(answer, "prefill");
        }
        EXPECT_EQ(e.Pending(), c.pending);
        EXPECT_EQ(e.host.StatusLines(), c.status);
        // The command is expected exactly once, also in the failing cases: a time-out or a bad
        // reply does not make the engine send it again.
        EXPECT_EQ(e.Received(), std::vector<std::string>{c.command});
    }
}

TEST(DeviceCommandEngineTest, LogsTheLinesOfAnExchange) {
    EngineOnDevice e(1);
    e.Device().ScriptNextExchange([] {
        // The exchange brings oZMB, which belongs to another code, then one xDEC continue line,
        // and then the model's own oDEC. The log has to show a line for each of them.
        Exchange x = Exchange::Continue(1);
        x.before = {"oZMB"};
        // Two reads find nothing ready and the third brings a line, which gives the ReadCount:3
        // expected below.
        x.notReadyReads = 2;
        return x;
    }());
    ASSERT_EQ(e.Send("cDEC0:1"), S_OK);
    std::string log = e.host.LogText();
    EXPECT_TRUE(Contains(log, "SendStringData:: SEND[cDEC0:1]\n")) << log;
    EXPECT_TRUE(Contains(log, "DeviceReadLine:: ReadCount:3(device 0)\n")) << log;
    EXPECT_TRUE(Contains(log, "SendStringData:: RECEIVE[oZMB] Not Same Operation(continue)\n")) << log;
    EXPECT_TRUE(Contains(log, "SendStringData:: RECEIVE[xDEC]\n")) << log;
    EXPECT_TRUE(Contains(log, "SendStringData:: RECEIVE[oDEC] Success<End>\n")) << log;
    // LastResponse keeps the line end that the logged form of the same reply leaves out.
    EXPECT_EQ(e.engine.LastResponse(), "oDEC\r\n");

    e.Device().ScriptNextExchange(Exchange::NotReady(30));
    EXPECT_EQ(e.Send("cDEC0:1"), ORVEKQM_ERROR_TRANSMITFAIL);
    // LogText was copied into a string above, so it has to be fetched again to see the second
    // exchange.
    log = e.host.LogText();
    EXPECT_TRUE(Contains(log, "DeviceReadLine:: TimeOut Error[")) << log;
    EXPECT_TRUE(Contains(log, "](device 0)\n")) << log;
    EXPECT_TRUE(Contains(log, "SendStringData:: QEL_ERROR_TRANSMITFAIL<End>\n")) << log;

    e.Device().ClearScripts();  // the reply the time-out left behind
    e.Device().ScriptNextExchange(Exchange::Reply({"zDEC"}));
    EXPECT_EQ(e.Send("cDEC0:1"), ORVEKQM_ERROR_BADRESPONSE);
    EXPECT_TRUE(Contains(e.host.LogText(), "Unknown Response[zDEC](4)<End>")) << e.host.LogText();
}

// --- Replies left behind by a failed exchange --------------------------------------

Exchange WithReply(Exchange e, std::vector<ReplyLine> reply) {
    // Swaps only the reply lines. The failed reads or continue lines set up in the given exchange
    // stay, so the exchange still fails and the chosen lines are what remains queued behind it.
    e.reply = std::move(reply);
    return e;
}

// One failing exchange followed by a second one with the same command. Using the same code twice
// matters: a reply to another code would be skipped by its code alone, and the case would prove
// nothing about its age.
struct StaleCase {
    const char* name;
    bool read;
    const char* command;
    Exchange failing;  // ends without reading its own reply, which stays queued
    HRESULT failed;
    // Empty in most cases, so the second command gets the model's answer; a scripted refusal here
    // must come through in spite of an older success.
    Exchange next;     // the same code again
    HRESULT result;
    const char* answer;
};

// A reply that was queued before a command was written is never that
// command's answer, whatever its code; the pending count still counts it.
TEST(DeviceCommandEngineTest, AReplyLeftByAFailedExchangeAnswersNoLaterCommand) {
    // Stale answers carry text the model does not give, such as "stale", so taking the wrong one
    // shows in the compared answer. For sends the results differ instead: a queued oDEC must not
    // turn the later refusal '2' into S_OK, and a queued nDEC7 must not turn a later success into
    // an error.
    const StaleCase cases[] = {
        {"junk before the reply", true, "rWHO", Exchange::Reply({"zWHO", "aWHOstale"}), ORVEKQM_ERROR_BADRESPONSE,
         {}, S_OK, "1411111000000000"},
        {"a short line before the reply", true, "rWHO", Exchange::Reply({"aW", "aWHOstale"}),
         ORVEKQM_ERROR_BADRESPONSE, {}, S_OK, "1411111000000000"},
        {"the reply after a read time-out", true, "rWHO", WithReply(Exchange::NotReady(30), {"aWHOstale"}),
         ORVEKQM_ERROR_TRANSMITFAIL, {}, S_OK, "1411111000000000"},
        {"the reply after too many continue lines", true, "rWHO", WithReply(Exchange::Continue(241), {"aWHOstale"}),
         ORVEKQM_ERROR_PORTTIMEOUT, {}, S_OK, "1411111000000000"},
        {"a stale refusal does not fail the next read", true, "rWHO",
         WithReply(Exchange::NotReady(30), {"nWHO2"}), ORVEKQM_ERROR_TRANSMITFAIL, {}, S_OK, "1411111000000000"},
        {"a stale success does not hide a refusal", false, "cDEC0:1", Exchange::NotReady(30),
         ORVEKQM_ERROR_TRANSMITFAIL, Exchange::Refuse('2'), ORVEKQM_ERROR_INVALIDARG, nullptr},
        {"a stale refusal does not fail the next send", false, "cDEC0:1",
         WithReply(Exchange::NotReady(30), {"nDEC7"}), ORVEKQM_ERROR_TRANSMITFAIL, {}, S_OK, nullptr},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOnDevice e(1);
        // Gives reads and sends one call shape, so both exchanges of a case run through the same
        // code. A send leaves the answer untouched.
        auto run = [&](std::string& answer) { return c.read ? e.Get(c.command, answer) : e.Send(c.command); };
        e.Device().ScriptNextExchange(c.failing);
        std::string answer;
        // If the first exchange does not fail as planned, nothing stale is queued and the rest of
        // the case has no meaning, so the test stops here.
        ASSERT_EQ(run(answer), c.failed);
        e.Device().ScriptNextExchange(c.next);
        // Reset between the two exchanges, so that the text compared below can only come from the
        // second one.
        answer = "prefill";
        EXPECT_EQ(run(answer), c.result);
        if (c.answer) {
            EXPECT_EQ(answer, c.answer);
        }
        // Two entries show that the second command really went out: a failed read leaves nothing
        // in the cache that could answer it.
        EXPECT_EQ(e.Sent(), (std::vector<std::string>{c.command, c.command}));
    }
}

TEST(DeviceCommandEngineTest, StatusLinesLeftBehindStillFireAndTheCountStaysRight) {
    EngineOnDevice e(1);
    // Thirty failed reads use up the first exchange before it sees its reply, so all three lines
    // are still queued when the second rWHO starts.
    e.Device().ScriptNextExchange(
        WithReply(Exchange::NotReady(30), {"sDEVICE VALUE: ZDRIVE POSITION 5", "aWHOstale", "sDEVICE VALUE: X 1"}));
    std::string answer;
    ASSERT_EQ(e.Get("rWHO", answer), ORVEKQM_ERROR_TRANSMITFAIL);
    EXPECT_EQ(e.Pending(), 1);
    // The second read passes the old lines first. The two status lines are reported, the stale
    // answer settles the count of 1 left by the first exchange, and the new answer settles its
    // own, which ends at 0.
    ASSERT_EQ(e.Get("rWHO", answer), S_OK);
    EXPECT_EQ(answer, "1411111000000000");
    EXPECT_EQ(e.Pending(), 0);
    // Status lines are news from the device and not replies, so they are reported in the order
    // they came, even though the answer between them is dropped.
    EXPECT_EQ(e.host.StatusLines(),
              (std::vector<std::string>{"sDEVICE VALUE: ZDRIVE POSITION 5", "sDEVICE VALUE: X 1"}));
    EXPECT_TRUE(Contains(e.host.LogText(), "GetStringData:: RECEIVE[aWHOstale] Bad Response(continue)"))
        << e.host.LogText();
}

// A controller that stops answering at the transport (its process stopped)
// fails the exchange within the driver's time limit instead of hanging it,
// and once it runs again the device serves the next exchange.
TEST(DeviceCommandEngineTest, AStoppedControllerTimesOutAndServesAgainAfterwards) {
    qm::test::EmulatorProcess process({"--type", "1"});
    // rfind with position 0 is a starts-with test. Reading the line also waits until the emulator
    // reports that it is serving, before the engine connects to it.
    ASSERT_EQ(process.ReadLine().rfind("qm-emulator: serving ", 0), 0u);
    // 300 ms keeps the two time-outs below short. The limit is set on the class and not on one
    // handle, so it would outlast the test without the guard that follows.
    qm::usb::DeviceHandle::SetRequestTimeLimitForTesting(300);
    // Puts the default limit back on leaving the test, also when an ASSERT returns early. Since it
    // is declared before the engine, it is destroyed after it.
    struct Restore {
        ~Restore() {
            qm::usb::DeviceHandle::SetRequestTimeLimitForTesting(qm::usb::DeviceHandle::kDefaultRequestTimeLimitMs);
        }
    } restore;
    auto e = EngineOnDevice::OnOtherProcess(1);
    // A good exchange first proves the connection, so the failures that follow come from the stop
    // and not from the set-up.
    ASSERT_EQ(e->Send("cDEC0:1"), S_OK);

    // Only a stop that has happened makes the next write the one that times
    // out; a controller still running took it and its reply went to a read
    // already given up, which left that reply counted as pending.
    ASSERT_TRUE(process.Stop());
    // Both kinds of exchange are tried while the controller is stopped: a send and a read each
    // have to come back with TRANSMITFAIL.
    EXPECT_EQ(e->Send("cDEC0:1"), ORVEKQM_ERROR_TRANSMITFAIL);
    std::string answer;
    EXPECT_EQ(e->Get("rWHO", answer), ORVEKQM_ERROR_TRANSMITFAIL);
    EXPECT_TRUE(Contains(e->host.LogText(), "QEL_ERROR_TRANSMITFAIL<End>")) << e->host.LogText();

    // The controller is back: give it the normal limit, so a loaded machine
    // waking the emulator slowly is not taken for another stop.
    ASSERT_TRUE(process.Continue());
    qm::usb::DeviceHandle::SetRequestTimeLimitForTesting(qm::usb::DeviceHandle::kDefaultRequestTimeLimitMs);
    EXPECT_EQ(e->Send("cDEC0:1"), S_OK);
    EXPECT_EQ(e->Get("rWHO", answer), S_OK);
    EXPECT_EQ(answer, "1411111000000000");
    // After two failed and two good exchanges no reply is left counted, so the failed ones do not
    // throw later waits off.
    EXPECT_EQ(e->Pending(), 0);
}

// --- 'f' commands and their completions ------------------------------------------

TEST(DeviceCommandEngineTest, OverlappedCommandEndsAtAcceptanceAndLeavesItsCompletion) {
    EngineOnDevice e(1);
    // With the flag set, a bare code such as ZMA goes out with 'f' in front. The send returns at
    // the 'q' acceptance, and the 'o' completion remains to be collected, hence the count of 1.
    e.engine.put_Overlapped(1);
    ASSERT_EQ(e.Send("ZMA    1000,1"), S_OK);
    EXPECT_EQ(e.Sent(), std::vector<std::string>{"fZMA    1000,1"});
    EXPECT_EQ(e.Pending(), 1);
    EXPECT_TRUE(Contains(e.host.LogText(), "RECEIVE[qZMA] F command Response<End>"));

    // Starts at a value the call would not produce, so the 0 below shows that WaitForDevice wrote
    // the count.
    LONG left = -5;
    EXPECT_EQ(e.engine.WaitForDevice(10, &left), S_OK);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(Contains(e.host.LogText(), "PollDevice:: RECEIVE[oZMA] Wait Response Good(End)"));

    // Without the overlapped flag a bare code goes as 'c' and ends at its 'o'.
    e.engine.put_Overlapped(0);
    // The same kind of bare command now goes out as 'c' and ends at its 'o', so nothing is left to
    // wait for.
    ASSERT_EQ(e.Send("ZMA    2000,1"), S_OK);
    EXPECT_EQ(e.Sent().back(), "cZMA    2000,1");
    EXPECT_EQ(e.Pending(), 0);
}

TEST(DeviceCommandEngineTest, WaitForDeviceRunsOutOfPolls) {
    EngineOnDevice e(1);
    e.engine.put_Overlapped(1);
    // The script holds the acceptance alone. Without it the model would queue the completion too,
    // and the wait would succeed.
    e.Device().ScriptNextExchange(Exchange::Reply({"qZMA"}));
    ASSERT_EQ(e.Send("ZMA    1000,1"), S_OK);
    LONG left = 0;
    // Three polls find nothing. The completion stays due, so the count is still reported as 1 next
    // to the error and a later wait can collect it.
    EXPECT_EQ(e.engine.WaitForDevice(3, &left), ORVEKQM_ERROR_PORTTIMEOUT);
    EXPECT_EQ(left, 1);
    // The completion arrives late with a refusal.
    e.Device().QueueLines({"nZMA2"});
    // A refusal settles the command just as an 'o' does: digit 2 becomes INVALIDARG and the count
    // falls from 1 to 0.
    EXPECT_EQ(e.engine.WaitForDevice(3, &left), ORVEKQM_ERROR_INVALIDARG);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(e.engine._ResetWait(), S_OK);
}

TEST(DeviceCommandEngineTest, CompletionWaitCollectsOrForgetsTheEarlierCompletion) {
    // Runs the same two sends with the completion wait off and on. Off, the second send drops the
    // first completion from the count; on, it polls for that completion before it writes.
    for (LONG wait : {0, 1}) {
        SCOPED_TRACE(wait);
        EngineOnDevice e(1);
        e.engine.put_Overlapped(1);
        e.engine.SetCompletionWait(wait);
        e.Device().ScriptNextExchange(Exchange::Reply({"qZMA"}));
        ASSERT_EQ(e.Send("ZMA    1000,1"), S_OK);
        EXPECT_EQ(e.Pending(), 1);
        e.Device().ScriptNextExchange(Exchange::Reply({"qZMA"}));
        // Queued after the first send has ended, so it is there for the second send to collect.
        // With the wait off no completion is supplied, as the engine does not look for one.
        if (wait == 1) e.Device().QueueLines({"oZMA"});
        ASSERT_EQ(e.Send("ZMA    2000,1"), S_OK);
        // Collected before the write, or forgotten: only the new completion is due.
        EXPECT_EQ(e.Pending(), 1);
        // The count is the same in both modes, so the log line is what tells a collected
        // completion from a forgotten one.
        EXPECT_EQ(Contains(e.host.LogText(), "Wait Response Good"), wait == 1);
    }
}

TEST(DeviceCommandEngineTest, RefusedOverlappedCommandGoesAgainAsCommand) {
    EngineOnDevice e(1);
    e.engine.put_Overlapped(1);
    // Digit 1 answers the 'f' form. The engine then repeats the command as 'c', which has no
    // script and is completed by the model, so the send succeeds with nothing pending.
    e.Device().ScriptNextExchange(Exchange::Refuse('1'));
    ASSERT_EQ(e.Send("ZMA    1000,1"), S_OK);
    EXPECT_EQ(e.Sent(), (std::vector<std::string>{"fZMA    1000,1", "cZMA    1000,1"}));
    EXPECT_EQ(e.Pending(), 0);
    EXPECT_TRUE(Contains(e.host.LogText(), "RECEIVE[nZMA1] Not Used Overlapped Response(next Func)<End>"));

    // The second result is the one returned.
    e.Device().ScriptNextExchange(Exchange::Refuse('1'));
    // The second script serves the repeated command. The 'f' form is refused with 1 and the 'c'
    // form with 7, so the caller sees UNSAFE and not INVALIDCMD.
    e.Device().ScriptNextExchange(Exchange::Refuse('7'));
    EXPECT_EQ(e.Send("ZMA    1000,1"), ORVEKQM_ERROR_UNSAFE);
    // Another digit is no reason to try again; a 'c' command is never re-sent.
    e.Device().ClearCommands();
    e.Device().ScriptNextExchange(Exchange::Refuse('2'));
    EXPECT_EQ(e.Send("ZMA    1000,1"), ORVEKQM_ERROR_INVALIDARG);
    e.engine.put_Overlapped(0);
    e.Device().ScriptNextExchange(Exchange::Refuse('1'));
    EXPECT_EQ(e.Send("ZMA    1000,1"), ORVEKQM_ERROR_INVALIDCMD);
    // One 'f' refused with 2 and one 'c' refused with 1. A third entry would mean that one of them
    // had been repeated.
    EXPECT_EQ(e.Sent(), (std::vector<std::string>{"fZMA    1000,1", "cZMA    1000,1"}));
}

// --- Refusals ----------------------------------------------------------------------

TEST(DeviceCommandEngineTest, RefusalDigitsMapToTheirCodes) {
    // Letters and digits share codes: A goes with 1, B with 2, D with 3 and F with 7. An unknown
    // character such as Z, or no character at all, falls back to the general DEVICE error, the
    // same one that 8 and C give.
    const std::pair<const char*, HRESULT> cases[] = {
        {"1", ORVEKQM_ERROR_INVALIDCMD},   {"A", ORVEKQM_ERROR_INVALIDCMD},  {"2", ORVEKQM_ERROR_INVALIDARG},
        {"B", ORVEKQM_ERROR_INVALIDARG},   {"3", ORVEKQM_ERROR_PORTTIMEOUT}, {"D", ORVEKQM_ERROR_PORTTIMEOUT},
        {"4", ORVEKQM_ERROR_OVERFLOW},     {"5", ORVEKQM_ERROR_NOACCESSORY}, {"6", ORVEKQM_ERROR_SENDOVERFLOW},
        {"7", ORVEKQM_ERROR_UNSAFE},       {"F", ORVEKQM_ERROR_UNSAFE},      {"8", ORVEKQM_ERROR_DEVICE},
        {"C", ORVEKQM_ERROR_DEVICE},       {"Z", ORVEKQM_ERROR_DEVICE},      {"", ORVEKQM_ERROR_DEVICE},
    };
    // One engine serves the whole table, so a refusal must neither be cached nor disturb the next
    // exchange: rWHO has to go out again each time for its new script to apply.
    EngineOnDevice e(1);
    for (auto [digit, code] : cases) {
        SCOPED_TRACE(digit);
        e.Device().ScriptNextExchange(Exchange::Reply({std::string("nWHO") + digit}));
        std::string answer;
        EXPECT_EQ(e.Get("rWHO", answer), code);
        e.Device().ScriptNextExchange(Exchange::Reply({std::string("nDEC") + digit}));
        EXPECT_EQ(e.Send("cDEC0:1"), code);
    }
    // The text belongs to the latest error. The table ends with the refusal that has no digit, so
    // a row added after it would change the text expected here.
    EXPECT_EQ(e.engine.StatusText(),
              "An error indicator with no error code was received from the microscope controller.");
    EXPECT_TRUE(Contains(e.host.LogText(), "GetStringData:: RECEIVE[nWHO3] Error Response<End>"));
    EXPECT_TRUE(Contains(e.host.LogText(), "SendStringData:: RECEIVE[nDEC3] Bad Response<End>"));
}

TEST(DeviceCommandEngineTest, BusyAndTransmitFailCarryTheDeviceBase) {
    EngineOnDevice e(1);
    // BUSY is compared as a number, because client programs see this exact value; the cast avoids
    // comparing signed with unsigned.
    EXPECT_EQ(static_cast<uint32_t>(e.engine.ReportError(ORVEKQM_ERROR_BUSY)), 0xE00A04B3u);
    EXPECT_EQ(e.engine.ReportError(S_OK), S_OK);
    EXPECT_EQ(e.engine.ReportError(E_POINTER), E_POINTER);
    // The text "D" is read as a refusal digit and takes precedence over the code passed in: D maps
    // to PORTTIMEOUT, although DEVICE was given. StatusText keeps the text itself.
    EXPECT_EQ(e.engine.ReportError(ORVEKQM_ERROR_DEVICE, "D"), ORVEKQM_ERROR_PORTTIMEOUT);
    EXPECT_EQ(e.engine.StatusText(), "D");
}

// --- One exchange at a time ----------------------------------------------------------

TEST(DeviceCommandEngineTest, SecondExchangeIsBusyAndSendsNothing) {
    EngineOnDevice e(1);
    // Two signals fix the order between the threads. The latch tells the test that the first
    // exchange has begun, and the promise lets that exchange go on once the busy checks are done.
    std::latch inside(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> blockFirst{true};
    e.host.onEnsurePortOpen = [&] {
        // The exchange(false) holds back the first caller alone. A later call to this hook, such
        // as the one for the final send, passes straight through instead of waiting again.
        if (blockFirst.exchange(false)) {
            inside.count_down();
            released.wait();
        }
        return true;
    };
    auto first = std::async(std::launch::async, [&] {
        std::string answer;
        return e.Get("rWHO", answer);
    });
    // Without this wait the test thread could start its own exchange first, and the busy results
    // would depend on timing.
    inside.wait();
    std::string answer = "prefill";
    // These checks stay EXPECT. An ASSERT that returned here would destroy the future from
    // std::async, which waits for its thread, while that thread still waits for a release that has
    // not been given.
    EXPECT_EQ(e.Get("rIFA1", answer), ORVEKQM_ERROR_BUSY);
    EXPECT_EQ(answer, "prefill");
    EXPECT_EQ(e.Send("cDEC0:1"), ORVEKQM_ERROR_BUSY);
    LONG left = 0;
    EXPECT_EQ(e.engine.WaitForDevice(5, &left), ORVEKQM_ERROR_BUSY);
    // The first exchange is held before it writes, and the refused ones write nothing, so no
    // command has reached the device yet.
    EXPECT_TRUE(e.Sent().empty());
    EXPECT_TRUE(Contains(e.host.LogText(), "Processing other commands. Command[rIFA1] does not send."));
    EXPECT_TRUE(Contains(e.host.LogText(), "Processing other commands. Command[cDEC0:1] does not send."));
    release.set_value();
    // The held read finishes normally, so the refused calls in between did not disturb it.
    EXPECT_EQ(first.get(), S_OK);
    EXPECT_EQ(e.Sent(), std::vector<std::string>{"rWHO"});
    // The lock is free again.
    EXPECT_EQ(e.Send("cDEC0:1"), S_OK);
}

TEST(DeviceCommandEngineTest, StatusLineHandlersRunAfterTheExchange) {
    // A client that answers a status line with a command of its own must not
    // read the replies of the exchange that brought the line.
    EngineOnDevice e(1);
    std::vector<std::pair<HRESULT, std::string>> nested;
    e.host.onStatus = [&](const std::string&) {
        std::string answer;
        // Were the handler called while the exchange still held the engine, this read would return
        // BUSY, as in the test above. S_OK therefore shows that the exchange was over by then.
        HRESULT hr = e.Get("rIFA4", answer);
        nested.emplace_back(hr, answer);
    };
    e.Device().ScriptNextExchange(Exchange::Before({"sDEVICE INFO: ISMOUNTED CHANGED"}));
    std::string answer;
    ASSERT_EQ(e.Get("rWHO", answer), S_OK);
    EXPECT_EQ(answer, "1411111000000000");
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0], std::make_pair(S_OK, std::string("4:1")));
    // The order shows that the nested command went out after the one that brought the status line.
    EXPECT_EQ(e.Sent(), (std::vector<std::string>{"rWHO", "rIFA4"}));

    // The same inside a send and while collecting a completion.
    nested.clear();
    e.Device().ScriptNextExchange(Exchange::Before({"sDEVICE INFO: ISMOUNTED CHANGED"}));
    ASSERT_EQ(e.Send("cDEC0:1"), S_OK);
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0].first, S_OK);

    nested.clear();
    e.engine.put_Overlapped(1);
    // The send stops at qZMA, so the status line and oZMA are left for WaitForDevice. The handler
    // then has to run after that wait has let go of the engine.
    e.Device().ScriptNextExchange(Exchange::Reply({"qZMA", "sDEVICE INFO: ISMOUNTED CHANGED", "oZMA"}));
    ASSERT_EQ(e.Send("ZMA    1000,1"), S_OK);
    LONG left = 0;
    EXPECT_EQ(e.engine.WaitForDevice(5, &left), S_OK);
    EXPECT_EQ(left, 0);
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0], std::make_pair(S_OK, std::string("4:1")));
}

// --- Rewrites by controller type --------------------------------------------------------

struct RewriteCase {
    int controllerType;
    const char* command;
    const char* sent;  // nullptr: nothing sent
};

TEST(DeviceCommandEngineTest, CommitsFollowTheControllerType) {
    // Type 4 gets a 0 added when there is a single digit after the colon: cDEC0:1 becomes
    // cDEC0:10, while cDEC0:11 is kept. The bare DEC0:1 gets its 'c' and the same rewrite. Types
    // 5, 6 and 7 send cUPD whatever follows the code, and types 1 and 3 send the command
    // unchanged.
    const RewriteCase cases[] = {
        {1, "cDEC0:1", "cDEC0:1"}, {4, "cDEC0:1", "cDEC0:10"}, {4, "cDEC0:11", "cDEC0:11"},
        {4, "DEC0:1", "cDEC0:10"}, {5, "cDEC0:1", "cUPD"},     {6, "cDEC", "cUPD"},
        {7, "cDEC0:11", "cUPD"},   {7, "cUPD", "cUPD"},        {3, "cDEC0:1", "cDEC0:1"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.controllerType) + " " + c.command);
        EngineOnDevice e(c.controllerType);
        EXPECT_EQ(e.Send(c.command), S_OK);
        EXPECT_EQ(e.Sent(), std::vector<std::string>{c.sent});
    }
}

TEST(DeviceCommandEngineTest, HeldCommitsSendNothingUntilEnabled) {
    // Type 5 turns cDEC into cUPD, so running both types shows that the hold works with the
    // rewrite as well as without it.
    for (int type : {1, 5}) {
        SCOPED_TRACE(type);
        EngineOnDevice e(type);
        TestBstr enable("SET_ENABLE_DEC:");
        ASSERT_EQ(e.engine.SendLongData(nullptr, enable.get(), 0), S_OK);
        // A held commit reports success, so callers cannot tell from the result that nothing was
        // sent. Both spellings and the bare code are held.
        EXPECT_EQ(e.Send("cDEC0:1"), S_OK);
        EXPECT_EQ(e.Send("cUPD"), S_OK);
        EXPECT_EQ(e.Send("DEC0:1"), S_OK);
        EXPECT_TRUE(e.Sent().empty());
        EXPECT_EQ(e.Send("cJIS1"), S_OK);  // other commands still go
        ASSERT_EQ(e.engine.SendLongData(nullptr, enable.get(), 1), S_OK);
        EXPECT_EQ(e.Send("cDEC0:1"), S_OK);
        // The two are cJIS1 and the last cDEC. The three held commits are dropped and not sent
        // later, when commits are enabled again.
        EXPECT_EQ(e.Sent().size(), 2u);
    }
}

struct ReadRewriteCase {
    int controllerType;
    const char* command;
    std::vector<ReplyLine> reply;  // empty: the model's
    const char* sent;
    HRESULT result;
    const char* answer;
};

TEST(DeviceCommandEngineTest, ReadsFollowTheControllerType) {
    // Type 3 reads a whole list with rMGS and picks one entry. From "3,7,9", position 2 gives 7,
    // and 7 + 149 = 156, so the answer is "2:156"; position 1 gives 3 + 149 = 152, and position 0
    // uses the first entry as well. An entry of 0 stays 0 without the offset. A position past the
    // list, or an entry that is no number, gives BADRESPONSE. Type 5 turns rVEN1 into rVER, and
    // type 1 gets its own answer unchanged.
    const ReadRewriteCase cases[] = {
        {3, "rOIR2", {"aMGS3,7,9"}, "rMGS", S_OK, "2:156"},
        {3, "OIR1", {"aMGS3,7,9"}, "rMGS", S_OK, "1:152"},
        {3, "rOIR0", {"aMGS3,7,9"}, "rMGS", S_OK, "0:152"},
        {3, "rOIR3", {"aMGS3,7,0"}, "rMGS", S_OK, "3:0"},
        {3, "rOIR5", {}, "rMGS", S_OK, "5:154"},
        {3, "rOIR9", {"aMGS3,7,9"}, "rMGS", ORVEKQM_ERROR_BADRESPONSE, nullptr},
        {3, "rOIR2", {"aMGS3,x,9"}, "rMGS", ORVEKQM_ERROR_BADRESPONSE, nullptr},
        {1, "rOIR2", {"aOIR2:007"}, "rOIR2", S_OK, "2:007"},
        {5, "rVEN1", {}, "rVER", S_OK, "V1.00"},
        {4, "rVEN1", {}, "rVEN1", S_OK, "1:V1.00"},
    };
    for (const ReadRewriteCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.controllerType) + " " + c.command);
        EngineOnDevice e(c.controllerType);
        if (!c.reply.empty()) e.Device().ScriptNextExchange(Exchange::Reply(c.reply));
        std::string answer;
        EXPECT_EQ(e.Get(c.command, answer), c.result);
        // The failing rows have no answer to compare; their result and the command sent are what
        // counts.
        if (c.answer) {
            EXPECT_EQ(answer, c.answer);
        }
        EXPECT_EQ(e.Sent(), std::vector<std::string>{c.sent});
    }
}

TEST(DeviceCommandEngineTest, ObjectiveOffsetZeroKeepsTheCode) {
    EngineOnDevice e(3);
    // With the offset at 0 the second entry comes back as 7, where the default offset gave 156 in
    // the table above.
    e.engine.SetObjectiveCodeOffset(0);
    e.Device().ScriptNextExchange(Exchange::Reply({"aMGS3,7,9"}));
    std::string answer;
    ASSERT_EQ(e.Get("rOIR2", answer), S_OK);
    EXPECT_EQ(answer, "2:7");
}

// --- Cache ----------------------------------------------------------------------------

struct CacheCase {
    const char* name;
    std::vector<const char*> steps;  // 'r...' reads, 'c...' sends
    // The commands that reach the device. A step missing here was answered from the cache.
    std::vector<std::string> sent;
};

TEST(DeviceCommandEngineTest, ReplyCacheSparesRepeatedReads) {
    // The bare WHO is served by the entry for rWHO, so the 'r' is added before the lookup.
    // Clearing differs by command: cCSA drops the rWHO and rIFA entries, cJIS the rJIR ones and
    // not rWHO, cISD and cDEF both kinds. Entries hang on the full command, so rIFA1 and rIFAG are
    // remembered side by side.
    const CacheCase cases[] = {
        {"second rWHO is remembered", {"rWHO", "rWHO", "WHO"}, {"rWHO"}},
        {"cCSA forgets the composition", {"rWHO", "cCSA", "rWHO", "rIFA1", "cCSA", "rIFA1"},
         {"rWHO", "cCSA", "rWHO", "rIFA1", "cCSA", "rIFA1"}},
        {"rIFA and rIFB entries per accessory", {"rIFA1", "rIFAG", "rIFA1", "rIFAG", "rIFB2", "rIFB2"},
         {"rIFA1", "rIFAG", "rIFB2"}},
        {"letters beyond G are never cached", {"rIFAH", "rIFAH"}, {"rIFAH", "rIFAH"}},
        {"cJIS forgets the rJIR entries only", {"rJIR3", "rWHO", "cJIS", "rJIR3", "rWHO"},
         {"rJIR3", "rWHO", "cJIS", "rJIR3"}},
        {"cISD and cDEF forget everything", {"rJIR3", "rWHO", "cISD", "rJIR3", "rWHO", "cDEF", "rWHO"},
         {"rJIR3", "rWHO", "cISD", "rJIR3", "rWHO", "cDEF", "rWHO"}},
        {"other reads are not cached", {"rLRK", "rLRK"}, {"rLRK", "rLRK"}},
    };
    for (const CacheCase& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOnDevice e(1);
        for (const char* step : c.steps) {
            std::string answer;
            if (step[0] == 'c')
                EXPECT_EQ(e.Send(step), S_OK) << step;
            else
                EXPECT_EQ(e.Get(step, answer), S_OK) << step;
        }
        EXPECT_EQ(e.Sent(), c.sent);
    }
}

TEST(DeviceCommandEngineTest, CacheAnswersAndLogs) {
    EngineOnDevice e(1);
    std::string first, second;
    ASSERT_EQ(e.Get("rWHO", first), S_OK);
    ASSERT_EQ(e.Get("rWHO", second), S_OK);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(Contains(e.host.LogText(), "GetStringData:: Use Mem Cash[1411111000000000]"));
    ASSERT_EQ(e.Send("cCSA"), S_OK);
    EXPECT_TRUE(Contains(e.host.LogText(), "SendStringData:: Clear Mem Data[cCSA]"));
    // A failed clearing command leaves the cache.
    ASSERT_EQ(e.Get("rWHO", first), S_OK);
    e.Device().ScriptNextExchange(Exchange::Refuse('2'));
    EXPECT_EQ(e.Send("cCSA"), ORVEKQM_ERROR_INVALIDARG);
    ASSERT_EQ(e.Get("rWHO", first), S_OK);
    // Counted as rWHO, cCSA, rWHO and the refused cCSA. The second and the last read came from the
    // cache, which the refusal left in place.
    EXPECT_EQ(e.Sent().size(), 4u);
    e.engine.ClearAllCachedReplies();
    ASSERT_EQ(e.Get("rWHO", first), S_OK);
    // Clearing by hand makes the next rWHO go out again, as the fifth command.
    EXPECT_EQ(e.Sent().size(), 5u);
}

// --- Pseudo commands and local answers --------------------------------------------------

TEST(DeviceCommandEngineTest, PseudoCommandsAnswerWithoutTraffic) {
    EngineOnDevice e(1);
    // Values stand at the first, a middle and the last position of the status block, so both ends
    // of the index range 0 to 63 are tried.
    e.host.block[28] = 0x5A;
    e.host.block[0] = 7;
    e.host.block[63] = 0xFF;
    e.engine.SetFirmwareVersion(321);
    struct Case {
        const char* command;
        HRESULT result;
        LONG value;
    } cases[] = {
        {"STS:28", S_OK, 0x5A},
        {"STS:00", S_OK, 7},
        {"STS:63", S_OK, 255},
        {"STS:64", ORVEKQM_ERROR_INVALIDARG, -9},
        {"STS:", ORVEKQM_ERROR_INVALIDARG, -9},
        {"DEVICEINDEX", S_OK, 1},
        {"xDEVICEINDEXx", S_OK, 1},
        {"GET_FIRM_VERSION", S_OK, 321},
        {"DEVICESTATUSREAD0028", S_OK, 0x5A},
        {"DEVICESTATUSREAD0099", E_INVALIDARG, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TestBstr command(c.command);
        // The -9 has to survive the failing rows: a bad index leaves the caller's value alone.
        LONG value = -9;
        EXPECT_EQ(e.engine.GetLongData(nullptr, command.get(), &value), c.result);
        EXPECT_EQ(value, c.value);
    }
    EXPECT_TRUE(e.Sent().empty());
    // The log shows the byte in hexadecimal, 5A, while the caller gets the number 90.
    EXPECT_TRUE(Contains(e.host.LogText(), "GetLongData:: DEVICESTATUSREAD0028:5A"));
}

TEST(DeviceCommandEngineTest, LongAndStatusValues) {
    EngineOnDevice e(1);
    e.Device().ScriptNextExchange(Exchange::Reply({"aSPR42"}));
    TestBstr read("SPR");
    LONG value = 3;
    ASSERT_EQ(e.engine.GetLongData(nullptr, read.get(), &value), S_OK);
    EXPECT_EQ(value, 42);
    e.Device().ScriptNextExchange(Exchange::Refuse('2'));
    EXPECT_EQ(e.engine.GetLongData(nullptr, read.get(), &value), ORVEKQM_ERROR_INVALIDARG);
    // A refused read sets the value to -1, unlike the bad indexes of the pseudo commands, which
    // leave it unchanged.
    EXPECT_EQ(value, -1);

    EnumStatus status = StatusUnknown;
    // 1 and 0 are the two values with a meaning; another number, here 7, is StatusUnknown and
    // still a successful read.
    for (auto [reply, expected] : {std::pair{"aSPR1", StatusTrue}, {"aSPR0", StatusFalse}, {"aSPR7", StatusUnknown}}) {
        e.Device().ScriptNextExchange(Exchange::Reply({reply}));
        ASSERT_EQ(e.engine.GetStatusData(nullptr, read.get(), &status), S_OK);
        EXPECT_EQ(status, expected) << reply;
    }
    TestBstr overlapped("OVERLAPPED");
    // A value other than 0 and 1 is accepted, and the flag then reads back as StatusTrue.
    e.engine.put_Overlapped(5);
    ASSERT_EQ(e.engine.GetStatusData(nullptr, overlapped.get(), &status), S_OK);
    EXPECT_EQ(status, StatusTrue);

    // A command the controller does not know: its refusal comes back.
    TestBstr command("cXMS");
    // StatusUnknown has no number to send and is turned down as an argument, before the controller
    // could refuse the command.
    EXPECT_EQ(e.engine.SendStatusData(nullptr, command.get(), StatusUnknown), E_INVALIDARG);
    e.engine.put_Overlapped(0);
    EXPECT_EQ(e.engine.SendStatusData(nullptr, command.get(), static_cast<EnumStatus>(5)), ORVEKQM_ERROR_INVALIDCMD);
    EXPECT_EQ(e.engine.SendLongData(nullptr, command.get(), -12), ORVEKQM_ERROR_INVALIDCMD);
    // The number is written behind the command with its sign, giving cXMS-12.
    EXPECT_EQ(e.Sent().back(), "cXMS-12");
    // The entry before it comes from SendStatusData: the status value 5 went out as 1.
    EXPECT_EQ(e.Sent()[e.Sent().size() - 2], "cXMS1");
}

TEST(DeviceCommandEngineTest, LocalAnswersLogAndNullArguments) {
    EngineOnDevice e(1);
    // The host's entry is stored under rORR5 and found for ORR5, so the 'r' is added before the
    // host is asked.
    e.host.local["rORR5"] = "005:Plan 10x";
    std::string answer;
    ASSERT_EQ(e.Get("ORR5", answer), S_OK);
    EXPECT_EQ(answer, "005:Plan 10x");

    TestBstr log("xLOG");
    TestBstr text("client note");
    ASSERT_EQ(e.engine.SendStringData(nullptr, log.get(), text.get()), S_OK);
    EXPECT_TRUE(Contains(e.host.LogText(), "SendStringData:: client note\n"));
    // Neither the read answered by the host nor the log command reaches the device.
    EXPECT_TRUE(e.Sent().empty());

    // With neither a command nor an argument there is nothing to send. One of the two is enough,
    // as the last send below shows.
    EXPECT_EQ(e.engine.SendStringData(nullptr, nullptr, nullptr), E_POINTER);
    TestBstr command("rWHO");
    EXPECT_EQ(e.engine.GetStringData(nullptr, command.get(), nullptr), E_POINTER);
    EXPECT_EQ(e.engine.GetStringData(nullptr, nullptr, text.out()), E_POINTER);
    EXPECT_EQ(e.engine.get_Overlapped(nullptr), E_POINTER);
    EXPECT_EQ(e.engine.WaitForDevice(1, nullptr), E_POINTER);
    // Only the argument: the command is the argument.
    TestBstr argument("cDEC0:1");
    EXPECT_EQ(e.engine.SendStringData(nullptr, nullptr, argument.get()), S_OK);
    EXPECT_EQ(e.Sent(), std::vector<std::string>{"cDEC0:1"});
}

TEST(DeviceCommandEngineTest, ClosedPortFailsWithoutTraffic) {
    EngineOnDevice e(1);
    // The port can be unusable in two ways, and each is tried alone: first the host cannot open
    // it, then the host reports it open but the engine holds no valid handle. Both give
    // TRANSMITFAIL for reads and sends.
    e.host.portOpen = false;
    std::string answer;
    EXPECT_EQ(e.Get("rWHO", answer), ORVEKQM_ERROR_TRANSMITFAIL);
    EXPECT_EQ(e.Send("cDEC0:1"), ORVEKQM_ERROR_TRANSMITFAIL);
    e.host.portOpen = true;
    e.engine.SetPortHandle(qm::engine::CDeviceCommandEngine::INVALID_PORT);
    EXPECT_EQ(e.Get("rWHO", answer), ORVEKQM_ERROR_TRANSMITFAIL);
    EXPECT_EQ(e.Send("cDEC0:1"), ORVEKQM_ERROR_TRANSMITFAIL);
    EXPECT_TRUE(e.Sent().empty());
}

// --- The password never reaches the log --------------------------------------------------

TEST(DeviceCommandEngineTest, PasswordStaysOutOfTheLog) {
    EngineOnDevice e(1);
    // The password reaches the engine in two ways, as a separate argument here and as part of the
    // command string below. The log has to cut it off in both.
    ASSERT_EQ(e.Send("cPWA1", "s3cret"), S_OK);
    e.engine.put_Overlapped(1);
    e.Device().ScriptNextExchange(Exchange::Reply({"qPWA"}));
    ASSERT_EQ(e.Send("PWA1s3cret"), S_OK);
    std::string answer;
    ASSERT_EQ(e.Get("rPWB", answer), S_OK);
    // The caller still gets the full answer; the password is left out of the log and not out of
    // the data.
    EXPECT_EQ(answer, "1s3cret");
    // A late answer in another exchange is skipped without showing it.
    e.Device().ScriptNextExchange(Exchange::Before({"aPWB1s3cret"}));
    ASSERT_EQ(e.Get("rIFA1", answer), S_OK);
    std::string log = e.host.LogText();
    // The log is searched once at the end, so the check covers both sends, the read and the
    // skipped late answer.
    EXPECT_FALSE(Contains(log, "s3cret")) << log;
    // The lines themselves must still be logged, cut after the code or its digit; otherwise an
    // empty log would pass the check above.
    EXPECT_TRUE(Contains(log, "SEND[cPWA1]")) << log;
    EXPECT_TRUE(Contains(log, "SEND[fPWA1]")) << log;
    EXPECT_TRUE(Contains(log, "RECEIVE[aPWB]<End>")) << log;
}

// --- Status byte wait and the XEPO lamp kinds ------------------------------------------------

TEST(DeviceCommandEngineTest, AutofocusCommandWaitsForTheStatusByte) {
    EngineOnDevice e(3);
    e.host.block[28] = 2;
    // The hook clears the byte at the fourth read, which stands for the device finishing its work
    // while the engine polls.
    e.host.onStatusRead = [&](LONG) {
        if (e.host.statusReads == 4) e.host.block[28] = 0;
    };
    ASSERT_EQ(e.Send("cGAF1"), S_OK);
    EXPECT_EQ(e.host.statusReads, 4);
    // Four reads have three pauses of 0.2 seconds between them, which gives 0.6.
    EXPECT_TRUE(Contains(e.host.LogText(), "WaitReadStatus:: STATUS[0] 0.6 sec (hr = 0)"));

    e.host.block[28] = 1;
    e.host.statusReads = 0;
    // The hook has to go, or it would clear the byte at the fourth read again and the wait would
    // not run out.
    e.host.onStatusRead = nullptr;
    // The wait returns 0 even though the byte stays at 1, so a caller cannot tell a finished wait
    // from one that ran out by the result; the log shows the last byte read.
    EXPECT_EQ(e.engine.WaitReadStatus(28, 0, 50), 0);
    // One read at the start and one after each of the 50 pauses: 50 + 1 = 51 reads, and 50 * 0.2 =
    // 10.0 seconds.
    EXPECT_EQ(e.host.statusReads, 51);
    EXPECT_TRUE(Contains(e.host.LogText(), "STATUS[1] 10.0 sec (hr = 0)"));
}

TEST(DeviceCommandEngineTest, OldXepoKeepsItsLampKindsInTheSettings) {
    EngineOnDevice e(2);
    // The low version number selects the path that keeps the lamp kinds in settings; with 320
    // further down the same command goes to the controller.
    e.engine.SetFirmwareVersion(100);
    e.host.block[6] = 0x09;   // dia kind 1, on
    e.host.block[8] = 0x02;   // epi kind 2
    e.host.block[32] = 0x10;  // the dia lamp's kind flag
    ASSERT_EQ(e.Send("cLRJ10"), S_OK);
    // The first digit of cLRJ10 is the epi lamp and the second the dia lamp, so 10 sets epi to 1
    // and dia to 0.
    EXPECT_EQ(qm::simulator::Simulator().epiLamp, 1);
    EXPECT_EQ(qm::simulator::Simulator().diaLamp, 0);
    // The engine makes these status lines itself from the status block, as no command is sent;
    // clients then learn of the change as they would from a device.
    EXPECT_EQ(e.host.StatusLines(), (std::vector<std::string>{"DEVICE VALUE: DIA LAMP ISMOUNTED 7",
                                                                "DEVICE VALUE: EPI LAMP ISMOUNTED 2"}));
    std::string answer;
    ASSERT_EQ(e.Get("rLRK", answer), S_OK);
    EXPECT_EQ(answer, "10");
    // Changing the value in memory and reading the settings back shows that the send stored it:
    // epi returns to 1.
    qm::simulator::Simulator().epiLamp = 0;
    qm::simulator::ReadLampSettings();
    EXPECT_EQ(qm::simulator::Simulator().epiLamp, 1);

    // Both digits are required, so a single one is refused as an argument.
    EXPECT_EQ(e.Send("cLRJ1"), ORVEKQM_ERROR_INVALIDARG);
    // The two literals join to cLRJ91: epi stays at 1 from the earlier send and dia becomes 1.
    ASSERT_EQ(e.Send("cLRJ9"  "1"), S_OK);  // 9 keeps the epi setting
    EXPECT_EQ(qm::simulator::Simulator().epiLamp, 1);
    EXPECT_EQ(qm::simulator::Simulator().diaLamp, 1);
    EXPECT_TRUE(e.Sent().empty());

    // Newer firmware sends them to the controller.
    e.engine.SetFirmwareVersion(320);
    ASSERT_EQ(e.Send("cLRJ10"), S_OK);
    ASSERT_EQ(e.Get("rLRK", answer), S_OK);
    EXPECT_EQ(e.Sent(), (std::vector<std::string>{"cLRJ10", "rLRK"}));
    // The lamp values are shared through Simulator() and stored in the settings, so they would
    // outlast this test. Both are set back to 0 and written out for the tests that follow.
    qm::simulator::Simulator().epiLamp = qm::simulator::Simulator().diaLamp = 0;
    qm::simulator::WriteLampSettings();
}

}  // namespace

namespace {

// _GetStringData goes straight to the device, where GetStringData may answer from the cache or the
// host, or send another command for the controller type. Type 3 and a host entry for rWHO are set
// up so that each of these short cuts would show.
TEST(DeviceCommandEngineTest, DataFileReadsBypassCacheRewritesAndLocalAnswers) {
    EngineOnDevice e(3);
    e.host.local["rWHO"] = "local";
    auto raw = [&](const char* read, std::string& answer) {
        TestBstr command(read);
        // The string serves as both the starting value and the result, so after a failed read the
        // answer holds whatever the call left there.
        TestBstr value(answer);
        HRESULT hr = e.engine._GetStringData(command.get(), value.out());
        answer = value.str();
        return hr;
    };
    std::string answer;
    ASSERT_EQ(raw("WHO", answer), S_OK);
    // The device's own answer comes back and not "local", and the bare WHO still gets its 'r'.
    EXPECT_EQ(answer, "1000020000000000");
    ASSERT_EQ(raw("rWHO", answer), S_OK);
    e.Device().ScriptNextExchange(Exchange::Reply({"aOIR2:007"}));
    ASSERT_EQ(raw("rOIR2", answer), S_OK);
    EXPECT_EQ(answer, "2:007");
    // The second rWHO goes out again because nothing is cached, and rOIR2 is not turned into rMGS
    // as it is for a normal read on type 3.
    EXPECT_EQ(e.Sent(), (std::vector<std::string>{"rWHO", "rWHO", "rOIR2"}));
    EXPECT_TRUE(Contains(e.host.LogText(), "_GetStringData:: SEND[rWHO]"));

    // A completion is no answer here, and an unknown kind fails at once.
    e.Device().ScriptNextExchange(Exchange::Reply({"oWHO", "qWHO", "aWHO5"}));
    ASSERT_EQ(raw("rWHO", answer), S_OK);
    EXPECT_EQ(answer, "5");
    e.Device().ScriptNextExchange(Exchange::Reply({"zWHO", "aWHO5"}));
    // The valid aWHO5 behind the unknown line does not rescue the read.
    EXPECT_EQ(raw("rWHO", answer), ORVEKQM_ERROR_BADRESPONSE);
    answer.clear();
    // An empty command has no code to send and is turned down as an argument.
    EXPECT_EQ(raw("", answer), ORVEKQM_ERROR_INVALIDARG);
}

}  // namespace
