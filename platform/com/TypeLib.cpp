/*
 * Presents a module's static type tables as COM type information, and registers, unregisters and
 * loads such libraries through the registry. Constructing a TypeLibrary wraps each table entry in
 * a TypeInfo and lists the library in g_loaded; the destructor takes it out again. LoadRegTypeLib
 * goes from registry version to module path to loaded module, and then expects that module's own
 * static TypeLibrary to be in the list. Reference counts are constants, so every pointer handed
 * out is borrowed and valid only while its TypeLibrary exists; Pin prolongs that for loaded
 * libraries. g_lock guards the two process-wide lists.
 */
#include "platform/com/TypeLib.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/base/Module.h"
#include "platform/com/Guid.h"
#include "platform/com/RegistryText.h"

namespace qm {

namespace {

// Variables of enumerations and records are numbered from here, as type
// library compilers do.
constexpr MEMBERID kFirstVarId = 0x40000000;

// Linear search in which the first entry for an interface wins. Null means the library adds
// nothing for it, and callers fall back to their defaults.
const TypeLibInterfaceAttributes* AttributesOf(const TypeLibInfo& lib, REFIID iid) {
    for (const TypeLibInterfaceAttributes& a : lib.interfaceAttributes)
        if (a.iid == iid) return &a;
    return nullptr;
}

// One allocation per description, freed by the matching Release call.
struct FuncDescBlock {
    // Must stay the first member: clients hold only a pointer to it, and ReleaseFuncDesc casts
    // that pointer back to the whole block.
    FUNCDESC desc{};
    // Zeroed storage that lprgelemdescParam points into, so the parameter descriptions live
    // exactly as long as the FUNCDESC.
    ELEMDESC params[kMaxDispParams]{};
    // pointees[i] is what params[i] points to when that parameter is a pointer; it sits in the
    // same block so that one delete frees both.
    TYPEDESC pointees[kMaxDispParams]{};
};
struct VarDescBlock {
    // First for the same reason as in FuncDescBlock: ReleaseVarDesc gets this address and deletes
    // the block.
    VARDESC desc{};
    // Holds an enumeration constant's value, which lpvarValue points to; it stays empty for a
    // record field.
    VARIANT value{};
};

// `record`: the library index of a VT_RECORD argument's record.
void SetParamType(ELEMDESC& e, TYPEDESC& pointee, VARTYPE vt, int record) {
    if (vt == VT_RECORD) {
        // A record is passed by pointer: [in] a pointer to the user-defined type.
        pointee.vt = VT_USERDEFINED;
        // An index of -1, for a record the library does not list, becomes the highest HREFTYPE,
        // which GetRefTypeInfo answers with TYPE_E_ELEMENTNOTFOUND.
        pointee.hreftype = HREFTYPE(record);
        e.tdesc.vt = VT_PTR;
        e.tdesc.lptdesc = &pointee;
        e.paramdesc.wParamFlags = PARAMFLAG_FIN;
    } else if ((vt & VT_BYREF) != 0) {
        // The by-reference bit turns into one pointer level: VT_BYREF | VT_I4 is described as
        // VT_PTR to VT_I4, flagged both in and out because the callee may write through it.
        pointee.vt = VARTYPE(vt & ~VT_BYREF);
        e.tdesc.vt = VT_PTR;
        e.tdesc.lptdesc = &pointee;
        e.paramdesc.wParamFlags = PARAMFLAG_FIN | PARAMFLAG_FOUT;
    } else {
        e.tdesc.vt = vt;
        e.paramdesc.wParamFlags = PARAMFLAG_FIN;
    }
}

}  // namespace

// The ITypeInfo of one type of a table; its counts follow its library's.
class TypeInfo final : public ITypeInfo {
public:
    // Keeps the address of the table entry, not a copy, so the table must outlive this object. The
    // same holds for the other three constructors.
    TypeInfo(const DispInterfaceInfo& info, TypeLibrary& lib, UINT index)
        : m_kind(info.kind), m_interface(&info), m_lib(lib), m_index(index) {
        // Inserting at the front while walking towards the root puts the root first: for C derived
        // from B derived from A the chain is A, B, C. GetFuncDesc's member numbering depends on
        // this order.
        for (const DispInterfaceInfo* i = &info; i != nullptr; i = i->base) m_chain.insert(m_chain.begin(), i);
    }
    TypeInfo(const TypeLibEnumInfo& info, TypeLibrary& lib, UINT index)
        : m_kind(TKIND_ENUM), m_enum(&info), m_lib(lib), m_index(index) {}
    TypeInfo(const TypeLibRecordInfo& info, TypeLibrary& lib, UINT index)
        : m_kind(TKIND_RECORD), m_record(&info), m_lib(lib), m_index(index) {}
    TypeInfo(const TypeLibCoClassInfo& info, TypeLibrary& lib, UINT index)
        : m_kind(TKIND_COCLASS), m_coclass(&info), m_lib(lib), m_index(index) {}

