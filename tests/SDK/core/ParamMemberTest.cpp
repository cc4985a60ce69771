// Parameter members seen by a client through IQelParameter, with a small
// owner standing for the accessory: forwarding, clipping, refusals, events,
// the window extension, error objects and concurrent use.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/com/ErrorInfo.h"
#include "platform/ui/User.h"
#include "tests/SDK/core/ParamTestOwner.h"

namespace qm::test {
namespace {

constexpr HRESULT kClipped = static_cast<HRESULT>(0x60020002u);
constexpr HRESULT kReadOnly = static_cast<HRESULT>(0xE0020001u);
constexpr HRESULT kNotInSet = static_cast<HRESULT>(0xE0020008u);
constexpr HRESULT kWrongLimitation = static_cast<HRESULT>(0xE0020004u);
// Returned when the owner's getter throws, so the C++ exception does not cross the COM interface.
constexpr HRESULT kException = static_cast<HRESULT>(0x80040205u);

class ParamMemberTest : public ::testing::Test {
protected:

    // The puts the owner received for one property.
    std::vector<CComVariant> PutsTo(DISPID id) {
        std::vector<CComVariant> values;
        for (auto& [to, value] : owner.Puts())
            if (to == id) values.push_back(value);
        return values;
    }
    static std::u16string ErrorDescription() {
        CComPtr<IErrorInfo> info;
        // GetErrorInfo takes the calling thread's error object and clears it. Call this right
        // after the failing call, on the same thread, and once per failure: a second call finds
        // nothing and returns an empty string.
        if (GetErrorInfo(0, &info) != S_OK) return u"";
        CComBSTR text;
        info->GetDescription(&text);
        return std::u16string(text.View());
    }

    // Constructed before the owner and destroyed after it, so the owner's members never outlast
    // the component.
    RegisteredComponent component;
    ParamTestOwner owner;
};

TEST_F(ParamMemberTest, PutsAreClippedToTheRangeAndRoundedToTheStep) {
    struct Case {
        IQelParameter* member;
        CComVariant put;
        HRESULT result;
        CComVariant forwarded;
    };
    // Two kinds of adjustment show up differently. Rounding to the step gives S_OK: 5 becomes 6 on
    // the grid of 3. Going past a bound gives kClipped and the bound itself, even off the grid: 40
    // becomes 11. Conversion rounds halves to the even number, so 7.5 becomes 8.
    const Case cases[] = {
        {owner.value.Interface(), CComVariant(500000), kClipped, CComVariant(380000)},
        {owner.value.Interface(), CComVariant(-30000), kClipped, CComVariant(-20000)},
        {owner.value.Interface(), CComVariant(1234), S_OK, CComVariant(1234)},
        {owner.steps.Interface(), CComVariant(5), S_OK, CComVariant(6)},
        {owner.steps.Interface(), CComVariant(4), S_OK, CComVariant(3)},
        // 12 would be past the upper bound: the lower grid point stays.
        {owner.steps.Interface(), CComVariant(11), S_OK, CComVariant(9)},
        {owner.steps.Interface(), CComVariant(40), kClipped, CComVariant(11)},
        {owner.voltage.Interface(), CComVariant(3.26), S_OK, CComVariant(3.3)},
        {owner.voltage.Interface(), CComVariant(13.0), kClipped, CComVariant(12.0)},
        // Other types are converted to the member's first.
        {owner.value.Interface(), CComVariant(u"12"), S_OK, CComVariant(12)},
        {owner.value.Interface(), CComVariant(7.5), S_OK, CComVariant(8)},
    };
    // The rows share members and run in order. A new row has to forward something other than that
    // member's previous value, because a put of the cached value sends nothing and the size check
    // would fail.
    for (const Case& c : cases) {
        size_t before = owner.Puts().size();
        EXPECT_EQ(c.member->put_Value(c.put), c.result);
        auto puts = owner.Puts();
        ASSERT_EQ(puts.size(), before + 1);
        const CComVariant& sent = puts.back().second;
        // The type is asserted first, since the comparison below reads a field of the variant that
        // is valid for that type alone.
        ASSERT_EQ(sent.vt, c.forwarded.vt);
        // Rounding to a step of 0.1 is floating-point work, so 3.3 may differ in its last digits
        // and is compared with a tolerance.
        if (sent.vt == VT_R8)
            EXPECT_NEAR(sent.dblVal, c.forwarded.dblVal, 1e-9);
        else
            EXPECT_TRUE(sent == c.forwarded) << sent.lVal;
    }
}

TEST_F(ParamMemberTest, AReadOnlyMemberRefusesPutsWhileItsOwnerUpdatesIt) {
    IQelParameter* mounted = owner.mounted.Interface();
    EXPECT_EQ(mounted->put_Value(CComVariant(0)), kReadOnly);
    EXPECT_EQ(mounted->put_Text(CComBSTR(u"Device not available")), kReadOnly);
    // Read directly after the refused put_Text, while its error object is still the thread's
    // current one.
    EXPECT_EQ(ErrorDescription(), u"The parameter is read-only.\r\n");
    // A refusal happens in the member, before anything is forwarded.
    EXPECT_TRUE(PutsTo(ParamTestOwner::kMountedId).empty());

    // The owner's path bypasses the read-only check that stopped the client, and it does not
    // notify by itself; firing the event is a separate call.
    owner.mounted.SetCachedValue(CComVariant(0));
    owner.mounted.Fire_ValueChanged();
    // Reads go through the owner as well, so its device value has to change together with the
    // cached one for the text to follow.
    owner.SetDevice(ParamTestOwner::kMountedId, CComVariant(0));
    CComBSTR text;
    EXPECT_EQ(mounted->get_Text(&text), S_OK);
    EXPECT_EQ(text, u"Device not available");
}

TEST_F(ParamMemberTest, AnEnumerationTakesItsTextsAndRefusesOtherValues) {
    IQelParameter* speed = owner.speed.Interface();
    CComVariant value;
    // TextToValue is a lookup without a put: the owner's list further down holds one entry, from
    // put_Value.
    EXPECT_EQ(speed->TextToValue(CComBSTR(u"0.625 mm/sec"), &value), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 2);
    EXPECT_EQ(speed->TextToValue(CComBSTR(u"fast"), &value), kNotInSet);

    // A string that is an item's text is accepted as a value and resolved to that item's number,
    // here 6.
    EXPECT_EQ(speed->put_Value(CComVariant(u"0.0375 mm/sec")), S_OK);
    // An enumeration refuses an unknown number, where a range would move it to a bound and carry
    // on.
    EXPECT_EQ(speed->put_Value(CComVariant(42)), kNotInSet);
    EXPECT_EQ(ErrorDescription(), u"The value could not be found in the enumeration set.\r\n");
    auto puts = PutsTo(ParamTestOwner::kSpeedId);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].lVal, 6);

