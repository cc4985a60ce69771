// The wizard frame's loading of the set-up and its hold on the microscope:
// the device choice and connection, the load thread, the password gate, the
// Connect, Password and Reset System buttons, the lamp-type change, and the
// end and destruction of the frame.
#include <memory>
#include <utility>

#include "platform/atl/ComBSTR.h"
#include "platform/atl/ComPtr.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "platform/com/ComRuntime.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/User.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/InfoControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgConnect.h"
#include "setupcontrol/wizard/DlgInputPassword.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/DlgPassword.h"
#include "setupcontrol/wizard/DlgSetupBase.h"
#include "setupcontrol/wizard/MainControlSite.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "setupcontrol/wizard/WizardPrompts.h"

namespace {

// Set by OnLoadFinished and killed by OnTimer at its first tick, or by AbandonLoad. It carries
// control from the end of the load thread to LoadSetupDataAft, outside the handler of the thread's
// closing message.
constexpr UINT_PTR kLoadTimer = 1124;

// A failed SDK call that the operation takes as raised rather than tested.
struct ComFailure {
    HRESULT hr;
};

// Only failing codes are thrown. A success code other than S_OK, such as S_FALSE, passes, so a
// caller that accepts nothing but S_OK compares the result itself.
void Raise(HRESULT hr) {
    if (FAILED(hr)) throw ComFailure{hr};
}

// A VARIANT property (a parameter object or a number) as a whole number.
template <class Getter>
LONG ReadLong(Getter getter) {
    // Both variants are initialised before the getter runs, so the two VariantClear calls are
    // valid even when the getter or the conversion fails.
    VARIANT value;
    VARIANT number;
    VariantInit(&value);
    VariantInit(&number);
    HRESULT hr = getter(&value);
    if (SUCCEEDED(hr)) hr = VariantChangeType(&number, &value, 0, VT_I4);
    const LONG result = SUCCEEDED(hr) ? number.lVal : 0;
    VariantClear(&value);
    VariantClear(&number);
    // Raised only after both variants are cleared; thrown earlier, a string or object held by the
    // value would leak. The 0 put in the result on failure therefore never reaches a caller.
    Raise(hr);
    return result;
}

// Only the number 1 counts as mounted. A property that cannot be read raises ComFailure instead of
// answering false, so callers need a handler around them.
template <class Accessory>
bool Mounted(Accessory* accessory) {
    return ReadLong([accessory](VARIANT* v) { return accessory->get_IsMounted(v); }) == 1;
}

// The root's accessory through its getter; null, with 828 shown in the
// frame, when it cannot be had.
template <class Accessory, class Root, class Owner>
CComPtr<Accessory> AccessoryOf(CDlgMainControl& frame, Root* root, HRESULT (STDMETHODCALLTYPE Owner::*get)(Accessory**)) {
    CComPtr<Accessory> accessory;
    const HRESULT hr = (root->*get)(&accessory);
    // A call that succeeds but delivers no object is treated like a failed one, so a caller has
    // only the null pointer to test.
    if (FAILED(hr) || accessory == nullptr) {
        frame.SetError(IDS_SDK_ACCESS_ERROR, hr);
        accessory.Release();
    }
    return accessory;
}

// The value that puts a lamp off or a shutter closed.
VARIANT Zero() {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 0;
    return value;
}

// Types 5, 6 and 7. For these the switch and buzzer are neither disabled by the load nor restored
// afterwards, and no password is asked.
bool RevolverFamily(int type) { return type >= 5 && type <= 7; }
// Answers from the information block of the last load. Until LoadSetupData has copied a new block
// in, this is still the type of the controller read before.
int ControllerType() { return theApp.m_InfoData.m_nControllerType; }

// The text is handed to Print as its format string, so it must be free of percent signs; texts
// with arguments call Print directly.
void Log(const WCHAR* text) { theApp.m_Log.Print(text); }

}  // namespace

// ---- start and load ---------------------------------------------------------------

BOOL CDlgMainControl::Start() {
    // A frame hidden by an earlier End is shown again for the new run.
    ShowWindow(SW_SHOW);
    // TRUE means only that the load thread is running. Whether the set-up could be read is known
    // later, in OnLoadFinished.
    return Load();
}