    TYPEKIND Kind() const { return m_kind; }
    // Each constructor sets exactly one of the four table pointers, so when the first three are
    // null the class pointer is the valid one.
    GUID Guid() const {
        if (m_interface) return m_interface->iid;
        if (m_enum) return m_enum->guid;
        if (m_record) return m_record->guid;
        return m_coclass->clsid;
    }
    const OLECHAR* Name() const {
        if (m_interface) return m_interface->name;
        if (m_enum) return m_enum->name;
        if (m_record) return m_record->name;
        return m_coclass->name;
    }
    // For an interface, a help string in the library's attributes takes precedence over the one in
    // its member table.
    const OLECHAR* Doc() const {
        if (m_interface) {
            const TypeLibInterfaceAttributes* a = AttributesOf(m_lib.Info(), m_interface->iid);
            return a != nullptr && a->doc != nullptr ? a->doc : m_interface->doc;
        }
        if (m_enum) return m_enum->doc;
        if (m_record) return m_record->doc;
        return m_coclass->doc;
    }

    // Needs no AddRef on success, since the counts are constants and the owning TypeLibrary alone
    // decides the lifetime.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
            *object = static_cast<ITypeInfo*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed answers: the object belongs to a unique_ptr in TypeLibrary, so Release must never
    // delete it, however often clients call it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // The caller owns the result and gives it back through ReleaseTypeAttr. Fields not assigned
    // below stay zero from the value initialization.
    HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** attr) override {
        if (attr == nullptr) return E_INVALIDARG;
        auto* a = new (std::nothrow) TYPEATTR{};
        if (a == nullptr) return E_OUTOFMEMORY;
        a->guid = Guid();
        a->lcid = m_lib.Info().lcid;
        a->typekind = m_kind;
        a->memidConstructor = MEMBERID_NIL;
        a->memidDestructor = MEMBERID_NIL;
        a->wMajorVerNum = m_lib.Info().major;
        a->wMinorVerNum = m_lib.Info().minor;
        if (m_interface) {
            // Counts inherited members too, so that it matches the index range GetFuncDesc
            // accepts.
            a->cFuncs = WORD(FuncCount());
            a->cImplTypes = m_interface->base != nullptr ? 1 : 0;
            a->cbSizeInstance = sizeof(void*);
            a->cbAlignment = alignof(void*);
            const TypeLibInterfaceAttributes* attributes = AttributesOf(m_lib.Info(), m_interface->iid);
            // An attributes entry replaces the default flags altogether; it is not combined with
            // TYPEFLAG_FDISPATCHABLE.
            a->wTypeFlags = attributes != nullptr ? attributes->flags : TYPEFLAG_FDISPATCHABLE;
        } else if (m_enum) {
            a->cVars = WORD(m_enum->members.size());
            a->cbSizeInstance = sizeof(LONG);
            a->cbAlignment = alignof(LONG);
        } else if (m_record) {
            a->cVars = WORD(m_record->fields.size());
            a->cbSizeInstance = m_record->size;
            a->cbAlignment = m_record->alignment;
        } else {
            // The default interface always counts as one, and a source interface adds a second;
            // these are the indexes 0 and 1 of GetRefTypeOfImplType.
            a->cImplTypes = m_coclass->sourceInterface != nullptr ? 2 : 1;
            a->cbSizeInstance = sizeof(void*);
            a->cbAlignment = alignof(void*);
            a->wTypeFlags = TYPEFLAG_FCANCREATE;
        }
        *attr = a;
        return S_OK;
    }
    void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }

    // The members of an interface in vtable order: its bases' first.
    HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** out) override {
        if (out == nullptr) return E_INVALIDARG;
        *out = nullptr;
        const DispMember* m = MemberAt(index);
        if (m == nullptr) return TYPE_E_ELEMENTNOTFOUND;
        auto* block = new (std::nothrow) FuncDescBlock;
        if (block == nullptr) return E_OUTOFMEMORY;
        FUNCDESC& f = block->desc;
        f.memid = m->dispid;
        f.funckind = FUNC_DISPATCH;
        f.invkind = static_cast<INVOKEKIND>(m->kind);
        f.callconv = CC_STDCALL;
        f.cParams = SHORT(m->paramCount);
        f.cParamsOpt = SHORT(m->optionalCount);
        f.oVft = SHORT(index * sizeof(void*));
        f.lprgelemdescParam = m->paramCount > 0 ? block->params : nullptr;
        // RecordIndex yields -1 for a parameter without a record id, which does no harm because
        // SetParamType reads the index only for VT_RECORD.
        for (int i = 0; i < m->paramCount && i < kMaxDispParams; ++i)
            SetParamType(block->params[i], block->pointees[i], m->params[i], RecordIndex(m->paramIids[i]));
        // A member table marks "no result" with VT_EMPTY, while a FUNCDESC expresses it as
        // VT_VOID.
        f.elemdescFunc.tdesc.vt = m->result == VT_EMPTY ? VARTYPE(VT_VOID) : m->result;
        // A record result is described directly as the user-defined type, unlike a record
        // parameter, which goes through a pointer.
        if (m->result == VT_RECORD) {
            f.elemdescFunc.tdesc.vt = VT_USERDEFINED;
            f.elemdescFunc.tdesc.hreftype = HREFTYPE(RecordIndex(m->resultRecord));
        }
        *out = &block->desc;
        return S_OK;
    }
    // Accepts only what GetFuncDesc returned, or null. Deleting the block also frees the parameter
    // and pointee arrays.
    void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* desc) override {
        delete reinterpret_cast<FuncDescBlock*>(desc);
    }

    // The constants of an enumeration, the fields of a record.
    HRESULT STDMETHODCALLTYPE GetVarDesc(UINT index, VARDESC** out) override {
        if (out == nullptr) return E_INVALIDARG;
        *out = nullptr;
        // VarCount is 0 for interfaces and classes, so past this test the type is an enumeration
        // or a record; the else branch below relies on that when it uses m_record.
        if (index >= VarCount()) return TYPE_E_ELEMENTNOTFOUND;
        auto* block = new (std::nothrow) VarDescBlock;
        if (block == nullptr) return E_OUTOFMEMORY;
        VARDESC& v = block->desc;
        // The id is the position added to the base: the third member gets 0x40000002. MemberName
        // and GetIDsOfNames use the same numbering and must change along with it.
        v.memid = kFirstVarId + MEMBERID(index);
        if (m_enum) {
            v.varkind = VAR_CONST;
            // Constants are LONG in the table, hence VT_I4 for both the value and the declared
            // type.
            block->value.vt = VT_I4;
            block->value.lVal = m_enum->members[index].value;
            v.lpvarValue = &block->value;
            v.elemdescVar.tdesc.vt = VT_I4;
        } else {
            const TypeLibField& field = m_record->fields[index];
            v.varkind = VAR_PERINSTANCE;
            v.oInst = field.offset;
            v.elemdescVar.tdesc.vt = field.vt;
            // A nested record is looked up by name rather than GUID, so records declared with a
            // null GUID can be referred to as well. An unknown name gives an HREFTYPE that
            // GetRefTypeInfo rejects.
            if (field.vt == VT_USERDEFINED) {
                const int target = field.recordName != nullptr ? m_lib.IndexOf(field.recordName) : -1;
                v.elemdescVar.tdesc.hreftype = target >= 0 ? HREFTYPE(target) : HREFTYPE(-1);
            }
        }
        *out = &block->desc;
        return S_OK;
    }
    void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC* desc) override { delete reinterpret_cast<VarDescBlock*>(desc); }

    // Gives the member's own name and no parameter names, so the count is at most 1. The caller
    // frees the string.
    HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) override {
        if (names == nullptr || count == nullptr) return E_INVALIDARG;
        *count = 0;
        const OLECHAR* name = MemberName(memid);
        if (name == nullptr) return TYPE_E_ELEMENTNOTFOUND;
        // With no room for a name the call still succeeds for a known member, and the count stays
        // 0.
        if (maxNames > 0) {
            names[0] = SysAllocString(name);
            *count = 1;
        }
        return S_OK;
    }

    // An interface's base; a class's default interface (0) and source (1).
    HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT index, HREFTYPE* href) override {
        if (href == nullptr) return E_INVALIDARG;
        const GUID* target = nullptr;
        // Only the direct base is reported; a client reaches further bases by asking the base's
        // own ITypeInfo.
        if (m_interface && index == 0 && m_interface->base != nullptr) target = &m_interface->base->iid;
        if (m_coclass && index == 0) target = m_coclass->defaultInterface;
        if (m_coclass && index == 1) target = m_coclass->sourceInterface;
        // Covers enumerations and records, an interface without a base, a class without a source
        // interface, and indexes out of range.
        if (target == nullptr) return TYPE_E_ELEMENTNOTFOUND;
        // The target must itself be a type of this library, because a HREFTYPE is an index into
        // it. A base that the library does not list is reported as not found.
        const int found = m_lib.IndexOf(*target);
        if (found < 0) return TYPE_E_ELEMENTNOTFOUND;
        *href = HREFTYPE(found);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT index, INT* flags) override {
        if (flags == nullptr) return E_INVALIDARG;
        *flags = 0;
        HREFTYPE unused = 0;
        // Borrows the index checks of GetRefTypeOfImplType; the reference itself is not needed,
        // but that method refuses a null pointer.
        HRESULT hr = GetRefTypeOfImplType(index, &unused);
        if (FAILED(hr)) return hr;
        // A class's index 1 is its source interface, so it carries both flags. An interface's base
        // keeps 0.
        if (m_coclass) *flags = index == 0 ? IMPLTYPEFLAG_FDEFAULT : IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE href, ITypeInfo** info) override {
        if (info == nullptr) return E_INVALIDARG;
        // GetTypeInfo does the range check, so an unresolved reference ends in an error and a null
        // pointer.
        return m_lib.GetTypeInfo(UINT(href), info);
    }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* memids) override {
        // Interfaces use the shared dispatch lookup; the rest of this method serves enumerations
        // and records, and finds nothing for a class.
        if (m_interface) return DispatchGetIDsOfNames(*m_interface, names, count, memids);
        if (names == nullptr || memids == nullptr || count == 0) return E_INVALIDARG;
        // Every slot is filled beforehand, so names that are not resolved read as MEMBERID_NIL.
        for (UINT i = 0; i < count; ++i) memids[i] = MEMBERID_NIL;
        for (UINT v = 0; v < VarCount(); ++v)
            if (names[0] != nullptr && SameName(names[0], VarName(v))) {
                memids[0] = kFirstVarId + MEMBERID(v);
                // Further names would be parameter names, which a variable does not have. With
                // count 2 the first id is still filled in, but the call returns
                // DISP_E_UNKNOWNNAME.
                return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
            }
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(PVOID instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excepInfo, UINT* argErr) override {
        if (instance == nullptr) return E_INVALIDARG;
        // Only interfaces have members to call.
        if (!m_interface) return TYPE_E_ELEMENTNOTFOUND;
        return DispatchInvoke(instance, *m_interface, memid, flags, params, result, excepInfo, argErr);
    }
    // MEMBERID_NIL asks about the type itself, any other id about one member. Each output is
    // optional, and the caller frees the strings it asked for.
    HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* name, BSTR* docString, DWORD* helpContext,
                                               BSTR* helpFile) override {
        const OLECHAR* n = Name();
        const OLECHAR* d = Doc();
        if (memid != MEMBERID_NIL) {
            n = MemberName(memid);
            if (n == nullptr) return TYPE_E_ELEMENTNOTFOUND;
            // Only interface members carry a help string of their own; for constants and fields
            // the description comes back null.
            const DispMember* m = m_interface ? Find(memid) : nullptr;
            d = m != nullptr ? m->doc : nullptr;
        }
        if (name != nullptr) *name = SysAllocString(n);
        if (docString != nullptr) *docString = SysAllocString(d);
        if (helpContext != nullptr) *helpContext = 0;
        if (helpFile != nullptr) *helpFile = SysAllocString(m_lib.Info().helpFile);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** lib, UINT* index) override {
        // Hands out the owning library without counting a reference, which matches its constant
        // AddRef and Release.
        if (lib != nullptr) *lib = &m_lib;
        if (index != nullptr) *index = m_index;
        return S_OK;
    }