    CComBSTR text;
    EXPECT_EQ(speed->get_Text(&text), S_OK);
    EXPECT_EQ(text, u"0.0375 mm/sec");

    CComPtr<IQelEnumerationSet> set;
    ASSERT_EQ(speed->get_EnumerationSet(&set), S_OK);
    LONG count = 0;
    set->get_Count(&count);
    EXPECT_EQ(count, 9);
    CComVariant index;
    EXPECT_EQ(set->IndexOf(CComVariant(0), &index), S_OK);
    // Positions count from 1, and the first item is -1, so value 0 sits at 2.
    EXPECT_EQ(index.lVal, 2);
    CComVariant item;
    EXPECT_EQ(speed->ValueAt(1, &item), S_OK);
    EXPECT_EQ(item.lVal, -1);

    CComVariant none;
    // S_FALSE is a success code, so SUCCEEDED() would not reveal that an enumeration has no
    // minimum; the variant is left empty.
    EXPECT_EQ(speed->get_Minimum(&none), S_FALSE);
    EXPECT_EQ(none.vt, VT_EMPTY);
    // CComPtr expects to be empty when its address is taken as an output, otherwise the old
    // reference would be lost.
    set.Release();
    EXPECT_EQ(owner.value.Interface()->get_EnumerationSet(&set), kWrongLimitation);
}

TEST_F(ParamMemberTest, APutOfTheCachedValueSendsNothing) {
    IQelParameter* value = owner.value.Interface();
    ParamEventSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(AtlAdvise(value, &sink, IID_IQelParameterEvents, &cookie), S_OK);

    // The cache already holds 0 from the start, so even the very first put is dropped when it
    // matches: no forwarding and no event.
    EXPECT_EQ(value->put_Value(CComVariant(0)), S_OK);  // the default
    EXPECT_TRUE(PutsTo(ParamTestOwner::kValueId).empty());
    EXPECT_EQ(sink.valueChanged, 0);

    EXPECT_EQ(value->put_Value(CComVariant(7)), S_OK);
    EXPECT_EQ(value->put_Value(CComVariant(7)), S_OK);
    EXPECT_EQ(PutsTo(ParamTestOwner::kValueId).size(), 1u);
    EXPECT_EQ(sink.valueChanged, 1);

    // Going back to the value cached before a forwarded put reaches the owner.
    EXPECT_EQ(value->put_Value(CComVariant(0)), S_OK);
    ASSERT_EQ(PutsTo(ParamTestOwner::kValueId).size(), 2u);
    EXPECT_EQ(owner.Device(ParamTestOwner::kValueId).lVal, 0);
    // The sink is a local object, so the connection has to end before the function returns, or the
    // member would keep a pointer to a destroyed sink.
    AtlUnadvise(value, IID_IQelParameterEvents, cookie);
}

