/*
 * Carries out text commands on the controller, or answers them from local state when the slot is
 * 0. The public calls convert their strings and hand over to a text-level method, which writes one
 * line and reads until a reply matches, an error ends the exchange or the port gives up. Status
 * lines that arrive in between are collected and fired after that method has returned. m_pending
 * counts completions still to come, and m_replyOwed tells the next exchange to drain leftovers
 * before it writes. m_stateMutex guards the texts and the cache.
 */
#include "SDK/core/DeviceCommandEngine.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "SDK/core/CommandLanguage.h"
#include "SDK/core/CommandRules.h"
#include "SDK/core/DeviceLog.h"
#include "SDK/core/ErrorResult.h"
#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/SimulatorDevice.h"
#include "SDK/core/TryLock.h"
#include "SDK/core/UsbPort.h"
#include "platform/base/Clock.h"
#include "platform/base/CodePage.h"

namespace qm::engine {

namespace {

using cmdlang::IsSameOperation;

constexpr const char* kNoErrorCode =
    "An error indicator with no error code was received from the microscope controller.";

std::string Narrow(BSTR text) { return text ? ToUtf8(text) : std::string(); }

BSTR Wide(const std::string& text) { return SysAllocString(ToUtf16(text).c_str()); }

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// The data of a reply (from position 4); empty for a shorter line.
std::string DataOf(std::string_view line) {
    return line.size() > cmdlang::kHeadLength ? std::string(line.substr(cmdlang::kHeadLength)) : std::string();
}

// What a RECEIVE line may show of a reply: nothing of the password, also
// when its answer turns up late in another exchange.
std::string Shown(std::string_view line, bool hideData) {
    // The test looks past leading blanks, while the cut below counts from the start of the line as
    // received, so blanks can only make the shown part shorter.
    hideData = hideData || HidesReplyData(cmdlang::TrimLeadingBlanks(line));
    return std::string(hideData ? line.substr(0, cmdlang::kHeadLength) : line);
}

}  // namespace

CDeviceCommandEngine::CDeviceCommandEngine(IDeviceEngineHost& host) : m_host(host) {
    InitializeCriticalSection(&m_lock);
}

CDeviceCommandEngine::~CDeviceCommandEngine() { DeleteCriticalSection(&m_lock); }

// --- Texts ------------------------------------------------------------------

std::string CDeviceCommandEngine::LastResponse() const {
    // The copy is made while the mutex is held, because another thread may replace the text as
    // soon as it is free.
    std::lock_guard guard(m_stateMutex);
    return m_lastResponse;
}

void CDeviceCommandEngine::SetLastResponse(std::string text) {
    std::lock_guard guard(m_stateMutex);
    m_lastResponse = std::move(text);
}

std::string CDeviceCommandEngine::StatusText() const {
    std::lock_guard guard(m_stateMutex);
    return m_statusText;
}

void CDeviceCommandEngine::SetStatusText(std::string text) {
    std::lock_guard guard(m_stateMutex);
    m_statusText = std::move(text);
}

void CDeviceCommandEngine::Log(const char* function, LONG level, const char* format, ...) {
    // Every exchange logs a few short lines: formatted once into a buffer
    // on the stack, a longer one formatted again into one that fits.
    char shortText[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    // A va_list can be walked only once, so the first attempt uses a copy and args stays fresh for
    // the second.
    va_copy(copy, args);
    const int length = std::vsnprintf(shortText, sizeof shortText, format, copy);
    va_end(copy);
    if (length < 0) shortText[0] = '\0';
    // vsnprintf returns the full length without the terminator: 255 characters still fit the
    // 256-byte buffer, 256 do not. A formatting failure is negative, so it also ends here, with an
    // empty text.
    if (length < static_cast<int>(sizeof shortText)) {
        va_end(args);
        m_host.WriteLog(function, shortText, level);
        return;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    // The extra byte is the string's own terminator, which vsnprintf overwrites with another zero.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    m_host.WriteLog(function, text.c_str(), level);
}

HRESULT CDeviceCommandEngine::ReportError(HRESULT code, const char* text) {
    std::string description = text ? text : "";
    // Only a device refusal has its code replaced: its data goes to RefusalError, or the fixed
    // sentence stands in when the controller sent none. Other codes keep their value and get the
    // caller's text, empty if null.
    if (code == ORVEKQM_ERROR_DEVICE) {
        if (!description.empty())
            code = cmdlang::RefusalError(description);
        else
            description = kNoErrorCode;
    }
    std::lock_guard guard(m_stateMutex);
    return ReportErrorInfo(code, description.c_str(), m_statusText, ORVEKQM_DEVICE_OBJECT_ERROR_BASE,
                           CLSID_OrvekQmDevice, IID_IOrvekQmDevice);
}

void CDeviceCommandEngine::FireStatusLines(StatusLines& lines) {
    for (const std::string& line : lines) m_host.FireStatusLine(line);
    // The list is emptied so that a caller who fires it again does not repeat the lines.
    lines.clear();
}

// --- Transfers ---------------------------------------------------------------

int CDeviceCommandEngine::WriteLine(const std::string& text, qm::clock::Deadline pauseFrom) {
    // Returns 0 when there is no port to write to or the write timed out, else 1. Any other write
    // error is logged and still gives 1, so the exchange goes on to its receive loop, which
    // decides the outcome.
    HANDLE port = m_port;
    if (m_slot == 0 || port == INVALID_PORT || port == nullptr) {
        qm::clock::SleepUntil(pauseFrom);  // the pause is kept, written or not
        return 0;
    }
    // Set before the write, so that a write that fails or times out also makes the next exchange
    // drain the stream first.
    m_replyOwed = true;
    if (!WriteToDevice(port, text.c_str(), pauseFrom)) {
        // The error code is taken at once, since the calls that follow may change it.
        bool timedOut = GetLastError() == ERROR_SEM_TIMEOUT;
        char error[64];
        GetTransferErrorText(error, sizeof error);
        Log("WriteLine", 2, "Error[%s](device %d)", error, static_cast<int>(m_usbInstance));
        if (timedOut) return 0;
    }
    return 1;
}

// The pause before each write, as a deadline: when no stale reply is read
// after it, it and the command's own pause end together, in one wake-up.
qm::clock::Deadline CDeviceCommandEngine::PauseBeforeWrite() {
    qm::clock::UseFineTimerSlack();
    return qm::clock::Deadline::After(kPauseBeforeWrite);
}

bool CDeviceCommandEngine::DropStaleReplies(const char* function, StatusLines& lines, qm::clock::Deadline paused) {
    // With nothing owed the pause is not waited for here; WriteLine gets the same deadline and
    // waits for it instead.
    if (!m_replyOwed || m_slot == 0) return true;
    qm::clock::SleepUntil(paused);
    char buffer[kReplyBufferSize];
    for (int n = 0; n < kMaxStaleLines; ++n) {
        std::memset(buffer, 0, sizeof buffer);
        if (ReadLine(buffer, sizeof buffer) != 0) {
            // A time-out leaves m_replyOwed set and makes the caller give up without writing;
            // another read failure means there is nothing more to drain.
            if (GetLastError() == ERROR_SEM_TIMEOUT) return false;
            break;
        }
        std::string line(cmdlang::TrimLineEnd(buffer));
        if (line.empty()) break;
        if (line[0] == 's') {  // a status line is news whenever it comes
            lines.push_back(line);
            continue;
        }
        // These kinds close a command that was counted in m_pending, so dropping the line must
        // still lower the count. A 'q' or 'x' closes nothing and leaves it alone.
        if (line[0] == 'a' || line[0] == 'n' || line[0] == 'o') CountDown();
        Log(function, 1, "RECEIVE[%s] Bad Response(continue)", Shown(line, HidesReplyData(line)).c_str());
    }
    m_replyOwed = false;
    return true;
}

// Returns 0 when a line was read and -1 when not. Slot 0 gives an empty line at once, without
// touching the port.
int CDeviceCommandEngine::ReadLine(char* buffer, int size, qm::clock::Deadline pauseFrom) {
    if (!buffer || size <= 0) return -1;
    buffer[0] = '\0';
    if (m_slot == 0) return 0;
    HANDLE port = m_port;
    if (port == INVALID_PORT || port == nullptr) return -1;
    return ReadFromDevice(port, buffer, size, pauseFrom) ? 0 : -1;
}

int CDeviceCommandEngine::DeviceReadLine(char* buffer, int size, qm::clock::Deadline pauseFrom) {
    int attempts = m_slot == 0 ? 1 : kReadAttempts;
    for (int k = 1; k <= attempts; ++k) {
        // Only the first attempt gets the caller's pause; the exchange leaves Never for the later
        // ones, so a repeated read does not wait for it again.
        if (ReadLine(buffer, size, std::exchange(pauseFrom, qm::clock::Deadline::Never())) != 0) {
            // A transport that timed out will not answer the next attempt either.
            if (GetLastError() == ERROR_SEM_TIMEOUT) break;
            continue;
        }
        // The response is stored as received, line end included; the trimmed form goes to the
        // caller. The result is the trimmed length, so 0 is an empty line and -1 means that no
        // attempt succeeded.
        SetLastResponse(buffer);
        std::string_view line = cmdlang::TrimLineEnd(buffer);
        buffer[line.size()] = '\0';
        if (k > 1) Log("DeviceReadLine", 1, "ReadCount:%d(device %d)", k, static_cast<int>(m_usbInstance));
        return static_cast<int>(line.size());
    }
    char error[64];
    GetTransferErrorText(error, sizeof error);
    Log("DeviceReadLine", 2, "TimeOut Error[%s](device %d)", error, static_cast<int>(m_usbInstance));
    return -1;
}

void CDeviceCommandEngine::CountDown() {
    // Lowers the count by one but not below zero, also when another thread changes it meanwhile: a
    // failed exchange reloads pending, and if _ResetWait has just made it 0, the loop ends without
    // subtracting.
    LONG pending = m_pending;
    while (pending > 0 && !m_pending.compare_exchange_weak(pending, pending - 1)) {
    }
}

// --- Cache -------------------------------------------------------------------

void CDeviceCommandEngine::ClearCachedReplies(const std::string& text) {
    // The outcome is carried out of the guarded block so that Log, which calls the host, runs
    // without m_stateMutex.
    bool cleared;
    {
        std::lock_guard guard(m_stateMutex);
        cleared = m_cache.ClearFor(text);
    }
    if (cleared) Log("SendStringData", 0, "Clear Mem Data[%s]", text.c_str());
}

void CDeviceCommandEngine::ClearAllCachedReplies() {
    std::lock_guard guard(m_stateMutex);
    m_cache.ClearAll();
}

// --- Sending -----------------------------------------------------------------

HRESULT CDeviceCommandEngine::SendStringData(BSTR, BSTR strCommand, BSTR strArgument) {
    // One null string counts as empty; only two nulls are refused. The parts are simply joined, so
    // "ABC" and "5" travel as "ABC5" before the kind letter is added.
    if (!strCommand && !strArgument) return ReportError(E_POINTER);
    StatusLines lines;
    HRESULT hr = SendText(Narrow(strCommand) + Narrow(strArgument), lines);
    FireStatusLines(lines);
    return hr;
}

HRESULT CDeviceCommandEngine::SendStatusData(BSTR LockCookie, BSTR strCommand, EnumStatus statusArgument) {
    if (statusArgument == StatusUnknown) return E_INVALIDARG;
    return SendLongData(LockCookie, strCommand, statusArgument != StatusFalse ? 1 : 0);
}

HRESULT CDeviceCommandEngine::SendLongData(BSTR LockCookie, BSTR strCommand, LONG lArgument) {
    // This switch is kept in the engine and not sent. While it is 0, SendText answers commits with
    // S_OK and leaves them unsent.
    if (IsEnableCommitCommand(Narrow(strCommand))) {
        m_enableCommit = lArgument != 0 ? 1 : 0;
        return S_OK;
    }
    // This method owns the argument string and frees it after the call, whatever the result.
    BSTR argument = Wide(std::to_string(lArgument));
    HRESULT hr = SendStringData(LockCookie, strCommand, argument);
    SysFreeString(argument);
    return hr;
}

HRESULT CDeviceCommandEngine::Busy(const char* function, const std::string& text) {
    Log(function, 0, "Processing other commands. Command[%s] does not send.", LoggedCommand(text).c_str());
    return ReportError(ORVEKQM_ERROR_BUSY);
}

HRESULT CDeviceCommandEngine::TransmitFail(const char* function) {
    Log(function, 2, "QEL_ERROR_TRANSMITFAIL<End>");
    return ReportError(ORVEKQM_ERROR_TRANSMITFAIL);
}

// Runs one send under m_lock. The order of the steps matters: the log and lamp commands are
// recognised in the caller's own text, then the kind letter is added, then the commit is
// rewritten, and only the final text is tested as a commit and sent. Every path through here
// leaves the firing of status lines to the outermost caller.
HRESULT CDeviceCommandEngine::SendText(std::string text, StatusLines& lines) {
    DeviceLogExchange logLines;
    CTryLock lock(m_lock);
    // The lock is tried and not waited for: a call that meets another thread's exchange returns
    // the busy error at once.
    if (!lock.TryLock()) return Busy("SendStringData", text);

    if (m_host.EnsurePortOpen()) {
        // Tested before the kind letter is added, because 'x' is not a kept kind: "xLOGhello"
        // would become "cxLOGhello" and be sent. As it is, "hello" goes to the log and nothing to
        // the controller.
        if (IsLogCommand(text)) {
            Log("SendStringData", 0, "%s", text.size() > 4 ? text.c_str() + 4 : "");
            return S_OK;
        }
        if (IsLampCommit(text, m_controllerType, m_firmwareVersion)) return CommitLampKinds(text, lines);

        text = WithSendKind(std::move(text), m_overlapped != 0);
        if (StartsWith(text, "f")) {
            if (m_completionWait == 1) {
                LONG left = 0;
                // One poll gives an earlier completion the chance to arrive. Its result is not
                // used, so a completion still missing does not stop the new command; without this
                // mode the old count is simply forgotten.
                WaitCompletions(1, left, lines);
            } else {
                m_pending = 0;
            }
        }
        text = RewriteCommit(std::move(text), m_controllerType);
        if (m_enableCommit == 0 && IsCommit(text)) return S_OK;

        Log("SendStringData", 0, "SEND[%s]", LoggedCommand(text).c_str());
        if (m_slot != 0) {
            const auto paused = PauseBeforeWrite();
            if (DropStaleReplies("SendStringData", lines, paused) && WriteLine(text, paused))
                return SendToDevice(text, lines);
        }
    }
    if (m_slot == 0) {
        // Slot 0 has no controller, so the send counts as done and a success reply is made up from
        // 'o' and the command's code.
        SetLastResponse(std::string("o").append(cmdlang::CodeOf(text)));
        return S_OK;
    }
    return TransmitFail("SendStringData");
}

HRESULT CDeviceCommandEngine::SendToDevice(const std::string& text, StatusLines& lines) {
    // The status byte is given time to reach 0 before the first receive. The result is not used:
    // when the polls run out, the receive loop starts all the same.
    if (cmdlang::CodeOf(text) == "GAF") WaitReadStatus(kAfStatusByte, 0, kAfStatusPolls);
    // The pause after the send and the first receive's own pause end on one
    // deadline: one wake-up.
    qm::clock::UseFineTimerSlack();
    auto paused = qm::clock::Deadline::After(kPauseAfterSend);
    // The command counts as pending from here until an 'a', 'o' or 'n' line lowers the count. An
    // accepted 'f' command returns on its 'q' with the count still raised: 0 becomes 1 here, and a
    // later 'o' brings it back to 0.
    ++m_pending;
    bool hideData = HidesReplyData(text);
    int continueLines = 0;
    char buffer[kReplyBufferSize];
    for (;;) {
        std::memset(buffer, 0, sizeof buffer);
        int length = DeviceReadLine(buffer, sizeof buffer, std::exchange(paused, qm::clock::Deadline::Never()));
        // No line came within the attempts. m_replyOwed stays set, so an answer that comes late is
        // drained by the next exchange and not taken for its own.
        if (length < 0) break;
        std::string_view line(buffer, static_cast<std::size_t>(length));
        // Empty and short lines are skipped here, whereas ReadFromController ends on them.
        if (line.size() < cmdlang::kHeadLength) continue;
        std::string shown = Shown(line, hideData);
        switch (line[0]) {
            case 'a':
            case 'o':
                // The count falls even when the line belongs to another command, since that
                // command was counted when it was sent.
                CountDown();
                if (IsSameOperation(text, line)) {
                    m_replyOwed = false;
                    Log("SendStringData", 1, "RECEIVE[%s] Success<End>", shown.c_str());
                    // The command may have changed what earlier reads returned, so the cached
                    // replies it affects must go before the next read.
                    ClearCachedReplies(text);
                    return S_OK;
                }
                Log("SendStringData", 1, "RECEIVE[%s] Not Same Operation(continue)", shown.c_str());
                break;
            case 'n':
                CountDown();
                // A late refusal of an earlier command is not this command's answer.
                if (!IsSameOperation(text, line)) {
                    Log("SendStringData", 1, "RECEIVE[%s] Bad Response(continue)", shown.c_str());
                    break;
                }
                m_replyOwed = false;
                // A '1' after the head refuses only the overlapped form, so the command is
                // repeated as a plain one: "fABC5" goes out again as "cABC5".
                if (line.size() > 4 && line[4] == '1' && StartsWith(text, "f")) {
                    std::string again = "c" + text.substr(1);
                    Log("SendStringData", 1, "RECEIVE[%s] Not Used Overlapped Response(next Func)<End>",
                        shown.c_str());
                    // This thread still holds m_lock, and a critical section lets its owner enter
                    // again. The new text starts with 'c', so this branch cannot be taken a second
                    // time.
                    return SendText(std::move(again), lines);
                }
                Log("SendStringData", 2, "RECEIVE[%s] Bad Response<End>", shown.c_str());
                return ReportError(ORVEKQM_ERROR_DEVICE, DataOf(line).c_str());
            case 'q':
                if (IsSameOperation(text, line)) {
                    m_replyOwed = false;  // its completion is counted as pending
                    Log("SendStringData", 0, "RECEIVE[%s] F command Response<End>", shown.c_str());
                    return S_OK;
                }
                Log("SendStringData", 1, "RECEIVE[%s] Bad Response(continue)", shown.c_str());
                break;
            case 's':
                lines.emplace_back(line);
                break;
            case 'x':
                Log("SendStringData", 0, "RECEIVE[%s]", shown.c_str());
                // An 'x' line asks for more patience but is limited: kMaxContinueLines of them are
                // accepted, and the next one ends the exchange with a time-out error.
                if (++continueLines > kMaxContinueLines) return ReportError(ORVEKQM_ERROR_PORTTIMEOUT);
                break;
            default:
                Log("SendStringData", 2, "Unknown Response[%s](%d)<End>", shown.c_str(), length);
                return ReportError(ORVEKQM_ERROR_BADRESPONSE);
        }
    }
    return TransmitFail("SendStringData");
}

HRESULT CDeviceCommandEngine::CommitLampKinds(const std::string& text, StatusLines& lines) {
    // Both setting characters must be there before anything is changed, so a short text leaves the
    // lamps as they were.
    if (text.size() < 6) return ReportError(ORVEKQM_ERROR_INVALIDARG);
    LampCommit commit = ParseLampCommit(text);
    simulator::SimulatorState& lamps = simulator::Simulator();
    if (commit.epi) lamps.epiLamp = *commit.epi;
    if (commit.dia) lamps.diaLamp = *commit.dia;
    simulator::WriteLampSettings();
    BYTE block[kStatusBlockBytes] = {};
    // The block starts zeroed, and kind 0 gives no line, so bytes the host leaves unwritten fire
    // nothing.
    m_host.GetLastStatusBlock(block);
    // The dia line comes before the epi line. Example: 0x0A in byte 6 is kind 2, and with bit 0x10
    // of byte 32 set the line ends in 8.
    for (std::string line : {LampMountedLine(false, block[6], (block[32] & 0x10) != 0),
                             LampMountedLine(true, block[8], (block[32] & 0x01) != 0)})
        if (!line.empty()) lines.push_back(std::move(line));
    return S_OK;
}

// --- Reading -----------------------------------------------------------------

HRESULT CDeviceCommandEngine::GetStringData(BSTR, BSTR strCommand, BSTR* pVal) {
    if (!pVal || !strCommand) return ReportError(E_POINTER);
    // pVal works both ways: its incoming text is the answer that stays when a slot 0 read has no
    // simulated value. It must therefore hold a valid string or null.
    std::string answer = Narrow(*pVal);
    StatusLines lines;
    HRESULT hr = GetText(Narrow(strCommand), answer, lines);
    if (SUCCEEDED(hr)) {
        // The caller's old string is freed only on success, when the new one takes its place;
        // after a failure it is left untouched.
        SysFreeString(*pVal);
        *pVal = Wide(answer);
    }
    FireStatusLines(lines);
    return hr;
}

HRESULT CDeviceCommandEngine::GetText(std::string text, std::string& answer, StatusLines& lines) {
    DeviceLogExchange logLines;
    CTryLock lock(m_lock);
    if (!lock.TryLock()) return Busy("GetStringData", text);

    text = WithReadKind(std::move(text));
    std::string local;
    // The host is asked before the port is opened, so what it can answer needs no connection. It
    // sees the text with its kind letter.
    if (m_host.AnswerLocally(text, local)) {
        answer = local;
        return S_OK;
    }
    if (!m_host.EnsurePortOpen()) return TransmitFail("GetStringData");

    if (m_controllerType == kXepoController && m_firmwareVersion < kXepoLampFirmware && StartsWith(text, "rLRK")) {
        const simulator::SimulatorState& lamps = simulator::Simulator();
        // Gives back what CommitLampKinds stored, epi first: epi 1 and dia 0 read as "10", the
        // same order as in "cLRJ10".
        answer = std::to_string(lamps.epiLamp) + std::to_string(lamps.diaLamp);
        return S_OK;
    }
    ReadRewrite read = RewriteRead(std::move(text), m_controllerType);
    text = std::move(read.text);

    Log("GetStringData", 0, "SEND[%s]", LoggedCommand(text).c_str());
    std::optional<std::string> cached;
    {
        std::lock_guard guard(m_stateMutex);
        cached = m_cache.Find(text);
    }
    if (cached) {
        Log("GetStringData", 0, "Use Mem Cash[%s]", cached->c_str());
        answer = *cached;
        return S_OK;
    }

    if (m_slot != 0) return ReadFromController(text, answer, read.objective, false, lines);

    // A read the simulator does not know leaves the caller's incoming text as the answer, and the
    // made-up last response carries it too.
    if (std::optional<std::string> simulated = simulator::AnswerRead(text)) answer = *simulated;
    SetLastResponse(std::string("a").append(cmdlang::CodeOf(text)).append(answer));
    return S_OK;
}

// Writes the text and reads until its own 'a' or 'n' line comes, or a relayed "oTRN" line answers
// it. Lines for other commands only adjust the count. Success closes the debt in m_replyOwed; the
// error exits for odd lines and time-outs leave it open, so the next exchange drains first.
HRESULT CDeviceCommandEngine::ReadFromController(const std::string& text, std::string& answer,
                                                 const std::optional<int>& objective, bool raw,
                                                 StatusLines& lines) {
    // The data-file reads (raw) keep no cache and take no relayed answers.
    const char* function = raw ? "_GetStringData" : "GetStringData";
    const auto paused = PauseBeforeWrite();
    if (!DropStaleReplies(function, lines, paused) || !WriteLine(text, paused)) return TransmitFail(function);
    ++m_pending;
    bool hideData = HidesReplyData(text);
    int continueLines = 0;
    int queued = 0;
    char buffer[kReplyBufferSize];
    for (;;) {
        std::memset(buffer, 0, sizeof buffer);
        int length = DeviceReadLine(buffer, sizeof buffer);
        // An empty line ends the read just as a failed one does, and both are reported as a failed
        // transfer.
        if (length <= 0) break;
        std::string_view line(buffer, static_cast<std::size_t>(length));
        std::string shown = Shown(line, hideData);
        if (line.size() < cmdlang::kHeadLength) {
            Log(function, 2, "ReadSizeError[%s]", shown.c_str());
            return ReportError(ORVEKQM_ERROR_BADRESPONSE);
        }
        switch (line[0]) {
            case 'a': {
                CountDown();
                if (!IsSameOperation(text, line)) {
                    Log(function, 1, "RECEIVE[%s] Not Same Operation(continue)", shown.c_str());
                    break;
                }
                m_replyOwed = false;
                std::string data = DataOf(line);
                Log(function, 0, "RECEIVE[%s]<End>", shown.c_str());
                if (!raw) {
                    std::lock_guard guard(m_stateMutex);
                    m_cache.Store(text, data);
                }
                if (objective) {
                    std::optional<std::string> converted = ObjectiveAnswer(data, *objective, m_objectiveOffset);
                    // The reply itself has been taken by now, so an unusable field fails the call
                    // without leaving anything owed.
                    if (!converted) return ReportError(ORVEKQM_ERROR_BADRESPONSE);
                    data = *converted;
                }
                answer = data;
                return S_OK;
            }
            case 'n':
                CountDown();
                if (IsSameOperation(text, line)) {
                    m_replyOwed = false;
                    Log(function, 2, "RECEIVE[%s] Error Response<End>", shown.c_str());
                    return ReportError(ORVEKQM_ERROR_DEVICE, DataOf(line).c_str());
                }
                Log(function, 1, "RECEIVE[%s] Bad Response(continue)", shown.c_str());
                // The result is not used: a late refusal of another command is reported, but this
                // read goes on waiting for its own answer.
                ReportError(ORVEKQM_ERROR_DEVICE, DataOf(line).c_str());
                break;
            case 'o':
                if (m_pending > 0) {
                    CountDown();
                    if (!raw) {
                        // A relayed answer starts at position 10, so a line of 12 characters gives
                        // its last two and one of exactly 10 gives an empty answer. Shorter lines
                        // count as ordinary completions.
                        if (StartsWith(line, "oTRN") && line.size() >= 10 && cmdlang::RepliesTo(text, line)) {
                            m_replyOwed = false;
                            answer = std::string(line.substr(10));
                            Log(function, 0, "RECEIVE[%s]<End>", shown.c_str());
                            return S_OK;
                        }
                        Log(function, 1, "RECEIVE[%s] Queue Response(continue)", shown.c_str());
                        // Each completion skipped here allows one unknown line to be passed over
                        // later: after one 'o', the first unknown line is ignored and the second
                        // ends the read with an error.
                        ++queued;
                        break;
                    }
                }
                // With nothing pending, or in a raw read, a completion is only logged, like a 'q'.
                [[fallthrough]];
            case 'q':
                Log(function, 1, "RECEIVE[%s] Bad Response(continue)", shown.c_str());
                break;
            case 's':
                lines.emplace_back(line);
                break;
            case 'x':
                Log(function, 0, "RECEIVE[%s](continue)", shown.c_str());
                if (++continueLines > kMaxContinueLines) return ReportError(ORVEKQM_ERROR_PORTTIMEOUT);
                break;
            default:
                Log(function, 2, "Unknown Response[%s](%d)<End>", shown.c_str(), length);
                if (queued > 0) {
                    --queued;
                    break;
                }
                return ReportError(ORVEKQM_ERROR_BADRESPONSE);
        }
    }
    return TransmitFail(function);
}

HRESULT CDeviceCommandEngine::_GetStringData(BSTR strCommand, BSTR* pVal) {
    if (!pVal) return ReportError(E_POINTER);
    std::string text = Narrow(strCommand);
    // A null command arrives here as an empty text, so both are refused as an invalid argument.
    if (text.empty()) return ReportError(ORVEKQM_ERROR_INVALIDARG);
    std::string answer = Narrow(*pVal);
    StatusLines lines;
    HRESULT hr = RawGetText(std::move(text), answer, lines);
    if (SUCCEEDED(hr)) {
        SysFreeString(*pVal);
        *pVal = Wide(answer);
    }
    FireStatusLines(lines);
    return hr;
}

HRESULT CDeviceCommandEngine::RawGetText(std::string text, std::string& answer, StatusLines& lines) {
    DeviceLogExchange logLines;
    text = WithReadKind(std::move(text));
    if (m_host.EnsurePortOpen()) {
        Log("_GetStringData", 0, "SEND[%s]", LoggedCommand(text).c_str());
        if (m_slot != 0) return ReadFromController(text, answer, std::nullopt, true, lines);
    }
    if (m_slot == 0) {
        // Without a controller the caller's incoming text is the answer, unchanged, and only the
        // last response is updated.
        SetLastResponse(std::string("a").append(cmdlang::CodeOf(text)).append(answer));
        return S_OK;
    }
    return TransmitFail("_GetStringData");
}

HRESULT CDeviceCommandEngine::GetLongData(BSTR LockCookie, BSTR strCommand, LONG* pVal) {
    if (!pVal || !strCommand) return ReportError(E_POINTER);
    std::string text = Narrow(strCommand);
    bool answered = false;
    HRESULT hr = AnswerPseudoCommand(text, pVal, answered);
    if (answered) return hr;

    Log("GetLongData", 0, "%s", LoggedCommand(text).c_str());
    // The caller's number travels along as the default answer: with 5 coming in, a slot 0 read
    // that has no simulated value gives "5" back, and so 5.
    BSTR answer = Wide(std::to_string(*pVal));
    hr = GetStringData(LockCookie, strCommand, &answer);
    *pVal = -1;
    // strtol stops at the first character that is no digit, so "12,3" gives 12, and a text without
    // a leading number gives 0. A failed read leaves -1.
    if (SUCCEEDED(hr)) *pVal = static_cast<LONG>(std::strtol(Narrow(answer).c_str(), nullptr, 10));
    SysFreeString(answer);
    return hr;
}

HRESULT CDeviceCommandEngine::AnswerPseudoCommand(const std::string& text, LONG* pVal, bool& answered) {
    PseudoRequest request = ParsePseudoCommand(text);
    // The flag and not the result tells the caller whether to go on: S_OK with answered false
    // means that the text still has to be sent.
    answered = request.kind != PseudoCommand::None;
    switch (request.kind) {
        case PseudoCommand::None:
            return S_OK;
        case PseudoCommand::DeviceStatusRead: {
            HRESULT hr = m_host.ReadStatusValue(request.position, pVal);
            Log("GetLongData", 0, "%s:%X", text.c_str(), static_cast<unsigned>(*pVal));
            return hr;
        }
        case PseudoCommand::DeviceIndex:
            *pVal = m_slot;
            return S_OK;
        case PseudoCommand::FirmwareVersion:
            *pVal = m_firmwareVersion;
            return S_OK;
        case PseudoCommand::StatusByte: {
            // Positions outside the block are refused rather than read past it.
            if (request.position < 0 || request.position >= kStatusBlockBytes)
                return ReportError(ORVEKQM_ERROR_INVALIDARG);
            // Zeroed first, so a byte the host does not fill reads as 0.
            BYTE block[kStatusBlockBytes] = {};
            m_host.GetLastStatusBlock(block);
            *pVal = block[request.position];
            return S_OK;
        }
    }
    return S_OK;
}

HRESULT CDeviceCommandEngine::GetStatusData(BSTR LockCookie, BSTR strCommand, EnumStatus* pVal) {
    if (!pVal || !strCommand) return ReportError(E_POINTER);
    // The word may stand anywhere in the text; the answer comes from the engine's own flag,
    // without an exchange.
    if (Narrow(strCommand).find("OVERLAPPED") != std::string::npos) {
        *pVal = m_overlapped != 0 ? StatusTrue : StatusFalse;
        return S_OK;
    }
    // The status travels as a number: false is 0, unknown is 2 and everything else 1. On the way
    // back only 0 and 1 have a meaning of their own, so the -1 of a failed read becomes unknown.
    LONG value = *pVal == StatusUnknown ? 2 : (*pVal != StatusFalse ? 1 : 0);
    HRESULT hr = GetLongData(LockCookie, strCommand, &value);
    *pVal = value == 0 ? StatusFalse : value == 1 ? StatusTrue : StatusUnknown;
    return hr;
}

// --- Completions -------------------------------------------------------------

HRESULT CDeviceCommandEngine::get_Overlapped(LONG* pVal) {
    if (!pVal) return ReportError(E_POINTER);
    *pVal = m_overlapped;
    return S_OK;
}

HRESULT CDeviceCommandEngine::put_Overlapped(LONG newVal) {
    m_overlapped = newVal != 0 ? 1 : 0;
    return S_OK;
}

HRESULT CDeviceCommandEngine::_ResetWait() {
    // Outstanding completions are forgotten, not read; lines that still arrive are met by a later
    // exchange or poll.
    m_pending = 0;
    return S_OK;
}

HRESULT CDeviceCommandEngine::get_LastResponse(BSTR* pVal) {
    if (!pVal) return ReportError(E_POINTER);
    *pVal = Wide(LastResponse());
    return S_OK;
}

HRESULT CDeviceCommandEngine::WaitForDevice(LONG lMaxTimeouts, LONG* pVal) {
    if (!pVal) return ReportError(E_POINTER);
    StatusLines lines;
    HRESULT hr;
    LONG left = 0;
    {
        // The completions are read from the same reply stream as an exchange.
        CTryLock lock(m_lock);
        if (!lock.TryLock()) {
            Log("WaitForDevice", 0, "Processing other commands. Command[%s] does not send.", "WaitForDevice");
            hr = ReportError(ORVEKQM_ERROR_BUSY);
            // The busy case still reports how many completions are outstanding at this moment.
            left = m_pending;
        } else {
            hr = WaitCompletions(lMaxTimeouts, left, lines);
        }
    }
    *pVal = left;
    // The block above has released m_lock, so the host's handlers run outside it.
    FireStatusLines(lines);
    return hr;
}

HRESULT CDeviceCommandEngine::WaitCompletions(LONG maxPolls, LONG& left, StatusLines& lines) {
    HRESULT hr = S_OK;
    // Each poll takes at most one line, and a status line uses one up too. With 2 pending, the
    // lines 'o', 's', 'o' need 3 polls; with 2 polls, 1 is left and the call reports a time-out.
    // With nothing pending no line is read.
    for (LONG polls = 0; m_pending > 0 && polls < maxPolls; ++polls) {
        hr = PollDevice(lines);
        // A refusal or unknown line ends the wait early, and the completions still missing are
        // reported through left.
        if (hr != S_OK) break;
    }
    if (hr == S_OK && m_pending > 0) hr = ReportError(ORVEKQM_ERROR_PORTTIMEOUT);
    if (m_pending < 0) m_pending = 0;
    left = m_pending;
    return hr;
}

HRESULT CDeviceCommandEngine::PollDevice(StatusLines& lines) {
    char buffer[kReplyBufferSize] = {};
    // A read without a line is no error here: it uses up one poll, and WaitCompletions judges by
    // the count in the end.
    if (ReadLine(buffer, sizeof buffer) != 0) return S_OK;
    SetLastResponse(buffer);
    std::string line(cmdlang::TrimLineEnd(buffer));
    if (line.empty()) return S_OK;
    switch (line[0]) {
        case 'a':
            CountDown();
            return S_OK;
        case 'n':
            CountDown();
            return ReportError(ORVEKQM_ERROR_DEVICE, DataOf(line).c_str());
        case 'o':
            CountDown();
            Log("PollDevice", 0, "RECEIVE[%s] Wait Response Good(End)", line.c_str());
            return S_OK;
        case 'q':
        case 'x':
            return S_OK;
        case 's':
            lines.push_back(line);
            return S_OK;
        default:
            return ReportError(ORVEKQM_ERROR_BADRESPONSE);
    }
}

// Reads the value once and then up to `tries` times more, with a pause before each repeat. It
// stops early on a failed read and returns 1 only when the last read succeeded with the expected
// value.
int CDeviceCommandEngine::WaitReadStatus(LONG position, LONG expected, int tries) {
    LONG value = 0;
    HRESULT hr = m_host.ReadStatusValue(position, &value);
    int repeats = 0;
    while (SUCCEEDED(hr) && value != expected && repeats < tries) {
        Sleep(kStatusPollPause);
        ++repeats;
        hr = m_host.ReadStatusValue(position, &value);
    }
    // The text counts 0.2 seconds per repeat: 7 repeats give 7 / 5 = 1 and (7 % 5) * 2 = 4, so
    // "1.4 sec". A change of kStatusPollPause has to be followed here.
    Log("WaitReadStatus", 0, "STATUS[%d] %d.%d sec (hr = %d)", static_cast<int>(value), repeats / 5,
        (repeats % 5) * 2, static_cast<int>(hr));
    return SUCCEEDED(hr) && value == expected ? 1 : 0;
}

}  // namespace qm::engine