private:
    int RecordIndex(const GUID* record) const { return record != nullptr ? m_lib.IndexOf(*record) : -1; }
    // Ignores case for ASCII letters only, and a null name equals nothing, not even another null.
    static bool SameName(const OLECHAR* a, const OLECHAR* b) {
        if (a == nullptr || b == nullptr) return false;
        auto fold = [](OLECHAR c) { return c >= u'A' && c <= u'Z' ? OLECHAR(c - u'A' + u'a') : c; };
        for (; *a != 0 && *b != 0; ++a, ++b)
            if (fold(*a) != fold(*b)) return false;
        // At least one string has ended here, so they are equal only if both have: "Top" against
        // "TopMost" compares 0 with 'M' and fails.
        return *a == *b;
    }
    size_t FuncCount() const {
        size_t count = 0;
        for (const DispInterfaceInfo* i : m_chain) count += i->members.size();
        return count;
    }
    // Treats the chain as one list. With 4 members in the base and 3 in the derived interface,
    // index 5 passes the base, becomes 1, and selects the derived interface's second member.
    const DispMember* MemberAt(size_t index) const {
        for (const DispInterfaceInfo* i : m_chain) {
            if (index < i->members.size()) return &i->members[index];
            index -= i->members.size();
        }
        return nullptr;
    }
    UINT VarCount() const {
        if (m_enum) return UINT(m_enum->members.size());
        if (m_record) return UINT(m_record->fields.size());
        return 0;
    }
    const OLECHAR* VarName(UINT index) const {
        return m_enum ? m_enum->members[index].name : m_record->fields[index].name;
    }
    // Searches from the most derived interface to the root, the reverse of MemberAt, so a derived
    // member hides a base member with the same dispid. Within one interface the first entry with
    // that id wins.
    const DispMember* Find(MEMBERID memid) const {
        for (const DispInterfaceInfo* i = m_interface; i != nullptr; i = i->base)
            for (const DispMember& m : i->members)
                if (m.dispid == memid) return &m;
        return nullptr;
    }
    const OLECHAR* MemberName(MEMBERID memid) const {
        if (m_interface) {
            const DispMember* m = Find(memid);
            return m != nullptr ? m->name : nullptr;
        }
        const MEMBERID v = memid - kFirstVarId;
        // Variable ids run from kFirstVarId up to the count: 0x40000002 is index 2, while anything
        // lower or past the end has no name.
        if (memid < kFirstVarId || UINT(v) >= VarCount()) return nullptr;
        return VarName(UINT(v));
    }

    TYPEKIND m_kind;
    // Exactly one of these four is set, in agreement with m_kind, and each points into the
    // module's table.
    const DispInterfaceInfo* m_interface = nullptr;
    const TypeLibEnumInfo* m_enum = nullptr;
    const TypeLibRecordInfo* m_record = nullptr;
    const TypeLibCoClassInfo* m_coclass = nullptr;
    std::vector<const DispInterfaceInfo*> m_chain;  // the bases first
    // The owner of this object, so the reference cannot outlive it.
    TypeLibrary& m_lib;
    // The position in the library's m_types, which is also the HREFTYPE other types use for this
    // one.
    UINT m_index;
};