// The load has three stages: LoadSetupDataBef chooses and connects the device on this thread,
// LoadSetupData reads it on the load thread, and LoadSetupDataAft, reached through OnLoadFinished
// and the timer, opens the pages to the user.
BOOL CDlgMainControl::Load() {
    Log(u"==== CDlgMainControl::Load()  start \n");
    // FALSE is not always an error: it also comes back when the user cancels the device choice and
    // keeps the device already in use.
    if (!LoadSetupDataBef()) {
        Log(u"==== CDlgMainControl::Load()  error LoadSetupDataBef() \n");
        return FALSE;
    }
    // The frame stays disabled until OnLoadFinished or AbandonLoad enables it, so its buttons
    // cannot start a second load while the thread is writing shared data.
    EnableWindow(FALSE);
    // Running since the connect began.
    if (!BusyRunning()) StartBusy();
    // The thread reports only by posting; what it needs of this thread is
    // taken now.
    m_hWndLoad = m_hWnd;
    m_nLoadGuidanceId = m_pCurrentPage != nullptr ? m_pCurrentPage->GetGuidanceId() : 0;
    // These two flags come from the set-up held before this load; the newly read one reaches
    // theApp.m_SetupData only in OnLoadFinished.
    m_bLoadSwitchOnLoad = theApp.m_SetupData.m_Setup.control.bSwitchOnLoad;
    m_bLoadBuzzerOnLoad = theApp.m_SetupData.m_Setup.control.bBuzzerOnLoad;
    // Dropped so that OnLoadFinished cannot take the result of an earlier load for that of this
    // one.
    m_pLoadedSetup.reset();
    m_bLoadAbandoned = FALSE;
    // The thread may run at once, so every member it reads has to be set before this call.
    m_hLoadThread = ::CreateThread(nullptr, 0, &CDlgMainControl::LoadThread, this, 0, nullptr);
    // No closing message will come without a thread, so the busy window and the disabled state are
    // undone here. The device stays connected.
    if (m_hLoadThread == nullptr) {
        StopBusy();
        EnableWindow(TRUE);
        WizardNotice(m_hWnd, SetupLoadString(IDS_THREAD_CREATE_ERROR));
        return FALSE;
    }
    return TRUE;
}

