/*
 * Checks who owns what in the ATL smart types: CComPtr and CComQIPtr for interfaces, CComBSTR for
 * strings and CComVariant for variants. The interface tests wrap a stack object whose count starts
 * at 1, follow it through copies, moves and hand-overs, and expect 1 again when the wrappers go
 * out of scope.
 */
#include <gtest/gtest.h>

#include "platform/atl/Atl.h"

namespace {

class Counted : public IDispatch {
public:
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Does not delete at zero, because the tests put the object on the stack.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

TEST(SmartTypes, ComPtrHoldsOneReference) {
    Counted object;
    {
        CComPtr<IDispatch> a(&object);
        EXPECT_EQ(object.refs, 2u);
        CComPtr<IDispatch> b = a;
        EXPECT_EQ(object.refs, 3u);
        // A move takes over b's reference, so the count stays at 3 and b is left null.
        CComPtr<IDispatch> c(std::move(b));
        EXPECT_EQ(object.refs, 3u);
        EXPECT_EQ(b.p, nullptr);
        a = a;  // self-assignment keeps the reference
        EXPECT_EQ(object.refs, 3u);
        c.Release();
        EXPECT_EQ(object.refs, 2u);
        // Detach gives up the pointer without releasing it and Attach takes it without adding, so
        // the pair leaves the count at 2.
        IDispatch* raw = a.Detach();
        EXPECT_EQ(object.refs, 2u);
        a.Attach(raw);
        CComQIPtr<IDispatch> fromUnknown(static_cast<IUnknown*>(&object));
        EXPECT_EQ(object.refs, 3u);
        // Counted refuses IErrorInfo, which leaves the smart pointer null and the count unchanged.
        CComQIPtr<IErrorInfo> missing(static_cast<IUnknown*>(&object));
        EXPECT_FALSE(missing);
        CComPtr<IUnknown> unknown;
        EXPECT_EQ(a.QueryInterface(&unknown), S_OK);
        EXPECT_TRUE(a.IsEqualObject(unknown));
    }
    EXPECT_EQ(object.refs, 1u);
}

TEST(SmartTypes, ComBstrOwnsItsText) {
    CComBSTR empty;
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_TRUE(!empty);
    EXPECT_TRUE(empty == u"") << "null compares as empty";
    CComBSTR name(u"Nosepiece");
    CComBSTR copy = name;
    // Different addresses: the copy has its own string, so appending to it below can't alter the
    // original.
    EXPECT_NE(copy.m_str, name.m_str);
    EXPECT_TRUE(copy == name);
    copy += u" 1";
    EXPECT_EQ(copy.View(), u"Nosepiece 1");
    // Narrow text is read as UTF-8: the three bytes E2 80 94 become the one character U+2014.
    CComBSTR narrow("Ver. 1.0 \xE2\x80\x94 ok");
    EXPECT_EQ(narrow.View(), u"Ver. 1.0 \u2014 ok");
    BSTR out = nullptr;
    // The caller gets a string of its own and must free it.
    ASSERT_EQ(name.CopyTo(&out), S_OK);
    EXPECT_EQ(std::u16string(out), u"Nosepiece");
    SysFreeString(out);
    // Freeing the old text before copying would lose it here, as both sides are the same string.
    name = name;
    EXPECT_EQ(name.View(), u"Nosepiece");
    CComBSTR partial(3, u"Objective");
    EXPECT_EQ(partial.View(), u"Obj");
    EXPECT_EQ(name.CopyTo(nullptr), E_POINTER);
}

TEST(SmartTypes, ComVariantOwnsItsValue) {
    Counted object;
    {
        CComVariant v(static_cast<IDispatch*>(&object));
        EXPECT_EQ(v.vt, VT_DISPATCH);
        EXPECT_EQ(object.refs, 2u);
        CComVariant copy = v;
        EXPECT_EQ(object.refs, 3u);
        EXPECT_TRUE(copy == v);
        // Overwriting the copy releases the object it held, so the count falls from 3 to 2.
        copy = CComVariant(5);
        EXPECT_EQ(object.refs, 2u);
        EXPECT_EQ(copy.vt, VT_I4);
        EXPECT_EQ(copy.ChangeType(VT_R8), S_OK);
        EXPECT_EQ(copy.dblVal, 5.0);
        BSTR text = nullptr;
        EXPECT_EQ(copy.CopyTo(&text), S_OK);
        // The variant is now the double 5.0, yet its text has no decimal point.
        EXPECT_EQ(std::u16string(text), u"5");
        SysFreeString(text);
        CComVariant flag(true);
        // VARIANT_TRUE is -1, so a C++ true has to be converted and not just stored as 1.
        EXPECT_EQ(flag.boolVal, VARIANT_TRUE);
        VARIANT raw;
        VariantInit(&raw);
        // The value moves out and flag becomes empty. A boolean owns no memory, so raw needs no
        // clearing afterwards.
        EXPECT_EQ(flag.Detach(&raw), S_OK);
        EXPECT_EQ(flag.vt, VT_EMPTY);
        EXPECT_EQ(raw.vt, VT_BOOL);
        EXPECT_FALSE(CComVariant(u"a") == CComVariant(u"b"));
        // Each side has its own string, so equality must compare the text and not the pointers.
        EXPECT_TRUE(CComVariant(u"a") == CComVariant(u"a"));
    }
    EXPECT_EQ(object.refs, 1u);
}

}  // namespace
