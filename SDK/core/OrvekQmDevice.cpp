/*
 * Implements the device object: it opens and closes the port, passes commands to m_engine and
 * turns status changes into client events. A status thread polls the device and posts messages to
 * a hidden window, whose handler decodes the block and fires the events. Slot 0 stands for the
 * simulator and has neither device handles nor a thread. OpenPort and ClosePort run under
 * m_portMutex, and StopThread must finish before the event, the handles or the window are
 * released.
 */
#include "SDK/core/OrvekQmDevice.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SDK/core/DebugTrace.h"
#include "SDK/core/DeviceLog.h"
#include "SDK/core/QelParamEnumTables.h"
#include "SDK/core/SdkFolders.h"
#include "SDK/core/SimulatorDevice.h"
#include "SDK/core/UsbPort.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/HandleTable.h"
#include "platform/base/CodePage.h"
#include "platform/base/Paths.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"

namespace {

using qm::engine::CDeviceCommandEngine;

constexpr DWORD kStatusWait = 30;   // ms between two status polls
constexpr int kStartPolls = 50;     // 1 ms polls for the thread to start
constexpr int kDeviceInfoBytes = 8;

// Read-only, its get forwarded to _QmDeviceType.
const QelParamInfo kQmDeviceTypeInfo = {"QmDeviceType", nullptr, 0.0, 1.0, nullptr, 0x55, 0x10010, nullptr};

// Which slots have a running status thread.
std::array<std::atomic<int>, kDeviceSlotCount> g_bRunThread{};

// The port's own failure code 2, in the SDK's code range so that it comes
// back as a failure (0xE00A0002 from the device object) with its text.
constexpr HRESULT kPortCloseFailed = static_cast<HRESULT>(0xE0000002u);

// Both values mean no handle: OpenPort takes a null from OpenDeviceHandle as failure, but stores
// INVALID_PORT in the engine.
bool IsHandle(HANDLE handle) { return handle != nullptr && handle != CDeviceCommandEngine::INVALID_PORT; }

// Keeps the low 32 bits, which is enough to recognise a handle in a log but not to use it.
unsigned HandleBits(HANDLE handle) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle)); }

std::string Narrow(BSTR text) { return text ? qm::ToUtf8(text) : std::string(); }
// The caller owns the BSTR. SysAllocString stops at the first null character, so text after an
// embedded null is lost.
BSTR Wide(const std::string& text) { return SysAllocString(qm::ToUtf16(text).c_str()); }

// Slots outside the array are ignored; a negative one would otherwise turn into a huge index.
void SetRunThread(LONG slot, int value) {
    if (slot >= 0 && slot < kDeviceSlotCount) g_bRunThread[static_cast<size_t>(slot)] = value;
}

