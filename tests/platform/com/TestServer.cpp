// A small in-process server for the tests: one creatable class with a dual
// interface, error info and an event source, registered like any server.
#include "platform/atl/Atl.h"
#include "platform/base/Module.h"
#include "tests/platform/com/TestServerTypes.h"

namespace {

// Drives late-bound calls to CTestCalc. Add, Divide, Name and Value deliver their last pointer as
// the result, while Swap keeps both pointers as in-out arguments.
constexpr qm::DispMember kCalcMembers[] = {
    qm::DispMethodRet<&ITestCalc::Add>(u"Add", 1),
    qm::DispPropGet<&ITestCalc::get_Name>(u"Name", 2),
    qm::DispPropPut<&ITestCalc::put_Name>(u"Name", 2),
    qm::DispMethod<&ITestCalc::Swap>(u"Swap", 3),
    qm::DispMethodRet<&ITestCalc::Divide>(u"Divide", 4).Doc(u"Divides a by b."),
    qm::DispMethod<&ITestCalc::Fire>(u"Fire", 5),
    qm::DispPropGet<&ITestCalc::get_Value>(u"Value", DISPID_VALUE),
};
// Events have no C++ method to derive types from, so the argument list is written out: one BSTR.
constexpr qm::DispMember kEventMembers[] = {
    qm::DispEvent(u"OnMessage", DISPID_OnMessage, {VT_BSTR}),
};
constexpr qm::DispInterfaceInfo kCalcInfo{IID_ITestCalc, u"ITestCalc", kCalcMembers};
constexpr qm::DispInterfaceInfo kEventInfo{DIID_ITestCalcEvents, u"_ITestCalcEvents", kEventMembers};
constexpr const qm::DispInterfaceInfo* kTypes[] = {&kCalcInfo, &kEventInfo};
// Describes both the incoming interface and the event interface under LIBID_TestCalcLib, the id
// that the class and the registration also use.
qm::TypeLibrary g_typeLib({LIBID_TestCalcLib, 1, 0, u"TestCalcLib", u"Test calculator 1.0 Type Library", kTypes});

// Callers reach the object directly through ITestCalc or by name through IDispatch, and receive
// events through the connection point. The "Both" threading model lets it be created in either
// kind of apartment, which is why the base uses the multi-threaded reference count.
class CTestCalc : public CComObjectRootEx<CComMultiThreadModel>,
                  public CComCoClass<CTestCalc, &CLSID_TestCalc>,
                  public IDispatchImpl<ITestCalc, &IID_ITestCalc, &LIBID_TestCalcLib>,
                  public ISupportErrorInfoImpl<&IID_ITestCalc>,
                  public IConnectionPointContainerImpl<CTestCalc>,
                  public IConnectionPointImpl<CTestCalc, &DIID_ITestCalcEvents> {
public:
    DECLARE_CLASS_REGISTRATION(u"TestCalc Class", u"QmTest.Calc.1", u"QmTest.Calc", u"Both", true, true,
                               &LIBID_TestCalcLib)

    BEGIN_COM_MAP(CTestCalc)
        COM_INTERFACE_ENTRY(ITestCalc)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CTestCalc)
        CONNECTION_POINT_ENTRY(DIID_ITestCalcEvents)
    END_CONNECTION_POINT_MAP()

    HRESULT STDMETHODCALLTYPE Add(LONG a, LONG b, LONG* sum) override {
        if (sum == nullptr) return E_POINTER;
        *sum = a + b;
        return S_OK;
    }
    // The caller gets a copy to free, and m_name stays with the object.
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override { return m_name.CopyTo(name); }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR name) override {
        // Stores a copy; the caller still owns the string it passed.
        m_name = name;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Swap(LONG* number, BSTR* text) override {
        if (number == nullptr || text == nullptr) return E_POINTER;
        // Saved first, because the next line overwrites the number with the text's length. With 21
        // and "before" the results are 6 and "21".
        LONG was = *number;
        *number = LONG(SysStringLen(*text));
        CComVariant asText{was};
        asText.ChangeType(VT_BSTR);
        // An in-out string is replaced, so the old one must be freed after its length was read and
        // before the pointer is overwritten.
        SysFreeString(*text);
        *text = SysAllocString(asText.bstrVal);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Divide(double a, double b, double* quotient) override {
        if (quotient == nullptr) return E_POINTER;
        // Leaves error info for the caller along with the failure code, and does not write the
        // quotient.
        if (b == 0) return Error(u"Division by zero.", IID_ITestCalc, TESTCALC_E_DIVIDEBYZERO);
        *quotient = a / b;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Fire(BSTR message) override {
        CComVariant arg(message);
        // Sends the text to the connected event sinks. The call reports success whatever they do
        // with it.
        FireDispatch(DISPID_OnMessage, &arg, 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Value(LONG* value) override {
        // This is the object's default value, the one read when a caller converts the object
        // itself.
        if (value == nullptr) return E_POINTER;
        *value = 42;
        return S_OK;
    }

private:
    CComBSTR m_name{u"calc"};
};

// Links the class id to CTestCalc so that the module can create and register it.
BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_TestCalc, CTestCalc)
END_OBJECT_MAP()

// Made and destroyed by DllMain (UpdateServerModule).
CComModule* g_module = nullptr;
// Valid only while DllMain has the module in place; before that the pointer is null.
CComModule& Module() { return *g_module; }

}  // namespace

// Runs ahead of the exports below, which all go through Module().
QM_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    UpdateServerModule(g_module, reason, ObjectMap, instance, &LIBID_TestCalcLib);
    return TRUE;
}

// COM asks here for the class factory; an id that is not in ObjectMap has no factory to return.
QM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
    return Module().GetClassObject(clsid, riid, object);
}
// The module answers from its count of live objects and locks, so the library is not unloaded
// while in use.
QM_EXPORT HRESULT DllCanUnloadNow() { return Module().DllCanUnloadNow(); }
// TRUE includes the type library, so unregistering passes it as well to remove the same entries.
QM_EXPORT HRESULT DllRegisterServer() { return Module().RegisterServer(TRUE); }
QM_EXPORT HRESULT DllUnregisterServer() { return Module().UnregisterServer(TRUE); }
