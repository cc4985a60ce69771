#pragma once
// The module object of an in-process server: its class table, instance
// handle and type library, the cached class objects, and what the four
// exported entry points do.
//
//   BEGIN_OBJECT_MAP(ObjectMap)
//       OBJECT_ENTRY(CLSID_Calc, CCalc)
//   END_OBJECT_MAP()
//   CComModule _Module;
//   // DllMain: _Module.Init(ObjectMap, instance, &LIBID_Calc) / _Module.Term()
//   // DllGetClassObject: _Module.GetClassObject(...), and so on.
#include <string>

#include "platform/atl/ModuleLock.h"
#include "platform/base/Module.h"
#include "platform/atl/Registrar.h"
#include "platform/atl/ThreadModel.h"
#include "platform/com/Unknown.h"

// One row of the class table.
struct _ATL_OBJMAP_ENTRY {
    const CLSID* pclsid;                              // null ends the table
    HRESULT (*pfnUpdateRegistry)(BOOL bRegister);     // writes or removes the class's keys
    HRESULT (*pfnGetClassObject)(void* pv, REFIID riid, LPVOID* result);  // class-object creator
    HRESULT (*pfnCreateInstance)(void* pv, REFIID riid, LPVOID* result);  // instance creator
    IUnknown* pCF;                                    // the class object, made on first request
    DWORD dwRegister;
    LPCOLESTR (*pfnGetObjectDescription)();           // hooks this system leaves unused
    const void* (*pfnGetCategoryMap)();
    void (*pfnObjectMain)(bool starting);
};

#define BEGIN_OBJECT_MAP(x) static _ATL_OBJMAP_ENTRY x[] = {
#define OBJECT_ENTRY(clsid, class)                                                                         \
    {&(clsid), class::UpdateRegistry, class::_ClassFactoryCreatorClass::CreateInstance,                     \
     class::_CreatorClass::CreateInstance, nullptr, 0, class::GetObjectDescription, class::GetCategoryMap, \
     class::ObjectMain},
#define END_OBJECT_MAP() {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr}};

class CComModule : public CAtlModule {
public:
    HRESULT Init(_ATL_OBJMAP_ENTRY* objectMap, HINSTANCE instance, const GUID* libid = nullptr);
    // Releases the cached class objects.
    void Term();

    HINSTANCE GetModuleInstance() const { return m_hInst; }
    // The path of the module's file.
    std::u16string ModulePath() const;

    // The row's class object (created on first request, under the module's
    // lock) asked for riid; a class not in the table: CLASS_E_CLASSNOTAVAILABLE.
    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, LPVOID* result);
    HRESULT DllCanUnloadNow() const { return GetLockCount() == 0 ? S_OK : S_FALSE; }
    // Every row's registration (or only clsid's), then the type library.
    HRESULT RegisterServer(BOOL registerTypeLib = FALSE, const CLSID* clsid = nullptr);
    HRESULT UnregisterServer(BOOL unregisterTypeLib = FALSE, const CLSID* clsid = nullptr);
    HRESULT RegisterTypeLib();
    HRESULT UnRegisterTypeLib();
    // The keys of one class, with this module as its server.
    HRESULT UpdateClassRegistry(REFCLSID clsid, const qm::atl::ClassRegistration& reg, BOOL registering);

    _ATL_OBJMAP_ENTRY* m_pObjMap = nullptr;
    HINSTANCE m_hInst = nullptr;
    GUID m_libid = GUID_NULL;
    CComCriticalSection m_csObjMap;

private:
    HRESULT UpdateServerRegistry(BOOL registering, BOOL typeLib, const CLSID* clsid);
};

// The registration routine of a class, from a qm::atl::ClassRegistration.
#define DECLARE_CLASS_REGISTRATION(...)                                                         \
    static HRESULT UpdateRegistry(BOOL bRegister) {                                             \
        auto* module = static_cast<CComModule*>(_pAtlModule);                                   \
        if (module == nullptr) return E_UNEXPECTED;                                             \
        return module->UpdateClassRegistry(GetObjectCLSID(), qm::atl::ClassRegistration{__VA_ARGS__}, bRegister); \
    }
#define DECLARE_NO_REGISTRY() \
    static HRESULT UpdateRegistry(BOOL) { return S_OK; }

// For a server whose DllMain only starts and ends its module object: made on
// attach and destroyed on detach, because the detach at process exit may come
// after the server's static objects are gone.
inline void UpdateServerModule(CComModule*& module, DWORD reason, _ATL_OBJMAP_ENTRY* objectMap, HINSTANCE instance,
                               const GUID* libid) {
    if (reason == DLL_PROCESS_ATTACH) {
        module = new CComModule;
        module->Init(objectMap, instance, libid);
    }
    if (reason == DLL_PROCESS_DETACH && module != nullptr) {
        module->Term();
        delete module;
        module = nullptr;
    }
}