// The value of the hexadecimal digits at `at` (at most `count`), stopping at
// the first other character.
long HexAt(const std::string& text, size_t at, size_t count) {
    long value = 0;
    // A start beyond the end of the text gives 0. "1F4" builds up as 1, 31, 500.
    for (size_t i = at; i < text.size() && i < at + count; ++i) {
        char c = text[i];
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) break;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

// The close event and the window are not made here: SetDeviceIndex makes the event, and
// FinalConstruct makes the window, because it can return a failure.
COrvekQmDevice::COrvekQmDevice()
    : m_qmDeviceType(static_cast<IDispatch*>(static_cast<IOrvekQmDevice*>(this)), kQmDeviceTypeInfo,
                     kEnumControllerItems) {
    m_engine.ClearAllCachedReplies();
    qm::simulator::ReadLampSettingsOnce();
    m_devicePath = "QM Simulation";
}

// Repeats the steps of FinalRelease for an object that never got that far. After FinalRelease the
// repeat does no harm: StopThread returns at once without a thread, and the event is closed only
// while its handle is set.
COrvekQmDevice::~COrvekQmDevice() {
    StopThread();
    m_window.Destroy();
    if (m_hEventCloseEvent) {
        DebugTrace("### COrvekQmDevice::~COrvekQmDevice[%d] : CloseHandle, m_hEventCloseEvent=0x%x\n",
                   static_cast<int>(m_listSlot), HandleBits(m_hEventCloseEvent));
        CloseHandle(m_hEventCloseEvent);
        m_hEventCloseEvent = nullptr;
    }
    ClosePort();
}

// Slot 3 gets the path "COM3". The event resets itself once a wait has seen it, and it is made
// only once, so a later call changes the slot and path but keeps the event.
void COrvekQmDevice::SetDeviceIndex(LONG slot) {
    m_listSlot = slot;
    m_engine.SetSlot(slot);
    char path[32];
    std::snprintf(path, sizeof path, "COM%d", static_cast<int>(slot));
    SetDevicePath(slot == 0 ? "QM Simulation" : path);
    // The thread is given this handle; an unnamed event cannot be signalled
    // or shared by anyone else.
    if (!m_hEventCloseEvent) m_hEventCloseEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

HRESULT COrvekQmDevice::FinalConstruct() {
    m_engine.ClearAllCachedReplies();
    // The object may not have been given a slot yet; this makes sure that the close event exists
    // before a thread can need it.
    if (!m_hEventCloseEvent) SetDeviceIndex(m_listSlot);
    RECT rect{0, 0, 100, 100};
    HWND hwnd = m_window.Create(this, "MyAtlWindow", WS_POPUP, rect);
    ResetOverlapEvent(m_listSlot, 1);
    if (!hwnd) {
        DWORD error = GetLastError();
        // HRESULT_FROM_WIN32(0) is S_OK, so a failed window without an error code needs a
        // substitute to be reported as a failure.
        return HRESULT_FROM_WIN32(error != 0 ? error : ERROR_GEN_FAILURE);
    }
    return S_OK;
}

void COrvekQmDevice::FinalRelease() {
    DebugTrace("### COrvekQmDevice::FinalRelease[%d] : start\n", static_cast<int>(m_listSlot));
    // The thread waits on the close event and posts to the window, so it has to end before either
    // of them goes.
    StopThread();
    ClosePort();
    m_window.Destroy();
    // Kept for the closing trace alone, which prints the value after the handle has been closed.
    HANDLE closeEvent = m_hEventCloseEvent;
    if (m_hEventCloseEvent) CloseHandle(m_hEventCloseEvent);
    m_hEventCloseEvent = nullptr;
    ResetOverlapEvent(m_listSlot, 0);
    DebugTrace("### COrvekQmDevice::FinalRelease[%d] : end, m_hEventCloseEvent=0x%x\n", static_cast<int>(m_listSlot),
               HandleBits(closeEvent));
}

// --- Logging -----------------------------------------------------------------

void COrvekQmDevice::WriteLog(const char* function, const char* text, LONG level) {
    WriteDeviceLog(m_engine.UsbInstance(), function, text, level);
}

void COrvekQmDevice::Log(const char* function, LONG level, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Longer texts are cut to 1023 characters, always with a terminating null.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    WriteLog(function, text, level);
}

// --- Status events -----------------------------------------------------------

void COrvekQmDevice::Fire(const std::string& line) {
    // The event handlers only borrow the string; it is freed as soon as they return.
    BSTR text = Wide(line);
    Fire_OnStatusChanged(text);
    SysFreeString(text);
}

void COrvekQmDevice::FireStatusLine(const std::string& line) { Fire(line); }

void COrvekQmDevice::PostStatusLine(std::string line) {
    std::lock_guard lock(m_postedMutex);
    LPARAM token = m_nextPosted++;
    // The line is stored before the post, so the window's thread finds it however soon the message
    // arrives. If the post fails, the line is removed again, since no message would ever collect
    // it.
    m_postedLines.emplace(token, std::move(line));
    if (!m_window.Post(WM_USER_FIRE_STATUS, 2, token)) m_postedLines.erase(token);
}

// lParam is a token for a line queued by PostStatusLine, never a pointer: a
// message from anyone else finds no line and fires nothing.
void COrvekQmDevice::OnChangeFire2(WPARAM wParam, LPARAM lParam) {
    DebugTrace("### COrvekQmDevice::OnChangeFire2, wParam=%d\n", static_cast<int>(wParam));
    if (wParam != 2) return;
    std::string line;
    {
        // The line is taken out under the lock but fired after the lock is released, so a client's
        // handler that leads back to PostStatusLine does not meet a held mutex. Removing it also
        // means that a token fires once.
        std::lock_guard lock(m_postedMutex);
        auto it = m_postedLines.find(lParam);
        if (it == m_postedLines.end()) return;
        line = std::move(it->second);
        m_postedLines.erase(it);
    }
    Fire(line);
}

// Runs on the thread that owns the window, so events caused by the status thread reach the client
// there. TRUE tells the window that the message was handled.
BOOL COrvekQmDevice::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_USER_STATUS_CHANGED:
            // A change posted before the port closed has nothing left to report.
            if (m_portOpen) ReportStatus();
            return TRUE;
        case WM_USER_DEVICE_CONNECT:
            Fire("DEVICE STATUS CHANGED : CONNECT");
            return TRUE;
        // The event is fired before the port is closed. m_goneReported is set by the status thread
        // when it finds the device gone, so a disconnect message that arrives without it fires the
        // event and leaves the port open.
        case WM_USER_DEVICE_DISCONNECT:
            Fire("DEVICE STATUS CHANGED : DISCONNECT");
            // The device went away under an open port: close it, so that a
            // later connect opens the device afresh.
            if (m_goneReported) ClosePort();
            return TRUE;
        case WM_USER_FIRE_STATUS:
            OnChangeFire2(wParam, lParam);
            return TRUE;
        default:
            return FALSE;
    }
}

void COrvekQmDevice::ReportStatus() {
    BYTE block[qm::status::kBlockBytes] = {};
    // The message carries no data: the block is read when the message is handled, so after several
    // quick changes this may already be a newer block than the one that caused the post.
    if (!ReadStatusBlock(Slot(), block, sizeof block)) return;
    const qm::simulator::SimulatorState& lamps = qm::simulator::Simulator();
    // The lamp settings come from the shared simulator state, whichever slot this object has, and
    // are put into the local copy of the block before it is decoded.
    qm::status::ApplyLampSettings(block, m_engine.ControllerType(), m_engine.FirmwareVersion(), lamps.epiLamp,
                                  lamps.diaLamp);
    for (const std::string& line : m_decoder.Decode(block)) Fire(line);
}

