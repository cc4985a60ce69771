// The dispatch tables built from the member lists reach the right vtable
// slots, including those of the base interfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "SDK/core/OrvekQmDispatch.h"
#include "platform/base/CodePage.h"

namespace {

// A catalogue entry: the smallest interface with a base of its own.
class FakeModel : public IDbObjectiveModel {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The tests keep the model on the stack, so reference counts are constant and Release destroys
    // nothing.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // The model's own Invoke fails, so a call can only succeed if qm::DispatchInvoke finds the
    // vtable slot through the tables.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    // Keeps a converted copy as proof of the call, because the caller frees the BSTR afterwards.
    HRESULT STDMETHODCALLTYPE _OnStatusChanged(BSTR strStatus) override {
        lastStatus = qm::ToUtf8(strStatus);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get__Device(IDevice** pVal) override {
        *pVal = nullptr;
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE put__Device(IDevice*) override { return E_FAIL; }
    // The caller receives a newly allocated BSTR and must free it; the test does so by clearing
    // the result variant.
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* pVal) override {
        *pVal = SysAllocString(u"Plan Apo");
        return S_OK;
    }

    std::string lastStatus;
};

TEST(OrvekQmDispatch, InvokesOwnAndInheritedMembersByDispid) {
    FakeModel model;
    const qm::DispInterfaceInfo& info = *qm::sdk::OrvekQmDispatchOf<IDbObjectiveModel>();
    ASSERT_NE(info.base, nullptr);
    // Pointers are compared, so the base link must lead to the very table that the lookup returns
    // for _IDeviceLink, not to an equal copy.
    EXPECT_EQ(info.base, qm::sdk::OrvekQmDispatchOf<_IDeviceLink>());

    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    ASSERT_EQ(qm::DispatchInvoke(static_cast<IDispatch*>(&model), info, 0x35, DISPATCH_PROPERTYGET, &none, &result,
                                 nullptr, nullptr),
              S_OK);
    // Fatal on a mismatch, since bstrVal is only meaningful for this variant type.
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(qm::ToUtf8(result.bstrVal), "Plan Apo");
    VariantClear(&result);

    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(u"DEVICE INFO: ISMOUNTED CHANGED");
    DISPPARAMS one = {&arg, nullptr, 1, 0};
    EXPECT_EQ(qm::DispatchInvoke(static_cast<IDispatch*>(&model), info, 0x3, DISPATCH_METHOD, &one, nullptr, nullptr,
                                 nullptr),
              S_OK);
    EXPECT_EQ(model.lastStatus, "DEVICE INFO: ISMOUNTED CHANGED");
    // The argument still belongs to the caller after the call, which is why it is cleared here.
    VariantClear(&arg);
}

// A date argument for a text parameter is converted to text; one outside the
// calendar is refused, and the method is not called.
TEST(OrvekQmDispatch, ADateWithoutTextIsRefusedAsATextArgument) {
    FakeModel model;
    const qm::DispInterfaceInfo& info = *qm::sdk::OrvekQmDispatchOf<IDbObjectiveModel>();
    // Automation dates count days from 30 December 1899 and run from year 100 to 9999, roughly
    // -657434 to 2958465. Not-a-number, infinity and the two huge values all fall outside. A
    // VT_DATE variant owns no memory, so the loop clears nothing.
    for (double date : {std::nan(""), 1e300, -1e18, HUGE_VAL}) {
        SCOPED_TRACE(date);
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_DATE;
        arg.date = date;
        DISPPARAMS one = {&arg, nullptr, 1, 0};
        UINT argErr = 99;
        EXPECT_EQ(qm::DispatchInvoke(static_cast<IDispatch*>(&model), info, 0x3, DISPATCH_METHOD, &one, nullptr,
                                     nullptr, &argErr),
                  DISP_E_TYPEMISMATCH);
        // One model serves all four dates, so a single call that got through would leave its text
        // here.
        EXPECT_EQ(model.lastStatus, "");
    }
}

TEST(OrvekQmDispatch, NamesResolveToTheListedDispids) {
    const qm::DispInterfaceInfo& info = *qm::sdk::OrvekQmDispatchOf<IZDrive>();
    struct Case {
        const char16_t* name;
        DISPID id;
    } cases[] = {{u"_Value", 0xC1}, {u"Position", 0xCA}, {u"_AfSearchMode", 0x1E1}, {u"_OnStatusChanged", 0x3}};
    for (const auto& c : cases) {
        // The cast is needed because the IDispatch style signature takes non-const names.
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        // Zero is none of the expected ids, so a lookup that writes nothing is noticed.
        DISPID id = 0;
        EXPECT_EQ(qm::DispatchGetIDsOfNames(info, &name, 1, &id), S_OK);
        EXPECT_EQ(id, c.id);
    }
}

TEST(OrvekQmDispatch, TheLibraryListHoldsEveryInterfaceOnce) {
    std::set<std::u16string> names;
    for (const auto* info : qm::sdk::kOrvekQmDispatchInfos) {
        // insert reports false for a name already in the set, which catches an interface listed
        // twice.
        EXPECT_TRUE(names.insert(info->name).second);
        if (info->base) {
            // The set holds only the entries passed so far, so this also fixes the order: a base
            // has to stand before the interfaces derived from it.
            EXPECT_TRUE(names.count(info->base->name)) << qm::ToUtf8(info->name);
        }
    }
    // Adding an interface to the library list or removing one means changing this number too.
    EXPECT_EQ(names.size(), 52u);
}

}  // namespace