// Finds the current device, lets the user choose when there is a choice, gives up the old device
// and connects the new one. It runs on the frame's own thread because it opens dialogs. A FALSE
// leaves theApp.m_pDevice as far as the steps had come: the old device, none, or the new one not
// fully connected.
BOOL CDlgMainControl::LoadSetupDataBef() {
    Log(u"==== CDlgMainControl::LoadSetupDataBef()  start \n");
    CSetupLog& log = theApp.m_Log;
    IOrvekQm* root = theApp.m_pOrvekQm;
    // Cleared first, so no type from an earlier device survives. A path that ends without a load
    // must therefore call ReadZDriveType to fill it again.
    theApp.m_nZDriveType = 0;
    // Logs and shows the error and yields FALSE, so a step can return it directly. The step number
    // tells apart calls of the same name in the log.
    auto fail = [&](int step, const WCHAR* call, UINT id, HRESULT hr) {
        log.Print(u"==== CDlgMainControl::LoadSetupDataBef()  error %d %s hr=%08lx \n", step, call, hr);
        SetError(id, hr);
        return FALSE;
    };
    try {
        CComPtr<IOrvekQmDevice> current;
        HRESULT hr = root->get_Device(&current);
        if (FAILED(hr) || current == nullptr) return fail(1, u"m_pOrvekQm->get_Device", IDS_SDK_ACCESS_ERROR, hr);
        // A device is known by two numbers, its slot in the list and its own device index. Both
        // are read before Refresh and compared later with what the refreshed list holds.
        LONG currentIndex = 0;
        hr = current->get_Index(&currentIndex);
        if (FAILED(hr)) return fail(2, u"pCurrent->get_Index", IDS_RECEIVE_ERROR, hr);
        LONG currentDeviceIndex = 0;
        hr = current->get_DeviceIndex(&currentDeviceIndex);
        if (FAILED(hr)) return fail(3, u"pCurrent->get_DeviceIndex", IDS_RECEIVE_ERROR, hr);

        CComPtr<IOrvekQmDevices> devices;
        hr = root->get_Devices(&devices);
        if (FAILED(hr) || devices == nullptr) return fail(4, u"m_pOrvekQm->get_Devices", IDS_SDK_ACCESS_ERROR, hr);
        hr = devices->Refresh();
        if (FAILED(hr)) return fail(5, u"pDevices->Refresh", IDS_SDK_ACCESS_ERROR, hr);
        LONG count = 0;
        hr = devices->get_Count(&count);
        if (FAILED(hr)) return fail(6, u"pDevices->get_Count", IDS_SDK_ACCESS_ERROR, hr);
        LONG currentAvailable = 0;
        hr = current->get_IsAvailable(&currentAvailable);
        if (FAILED(hr)) return fail(7, u"pCurrent->get_IsAvailable", IDS_RECEIVE_ERROR, hr);

        LONG slot = 0;
        // Slot 0 is the simulation. With a count of 1 it is taken without asking; with a count of
        // 2 on a first load slot 1 is taken. A count of 2 on a later load, or of 3 and more,
        // brings up the dialog.
        if (count < 2 || (count == 2 && !m_bFirstLoadDone)) {
            slot = count - 1;
        } else {
            CStringArray lines;
            BOOL currentPresent = FALSE;
            // Starts at 1 because the simulation is not offered, so the first line of the dialog
            // stands for slot 1.
            for (LONG i = 1; i < count; ++i) {
                CComPtr<IOrvekQmDevice> item;
                hr = devices->get_Item(i, &item);
                if (FAILED(hr) || item == nullptr) return fail(20, u"pDevices->get_Item", IDS_SDK_ACCESS_ERROR, hr);
                CComBSTR address;
                hr = item->get_Address(&address);
                if (FAILED(hr)) return fail(21, u"pItem->get_Address", IDS_RECEIVE_ERROR, hr);
                lines.Add(CString(address.m_str != nullptr ? address.m_str : u""));
                // The current device counts as present only if it is available and its old slot
                // still holds the same device index. With slot 2 and device index 1 before, the
                // item now in slot 2 must report 1 again.
                if (currentAvailable != 0 && currentIndex == i && currentDeviceIndex >= 0) {
                    LONG itemDeviceIndex = 0;
                    hr = item->get_DeviceIndex(&itemDeviceIndex);
                    if (FAILED(hr)) return fail(22, u"pItem->get_DeviceIndex", IDS_RECEIVE_ERROR, hr);
                    if (itemDeviceIndex == currentDeviceIndex) currentPresent = TRUE;
                }
            }
            // Repeats until an available device is chosen or the dialog is cancelled; a device
            // that is not available shows the connect error and asks again.
            for (;;) {
                CDlgConnect dialog(this);
                dialog.SetDevices(lines);
                if (dialog.DoModal() == IDOK) {
                    // The dialog counts its lines from 0 and slot 0 was left out: selection 0 is
                    // slot 1, selection 2 is slot 3.
                    slot = dialog.m_nSelect + 1;
                    CComPtr<IOrvekQmDevice> item;
                    hr = devices->get_Item(slot, &item);
                    if (FAILED(hr) || item == nullptr)
                        return fail(30, u"pDevices->get_Item", IDS_SDK_ACCESS_ERROR, hr);
                    // The dialog may have stood open for a long time, so the list is refreshed
                    // before the chosen item is asked whether it is available.
                    hr = devices->Refresh();
                    if (FAILED(hr)) return fail(31, u"pDevices->Refresh", IDS_SDK_ACCESS_ERROR, hr);
                    LONG available = 0;
                    hr = item->get_IsAvailable(&available);
                    if (FAILED(hr)) return fail(32, u"pItem->get_IsAvailable", IDS_CONNECT_ERROR, hr);
                    if (available != 0) {
                        SetError(0, 0);
                        break;
                    }
                    SetError(IDS_CONNECT_ERROR, 0);
                    continue;
                }
                // Cancelled, which has three outcomes: a first load falls back to the simulation,
                // a later one keeps the current device if it is still present or is the simulation
                // itself, and otherwise the user is told that the simulation is used instead.
                SetError(0, 0);
                if (!m_bFirstLoadDone) {
                    slot = 0;
                    break;
                }
                if (currentPresent || currentIndex == 0) {
                    Log(u"==== CDlgMainControl::LoadSetupDataBef()  no load \n");
                    // Restores the drive type cleared at the start, since no load follows that
                    // would read it.
                    ReadZDriveType();
                    return FALSE;
                }
                WizardNotice(m_hWnd, SetupLoadString(IDS_SIMULATION_INSTEAD));
                slot = 0;
                break;
            }
        }
        log.Print(u"==== CDlgMainControl::LoadSetupDataBef()  connect device=%d \n", static_cast<int>(slot));

        CComPtr<IOrvekQmDevice> chosen;
        hr = devices->get_Item(slot, &chosen);
        // Remembered but not reported yet: the old device is disconnected and released first, and
        // only then does a failed get_Item end the load as step 41.
        const BOOL taken = SUCCEEDED(hr) && chosen != nullptr;
        // The chosen slot is the current device when it holds the same
        // device: the same slot and the same enumeration order.
        BOOL same = FALSE;
        if (taken && slot == currentIndex) {
            LONG chosenDeviceIndex = 0;
            // If the device index cannot be read the device counts as a different one, and the old
            // one is fully disconnected.
            same = SUCCEEDED(chosen->get_DeviceIndex(&chosenDeviceIndex)) && chosenDeviceIndex == currentDeviceIndex;
        }
        // On failure the old device stays in theApp.m_pDevice, still held, and nothing of the new
        // one has been touched.
        if (!same && !DisconnectCurrentDevice()) {
            log.Print(u"==== CDlgMainControl::LoadSetupDataBef()  error 40 DisconnectCurrentDevice() \n");
            return FALSE;
        }
        // The same device read again must find its switch and buzzer as the
        // user left them, not as this control set them for the session.
        if (same && theApp.m_pDevice != nullptr && !RestoreSwitchAndBuzzer(u"LoadSetupDataBef", FALSE)) return FALSE;
        // Gives back the reference held since the earlier load; the next one is stored below.
        if (theApp.m_pDevice != nullptr) {
            theApp.m_pDevice->Release();
            theApp.m_pDevice = nullptr;
        }
        if (!taken) return fail(41, u"pDevices->get_Item", IDS_SDK_ACCESS_ERROR, hr);
        // Detach moves the reference to the global pointer without releasing it. From here
        // ReleaseDevice, or the next load, has to release it.
        theApp.m_pDevice = chosen.Detach();
        // A first contact reads the controller's tables inside the connect,
        // for minutes: the person sees the program at work from its start.
        // The busy phase goes on into the load, or ends with a failure here.
        const UINT shownStatus = m_nStatusId;
        // The status shown until now was saved above, so that a failed connect can put it back in
        // place of the reading text.
        SetStatus(IDS_BUSY_READING);
        StartBusy();
        OnUserProgress(kProgressReading, 0);
        // Used for failures after StartBusy, which must also end the busy phase. It takes hr by
        // reference and so reports the value of the call that has just failed. The device stays in
        // theApp.m_pDevice, which lets the Connect button try again.
        auto failConnecting = [&](int step, const WCHAR* call, UINT id) {
            StopBusy();
            SetStatus(shownStatus);
            return fail(step, call, id, hr);
        };
        hr = theApp.m_pDevice->Connect();
        if (FAILED(hr)) return failConnecting(42, u"m_pDevice->Connect", IDS_CONNECT_ERROR);
        // The root is given the device only after the connect has succeeded.
        hr = root->put_Device(theApp.m_pDevice);
        if (FAILED(hr)) return failConnecting(43, u"m_pOrvekQm->put_Device", IDS_SDK_ACCESS_ERROR);
    } catch (const ComFailure& e) {
        // Comes from SwitchLampsOff inside DisconnectCurrentDevice, which runs before StartBusy,
        // so there is no busy phase to end here.
        log.Print(u"==== CDlgMainControl::LoadSetupDataBef()  _com_error hr=%08lx \n", e.hr);
        SetError(IDS_RECEIVE_ERROR, e.hr);
        return FALSE;
    }
    Log(u"==== CDlgMainControl::LoadSetupDataBef()  end \n");
    return TRUE;
}