// The status thread writes the dump of each changed block, after posting
// the change: the client's window thread is not held by a file write.
void COrvekQmDevice::WriteStatusDump(const BYTE* raw) {
    const std::string name = StatusDumpFileName();
    // An empty name means that no dump is wanted.
    if (name.empty()) return;
    // A diagnostic snapshot that the next change rewrites: no sync to disk.
    if (auto dump = qm::HostPath(name))
        qm::WriteFileAtomically(*dump, qm::status::StatusDumpText(raw), qm::WriteDurability::Unsynced);
}

// --- Status thread -----------------------------------------------------------

DWORD WINAPI COrvekQmDevice::ThreadStart(LPVOID self) { return static_cast<COrvekQmDevice*>(self)->ThreadFunc(); }

// m_threadFlag carries the thread's state: -1 until the first wait has ended, 0 while polling, 1
// to leave the loop, and -1 again at the end. OpenPort watches it leave -1 to know that the thread
// has started. m_hThrd is not cleared here; StopThread does that.
DWORD COrvekQmDevice::ThreadFunc() {
    const LONG slot = Slot();
    DebugTrace("### COrvekQmDevice::ThreadFunc[%d] : start\n", static_cast<int>(slot));
    SetRunThread(slot, 1);
    DebugTrace("### COrvekQmDevice::ThreadFunc[%d] : g_bRunThread is TRUE\n", static_cast<int>(slot));
    qm::clock::UseFineTimerSlack();  // the polls keep their rhythm
    // Polls keep a fixed rhythm: the pause is counted from the last poll's
    // start, so the time a poll takes does not stretch the period. A poll
    // that overran a whole period is followed at once, with no burst to
    // catch up.
    ULONGLONG due = GetTickCount64();
    while (m_threadFlag != 1) {
        // Suppose due is 1030 and the poll ends at 1042: due becomes 1060 and the wait is 18 ms.
        // If the poll ends at 1095 instead, due moves up to 1095, the wait is 0 and the next
        // period counts from there.
        due += kStatusWait;
        const ULONGLONG now = GetTickCount64();
        if (due < now) due = now;
        DWORD waited = WaitForSingleObject(m_hEventCloseEvent, static_cast<DWORD>(due - now));
        LONG starting = -1;
        // Only -1 is replaced, so a stop request already stored as 1 is not overwritten.
        m_threadFlag.compare_exchange_strong(starting, 0);
        // A failed wait ends the thread just as the close event does; going on would make the loop
        // spin without a pause.
        if (waited != WAIT_TIMEOUT) {
            m_threadFlag = 1;
            DebugTrace("### COrvekQmDevice::ThreadFunc[%d] : Close event. flg=%d\n", static_cast<int>(slot), 1);
            break;
        }
        BYTE block[qm::status::kBlockBytes] = {};
        int polled = StatusFromDeviceEx(slot, block);
        if (polled == STATUS_POLL_CHANGED) {
            m_window.Post(WM_USER_STATUS_CHANGED, 0, 0);
            WriteStatusDump(block);
        } else if (polled == STATUS_POLL_UNCHANGED) {
            // Nearly every poll: the counter is read only for a trace somebody reads.
            if (qm::debugout::IsListened())
                DebugTrace("### COrvekQmDevice::ThreadFunc[%d] : status size zero.(%lf)\n", static_cast<int>(slot),
                           GetSeconds());
        } else {
            // Testing m_goneReported first spares the device a further query at each failed poll
            // once its loss is known, and the exchange lets a single post through. m_stopping
            // keeps out the failures that StopThread causes itself by closing the handles.
            if (!m_stopping && !m_goneReported && HasGone(polled) && !m_goneReported.exchange(true))
                m_window.Post(WM_USER_DEVICE_DISCONNECT, 0, 0);
            // A failed poll ends the loop only when the driver is marked closed. Otherwise polling
            // goes on, so a device that stopped answering for a while is picked up again.
            if (m_lOpenDriver == 0) m_threadFlag = 1;
            DebugTrace("### COrvekQmDevice::ThreadFunc[%d] : StatusFromDeviceEx error. flg=%d\n",
                       static_cast<int>(slot), static_cast<int>(m_threadFlag.load()));
        }
    }
    SetRunThread(slot, 0);
    m_threadFlag = -1;
    DebugTrace("### COrvekQmDevice::ThreadFunc[%d] : end\n", static_cast<int>(slot));
    return 0;
}