namespace {

// Guards both lists below. It is not recursive, so nothing called while it is held may take it
// again.
std::mutex g_lock;
// In order of construction. Searches return the first match, so an earlier library wins over a
// later one with the same ids.
std::vector<TypeLibrary*> g_loaded;
// Libraries already pinned, so that repeated loads do not add module references without end.
std::set<TypeLibrary*> g_pinned;

// Lowercase, without prefix or padding: 0x409 gives "409" and 10 gives "a". The registry keys for
// versions and locales all use this form.
std::u16string Hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", v);
    return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

std::u16string LibKey(REFGUID libid) { return u"TypeLib\\" + GuidToWString(libid); }
// Version 1.10 becomes the key "1.a" under the LIBID.
std::u16string VersionKey(REFGUID libid, WORD major, WORD minor) {
    return LibKey(libid) + u"\\" + Hex(major) + u"." + Hex(minor);
}

// Keeps the module that defines `lib` loaded for the rest of the process, so
// type information handed out never outlives its tables.
void Pin(TypeLibrary* lib) {
    {
        // The inner scope releases the lock before the loader calls below.
        std::lock_guard lock(g_lock);
        if (!g_pinned.insert(lib).second) return;
    }
    Dl_info where{};
    // RTLD_NOLOAD loads nothing but adds a reference to the object already in memory. The handle
    // is dropped without dlclose on purpose, as that reference is what keeps the module loaded.
    if (dladdr(lib, &where) != 0 && where.dli_fname != nullptr) dlopen(where.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

// The loaded object (the program or a shared object) that `module` is, or
// null when it is not loaded.
void* LinkMapOf(HMODULE module) {
    void* dl = nullptr;
    // Null and the program's own handle both mean the main program, which dlopen represents by a
    // null path.
    if (module == nullptr || module == GetModuleHandleW(nullptr)) {
        dl = dlopen(nullptr, RTLD_NOW);
    } else {
        char path[4096];
        const DWORD length = GetModuleFileNameA(module, path, sizeof path);
        // A length that fills the buffer means the path was cut, and a cut path could name another
        // file.
        if (length == 0 || length >= sizeof path) return nullptr;
        dl = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    }
    if (dl == nullptr) return nullptr;
    void* map = nullptr;
    if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0) map = nullptr;
    // Gives back only the reference taken above. The map serves as an identity to compare, and
    // stays meaningful while the module is loaded.
    dlclose(dl);
    return map;
}

// The loaded object whose image holds `address`.
void* LinkMapHolding(const void* address) {
    // Null when the address belongs to no loaded object.
    Dl_info where{};
    void* map = nullptr;
    return dladdr1(address, &where, &map, RTLD_DL_LINKMAP) != 0 ? map : nullptr;
}

// The first loaded library with this LIBID that `accept` takes.
template <class Accept>
TypeLibrary* FindLoaded(REFGUID libid, Accept accept) {
    // The predicate runs under the lock, so it must not call FindLoaded or Pin. The pointer
    // returned is used after the lock is gone and relies on the module staying loaded.
    std::lock_guard lock(g_lock);
    for (TypeLibrary* lib : g_loaded)
        if (lib->Info().libid == libid && accept(*lib)) return lib;
    return nullptr;
}

// The locale keys under a version key to look at, best first: the one
// asked for, the neutral one, then whatever else is there.
std::vector<std::u16string> LocaleKeys(const std::u16string& versionKey, LCID lcid) {
    std::vector<std::u16string> keys{Hex(lcid), u"0"};
    HKEY key = nullptr;
    // An unreadable version key leaves just the two standard candidates.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, versionKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return keys;
    for (DWORD i = 0;; ++i) {
        WCHAR name[64];
        // Reset on each pass, because the call overwrites it with the length of the name it
        // returned.
        DWORD length = 64;
        LSTATUS rc = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        // A name too long for the buffer is skipped rather than ending the enumeration.
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) break;
        std::u16string locale(name, length);
        // Also collects siblings such as FLAGS and HELPDIR; RegisterTypeLib writes no module path
        // below those, so they yield nothing for the caller.
        if (std::find(keys.begin(), keys.end(), locale) == keys.end()) keys.push_back(locale);
    }
    RegCloseKey(key);
    return keys;
}

}  // namespace

