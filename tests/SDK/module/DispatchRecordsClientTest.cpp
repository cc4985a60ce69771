// A client that knows only IDispatch and the registered type information:
// it adds, reads and removes custom database objectives and filter blocks
// with their records as VT_RECORD, finds every member that carries a record
// by name with its DISPID, and gets a dispatch error, not an unknown name,
// for a value that is not the declared record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/com/RecordInfo.h"
#include "tests/SDK/module/PlayedSession.h"

namespace qm::test {
namespace {

// Drives the database purely through IDispatch, the way a scripting client would. Names are turned
// into DISPIDs, arguments are packed into VARIANTs and passed to Invoke, and Property joins the
// two to walk from the root to the database, its lists and their entries. Records are created from
// the type the type information declares, filled and read by field name, and lent to a call
// without giving up ownership. The fixture starts a simulator session and fetches the database
// before each case.
DISPID IdOf(IDispatch* object, const char16_t* name) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << ToUtf8(name);
    return id;
}

// `arguments` in declaration order; a put's value is its last.
HRESULT Invoke(IDispatch* object, DISPID id, WORD kind, std::vector<VARIANT> arguments, VARIANT* result = nullptr) {
    // DISPPARAMS holds its arguments last first: a call with {record, &index} is sent as {&index,
    // record}. The VARIANTs are copied flat, so whatever they point to stays the caller's and must
    // outlive the call.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    // Automation requires the value of a property put to be a named argument with this id; gets
    // and methods pass no named argument.
    DISPID named = DISPID_PROPERTYPUT;
    const bool put = kind == DISPATCH_PROPERTYPUT;
    DISPPARAMS parameters{reversed.empty() ? nullptr : reversed.data(), put ? &named : nullptr,
                          static_cast<UINT>(reversed.size()), put ? 1u : 0u};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, result, nullptr, nullptr);
}

CComPtr<IDispatch> Property(IDispatch* object, const char16_t* name, std::vector<VARIANT> arguments = {}) {
    CComVariant value;
    EXPECT_EQ(Invoke(object, IdOf(object, name), DISPATCH_PROPERTYGET, arguments, &value), S_OK) << ToUtf8(name);
    CComPtr<IDispatch> result;
    // The assignment adds a reference, since value releases its own on return. Anything that isn't
    // an object gives a null pointer, which callers check before going on.
    if (value.vt == VT_DISPATCH) result = value.pdispVal;
    return result;
}

VARIANT Long(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// The callee writes through this pointer, so the variable must live until the call returns.
VARIANT LongOut(LONG* value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4 | VT_BYREF;
    v.plVal = value;
    return v;
}

// A record argument borrowed from `record` (the caller keeps it).
VARIANT RecordArg(const CComVariant& record) {
    // A plain VARIANT has no destructor. A CComVariant here would destroy the record when cleared,
    // and the owner would then destroy it a second time.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_RECORD;
    v.pvRecord = record.pvRecord;
    v.pRecInfo = record.pRecInfo;
    return v;
}

// A fresh record of the type the member's first parameter declares, as a
// client finds it in the type information.
CComVariant NewRecordOfParameter(IDispatch* object, DISPID member, WORD kind) {
    // Stays empty when no member matches or no record info is found, which is why callers check
    // for VT_RECORD before filling it.
    CComVariant record;
    CComPtr<ITypeInfo> type;
    EXPECT_EQ(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &type), S_OK);
    TYPEATTR* attr = nullptr;
    EXPECT_EQ(type->GetTypeAttr(&attr), S_OK);
    // Copied out because attr may not be used after ReleaseTypeAttr.
    const UINT functions = attr->cFuncs;
    type->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < functions; ++i) {
        FUNCDESC* f = nullptr;
        EXPECT_EQ(type->GetFuncDesc(i, &f), S_OK);
        // The DISPID alone is not enough: the get and put of one property share it, and only the
        // invoke kind tells them apart.
        if (f->memid == member && f->invkind == kind) {
            const TYPEDESC& param = f->lprgelemdescParam[0].tdesc;
            EXPECT_EQ(param.vt, VT_PTR);
            EXPECT_EQ(param.lptdesc->vt, VT_USERDEFINED);
            CComPtr<ITypeInfo> recordType;
            // The reference handle has meaning only within the type information it came from, so
            // it is resolved through that same object.
            EXPECT_EQ(type->GetRefTypeInfo(param.lptdesc->hreftype, &recordType), S_OK);
            IRecordInfo* info = nullptr;
            EXPECT_EQ(GetRecordInfoFromTypeInfo(recordType, &info), S_OK);
            if (info != nullptr) {
                // Both the new record and the reference to its info pass to the CComVariant, which
                // destroys the one and releases the other when cleared; that is why info isn't
                // released here.
                record.pvRecord = info->RecordCreate();
                record.pRecInfo = info;
                record.vt = VT_RECORD;
            }
        }
        // Comes last because param points into this description.
        type->ReleaseFuncDesc(f);
    }
    return record;
}