// A closed handle says the device has gone; any other failed poll is
// confirmed by asking the device for its information. A device that timed
// out hangs but is still there: it may answer again.
bool COrvekQmDevice::HasGone(int polled) {
    if (polled == STATUS_POLL_GONE) return true;
    if (polled != STATUS_POLL_ERROR) return false;
    BYTE info[kDeviceInfoBytes] = {};
    HANDLE port = m_engine.PortHandle();
    // The order matters: GetLastError is reached only after ReadDeviceInfo has failed, so the code
    // it returns belongs to that call.
    return IsHandle(port) && !ReadDeviceInfo(port, info, sizeof info) && GetLastError() != ERROR_SEM_TIMEOUT;
}

// Stops the status thread and waits for it: its pending read is cut by
// closing the slot's handles, and nothing it uses may go before it ends.
bool COrvekQmDevice::StopThread() {
    // Must not be called from the status thread, which would then wait for itself forever. Without
    // a thread it returns true and leaves the handles open, so callers close those themselves. The
    // result is false when the device handles or the thread handle could not be closed.
    HANDLE thread = m_hThrd.load();
    if (!thread) return true;
    // The handles are closed under the thread: its failed read is no unplug.
    m_stopping = true;
    // Signalled before the handles are closed, so that the thread finds the event set when it
    // returns from its cut read.
    if (m_hEventCloseEvent) SetEvent(m_hEventCloseEvent);
    bool closed = CloseDeviceHandles(Slot()) != FALSE;
    WaitForSingleObject(thread, INFINITE);
    if (!CloseHandle(thread)) closed = false;
    m_hThrd = nullptr;
    m_threadId = 0;
    return closed;
}

// --- Port ----------------------------------------------------------------------

BOOL COrvekQmDevice::IsPortOpen() { return IsHandle(m_engine.PortHandle()); }

// Tells whether a thread handle is held. A thread that has left its loop by itself still counts
// until StopThread collects it.
BOOL COrvekQmDevice::IsThreadRunning() { return m_hThrd.load() != nullptr; }

// With startThread 0 the port is opened for commands alone, and a later call with 1 adds the
// status thread. The result is 1 when the cached parameters were refreshed and 0 when that failed.
int COrvekQmDevice::OpenPort(int startThread) {
    std::lock_guard lock(m_portMutex);
    DebugTrace("### COrvekQmDevice::OpenPort[%d] : start\n", static_cast<int>(Slot()));
    SelectInterfaceGuid(m_classSelector);
    HANDLE port = m_engine.PortHandle();
    HANDLE status = nullptr;
    const LONG instance = m_engine.UsbInstance();
    if (Slot() != 0 && instance >= 0) {
        // A reopen first stops the old thread and closes the old handles, so that no poll is still
        // using them when the new ones are registered.
        StopThread();
        CloseDeviceHandles(Slot());
        port = OpenDeviceHandle(instance, &status);
        if (!port) port = CDeviceCommandEngine::INVALID_PORT;
        m_engine.SetPortHandle(port);
    }
    // When the device cannot be opened, the engine is moved to slot 0, the simulator's, while
    // m_listSlot keeps the number given by SetDeviceIndex.
    if (Slot() != 0 && !IsHandle(port)) m_engine.SetSlot(0);
    if (Slot() != 0) {
        // Without a separate status handle, the port handle serves for both commands and status.
        RegisterDeviceHandles(Slot(), port, IsHandle(status) ? status : port);
        m_lOpenDriver = 1;
        DebugTrace("### COrvekQmDevice::OpenPort[%d] : m_lOpenDriver=%d\n", static_cast<int>(Slot()), 1);
        // A type that is already known is kept. The new handle is in the engine by now, so
        // get_IsAvailable asks through it instead of opening a temporary one.
        if (m_engine.ControllerType() == ControllerUnknown && instance >= 0) {
            int productId = GetProductId(instance);
            LONG available = 0;
            if (productId != 0 && SUCCEEDED(get_IsAvailable(&available)) && available == 1)
                SetTypeFromProductId(productId);
        }
        if (startThread && !m_hThrd.load()) {
            // A close event left set by a close without a thread would stop
            // the new thread at once.
            ResetEvent(m_hEventCloseEvent);
            m_goneReported = false;
            m_stopping = false;
            m_threadFlag = -1;
            DWORD id = 0;
            HANDLE thread = CreateThread(nullptr, 0, &COrvekQmDevice::ThreadStart, this, 0, &id);
            m_hThrd = thread;
            m_threadId = id;
            // Waits about 50 ms at least for the thread's first period of 30 ms to pass. Running
            // out of polls is not an error; the thread may simply start later.
            for (int i = 0; thread && i < kStartPolls && m_threadFlag == -1; ++i) Sleep(1);
        }
    }
    DebugTrace("### COrvekQmDevice::OpenPort[%d] : end, m_hPort=0x%X, m_hThrd=0x%X\n", static_cast<int>(Slot()),
               HandleBits(m_engine.PortHandle()), HandleBits(m_hThrd.load()));
    // Set before UpdateCachedParam, so that an EnsurePortOpen call made during the refresh finds
    // the port open and does not enter OpenPort again. It stays set even if the refresh fails.
    m_portOpen = 1;
    Log("OpenPort", 0, "Index=%d, Port=0x%X, Thread=0x%X, QmDeviceType=%d", static_cast<int>(Slot()),
        HandleBits(m_engine.PortHandle()), HandleBits(m_hThrd.load()), static_cast<int>(m_engine.ControllerType()));
    if (!UpdateCachedParam()) return 0;
    DebugTrace("### COrvekQmDevice::OpenPort[%d] : UpdateCachedParam OK!\n", static_cast<int>(Slot()));
    return 1;
}