// Copying the info is shallow: its spans and strings still refer to the module's tables.
TypeLibrary::TypeLibrary(const TypeLibInfo& info) : m_info(info) {
    UINT index = 0;
    // The index advances with each push_back across all four loops, so m_types[i] has index i.
    // With 3 interfaces and 2 enumerations the first record is 5.
    for (const DispInterfaceInfo* type : info.types) m_types.push_back(std::make_unique<TypeInfo>(*type, *this, index++));
    for (const TypeLibEnumInfo& e : info.enums) m_types.push_back(std::make_unique<TypeInfo>(e, *this, index++));
    for (const TypeLibRecordInfo& r : info.records) m_types.push_back(std::make_unique<TypeInfo>(r, *this, index++));
    for (const TypeLibCoClassInfo& c : info.coclasses) m_types.push_back(std::make_unique<TypeInfo>(c, *this, index++));
    // Listed last, so that a search on another thread cannot meet a library whose types are still
    // being built.
    std::lock_guard lock(g_lock);
    g_loaded.push_back(this);
}

// The body runs before the members are destroyed, so the library leaves both lists while its types
// still exist.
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
    *kind = m_types[index]->Kind();
    return S_OK;
}

HRESULT TypeLibrary::GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) {
    if (info == nullptr) return E_INVALIDARG;
    *info = nullptr;
    const int index = IndexOf(guid);
    if (index < 0) return TYPE_E_ELEMENTNOTFOUND;
    *info = m_types[size_t(index)].get();
    return S_OK;
}