template <class T>
void Put(const CComVariant& record, const char16_t* field, T value) {
    // The C++ type picks the VARIANT type: 3L becomes VT_I4, 40.0 VT_R8 and a string literal
    // VT_BSTR. Callers therefore write the L suffix for integer fields.
    CComVariant v(value);
    EXPECT_EQ(record.pRecInfo->PutField(INVOKE_PROPERTYPUT, record.pvRecord, field, &v), S_OK) << ToUtf8(field);
}

// Returns a copy of the field. A nested record comes back as its own VT_RECORD, so changes to it
// reach the outer record only when it is put back.
CComVariant Field(const VARIANT& record, const char16_t* field) {
    CComVariant v;
    EXPECT_EQ(record.vt, VT_RECORD);
    if (record.vt == VT_RECORD) {
        EXPECT_EQ(record.pRecInfo->GetField(record.pvRecord, field, &v), S_OK) << ToUtf8(field);
    }
    return v;
}

class DispatchRecords : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.Start());
        // From here on the tests use this pointer alone, so calls go through names and DISPIDs and
        // not through the custom interface.
        ASSERT_EQ(session.Root()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&root)), S_OK);
        database = Property(root, u"Database");
        ASSERT_TRUE(database);
    }
    PlayedSession session{Played::Simulator, 1};
    CComPtr<IDispatch> root;
    CComPtr<IDispatch> database;
};