HRESULT COrvekQmDevice::ClosePort() {
    std::lock_guard lock(m_portMutex);
    bool closed = true;
    if (m_hEventCloseEvent) {
        DebugTrace("### COrvekQmDevice::ClosePort, SetEvent::m_hEventCloseEvent=0x%x\n",
                   HandleBits(m_hEventCloseEvent));
        SetEvent(m_hEventCloseEvent);
    }
    if (IsPortOpen() || m_hThrd.load()) {
        DebugTrace("### COrvekQmDevice::ClosePort[%d] : start, m_hPort=0x%X\n", static_cast<int>(Slot()),
                   HandleBits(m_engine.PortHandle()));
        if (!StopThread()) closed = false;
        // Needed besides StopThread, which closes no handles when the port was opened without a
        // thread.
        if (!CloseDeviceHandles(Slot())) closed = false;
        m_engine.SetPortHandle(CDeviceCommandEngine::INVALID_PORT);
        DebugTrace("### COrvekQmDevice::ClosePort[%d] : end,bSuccess=%d\n", static_cast<int>(Slot()), closed ? 1 : 0);
    }
    // From here on the state is reset even if no port was open or a close failed; a failure shows
    // only in the result.
    RegisterDeviceHandles(Slot(), INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE);
    m_portOpen = 0;
    m_engine._ResetWait();
    m_engine.put_Overlapped(0);
    m_connections = 0;
    m_engine.SetLastResponse("");
    // The next open starts with a full report instead of the differences from the block seen
    // before the close.
    m_decoder.RequestFullReport();
    SetControllerType(ControllerUnknown, false);
    m_engine.ClearAllCachedReplies();
    if (Slot() != 0 && !IsPortOpen()) {
        if (m_lOpenDriver) DebugTrace("### COrvekQmDevice::ClosePort[%d] : m_lOpenDriver=%d\n", static_cast<int>(Slot()), 1);
        m_lOpenDriver = 0;
    }
    return closed ? S_OK : ReportError(kPortCloseFailed, "Unable to close the device port.");
}

bool COrvekQmDevice::EnsurePortOpen() {
    // The result of OpenPort is ignored, because m_portOpen alone decides whether commands may go
    // ahead.
    if (!m_portOpen) OpenPort(0);
    return m_portOpen != 0;
}

bool COrvekQmDevice::AnswerLocally(const std::string& text, std::string& answer) {
    return m_dataFiles.AnswerLocally(text, answer);
}

BOOL COrvekQmDevice::UpdateCachedParam() {
    // The simulator's type comes from its settings.
    EnumController type = ControllerUnknown;
    // Called for its side effect: in slot 0 it copies the simulator's type into the engine before
    // the tables are refreshed.
    get__QmDeviceType(&type);
    return SUCCEEDED(m_dataFiles.UpdateCachedParam());
}

HRESULT COrvekQmDevice::CreateCachedParam(int table, const std::string& userFile, const std::string* sharedFile) {
    return m_dataFiles.CreateCachedParam(table, userFile, sharedFile);
}

HRESULT COrvekQmDevice::_GetStringData(BSTR strCommand, BSTR* pVal) { return m_engine._GetStringData(strCommand, pVal); }

// --- IPort ---------------------------------------------------------------------

HRESULT COrvekQmDevice::Connect() {
    DebugTrace("### COrvekQmDevice::Connect : start\n");
    ++m_connections;
    HRESULT hr = put_Connected(1);
    DebugTrace("### COrvekQmDevice::Connect : end\n");
    return hr;
}

HRESULT COrvekQmDevice::Disconnect() {
    DebugTrace("### COrvekQmDevice::Disconnect : start\n");
    LONG count = m_connections.load();
    // Lowers the count without letting it fall below zero, even with several threads; a failed
    // exchange reloads count. put_Connected(0) then closes the port whatever count is left, and
    // ClosePort sets the count to 0.
    while (count > 0 && !m_connections.compare_exchange_weak(count, count - 1)) {
    }
    HRESULT hr = put_Connected(0);
    DebugTrace("### COrvekQmDevice::Disconnect : end\n");
    return hr;
}

HRESULT COrvekQmDevice::get_Connected(LONG* pVal) {
    if (!pVal) return ReportError(E_POINTER);
    *pVal = m_connections != 0 ? 1 : 0;
    return S_OK;
}

