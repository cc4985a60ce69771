#pragma once
// The device object's command engine: one exchange with the controller at a
// time per device (a second one fails at once with ORVEKQM_ERROR_BUSY), the
// write and read loops with their pauses and limits, every reply kind, the
// count of commands whose completion is still due, the reply cache, the
// answers made without the controller (pseudo commands, the simulator of
// slot 0, the lamp kinds of an old XEPO controller) and the device log of
// every step. The device object owns one and forwards its IDevice members
// and the engine's IOrvekQmDevice members to it; the protocol decisions are
// in CommandRules, the transfers in the USB port.
//
// Status lines that arrive inside an exchange ('s' replies, the lamp
// commit's lines) are fired when the exchange has ended and its lock is
// left, so that a client reacting to one with a command of its own never
// reads the replies of the exchange in progress.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SDK/core/DeviceEngineHost.h"
#include "SDK/core/OrvekQmTypes.h"
#include "SDK/core/ReplyCache.h"
#include "platform/base/Clock.h"
#include "platform/base/Synchronization.h"
#include "platform/com/Bstr.h"

namespace qm::engine {

// Pauses and limits of an exchange, in milliseconds and counts.
inline constexpr DWORD kPauseBeforeWrite = 56;
inline constexpr DWORD kPauseAfterSend = 100;
inline constexpr DWORD kStatusPollPause = 200;
inline constexpr int kReadAttempts = 30;
inline constexpr int kMaxContinueLines = 240;
inline constexpr int kReplyBufferSize = 120;
// Lines read away at most before a command: a device that keeps talking
// cannot hold the exchange forever.
inline constexpr int kMaxStaleLines = 256;
inline constexpr LONG kAfStatusByte = 28;
inline constexpr int kAfStatusPolls = 50;

class CDeviceCommandEngine {
public:
    explicit CDeviceCommandEngine(IDeviceEngineHost& host);
    ~CDeviceCommandEngine();
    CDeviceCommandEngine(const CDeviceCommandEngine&) = delete;
    CDeviceCommandEngine& operator=(const CDeviceCommandEngine&) = delete;

    // --- IDevice (the lock cookie is accepted and ignored) ----------------
    HRESULT GetStringData(BSTR LockCookie, BSTR strCommand, BSTR* pVal);
    HRESULT GetStatusData(BSTR LockCookie, BSTR strCommand, EnumStatus* pVal);
    HRESULT GetLongData(BSTR LockCookie, BSTR strCommand, LONG* pVal);
    HRESULT SendStringData(BSTR LockCookie, BSTR strCommand, BSTR strArgument);
    HRESULT SendStatusData(BSTR LockCookie, BSTR strCommand, EnumStatus statusArgument);
    HRESULT SendLongData(BSTR LockCookie, BSTR strCommand, LONG lArgument);

    // --- IOrvekQmDevice and IPort members of the engine --------------------
    HRESULT get_Overlapped(LONG* pVal);
    HRESULT put_Overlapped(LONG newVal);
    // Collects outstanding completions; *pVal is the count left. Fails with
    // ORVEKQM_ERROR_BUSY while another thread's exchange runs, whose
    // replies it would otherwise read.
    HRESULT WaitForDevice(LONG lMaxTimeouts, LONG* pVal);
    HRESULT _ResetWait();
    HRESULT get_LastResponse(BSTR* pVal);
    // The code and text of a failure as the device object's result, with
    // the status text as its description; refusals are mapped by their digit.
    HRESULT ReportError(HRESULT code, const char* text = nullptr);

    // A read for the data files: no cache, no local answers, no rewrites.
    HRESULT _GetStringData(BSTR strCommand, BSTR* pVal);
    // Waits while the status byte differs from `expected`, at most `tries`
    // polls 200 ms apart; 1 when it matched.
    int WaitReadStatus(LONG position, LONG expected, int tries);
    void ClearAllCachedReplies();

