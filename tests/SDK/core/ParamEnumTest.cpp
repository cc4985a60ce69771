// Enumeration members built from the SDK's tables, the enumeration sets of
// the parameter component, and members that change their limitation.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/Module.h"
#include "tests/SDK/core/ParamTestOwner.h"

namespace qm::test {
namespace {

// The top bit is clear, so this is a success code: SUCCEEDED() accepts it, and tests have to
// compare against the exact code to see that a value was adjusted. The 0xE002 codes below have
// that bit set and are failures.
constexpr HRESULT kClipped = static_cast<HRESULT>(0x60020002u);
constexpr HRESULT kReadOnly = static_cast<HRESULT>(0xE0020001u);
constexpr HRESULT kWrongLimitation = static_cast<HRESULT>(0xE0020004u);
constexpr HRESULT kNoUnit = static_cast<HRESULT>(0xE0020005u);
constexpr HRESULT kNotNumeric = static_cast<HRESULT>(0xE0020006u);
constexpr HRESULT kNotInSet = static_cast<HRESULT>(0xE0020008u);
constexpr HRESULT kEmptySet = static_cast<HRESULT>(0xE0020009u);

// One descriptor serves nearly every member built in this file, so what differs between those
// members comes from the item table alone.
constexpr QelParamInfo kInfo{"Member", nullptr, 0.0, 1.0, nullptr, 0x1E1, 0x0, nullptr};

// The HRESULT of get_Text is dropped on purpose of brevity: a caller that cares about the code
// calls get_Text itself, as the test with the odd default does.
std::string TextOf(IQelParameter* member) {
    CComBSTR text;
    member->get_Text(&text);
    return qm::ToUtf8(std::u16string(text.View()));
}

// Starting at -1 keeps a get_Count that leaves its output untouched from passing as an empty set,
// which is a result two tests distinguish.
LONG Count(IQelEnumerationSet* set) {
    LONG count = -1;
    set->get_Count(&count);
    return count;
}

class ParamEnumTest : public ::testing::Test {
protected:
    // Declared before the owner, so it is constructed first and destroyed last. The owner and its
    // members therefore live entirely within the component's lifetime; swapping the two fields
    // would reverse that.
    RegisteredComponent component;
    ParamTestOwner owner;
};

// Walks the SDK's item tables and checks, for each, the default value, the item count, one text
// and the order of the items. A table ends with an entry whose text is null; that entry is not
// counted, and its value becomes the member's default.
TEST_F(ParamEnumTest, MembersAreBuiltFromTheirTables) {
    struct Case {
        const QelEnumItem* table;
        LONG count;
        LONG defaultValue;
        LONG shown;
        const char* text;
    };
    // Reading a row: kEnumStatusOnItems has 3 items, starts at value 0, and shows value 1 as "On".
    // The count leaves out the closing entry, so a table with 3 items occupies 4 entries.
    const Case cases[] = {
        {kEnumControllerItems, 4, -1, 2, "X-EPO"},
        {kEnumStatusMountedItems, 3, -1, 1, "Device mounted"},
        {kEnumStatusOnItems, 3, 0, 1, "On"},  // the same value, another text
        {kEnumStatusInterlockItems, 3, 1, 0, "Interlock Disabled"},
        {kEnumSpeedItems, 9, 1, 7, "0.01 mm/sec"},
        {kEnumToleranceItems, 11, -1, 9, "No Tolerance Control"},
        {kEnumLampTypeItems, 6, 0, 8, "KV LED"},
        {kEnumTransmissionItems, 8, 0, 100, "100%"},
        {kEnumFiberTypeItems, 3, 0, 4, "Orvek FX-LUM"},
        {kEnumNosepieceControlItems, 5, 1, 4, "Z-Limited, Skip empty"},
        {kEnumObservationModeItems, 12, 1, 12, "User Option 6"},
        {kEnumInitialModeItems, 13, 0, 0, "No change"},
        {kEnumEpiDiaLampModeItems, 5, 3, 3, "EPI and DIA Enabled"},
        {kEnumAfObservationModeItems, 5, 1, 4, "4:OPT2"},
        {kEnumAfRecipeModeItems, 11, 0, 9, "Recipe10"},
        {kEnumAfStatusItems, 5, -1, 9, "Out Of Range"},
        {kEnumSearchModeItems, 4, -1, 2, "UpDown"},
        {kEnumZDriveTypeItems, 3, 0, 2, "DA-DA"},
        {kEnumLimitationItems, 5, -1, 3, "Limit Error"},
        {kEnumDICPositionItems, 3, 1, 2, "B"},
        {kEnumAfItems, 3, -1, 2, "Running"},
    };
    for (const Case& c : cases) {
        CQelParMemEnum member(&owner, kInfo, c.table);
        IQelParameter* p = member.Interface();
        CComVariant value;
        p->get_Value(&value);
        EXPECT_EQ(value.vt, VT_I4);
        // Nothing has been put yet, so this is the value taken from the table's closing entry. The
        // text is streamed to tell which row failed.
        EXPECT_EQ(value.lVal, c.defaultValue) << c.text;
        CComPtr<IQelEnumerationSet> set;
        ASSERT_EQ(p->get_EnumerationSet(&set), S_OK);
        EXPECT_EQ(Count(set), c.count) << c.text;
        CComBSTR text;
        // ValueToText is given the value to show, so the member's current value stays at its
        // default and need not match the row.
        EXPECT_EQ(p->ValueToText(CComVariant(int(c.shown)), &text), S_OK);
        EXPECT_EQ(qm::ToUtf8(std::u16string(text.View())), c.text);
        // Items read back in table order.
        for (LONG n = 1; n <= c.count; ++n) {
            CComVariant item;
            ASSERT_EQ(p->ValueAt(n, &item), S_OK);
            // ValueAt counts from 1 while the C array counts from 0, hence n - 1: item 1 is
            // table[0].
            EXPECT_EQ(item.lVal, c.table[n - 1].Value);
        }
        LONG limitation = 0;
        p->get_LimitationType(&limitation);
        // Limitation types as the tests here use them: 0 is none, 1 is a range, 2 is an
        // enumeration.
        EXPECT_EQ(limitation, 2);
    }
}

TEST_F(ParamEnumTest, TheDefaultNeedNotBeAnItemAndATableMayBeEmpty) {
    // The closing entry carries 7, which is neither 1 nor 2. The member accepts it as its starting
    // value without checking it against the items.
    const QelEnumItem odd[] = {{1, "One"}, {2, "Two"}, {7, nullptr}};
    CQelParMemEnum member(&owner, kInfo, odd);
    CComVariant value;
    member.Interface()->get_Value(&value);
    EXPECT_EQ(value.lVal, 7);
    CComBSTR text;
    // Reading the value works, but 7 has no item to supply a text, so the text getter is where the
    // mismatch shows.
    EXPECT_EQ(member.Interface()->get_Text(&text), kNotInSet);

    // With the closing entry alone there are no items, yet the default of 4 is still picked up.
    const QelEnumItem empty[] = {{4, nullptr}};
    CQelParMemEnum none(&owner, kInfo, empty);
    none.Interface()->get_Value(&value);
    EXPECT_EQ(value.lVal, 4);
    CComPtr<IQelEnumerationSet> set;
    ASSERT_EQ(none.Interface()->get_EnumerationSet(&set), S_OK);
    EXPECT_EQ(Count(set), 0);
    // A set without items answers with its own code. The same put against a filled set would give
    // kNotInSet.
    EXPECT_EQ(none.Interface()->put_Value(CComVariant(5)), kEmptySet);

    // Without a table there is no closing entry to take a default from, so the value is VT_EMPTY.
    // The variant still held 4 from the member before, which shows that get_Value overwrote it.
    CQelParMemEnum tableless(&owner, kInfo, nullptr);
    tableless.Interface()->get_Value(&value);
    EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST_F(ParamEnumTest, WithoutTheComponentMembersStillWork) {
    HMODULE module = LoadLibraryA("QelParam2");
    ASSERT_NE(module, nullptr);
    // Unregistering has to come before the member below is built. The fixture's owner was
    // constructed earlier, so its own members would not show what happens when the component's
    // classes cannot be created.
    auto unregister = GetProcAddressAs<HRESULT (*)()>(module, "DllUnregisterServer");
    ASSERT_EQ(unregister(), S_OK);
    FreeLibrary(module);

    CQelParMemEnum member(&owner, kInfo, kEnumStatusOnItems);
    IQelParameter* p = member.Interface();
    CComVariant value;
    EXPECT_EQ(p->get_Value(&value), S_OK);
    // The default comes from the table itself, so it survives without an enumeration set.
    EXPECT_EQ(value.lVal, 0);
    EXPECT_EQ(TextOf(p), "0.000000");  // no texts: the number as a double
    EXPECT_EQ(p->put_Value(CComVariant(1)), kEmptySet);
    EXPECT_EQ(p->TextToValue(CComBSTR(u"On"), &value), kEmptySet);
    EXPECT_EQ(p->put_Text(CComBSTR(u"On")), kEmptySet);
    CComPtr<IQelEnumerationSet> set;
    // Asking for the set is refused as a wrong limitation, whereas the calls that would search or
    // extend it report an empty set.
    EXPECT_EQ(p->get_EnumerationSet(&set), kWrongLimitation);
    LONG index = 0;
    EXPECT_EQ(p->Clip(CComVariant(1), &index), kEmptySet);
    EXPECT_EQ(p->AddEnumerationItem(CComVariant(1), CComBSTR(u"On")), kEmptySet);
    CComPtr<IQelParameterExtension> extension;
    // The class lookup failure is passed through unchanged from COM, and the output pointer stays
    // null.
    EXPECT_EQ(p->CallExtension(1, 2, 3, &extension), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(extension, nullptr);
}

TEST_F(ParamEnumTest, SetsMatchValuesByTheirItemsType) {
    CComPtr<IQelEnumerationSet> set;
    ASSERT_EQ(CoCreateInstance(CLSID_QelEnumerationSet, nullptr, kQelParam2ClassContext, IID_IQelEnumerationSet,
                               reinterpret_cast<void**>(&set)),
              S_OK);
    CComVariant index;
    // An empty set has no item type to convert the argument to and reports that before any search.
    EXPECT_EQ(set->IndexOf(CComVariant(1), &index), kEmptySet);
    VARIANT_BOOL fixed = VARIANT_TRUE;
    // S_FALSE means the question has no answer yet: the type is settled once items exist, and the
    // same call then gives S_OK.
    EXPECT_EQ(set->get_IsTypeFixed(&fixed), S_FALSE);
    ASSERT_EQ(set->Add(CComVariant(10), CComBSTR(u"Ten")), S_OK);
    ASSERT_EQ(set->Add(CComVariant(20), CComBSTR(u"Twenty")), S_OK);
    ASSERT_EQ(set->Add(CComVariant(30), CComBSTR(u"Thirty")), S_OK);
    // Values must be unique. A different text does not make 20 a new item, and the count is still
    // 3 at the end.
    EXPECT_EQ(set->Add(CComVariant(20), CComBSTR(u"Again")), E_INVALIDARG);
    EXPECT_EQ(set->get_IsTypeFixed(&fixed), S_OK);
    EXPECT_EQ(fixed, VARIANT_TRUE);

    // The string is converted to the items' VT_I4 before the search. The index counts from 1, so
    // 30 is at 3.
    EXPECT_EQ(set->IndexOf(CComVariant(u"30"), &index), S_OK);
    EXPECT_EQ(index.lVal, 3);
    // Input and output are the same variant here: the double 20.0 is matched to the integer item
    // and rewritten in the item's type.
    CComVariant adjusted(20.0);
    EXPECT_EQ(set->Validate(adjusted, &adjusted), S_OK);
    EXPECT_EQ(adjusted.vt, VT_I4);
    EXPECT_EQ(set->Validate(CComVariant(25), nullptr), kNotInSet);

    // Validate refuses a value between items, but Clip moves to the nearest: 26 is 6 away from 20
    // and 4 away from 30, so it becomes 30 at index 3.
    CComVariant clipped(26);
    LONG at = 0;
    EXPECT_EQ(set->Clip(&clipped, &at), kClipped);
    EXPECT_EQ(clipped.lVal, 30);
    EXPECT_EQ(at, 3);
    CComVariant exact(10);
    EXPECT_EQ(set->Clip(&exact, &at), S_OK);
    EXPECT_EQ(at, 1);

    QelEnumerationItem item{};
    // With three items the valid indexes are 1 to 3, so both 4 and 0 are out of bounds.
    EXPECT_EQ(set->Item(4, &item), DISP_E_BADINDEX);
    EXPECT_EQ(set->Item(0, &item), DISP_E_BADINDEX);
    ASSERT_EQ(set->Item(2, &item), S_OK);
    EXPECT_EQ(std::u16string(item.Text), u"Twenty");
    EXPECT_EQ(item.Value.lVal, 20);
    // Item hands over a string and a variant that the caller owns. QelEnumerationItem is released
    // by hand here, field by field.
    SysFreeString(item.Text);
    VariantClear(&item.Value);

    // A clone is a copy of its own.
    CComPtr<IQelEnumerationSet> copy;
    ASSERT_EQ(set->Clone(&copy), S_OK);
    copy->Add(CComVariant(40), CComBSTR(u"Forty"));
    EXPECT_EQ(Count(copy), 4);
    EXPECT_EQ(Count(set), 3);
}

TEST_F(ParamEnumTest, AddingItemsOrASetMakesAnEnumeration) {
    IQelParameter* plain = owner.plain.Interface();  // a range member that keeps its own value
    // Adding one item turns the range member into an enumeration, and the bounds stop applying:
    // get_Minimum below answers S_FALSE.
    EXPECT_EQ(plain->AddEnumerationItem(CComVariant(3), CComBSTR(u"Three")), S_OK);
    LONG limitation = 0;
    plain->get_LimitationType(&limitation);
    EXPECT_EQ(limitation, 2);
    CComVariant value;
    plain->get_Value(&value);
    EXPECT_EQ(value.lVal, 3);  // 5 is no item: the first item replaced it
    EXPECT_EQ(TextOf(plain), "Three");
    CComVariant none;
    EXPECT_EQ(plain->get_Minimum(&none), S_FALSE);

    CComPtr<IQelEnumerationSet> empty;
    ASSERT_EQ(CoCreateInstance(CLSID_QelEnumerationSet, nullptr, kQelParam2ClassContext, IID_IQelEnumerationSet,
                               reinterpret_cast<void**>(&empty)),
              S_OK);
    // An empty set is refused because no item could replace the current value. The same object is
    // accepted once it has two items.
    EXPECT_EQ(owner.value.Interface()->put_EnumerationSet(empty), kEmptySet);
    empty->Add(CComVariant(-1), CComBSTR(u"Unknown"));
    empty->Add(CComVariant(100), CComBSTR(u"Hundred"));
    EXPECT_EQ(owner.value.Interface()->put_EnumerationSet(empty), S_OK);
    owner.value.Interface()->get_LimitationType(&limitation);
    EXPECT_EQ(limitation, 2);
    // The cached 0 is no item: item 1 was stored, through the owner.
    EXPECT_EQ(owner.Device(ParamTestOwner::kValueId).lVal, -1);
    empty->Add(CComVariant(5), CComBSTR(u"Five"));  // the member holds its own copy
    CComPtr<IQelEnumerationSet> held;
    owner.value.Interface()->get_EnumerationSet(&held);
    EXPECT_EQ(Count(held), 2);

    // These flags lock the enumeration: adding an item and replacing the whole set both fail as
    // read-only.
    const QelParamInfo locked{"Locked", nullptr, 0.0, 1.0, nullptr, 0x1E3, 0x400, nullptr};
    CQelParMemEnum fixedSet(&owner, locked, kEnumStatusOnItems);
    EXPECT_EQ(fixedSet.Interface()->AddEnumerationItem(CComVariant(2), CComBSTR(u"Two")), kReadOnly);
    EXPECT_EQ(fixedSet.Interface()->put_EnumerationSet(empty), kReadOnly);
}

TEST_F(ParamEnumTest, LimitationAndTypeChanges) {
    IQelParameter* plain = owner.plain.Interface();
    EXPECT_EQ(plain->put_LimitationType(7), kWrongLimitation);
    EXPECT_EQ(plain->put_LimitationType(0), S_OK);
    LONG index = 0;
    // Clip and ValueAt both depend on a limitation, so with none in force they fail instead of
    // returning the value as it is.
    EXPECT_EQ(plain->Clip(CComVariant(1), &index), kWrongLimitation);
    CComVariant value;
    EXPECT_EQ(plain->ValueAt(1, &value), kWrongLimitation);
    EXPECT_EQ(plain->put_Value(CComVariant(1000)), S_OK);  // no limitation: anything goes

    // Back to a range: a fresh one, 0..100 without a step.
    EXPECT_EQ(plain->put_LimitationType(1), S_OK);
    CComVariant maximum;
    EXPECT_EQ(plain->get_Maximum(&maximum), S_OK);
    EXPECT_EQ(maximum.lVal, 100);
    EXPECT_EQ(plain->Clip(CComVariant(150), &index), kClipped);
    EXPECT_EQ(index, 0);  // no step: no grid
    EXPECT_EQ(plain->Clip(CComVariant(50), nullptr), E_POINTER);
    // A range without a step has no numbered positions, and ValueAt reports this with a code of
    // its own, distinct from the wrong limitation code above.
    EXPECT_EQ(plain->ValueAt(1, &value), static_cast<HRESULT>(0xE002000Au));

    EXPECT_EQ(plain->put_ValueType(VT_R8), S_OK);
    plain->get_Value(&value);
    EXPECT_EQ(value.vt, VT_R8);
    // The value starts again at zero in the new type; the 1000 put earlier is not carried over.
    EXPECT_EQ(value.dblVal, 0.0);
    EXPECT_EQ(plain->put_ValueType(VT_BYREF | VT_I4), E_INVALIDARG);
    EXPECT_EQ(plain->put_ValueType(VT_BSTR), S_OK);
    // A range needs numbers to compare, so it is refused while the type is text. Putting a numeric
    // bound next changes the type and gets past this.
    EXPECT_EQ(plain->put_LimitationType(1), kNotNumeric);
    EXPECT_EQ(plain->put_Minimum(CComVariant(2.5)), S_OK);  // takes the argument's type
    plain->get_Value(&value);
    EXPECT_EQ(value.vt, VT_R8);

    IQelParameter* speed = owner.speed.Interface();
    // The items settle the type of an enumeration, so neither the type nor its lock can be changed
    // while the set is in force.
    EXPECT_EQ(speed->put_ValueType(VT_R8), kWrongLimitation);
    EXPECT_EQ(speed->put_IsTypeFixed(VARIANT_FALSE), kWrongLimitation);
    LONG clippedAt = 0;
    EXPECT_EQ(speed->Clip(CComVariant(3), &clippedAt), S_OK);
    // The result is a position, not a value: the items begin with -1 and 0 at positions 1 and 2,
    // which puts 3 at position 5.
    EXPECT_EQ(clippedAt, 5);
}

TEST_F(ParamEnumTest, UnitsAndTheirLock) {
    IQelParameter* plain = owner.plain.Interface();
    // The flag qualifies a unit, so it cannot be set before there is one.
    EXPECT_EQ(plain->put_UnitFlag(VARIANT_TRUE), kNoUnit);
    EXPECT_EQ(plain->put_Unit(CComBSTR(u"V")), S_OK);
    EXPECT_EQ(plain->put_UnitFlag(VARIANT_TRUE), S_OK);
    VARIANT_BOOL flag = VARIANT_FALSE;
    plain->get_UnitFlag(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(plain->put_Unit(CComBSTR(u"mV")), S_OK);
    plain->get_UnitFlag(&flag);
    EXPECT_EQ(flag, VARIANT_FALSE);  // a new unit clears the flag
    // The unit is appended after a space, and changing it from V to mV does not rescale the number
    // 5.
    EXPECT_EQ(TextOf(plain), "5 mV");

    const QelParamInfo locked{"Locked", "um", 0.0, 1.0, nullptr, 0x1E5, 0x800 | 0x100, nullptr};
    CQelParMemRange<LONG> member(&owner, locked, ParamTestOwner::kPlainRange);
    EXPECT_EQ(member.Interface()->put_Unit(CComBSTR(u"mm")), kReadOnly);
    EXPECT_EQ(member.Interface()->put_UnitFlag(VARIANT_TRUE), kReadOnly);
    EXPECT_EQ(member.Interface()->put_Minimum(CComVariant(1)), kReadOnly);
    // Locks work per property: with these flags the unit, its flag and the minimum are refused,
    // while the maximum can still be changed.
    EXPECT_EQ(member.Interface()->put_Maximum(CComVariant(50)), S_OK);
}

}  // namespace
}  // namespace qm::test