HRESULT COrvekQmDevice::put_Connected(LONG newVal) {
    DebugTrace("### COrvekQmDevice::put_Connected : start, bValue=%d\n", static_cast<int>(newVal));
    Log("put_Connected", 0, "Index=%d, bValue=%d", static_cast<int>(Slot()), newVal != 0 ? 1 : 0);
    if (newVal == 0) return ClosePort();
    // A port that is open with its thread is left as it is. One opened by EnsurePortOpen has no
    // thread, so it goes through OpenPort(1) to get one.
    if ((IsPortOpen() && IsThreadRunning()) || OpenPort(1)) return S_OK;
    return ReportError(ORVEKQM_ERROR_NOTCONNECTED);
}

HRESULT COrvekQmDevice::get_LastResponse(BSTR* pVal) { return m_engine.get_LastResponse(pVal); }

HRESULT COrvekQmDevice::get_Address(BSTR* pVal) {
    if (!pVal) return ReportError(E_POINTER);
    *pVal = nullptr;
    if (Slot() != 0) {
        LONG available = 0;
        get_IsAvailable(&available);
        // An unavailable device is not a failure here: the client gets the text "Not Connected."
        // with S_OK.
        if (available != 1) {
            m_engine.SetStatusText("Not Connected.");
            *pVal = Wide("Not Connected.");
            Log("get_Address", 0, "Index=%d, bAvailable=%d", static_cast<int>(Slot()), static_cast<int>(available));
            return S_OK;
        }
    }
    EnumController type = ControllerUnknown;
    HRESULT hr = get__QmDeviceType(&type);
    if (FAILED(hr)) return hr;
    const bool simulated = Slot() == 0;
    const char* fixed = nullptr;
    switch (type) {
        case AF_Controller: fixed = simulated ? "DA-DA(Sim)" : "DA-DA"; break;
        case QM860PH_Controller: fixed = simulated ? "QM860PH(Sim)" : "QM860PH"; break;
        case QMHRBSN_Controller: fixed = simulated ? "QM-HRBS-N(Sim)" : "QM-HRBS-N"; break;
        case QMOTYK_Controller: fixed = simulated ? "QM-OTYK(Sim)" : "QM-OTYK"; break;
        default: break;
    }
    if (fixed) {
        *pVal = Wide(fixed);
        return S_OK;
    }
    // Types 1 to 3 go into the command as their own number and any other as 0, so type 2 asks
    // "rNMR2".
    const int unit = type >= 1 && type <= 3 ? type : 0;
    const char* prefill = type == QM_Controller        ? "0:QM720KR(Sim)"
                          : type == X_Controller       ? "0:QM-XEPO(Sim)"
                          : type == QM720WKR_Controller ? "0:QM720WKR(Sim)"
                                                        : "0:QM Simulation";
    BSTR command = Wide("rNMR" + std::to_string(unit));
    // The prefilled text has the same shape as an answer, one character and a colon, so the cut
    // below suits both: "0:QM720KR(Sim)" gives "QM720KR(Sim)".
    BSTR answer = Wide(prefill);
    hr = GetStringData(nullptr, command, &answer);
    SysFreeString(command);
    if (SUCCEEDED(hr)) {
        std::string text = Narrow(answer);
        // An answer with nothing after its two-character prefix leaves *pVal null, although the
        // call still succeeds.
        if (text.size() > 2) *pVal = Wide(text.substr(2));
    }
    SysFreeString(answer);
    return hr;
}

// --- IDevice -------------------------------------------------------------------

HRESULT COrvekQmDevice::GetStringData(BSTR LockCookie, BSTR strCommand, BSTR* pVal) {
    return m_engine.GetStringData(LockCookie, strCommand, pVal);
}
HRESULT COrvekQmDevice::GetStatusData(BSTR LockCookie, BSTR strCommand, EnumStatus* pVal) {
    return m_engine.GetStatusData(LockCookie, strCommand, pVal);
}
HRESULT COrvekQmDevice::GetLongData(BSTR LockCookie, BSTR strCommand, LONG* pVal) {
    return m_engine.GetLongData(LockCookie, strCommand, pVal);
}
HRESULT COrvekQmDevice::SendStringData(BSTR LockCookie, BSTR strCommand, BSTR strArgument) {
    return m_engine.SendStringData(LockCookie, strCommand, strArgument);
}
HRESULT COrvekQmDevice::SendStatusData(BSTR LockCookie, BSTR strCommand, EnumStatus statusArgument) {
    return m_engine.SendStatusData(LockCookie, strCommand, statusArgument);
}
HRESULT COrvekQmDevice::SendLongData(BSTR LockCookie, BSTR strCommand, LONG lArgument) {
    return m_engine.SendLongData(LockCookie, strCommand, lArgument);
}

// --- IOrvekQmDevice ------------------------------------------------------------

HRESULT COrvekQmDevice::get_Overlapped(LONG* pVal) { return m_engine.get_Overlapped(pVal); }
HRESULT COrvekQmDevice::put_Overlapped(LONG newVal) { return m_engine.put_Overlapped(newVal); }
HRESULT COrvekQmDevice::WaitForDevice(LONG lMaxTimeouts, LONG* pVal) {
    return m_engine.WaitForDevice(lMaxTimeouts, pVal);
}
HRESULT COrvekQmDevice::_ResetWait() { return m_engine._ResetWait(); }