// Entry point of the load thread. Its closing message carries 0 for success or the id of the error
// text, which OnLoadFinished uses directly as the status.
DWORD CDlgMainControl::LoadThread(LPVOID parameter) {
    auto* frame = static_cast<CDlgMainControl*>(parameter);
    // COM has to be initialised on each thread that uses it; the frame's own initialisation does
    // not cover this one.
    const HRESULT init = CoInitialize(nullptr);
    const BOOL loaded = frame->LoadSetupData();
    if (init == S_OK) CoUninitialize();
    ::PostMessageW(frame->m_hWndLoad, WM_USER_LOADFIN, loaded ? 0 : IDS_RECEIVE_ERROR, 0);
    return 0;
}

// Runs on the load thread: it reaches the frame only by posting, and writes
// the device information block (which the exchange reads) while the frame
// is disabled; the set-up it read goes into the global set-up when the
// frame hears that the thread has finished.
BOOL CDlgMainControl::LoadSetupData() {
    CSetupLog& log = theApp.m_Log;
    const HWND frame = m_hWndLoad;
    const UINT guidance = m_nLoadGuidanceId;
    // The cast through DWORD keeps the upper half of a 64-bit LPARAM clear: 0x80004005 travels as
    // 0x0000000080004005 instead of being sign-extended.
    auto postError = [frame](UINT id, HRESULT hr) {
        ::PostMessageW(frame, WM_USER_ERROR, id, static_cast<LPARAM>(static_cast<DWORD>(hr)));
    };
    log.Print(u"==== CDlgMainControl::LoadSetupData()  start \n");
    ::PostMessageW(frame, WM_USER_PROGRESS, kProgressReading, 0);
    ::PostMessageW(frame, WM_USER_STATUS, IDS_BUSY_READING, 0);
    try {
        auto info = std::make_unique<CInfoControl>();
        if (!info->Load()) {
            log.Print(u"==== CDlgMainControl::LoadSetupData()  error CInfoControl::Load() \n");
            ::PostMessageW(frame, WM_USER_STATUS, guidance, 0);
            postError(info->m_nErrorId, info->m_hResult);
            return FALSE;
        }
        // Has to come before the controller type is asked for below, because ControllerType reads
        // this block.
        info->CopyTo(theApp.m_InfoData);

        auto data = std::make_unique<CDataControl>();
        data->m_hWndOwner = frame;
        // The result is tested only further down: the switch and buzzer are dealt with even when
        // the set-up could not be received.
        const BOOL received = data->ReceiveDevice();

        if (!RevolverFamily(ControllerType())) {
            // The counterpart of the table in RestoreSwitchAndBuzzer, which enables again what is
            // disabled here. A new entry in one needs its partner in the other.
            const struct {
                BOOL wanted;
                HRESULT (STDMETHODCALLTYPE IOrvekQm1::*call)();
                int step;
                const WCHAR* name;
            } disables[] = {
                {m_bLoadSwitchOnLoad, &IOrvekQm1::DisableSwitch, 1, u"DisableSwitch"},
                {m_bLoadBuzzerOnLoad, &IOrvekQm1::DisableBuzzer, 2, u"DisableBuzzer"},
            };
            for (const auto& d : disables) {
                if (!d.wanted) continue;
                const HRESULT hr = (theApp.m_pOrvekQm->*d.call)();
                // A failing code leaves through the handler below. What the next test still
                // catches are success codes other than S_OK, which count as a refused command.
                Raise(hr);
                if (hr != S_OK) {
                    log.Print(u"==== CDlgMainControl::LoadSetupData()  error %d %s hr=%08lx \n", d.step, d.name, hr);
                    postError(IDS_SEND_ERROR, hr);
                    return FALSE;
                }
            }
        }

        ::PostMessageW(frame, WM_USER_STATUS, guidance, 0);
        if (!received) {
            postError(data->m_nErrorId, data->m_hResult);
            log.Print(u"==== CDlgMainControl::LoadSetupData()  receive error \n");
            return FALSE;
        }
        // Filled only when everything has succeeded. The frame reads it after waiting for the
        // thread to end, so no lock is needed.
        m_pLoadedSetup = std::make_unique<CSetupData>();
        data->CopyTo(*m_pLoadedSetup);
    } catch (const ComFailure& e) {
        log.Print(u"==== CDlgMainControl::LoadSetupData()  _com_error hr=%08lx \n", e.hr);
        // Replaces the reading text posted at the start, which would otherwise stay on display
        // after the failure.
        if (guidance != 0) ::PostMessageW(frame, WM_USER_STATUS, guidance, 0);
        postError(IDS_RECEIVE_ERROR, e.hr);
        return FALSE;
    }
    log.Print(u"==== CDlgMainControl::LoadSetupData()  end \n");
    return TRUE;
}

