// The receive steps that read through the root object and the controller's
// text commands: system, composition, lamp types, password.
#include <string>

#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/com/Bstr.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupSteps.h"

namespace {

constexpr const WCHAR* kClass = u"CDataControl";

bool IsQmaf(int type) {
    return type == AF_Controller;
}
bool IsRevolverFamily(int type) {
    return type >= QM860PH_Controller && type <= QMOTYK_Controller;
}

// Character `index` (from 0) of an answer, 0 when the answer is shorter.
WCHAR At(const std::u16string& answer, std::size_t index) {
    return index < answer.size() ? answer[index] : 0;
}

// The reflected-light lamp word of a composition digit; `fromWho` tells the
// digits that only the controller's own detection gives.
const WCHAR* EpiLampWord(WCHAR digit) {
    switch (digit) {
        case u'1':
        case u'7': return u"INNER";
        case u'2':
        case u'8': return u"OUTER";
        case u'3': return u"EXFO";
        case u'4': return u"FIBER";
        default: return u"OFF";
    }
}

const WCHAR* DiaLampWord(WCHAR digit) {
    switch (digit) {
        case u'1':
        case u'7': return u"INNER";
        case u'2':
        case u'8': return u"OUTER";
        case u'5': return u"LED";
        default: return u"OFF";
    }
}

const WCHAR* FocusWord(WCHAR digit) {
    switch (digit) {
        case u'1': return u"FM";
        case u'2': return u"AF";
        default: return u"OFF";
    }
}

// A mounted flag from a composition setting: '1' mounted, '9' not, anything
// else as the controller detects it.
BOOL Mounted(WCHAR setting, WCHAR detected) {
    if (setting == u'1') return TRUE;
    if (setting == u'9') return FALSE;
    return detected == u'1' ? TRUE : FALSE;
}

void SetFixedComposition(SetupComposition& c, const WCHAR* epi, const WCHAR* focus, BOOL nosepiece) {
    SetupCopyText(c.szEpiLamp, epi);
    SetupCopyText(c.szDiaLamp, u"OFF");
    c.bNosepiece = nosepiece;
    c.bFilterCube = 0;
    c.bApertureStop = 0;
    c.bDic = 0;
    SetupCopyText(c.szFocus, focus);
}

}  // namespace

BOOL CDataControl::ReceiveDeviceSystem() {
    CSetupSteps steps(kClass, u"ReceiveDeviceSystem", kSetupReceiveError, m_nErrorId, m_hResult,
                      CSetupSteps::OnlySOk);
    IOrvekQm* root = theApp.m_pOrvekQm;
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    BSTR name = nullptr;
    if (!steps.Ok(1, root->get_SystemName(&name))) {
        SysFreeString(name);
        return FALSE;
    }
    if (name == nullptr) return steps.Fail(u"error 2", 0);
    SetupCopyText(m_Setup.szSystemName, name);
    SysFreeString(name);
    theApp.m_Log.SetTag(m_Setup.szSystemName);
    theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceSystem()  SystemName=%s \n", m_Setup.szSystemName);

    BSTR version = nullptr;
    if (!steps.Ok(1, root->ReadVersion(&version))) {
        SysFreeString(version);
        return FALSE;
    }
    if (version == nullptr) return steps.Fail(u"error 2", 0);
    SetupCopyText(m_Setup.szFirmwareVersion, version);
    SysFreeString(version);
    // The controller-type predicates read the global set-up's firmware for the rest of the read.
    SetupCopyText(theApp.m_SetupData.m_Setup.szFirmwareVersion, m_Setup.szFirmwareVersion);
    theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceSystem()  Version=%s \n", m_Setup.szFirmwareVersion);
    return steps.End();
}