HRESULT COrvekQmDevice::get_IsAvailable(LONG* pVal) {
    if (!pVal) return ReportError(E_POINTER);
    const int slot = static_cast<int>(Slot());
    if (slot == 0) {
        *pVal = 1;
        Log("get_IsAvailable", 1, "Index=%d, IsSimulation=%d", slot, 1);
        return S_OK;
    }
    SelectInterfaceGuid(m_classSelector);
    HANDLE handle = m_engine.PortHandle();
    HANDLE temporary = nullptr;
    // An open port is queried through its own handle. Otherwise a temporary one is opened for this
    // call, and only that one is closed at the end.
    if (!IsHandle(handle)) {
        temporary = OpenDeviceHandle(m_engine.UsbInstance(), nullptr);
        handle = temporary ? temporary : CDeviceCommandEngine::INVALID_PORT;
    }
    *pVal = 0;
    // A device that cannot be opened is reported as 0 with S_OK; callers must look at the value as
    // well as the result.
    if (!IsHandle(handle)) {
        Log("get_IsAvailable", 0, "Index=%d, hPort=0x%X", slot, HandleBits(handle));
        return S_OK;
    }
    BYTE info[kDeviceInfoBytes] = {};
    if (ReadDeviceInfo(handle, info, sizeof info)) {
        // Only the low four bits count: a first byte of 0x21 means available, while 0x22 does not.
        const int nibble = info[0] & 0x0F;
        *pVal = nibble == 1 ? 1 : 0;
        Log("get_IsAvailable", 0, "Index=%d, hPort=0x%X, Available=%d", slot, HandleBits(handle), nibble);
    } else {
        Log("get_IsAvailable", 0, "Index=%d, hPort=0x%X, ReceivePNPDataFromDevice error", slot, HandleBits(handle));
    }
    if (temporary) CloseHandle(temporary);
    return S_OK;
}

HRESULT COrvekQmDevice::get_IsSimulation(LONG* pVal) {
    if (!pVal) return ReportError(E_POINTER);
    *pVal = Slot() == 0 ? 1 : 0;
    return S_OK;
}

HRESULT COrvekQmDevice::_ReadStatusValue(LONG offset, LONG* pVal) {
    if (!pVal) return ReportError(E_POINTER);
    // The simulator has no status block, so it answers 0 for any offset, without a range check.
    if (Slot() == 0) {
        *pVal = 0;
        return S_OK;
    }
    HRESULT hr = S_OK;
    BYTE block[qm::status::kBlockBytes] = {};
    if (ReadStatusBlock(Slot(), block, sizeof block)) {
        // Negative offsets are outside the block as well.
        if (offset < 0 || offset >= qm::status::kBlockBytes)
            hr = ORVEKQM_ERROR_INVALIDARG;
        else
            *pVal = block[offset];
    }
    if (offset == qm::engine::kAfStatusByte)
        Log("_ReadStatusValue", 0, "AF STATUS[%d] = %d", static_cast<int>(offset), static_cast<int>(*pVal));
    return ReportError(hr);
}

HRESULT COrvekQmDevice::ReadStatusValue(LONG position, LONG* value) { return _ReadStatusValue(position, value); }

void COrvekQmDevice::GetLastStatusBlock(BYTE block[qm::engine::kStatusBlockBytes]) { m_decoder.GetLastBlock(block); }

// Works in two reads: the first finds which objective code entry the nosepiece position holds, the
// second fetches that entry and takes magnification and aperture from it. A failed or short answer
// leaves 0 in *pVal with S_OK.
HRESULT COrvekQmDevice::_CalcNaCrossMag(LONG nNosepiece, double* pVal) {
    if (!pVal) return ReportError(E_POINTER);
    *pVal = 0.0;
    auto read = [&](const std::string& command, const std::string& prefill, std::string& answer) {
        BSTR c = Wide(command);
        BSTR value = Wide(prefill);
        HRESULT hr = GetStringData(nullptr, c, &value);
        answer = Narrow(value);
        SysFreeString(c);
        SysFreeString(value);
        return SUCCEEDED(hr);
    };
    char text[32];
    std::snprintf(text, sizeof text, "%d:%03d", static_cast<int>(nNosepiece), 6);
    std::string answer;
    long code = 0;
    // Expects one digit and a colon before the entry number: "0:006" gives "006", so code 6. A
    // short answer leaves code 0.
    if (read("rOIR" + std::to_string(nNosepiece), text, answer) && answer.size() > 4)
        code = std::strtol(answer.substr(2, 3).c_str(), nullptr, 10);
    char command[32];
    std::snprintf(command, sizeof command, "rOMR%03ld", code);
    std::snprintf(text, sizeof text, "%03ld:911F41862BC-0", code);
    double magnification = 0.0;
    double aperture = 0.0;
    if (read(command, text, answer) && answer.size() > 16) {
        // The entry's own prefix takes four characters, so the magnification digits start at 6 and
        // the aperture digits at 12. In "006:911F41862BC-0" they are "1F4" and "2BC", giving 50.0
        // and 0.7.
        magnification = HexAt(answer, 6, 3) / 10.0;
        aperture = HexAt(answer, 12, 3) / 1000.0;
    }
    // Testing both values avoids a division by zero. With 50.0 and 0.7 the result is 210 / 77.5,
    // about 2.71.
    if (magnification != 0.0 && aperture != 0.0) *pVal = aperture * 200.0 * 1.5 / (magnification * 1.55);
    return S_OK;
}

