/*
 * Builds a run-time description of one record type from an ITypeInfo and uses it to manage
 * instances that are plain blocks of memory. The lookups by GUID first obtain an ITypeInfo and
 * then go through GetRecordInfoFromTypeInfo to Create, which fills m_fields and recurses for inner
 * records. Field access finds an entry by name and adds its offset to the record pointer, while
 * clearing and copying walk the whole table. A record owns its BSTRs, so its memory must have been
 * zeroed by RecordInit or RecordCreate before RecordClear, RecordCopy or PutField, which free the
 * old contents, may touch it.
 */
#include "platform/com/RecordInfo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/com/TypeLib.h"

namespace qm {
namespace {

// The size of a field's value in the record, or 0 for a type a record
// field cannot have here.
size_t ScalarSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
    default: return 0;
    }
}

// Compares without regard to case, but folds A to Z only; other letters must match exactly. Both
// strings must end together: "Ab" against "Abc" leaves the loop at i = 2 and fails because b has 3
// characters. A null name matches nothing, so Find reports it as not found.
bool SameName(LPCOLESTR a, const std::u16string& b) {
    if (a == nullptr) return false;
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    size_t i = 0;
    for (; a[i] != 0 && i < b.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return a[i] == 0 && i == b.size();
}

class RecordInfo final : public IRecordInfo {
public:
    struct Field {
        std::u16string name;
        VARTYPE vt;  // VT_USERDEFINED: an inner record
        ULONG offset;
        // Holds one reference for VT_USERDEFINED and is null otherwise. Copying a Field copies the
        // bare pointer without AddRef, so once AddField has stored the entry, the one in m_fields
        // is the owner and ~RecordInfo releases it.
        IRecordInfo* inner = nullptr;
    };

    // On success the caller receives the single reference that m_refs starts with. On failure *out
    // stays null.
    static HRESULT Create(ITypeInfo* type, IRecordInfo** out) {
        *out = nullptr;
        TYPEATTR* attr = nullptr;
        HRESULT hr = type->GetTypeAttr(&attr);
        if (FAILED(hr)) return hr;
        const bool isRecord = attr->typekind == TKIND_RECORD;
        // The constructor copies the GUID and size out of attr, and count is saved below, because
        // attr must not be read after ReleaseTypeAttr. The error checks wait until after that call
        // so that each path gives attr back.
        auto* info = isRecord ? new (std::nothrow) RecordInfo(type, *attr) : nullptr;
        const WORD count = attr->cVars;
        type->ReleaseTypeAttr(attr);
        if (!isRecord) return E_INVALIDARG;
        if (info == nullptr) return E_OUTOFMEMORY;
        for (WORD i = 0; i < count && SUCCEEDED(hr); ++i) hr = info->AddField(i);
        if (FAILED(hr)) {
            // Drops the only reference, so the destructor also releases the inner descriptions of
            // the fields added before the failure.
            info->Release();
            return hr;
        }
        *out = info;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IRecordInfo) {
            *object = static_cast<IRecordInfo*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE RecordInit(PVOID record) override {
        if (record == nullptr) return E_INVALIDARG;
        // All-zero bytes form a valid empty record, since a null BSTR can be passed to
        // SysFreeString. Old contents are overwritten without being freed, so a record that
        // already holds texts needs RecordClear instead.
        std::memset(record, 0, m_size);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RecordClear(PVOID record) override {
        if (record == nullptr) return E_INVALIDARG;
        for (const Field& f : m_fields) {
            void* at = static_cast<char*>(record) + f.offset;
            if (f.vt == VT_BSTR) {
                BSTR text = nullptr;
                // memcpy reads the pointer without assuming that the field's offset is aligned for
                // it.
                std::memcpy(&text, at, sizeof text);
                SysFreeString(text);
            } else if (f.vt == VT_USERDEFINED) {
                f.inner->RecordClear(at);
            }
        }
        // Nulls the pointers just freed, so that a second clear, or the one at the start of
        // RecordCopy, does not free them again.
        std::memset(record, 0, m_size);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RecordCopy(PVOID existing, PVOID record) override {
        if (existing == nullptr || record == nullptr) return E_INVALIDARG;
        // Copying a record onto itself must stop here, because the clear below would free the very
        // texts to be copied.
        if (existing == record) return S_OK;
        RecordClear(record);
        // For a moment both records point to the same BSTRs and must not be cleared; Deepen then
        // replaces those pointers in the copy.
        std::memcpy(record, existing, m_size);
        // The copy owns its own texts.
        return Deepen(record);
    }
    HRESULT STDMETHODCALLTYPE GetGuid(GUID* guid) override {
        if (guid == nullptr) return E_INVALIDARG;
        *guid = m_guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override {
        if (name == nullptr) return E_INVALIDARG;
        BSTR text = nullptr;
        HRESULT hr = m_type->GetDocumentation(MEMBERID_NIL, &text, nullptr, nullptr, nullptr);
        *name = SUCCEEDED(hr) ? text : nullptr;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetSize(ULONG* size) override {
        if (size == nullptr) return E_INVALIDARG;
        *size = m_size;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(ITypeInfo** info) override {
        if (info == nullptr) return E_INVALIDARG;
        m_type->AddRef();
        *info = m_type;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetField(PVOID record, LPCOLESTR name, VARIANT* field) override {
        if (record == nullptr || field == nullptr) return E_INVALIDARG;
        const Field* f = Find(name);
        if (f == nullptr) return TYPE_E_FIELDNOTFOUND;
        // The type tag is set last in each branch below, so a copy that fails leaves the cleared
        // VARIANT without a claim to hold a value.
        VariantClear(field);
        const char* at = static_cast<const char*>(record) + f->offset;
        if (f->vt == VT_USERDEFINED) {
            PVOID copy = nullptr;
            HRESULT hr = f->inner->RecordCreateCopy(const_cast<char*>(at), &copy);
            if (FAILED(hr)) return hr;
            // The VARIANT keeps its own reference to the description, next to its own copy of the
            // instance, so it can outlive both this object and the source record.
            f->inner->AddRef();
            field->pvRecord = copy;
            field->pRecInfo = f->inner;
            field->vt = VT_RECORD;
            return S_OK;
        }
        if (f->vt == VT_BSTR) {
            BSTR text = nullptr;
            std::memcpy(&text, at, sizeof text);
            // Copies by byte length, so embedded nulls and an odd number of bytes survive. A null
            // text stays null and still counts as success.
            field->bstrVal =
                text != nullptr ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(text), SysStringByteLen(text)) : nullptr;
            if (text != nullptr && field->bstrVal == nullptr) return E_OUTOFMEMORY;
            field->vt = VT_BSTR;
            return S_OK;
        }
        // The scalar members of the VARIANT union start at the same address, so copying the
        // field's width to llVal fills whichever member vt names. ScalarSize returns at most 8,
        // the size of llVal.
        std::memcpy(&field->llVal, at, ScalarSize(f->vt));
        field->vt = f->vt;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFieldNoCopy(PVOID, LPCOLESTR, VARIANT*, PVOID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutField(ULONG, PVOID record, LPCOLESTR name, VARIANT* value) override {
        if (record == nullptr || value == nullptr) return E_INVALIDARG;
        const Field* f = Find(name);
        if (f == nullptr) return TYPE_E_FIELDNOTFOUND;
        char* at = static_cast<char*>(record) + f->offset;
        if (f->vt == VT_USERDEFINED) {
            // Looks through one level of VARIANT reference. The mask below then accepts a record
            // given directly or with VT_BYREF.
            const VARIANT* given = value->vt == (VT_VARIANT | VT_BYREF) ? value->pvarVal : value;
            if (given == nullptr || (given->vt & ~VT_BYREF) != VT_RECORD || given->pvRecord == nullptr ||
                !f->inner->IsMatchingType(given->pRecInfo))
                return DISP_E_TYPEMISMATCH;
            return f->inner->RecordCopy(given->pvRecord, at);
        }
        VARIANT converted;
        VariantInit(&converted);
        // Converts into a temporary first, so a value that cannot become the field's type leaves
        // the record unchanged.
        HRESULT hr = VariantChangeType(&converted, value, 0, f->vt);
        if (FAILED(hr)) return hr;
        if (f->vt == VT_BSTR) {
            BSTR old = nullptr;
            std::memcpy(&old, at, sizeof old);
            SysFreeString(old);
            std::memcpy(at, &converted.bstrVal, sizeof converted.bstrVal);  // handed over
            return S_OK;
        }
        std::memcpy(at, &converted.llVal, ScalarSize(f->vt));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PutFieldNoCopy(ULONG, PVOID, LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFieldNames(ULONG* count, BSTR* names) override {
        if (count == nullptr) return E_INVALIDARG;
        // Without an array the call only reports the number of fields, which lets a caller size
        // one. With an array, *count is its capacity on entry and the number written on return: 5
        // fields and a capacity of 3 give the first 3 names. The caller owns the strings.
        if (names == nullptr) {
            *count = ULONG(m_fields.size());
            return S_OK;
        }
        const ULONG given = *count < m_fields.size() ? *count : ULONG(m_fields.size());
        for (ULONG i = 0; i < given; ++i)
            names[i] = SysAllocStringLen(m_fields[i].name.data(), UINT(m_fields[i].name.size()));
        *count = given;
        return S_OK;
    }
    // Compares GUIDs rather than pointers, because each call to Create builds a separate
    // description even for the same type.
    BOOL STDMETHODCALLTYPE IsMatchingType(IRecordInfo* other) override {
        GUID guid{};
        return other != nullptr && SUCCEEDED(other->GetGuid(&guid)) && guid == m_guid ? TRUE : FALSE;
    }
    // Asks for at least one byte, so a null result means lack of memory and not an empty record.
    // The zeroed block is ready for RecordCopy, which clears its target first.
    PVOID STDMETHODCALLTYPE RecordCreate() override { return std::calloc(1, m_size > 0 ? m_size : 1); }
    HRESULT STDMETHODCALLTYPE RecordCreateCopy(PVOID source, PVOID* dest) override {
        if (source == nullptr || dest == nullptr) return E_INVALIDARG;
        *dest = RecordCreate();
        if (*dest == nullptr) return E_OUTOFMEMORY;
        HRESULT hr = RecordCopy(source, *dest);
        if (FAILED(hr)) {
            // Can free a partly copied record, because Deepen leaves each text either owned by the
            // copy or null.
            RecordDestroy(*dest);
            *dest = nullptr;
        }
        return hr;
    }
    // Ends in std::free, so it is for blocks from RecordCreate or RecordCreateCopy. An inner
    // record lies inside its parent's block and takes RecordClear instead.
    HRESULT STDMETHODCALLTYPE RecordDestroy(PVOID record) override {
        if (record == nullptr) return S_OK;
        RecordClear(record);
        std::free(record);
        return S_OK;
    }

private:
    RecordInfo(ITypeInfo* type, const TYPEATTR& attr) : m_type(type), m_guid(attr.guid), m_size(attr.cbSizeInstance) {
        m_type->AddRef();
    }
    ~RecordInfo() {
        for (Field& f : m_fields)
            if (f.inner != nullptr) f.inner->Release();
        m_type->Release();
    }

    // Adds one entry to m_fields, or fails and makes Create give up the whole description. A type
    // that is neither a BSTR, a record nor known to ScalarSize is refused, so the other methods
    // need not handle it.
    HRESULT AddField(WORD index) {
        VARDESC* var = nullptr;
        HRESULT hr = m_type->GetVarDesc(index, &var);
        if (FAILED(hr)) return hr;
        Field f{u"", var->elemdescVar.tdesc.vt, var->oInst};
        // Read now because var is gone after ReleaseVarDesc; it is used only when the type is
        // VT_USERDEFINED.
        const HREFTYPE href = var->elemdescVar.tdesc.hreftype;
        BSTR name = nullptr;
        UINT count = 0;
        hr = m_type->GetNames(var->memid, &name, 1, &count);
        m_type->ReleaseVarDesc(var);
        if (FAILED(hr)) return hr;
        f.name = name != nullptr ? std::u16string(name, SysStringLen(name)) : std::u16string();
        SysFreeString(name);
        if (f.vt == VT_USERDEFINED) {
            ITypeInfo* inner = nullptr;
            hr = m_type->GetRefTypeInfo(href, &inner);
            if (FAILED(hr)) return hr;
            hr = Create(inner, &f.inner);
            inner->Release();
            if (FAILED(hr)) return hr;
        } else if (f.vt != VT_BSTR && ScalarSize(f.vt) == 0) {
            return DISP_E_BADVARTYPE;
        }
        const size_t width = f.vt == VT_BSTR ? sizeof(BSTR) : f.vt == VT_USERDEFINED ? 0 : ScalarSize(f.vt);
        // Refuses a field that would reach past the instance: a VT_I4 at offset 14 of a 16-byte
        // record ends at 18. The inner description is released by hand because f is not in
        // m_fields yet, where the destructor would find it.
        if (f.offset + width > m_size) {
            if (f.inner != nullptr) f.inner->Release();
            return TYPE_E_INVALIDSTATE;
        }
        m_fields.push_back(f);
        return S_OK;
    }

    const Field* Find(LPCOLESTR name) const {
        for (const Field& f : m_fields)
            if (SameName(name, f.name)) return &f;
        return nullptr;
    }

    // After a byte copy: each text and inner record made the copy's own.
    HRESULT Deepen(PVOID record) {
        HRESULT result = S_OK;
        for (const Field& f : m_fields) {
            char* at = static_cast<char*>(record) + f.offset;
            if (f.vt == VT_BSTR) {
                BSTR shared = nullptr;
                std::memcpy(&shared, at, sizeof shared);
                BSTR own = shared != nullptr
                               ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(shared), SysStringByteLen(shared))
                               : nullptr;
                // Notes the failure but goes on, storing null for this text. Stopping early would
                // leave later fields pointing to the source's BSTRs, and clearing the copy would
                // then free them for both records.
                if (shared != nullptr && own == nullptr) result = E_OUTOFMEMORY;
                std::memcpy(at, &own, sizeof own);
            } else if (f.vt == VT_USERDEFINED) {
                // The cast holds because inner descriptions come from Create. RecordCopy would be
                // wrong here: the inner bytes are already in place, and its clear would free texts
                // that still belong to the source.
                HRESULT hr = static_cast<RecordInfo*>(f.inner)->Deepen(at);
                if (FAILED(hr)) result = hr;
            }
        }
        return result;
    }

    std::atomic<ULONG> m_refs{1};
    ITypeInfo* m_type;
    GUID m_guid;
    ULONG m_size;
    std::vector<Field> m_fields;
};

}  // namespace

HRESULT LoadedRecordInfo(REFGUID record, IRecordInfo** recordInfo) {
    if (recordInfo == nullptr) return E_INVALIDARG;
    *recordInfo = nullptr;
    ITypeInfo* type = FindLoadedTypeInfo(record);
    if (type == nullptr) return TYPE_E_ELEMENTNOTFOUND;
    HRESULT hr = GetRecordInfoFromTypeInfo(type, recordInfo);
    // The description took its own reference in its constructor, so this one can go whether or not
    // the call succeeded.
    type->Release();
    return hr;
}

}  // namespace qm

HRESULT GetRecordInfoFromTypeInfo(ITypeInfo* typeInfo, IRecordInfo** recordInfo) {
    if (typeInfo == nullptr || recordInfo == nullptr) return E_INVALIDARG;
    return qm::RecordInfo::Create(typeInfo, recordInfo);
}

HRESULT GetRecordInfoFromGuids(REFGUID libid, ULONG major, ULONG minor, LCID lcid, REFGUID record,
                               IRecordInfo** recordInfo) {
    if (recordInfo == nullptr) return E_INVALIDARG;
    *recordInfo = nullptr;
    ITypeLib* lib = nullptr;
    HRESULT hr = LoadRegTypeLib(libid, WORD(major), WORD(minor), lcid, &lib);
    if (FAILED(hr)) return hr;
    ITypeInfo* type = nullptr;
    hr = lib->GetTypeInfoOfGuid(record, &type);
    lib->Release();
    if (FAILED(hr)) return hr;
    hr = GetRecordInfoFromTypeInfo(type, recordInfo);
    type->Release();
    return hr;
}