LRESULT CDlgMainControl::OnLoadFinished(WPARAM wParam, LPARAM) {
    // An abandoned load is ended by the one who waits for it.
    if (m_bLoadAbandoned) return 0;
    theApp.m_Util.FlushMouseMessages(m_hWnd);
    if (m_hLoadThread != nullptr) {
        // The thread posts this as its last act; its end is a moment away.
        ::WaitForSingleObject(m_hLoadThread, INFINITE);
        ::CloseHandle(m_hLoadThread);
        // A null handle is what tells AbandonLoad that no load is running.
        m_hLoadThread = nullptr;
    }
    std::unique_ptr<CSetupData> loaded = std::move(m_pLoadedSetup);
    StopBusy();
    EnableWindow(TRUE);
    // The global set-up is replaced only here, on the frame's thread; after a failed load the one
    // held before stays in force.
    if (wParam == 0 && loaded != nullptr) loaded->CopyTo(theApp.m_SetupData);
    SetStatus(static_cast<UINT>(wParam));
    // Due after one millisecond, so that this handler returns before the password dialog can open.
    if (wParam == 0) m_nTimer = SetTimer(kLoadTimer, 1, nullptr);
    return 0;
}

void CDlgMainControl::OnTimer(UINT_PTR id) {
    if (id == kLoadTimer) {
        // A timer repeats until it is killed. LoadSetupDataAft opens modal dialogs that dispatch
        // messages, so a tick arriving then would enter it a second time if the timer were still
        // running.
        KillTimer(m_nTimer);
        m_nTimer = 0;
        LoadSetupDataAft();
    }
    Default();
}

// Decides from the controller type and the password which buttons are open, then shows the first
// page. A refused or cancelled password does not stop it; it only leaves the password unaccepted
// and the buttons that depend on it disabled.
BOOL CDlgMainControl::LoadSetupDataAft() {
    Log(u"==== CDlgMainControl::LoadSetupDataAft()  start \n");
    const int type = ControllerType();
    if (type == 3) {
        theApp.m_bPasswordAccepted = FALSE;
        EnableItem(IDC_CHANGE_PASSWORD, FALSE);
    } else if (RevolverFamily(type)) {
        theApp.m_bPasswordAccepted = TRUE;
        EnableItem(IDC_CHANGE_PASSWORD, FALSE);
    } else {
        LONG simulation = 0;
        // If the device cannot say whether it is a simulation, the password is asked for as on a
        // real one.
        if (theApp.m_pDevice != nullptr && SUCCEEDED(theApp.m_pDevice->get_IsSimulation(&simulation)) &&
            simulation != 0) {
            theApp.m_bPasswordAccepted = TRUE;
        } else {
            // Compared with the password the load read from the microscope;
            // the typed text is wiped once compared and never logged.
            theApp.m_bPasswordAccepted = FALSE;
            // Any number of attempts is allowed; only a match or a cancel ends the loop.
            for (;;) {
                CDlgInputPassword dialog(this);
                if (dialog.DoModal() != IDOK) break;
                const bool equal = dialog.m_strPassword == CString(theApp.m_SetupData.m_Setup.szPassword);
                WipeText(dialog.m_strPassword);
                if (equal) {
                    theApp.m_bPasswordAccepted = TRUE;
                    break;
                }
                Log(u"==== CDlgMainControl::LoadSetupDataAft()  password refused \n");
                WizardNotice(m_hWnd, SetupLoadString(IDS_PASSWORD_WRONG));
            }
        }
        EnableItem(IDC_CHANGE_PASSWORD, theApp.m_bPasswordAccepted);
    }
    // Type 3 never has an accepted password, so there the button depends on whether a set-up was
    // loaded.
    EnableItem(IDC_RESET_SYSTEM, type == 3 ? theApp.m_SetupData.m_bLoaded : theApp.m_bPasswordAccepted);
    MoveDicOutOfPosition();
    ReadZDriveType();
    // Only the first load of a session presses the page button and switches the lamps off; a
    // reload leaves the lamps as they are. End clears the flag for the next session.
    if (!m_bFirstLoadDone) {
        Check(IDC_PAGE_ACCESSORIES, TRUE);
        GoToPage(IDD_SETUP_COMPOSE);
        try {
            // Can raise, and OnTimer has no handler of its own, so the failure is caught and shown
            // here and the load still completes.
            SwitchLampsOff();
        } catch (const ComFailure& e) {
            SetError(IDS_RECEIVE_ERROR, e.hr);
        }
    }
    m_bFirstLoadDone = TRUE;
    ShowPage(IDD_SETUP_COMPOSE, FALSE);
    Log(u"==== CDlgMainControl::LoadSetupDataAft()  end \n");
    return TRUE;
}