HRESULT COrvekQmDevice::get_DeviceIndex(LONG* pVal) {
    if (!pVal) return ReportError(E_POINTER);
    *pVal = m_deviceIndex;
    return S_OK;
}

HRESULT COrvekQmDevice::get_Index(LONG* pVal) {
    if (!pVal) return ReportError(E_POINTER);
    *pVal = Slot();
    return S_OK;
}

HRESULT COrvekQmDevice::get_QmDeviceType(VARIANT* pVal) {
    if (!pVal) return ReportError(E_POINTER);
    VariantInit(pVal);
    IQelParameter* parameter = m_qmDeviceType.Interface();
    // The VARIANT carries its own reference, which the client releases by clearing it.
    parameter->AddRef();
    pVal->vt = VT_DISPATCH;
    pVal->pdispVal = parameter;
    return S_OK;
}

// Keeps the engine's type and the parameter's cached value in step, so the type should be changed
// through here. Internal changes pass fire as false and raise no change event; the two property
// puts pass true.
void COrvekQmDevice::SetControllerType(LONG type, bool fire) {
    m_engine.SetControllerType(type);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = type;
    m_qmDeviceType.SetCachedValue(value);
    if (fire) m_qmDeviceType.Fire_ValueChanged();
}

HRESULT COrvekQmDevice::get__QmDeviceType(EnumController* pVal) {
    if (!pVal) return ReportError(E_POINTER);
    // The simulator's type is copied at each read, so a change in its settings shows without
    // reopening the port.
    if (Slot() == 0) SetControllerType(qm::simulator::Simulator().controllerType, false);
    *pVal = static_cast<EnumController>(m_engine.ControllerType());
    return S_OK;
}

HRESULT COrvekQmDevice::put__QmDeviceType(EnumController newVal) {
    SetControllerType(newVal, true);
    return S_OK;
}

HRESULT COrvekQmDevice::put_QmDeviceType(VARIANT value) {
    VARIANT number;
    VariantInit(&number);
    // The conversion lets a client pass other numeric types or a string such as "3". The result is
    // a plain VT_I4, which needs no clearing.
    HRESULT hr = VariantChangeType(&number, &value, 0, VT_I4);
    if (FAILED(hr)) return hr;
    // Only the types the enumeration names.
    for (const QelEnumItem* item = kEnumControllerItems; item->Text; ++item)
        if (item->Value == number.lVal) {
            SetControllerType(number.lVal, true);
            return S_OK;
        }
    return E_INVALIDARG;
}

// --- Identity for the device list ------------------------------------------------

void COrvekQmDevice::SetUsbInstance(LONG instance, LONG classSelector) {
    if (Slot() == 0) return;
    m_engine.SetUsbInstance(instance);
    // Any selector other than 1 counts as 0.
    m_classSelector = classSelector == 1 ? 1 : 0;
    SelectInterfaceGuid(m_classSelector);
    HANDLE handle = m_engine.PortHandle();
    HANDLE temporary = nullptr;
    if (!IsHandle(handle)) handle = temporary = OpenDeviceHandle(instance, nullptr);
    LONG value = -1;
    // Set back to -1 on failure, in case the read wrote something before it failed; -1 stands for
    // an unknown device index.
    if (!IsHandle(handle) || !ReadDeviceValue(handle, &value)) value = -1;
    m_deviceIndex = value;
    if (temporary) CloseHandle(temporary);
    // The old type may not fit the new instance. Unknown makes the next OpenPort work it out from
    // the product id.
    SetControllerType(ControllerUnknown, false);
}

// The ids have a gap: 0x7804 to 0x7807 give ControllerUnknown, like any other id not listed.
LONG COrvekQmDevice::ControllerTypeOfProductId(int productId) {
    switch (productId) {
        case 0x7801: return QM_Controller;
        case 0x7802: return X_Controller;
        case 0x7803: return AF_Controller;
        case 0x7808: return QM720WKR_Controller;
        case 0x7809: return QM860PH_Controller;
        case 0x780A: return QMHRBSN_Controller;
        case 0x780B: return QMOTYK_Controller;
        default: return ControllerUnknown;
    }
}

void COrvekQmDevice::SetTypeFromProductId(int productId) {
    SetControllerType(ControllerTypeOfProductId(productId), false);
}

void COrvekQmDevice::SetDevicePath(const std::string& path) {
    std::lock_guard lock(m_textMutex);
    m_devicePath = path;
}

// Returns a copy, because a reference could be read after the lock has gone while SetDevicePath
// changes the text.
std::string COrvekQmDevice::DevicePath() const {
    std::lock_guard lock(m_textMutex);
    return m_devicePath;
}