// Interfaces, enumerations, records and classes share one index space, so an IID and a CLSID are
// looked up alike, and the lowest index wins.
int TypeLibrary::IndexOf(REFGUID guid) const {
    if (guid == GUID{}) return -1;  // types declared without one are found by name
    for (size_t i = 0; i < m_types.size(); ++i)
        if (m_types[i]->Guid() == guid) return int(i);
    return -1;
}

// Compares exactly, case included, unlike the member lookup in GetIDsOfNames.
int TypeLibrary::IndexOf(const OLECHAR* name) const {
    if (name == nullptr) return -1;
    const std::u16string_view wanted(name);
    for (size_t i = 0; i < m_types.size(); ++i)
        if (m_types[i]->Name() != nullptr && wanted == m_types[i]->Name()) return int(i);
    return -1;
}

HRESULT TypeLibrary::GetLibAttr(TLIBATTR** attr) {
    if (attr == nullptr) return E_INVALIDARG;
    // Always reports SYS_WIN32, in line with the "win32" key that RegisterTypeLib writes.
    auto* a = new (std::nothrow) TLIBATTR{m_info.libid, m_info.lcid, SYS_WIN32, m_info.major, m_info.minor, 0};
    if (a == nullptr) return E_OUTOFMEMORY;
    *attr = a;
    return S_OK;
}

