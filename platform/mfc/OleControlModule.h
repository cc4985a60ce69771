#pragma once
// The module of controls: its application object (COleControlModule), the
// class factories of its controls and property pages (COleObjectFactory),
// their registration, and what its exported entry points do.
//
// What is per module (the factory list, the lock count, the instance handle)
// lives in inline variables and functions of this header: a module is built
// with hidden symbols, so each module has its own.
//
//   class CMyApp : public COleControlModule { ... } theApp;
//   // in the control's source:
//   class CMyCtrlFactory : public COleObjectFactory { UpdateRegistry(...) } factory(CLSID_My, AfxCreateObject<CMyCtrl>, u"My.Ctrl.1");
//   QM_EXPORT BOOL DllMain(HINSTANCE i, DWORD r, LPVOID) { return AfxDllMain(i, r); }
//   QM_EXPORT HRESULT DllGetClassObject(REFCLSID c, REFIID i, LPVOID* o) { return AfxDllGetClassObject(c, i, o); }
//   QM_EXPORT HRESULT DllCanUnloadNow() { return AfxDllCanUnloadNow(); }
#include "platform/atl/ModuleLock.h"
#include "platform/base/Module.h"
#include "platform/com/Unknown.h"
#include "platform/mfc/WinApp.h"

// The application object of a module of controls. It is not the process's
// application: the program that hosts the controls keeps its own.
class COleControlModule;
inline COleControlModule* afxControlModule = nullptr;

class COleControlModule : public CWinApp {
public:
    // Inline, so the lock count belongs to the module that defines the object.
    COleControlModule() : CWinApp(nullptr, FALSE) { afxControlModule = this; }
    ~COleControlModule() override {
        if (afxControlModule == this) afxControlModule = nullptr;
    }
    BOOL InitInstance() override { return TRUE; }

    HINSTANCE m_hInstance = nullptr;
    CAtlModule m_lock;  // every live object and factory lock of the module
};

// The module's instance handle, once its DllMain has run.
inline HINSTANCE AfxGetInstanceHandle() { return afxModuleInstance; }

// Registry flags of a class.
inline constexpr int afxRegDefault = 0x0000;
inline constexpr int afxRegApartmentThreading = 0x0002;

// Writes a control class's keys: the class with its type name (string
// `idTypeName` of the module), ProgID, server and threading model, "Control",
// "ToolboxBitmap32" (the module and `idBitmap`), "MiscStatus\1", "TypeLib"
// and "Version"; and the ProgID's key.
BOOL AfxOleRegisterControlClass(HINSTANCE instance, REFCLSID clsid, LPCWSTR progId, UINT idTypeName, UINT idBitmap,
                                int regFlags, DWORD miscStatus, REFGUID libid, WORD verMajor, WORD verMinor);
// A property page's keys: the class with its type name and server.
BOOL AfxOleRegisterPropertyPageClass(HINSTANCE instance, REFCLSID clsid, UINT idTypeName, int regFlags);
// Removes the class's keys and its ProgID's (when given).
BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCWSTR progId);
// The type library the module defines (qm::TypeLibrary), under the module's path.
BOOL AfxOleRegisterTypeLib(HINSTANCE instance, REFGUID libid);
BOOL AfxOleUnregisterTypeLib(REFGUID libid, WORD verMajor, WORD verMinor);

// A static object per creatable class of the module. Its counts lock the
// module, so a client holding a factory keeps the module loaded.
class COleObjectFactory : public IClassFactory {
public:
    using CreateProc = IUnknown* (*)();  // a new object with no reference

    COleObjectFactory(REFCLSID clsid, CreateProc create, LPCWSTR progId)
        : m_clsid(clsid), m_pfnCreate(create), m_lpszProgID(progId), m_pNextFactory(First()) {
        First() = this;
    }
    virtual ~COleObjectFactory() {
        for (COleObjectFactory** p = &First(); *p != nullptr; p = &(*p)->m_pNextFactory)
            if (*p == this) {
                *p = m_pNextFactory;
                break;
            }
    }
    COleObjectFactory(const COleObjectFactory&) = delete;
    COleObjectFactory& operator=(const COleObjectFactory&) = delete;

    // Writes or removes the class's registry keys.
    virtual BOOL UpdateRegistry(BOOL bRegister) = 0;

    // Every factory of the module; FALSE as soon as one fails.
    static BOOL UpdateRegistryAll(BOOL bRegister) {
        for (COleObjectFactory* f = First(); f != nullptr; f = f->m_pNextFactory)
            if (!f->UpdateRegistry(bRegister)) return FALSE;
        return TRUE;
    }
    static HRESULT GetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        for (COleObjectFactory* f = First(); f != nullptr; f = f->m_pNextFactory)
            if (f->m_clsid == clsid) return f->QueryInterface(riid, object);
        return CLASS_E_CLASSNOTAVAILABLE;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        qm::atl::ModuleLock();
        return 2;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        qm::atl::ModuleUnlock();
        return 1;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        IUnknown* created = nullptr;
        try {
            created = m_pfnCreate();
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        if (created == nullptr) return E_OUTOFMEMORY;
        created->AddRef();
        HRESULT hr = created->QueryInterface(riid, object);
        created->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            qm::atl::ModuleLock();
        else
            qm::atl::ModuleUnlock();
        return S_OK;
    }

    CLSID m_clsid;
    CreateProc m_pfnCreate;
    LPCWSTR m_lpszProgID;

private:
    static COleObjectFactory*& First() {
        static COleObjectFactory* first = nullptr;
        return first;
    }
    COleObjectFactory* m_pNextFactory;
};

// An object of class T that holds a lock on its module while it lives.
template <class T>
class CAfxModuleObject final : public T {
public:
    CAfxModuleObject() { qm::atl::ModuleLock(); }
    ~CAfxModuleObject() override { qm::atl::ModuleUnlock(); }
};

template <class T>
IUnknown* AfxCreateObject() {
    return (new CAfxModuleObject<T>)->GetControllingUnknown();
}

// What the module's entry points do.
// Attach: the instance handle, then the application's InitInstance (FALSE
// fails the load); detach: its ExitInstance.
inline BOOL AfxDllMain(HINSTANCE instance, DWORD reason) {
    if (reason == DLL_PROCESS_ATTACH) {
        afxModuleInstance = instance;
        if (afxControlModule != nullptr) {
            afxControlModule->m_hInstance = instance;
            return afxControlModule->InitInstance();
        }
    }
    if (reason == DLL_PROCESS_DETACH && afxControlModule != nullptr) afxControlModule->ExitInstance();
    return TRUE;
}
inline HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
    return COleObjectFactory::GetClassObject(clsid, riid, object);
}
inline HRESULT AfxDllCanUnloadNow() {
    return _pAtlModule == nullptr || _pAtlModule->GetLockCount() == 0 ? S_OK : S_FALSE;
}
