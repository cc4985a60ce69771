// The QMSetup module of controls: its two class factories, their
// registration, the type library and the exported entry points.
#include "platform/mfc/OleControlModule.h"
#include "setupcontrol/control/QMSetupCtrl.h"
#include "setupcontrol/control/QMSetupPropPage.h"
#include "setupcontrol/core/QMSetupApp.h"

namespace {

// Known to the process while the module is loaded; registration writes it
// under the module's path.
qm::TypeLibrary g_typeLib(QMSetupTypeLibInfo());

// OLEMISC_SETCLIENTSITEFIRST asks the container to hand over its client site before the control's
// state is loaded, so ambient properties are within reach during loading.
// OLEMISC_ACTIVATEWHENVISIBLE together with OLEMISC_INSIDEOUT lets the control go live as soon as
// it shows, without a double click.
constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;

// Constructing the static object links it into the module's list of factories. That list is how
// AfxDllGetClassObject and UpdateRegistryAll reach it, as nothing here names g_controlFactory
// again.
class CQMSetupCtrlFactory : public COleObjectFactory {
public:
    CQMSetupCtrlFactory() : COleObjectFactory(CLSID_QMSetup, &AfxCreateObject<CQMSetupCtrl>, kQMSetupCtrlProgId) {}
    BOOL UpdateRegistry(BOOL bRegister) override {
        if (!bRegister) return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
        return AfxOleRegisterControlClass(AfxGetInstanceHandle(), m_clsid, m_lpszProgID, IDS_QMSETUP, IDB_QMSETUP,
                                          afxRegApartmentThreading, kMiscStatus, LIBID_QMSETUPLib, kQMSetupLibMajor,
                                          kQMSetupLibMinor);
    }
} g_controlFactory;

class CQMSetupPropPageFactory : public COleObjectFactory {
public:
    CQMSetupPropPageFactory()
        : COleObjectFactory(CLSID_QMSetupPropPage, &AfxCreateObject<CQMSetupPropPage>, kQMSetupPropPageProgId) {}
    BOOL UpdateRegistry(BOOL bRegister) override {
        // Property page registration takes no ProgID, so there is none to remove here, unlike the
        // control's factory.
        if (!bRegister) return AfxOleUnregisterClass(m_clsid, nullptr);
        return AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), m_clsid, IDS_QMSETUP_PPG,
                                               afxRegApartmentThreading);
    }
} g_pageFactory;

}  // namespace

QM_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) { return AfxDllMain(instance, reason); }

QM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
    return AfxDllGetClassObject(clsid, riid, object);
}

QM_EXPORT HRESULT DllCanUnloadNow() { return AfxDllCanUnloadNow(); }

QM_EXPORT HRESULT DllRegisterServer() {
    // The type library goes first and a failure returns before a class is touched, so the two
    // error codes tell how far the registration got.
    if (!AfxOleRegisterTypeLib(AfxGetInstanceHandle(), LIBID_QMSETUPLib)) return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
    return S_OK;
}

QM_EXPORT HRESULT DllUnregisterServer() {
    // Same order as registering: while the type library cannot be removed, the class entries stay
    // as they are.
    if (!AfxOleUnregisterTypeLib(LIBID_QMSETUPLib, kQMSetupLibMajor, kQMSetupLibMinor)) return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
    return S_OK;
}
