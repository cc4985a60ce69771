#include <string>

#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/ui/Messaging.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupSteps.h"

CDataControl::CDataControl(const CSetupData& source) : CDataControl() {
    m_Setup = source.m_Setup;
    m_bLoaded = source.m_bLoaded;
    m_bFromFile = source.m_bFromFile;
    m_strFileName = source.m_strFileName;
    m_bSent = source.m_bSent;
}

void CDataControl::PostProgress(WPARAM phase, int percent) {
    if (m_hWndOwner == nullptr) {
        return;
    }
    m_nPercent = percent;
    PostMessageW(m_hWndOwner, WM_USER_PROGRESS, phase, percent);
}

BOOL CDataControl::ReceiveDeviceCommand(const WCHAR* command, std::u16string& reply) {
    theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceCommand()  start [%.16s]\n", command ? command : u"");
    IOrvekQm* root = theApp.m_pOrvekQm;
    BSTR answer = nullptr;
    HRESULT hr = E_POINTER;
    if (root != nullptr) {
        BSTR text = SysAllocString(command ? command : u"");
        hr = root->GetData2(text, &answer);
        SysFreeString(text);
    }
    if (hr != S_OK) {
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