    // --- State the device object sets (port open and close, connection) ---
    void SetSlot(LONG slot) { m_slot = slot; }
    LONG Slot() const { return m_slot; }
    void SetUsbInstance(LONG instance) { m_usbInstance = instance; }
    LONG UsbInstance() const { return m_usbInstance; }
    // INVALID_PORT when closed.
    void SetPortHandle(HANDLE handle) { m_port = handle; }
    HANDLE PortHandle() const { return m_port; }
    void SetControllerType(LONG type) { m_controllerType = type; }
    LONG ControllerType() const { return m_controllerType; }
    LONG FirmwareVersion() const { return m_firmwareVersion; }
    void SetFirmwareVersion(LONG version) { m_firmwareVersion = version; }
    void SetCompletionWait(LONG wait) { m_completionWait = wait; }
    void SetObjectiveCodeOffset(LONG offset) { m_objectiveOffset = offset; }
    LONG PendingCount() const { return m_pending; }
    LONG EnableCommit() const { return m_enableCommit; }
    std::string LastResponse() const;
    void SetLastResponse(std::string text);
    std::string StatusText() const;
    void SetStatusText(std::string text);

    static inline HANDLE const INVALID_PORT = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

private:
    using StatusLines = std::vector<std::string>;

    HRESULT SendText(std::string text, StatusLines& lines);
    HRESULT SendToDevice(const std::string& text, StatusLines& lines);
    HRESULT CommitLampKinds(const std::string& text, StatusLines& lines);
    HRESULT GetText(std::string text, std::string& answer, StatusLines& lines);
    HRESULT ReadFromController(const std::string& text, std::string& answer, const std::optional<int>& objective,
                               bool raw, StatusLines& lines);
    HRESULT RawGetText(std::string text, std::string& answer, StatusLines& lines);
    HRESULT WaitCompletions(LONG maxPolls, LONG& left, StatusLines& lines);
    HRESULT PollDevice(StatusLines& lines);
    HRESULT AnswerPseudoCommand(const std::string& text, LONG* pVal, bool& answered);
    HRESULT TransmitFail(const char* function);
    HRESULT Busy(const char* function, const std::string& text);
    void FireStatusLines(StatusLines& lines);

    // 1 when the line went to the device (whether or not the transfer
    // succeeded: a lost command ends by the read time-out), 0 when nothing
    // was written (the simulator, a closed port, a transport that timed out:
    // reads would only time out after it as well).
    int WriteLine(const std::string& text, qm::clock::Deadline pauseFrom);
    // Before a command is written: reads away what an earlier exchange that
    // ended without its own reply left queued. False when the transport
    // timed out (the exchange then fails without writing). Reads only once
    // the pause before the write has ended at `paused`.
    bool DropStaleReplies(const char* function, StatusLines& lines, qm::clock::Deadline paused);
    static qm::clock::Deadline PauseBeforeWrite();
    // 0 when a line (perhaps empty) was read, -1 when none.
    int ReadLine(char* buffer, int size, qm::clock::Deadline pauseFrom = {});
    // Up to 30 attempts; the line's length without its line end, or -1. The
    // first attempt's pause runs from `pauseFrom` (see ReadFromDevice).
    int DeviceReadLine(char* buffer, int size, qm::clock::Deadline pauseFrom = {});
    void CountDown();
    void ClearCachedReplies(const std::string& text);
    void Log(const char* function, LONG level, const char* format, ...);

    IDeviceEngineHost& m_host;
    CRITICAL_SECTION m_lock;

    std::atomic<LONG> m_overlapped{0};
    std::atomic<LONG> m_pending{0};
    std::atomic<LONG> m_slot{0};
    std::atomic<LONG> m_usbInstance{-1};
    std::atomic<HANDLE> m_port{INVALID_PORT};
    std::atomic<LONG> m_controllerType{ControllerUnknown};
    std::atomic<LONG> m_firmwareVersion{100};
    std::atomic<LONG> m_completionWait{0};
    std::atomic<LONG> m_objectiveOffset{150};
    std::atomic<LONG> m_enableCommit{1};
    // A command was written and its own final reply not read (yet).
    std::atomic<bool> m_replyOwed{false};

    // The texts and the cache are read by other threads (LastResponse, a
    // busy caller's error description, the port's close).
    mutable std::mutex m_stateMutex;
    std::string m_lastResponse;
    std::string m_statusText = "Not connected.";
    ReplyCache m_cache;
};

}  // namespace qm::engine
