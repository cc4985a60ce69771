/*
 * Checks the basic VARIANT calls: initialising, copying, clearing and following a reference.
 * Ownership is made visible by an object that counts its references and by comparing BSTR
 * pointers.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/com/Com.h"

namespace {

// Counts its references; deleted never (lives on the stack).
struct CountedObject : IUnknown {
    // Starts at 1 for the test's own hold on the object.
    std::atomic<ULONG> refs{1};
    // Knows IUnknown only; any other id gets a null pointer, and success adds a reference for the
    // caller.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid != IID_IUnknown) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST(Variant, InitZeroesAllSixteenBytes) {
    VARIANT v;
    std::memset(&v, 0xAB, sizeof v);
    VariantInit(&v);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof v; ++i) EXPECT_EQ(p[i], 0) << i;
}

// The count runs 1, 2 with the AddRef for a, 3 after the copy, 2 once a is cleared and 1 when b is
// overwritten.
TEST(Variant, CopyAndClearOwnTheirValues) {
    CountedObject object;
    VARIANT a, b;
    VariantInit(&a);
    VariantInit(&b);
    a.vt = VT_UNKNOWN;
    a.punkVal = &object;
    // Assigning punkVal takes no reference, so the one that VariantClear will release is added by
    // hand.
    object.AddRef();
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    EXPECT_EQ(object.refs, 3u);
    EXPECT_EQ(VariantClear(&a), S_OK);
    EXPECT_EQ(a.vt, VT_EMPTY);
    EXPECT_EQ(object.refs, 2u);

    // Copying over a value releases the old one.
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"Nosepiece");
    ASSERT_EQ(VariantCopy(&b, &text), S_OK);
    EXPECT_EQ(object.refs, 1u);
    EXPECT_NE(b.bstrVal, text.bstrVal) << "a copy has its own BSTR";
    EXPECT_EQ(std::u16string(b.bstrVal), u"Nosepiece");
    VariantClear(&b);
    VariantClear(&text);
}

TEST(Variant, CopyIndResolvesOneReference) {
    BSTR owned = SysAllocString(u"Z Drive");
    VARIANT ref, out;
    VariantInit(&ref);
    VariantInit(&out);
    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &owned;
    ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
    // The copy is a plain BSTR, without VT_BYREF.
    EXPECT_EQ(out.vt, VT_BSTR);
    EXPECT_NE(out.bstrVal, owned);
    EXPECT_EQ(std::u16string(out.bstrVal), u"Z Drive");
    VariantClear(&out);
    VariantClear(&ref);  // a reference owns nothing
    // Still valid here, since clearing ref left it alone.
    SysFreeString(owned);
}

TEST(Variant, UnknownTypesAreRefused) {
    VARIANT v;
    VariantInit(&v);
    v.vt = 0x77;
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(VariantCopy(&out, &v), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

}  // namespace