TEST_F(ParamMemberTest, EventsReachSinksAfterChanges) {
    IQelParameter* steps = owner.steps.Interface();
    ParamEventSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(AtlAdvise(steps, &sink, IID_IQelParameterEvents, &cookie), S_OK);

    steps->put_Value(CComVariant(3));
    EXPECT_EQ(sink.valueChanged, 1);
    EXPECT_EQ(sink.propertiesChanged, 0);
    // Changing a bound and changing the read-only state each count as one properties event, and
    // neither touches the value count.
    EXPECT_EQ(steps->put_Maximum(CComVariant(30)), S_OK);
    EXPECT_EQ(steps->put_IsReadOnly(VARIANT_TRUE), S_OK);
    EXPECT_EQ(sink.propertiesChanged, 2);
    EXPECT_EQ(steps->put_Value(CComVariant(6)), kReadOnly);  // a refusal fires nothing
    EXPECT_EQ(sink.valueChanged, 1);

    EXPECT_EQ(AtlUnadvise(steps, IID_IQelParameterEvents, cookie), S_OK);
    steps->put_IsReadOnly(VARIANT_FALSE);
    // The read-only state did change here, so the count staying at 2 shows that the connection is
    // gone.
    EXPECT_EQ(sink.propertiesChanged, 2);
}

TEST_F(ParamMemberTest, AnAttachedExtensionPostsToItsWindow) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ParamExtensionTest";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND window = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(window, nullptr);
    const UINT message = WM_USER + 1;
    // Takes at most one message of this number from the window's queue without waiting. It returns
    // false and leaves both outputs alone when none is queued, so absence can be tested without a
    // message loop.
    auto next = [&](LPARAM& kind, WPARAM& word) {
        MSG msg{};
        if (!PeekMessageW(&msg, window, message, message, PM_REMOVE)) return false;
        kind = msg.lParam;
        word = msg.wParam;
        return true;
    };

    IQelParameter* steps = owner.steps.Interface();
    CComPtr<IQelParameterExtension> extension;
    // The window and message number say where to post. The 7 is the client's own word and comes
    // back as wParam, while lParam tells the kind: 1 for a value change, 2 for a properties
    // change.
    ASSERT_EQ(steps->CallExtension(LONG(reinterpret_cast<uintptr_t>(window)), LONG(message), 7, &extension), S_OK);
    ASSERT_NE(extension, nullptr);

    LPARAM kind = 0;
    WPARAM word = 0;
    steps->put_Value(CComVariant(3));
    steps->put_Value(CComVariant(6));  // while one is outstanding: nothing more
    ASSERT_TRUE(next(kind, word));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(word, 7u);
    EXPECT_FALSE(next(kind, word));

    // The value message has been read but not acknowledged, yet this one arrives: the two kinds
    // are tracked separately.
    steps->put_IsReadOnly(VARIANT_TRUE);
    ASSERT_TRUE(next(kind, word));
    EXPECT_EQ(kind, 2);

    // Taking a message from the queue is not enough to get another one; the client has to
    // acknowledge it through the extension.
    extension->ValueNotified();
    // Besides testing the suppressed message, this makes the member writable again, without which
    // the put of 9 would be refused.
    steps->put_IsReadOnly(VARIANT_FALSE);  // the properties message is still outstanding
    steps->put_Value(CComVariant(9));
    ASSERT_TRUE(next(kind, word));
    EXPECT_EQ(kind, 1);
    EXPECT_FALSE(next(kind, word));

    // Acknowledged before detaching, so that the silence after the next put is due to Detach and
    // not to an outstanding message.
    extension->ValueNotified();
    EXPECT_EQ(extension->Detach(), S_OK);
    steps->put_Value(CComVariant(3));
    EXPECT_FALSE(next(kind, word));
    // The window goes first because a class cannot be unregistered while a window of it exists.
    DestroyWindow(window);
    UnregisterClassW(wc.lpszClassName, nullptr);
}

