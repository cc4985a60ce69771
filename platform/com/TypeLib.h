#pragma once
// Type libraries: a C++ table of the types that a module owns (its
// interfaces with their member lists, and its enumerations, records and
// classes), registered in the registry by LIBID and version and found again
// with LoadRegTypeLib. A client browses it through ITypeLib and ITypeInfo.
//
// A module defines its library as a static qm::TypeLibrary; constructing it
// makes the library known to this process while the module is loaded.
// RegisterTypeLib writes HKEY_CLASSES_ROOT\TypeLib\{LIBID}\<major.minor>
// (version numbers in hexadecimal) with the module's path under
// "<lcid>\win32" (the locale in hexadecimal, "0" for none), and
// Interface\{IID} for each interface. LoadRegTypeLib reads that entry and
// gives the library of the module it names, loading that module when it is
// not loaded yet (it then stays loaded); another loaded module's library
// with the same LIBID is not it.
//
// Type indexes: the interfaces in table order, then the enumerations, the
// records and the classes. A type's HREFTYPE is its index.
#include <memory>
#include <span>
#include <vector>

#include "platform/com/DispMember.h"

inline constexpr HRESULT TYPE_E_REGISTRYACCESS = static_cast<HRESULT>(0x8002801Cu);

namespace qm {

// What an interface of the member tables carries in the library beyond its
// members: TYPEFLAG_ bits and its help string.
struct TypeLibInterfaceAttributes {
    IID iid;
    WORD flags;
    const OLECHAR* doc = nullptr;
};

struct TypeLibConstant {
    const OLECHAR* name;
    LONG value;
};

// An enumeration; a null GUID for one declared without.
struct TypeLibEnumInfo {
    GUID guid;
    const OLECHAR* name;
    std::span<const TypeLibConstant> members;
    const OLECHAR* doc = nullptr;
};

// A record field; VT_USERDEFINED names the record it holds.
struct TypeLibField {
    const OLECHAR* name;
    VARTYPE vt;
    ULONG offset;
    const OLECHAR* recordName = nullptr;
};

struct TypeLibRecordInfo {
    GUID guid;
    const OLECHAR* name;
    ULONG size;
    WORD alignment;
    std::span<const TypeLibField> fields;
    const OLECHAR* doc = nullptr;
};

// A creatable class with its default interface and, when it fires events,
// its default source interface; both must be types of the same library.
struct TypeLibCoClassInfo {
    CLSID clsid;
    const OLECHAR* name;
    const IID* defaultInterface;
    const IID* sourceInterface = nullptr;
    const OLECHAR* doc = nullptr;
};

struct TypeLibInfo {
    GUID libid;
    WORD major;
    WORD minor;
    const OLECHAR* name;
    const OLECHAR* doc = nullptr;
    std::span<const DispInterfaceInfo* const> types = {};
    const OLECHAR* helpFile = nullptr;
    LCID lcid = 0;
    std::span<const TypeLibInterfaceAttributes> interfaceAttributes = {};
    std::span<const TypeLibEnumInfo> enums = {};
    std::span<const TypeLibRecordInfo> records = {};
    std::span<const TypeLibCoClassInfo> coclasses = {};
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
    // The index of the type with this GUID or name, or -1.
    int IndexOf(REFGUID guid) const;
    int IndexOf(const OLECHAR* name) const;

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
// The library with this LIBID that `module` (the program for null) defines
// itself, or null: two modules may each carry a library with one LIBID.
TypeLibrary* FindLoadedTypeLib(REFGUID libid, HMODULE module);
// The type with this GUID in any library a loaded module defines, or null.
ITypeInfo* FindLoadedTypeInfo(REFGUID guid);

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
