#include "platform/com/TypeLib.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/base/Module.h"
#include "platform/com/Guid.h"
#include "platform/com/RegistryText.h"

namespace qm {

// The ITypeInfo of one interface of a table; its counts follow its library's.
class TypeInfo final : public ITypeInfo {
public:
    TypeInfo(const DispInterfaceInfo& info, TypeLibrary& lib, UINT index) : m_info(info), m_lib(lib), m_index(index) {}

    const DispInterfaceInfo& Info() const { return m_info; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
            *object = static_cast<ITypeInfo*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** attr) override {
        if (attr == nullptr) return E_INVALIDARG;
        auto* a = new (std::nothrow) TYPEATTR{};
        if (a == nullptr) return E_OUTOFMEMORY;
        a->guid = m_info.iid;
        a->typekind = m_info.kind;
        a->memidConstructor = MEMBERID_NIL;
        a->memidDestructor = MEMBERID_NIL;
        size_t count = 0;
        for (const DispInterfaceInfo* i = &m_info; i != nullptr; i = i->base) count += i->members.size();
        a->cFuncs = WORD(count);
        a->cImplTypes = m_info.base != nullptr ? 1 : 0;
        a->wMajorVerNum = m_lib.Info().major;
        a->wMinorVerNum = m_lib.Info().minor;
        *attr = a;
        return S_OK;
    }
    void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }

    HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) override {
        if (names == nullptr || count == nullptr) return E_INVALIDARG;
        *count = 0;
        const DispMember* m = Find(memid);
        if (m == nullptr) return TYPE_E_ELEMENTNOTFOUND;
        if (maxNames > 0) {
            names[0] = SysAllocString(m->name);
            *count = 1;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* memids) override {
        return DispatchGetIDsOfNames(m_info, names, count, memids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(PVOID instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excepInfo, UINT* argErr) override {
        if (instance == nullptr) return E_INVALIDARG;
        return DispatchInvoke(instance, m_info, memid, flags, params, result, excepInfo, argErr);
    }
    HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* name, BSTR* docString, DWORD* helpContext,
                                               BSTR* helpFile) override {
        const OLECHAR* n = m_info.name;
        const OLECHAR* d = m_info.doc;
        if (memid != MEMBERID_NIL) {
            const DispMember* m = Find(memid);
            if (m == nullptr) return TYPE_E_ELEMENTNOTFOUND;
            n = m->name;
            d = m->doc;
        }
        if (name != nullptr) *name = SysAllocString(n);
        if (docString != nullptr) *docString = SysAllocString(d);
        if (helpContext != nullptr) *helpContext = 0;
        if (helpFile != nullptr) *helpFile = SysAllocString(m_lib.Info().helpFile);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** lib, UINT* index) override {
        if (lib != nullptr) *lib = &m_lib;
        if (index != nullptr) *index = m_index;
        return S_OK;
    }

private:
    const DispMember* Find(MEMBERID memid) const {
        for (const DispInterfaceInfo* i = &m_info; i != nullptr; i = i->base)
            for (const DispMember& m : i->members)
                if (m.dispid == memid) return &m;
        return nullptr;
    }

    const DispInterfaceInfo& m_info;
    TypeLibrary& m_lib;
    UINT m_index;
};

namespace {

std::mutex g_lock;
std::vector<TypeLibrary*> g_loaded;
std::set<TypeLibrary*> g_pinned;

std::u16string Hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", v);
    return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

std::u16string LibKey(REFGUID libid) { return u"TypeLib\\" + GuidToWString(libid); }
std::u16string VersionKey(REFGUID libid, WORD major, WORD minor) {
    return LibKey(libid) + u"\\" + Hex(major) + u"." + Hex(minor);
}

// Keeps the module that defines `lib` loaded for the rest of the process, so
// type information handed out never outlives its tables.
void Pin(TypeLibrary* lib) {
    {
        std::lock_guard lock(g_lock);
        if (!g_pinned.insert(lib).second) return;
    }
    Dl_info where{};
    if (dladdr(lib, &where) != 0 && where.dli_fname != nullptr) dlopen(where.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

}  // namespace

TypeLibrary::TypeLibrary(const TypeLibInfo& info) : m_info(info) {
    UINT index = 0;
    for (const DispInterfaceInfo* type : info.types) m_types.push_back(std::make_unique<TypeInfo>(*type, *this, index++));
    std::lock_guard lock(g_lock);
    g_loaded.push_back(this);
}

TypeLibrary::~TypeLibrary() {
    std::lock_guard lock(g_lock);
    g_loaded.erase(std::remove(g_loaded.begin(), g_loaded.end(), this), g_loaded.end());
    g_pinned.erase(this);
}

HRESULT TypeLibrary::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ITypeLib) {
        *object = static_cast<ITypeLib*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

UINT TypeLibrary::GetTypeInfoCount() { return UINT(m_types.size()); }

HRESULT TypeLibrary::GetTypeInfo(UINT index, ITypeInfo** info) {
    if (info == nullptr) return E_INVALIDARG;
    if (index >= m_types.size()) {
        *info = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    *info = m_types[index].get();
    return S_OK;
}

HRESULT TypeLibrary::GetTypeInfoType(UINT index, TYPEKIND* kind) {
    if (kind == nullptr) return E_INVALIDARG;
    if (index >= m_types.size()) return TYPE_E_ELEMENTNOTFOUND;
    *kind = m_types[index]->Info().kind;
    return S_OK;
}

HRESULT TypeLibrary::GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) {
    if (info == nullptr) return E_INVALIDARG;
    *info = nullptr;
    for (auto& t : m_types)
        if (t->Info().iid == guid) {
            *info = t.get();
            return S_OK;
        }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeLibrary::GetLibAttr(TLIBATTR** attr) {
    if (attr == nullptr) return E_INVALIDARG;
    auto* a = new (std::nothrow) TLIBATTR{m_info.libid, 0, SYS_WIN32, m_info.major, m_info.minor, 0};
    if (a == nullptr) return E_OUTOFMEMORY;
    *attr = a;
    return S_OK;
}

void TypeLibrary::ReleaseTLibAttr(TLIBATTR* attr) { delete attr; }

HRESULT TypeLibrary::GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile) {
    if (index == -1) {
        if (name != nullptr) *name = SysAllocString(m_info.name);
        if (docString != nullptr) *docString = SysAllocString(m_info.doc);
        if (helpContext != nullptr) *helpContext = 0;
        if (helpFile != nullptr) *helpFile = SysAllocString(m_info.helpFile);
        return S_OK;
    }
    if (index < 0 || size_t(index) >= m_types.size()) return TYPE_E_ELEMENTNOTFOUND;
    return m_types[size_t(index)]->GetDocumentation(MEMBERID_NIL, name, docString, helpContext, helpFile);
}

TypeLibrary* FindLoadedTypeLib(REFGUID libid, WORD major, WORD minor) {
    std::lock_guard lock(g_lock);
    for (TypeLibrary* lib : g_loaded)
        if (lib->Info().libid == libid && lib->Info().major == major && lib->Info().minor == minor) return lib;
    return nullptr;
}

TypeLibrary* FindLoadedTypeLib(REFGUID libid) {
    std::lock_guard lock(g_lock);
    for (TypeLibrary* lib : g_loaded)
        if (lib->Info().libid == libid) return lib;
    return nullptr;
}

}  // namespace qm

HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR helpDir) {
    using namespace qm::com;
    if (lib == nullptr || fullPath == nullptr) return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    HRESULT hr = lib->GetLibAttr(&attr);
    if (FAILED(hr)) return hr;
    const GUID libid = attr->guid;
    const WORD major = attr->wMajorVerNum, minor = attr->wMinorVerNum;
    lib->ReleaseTLibAttr(attr);

    BSTR name = nullptr, doc = nullptr;
    lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
    std::u16string title = doc != nullptr && doc[0] != 0 ? doc : name != nullptr ? name : u"";
    SysFreeString(name);
    SysFreeString(doc);

    std::u16string path(fullPath);
    size_t slash = path.find_last_of(u"\\/");
    std::u16string folder = helpDir != nullptr ? std::u16string(helpDir)
                                               : path.substr(0, slash == std::u16string::npos ? 0 : slash);
    const std::u16string key = qm::VersionKey(libid, major, minor);
    LSTATUS rc = WriteRegistryText(HKEY_CLASSES_ROOT, key, nullptr, title);
    if (rc == ERROR_SUCCESS) rc = WriteRegistryText(HKEY_CLASSES_ROOT, key + u"\\0\\win32", nullptr, path);
    if (rc == ERROR_SUCCESS) rc = WriteRegistryText(HKEY_CLASSES_ROOT, key + u"\\FLAGS", nullptr, u"0");
    if (rc == ERROR_SUCCESS) rc = WriteRegistryText(HKEY_CLASSES_ROOT, key + u"\\HELPDIR", nullptr, folder);
    if (rc != ERROR_SUCCESS) return TYPE_E_REGISTRYACCESS;

    // The library's interfaces, so that their ids name their library.
    const std::u16string version = qm::Hex(major) + u"." + qm::Hex(minor);
    for (UINT i = 0, n = lib->GetTypeInfoCount(); i < n; ++i) {
        TYPEKIND kind;
        if (FAILED(lib->GetTypeInfoType(i, &kind)) || (kind != TKIND_DISPATCH && kind != TKIND_INTERFACE)) continue;
        ITypeInfo* info = nullptr;
        if (FAILED(lib->GetTypeInfo(i, &info))) continue;
        TYPEATTR* ta = nullptr;
        BSTR typeName = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&ta))) {
            info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr);
            const std::u16string ikey = u"Interface\\" + qm::GuidToWString(ta->guid);
            rc = WriteRegistryText(HKEY_CLASSES_ROOT, ikey, nullptr, typeName != nullptr ? typeName : u"");
            if (rc == ERROR_SUCCESS)
                rc = WriteRegistryText(HKEY_CLASSES_ROOT, ikey + u"\\ProxyStubClsid32", nullptr,
                                       u"{00020424-0000-0000-C000-000000000046}");
            if (rc == ERROR_SUCCESS)
                rc = WriteRegistryText(HKEY_CLASSES_ROOT, ikey + u"\\TypeLib", nullptr, qm::GuidToWString(libid));
            if (rc == ERROR_SUCCESS) rc = WriteRegistryText(HKEY_CLASSES_ROOT, ikey + u"\\TypeLib", u"Version", version);
            SysFreeString(typeName);
            info->ReleaseTypeAttr(ta);
        }
        info->Release();
        if (rc != ERROR_SUCCESS) return TYPE_E_REGISTRYACCESS;
    }
    return S_OK;
}

HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID, SYSKIND) {
    using namespace qm::com;
    const std::u16string key = qm::VersionKey(libid, major, minor);
    if (!RegistryKeyExists(HKEY_CLASSES_ROOT, key)) return TYPE_E_REGISTRYACCESS;
    if (qm::TypeLibrary* lib = qm::FindLoadedTypeLib(libid, major, minor)) {
        const std::u16string mine = qm::GuidToWString(libid);
        for (const qm::DispInterfaceInfo* type : lib->Info().types) {
            const std::u16string ikey = u"Interface\\" + qm::GuidToWString(type->iid);
            auto owner = ReadRegistryText(HKEY_CLASSES_ROOT, ikey + u"\\TypeLib");
            if (owner && *owner == mine) DeleteRegistryTree(HKEY_CLASSES_ROOT, ikey);
        }
    }
    if (DeleteRegistryTree(HKEY_CLASSES_ROOT, key) != ERROR_SUCCESS) return TYPE_E_REGISTRYACCESS;
    DeleteRegistryKeyIfEmpty(HKEY_CLASSES_ROOT, qm::LibKey(libid));
    return S_OK;
}

HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID, ITypeLib** out) {
    using namespace qm::com;
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    // The registered versions: the same major, the highest minor from `minor` on.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, qm::LibKey(libid).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return TYPE_E_LIBNOTREGISTERED;
    int best = -1;
    for (DWORD i = 0;; ++i) {
        WCHAR name[64];
        DWORD length = 64;
        LSTATUS rc = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) break;
        std::string text(name, name + length);
        unsigned maj = 0, min = 0;
        char tail = 0;
        if (std::sscanf(text.c_str(), "%x.%x%c", &maj, &min, &tail) != 2) continue;
        if (maj == major && min >= minor && int(min) > best && min <= 0xFFFF) best = int(min);
    }
    RegCloseKey(key);
    if (best < 0) return TYPE_E_LIBNOTREGISTERED;
    const WORD found = WORD(best);

    qm::TypeLibrary* lib = qm::FindLoadedTypeLib(libid, major, found);
    if (lib == nullptr) {
        const std::u16string vkey = qm::VersionKey(libid, major, found);
        auto path = ReadRegistryText(HKEY_CLASSES_ROOT, vkey + u"\\0\\win32");
        if (!path) path = ReadRegistryText(HKEY_CLASSES_ROOT, vkey + u"\\0\\win64");
        if (!path || path->empty()) return TYPE_E_LIBNOTREGISTERED;
        // Loaded for good: its tables must outlive every type information handed out.
        if (LoadLibraryW(path->c_str()) == nullptr) return TYPE_E_CANTLOADLIBRARY;
        lib = qm::FindLoadedTypeLib(libid, major, found);
        if (lib == nullptr) return TYPE_E_CANTLOADLIBRARY;
    }
    qm::Pin(lib);
    *out = lib;
    return S_OK;
}