TEST_F(ParamMemberTest, AVariantHoldingAMemberConvertsToItsValue) {
    // Only the owner's device value is set, and the cache still holds its default, so reading 4321
    // proves that the conversion asks the owner.
    owner.SetDevice(ParamTestOwner::kValueId, CComVariant(4321));
    CComVariant held(static_cast<IDispatch*>(owner.value.Interface()));
    CComVariant number;
    // For a variant holding an object, VariantChangeType fetches the object's default property
    // through IDispatch and converts the result.
    ASSERT_EQ(VariantChangeType(&number, &held, 0, VT_I4), S_OK);
    EXPECT_EQ(number.lVal, 4321);
    ASSERT_EQ(VariantChangeType(&number, &held, 0, VT_R8), S_OK);
    EXPECT_EQ(number.dblVal, 4321.0);

    // Through IDispatch by name as well.
    LPOLESTR name = const_cast<LPOLESTR>(u"DispId");
    DISPID id = 0;
    ASSERT_EQ(owner.value.Interface()->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CComVariant result;
    ASSERT_EQ(owner.value.Interface()->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                              nullptr),
              S_OK);
    EXPECT_EQ(result.lVal, 0xC0);
}

TEST_F(ParamMemberTest, AFailingOwnerGetterGivesItsCodeAndTheCachedValue) {
    IQelParameter* value = owner.value.Interface();
    // Puts 55 in the cache and in the owner, which gives the failing getters below something to
    // fall back on.
    value->put_Value(CComVariant(55));

    owner.SetGetMode(ParamTestOwner::GetMode::Fail);
    CComVariant got;
    // The error code and a usable value come back together, so a client that checks the code alone
    // can still show the last known value.
    EXPECT_EQ(value->get_Value(&got), ParamTestOwner::kOwnerError);
    EXPECT_EQ(got.lVal, 55);
    EXPECT_EQ(ErrorDescription(), u"No device is selected.");

    owner.SetGetMode(ParamTestOwner::GetMode::Throw);
    got.Clear();
    EXPECT_EQ(value->get_Value(&got), kException);
    CComBSTR text;
    EXPECT_EQ(value->get_Text(&text), kException);
    // The text getter falls back the same way: it reports the exception and formats the cached 55.
    EXPECT_EQ(text, u"55");

    // The lock was not left held: a writer on another thread gets through.
    auto writer = std::async(std::launch::async, [&] { return value->put_Value(CComVariant(66)); });
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(writer.get(), S_OK);
    // The get mode affects getters alone, so the put still reaches the owner while reads throw.
    EXPECT_EQ(owner.Device(ParamTestOwner::kValueId).lVal, 66);
}

TEST_F(ParamMemberTest, MembersShareTheirOwnersLifetime) {
    LONG before = owner.References();
    CComPtr<IQelParameter> held(owner.value.Interface());
    // A reference to a member is counted on the owner, so a client that holds one member keeps the
    // whole owner alive.
    EXPECT_EQ(owner.References(), before + 1);
    CComPtr<IConnectionPointContainer> points;
    EXPECT_EQ(held->QueryInterface(&points), S_OK);
    CComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(held->QueryInterface(&errors), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IQelParameter), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    // Each pointer obtained from the member counts on the owner too; all three have to go before
    // the count can be back where it began.
    points.Release();
    errors.Release();
    held.Release();
    EXPECT_EQ(owner.References(), before);

    CComPtr<IDispatch> parent;
    EXPECT_EQ(owner.value.Interface()->get_Parent(&parent), S_OK);
    // Interface pointers to one object can differ by base class, so the owner is cast to IDispatch
    // before the addresses are compared.
    EXPECT_EQ(parent.p, static_cast<IDispatch*>(&owner));
}

