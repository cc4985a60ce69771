#pragma once
// Type libraries: a C++ table of the interfaces (their member lists) that a
// module owns, registered in the registry by LIBID and version and found
// again with LoadRegTypeLib.
//
// A module defines its library as a static qm::TypeLibrary; constructing it
// makes the library known to this process while the module is loaded.
// RegisterTypeLib writes HKEY_CLASSES_ROOT\TypeLib\{LIBID}\<major.minor>
// (version numbers in hexadecimal) with the module's path under "0\win32",
// and Interface\{IID} for each interface. LoadRegTypeLib reads that entry
// and, when the library is not known yet, loads the module it names (which
// then stays loaded).
#include <memory>
#include <span>
#include <vector>

#include "platform/com/DispMember.h"

inline constexpr HRESULT TYPE_E_REGISTRYACCESS = static_cast<HRESULT>(0x8002801Cu);

namespace qm {

struct TypeLibInfo {
    GUID libid;
    WORD major;
    WORD minor;
    const OLECHAR* name;
    const OLECHAR* doc = nullptr;
    std::span<const DispInterfaceInfo* const> types = {};
    const OLECHAR* helpFile = nullptr;
};

class TypeInfo;

// The ITypeLib of one table. It lives as long as the object (normally the
// module's lifetime): its reference counts keep nothing alive.
class TypeLibrary final : public ITypeLib {
public:
    explicit TypeLibrary(const TypeLibInfo& info);
    ~TypeLibrary();
    TypeLibrary(const TypeLibrary&) = delete;
    TypeLibrary& operator=(const TypeLibrary&) = delete;

    const TypeLibInfo& Info() const { return m_info; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    UINT STDMETHODCALLTYPE GetTypeInfoCount() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoType(UINT index, TYPEKIND* kind) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetLibAttr(TLIBATTR** attr) override;
    HRESULT STDMETHODCALLTYPE GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext,
                                               BSTR* helpFile) override;
    void STDMETHODCALLTYPE ReleaseTLibAttr(TLIBATTR* attr) override;

private:
    TypeLibInfo m_info;
    std::vector<std::unique_ptr<TypeInfo>> m_types;
};

// The library with this LIBID and version that a loaded module defines, or null.
TypeLibrary* FindLoadedTypeLib(REFGUID libid, WORD major, WORD minor);
// Any version of it.
TypeLibrary* FindLoadedTypeLib(REFGUID libid);

}  // namespace qm

inline constexpr WORD LIBFLAG_FRESTRICTED = 0x1;
inline constexpr WORD LIBFLAG_FCONTROL = 0x2;
inline constexpr WORD LIBFLAG_FHIDDEN = 0x4;

// helpDir may be null (the folder of fullPath is used).
HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR helpDir);
HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, SYSKIND syskind);
// The registered version with this major number and the highest minor
// number not below `minor`. None: TYPE_E_LIBNOTREGISTERED; its module cannot
// be loaded or does not define it: TYPE_E_CANTLOADLIBRARY.
HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** lib);
