/*
 * Checks late-bound calls through IDispatch against a small in-memory object. Calc hands
 * GetIDsOfNames and Invoke to the shared qm::Dispatch functions, which look members up in
 * kCalcMembers, convert the VARIANT arguments and call the matching ICalc method. Call builds the
 * reversed argument list, and the fixture owns the object, the result and the exception record
 * that its Invoke passes along. Reference counts are checked by value, since the Calc objects live
 * on the stack or in the fixture and are not freed by Release.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/com/Com.h"

namespace {

struct ICalc : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Add(LONG a, LONG b, LONG* sum) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE Swap(LONG* number, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE Fail(LONG code) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE Scale(double factor, VARIANT offset, double* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE Attach(ICalc* other, LONG* otherValue) = 0;
};
}  // namespace
// Must come before kCalcInfo and Calc::QueryInterface, which both name IID_ICalc.
QM_DEFINE_IID(ICalc, "7A3B1C20-0D2E-4F1A-9B3C-5D6E7F801234");

namespace {

// The order of the entries matters to the static_asserts below, which index this table. Name has
// two entries under id 2, and the flags given to Invoke choose between getter and setter.
constexpr qm::DispMember kCalcMembers[] = {
    qm::DispMethodRet<&ICalc::Add>(u"Add", 1),
    qm::DispPropGet<&ICalc::get_Name>(u"Name", 2),
    qm::DispPropPut<&ICalc::put_Name>(u"Name", 2),
    qm::DispMethod<&ICalc::Swap>(u"Swap", 3),
    qm::DispMethod<&ICalc::Fail>(u"Fail", 4),
    qm::DispPropGet<&ICalc::get_Value>(u"Value", DISPID_VALUE),
    qm::DispPropPut<&ICalc::put_Enabled>(u"Enabled", 5),
    qm::DispMethodRet<&ICalc::Scale>(u"Scale", 6).Optional(1),
    qm::DispMethodRet<&ICalc::Attach>(u"Attach", 7),
};
constexpr qm::DispInterfaceInfo kCalcInfo{IID_ICalc, u"ICalc", kCalcMembers};

// With DispMethodRet the last pointer parameter becomes the result: Add has three C++ parameters
// but counts two arguments and a VT_I4 result.
static_assert(kCalcMembers[0].paramCount == 2 && kCalcMembers[0].result == VT_I4);
// DispMethod keeps pointers as arguments, so both of Swap's parameters carry VT_BYREF.
static_assert(kCalcMembers[3].params[0] == (VT_I4 | VT_BYREF) && kCalcMembers[3].params[1] == (VT_BSTR | VT_BYREF));
static_assert(kCalcMembers[6].params[0] == VT_BOOL);
// An interface pointer derived from IDispatch is described as VT_DISPATCH, although Attach
// declares ICalc*.
static_assert(kCalcMembers[8].params[0] == VT_DISPATCH);

class Calc final : public ICalc {
public:
    std::atomic<ULONG> refs{1};
    std::u16string name = u"calc";
    LONG value = 17;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    VARTYPE lastOffsetType = VT_EMPTY;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        // A single inheritance chain lets one ICalc pointer serve all three interfaces. Success
        // hands out a new reference; any other id gives null and E_NOINTERFACE.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ICalc) {
            *object = static_cast<ICalc*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Reaching zero deletes nothing, because the owner of a Calc is the fixture or a test's stack
    // frame.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return qm::DispatchGetIDsOfNames(kCalcInfo, names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excep, UINT* argErr) override {
        return qm::DispatchInvoke(static_cast<IDispatch*>(this), kCalcInfo, id, flags, params, result, excep, argErr);
    }

    HRESULT STDMETHODCALLTYPE Add(LONG a, LONG b, LONG* sum) override {
        *sum = a + b;
        return S_OK;
    }
    // The new string belongs to the caller; through the fixture's Invoke it ends up in result,
    // which is cleared before the next call and in TearDown.
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* out) override {
        *out = SysAllocString(name.c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR in) override {
        // A null BSTR is a valid empty string in COM, so it must not reach the string assignment
        // as a pointer.
        name = in ? in : u"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Swap(LONG* number, BSTR* text) override {
        *number = *number * 2;
        SysFreeString(*text);  // an [in, out] BSTR is replaced by the callee
        *text = SysAllocString(u"swapped");
        return S_OK;
    }
    // Leaves error info on the calling thread and then returns the code it was given, so a test
    // can choose the failure that DispatchInvoke sees.
    HRESULT STDMETHODCALLTYPE Fail(LONG code) override {
        ICreateErrorInfo* create = nullptr;
        CreateErrorInfo(&create);
        create->SetDescription(const_cast<LPOLESTR>(u"the drive is not mounted"));
        create->SetSource(const_cast<LPOLESTR>(u"Test.Calc"));
        IErrorInfo* info = nullptr;
        create->QueryInterface(&info);
        SetErrorInfo(0, info);
        // SetErrorInfo holds its own reference, so both local ones are dropped here.
        info->Release();
        create->Release();
        return code;
    }
    HRESULT STDMETHODCALLTYPE get_Value(VARIANT* out) override {
        out->vt = VT_I4;
        out->lVal = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL in) override {
        enabled = in;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scale(double factor, VARIANT offset, double* result) override {
        // Recording the type shows how the offset arrived, including when the caller left it out.
        // Only a VT_R8 offset is added: factor 2 with an I4 offset of 1 gives 4.
        lastOffsetType = offset.vt;
        *result = factor * 2 + (offset.vt == VT_R8 ? offset.dblVal : 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Attach(ICalc* other, LONG* otherValue) override {
        *otherValue = other == nullptr ? -1 : static_cast<Calc*>(other)->value;
        return S_OK;
    }
};

VARIANT I4(LONG n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}
// The returned VARIANT owns its string; Call's destructor or an explicit VariantClear must free
// it.
VARIANT Str(const char16_t* s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(s);
    return v;
}

// Arguments are given in reading order here and reversed as DISPPARAMS wants.
struct Call {
    std::vector<VARIANT> args;
    DISPID named = 0;
    bool put = false;
    DISPPARAMS params{};
    // Takes over the VARIANTs, strings included. The arguments are reversed before params takes
    // their address, so {3, "5"} becomes rgvarg[0] = "5" and rgvarg[1] = 3. Since params points
    // into this object, a copied Call would still refer to the original's storage.
    explicit Call(std::initializer_list<VARIANT> a, bool isPut = false) : args(a.begin(), a.end()), put(isPut) {
        std::reverse(args.begin(), args.end());
        named = DISPID_PROPERTYPUT;
        params = {args.data(), put ? &named : nullptr, UINT(args.size()), put ? 1u : 0u};
    }
    ~Call() {
        for (VARIANT& v : args) VariantClear(&v);
    }
};

class Dispatch : public ::testing::Test {
protected:
    Calc calc;
    IDispatch* disp = &calc;
    VARIANT result;
    EXCEPINFO excep{};
    // Starts at a value no test expects, so an index of 0 or 1 must have been written by the call.
    UINT argErr = 99;
    void SetUp() override { VariantInit(&result); }
    void TearDown() override {
        VariantClear(&result);
        // The strings of an EXCEPINFO belong to the caller. Those not filled in are still null
        // from the initializer, which SysFreeString accepts.
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrHelpFile);
    }
    HRESULT Invoke(DISPID id, WORD flags, Call& call) {
        // Frees the previous call's value first, so one test can invoke several times without
        // leaking a string.
        VariantClear(&result);
        return disp->Invoke(id, IID_NULL, 0, flags, &call.params, &result, &excep, &argErr);
    }
};

TEST_F(Dispatch, NamesAreFoundWithoutCase) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"aDD")};
    DISPID id = 0;
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 1);
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Subtract")};
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    // A failed lookup overwrites the id found before.
    EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST_F(Dispatch, MethodsConvertTheirArguments) {
    // The text "5" is converted to the LONG that Add declares, giving 3 + 5 = 8.
    Call add{I4(3), Str(u"5")};
    ASSERT_EQ(Invoke(1, DISPATCH_METHOD, add), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 8);

    Call bad{I4(3), Str(u"five")};
    EXPECT_EQ(Invoke(1, DISPATCH_METHOD, bad), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u) << "the second argument is rgvarg[0]";

    Call few{I4(3)};
    // Add needs exactly two arguments, so one and three are both refused.
    EXPECT_EQ(Invoke(1, DISPATCH_METHOD, few), DISP_E_BADPARAMCOUNT);
    Call many{I4(1), I4(2), I4(3)};
    EXPECT_EQ(Invoke(1, DISPATCH_METHOD, many), DISP_E_BADPARAMCOUNT);
    Call none{};
    EXPECT_EQ(Invoke(99, DISPATCH_METHOD, none), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invoke(2, DISPATCH_METHOD, none), DISP_E_MEMBERNOTFOUND) << "Name is a property only";
}

TEST_F(Dispatch, PropertiesGetAndPut) {
    Call none{};
    // Script callers often cannot tell a property read from a call and set both flags; the getter
    // must still be found.
    ASSERT_EQ(Invoke(2, DISPATCH_PROPERTYGET | DISPATCH_METHOD, none), S_OK);
    EXPECT_EQ(std::u16string(result.bstrVal), u"calc");

    Call put{Str(u"renamed")};
    // A property put must name its new value DISPID_PROPERTYPUT, which is what named holds.
    put.params.cNamedArgs = 1;
    put.params.rgdispidNamedArgs = &put.named;
    ASSERT_EQ(Invoke(2, DISPATCH_PROPERTYPUT, put), S_OK);
    EXPECT_EQ(calc.name, u"renamed");

    Call unnamed{Str(u"x")};
    // Without that name the put is refused before the setter runs, so the name stays as it was.
    EXPECT_EQ(Invoke(2, DISPATCH_PROPERTYPUT, unnamed), DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(calc.name, u"renamed");

    Call flag{I4(1)};
    flag.params.cNamedArgs = 1;
    flag.params.rgdispidNamedArgs = &flag.named;
    ASSERT_EQ(Invoke(5, DISPATCH_PROPERTYPUT, flag), S_OK);
    EXPECT_EQ(calc.enabled, VARIANT_TRUE) << "a non-zero number is TRUE (-1)";
}

TEST_F(Dispatch, ByReferenceArgumentsComeBack) {
    LONG number = 21;
    BSTR text = SysAllocString(u"before");
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    // The first parameter sits last in the array: args[1] is number and args[0] is text.
    args[1].vt = VT_I4 | VT_BYREF;
    args[1].plVal = &number;
    args[0].vt = VT_BSTR | VT_BYREF;
    args[0].pbstrVal = &text;
    DISPPARAMS params{args, nullptr, 2, 0};
    ASSERT_EQ(disp->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(std::u16string(text), u"swapped");
    // Swap freed "before" and stored a new string in text, so this releases the replacement.
    SysFreeString(text);

    // An [out] argument given by value cannot receive anything.
    VARIANT byValue[2] = {Str(u"x"), I4(1)};
    DISPPARAMS wrong{byValue, nullptr, 2, 0};
    EXPECT_EQ(disp->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &wrong, nullptr, nullptr, &argErr), DISP_E_TYPEMISMATCH);
    // The first of two arguments is rgvarg[1], so the error is reported for number.
    EXPECT_EQ(argErr, 1u);
    // The other element is a plain number and owns nothing.
    VariantClear(&byValue[0]);
}

TEST_F(Dispatch, FailureBecomesAnExceptionWithTheErrorInfo) {
    const HRESULT code = static_cast<HRESULT>(0xE00004B9u);
    Call fail{I4(code)};
    ASSERT_EQ(Invoke(4, DISPATCH_METHOD, fail), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, code);
    EXPECT_EQ(std::u16string(excep.bstrDescription), u"the drive is not mounted");
    EXPECT_EQ(std::u16string(excep.bstrSource), u"Test.Calc");
    IErrorInfo* left = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE) << "the error info moved into the exception";

    // Without an exception record the code itself comes back, and the error info stays.
    Call again{I4(code)};
    // The null after the result is the exception record, so DispatchInvoke has nowhere to move the
    // error info.
    EXPECT_EQ(disp->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &again.params, nullptr, nullptr, nullptr), code);
    // Taking the object also empties the thread's slot, so nothing is left for a later test.
    ASSERT_EQ(GetErrorInfo(0, &left), S_OK);
    left->Release();
}

TEST_F(Dispatch, OptionalArgumentsMayBeLeftOut) {
    Call both{I4(2), I4(1)};
    ASSERT_EQ(Invoke(6, DISPATCH_METHOD, both), S_OK);
    EXPECT_EQ(calc.lastOffsetType, VT_I4) << "a VARIANT argument arrives as given";
    Call one{I4(2)};
    ASSERT_EQ(Invoke(6, DISPATCH_METHOD, one), S_OK);
    // A missing optional VARIANT arrives as VT_ERROR, the COM convention for an omitted argument.
    // Scale then adds nothing: 2 * 2 = 4.
    EXPECT_EQ(calc.lastOffsetType, VT_ERROR);
    EXPECT_EQ(result.dblVal, 4.0);
}

TEST_F(Dispatch, ObjectArgumentsAreAskedForTheirInterface) {
    Calc other;
    other.value = 5;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_DISPATCH;
    // The pointer is stored without AddRef, so arg must not be cleared. Call is not used here
    // because its destructor would release a reference nobody took.
    arg.pdispVal = &other;
    DISPPARAMS params{&arg, nullptr, 1, 0};
    ASSERT_EQ(disp->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.lVal, 5);
    EXPECT_EQ(other.refs, 1u) << "the argument's interface is released after the call";
}

TEST_F(Dispatch, ChangeTypeReadsAnObjectsDefaultValue) {
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_DISPATCH;
    object.pdispVal = &calc;
    VARIANT out;
    VariantInit(&out);
    // The conversion reads the member with DISPID_VALUE, here get_Value returning 17, and then
    // converts that to the requested type.
    ASSERT_EQ(VariantChangeType(&out, &object, 0, VT_R8), S_OK);
    EXPECT_EQ(out.vt, VT_R8);
    EXPECT_EQ(out.dblVal, 17.0);
    ASSERT_EQ(VariantChangeType(&out, &object, 0, VT_BSTR), S_OK);
    EXPECT_EQ(std::u16string(out.bstrVal), u"17");
    VariantClear(&out);
    // VARIANT_NOVALUEPROP forbids reading the default value, leaving no way to turn the object
    // into a number.
    EXPECT_EQ(VariantChangeType(&out, &object, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(calc.refs, 1u);
}

}  // namespace
