/*
 * Runs a whole set-up exchange with the microscope and carries its text commands. Two step tables
 * drive the section methods in a fixed order, with progress posted after each step and the first
 * failure ending the run. A send is bracketed by SendEnableDEC(0) and SendEnableDEC(1) and
 * finished by closing commands chosen by controller type. Commands reach the device through the
 * SDK pointers in theApp, and a failing one leaves its error id in m_nErrorId and its HRESULT in
 * m_hResult.
 */
#include <string>
#include <string_view>
#include <vector>

#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/ui/Messaging.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupSteps.h"

// Delegates to the default constructor first, so that whatever is not copied here starts from its
// defaults; with no owner window yet, the exchange runs silently.
CDataControl::CDataControl(const CSetupData& source) : CDataControl() {
    m_Setup = source.m_Setup;
    m_bLoaded = source.m_bLoaded;
    m_bFromFile = source.m_bFromFile;
    m_strFileName = source.m_strFileName;
    m_bSent = source.m_bSent;
}

namespace {

using Step = BOOL (CDataControl::*)();
// The name serves the error log; run is called on the current object through the member pointer.
struct StepRow {
    const WCHAR* name;
    Step run;
    int percent;  // posted after the step
};

}  // namespace

// A failure leaves the flags alone, but the sections read before it have already changed m_Setup,
// which is one reason to run this on a copy. Keep the table's order: the interlock step uses
// composition and filter values of the same record.
BOOL CDataControl::ReceiveDevice() {
    static const StepRow kSteps[] = {
        {u"ReceiveDeviceSystem", &CDataControl::ReceiveDeviceSystem, 15},
        {u"ReceiveDeviceCompose", &CDataControl::ReceiveDeviceCompose, 20},
        {u"ReceiveDeviceNosepiece", &CDataControl::ReceiveDeviceNosepiece, 30},
        {u"ReceiveDeviceFilter", &CDataControl::ReceiveDeviceFilter, 40},
        {u"ReceiveDeviceInterlock", &CDataControl::ReceiveDeviceInterlock, 60},
        {u"ReceiveDeviceControl", &CDataControl::ReceiveDeviceControl, 70},
        {u"ReceiveDeviceLamp", &CDataControl::ReceiveDeviceLamp, 80},
        {u"ReceiveDevicePassword", &CDataControl::ReceiveDevicePassword, 90},
    };
    theApp.m_Log.Print(u"++++ CDataControl::ReceiveDevice()  start \n");
    PostProgress(kProgressReceive, 10);
    for (const StepRow& step : kSteps) {
        if (!(this->*step.run)()) {
            theApp.m_Log.Print(u"++++ CDataControl::ReceiveDevice()  error %s \n", step.name);
            return FALSE;
        }
        // The interlock step also posts values of its own, from 42 up, between the 40 and the 60
        // of this table.
        PostProgress(kProgressReceive, step.percent);
    }
    // For AF_Controller the interlock step returns before it reads a preset, and the clamp is left
    // out as well.
    if (theApp.m_InfoData.m_nControllerType != AF_Controller) {
        ClampPresets();
    }
    PostProgress(kProgressReceive, 100);
    // The record now mirrors the device, so it counts neither as file content nor as sent.
    // CQMSetupCtrl::End looks at the sent flag of the global set-up when it decides about switch
    // and buzzer.
    m_bLoaded = TRUE;
    m_bFromFile = FALSE;
    m_bSent = FALSE;
    theApp.m_Log.Print(u"++++ CDataControl::ReceiveDevice()  end \n");
    return TRUE;
}

BOOL CDataControl::SendDevice() {
    static const StepRow kSteps[] = {
        {u"SendDeviceSystem", &CDataControl::SendDeviceSystem, 15},
        {u"SendDeviceCompose", &CDataControl::SendDeviceCompose, 20},
        {u"SendDeviceNosepiece", &CDataControl::SendDeviceNosepiece, 30},
        {u"SendDeviceFilter", &CDataControl::SendDeviceFilter, 40},
        {u"SendDeviceInterlock", &CDataControl::SendDeviceInterlock, 60},
        {u"SendDeviceControl", &CDataControl::SendDeviceControl, 70},
        {u"SendDeviceLamp", &CDataControl::SendDeviceLamp, 80},
        {u"SendDevicePassword", &CDataControl::SendDevicePassword, 85},
    };
    auto failed = [](const WCHAR* name) {
        theApp.m_Log.Print(u"++++ CDataControl::SendDevice()  error %s \n", name);
        return FALSE;
    };
    theApp.m_Log.Print(u"++++ CDataControl::SendDevice()  start \n");
    PostProgress(kProgressSend, 5);
    // The controller stores the set-up once, with the closing command: its
    // commit commands are held back until every section went out.
    if (!SendEnableDEC(0)) return failed(u"SendEnableDEC");
    PostProgress(kProgressSend, 10);
    for (const StepRow& step : kSteps) {
        if (!(this->*step.run)()) return failed(step.name);
        PostProgress(kProgressSend, step.percent);
    }
    // Commit commands have to pass again before the closing list, which consists of them for
    // several types.
    if (!SendEnableDEC(1)) return failed(u"SendEnableDEC");
    PostProgress(kProgressSend, 90);

    // The list stays empty for AF_Controller: the loop below does not run and the send counts as
    // complete. QM720WKR_Controller needs two commands, and they go out in this order.
    std::vector<const WCHAR*> closing;
    const int type = theApp.m_InfoData.m_nControllerType;
    if (type >= QM860PH_Controller && type <= QMOTYK_Controller) {
        closing = {u"cUPD"};
    } else if (type == QM720WKR_Controller) {
        closing = {u"cDEC0:10", u"cDEC0:11"};
    } else if (type != AF_Controller) {
        closing = {u"cDEC0:1"};
    }
    for (const WCHAR* command : closing) {
        if (!SendDeviceCommand(command)) {
            // The commit commands' lines carry a second parenthesis.
            const bool commit = std::u16string_view(command).starts_with(u"cDEC");
            theApp.m_Log.Print(u"++++ CDataControl::SendDevice()  error SendDeviceCommand(%s)%s \n", command,
                               commit ? u")" : u"");
            return FALSE;
        }
    }
    PostProgress(kProgressSend, 100);
    m_bSent = TRUE;
    theApp.m_Log.Print(u"++++ CDataControl::SendDevice()  end \n");
    return TRUE;
}