BOOL CDataControl::ReceiveDeviceCompose() {
    CSetupSteps steps(kClass, u"ReceiveDeviceCompose", kSetupReceiveError, m_nErrorId, m_hResult,
                      CSetupSteps::OnlySOk);
    SetupRecord& r = m_Setup;
    const int type = theApp.m_InfoData.m_nControllerType;
    // The accessory string: one digit per position (nosepiece, reflected
    // lamp, transmitted lamp, filter cube, aperture stop, focus, DIC).
    std::u16string who;
    auto readWho = [&]() -> BOOL {
        steps.Line(u"rWHO bef");
        if (!ReceiveDeviceCommand(u"rWHO", who)) {
            steps.Line(u"rWHO ReceiveDeviceCommand error");
            return FALSE;
        }
        steps.Line(u"rWHO aft");
        return TRUE;
    };

    if (IsQmaf(type)) {
        steps.Line(u"QMAF");
        r.composeCurrent.bManual = 1;
        for (SetupComposition* c : {&r.composeCurrent, &r.composeAuto, &r.composeManual})
            SetFixedComposition(*c, u"OFF", u"AF", 1);
        theApp.m_Log.Print(u"++++ CDataControl::ReceiveDeviceCompose()  end QMAF\n");
        return TRUE;
    }
    if (IsRevolverFamily(type)) {
        steps.Line(u"QMNTorvex");
        r.composeCurrent.bManual = 1;
        if (!readWho()) return FALSE;
        const WCHAR* epi = At(who, 1) == u'4' ? u"FIBER" : u"OFF";
        for (SetupComposition* c : {&r.composeCurrent, &r.composeAuto, &r.composeManual})
            SetFixedComposition(*c, epi, u"OFF", 1);
        steps.Line(u"end QMNTorvex");
        return TRUE;
    }

    IOrvekQmDevice* device = theApp.m_pDevice;
    if (!steps.Ok(1, S_OK, device)) return FALSE;
    LONG simulation = 0;
    if (!steps.Ok(1, device->get_IsSimulation(&simulation))) return FALSE;
    if (simulation != 0) {
        steps.Line(u"Simulation");
        r.composeCurrent.bManual = 1;
        r.composeManual.bManual = 1;
    } else {
        steps.Line(u"not Simulation");
    }
    if (!readWho()) return FALSE;
    // Without the seven digits there is nothing to fall back on.
    if (who.size() < 7) return steps.Fail(u"error 2 rWHO", 0);
    SetupCopyText(r.composeAuto.szEpiLamp, EpiLampWord(who[1]));

    // The third character of an "rCSB" answer is the composition setting.
    std::u16string answer;
    auto setting = [&](const WCHAR* command, WCHAR& c) -> BOOL {
        if (!ReceiveDeviceCommand(command, answer)) return FALSE;
        c = At(answer, 2);
        return TRUE;
    };
    WCHAR c = 0;
    if (!setting(u"rCSB2", c)) return FALSE;
    bool epiSet = c >= u'1' && c <= u'9' && c != u'5' && c != u'6';
    SetupCopyText(r.composeManual.szEpiLamp, EpiLampWord(epiSet ? c : who[1]));
    if (!setting(u"rCSB4", c)) return FALSE;
    bool diaSet = c == u'1' || c == u'2' || c == u'5' || c == u'7' || c == u'8' || c == u'9';
    SetupCopyText(r.composeManual.szDiaLamp, DiaLampWord(diaSet ? c : who[2]));
    if (!setting(u"rCSB1", c)) return FALSE;
    r.composeManual.bNosepiece = Mounted(c, who[0]);
    if (!setting(u"rCSB6", c)) return FALSE;
    r.composeManual.bFilterCube = Mounted(c, who[3]);
    if (!setting(u"rCSB7", c)) return FALSE;
    r.composeManual.bApertureStop = Mounted(c, who[4]);
    if (type == QM720WKR_Controller) {
        for (SetupComposition* k : {&r.composeCurrent, &r.composeAuto, &r.composeManual}) {
            k->bDic = 0;
            SetupCopyText(k->szFocus, u"OFF");
        }
    } else {
        if (!setting(u"rCSB9", c)) return FALSE;
        r.composeManual.bDic = Mounted(c, who[6]);
        if (!setting(u"rCSB8", c)) return FALSE;
        SetupCopyText(r.composeManual.szFocus, FocusWord(c == u'1' || c == u'2' || c == u'9' ? c : who[5]));
    }

    if (!steps.Ok(1, device->get_IsSimulation(&simulation))) return FALSE;
    if (simulation != 0) {
        r.composeCurrent = r.composeCurrent.bManual ? r.composeManual : r.composeAuto;
    }
    return steps.End();
}

BOOL CDataControl::ReceiveDeviceLamp() {
    CSetupSteps steps(kClass, u"ReceiveDeviceLamp", kSetupReceiveError, m_nErrorId, m_hResult,
                      CSetupSteps::OnlySOk);
    if (!theApp.IsLampSelectable()) {
        steps.Line(u"return");
        return TRUE;
    }
    std::u16string kinds;
    if (!ReceiveDeviceCommand(u"rLRK", kinds)) return FALSE;
    m_Setup.nEpiLampType = kinds.front() == u'1' ? 1 : 0;
    m_Setup.nDiaLampType = kinds.back() == u'1' ? 1 : 0;
    return steps.End();
}

BOOL CDataControl::ReceiveDevicePassword() {
    CSetupSteps steps(kClass, u"ReceiveDevicePassword", kSetupReceiveError, m_nErrorId, m_hResult,
                      CSetupSteps::OnlySOk);
    const int type = theApp.m_InfoData.m_nControllerType;
    if (IsQmaf(type) || IsRevolverFamily(type)) {
        steps.Line(u"QMAF or QMNTorvex return");
        return TRUE;
    }
    IOrvekQm* root = theApp.m_pOrvekQm;
    if (!steps.Ok(1, S_OK, root)) return FALSE;
    BSTR password = nullptr;
    if (!steps.Ok(1, root->get_Password(&password))) {
        SysFreeString(password);
        return FALSE;
    }
    if (password == nullptr) return steps.OutOfRange(2);
    SetupCopyText(m_Setup.szPassword, password);
    SysFreeString(password);
    return steps.End();
}