void TypeLibrary::ReleaseTLibAttr(TLIBATTR* attr) { delete attr; }

HRESULT TypeLibrary::GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile) {
    // -1 stands for the library itself; other indexes are passed on to the type, which describes
    // itself.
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

// Both numbers must match exactly; choosing a higher minor version is left to LoadRegTypeLib.
TypeLibrary* FindLoadedTypeLib(REFGUID libid, WORD major, WORD minor) {
    return FindLoaded(libid, [&](const TypeLibrary& lib) { return lib.Info().major == major && lib.Info().minor == minor; });
}

TypeLibrary* FindLoadedTypeLib(REFGUID libid) {
    return FindLoaded(libid, [](const TypeLibrary&) { return true; });
}

TypeLibrary* FindLoadedTypeLib(REFGUID libid, HMODULE module) {
    void* const map = LinkMapOf(module);
    // Without this test a null map would equal the null that LinkMapHolding gives when it fails,
    // and the wrong library could match.
    if (map == nullptr) return nullptr;
    return FindLoaded(libid, [&](const TypeLibrary& lib) { return LinkMapHolding(&lib) == map; });
}

ITypeInfo* FindLoadedTypeInfo(REFGUID guid) {
    std::lock_guard lock(g_lock);
    for (TypeLibrary* lib : g_loaded) {
        ITypeInfo* info = nullptr;
        // Safe to call with g_lock held only because GetTypeInfoOfGuid takes no lock itself.
        if (SUCCEEDED(lib->GetTypeInfoOfGuid(guid, &info))) return info;
    }
    return nullptr;
}

}  // namespace qm

// Writes the version entry first and the interfaces after it. A failed write stops the work with
// TYPE_E_REGISTRYACCESS, and keys already written stay.
HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR helpDir) {
    using namespace qm::com;
    if (lib == nullptr || fullPath == nullptr) return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    HRESULT hr = lib->GetLibAttr(&attr);
    if (FAILED(hr)) return hr;
    // Copied out because the attributes are released before the values are used.
    const GUID libid = attr->guid;
    const WORD major = attr->wMajorVerNum, minor = attr->wMinorVerNum;
    const LCID lcid = attr->lcid;
    lib->ReleaseTLibAttr(attr);

    BSTR name = nullptr, doc = nullptr;
    lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
    // The help string is preferred, then the library's name, then empty text. The strings are
    // copied here, so both BSTRs can be freed next.
    std::u16string title = doc != nullptr && doc[0] != 0 ? doc : name != nullptr ? name : u"";
    SysFreeString(name);
    SysFreeString(doc);

    std::u16string path(fullPath);
    // Accepts both separators: "/opt/app/lib.so" gives the folder "/opt/app", and a bare file name
    // gives an empty one.
    size_t slash = path.find_last_of(u"\\/");
    std::u16string folder = helpDir != nullptr ? std::u16string(helpDir)
                                               : path.substr(0, slash == std::u16string::npos ? 0 : slash);
    const std::u16string key = qm::VersionKey(libid, major, minor);
    LSTATUS rc = WriteRegistryText(HKEY_CLASSES_ROOT, key, nullptr, title);
    if (rc == ERROR_SUCCESS)
        rc = WriteRegistryText(HKEY_CLASSES_ROOT, key + u"\\" + qm::Hex(lcid) + u"\\win32", nullptr, path);
    if (rc == ERROR_SUCCESS) rc = WriteRegistryText(HKEY_CLASSES_ROOT, key + u"\\FLAGS", nullptr, u"0");
    if (rc == ERROR_SUCCESS) rc = WriteRegistryText(HKEY_CLASSES_ROOT, key + u"\\HELPDIR", nullptr, folder);
    if (rc != ERROR_SUCCESS) return TYPE_E_REGISTRYACCESS;

    // The library's interfaces, so that their ids name their library.
    const std::u16string version = qm::Hex(major) + u"." + qm::Hex(minor);
    for (UINT i = 0, n = lib->GetTypeInfoCount(); i < n; ++i) {
        TYPEKIND kind;
        // Enumerations, records and classes get no Interface key.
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
            // UnRegisterTypeLib reads this LIBID back to decide whether the interface key belongs
            // to the library.
            if (rc == ERROR_SUCCESS)
                rc = WriteRegistryText(HKEY_CLASSES_ROOT, ikey + u"\\TypeLib", nullptr, qm::GuidToWString(libid));
            if (rc == ERROR_SUCCESS) rc = WriteRegistryText(HKEY_CLASSES_ROOT, ikey + u"\\TypeLib", u"Version", version);
            SysFreeString(typeName);
            info->ReleaseTypeAttr(ta);
        }
        // Released before the result is tested, so the early return leaves nothing held.
        info->Release();
        if (rc != ERROR_SUCCESS) return TYPE_E_REGISTRYACCESS;
    }
    return S_OK;
}