// Without an owner m_nPercent stays unchanged too. The message is posted, not sent, so the
// exchange never waits for the window to handle it.
void CDataControl::PostProgress(WPARAM phase, int percent) {
    if (m_hWndOwner == nullptr) {
        return;
    }
    m_nPercent = percent;
    PostMessageW(m_hWndOwner, WM_USER_PROGRESS, phase, percent);
}

// Writes reply just on success, so a caller's text survives a failure. An answer that is missing
// or empty is an error even when the call returned S_OK; m_hResult is then 0, which tells this
// case from a failed call.
BOOL CDataControl::ReceiveDeviceCommand(const WCHAR* command, std::u16string& reply) {
    theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceCommand()  start [%.16s]\n", command ? command : u"");
    IOrvekQm* root = theApp.m_pOrvekQm;
    BSTR answer = nullptr;
    // Starting from E_POINTER sends a missing root down the same error path as a failed call.
    HRESULT hr = E_POINTER;
    if (root != nullptr) {
        BSTR text = SysAllocString(command ? command : u"");
        hr = root->GetData2(text, &answer);
        SysFreeString(text);
    }
    if (hr != S_OK) {
        // Any answer belongs to this method and is freed on each path; SysFreeString accepts null.
        SysFreeString(answer);
        theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceCommand()  error 1 hr=%08lx \n", hr);
        m_nErrorId = kSetupReceiveError;
        m_hResult = hr;
        return FALSE;
    }
    if (answer == nullptr) {
        theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceCommand()  error 2 !bstrResponce \n");
        m_nErrorId = kSetupReceiveError;
        m_hResult = 0;
        return FALSE;
    }
    // The length comes from the BSTR itself, so a null character inside the answer does not cut
    // it.
    std::u16string text(answer, SysStringLen(answer));
    SysFreeString(answer);
    if (text.empty()) {
        theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceCommand()  error 3 !strWork.GetLength() \n");
        m_nErrorId = kSetupReceiveError;
        m_hResult = 0;
        return FALSE;
    }
    reply = std::move(text);
    theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceCommand()  end \n");
    return TRUE;
}

// Anything but S_OK counts as failure, success codes such as S_FALSE included.
BOOL CDataControl::SendDeviceCommand(const WCHAR* command) {
    theApp.m_Log.Print(u"++++ CDataControl::SendDeviceCommand()  start [%.16s]\n", command ? command : u"");
    IOrvekQm* root = theApp.m_pOrvekQm;
    HRESULT hr = E_POINTER;
    if (root != nullptr) {
        BSTR text = SysAllocString(command ? command : u"");
        hr = root->SendData(text);
        SysFreeString(text);
    }
    if (hr != S_OK) {
        theApp.m_Log.Print(u"++++ CDataControl::SendDeviceCommand()  error 1 hr=%08lx \n", hr);
        m_nErrorId = kSetupSendError;
        m_hResult = hr;
        return FALSE;
    }
    theApp.m_Log.Print(u"++++ CDataControl::SendDeviceCommand()  end\n");
    return TRUE;
}

// Controllers outside the QMN series take no such command, so for them this succeeds without a
// call and SendDevice can use it for every type.
BOOL CDataControl::SendEnableDEC(int value) {
    CSetupSteps steps(u"CDataControl", u"SendEnableDEC", kSetupSendError, m_nErrorId, m_hResult);
    if (!theApp.IsQMNSeries()) {
        steps.Line(u"!QMNSeries return");
        return steps.End();
    }
    IOrvekQmDevice* device = theApp.m_pDevice;
    HRESULT hr = E_POINTER;
    if (device != nullptr) {
        BSTR cookie = SysAllocString(u"");
        BSTR command = SysAllocString(u"SET_ENABLE_DEC:");
        hr = device->SendLongData(cookie, command, value);
        SysFreeString(command);
        SysFreeString(cookie);
    }
    // More lenient than the text commands: a failure code ends the step, while a success code
    // other than S_OK is logged and passed over.
    if (FAILED(hr)) {
        theApp.m_Log.Print(u"++++ CDataControl::SendEnableDEC()  _com_error hr=%08lx \n", hr);
        m_nErrorId = kSetupSendError;
        m_hResult = hr;
        return FALSE;
    }
    if (hr != S_OK) {
        theApp.m_Log.Print(u"++++ CDataControl::SendEnableDEC()  error skip 1 hr=%08lx \n", hr);
    }
    return steps.End();
}
