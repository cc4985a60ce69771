// The parameter component: its type library (the parameter interfaces and
// their events), the enumeration-set class and the extension class,
// registered like any in-process server.
#include "outside/QelParam2/QelEnumerationSet.h"
#include "outside/QelParam2/QelParam2Dispatch.h"
#include "outside/QelParam2/QelParameterExtension.h"
#include "platform/base/Module.h"

namespace {

qm::TypeLibrary g_typeLib({LIBID_QelParam2Lib, kQelParam2LibMajor, kQelParam2LibMinor, u"QelParam2Lib",
                           u"QelParam2 1.0 Type Library", kQelParam2DispatchInfos});

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_QelEnumerationSet, CQelEnumerationSet)
    OBJECT_ENTRY(CLSID_QelParameterExtension, CQelParameterExtension)
END_OBJECT_MAP()

// Made and destroyed by DllMain (UpdateServerModule).
CComModule* g_module = nullptr;

}  // namespace

QM_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    UpdateServerModule(g_module, reason, ObjectMap, instance, &LIBID_QelParam2Lib);
    return TRUE;
}

QM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
    return g_module->GetClassObject(clsid, riid, object);
}
QM_EXPORT HRESULT DllCanUnloadNow() { return g_module->DllCanUnloadNow(); }
QM_EXPORT HRESULT DllRegisterServer() { return g_module->RegisterServer(TRUE); }
QM_EXPORT HRESULT DllUnregisterServer() { return g_module->UnregisterServer(TRUE); }
