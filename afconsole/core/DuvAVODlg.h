#pragma once
// The dialog base of the console's main dialog: it owns the link to the unit
// (the command handle, the status handle) and its three workers, the arrival
// watcher, the status poller and the reply receiver.
//
// Every worker has one owner: the thread that starts it is the one that
// stops and joins it (CloseDevice), and a worker touches no member but its
// run flag and the receiver's own hand-over; what it needs it is handed when
// it starts.
#include <atomic>
#include <string>
#include <vector>

#include "platform/base/Threads.h"
#include "platform/mfc/Mfc.h"

inline constexpr UINT WM_USER_DEVICE_ARRIVAL = WM_USER + 101;
inline constexpr UINT WM_USER_DEVICE_REMOVED = WM_USER + 102;

inline constexpr WORD kProductIdAutofocusUnit = 0x7803;
inline constexpr WORD kProductIdController = 0x7802;

class CDuvAVODlg;
// Receives (dialog, user value, reply bytes, byte count); non-zero when the expected reply has arrived.
using ReplyCallback = BOOL (*)(CDuvAVODlg* dialog, LONG_PTR user, const BYTE* reply, DWORD count);

class CDuvAVODlg : public CDialog {
public:
    explicit CDuvAVODlg(UINT templateId, CWnd* parent = nullptr);
    ~CDuvAVODlg() override;

    virtual void InitDevice();
    virtual void CloseDevice();
    virtual BOOL OpenDevice();
    virtual BOOL StartDeviceWatch();
    virtual void OnStatusChanged(const BYTE* block, DWORD count);
    virtual BOOL SendWithReply(const BYTE* bytes, DWORD length, DWORD* count, ReplyCallback callback, LONG_PTR user);
    virtual DWORD WaitReply();

    CString m_strDeviceName;
    LONG m_nProductId = 0;
    HANDLE m_hDevice = INVALID_HANDLE_VALUE;
    HANDLE m_hStatusDevice = INVALID_HANDLE_VALUE;
    std::atomic<BOOL> m_bWatchRun{FALSE};
    HANDLE m_hWatchThread = INVALID_HANDLE_VALUE;
    std::atomic<BYTE> m_bPollRun{0};
    HANDLE m_hPollThread = INVALID_HANDLE_VALUE;
    HANDLE m_hPollStopEvent = INVALID_HANDLE_VALUE;
    std::atomic<BOOL> m_bReceiveRun{FALSE};
    HANDLE m_hReceiveThread = INVALID_HANDLE_VALUE;
    HANDLE m_hReceiveGoEvent = INVALID_HANDLE_VALUE;
    HANDLE m_hReceiveQuitEvent = INVALID_HANDLE_VALUE;
    HANDLE m_hReceiveDoneEvent = INVALID_HANDLE_VALUE;
    std::atomic<ReplyCallback> m_pfnReplyCallback{nullptr};
    std::atomic<LONG_PTR> m_pReplyUser{0};

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

    // Looks on the current interface kind for a device with that product id
    // and keeps its command handle; FALSE when none is there.
    BOOL FindDevice(WORD productId, LPCWSTR name);
    // Opens the status handle of the device FindDevice kept and starts the
    // poller and the receiver; FALSE (everything closed) when that fails.
    BOOL OpenFoundDevice();
    // Runs the watcher until the present interfaces (PresentInterfaces)
    // change from `baseline`, or from what it saw last, and some are present.
    // FALSE when it cannot be started.
    BOOL StartWatcher(std::vector<std::string> baseline);

private:
    static DWORD WatchThread(LPVOID context);
    static DWORD StatusThread(LPVOID context);
    static DWORD ReceiveThread(LPVOID context);
    // Ends a worker: its run flag is cleared by the caller; waits for it,
    // serving messages other threads send meanwhile, and releases its handle.
    void JoinWorker(HANDLE& thread);
    BOOL StartWorker(LPTHREAD_START_ROUTINE routine, void* context, HANDLE& thread);

    int m_foundIndex = -1;
};