TEST_F(DispatchRecords, RecordMembersAreNamedWithTheirDispids) {
    for (const char16_t* list : {u"Objectives", u"FilterBlocks", u"ExcitationFilters", u"BarrierFilters",
                                 u"DichroicMirrors"}) {
        SCOPED_TRACE(ToUtf8(list));
        CComPtr<IDispatch> entries = Property(database, list);
        ASSERT_TRUE(entries);
        EXPECT_EQ(IdOf(entries, u"Add"), 0x20);
        EXPECT_EQ(IdOf(entries, u"Remove"), 0x21);
        // 241 is a custom code nothing has defined yet, but the list still hands out an entry
        // object for it.
        CComPtr<IDispatch> entry = Property(entries, u"Item", {Long(241)});
        ASSERT_TRUE(entry);
        EXPECT_EQ(IdOf(entry, u"Data"), 0x14);
    }
    CComPtr<IDispatch> objective = Property(Property(database, u"Objectives"), u"Item", {Long(241)});
    EXPECT_EQ(IdOf(objective, u"ObjectiveData"), 0x25);
    CComPtr<IDispatch> block = Property(Property(database, u"FilterBlocks"), u"Item", {Long(241)});
    EXPECT_EQ(IdOf(block, u"FilterBlockData"), 0x1F);
    // The same number as Add on the lists: a DISPID has meaning only together with the object it
    // is used on.
    EXPECT_EQ(IdOf(block, u"Composition"), 0x20);

    // The objective list's type information: Item, _NewEnum, Count, Add, Remove.
    CComPtr<ITypeInfo> type;
    ASSERT_EQ(Property(database, u"Objectives")->GetTypeInfo(0, LOCALE_USER_DEFAULT, &type), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(type->GetTypeAttr(&attr), S_OK);
    // Counts the list's own five members only, so the methods of IUnknown and IDispatch must not
    // show up in it.
    EXPECT_EQ(attr->cFuncs, 5);
    type->ReleaseTypeAttr(attr);
    CComBSTR name;
    // Looks the member up the other way, from DISPID to name; the nulls skip the parts that aren't
    // wanted.
    ASSERT_EQ(type->GetDocumentation(0x20, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(name), u"Add");
}

TEST_F(DispatchRecords, AddsReadsAndRemovesACustomObjective) {
    CComPtr<IDispatch> objectives = Property(database, u"Objectives");
    ASSERT_TRUE(objectives);
    // 0x20 is the list's Add, and its first parameter declares the record type to create.
    CComVariant data = NewRecordOfParameter(objectives, 0x20, INVOKE_FUNC);
    ASSERT_EQ(data.vt, VT_RECORD);
    Put(data, u"ObjectiveModel", 3L);
    Put(data, u"ObjectiveType", 2L);
    Put(data, u"Magnification", 40.0);
    Put(data, u"WorkingDistance", 0.6);
    Put(data, u"NumericalAperture", 0.75);
    LONG index = 0;
    ASSERT_EQ(Invoke(objectives, IdOf(objectives, u"Add"), DISPATCH_METHOD, {RecordArg(data), LongOut(&index)}), S_OK);
    EXPECT_EQ(index, 241);

    CComPtr<IDispatch> entry = Property(objectives, u"Item", {Long(241)});
    ASSERT_TRUE(entry);
    CComVariant read;
    ASSERT_EQ(Invoke(entry, 0x25, DISPATCH_PROPERTYGET, {}, &read), S_OK);
    EXPECT_EQ(Field(read, u"ObjectiveModel").lVal, 3);
    EXPECT_EQ(Field(read, u"ObjectiveType").lVal, 2);
    EXPECT_DOUBLE_EQ(Field(read, u"Magnification").dblVal, 40.0);
    EXPECT_DOUBLE_EQ(Field(read, u"NumericalAperture").dblVal, 0.75);

    ASSERT_EQ(Invoke(objectives, IdOf(objectives, u"Remove"), DISPATCH_METHOD, {Long(241)}), S_OK);
    // A fresh variant, because a result slot is overwritten without being cleared and reusing read
    // would leak its record.
    CComVariant removed;
    // The entry fetched before the removal still answers, now with an empty record: the model goes
    // from 3 to 0.
    ASSERT_EQ(Invoke(entry, 0x25, DISPATCH_PROPERTYGET, {}, &removed), S_OK);
    EXPECT_EQ(Field(removed, u"ObjectiveModel").lVal, 0);
}

TEST_F(DispatchRecords, AddsReadsAndRemovesACustomFilterBlock) {
    CComPtr<IDispatch> blocks = Property(database, u"FilterBlocks");
    ASSERT_TRUE(blocks);
    CComVariant data = NewRecordOfParameter(blocks, 0x20, INVOKE_FUNC);
    ASSERT_EQ(data.vt, VT_RECORD);
    // The inner records are filled as their own VT_RECORD values.
    CComVariant element = Field(data, u"Element");
    Put(element, u"ElementPosition", 2L);
    Put(element, u"ElementName", u"GFP cube");
    // Element is a copy, so without this put the position and name set above would never reach
    // data.
    ASSERT_EQ(data.pRecInfo->PutField(INVOKE_PROPERTYPUT, data.pvRecord, u"Element", &element), S_OK);
    CComVariant composition = Field(data, u"Composition");
    Put(composition, u"ExcitationFilterCode", 5L);
    Put(composition, u"DichroicMirrorCode", 7L);
    Put(composition, u"BarrierFilterCode", 9L);
    ASSERT_EQ(data.pRecInfo->PutField(INVOKE_PROPERTYPUT, data.pvRecord, u"Composition", &composition), S_OK);
    LONG index = 0;
    ASSERT_EQ(Invoke(blocks, 0x20, DISPATCH_METHOD, {RecordArg(data), LongOut(&index)}), S_OK);
    EXPECT_EQ(index, 241);

    CComPtr<IDispatch> entry = Property(blocks, u"Item", {Long(241)});
    ASSERT_TRUE(entry);
    CComVariant read;
    ASSERT_EQ(Invoke(entry, IdOf(entry, u"FilterBlockData"), DISPATCH_PROPERTYGET, {}, &read), S_OK);
    CComVariant readElement = Field(read, u"Element");
    EXPECT_EQ(Field(readElement, u"ElementPosition").lVal, 2);
    // The text is copied while the temporary that owns the BSTR still lives; keeping the bare
    // pointer past this statement would leave it dangling.
    EXPECT_EQ(std::u16string(Field(readElement, u"ElementName").bstrVal), u"GFP cube");
    CComVariant codes;
    ASSERT_EQ(Invoke(entry, IdOf(entry, u"Composition"), DISPATCH_PROPERTYGET, {}, &codes), S_OK);
    EXPECT_EQ(Field(codes, u"ExcitationFilterCode").lVal, 5);
    EXPECT_EQ(Field(codes, u"BarrierFilterCode").lVal, 9);

    ASSERT_EQ(Invoke(blocks, 0x21, DISPATCH_METHOD, {Long(241)}), S_OK);
    CComVariant cleared;
    // 0x20 on the entry is Composition, while the same number on the list is Add.
    ASSERT_EQ(Invoke(entry, 0x20, DISPATCH_PROPERTYGET, {}, &cleared), S_OK);
    EXPECT_EQ(Field(cleared, u"ExcitationFilterCode").lVal, 0);
}

// Anything but the declared record is refused before the object is called.
TEST_F(DispatchRecords, OtherValuesAreATypeMismatch) {
    CComPtr<IDispatch> objectives = Property(database, u"Objectives");
    CComPtr<IDispatch> blocks = Property(database, u"FilterBlocks");
    CComVariant blockData = NewRecordOfParameter(blocks, 0x20, INVOKE_FUNC);
    LONG index = 0;
    // Starts at a value that is no argument index, so the 1 expected below must have been written
    // by Invoke.
    UINT argErr = 99;
    // Built by hand in the reversed order DISPPARAMS needs. The record is Add's first parameter
    // and so sits at index 1, which is the position argErr has to report. It is a real record, but
    // of the filter block type, which the objective list doesn't declare.
    VARIANT arguments[] = {LongOut(&index), RecordArg(blockData)};
    DISPPARAMS parameters{arguments, nullptr, 2, 0};
    EXPECT_EQ(objectives->Invoke(0x20, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 1u);
    // A plain number in place of the record has to get the same answer as a record of the wrong
    // type.
    EXPECT_EQ(Invoke(objectives, 0x20, DISPATCH_METHOD, {Long(5), LongOut(&index)}), DISP_E_TYPEMISMATCH);
    // The output variable keeps its 0 through both refused calls, so no entry code was handed out.
    EXPECT_EQ(index, 0);
}

}  // namespace
}  // namespace qm::test