TEST_F(ParamMemberTest, DescriptorsGiveNameIdsTextAndFormat) {
    IQelParameter* steps = owner.steps.Interface();
    LONG id = 0;
    steps->get_DispId(&id);
    // The id in the descriptor is one lower than the id under which the owner receives the
    // property.
    EXPECT_EQ(id, ParamTestOwner::kStepsId - 1);
    CComBSTR name, description, unit, format;
    steps->get_Name(&name);
    steps->get_Description(&description);
    steps->get_Unit(&unit);
    EXPECT_EQ(name, u"Steps");
    EXPECT_EQ(description, u"Every third");
    EXPECT_EQ(unit, u"mm");
    EXPECT_EQ(steps->get_Format(&format), S_OK);
    // A missing format is not an error: the call succeeds and the string stays null, so a client
    // has to check the string itself.
    EXPECT_TRUE(!format);  // step 3: no format of its own

    owner.value.Interface()->get_Format(&format);
    EXPECT_EQ(format, u"%.0lf");
    owner.value.Interface()->put_Value(CComVariant(123));
    CComBSTR text;
    owner.value.Interface()->get_Text(&text);
    EXPECT_EQ(text, u"123");

    // Text with the unit parses back.
    EXPECT_EQ(steps->put_Text(CComBSTR(u"6 mm")), S_OK);
    EXPECT_EQ(owner.Device(ParamTestOwner::kStepsId).lVal, 6);
    // The answer is in the HRESULT, and S_FALSE is a success code: compare with S_OK, as
    // SUCCEEDED() would be true for both answers.
    EXPECT_EQ(steps->IsFlagged(), S_FALSE);
    EXPECT_EQ(steps->_Unused1(0), E_FAIL);
}

TEST_F(ParamMemberTest, ValueToTextConvertsAndValidatesWithoutStoring) {
    IQelParameter* value = owner.value.Interface();
    struct Case {
        CComVariant value;
        HRESULT result;
        const char16_t* text;
    };
    // The text shows the value after adjustment: 500000 gives the upper bound 380000 along with
    // kClipped. 2.5 gives 2, since a half is rounded to the even number.
    const Case cases[] = {
        {CComVariant(1234), S_OK, u"1234"},
        {CComVariant(500000), kClipped, u"380000"},
        {CComVariant(u"12"), S_OK, u"12"},
        {CComVariant(2.5), S_OK, u"2"},
        {CComVariant(u"abc"), DISP_E_TYPEMISMATCH, nullptr},
    };
    for (const Case& c : cases) {
        CComBSTR text;
        EXPECT_EQ(value->ValueToText(c.value, &text), c.result);
        if (c.text != nullptr) {
            EXPECT_EQ(text, c.text);
        }
    }
    // Five conversions ran, one of them clipped, and none reached the owner.
    EXPECT_TRUE(owner.Puts().empty());
    CComBSTR text;
    EXPECT_EQ(owner.speed.Interface()->ValueToText(CComVariant(42), &text), kNotInSet);
    EXPECT_EQ(value->ValueToText(CComVariant(1), nullptr), E_POINTER);

    // Flag bits the SDK does not read are carried; 0x200000 is reported.
    const QelParamInfo flagged{"Flagged", nullptr, 0.0, 1.0, nullptr, 0x1D3, 0x358000, nullptr};
    CQelParMemRange<LONG> member(&owner, flagged, ParamTestOwner::kPlainRange);
    // The flags are 0x200000 plus 0x158000; the first part turns the answer to S_OK, and the rest
    // does not get in the way of building the member.
    EXPECT_EQ(member.Interface()->IsFlagged(), S_OK);
}

TEST_F(ParamMemberTest, ScaleOffsetAndFormatPutsNormaliseTheConversion) {
    IQelParameter* plain = owner.plain.Interface();
    double scale = -1;
    // An empty string removes the member's format, so the text that follows depends on the scale
    // and the value's type.
    EXPECT_EQ(plain->put_Format(CComBSTR()), S_OK);
    EXPECT_EQ(plain->put_Scale(1.0), S_OK);
    plain->get_Scale(&scale);
    EXPECT_EQ(scale, 0.0);  // no conversion
    CComBSTR text;
    plain->get_Text(&text);
    EXPECT_EQ(text, u"5");  // shown as the integer it is
    EXPECT_EQ(plain->put_Scale(0.0), S_OK);
    plain->get_Scale(&scale);
    // Zero would wipe out the value and could not be inverted, so it reads back as 1.0. Note the
    // contrast: putting 1.0 reads back as 0.0.
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(plain->put_Scale(2.0), S_OK);
    EXPECT_EQ(plain->put_Offset(1.0), S_OK);
    EXPECT_EQ(plain->put_Format(CComBSTR(u"%.1f")), S_OK);
    text.Empty();
    plain->get_Text(&text);
    // The shown number is value times scale plus offset: 5 * 2 + 1 = 11, printed with one decimal.
    EXPECT_EQ(text, u"11.0");
    EXPECT_EQ(plain->put_Text(CComBSTR(u"21")), S_OK);
    CComVariant value;
    plain->get_Value(&value);
    // Text input runs the conversion backwards: (21 - 1) / 2 = 10 is what gets stored.
    EXPECT_EQ(value.lVal, 10);

    // A format that does not take one double is not used: the precision
    // comes from the step (1 shown as 3.0).
    EXPECT_EQ(plain->put_Format(CComBSTR(u"%s %s")), S_OK);
    text.Empty();
    plain->get_Text(&text);
    // The value is still 10, so 10 * 2 + 1 gives 21.
    EXPECT_EQ(text, u"21.0");
}

