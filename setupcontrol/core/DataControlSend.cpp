// The send steps that write through the root object and the controller's
// text commands: system name, composition, lamp types, password.
#include <string>

#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/base/Format.h"
#include "platform/com/Bstr.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupSteps.h"

namespace {

constexpr const WCHAR* kClass = u"CDataControl";

bool HasNoSetUpMembers(int type) {
    return type == AF_Controller || (type >= QM860PH_Controller && type <= QMOTYK_Controller);
}

bool Is(const WCHAR* word, const WCHAR* expected) {
    return std::u16string_view(word) == expected;
}

// Composition setting codes: 0 hands a position back to the controller's
// own detection, 9 declares it absent, 1 to 5 name what is mounted.
int EpiLampCode(const WCHAR* word) {
    if (Is(word, u"INNER")) return 1;
    if (Is(word, u"OUTER")) return 2;
    if (Is(word, u"EXFO")) return 3;
    if (Is(word, u"FIBER")) return 4;
    if (Is(word, u"LED")) return 5;
    return 9;
}

int DiaLampCode(const WCHAR* word) {
    if (Is(word, u"INNER")) return 1;
    if (Is(word, u"OUTER")) return 2;
    return 9;
}

int FocusCode(const WCHAR* word) {
    if (Is(word, u"FM")) return 1;
    if (Is(word, u"AF")) return 2;
    return 9;
}

// A step that puts one text member of the root, for the controller types
// that have it.
template <class Put>
BOOL SendRootText(const WCHAR* step, const WCHAR* text, int& errorId, HRESULT& hr, Put put) {
    CSetupSteps steps(kClass, step, kSetupSendError, errorId, hr, CSetupSteps::OnlySOk);
    if (HasNoSetUpMembers(theApp.m_InfoData.m_nControllerType)) {
        steps.Line(u"QMAF or QMNTorvex return");
        return TRUE;
    }
    IOrvekQm* root = theApp.m_pOrvekQm;
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    BSTR value = SysAllocString(text);
    HRESULT result = put(root, value);
    SysFreeString(value);
    if (!steps.Ok(1, result)) return FALSE;
    return steps.End();
}

}  // namespace

BOOL CDataControl::SendDeviceSystem() {
    return SendRootText(u"SendDeviceSystem", m_Setup.szSystemName, m_nErrorId, m_hResult,
                        [](IOrvekQm* root, BSTR v) { return root->put_SystemName(v); });
}

BOOL CDataControl::SendDeviceCompose() {
    CSetupSteps steps(kClass, u"SendDeviceCompose", kSetupSendError, m_nErrorId, m_hResult, CSetupSteps::OnlySOk);
    const int type = theApp.m_InfoData.m_nControllerType;
    if (HasNoSetUpMembers(type)) {
        steps.Line(u"QMAF or QMNTorvex return");
        return TRUE;
    }
    const SetupComposition& c = m_Setup.composeCurrent;
    const bool manual = c.bManual != 0;
    steps.Line(manual ? u"isManual" : u"!isManual");
    struct Setting {
        int position;
        int code;
    };
    const Setting settings[] = {
        {2, EpiLampCode(c.szEpiLamp)},   {4, DiaLampCode(c.szDiaLamp)},    {1, c.bNosepiece ? 1 : 9},
        {6, c.bFilterCube ? 1 : 9},      {7, c.bApertureStop ? 1 : 9},     {9, c.bDic ? 1 : 9},
        {8, FocusCode(c.szFocus)},
    };
    // Controller type 4 has no DIC or focus setting.
    const int count = type == QM720WKR_Controller ? 5 : 7;
    for (int i = 0; i < count; ++i) {
        std::u16string command = qm::Format(u"cCSA%d:%d", settings[i].position, manual ? settings[i].code : 0);
        if (!SendDeviceCommand(command.c_str())) return FALSE;
    }
    return steps.End();
}

BOOL CDataControl::SendDeviceLamp() {
    CSetupSteps steps(kClass, u"SendDeviceLamp", kSetupSendError, m_nErrorId, m_hResult, CSetupSteps::OnlySOk);
    if (!theApp.IsLampSelectable()) {
        steps.Line(u"return");
        return TRUE;
    }
    std::u16string command = qm::Format(u"cLRJ%d%d", m_Setup.nEpiLampType, m_Setup.nDiaLampType);
    if (!SendDeviceCommand(command.c_str())) return FALSE;
    return steps.End();
}

BOOL CDataControl::SendDevicePassword() {
    return SendRootText(u"SendDevicePassword", m_Setup.szPassword, m_nErrorId, m_hResult,
                        [](IOrvekQm* root, BSTR v) { return root->put_Password(v); });
}