// Reads the drive type and shows or hides the autofocus button accordingly. Without a mounted
// drive the type keeps its value, and only controller type 3 still shows the button. If a read
// raises, the button stays as it was.
void CDlgMainControl::ReadZDriveType() {
    try {
        CComPtr<IZDrive> drive;
        BOOL show = FALSE;
        if (SUCCEEDED(theApp.m_pOrvekQm->get_ZDrive(&drive)) && drive != nullptr) {
            if (Mounted(drive.p)) {
                theApp.m_nZDriveType = ReadLong([&drive](VARIANT* v) { return drive->get_ZDriveType(v); });
                show = theApp.m_nZDriveType == ZDriveTypeModuleAF;
            }
        }
        ShowItem(IDC_AF_SETTING, show || ControllerType() == 3);
    } catch (const ComFailure& e) {
        theApp.m_Log.Print(u"==== CDlgMainControl::ReadZDriveType()  _com_error hr=%08lx \n", e.hr);
        SetError(IDS_RECEIVE_ERROR, e.hr);
    }
}

// ---- command buttons -------------------------------------------------------------

void CDlgMainControl::OnConnect() {
    // The button works as a check box: an event that finds it unchecked is ignored, and a press is
    // reset at once so that it can be pressed again.
    if (!Checked(IDC_CONNECT)) return;
    Check(IDC_CONNECT, FALSE);
    if (theApp.m_pDevice != nullptr) Load();
}

// Changes the password in the set-up held in memory only. A wrong old password asks again with a
// fresh dialog; a cancel leaves everything unchanged.
void CDlgMainControl::OnPassword() {
    if (!Checked(IDC_CHANGE_PASSWORD)) return;
    Check(IDC_CHANGE_PASSWORD, FALSE);
    for (;;) {
        CDlgPassword dialog(this);
        if (dialog.DoModal() != IDOK) return;
        const bool equal = dialog.m_strOldPassword == CString(theApp.m_SetupData.m_Setup.szPassword);
        if (equal) {
            // Reaches the microscope with the next send.
            SetupCopyText(theApp.m_SetupData.m_Setup.szPassword, dialog.m_strNewPassword.GetString());
        }
        // Both texts are wiped before either way out of this round, after the new one has been
        // copied.
        WipeText(dialog.m_strOldPassword);
        WipeText(dialog.m_strNewPassword);
        if (equal) return;
        WizardNotice(m_hWnd, SetupLoadString(IDS_OLD_PASSWORD_WRONG));
    }
}

void CDlgMainControl::OnResetSystem() {
    if (!Checked(IDC_RESET_SYSTEM)) return;
    Check(IDC_RESET_SYSTEM, FALSE);
    if (!WizardAsk(m_hWnd, SetupLoadString(IDS_REALLY))) return;
    HRESULT hr = S_OK;
    {
        // The block ends the wait cursor before an error or the reboot notice is shown.
        CWaitCursor wait;
        const int type = ControllerType();
        // The command depends on the controller: types 5 to 7 get cDEF, type 3 gets cDEC1 and the
        // rest, type 4 among them, cISD0.
        const WCHAR* command = RevolverFamily(type) ? u"cDEF" : type == 3 ? u"cDEC1" : u"cISD0";
        theApp.m_Log.Print(u"==== CDlgMainControl::OnResetSystem()  %s \n", command);
        CComBSTR text(command);
        hr = theApp.m_pOrvekQm != nullptr ? theApp.m_pOrvekQm->SendData(text) : E_POINTER;
    }
    // Any result but S_OK counts as not sent, and then neither the reboot notice nor the end
    // notice to the site follows.
    if (hr != S_OK) {
        theApp.m_Log.Print(u"==== CDlgMainControl::OnResetSystem()  error SendData hr=%08lx \n", hr);
        SetError(IDS_SEND_ERROR, hr);
        return;
    }
    WizardNotice(m_hWnd, SetupLoadString(IDS_REBOOT));
    if (IMainControlSite* site = Site()) site->FireEndNotice();
}

