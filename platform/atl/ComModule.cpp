/*
 * Runs the class table of an in-process server: its factories, registration and teardown. Init
 * comes first, as it stores the table, instance handle and library id that the other methods use.
 * GetClassObject makes an entry's factory on first request and keeps it in the entry until Term
 * releases it. RegisterServer and UnregisterServer share UpdateServerRegistry, which calls the
 * registration function of the chosen classes and then, if asked, handles the type library.
 */
#include "platform/atl/ComModule.h"

#include <dlfcn.h>

#include <vector>

#include "platform/base/Module.h"
#include "platform/base/RegistryStore.h"
#include "platform/base/Utf.h"
#include "platform/com/TypeLib.h"

namespace {

// The module's own library: another loaded module may carry the same LIBID.
qm::TypeLibrary* OwnTypeLib(REFGUID libid, HINSTANCE instance) {
    return instance != nullptr ? qm::FindLoadedTypeLib(libid, instance) : qm::FindLoadedTypeLib(libid);
}

}  // namespace

HRESULT CComModule::Init(_ATL_OBJMAP_ENTRY* objectMap, HINSTANCE instance, const GUID* libid) {
    m_pObjMap = objectMap;
    m_hInst = instance;
    m_libid = libid != nullptr ? *libid : GUID_NULL;
    // A null pclsid ends the table, and a null table counts as empty.
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e != nullptr && e->pclsid != nullptr; ++e)
        if (e->pfnObjectMain != nullptr) e->pfnObjectMain(true);
    return S_OK;
}

void CComModule::Term() {
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e != nullptr && e->pclsid != nullptr; ++e) {
        IUnknown* factory = nullptr;
        // The pointer is taken out under the lock but released outside it, since Release may run
        // the factory's own teardown.
        m_csObjMap.Lock();
        factory = e->pCF;
        e->pCF = nullptr;
        m_csObjMap.Unlock();
        if (factory != nullptr) factory->Release();
        if (e->pfnObjectMain != nullptr) e->pfnObjectMain(false);
    }
    m_pObjMap = nullptr;
}

std::u16string CComModule::ModulePath() const {
    if (m_hInst != nullptr) {
        std::vector<WCHAR> buffer(1024);
        DWORD n = GetModuleFileNameW(m_hInst, buffer.data(), DWORD(buffer.size()));
        // A result equal to the buffer size means the path was cut: 1023 characters are accepted,
        // while 1024 falls through to dladdr.
        if (n > 0 && n < buffer.size()) return std::u16string(buffer.data(), n);
    }
    // Without an instance handle: the file that holds the class table.
    Dl_info where{};
    if (m_pObjMap != nullptr && dladdr(m_pObjMap, &where) != 0 && where.dli_fname != nullptr) {
        return qm::utf::Utf8ToUtf16(where.dli_fname);
    }
    return {};
}

HRESULT CComModule::GetClassObject(REFCLSID clsid, REFIID riid, LPVOID* result) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e != nullptr && e->pclsid != nullptr; ++e) {
        if (*e->pclsid != clsid) continue;
        HRESULT hr = S_OK;
        m_csObjMap.Lock();
        // Testing and creating under one lock keeps two first requests from each making a factory.
        if (e->pCF == nullptr)
            hr = e->pfnGetClassObject(reinterpret_cast<void*>(e->pfnCreateInstance), IID_IUnknown,
                                      reinterpret_cast<void**>(&e->pCF));
        IUnknown* factory = e->pCF;
        // This extra reference keeps the factory alive after the unlock, when Term may release the
        // cached one.
        if (factory != nullptr) factory->AddRef();
        m_csObjMap.Unlock();
        if (FAILED(hr)) return hr;
        if (factory == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
        // The cache holds IUnknown, so the requested interface is queried here, and the reference
        // that adds belongs to the caller.
        hr = factory->QueryInterface(riid, result);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CComModule::UpdateClassRegistry(REFCLSID clsid, const qm::atl::ClassRegistration& reg, BOOL registering) {
    std::u16string path = ModulePath();
    return qm::atl::UpdateClassRegistration(clsid, reg, path.c_str(), registering != FALSE);
}

// A module's registration is one step of the registry store: written once,
// seen whole by other processes, and not written at all when a part fails.
HRESULT CComModule::UpdateServerRegistry(BOOL registering, BOOL typeLib, const CLSID* clsid) {
    qm::registry::StoreTransaction transaction;
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e != nullptr && e->pclsid != nullptr; ++e) {
        // A null clsid selects every class; a given one limits only this loop, and the type
        // library step still follows typeLib.
        if (clsid != nullptr && *clsid != *e->pclsid) continue;
        HRESULT hr = e->pfnUpdateRegistry(registering);
        // Returning here skips Commit, so the steps already done are not written.
        if (FAILED(hr)) return hr;
    }
    if (typeLib) {
        HRESULT hr = registering ? RegisterTypeLib() : UnRegisterTypeLib();
        if (FAILED(hr)) return hr;
    }
    LONG rc = transaction.Commit();
    // Commit gives a Win32 code, which is wrapped as an HRESULT: 5 becomes 0x80070005.
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
}

HRESULT CComModule::RegisterServer(BOOL registerTypeLib, const CLSID* clsid) {
    return UpdateServerRegistry(TRUE, registerTypeLib, clsid);
}

HRESULT CComModule::UnregisterServer(BOOL unregisterTypeLib, const CLSID* clsid) {
    return UpdateServerRegistry(FALSE, unregisterTypeLib, clsid);
}

HRESULT CComModule::RegisterTypeLib() {
    qm::TypeLibrary* lib = OwnTypeLib(m_libid, m_hInst);
    if (lib == nullptr) return TYPE_E_CANTLOADLIBRARY;
    std::u16string path = ModulePath();
    // The leading :: is needed because the member function of the same name hides the global one.
    return ::RegisterTypeLib(lib, path.c_str(), nullptr);
}

HRESULT CComModule::UnRegisterTypeLib() {
    qm::TypeLibrary* lib = OwnTypeLib(m_libid, m_hInst);
    if (lib == nullptr) return TYPE_E_CANTLOADLIBRARY;
    // The version comes from the loaded library's own data, so it need not be repeated here.
    return ::UnRegisterTypeLib(m_libid, lib->Info().major, lib->Info().minor, 0, SYS_WIN32);
}
