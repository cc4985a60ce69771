#pragma once
// Records (user-defined structures of a type library) as VARIANTs carry
// them: IRecordInfo describes one record type from its type information,
// creates, copies and clears its instances (BSTR fields and inner records
// included) and reads or writes a field by name. VT_RECORD VARIANTs hold the
// instance in pvRecord and its description in pRecInfo; VariantClear
// destroys the instance and releases the description.
#include "platform/com/Dispatch.h"

struct IRecordInfo : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE RecordInit(PVOID newRecord) = 0;
    virtual HRESULT STDMETHODCALLTYPE RecordClear(PVOID existing) = 0;
    virtual HRESULT STDMETHODCALLTYPE RecordCopy(PVOID existing, PVOID newRecord) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGuid(GUID* guid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSize(ULONG* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(ITypeInfo** info) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetField(PVOID data, LPCOLESTR name, VARIANT* field) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFieldNoCopy(PVOID data, LPCOLESTR name, VARIANT* field, PVOID* dataCArray) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutField(ULONG flags, PVOID data, LPCOLESTR name, VARIANT* field) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutFieldNoCopy(ULONG flags, PVOID data, LPCOLESTR name, VARIANT* field) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFieldNames(ULONG* count, BSTR* names) = 0;
    virtual BOOL STDMETHODCALLTYPE IsMatchingType(IRecordInfo* other) = 0;
    virtual PVOID STDMETHODCALLTYPE RecordCreate() = 0;
    virtual HRESULT STDMETHODCALLTYPE RecordCreateCopy(PVOID source, PVOID* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE RecordDestroy(PVOID record) = 0;

protected:
    ~IRecordInfo() = default;
};
QM_DEFINE_IID(IRecordInfo, "0000002F-0000-0000-C000-000000000046");

// The description of a record type (TKIND_RECORD); E_INVALIDARG for any
// other kind of type.
HRESULT GetRecordInfoFromTypeInfo(ITypeInfo* typeInfo, IRecordInfo** recordInfo);
// The same through a registered library and the record's GUID.
HRESULT GetRecordInfoFromGuids(REFGUID libid, ULONG major, ULONG minor, LCID lcid, REFGUID record,
                               IRecordInfo** recordInfo);

namespace qm {

// The description of a record of a library this process has loaded, found
// by the record's GUID; TYPE_E_ELEMENTNOTFOUND when none has it.
HRESULT LoadedRecordInfo(REFGUID record, IRecordInfo** recordInfo);

}  // namespace qm
