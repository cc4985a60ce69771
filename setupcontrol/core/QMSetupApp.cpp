/*
 * Holds the single application object, the lifetime of its two SDK pointers and the questions
 * about what the connected controller can do. The predicates combine the controller type from the
 * information block with the firmware text from the global set-up, so their answers are only as
 * current as those two.
 */
#include "setupcontrol/core/QMSetupApp.h"

namespace {

// Firmware texts compare by wide-character code points.
int CompareVersion(const WCHAR* version, const WCHAR* reference) {
    // The sign gives the order, decided at the first differing character: "V2.05" against "V2.10"
    // yields '0' - '1' = -1. An empty version sorts below any reference that has text.
    while (*version != 0 && *version == *reference) {
        ++version;
        ++reference;
    }
    return static_cast<int>(*version) - static_cast<int>(*reference);
}

}  // namespace

CQMSetupApp theApp;

CQMSetupApp::CQMSetupApp()
    : m_pOrvekQm(nullptr),
      m_pDevice(nullptr),
      m_nVersionMargin(0),
      m_bPasswordAccepted(FALSE),
      m_nZDriveType(0) {}

CQMSetupApp::~CQMSetupApp() {
    // The device goes before the root object, the same order as in InitInstance.
    if (m_pDevice != nullptr) {
        m_pDevice->Release();
        m_pDevice = nullptr;
    }
    if (m_pOrvekQm != nullptr) {
        m_pOrvekQm->Release();
        m_pOrvekQm = nullptr;
    }
}

BOOL CQMSetupApp::InitInstance() {
    BOOL result = COleControlModule::InitInstance();
    if (result) {
        // Clearing each pointer after its release keeps the destructor from releasing it a second
        // time. When the base fails, both are left as they are.
        if (m_pDevice != nullptr) {
            m_pDevice->Release();
            m_pDevice = nullptr;
        }
        if (m_pOrvekQm != nullptr) {
            m_pOrvekQm->Release();
            m_pOrvekQm = nullptr;
        }
    }
    return result;
}

BOOL CQMSetupApp::IsQMNSeries() const {
    int type = m_InfoData.m_nControllerType;
    return type >= 4 && type <= 7 ? TRUE : FALSE;
}

BOOL CQMSetupApp::IsNosepieceControl() {
    int type = m_InfoData.m_nControllerType;
    const WCHAR* version = m_SetupData.m_Setup.szFirmwareVersion;
    m_Log.Print(u"++++ IsNosepieceControl=%d [%s]\n", type, version);
    if (type >= 1 && type <= 4) {
        return TRUE;
    }
    // Types 5 and 6 depend on the firmware text, so they answer FALSE while it is still empty, as
    // it is after the set-up's Reset.
    if (type == 5 || type == 6) {
        return CompareVersion(version, u"V2.10") >= 0 ? TRUE : FALSE;
    }
    return FALSE;
}

BOOL CQMSetupApp::IsLampSelectable() const {
    int type = m_InfoData.m_nControllerType;
    if (type == 2) {
        return TRUE;
    }
    return type == 4 && CompareVersion(m_SetupData.m_Setup.szFirmwareVersion, u"V2.20") >= 0 ? TRUE : FALSE;
}