LRESULT CDlgMainControl::OnLampChanged(WPARAM, LPARAM) {
    SetStatus(IDS_BUSY_READING);
    // Works on a copy of the set-up, so what is read back reaches the global one only through
    // CopySections, and then only the interlock section.
    auto copy = std::make_unique<CDataControl>(theApp.m_SetupData);
    copy->SendDeviceLamp();
    IOrvekQm* root = theApp.m_pOrvekQm;
    try {
        // The answers themselves are not used; what matters is that a failed read raises and ends
        // the handler before the interlock data is read.
        if (CComPtr<IEpiLamp> epi = AccessoryOf(*this, root, &IOrvekQm::get_EpiLamp)) Mounted(epi.p);
        if (CComPtr<IDiaLamp> dia = AccessoryOf(*this, root, &IOrvekQm::get_DiaLamp)) Mounted(dia.p);
    } catch (const ComFailure& e) {
        theApp.m_Log.Print(u"==== CDlgMainControl::OnLampChanged()  _com_error hr=%08lx \n", e.hr);
        SetError(IDS_RECEIVE_ERROR, e.hr);
        return 0;
    }
    auto info = std::make_unique<CInfoControl>();
    if (info->LoadInterlockData()) {
        // Only the four ranges are taken over; the rest of the block, the controller type
        // included, stays as the last full load left it.
        theApp.m_InfoData.m_rangeEpi = info->m_rangeEpi;
        theApp.m_InfoData.m_rangeAperture = info->m_rangeAperture;
        theApp.m_InfoData.m_rangeDia = info->m_rangeDia;
        theApp.m_InfoData.m_rangeDic = info->m_rangeDic;
    }
    // A table that could not be read whole does not replace the one held.
    if (copy->ReceiveDeviceInterlock()) copy->CopySections(kSetupSectionInterlock, theApp.m_SetupData);
    return 0;
}

// ---- the microscope's state around a session ------------------------------------

void CDlgMainControl::SwitchLampsOff() {
    const int type = ControllerType();
    if (type >= 3 && type <= 7) return;
    IOrvekQm* root = theApp.m_pOrvekQm;
    // Mode 3 stands for both lamps, 1 for the epi side and 2 for the dia lamp. It is the default
    // when there are no presets; a mode that is there but cannot be read raises instead.
    LONG mode = 3;
    CComPtr<IPresets> presets;
    if (SUCCEEDED(root->get_Presets(&presets)) && presets != nullptr)
        mode = ReadLong([&presets](VARIANT* v) { return presets->get_EpiDiaLampMode(v); });
    if (mode == 3 || mode == 1) {
        CComPtr<IEpiLamp> lamp = AccessoryOf(*this, root, &IOrvekQm::get_EpiLamp);
        if (lamp != nullptr && Mounted(lamp.p)) Raise(lamp->put_IsOn(Zero()));
        CComPtr<IEpiShutter> shutter = AccessoryOf(*this, root, &IOrvekQm::get_EpiShutter);
        if (shutter != nullptr && Mounted(shutter.p)) Raise(shutter->put_IsOpened(Zero()));
    }
    if (mode == 3 || mode == 2) {
        CComPtr<IDiaLamp> lamp = AccessoryOf(*this, root, &IOrvekQm::get_DiaLamp);
        if (lamp != nullptr && Mounted(lamp.p)) Raise(lamp->Off());
    }
}

// Handles its own failures, unlike SwitchLampsOff, so it can be called without a handler. A prism
// that is missing or not mounted is passed over without an error.
void CDlgMainControl::MoveDicOutOfPosition() {
    try {
        CComPtr<IDICPrism> prism;
        if (SUCCEEDED(theApp.m_pOrvekQm->get_DICPrism(&prism)) && prism != nullptr && Mounted(prism.p))
            Raise(prism->GoOutOfPosition());
    } catch (const ComFailure& e) {
        theApp.m_Log.Print(u"==== CDlgMainControl::MoveDicOutOfPosition()  _com_error hr=%08lx \n", e.hr);
        SetError(IDS_RECEIVE_ERROR, e.hr);
    }
}

// Enables again what the load disabled. With goOn FALSE the first failure ends it; with TRUE a
// failed EnableSwitch still lets EnableBuzzer be tried, and the result is FALSE all the same.
BOOL CDlgMainControl::RestoreSwitchAndBuzzer(const WCHAR* operation, BOOL goOn) {
    if (RevolverFamily(ControllerType())) return TRUE;
    const CSetupData& setup = theApp.m_SetupData;
    struct Restore {
        BOOL wanted;
        HRESULT (STDMETHODCALLTYPE IOrvekQm1::*call)();
        int step;
        const WCHAR* name;
    };
    const Restore restores[] = {
        {setup.m_Setup.control.bSwitchOnLoad, &IOrvekQm1::EnableSwitch, 2, u"EnableSwitch"},
        {setup.m_Setup.control.bBuzzerOnLoad, &IOrvekQm1::EnableBuzzer, 3, u"EnableBuzzer"},
    };
    BOOL all = TRUE;
    for (const Restore& r : restores) {
        // Nothing is enabled for a set-up marked as sent, nor for a flag that was not set.
        if (!r.wanted || setup.m_bSent) continue;
        const HRESULT hr = (theApp.m_pOrvekQm->*r.call)();
        if (hr == S_OK) continue;
        theApp.m_Log.Print(u"==== CDlgMainControl::%s()  error %d %s hr=%08lx \n", operation, r.step, r.name, hr);
        SetError(IDS_SEND_ERROR, hr);
        all = FALSE;
        if (!goOn) break;
    }
    return all;
}