TEST_F(ParamMemberTest, ResetClearsWhatIsNotLocked) {
    IQelParameter* plain = owner.plain.Interface();
    ParamEventSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(AtlAdvise(plain, &sink, IID_IQelParameterEvents, &cookie), S_OK);
    // Reset fires one event of each kind, however many properties it clears.
    EXPECT_EQ(plain->Reset(), S_OK);
    EXPECT_EQ(sink.propertiesChanged, 1);
    EXPECT_EQ(sink.valueChanged, 1);
    LONG limitation = -1, type = -1;
    plain->get_LimitationType(&limitation);
    plain->get_ValueType(&type);
    EXPECT_EQ(limitation, 0);
    // With no type left the member has nothing to convert a put to, until a later call such as
    // put_Maximum supplies one.
    EXPECT_EQ(type, VT_EMPTY);
    CComBSTR format;
    plain->get_Format(&format);
    EXPECT_TRUE(!format);

    // Bounds make it a range again, with the argument's type.
    EXPECT_EQ(plain->put_Maximum(CComVariant(50)), S_OK);
    plain->get_LimitationType(&limitation);
    plain->get_ValueType(&type);
    EXPECT_EQ(limitation, 1);
    EXPECT_EQ(type, VT_I4);
    // The restored upper bound is enforced at once: 70 is past 50.
    EXPECT_EQ(plain->put_Value(CComVariant(70)), kClipped);
    AtlUnadvise(plain, IID_IQelParameterEvents, cookie);

    const QelParamInfo locked{"Locked", nullptr, 0.0, 1.0, nullptr, 0x10, 0x7FF0, nullptr};
    CQelParMemRange<LONG> all(&owner, locked, ParamTestOwner::kPlainRange);
    // When the flags lock everything Reset would clear, it reports read-only instead of quietly
    // doing nothing.
    EXPECT_EQ(all.Interface()->Reset(), kReadOnly);
}

TEST_F(ParamMemberTest, GetsAndPutsFromSeveralThreads) {
    IQelParameter* voltage = owner.voltage.Interface();
    IQelParameter* speed = owner.speed.Interface();
    // Declared before the threads and shared by them by reference, so it must outlive them; the
    // joins below ensure that.
    ParamEventSink sink;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                CComVariant v;
                CComBSTR text;
                DWORD cookie = 0;
                // Adding the thread number staggers the work, so at the same i the four threads
                // run four different cases and reads, puts and owner updates overlap.
                switch ((i + t) % 9) {
                case 0: voltage->put_Value(CComVariant(0.1 * (i % 100))); break;
                case 1: voltage->get_Value(&v); break;
                case 2: voltage->get_Text(&text); break;
                case 3: speed->put_Value(CComVariant(i % 8)); break;
                // This is the owner's side of the traffic: it writes the cache directly while
                // clients put and read the same member.
                case 4: owner.voltage.SetCachedValue(CComVariant(double(i % 12))); break;
                case 5: voltage->put_Step(CComVariant(i % 2 ? 0.1 : 0.2)); break;
                case 6: voltage->get_Minimum(&v); break;
                case 7: speed->get_Text(&text); break;
                default:
                    // The cookie is local to one pass, so a thread removes the connection it made
                    // itself, even while others are connecting the same sink.
                    if (SUCCEEDED(AtlAdvise(voltage, &sink, IID_IQelParameterEvents, &cookie)))
                        AtlUnadvise(voltage, IID_IQelParameterEvents, cookie);
                    break;
                }
            }
        });
    // Getting past this line is a result in itself, since a deadlock would hang here. A
    // std::thread that is still joinable when destroyed ends the program.
    for (auto& thread : threads) thread.join();
    CComVariant last;
    EXPECT_EQ(voltage->get_Value(&last), S_OK);
    // Integers were mixed into the steps put during the run, and the member's type must still be
    // double. The final number depends on timing, so it is not checked.
    EXPECT_EQ(last.vt, VT_R8);
}

}  // namespace
}  // namespace qm::test
