// Records as VARIANTs carry them: a description built from a library's
// record type, whose instances copy and free their texts and inner records,
// and VARIANT copies and clears of VT_RECORD values.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/com/Com.h"
#include "platform/com/RecordInfo.h"
#include "platform/com/TypeLib.h"

namespace {

// An instance owns its label, so copying the bytes alone would leave two owners of one string.
struct Inner {
    LONG code;
    BSTR label;
};
struct Outer {
    BSTR name;
    double size;
    Inner inner;
};

constexpr GUID kLibId = qm::MakeGuid("6B1D2E0A-3C4F-4A5B-9C6D-7E8F90A1B2C3");
constexpr GUID kInnerId = qm::MakeGuid("6B1D2E0A-3C4F-4A5B-9C6D-7E8F90A1B2C4");
constexpr GUID kOuterId = qm::MakeGuid("6B1D2E0A-3C4F-4A5B-9C6D-7E8F90A1B2C5");

// Offsets come from offsetof, so reordering the struct's members keeps the table right; a changed
// member type must be changed here too.
const qm::TypeLibField kInnerFields[] = {{u"Code", VT_I4, offsetof(Inner, code)},
                                         {u"Label", VT_BSTR, offsetof(Inner, label)}};
// The last name in the Inner entry says which record describes the nested bytes.
const qm::TypeLibField kOuterFields[] = {{u"Name", VT_BSTR, offsetof(Outer, name)},
                                         {u"Size", VT_R8, offsetof(Outer, size)},
                                         {u"Inner", VT_USERDEFINED, offsetof(Outer, inner), u"Inner"}};
const qm::TypeLibRecordInfo kRecords[] = {
    {kInnerId, u"Inner", sizeof(Inner), alignof(Inner), kInnerFields},
    {kOuterId, u"Outer", sizeof(Outer), alignof(Outer), kOuterFields},
};

qm::TypeLibInfo LibraryInfo() {
    qm::TypeLibInfo info{kLibId, 1, 0, u"RecordTestLib"};
    info.records = kRecords;
    return info;
}
// Built before the tests run, and what makes kInnerId and kOuterId findable by the lookups below.
qm::TypeLibrary g_library(LibraryInfo());

TEST(RecordInfo, CopiesAndFreesTextsAndInnerRecords) {
    IRecordInfo* info = nullptr;
    ASSERT_EQ(qm::LoadedRecordInfo(kOuterId, &info), S_OK);
    ULONG size = 0;
    ASSERT_EQ(info->GetSize(&size), S_OK);
    EXPECT_EQ(size, sizeof(Outer));
    ULONG count = 0;
    // Passing null for the names asks only for their number. The nested record counts as one
    // field, giving 3.
    ASSERT_EQ(info->GetFieldNames(&count, nullptr), S_OK);
    EXPECT_EQ(count, 3u);

    VARIANT original;
    VariantInit(&original);
    original.pvRecord = info->RecordCreate();
    // No Release follows in this test, because clearing the VARIANT gives up this reference along
    // with the record.
    original.pRecInfo = info;  // handed over to the VARIANT
    original.vt = VT_RECORD;
    auto* outer = static_cast<Outer*>(original.pvRecord);
    // The strings are handed to the record, which frees them when it is cleared.
    outer->name = SysAllocString(u"outer");
    outer->size = 2.5;
    outer->inner.code = 7;
    outer->inner.label = SysAllocString(u"inner");

    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &original), S_OK);
    auto* copied = static_cast<Outer*>(copy.pvRecord);
    ASSERT_NE(copied, outer);
    EXPECT_NE(copied->name, outer->name);  // each copy owns its texts
    EXPECT_NE(copied->inner.label, outer->inner.label);
    EXPECT_EQ(std::u16string(copied->inner.label), u"inner");
    EXPECT_EQ(copied->size, 2.5);
    // Clearing the original first means the reads below work only if the copy shares no memory
    // with it.
    ASSERT_EQ(VariantClear(&original), S_OK);
    EXPECT_EQ(original.vt, VT_EMPTY);

    // Fields by name, an inner record as a VT_RECORD of its own.
    VARIANT field;
    VariantInit(&field);
    // The field is declared as "Name", so the lookup ignores case.
    ASSERT_EQ(copy.pRecInfo->GetField(copy.pvRecord, u"name", &field), S_OK);
    EXPECT_EQ(std::u16string(field.bstrVal), u"outer");
    VariantClear(&field);
    ASSERT_EQ(copy.pRecInfo->GetField(copy.pvRecord, u"Inner", &field), S_OK);
    ASSERT_EQ(field.vt, VT_RECORD);
    VARIANT code;
    VariantInit(&code);
    code.vt = VT_BSTR;
    code.bstrVal = SysAllocString(u"42");
    // PutField converts to the declared type: the text "42" is stored as the LONG 42.
    ASSERT_EQ(field.pRecInfo->PutField(INVOKE_PROPERTYPUT, field.pvRecord, u"Code", &code), S_OK);
    // Writing the inner record back replaces both its fields in the outer one: the code becomes 42
    // and the label still reads "inner".
    ASSERT_EQ(copy.pRecInfo->PutField(INVOKE_PROPERTYPUT, copy.pvRecord, u"Inner", &field), S_OK);
    EXPECT_EQ(copied->inner.code, 42);
    EXPECT_EQ(std::u16string(copied->inner.label), u"inner");
    // A text cannot be converted to a record, so the put is refused.
    EXPECT_EQ(copy.pRecInfo->PutField(INVOKE_PROPERTYPUT, copy.pvRecord, u"Inner", &code), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(copy.pRecInfo->GetField(copy.pvRecord, u"Missing", &code), TYPE_E_FIELDNOTFOUND);
    VariantClear(&code);
    VariantClear(&field);
    ASSERT_EQ(VariantClear(&copy), S_OK);
}

TEST(RecordInfo, OnlyRecordsHaveOne) {
    // Returns a reference that is released at the end, separate from the one held by info.
    ITypeInfo* inner = qm::FindLoadedTypeInfo(kInnerId);
    ASSERT_NE(inner, nullptr);
    IRecordInfo* info = nullptr;
    ASSERT_EQ(GetRecordInfoFromTypeInfo(inner, &info), S_OK);
    BOOL same = info->IsMatchingType(info);
    EXPECT_TRUE(same);
    info->Release();
    inner->Release();
    // The library's own id is registered too, but it names no record.
    EXPECT_EQ(qm::LoadedRecordInfo(kLibId, &info), TYPE_E_ELEMENTNOTFOUND);
}

}  // namespace