// Brings the microscope to rest and disconnects it, but does not release the pointer. No device,
// or one not connected, counts as success. A failure in SwitchLampsOff passes through to the
// caller's handler.
BOOL CDlgMainControl::DisconnectCurrentDevice() {
    CSetupLog& log = theApp.m_Log;
    IOrvekQmDevice* device = theApp.m_pDevice;
    if (device == nullptr) return TRUE;
    LONG connected = 0;
    HRESULT hr = device->get_Connected(&connected);
    if (FAILED(hr)) {
        log.Print(u"==== CDlgMainControl::DisconnectCurrentDevice()  error 1 get_Connected hr=%08lx \n", hr);
        SetError(IDS_SDK_ACCESS_ERROR, hr);
        return FALSE;
    }
    if (connected == 0) return TRUE;
    // These steps talk to the microscope and so have to come before Disconnect.
    SwitchLampsOff();
    MoveDicOutOfPosition();
    if (!RestoreSwitchAndBuzzer(u"DisconnectCurrentDevice", FALSE)) return FALSE;
    hr = device->Disconnect();
    if (hr != S_OK) {
        log.Print(u"==== CDlgMainControl::DisconnectCurrentDevice()  error 4 Disconnect hr=%08lx \n", hr);
        SetError(IDS_SDK_ACCESS_ERROR, hr);
        return FALSE;
    }
    return TRUE;
}

// ---- end and destruction -----------------------------------------------------------

void CDlgMainControl::AbandonLoad() {
    // The thread may have finished with its timer still pending; left running, it would open the
    // password dialog while the frame is being closed.
    if (m_nTimer != 0) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    if (m_hLoadThread == nullptr) return;
    // The thread uses the SDK pointers that are about to be released: it
    // is waited for, and what it loaded is dropped.
    m_bLoadAbandoned = TRUE;
    // Messages are handled during the wait, so OnLoadFinished can be called in the middle of it;
    // the flag set above makes it leave the handle to this method.
    WaitPumping(m_hLoadThread);
    ::CloseHandle(m_hLoadThread);
    m_hLoadThread = nullptr;
    m_bLoadAbandoned = FALSE;
    m_pLoadedSetup.reset();
    // Its closing message, if still queued, finds nothing to do.
    MSG pending;
    // Removes just this one message. Left in the queue, a success message would reach
    // OnLoadFinished with the flag cleared again and start the timer anew.
    while (PeekMessageW(&pending, m_hWnd, WM_USER_LOADFIN, WM_USER_LOADFIN, PM_REMOVE)) {
    }
    if (BusyRunning()) StopBusy();
    EnableWindow(TRUE);
}

// Gives the device up whatever happens: failures are shown, but the reference is released and the
// pointer cleared in every case.
void CDlgMainControl::ReleaseDevice(BOOL lampsOff) {
    IOrvekQmDevice* device = theApp.m_pDevice;
    if (device == nullptr) return;
    try {
        if (lampsOff) SwitchLampsOff();
        LONG connected = 0;
        const HRESULT hr = device->get_Connected(&connected);
        if (FAILED(hr)) {
            SetError(IDS_SDK_ACCESS_ERROR, hr);
        } else if (connected != 0) {
            // Goes on after a failure, because the disconnect has to follow even if the switch or
            // buzzer could not be enabled.
            RestoreSwitchAndBuzzer(u"End", TRUE);
            Raise(device->Disconnect());
        }
    } catch (const ComFailure& e) {
        theApp.m_Log.Print(u"==== CDlgMainControl::End()  _com_error hr=%08lx \n", e.hr);
        SetError(IDS_SDK_ACCESS_ERROR, e.hr);
    }
    device->Release();
    theApp.m_pDevice = nullptr;
}

// Ends the session but keeps the window, so Start can show it again. Both threads are ended first
// because they use the SDK pointers released further down.
void CDlgMainControl::End() {
    Log(u"==== CDlgMainControl::End()  start \n");
    AbandonLoad();
    AbandonAfSetup();
    // A page's own exchange (the Ending page's send) ends before the device goes.
    if (m_pCurrentPage != nullptr) m_pCurrentPage->DestroyPage();
    ReleaseDevice(TRUE);
    // A later Start is a session of its own: its device choice is a first one.
    m_bFirstLoadDone = FALSE;
    ShowWindow(SW_HIDE);
}

// Ends the frame for good. After an End the device pointer is already null and little is left to
// do; otherwise the prism is moved while the device is still connected, and the lamps are left as
// they are.
void CDlgMainControl::Destroy() {
    if (BusyRunning()) StopBusy();
    AbandonLoad();
    AbandonAfSetup();
    if (m_pCurrentPage != nullptr) m_pCurrentPage->DestroyPage();
    if (theApp.m_pDevice != nullptr) {
        MoveDicOutOfPosition();
        ReleaseDevice(FALSE);
    }
    DestroyWindow();
}
