/*
 * Holds the link to one USB device and runs the threads that serve it. An arrival message is
 * posted at start-up, or by the watcher once something is plugged in; FindDevice picks the device
 * by product id, and OpenFoundDevice opens the status handle and starts the poller and the
 * receiver. Status blocks go from the poller to OnStatusChanged, replies from the receiver to the
 * callback SendWithReply stored. InitDevice makes the events those threads wait on, so it comes
 * before any opening, and CloseDevice must come before a second InitDevice, which overwrites
 * handles without closing them.
 */
#include "afconsole/core/DuvAVODlg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "afconsole/core/UsbLink.h"
#include "afconsole/pages/WorkerJoin.h"
#include "platform/base/Clock.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/usb/DriverControlCodes.h"

namespace {

constexpr DWORD kWatchPollMs = 100;
// The pause between reads when the driver version could not be read and the status is polled.
constexpr DWORD kStatusPollMs = 200;
// A failed status read that does not mean the device is gone is tried again
// after this pause, not at once.
constexpr DWORD kStatusRetryMs = 100;
// The longest WaitReply blocks, in milliseconds; after that its caller gets WAIT_TIMEOUT.
constexpr DWORD kReplyWaitMs = 5000;
constexpr DWORD kReceiveBufferSize = 64;

// The last block polling mode reported.
std::array<BYTE, QM_STATUS_BLOCK_SIZE> g_LastStatusBlock{};

// Errors of a status read that mean the device is gone, and the one that
// means its handle was closed.
bool DeviceGone(DWORD error) { return (error >= 1 && error <= 6) || error == ERROR_CRC; }
bool HandleClosed(DWORD error) { return error == ERROR_OPERATION_ABORTED; }

// Allocated by the starter and freed by the thread, which takes it into a unique_ptr; the starter
// deletes it itself only when no thread came up. The other two contexts work the same way.
struct WatchContext {
    CDuvAVODlg* dialog;
    HWND window;
    std::vector<std::string> baseline;
};

// The handles are copies, because CloseDevice overwrites the dialog's members while the poller may
// still be running.
struct StatusContext {
    CDuvAVODlg* dialog;
    HWND window;
    HANDLE device;
    HANDLE status;
    HANDLE stop;
    LONG productId;
};

struct ReceiveContext {
    CDuvAVODlg* dialog;
    HANDLE device;
    HANDLE go;
    HANDLE quit;
    HANDLE done;
};

// Leaves INVALID_HANDLE_VALUE behind, so that closing the same member twice does no harm.
void CloseIfOpen(HANDLE& handle) {
    if (!qm::console::IsNoHandle(handle)) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

}  // namespace

CDuvAVODlg::CDuvAVODlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CDuvAVODlg::~CDuvAVODlg() { CloseDevice(); }

// The arrival is posted, not sent: a derived OnInitDialog calls this one first and creates its
// pages afterwards, and the message must find them ready.
BOOL CDuvAVODlg::OnInitDialog() {
    CDialog::OnInitDialog();
    InitDevice();
    PostMessage(WM_USER_DEVICE_ARRIVAL, 0, 0);
    return TRUE;
}

void CDuvAVODlg::OnCancel() {
    CloseDevice();
    EndDialog(IDCANCEL);
}

// All four events are auto-reset and start unsignalled, so one SetEvent releases one wait.
// m_bPollRun is not touched here; OpenFoundDevice sets it just before the poller starts.
void CDuvAVODlg::InitDevice() {
    m_hDevice = m_hStatusDevice = INVALID_HANDLE_VALUE;
    m_hWatchThread = m_hPollThread = m_hReceiveThread = INVALID_HANDLE_VALUE;
    m_bWatchRun = FALSE;
    m_bReceiveRun = FALSE;
    m_hPollStopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hReceiveQuitEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hReceiveGoEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hReceiveDoneEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_strDeviceName.Empty();
    m_nProductId = 0;
    m_foundIndex = -1;
}

void CDuvAVODlg::CloseDevice() {
    // The flags first: a worker whose read fails because its handle goes
    // now sees it was stopped, and does not report the device gone.
    m_bPollRun = 0;
    m_bWatchRun = FALSE;
    const bool receiving = !qm::console::IsNoHandle(m_hReceiveThread);
    if (receiving) m_bReceiveRun = FALSE;

    // OpenFoundDevice may have put one handle into both members; forgetting one of them keeps it
    // from being closed twice.
    if (m_hStatusDevice == m_hDevice) m_hStatusDevice = INVALID_HANDLE_VALUE;
    CloseIfOpen(m_hDevice);
    CloseIfOpen(m_hStatusDevice);

    // Clearing the run flag gets the receiver out of its reading loop, and the quit event then
    // ends its outer wait.
    if (receiving) {
        SetEvent(m_hReceiveQuitEvent);
        JoinWorker(m_hReceiveThread);
    }
    // The watcher has no stop event: it sees its flag after at most one pause of 100 ms and the
    // listing of interfaces.
    JoinWorker(m_hWatchThread);
    if (!qm::console::IsNoHandle(m_hPollThread)) {
        SetEvent(m_hPollStopEvent);
        JoinWorker(m_hPollThread);
    }
    // The events go last, since the workers wait on copies of these same handles until they are
    // joined.
    for (HANDLE* event : {&m_hPollStopEvent, &m_hReceiveQuitEvent, &m_hReceiveGoEvent, &m_hReceiveDoneEvent})
        CloseIfOpen(*event);
}

void CDuvAVODlg::JoinWorker(HANDLE& thread) {
    if (qm::console::IsNoHandle(thread)) return;
    // The poller sets window texts, which waits for this thread.
    qm::console::JoinServingSends(thread);
    thread = INVALID_HANDLE_VALUE;
}

// CreateThread reports failure as null, while the members use INVALID_HANDLE_VALUE for "none"; the
// result is brought to that one form.
BOOL CDuvAVODlg::StartWorker(LPTHREAD_START_ROUTINE routine, void* context, HANDLE& thread) {
    thread = CreateThread(nullptr, 0, routine, context, 0, nullptr);
    if (thread == nullptr) thread = INVALID_HANDLE_VALUE;
    return !qm::console::IsNoHandle(thread);
}

BOOL CDuvAVODlg::OpenDevice() {
    // The maker's other products are no devices of this system.
    return FALSE;
}

// The first device that matches wins, and its handle stays open in m_hDevice; those of the others
// are closed again. An earlier m_hDevice is overwritten, so it must be closed beforehand.
BOOL CDuvAVODlg::FindDevice(WORD productId, LPCWSTR name) {
    const int count = qm::console::GetUsbDeviceCount();
    for (int index = 0; index < count; ++index) {
        HANDLE handle = qm::console::OpenUsbDevice(index, FALSE);
        if (handle == nullptr) continue;
        BYTE info[QM_DEVICE_INFO_SIZE] = {};
        // The product id is in bytes 4 and 5, low byte first: 0x03 and 0x78 give 0x7803.
        if (qm::console::ReceivePNPDataFromDevice(handle, info, sizeof info) && (info[4] | (info[5] << 8)) == productId) {
            m_hDevice = handle;
            m_strDeviceName = name;
            m_nProductId = productId;
            // OpenFoundDevice opens the same device again by this index.
            m_foundIndex = index;
            return TRUE;
        }
        CloseHandle(handle);
    }
    m_hDevice = INVALID_HANDLE_VALUE;
    return FALSE;
}

BOOL CDuvAVODlg::OpenFoundDevice() {
    m_hStatusDevice = qm::console::OpenUsbDevice(m_foundIndex, TRUE);
    if (m_hStatusDevice == nullptr) {
        // One overlapped handle serves both; without it there is no link.
        CloseIfOpen(m_hDevice);
        m_hDevice = qm::console::OpenUsbDevice(m_foundIndex, TRUE);
        if (m_hDevice == nullptr) {
            m_hDevice = m_hStatusDevice = INVALID_HANDLE_VALUE;
            m_strDeviceName.Empty();
            m_nProductId = 0;
            return FALSE;
        }
        m_hStatusDevice = m_hDevice;
    }
    if (qm::console::IsNoHandle(m_hPollThread)) {
        // Set before the thread exists, because StatusThread tests it before its first read and
        // would end at once.
        m_bPollRun = 1;
        auto* context = new StatusContext{this, m_hWnd, m_hDevice, m_hStatusDevice, m_hPollStopEvent, m_nProductId};
        if (!StartWorker(&CDuvAVODlg::StatusThread, context, m_hPollThread)) {
            delete context;
            // This also stops a poller already running and closes the events, so InitDevice has to
            // run before another attempt.
            CloseDevice();
            EndDialog(0);
            return FALSE;
        }
    }
    if (qm::console::IsNoHandle(m_hReceiveThread)) {
        auto* context =
            new ReceiveContext{this, m_hDevice, m_hReceiveGoEvent, m_hReceiveQuitEvent, m_hReceiveDoneEvent};
        if (!StartWorker(&CDuvAVODlg::ReceiveThread, context, m_hReceiveThread)) {
            delete context;
            CloseDevice();
            EndDialog(0);
            return FALSE;
        }
    }
    return TRUE;
}

// Starts over from nothing: old link closed, new events made. A device that is already there is
// announced at once and no watcher is started.
BOOL CDuvAVODlg::StartDeviceWatch() {
    CloseDevice();
    InitDevice();
    if (qm::console::GetUsbDeviceCount() >= 1) {
        PostMessage(WM_USER_DEVICE_ARRIVAL, 0, 0);
        return TRUE;
    }
    // With an empty baseline the first interface to appear counts as a change.
    return StartWatcher({});
}

BOOL CDuvAVODlg::StartWatcher(std::vector<std::string> baseline) {
    // The old watcher must be joined before the flag is set again; otherwise it would see TRUE and
    // keep running, and the join would not return.
    m_bWatchRun = FALSE;
    JoinWorker(m_hWatchThread);  // an earlier one
    m_bWatchRun = TRUE;
    auto* context = new WatchContext{this, m_hWnd, std::move(baseline)};
    if (!StartWorker(&CDuvAVODlg::WatchThread, context, m_hWatchThread)) {
        delete context;
        m_bWatchRun = FALSE;
        EndDialog(0);
        return FALSE;
    }
    return TRUE;
}

// Does nothing here. Overrides are called on the poller's thread, and the block is that thread's
// local buffer, so it has to be copied if it is needed after the call.
void CDuvAVODlg::OnStatusChanged(const BYTE*, DWORD) {}

// The bytes go out first, so FALSE does not prove that nothing was sent: it also comes back when
// the receiver is still busy or not running, or when there is no callback.
BOOL CDuvAVODlg::SendWithReply(const BYTE* bytes, DWORD length, DWORD* count, ReplyCallback callback,
                               LONG_PTR user) {
    if (!qm::console::BinSendToDevice(m_hDevice, bytes, length, count)) return FALSE;
    if (m_bReceiveRun || qm::console::IsNoHandle(m_hReceiveThread) || callback == nullptr) return FALSE;
    // Both values are stored before the go event, because the receiver reads them once it wakes.
    m_pReplyUser = user;
    m_pfnReplyCallback = callback;
    SetEvent(m_hReceiveGoEvent);
    return TRUE;
}

DWORD CDuvAVODlg::WaitReply() {
    m_bReceiveRun = FALSE;
    ResetEvent(m_hReceiveDoneEvent);
    return WaitForSingleObject(m_hReceiveDoneEvent, kReplyWaitMs);
}

// Announces one arrival and ends; StartWatcher must be called again for the next. With baseline
// {A}, unplugging A makes `seen` empty without a message, and plugging it in again differs from
// that and is posted.
DWORD CDuvAVODlg::WatchThread(LPVOID param) {
    std::unique_ptr<WatchContext> context(static_cast<WatchContext*>(param));
    std::vector<std::string> seen = std::move(context->baseline);
    // Both lists are sorted, so that the same interfaces listed in another order are no change.
    std::sort(seen.begin(), seen.end());
    while (context->dialog->m_bWatchRun) {
        std::vector<std::string> present = qm::console::PresentInterfaces();
        std::sort(present.begin(), present.end());
        // Only a change is news: a device the console does not take stays
        // present, and posting for it again would try it again for ever.
        // Each change is measured against what was seen last, so a device
        // that goes and comes back at the same place is news again.
        if (present != seen) {
            if (!present.empty()) {
                ::PostMessageW(context->window, WM_USER_DEVICE_ARRIVAL, 0, 0);
                break;
            }
            seen = std::move(present);
        }
        Sleep(kWatchPollMs);
    }
    return 0;
}

// Works in one of two ways. If the driver version can be read, it uses overlapped reads and passes
// on every whole block. Otherwise it asks every 200 ms and passes on a block only if it differs
// from the last one.
DWORD CDuvAVODlg::StatusThread(LPVOID param) {
    std::unique_ptr<StatusContext> context(static_cast<StatusContext*>(param));
    CDuvAVODlg* dialog = context->dialog;
    BYTE version[8] = {};
    const bool notified = qm::console::ReadDriverVersion(context->device, version, sizeof version) == 0;
    HANDLE event = nullptr;
    OVERLAPPED overlapped{};
    if (notified) {
        char name[32];
        // Product id 0x7803 gives "overlap_7803".
        std::snprintf(name, sizeof name, "overlap_%04X", static_cast<unsigned>(context->productId));
        event = CreateEventA(nullptr, FALSE, FALSE, name);
        overlapped.hEvent = event;
    }
    while (dialog->m_bPollRun) {
        BYTE block[QM_STATUS_BLOCK_SIZE] = {};
        DWORD count = 0;
        DWORD error = 0;
        if (notified) {
            // The same OVERLAPPED serves every read, so the result of the one before is cleared.
            overlapped.Internal = overlapped.InternalHigh = 0;
            error = qm::console::StatusFromDeviceOverlapped(context->status, block, sizeof block, &count, &overlapped);
        } else if (!DeviceIoControl(context->status, IOCTL_QM_READ_STATUS, nullptr, 0, block, sizeof block, &count,
                                    nullptr)) {
            error = GetLastError();
        }
        // Tested again after the read: one that failed because CloseDevice took the handle must
        // not be reported as a removal.
        if (!dialog->m_bPollRun) break;
        if (error == 0) {
            // A completion shorter than a block says there is no new one.
            const bool whole = count >= QM_STATUS_BLOCK_SIZE;
            if (notified && whole) {
                dialog->OnStatusChanged(block, count);
                // Skips the pause below, so the next block is requested at once.
                continue;
            }
            if (!notified && whole && std::memcmp(block, g_LastStatusBlock.data(), sizeof block) != 0) {
                std::memcpy(g_LastStatusBlock.data(), block, sizeof block);
                dialog->OnStatusChanged(block, count);
            }
        } else if (DeviceGone(error)) {
            ::PostMessageW(context->window, WM_USER_DEVICE_REMOVED, 0, 0);
            break;
        } else if (HandleClosed(error)) {
            break;
        }
        // Reached after short completions, errors worth another try and every polled read. The
        // stop event merely cuts the pause short; it is the run flag, cleared before it, that ends
        // the loop.
        WaitForSingleObject(context->stop, notified ? kStatusRetryMs : kStatusPollMs);
    }
    if (event) CloseHandle(event);
    return 0;
}

// Sleeps until SendWithReply signals go, then reads until the callback accepts a reply or the run
// flag is cleared.
DWORD CDuvAVODlg::ReceiveThread(LPVOID param) {
    std::unique_ptr<ReceiveContext> context(static_cast<ReceiveContext*>(param));
    CDuvAVODlg* dialog = context->dialog;
    for (;;) {
        // Quit stands first because the wait returns the lowest signalled index: with both set,
        // the thread ends instead of starting another read.
        HANDLE events[2] = {context->quit, context->go};
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) break;
        dialog->m_bReceiveRun = TRUE;
        while (dialog->m_bReceiveRun) {
            char buffer[kReceiveBufferSize] = {};
            DWORD count = 0;
            if (qm::console::ReceiveFromDevice(context->device, buffer, sizeof buffer, &count) && count != 0) {
                ReplyCallback callback = dialog->m_pfnReplyCallback;
                if (callback == nullptr) break;
                // Zero means the expected reply is not there yet: the callback stays in place and
                // gets the next bytes, at most 64 per call.
                if (callback(dialog, dialog->m_pReplyUser, reinterpret_cast<BYTE*>(buffer), count)) {
                    dialog->m_pfnReplyCallback = nullptr;
                    dialog->m_pReplyUser = 0;
                    break;
                }
            }
            Sleep(100);
        }
        ResetEvent(context->done);
        SetEvent(context->done);
        dialog->m_bReceiveRun = FALSE;
    }
    return 0;
}