// The locale and system arguments are ignored: the whole version entry goes, with all its locales.
HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID, SYSKIND) {
    using namespace qm::com;
    const std::u16string key = qm::VersionKey(libid, major, minor);
    if (!RegistryKeyExists(HKEY_CLASSES_ROOT, key)) return TYPE_E_REGISTRYACCESS;
    // The interface ids come from the library's table, so their keys are removed only when that
    // version is loaded in this process.
    if (qm::TypeLibrary* lib = qm::FindLoadedTypeLib(libid, major, minor)) {
        const std::u16string mine = qm::GuidToWString(libid);
        for (const qm::DispInterfaceInfo* type : lib->Info().types) {
            const std::u16string ikey = u"Interface\\" + qm::GuidToWString(type->iid);
            auto owner = ReadRegistryText(HKEY_CLASSES_ROOT, ikey + u"\\TypeLib");
            // An interface key may since have been registered by another library, in which case it
            // is left alone.
            if (owner && *owner == mine) DeleteRegistryTree(HKEY_CLASSES_ROOT, ikey);
        }
    }
    if (DeleteRegistryTree(HKEY_CLASSES_ROOT, key) != ERROR_SUCCESS) return TYPE_E_REGISTRYACCESS;
    // The LIBID key goes only once no other version remains below it.
    DeleteRegistryKeyIfEmpty(HKEY_CLASSES_ROOT, qm::LibKey(libid));
    return S_OK;
}

HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** out) {
    using namespace qm::com;
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    // The registered versions: the same major, the highest minor from `minor` on.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, qm::LibKey(libid).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return TYPE_E_LIBNOTREGISTERED;
    // -1 means no suitable version yet, so that a minor version of 0 can still win.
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
        // Exactly two conversions are wanted. "1.a" gives 2 and passes; "1.0-x" also fills the
        // tail and gives 3; "abc" stops after one number.
        if (std::sscanf(text.c_str(), "%x.%x%c", &maj, &min, &tail) != 2) continue;
        // Asked for 1.1 with 1.0, 1.2 and 1.a registered, this ends with 10. The upper limit keeps
        // the later conversion to WORD exact.
        if (maj == major && min >= minor && int(min) > best && min <= 0xFFFF) best = int(min);
    }
    RegCloseKey(key);
    if (best < 0) return TYPE_E_LIBNOTREGISTERED;
    const WORD found = WORD(best);

    const std::u16string vkey = qm::VersionKey(libid, major, found);
    // The module registered for this locale, else the neutral one, else
    // the one its library was registered under.
    std::optional<std::u16string> path;
    for (const std::u16string& locale : qm::LocaleKeys(vkey, lcid)) {
        // The first path found ends the search in effect, since later passes read nothing more.
        // Within a locale "win32" is tried before "win64".
        if (!path) path = ReadRegistryText(HKEY_CLASSES_ROOT, vkey + u"\\" + locale + u"\\win32");
        if (!path) path = ReadRegistryText(HKEY_CLASSES_ROOT, vkey + u"\\" + locale + u"\\win64");
    }
    if (!path || path->empty()) return TYPE_E_LIBNOTREGISTERED;
    // The library is the one of the module the registry names, even when
    // another loaded module carries the same LIBID. Loaded for good: its
    // tables must outlive every type information handed out.
    HMODULE module = GetModuleHandleW(path->c_str());
    // Loading runs the module's static constructors, which is how its TypeLibrary gets into
    // g_loaded before the lookup below.
    if (module == nullptr) module = LoadLibraryW(path->c_str());
    if (module == nullptr) return TYPE_E_CANTLOADLIBRARY;
    qm::TypeLibrary* lib = qm::FindLoadedTypeLib(libid, module);
    // The file at the registered path may define another version than the one its key claims, so
    // the version is checked against the library itself.
    if (lib == nullptr || lib->Info().major != major || lib->Info().minor != found) return TYPE_E_CANTLOADLIBRARY;
    // Needed even after LoadLibraryW was skipped: GetModuleHandleW adds no reference, so another
    // user of the module could otherwise unload it.
    qm::Pin(lib);
    *out = lib;
    return S_OK;
}
