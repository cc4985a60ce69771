// The wizard frame's hand-over of the microscope to the autofocus console:
// the port is released, the console started and watched on a thread, and
// the microscope taken back and re-read once the console has gone.
#include <memory>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Module.h"
#include "platform/base/Process.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "platform/ui/Messaging.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/InfoControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/DlgSetupBase.h"
#include "setupcontrol/wizard/MainControlSite.h"
#include "setupcontrol/wizard/QMMessageBox.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "setupcontrol/wizard/WizardPrompts.h"

namespace {

constexpr WCHAR kHandOverEvent[] = u"Global\\ORVEK_QM_AF2";
constexpr WCHAR kConsoleModule[] = u"QMSetup.ocx";
constexpr WCHAR kConsoleFile[] = u"QM-RMX.exe";
constexpr WCHAR kStartedText[] = u"AF-Setup is started.";
constexpr WCHAR kNotStartedText[] = u"AF-Setup was not able to be started.";
constexpr DWORD kStartWait = 5000;
constexpr DWORD kEndStep = 1000;
// The console closes its device after its last signal; the port is taken
// back once it has gone, or after this long.
constexpr DWORD kExitWait = 5000;

// wParam of WM_USER_AFSETUPFIN.
constexpr WPARAM kAfNotStarted = 0;
constexpr WPARAM kAfEnded = 1;
constexpr WPARAM kAfFirstWaitOver = 2;

// The module's host path, however long.
std::u16string ModulePath(HMODULE module) {
    std::u16string path(260, u'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return std::u16string();
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::u16string LongPath(const std::u16string& path) {
    const DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return path;
    std::u16string result(size, u'\0');
    const DWORD n = GetLongPathNameW(path.c_str(), result.data(), size);
    if (n == 0 || n >= size) return path;
    result.resize(n);
    return result;
}

}  // namespace

std::u16string CDlgMainControl::AfConsolePath() {
    const std::u16string module = ModulePath(GetModuleHandleW(kConsoleModule));
    const size_t slash = module.find_last_of(u"/\\");
    if (slash == std::u16string::npos) return std::u16string();
    return LongPath(module.substr(0, slash + 1)) + kConsoleFile;
}

void CDlgMainControl::DestroyMessageBox() {
    if (m_pMessageBox == nullptr) return;
    CQMMessageBox* box = m_pMessageBox;
    m_pMessageBox = nullptr;
    box->DestroyWindow();  // the box deletes itself with its window
}

void CDlgMainControl::OnAfSetting() {
    if (!Checked(IDC_AF_SETTING)) return;
    Check(IDC_AF_SETTING, FALSE);
    if (theApp.m_pDevice == nullptr || m_hAfThread != nullptr) return;
    EnableWindow(FALSE);
    auto* box = new CQMMessageBox;
    box->SetMessage(kStartedText);
    if (box->Create(this)) {
        box->ShowWindow(SW_SHOW);
        m_pMessageBox = box;
    } else {
        delete box;
    }
    theApp.m_pDevice->Disconnect();
    m_hAfStop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hWndAf = m_hWnd;
    m_bAfHostHidden = FALSE;
    m_hAfThread = m_hAfStop != nullptr ? ::CreateThread(nullptr, 0, &CDlgMainControl::AfSetupThread, this, 0, nullptr)
                                       : nullptr;
    if (m_hAfThread == nullptr) {
        if (m_hAfStop != nullptr) ::CloseHandle(m_hAfStop);
        m_hAfStop = nullptr;
        DestroyMessageBox();
        WizardNotice(m_hWnd, kNotStartedText);
        ReconnectAfterAf();
        EnableWindow(TRUE);
    }
}

DWORD CDlgMainControl::AfSetupThread(LPVOID frame) {
    static_cast<CDlgMainControl*>(frame)->StartAfSetup();
    return 0;
}

// Runs on the hand-over thread: it reaches the frame only by posting and
// reads only what was set before it started.
void CDlgMainControl::StartAfSetup() {
    CSetupLog& log = theApp.m_Log;
    const HWND frame = m_hWndAf;
    const HANDLE stop = m_hAfStop;
    const std::u16string& path = m_strAfConsolePath;
    // Without the event only the console's process is watched.
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, kHandOverEvent);

    // Looked for as the start below looks for it: the program has no ".exe" here.
    if (!qm::ProgramExists(path.c_str())) log.Print(u"==== StartAfSetup()  [%s] none error! \n", path.c_str());
    OutputDebugStringW(path.c_str());
    log.Print(u"==== StartAfSetup() [%s] \n", path.c_str());
    const intptr_t spawned = path.empty() ? -1 : _wspawnl(_P_NOWAIT, path.c_str(), path.c_str(), nullptr);
    HANDLE process = spawned == -1 ? nullptr : reinterpret_cast<HANDLE>(spawned);
    log.Print(u"==== StartAfSetup() hModule=%08lx \n", static_cast<DWORD>(reinterpret_cast<uintptr_t>(process)));

    // One list serves both waits: the stop, the hand-over event when there
    // is one, and, for the end only, the console's process.
    HANDLE waits[3] = {stop};
    DWORD startWaitCount = 1;
    if (event != nullptr) waits[startWaitCount++] = event;
    const DWORD signalled = event != nullptr ? WAIT_OBJECT_0 + 1 : WAIT_FAILED;
    waits[startWaitCount] = process;
    const DWORD endWaitCount = startWaitCount + 1;
    bool stopped = false;
    int signals = 0;
    if (process != nullptr) {
        const DWORD woken = ::WaitForMultipleObjects(startWaitCount, waits, FALSE, kStartWait);
        if (woken == WAIT_OBJECT_0) {
            stopped = true;
        } else if (woken == signalled) {
            signals = 1;
        } else {
            OutputDebugStringW(u"No Start Event!!!!!!!!!!!");
            log.Print(u"==== StartAfSetup() No Start Event! \n");
        }
    }
    if (!stopped) {
        ::PostMessageW(frame, WM_USER_AFSETUPFIN, kAfFirstWaitOver, process != nullptr ? 1 : 0);
        log.Print(u"==== StartAfSetup() WM_USER_AFSETUPFIN, 2 \n");
    }
    if (process == nullptr) {
        ::PostMessageW(frame, WM_USER_AFSETUPFIN, kAfNotStarted, 0);
        log.Print(u"==== StartAfSetup() WM_USER_AFSETUPFIN, 0 \n");
    } else {
        // The first signal says the console is up, whenever it comes; only
        // a further one, or the console's end, is the end. The end is waited
        // for beside the signal, so it is seen when it comes, not only when
        // a step runs out (on a clock that stands still none does); a signal
        // is taken first when both are there.
        while (!stopped) {
            const DWORD woken = ::WaitForMultipleObjects(endWaitCount, waits, FALSE, kEndStep);
            if (woken == WAIT_OBJECT_0) {
                stopped = true;
            } else if (woken == signalled) {
                if (++signals >= 2) {
                    OutputDebugStringW(u"Get Event!!!!!!!!!!!");
                    break;
                }
            } else {
                DWORD code = 0;
                if (!::GetExitCodeProcess(process, &code) || code != STILL_ACTIVE) break;
            }
        }
        if (!stopped) {
            const HANDLE exitWaits[] = {stop, process};
            stopped = ::WaitForMultipleObjects(2, exitWaits, FALSE, kExitWait) == WAIT_OBJECT_0;
        }
        if (!stopped) {
            ::PostMessageW(frame, WM_USER_AFSETUPFIN, kAfEnded, 0);
            log.Print(u"==== StartAfSetup() WM_USER_AFSETUPFIN, 1 \n");
        }
        ::CloseHandle(process);
    }
    if (event != nullptr) ::CloseHandle(event);
}

BOOL CDlgMainControl::ReconnectAfterAf() {
    IOrvekQmDevice* device = theApp.m_pDevice;
    if (device == nullptr) return FALSE;
    HRESULT hr = device->Connect();
    if (FAILED(hr)) {
        theApp.m_Log.Print(u"==== CDlgMainControl::OnAfSetupFinished()  error Connect hr=%08lx \n", hr);
        SetError(IDS_CONNECT_ERROR, hr);
        return FALSE;
    }
    hr = theApp.m_pOrvekQm != nullptr ? theApp.m_pOrvekQm->put_Device(device) : E_POINTER;
    if (FAILED(hr)) {
        theApp.m_Log.Print(u"==== CDlgMainControl::OnAfSetupFinished()  error put_Device hr=%08lx \n", hr);
        SetError(IDS_SDK_ACCESS_ERROR, hr);
        return FALSE;
    }
    return TRUE;
}

LRESULT CDlgMainControl::OnAfSetupFinished(WPARAM wParam, LPARAM lParam) {
    // A hand-over being abandoned is ended by the one who waits for it.
    if (m_bAfAbandoned) return 0;
    if (wParam == kAfFirstWaitOver) {
        if (lParam != 0) {
            m_bAfHostHidden = TRUE;
            if (IMainControlSite* site = Site()) site->FireWindowStatus(FALSE);
        }
        DestroyMessageBox();
        return 0;
    }
    if (m_hAfThread != nullptr) {
        // The thread posts this as its last message; its end is a moment away.
        ::WaitForSingleObject(m_hAfThread, INFINITE);
        ::CloseHandle(m_hAfThread);
        m_hAfThread = nullptr;
    }
    if (m_hAfStop != nullptr) {
        ::CloseHandle(m_hAfStop);
        m_hAfStop = nullptr;
    }
    DestroyMessageBox();
    if (wParam == kAfEnded) {
        // The read takes many seconds while the host is still hidden: the
        // busy window shows it from the moment the microscope is taken back.
        StartBusy();
        OnUserProgress(kProgressReading, 0);
        if (ReconnectAfterAf()) {
            auto data = std::make_unique<CDataControl>();
            if (data->ReceiveDevice() == 1) data->CopySections(kSetupSectionNosepiece, theApp.m_SetupData);
            auto info = std::make_unique<CInfoControl>();
            if (info->LoadNoespieceData()) {
                info->CopyNosepieceTo(theApp.m_InfoData);
                ShowPage(m_pCurrentPage != nullptr ? m_pCurrentPage->GetPageId() : IDD_SETUP_COMPOSE, FALSE);
            } else {
                SetStatus(0);
                SetError(static_cast<UINT>(info->m_nErrorId), info->m_hResult);
            }
        }
        StopBusy();
    } else {
        WizardNotice(m_hWnd, kNotStartedText);
        ReconnectAfterAf();
    }
    m_bAfHostHidden = FALSE;
    if (IMainControlSite* site = Site()) site->FireWindowStatus(TRUE);
    EnableWindow(TRUE);
    return 0;
}

void CDlgMainControl::AbandonAfSetup() {
    if (m_hAfThread != nullptr) {
        m_bAfAbandoned = TRUE;
        if (m_hAfStop != nullptr) ::SetEvent(m_hAfStop);
        WaitPumping(m_hAfThread);
        ::CloseHandle(m_hAfThread);
        m_hAfThread = nullptr;
        m_bAfAbandoned = FALSE;
        MSG pending;
        while (PeekMessageW(&pending, m_hWnd, WM_USER_AFSETUPFIN, WM_USER_AFSETUPFIN, PM_REMOVE)) {
        }
        EnableWindow(TRUE);
    }
    if (m_hAfStop != nullptr) {
        ::CloseHandle(m_hAfStop);
        m_hAfStop = nullptr;
    }
    DestroyMessageBox();
    if (m_bAfHostHidden) {
        m_bAfHostHidden = FALSE;
        if (IMainControlSite* site = Site()) site->FireWindowStatus(TRUE);
    }
}
