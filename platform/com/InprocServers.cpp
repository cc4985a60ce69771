// Creation of objects of in-process servers found through the registry.
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Module.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/RegistryText.h"

namespace {

// One loaded server module. `busy` counts calls into it that are running,
// so CoFreeUnusedLibraries never unloads a module while it is being asked.
struct Server {
    std::u16string path;
    HMODULE module = nullptr;
    DllGetClassObjectProc getClassObject = nullptr;
    DllCanUnloadNowProc canUnloadNow = nullptr;
    int busy = 0;
};

std::mutex g_lock;
std::list<Server> g_servers;  // a list: entries stay put while in use

struct SystemClass {
    CLSID clsid;
    qm::com::SystemClassObjectProc getClassObject;
};
// Filled while the platform loads, before any call can read it; a function
// so that it exists before the first registration.
std::vector<SystemClass>& SystemClasses() {
    static std::vector<SystemClass> classes;
    return classes;
}

qm::com::SystemClassObjectProc FindSystemClass(REFCLSID clsid) {
    for (const SystemClass& c : SystemClasses())
        if (c.clsid == clsid) return c.getClassObject;
    return nullptr;
}

HRESULT LoadError() {
    DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : CO_E_DLLNOTFOUND;
}

}  // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID riid, LPVOID* object) {
    if (object == nullptr) return E_INVALIDARG;
    *object = nullptr;
    if ((context & CLSCTX_INPROC) == 0) return REGDB_E_CLASSNOTREG;
    auto path = qm::com::ReadRegistryText(HKEY_CLASSES_ROOT,
                                          u"CLSID\\" + qm::GuidToWString(clsid) + u"\\InprocServer32");
    if (!path || path->empty()) {
        if (auto system = FindSystemClass(clsid)) return system(clsid, riid, object);
        return REGDB_E_CLASSNOTREG;
    }

    Server* server = nullptr;
    {
        std::lock_guard lock(g_lock);
        for (Server& s : g_servers)
            if (s.path == *path) server = &s;
        if (server == nullptr) {
            HMODULE module = LoadLibraryW(path->c_str());
            if (module == nullptr) return LoadError();
            auto get = GetProcAddressAs<DllGetClassObjectProc>(module, "DllGetClassObject");
            if (get == nullptr) {
                FreeLibrary(module);
                return CO_E_ERRORINDLL;
            }
            server = &g_servers.emplace_back();
            server->path = *path;
            server->module = module;
            server->getClassObject = get;
            server->canUnloadNow = GetProcAddressAs<DllCanUnloadNowProc>(module, "DllCanUnloadNow");
        }
        ++server->busy;
    }
    // Outside the lock: the server may create objects of other servers.
    HRESULT hr = server->getClassObject(clsid, riid, object);
    std::lock_guard lock(g_lock);
    --server->busy;
    return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, LPVOID* object) {
    if (object == nullptr) return E_INVALIDARG;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(outer, riid, object);
    factory->Release();
    return hr;
}

void CoFreeUnusedLibraries() {
    std::lock_guard lock(g_lock);
    for (auto it = g_servers.begin(); it != g_servers.end();) {
        if (it->busy == 0 && it->canUnloadNow != nullptr && it->canUnloadNow() == S_OK) {
            FreeLibrary(it->module);
            it = g_servers.erase(it);
        } else {
            ++it;
        }
    }
}

HRESULT OleRun(LPUNKNOWN object) { return object != nullptr ? S_OK : E_INVALIDARG; }

namespace qm::com {
void RegisterSystemClass(REFCLSID clsid, SystemClassObjectProc getClassObject) {
    SystemClasses().push_back({clsid, getClassObject});
}
}  // namespace qm::com
