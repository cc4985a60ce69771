// The test server seen from another module: registration, creation by class
// id and ProgID, calls by name and DISPID, error info, events, unloading.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/atl/Atl.h"
#include "platform/base/Module.h"
#include "platform/base/Registry.h"
#include "platform/com/RegistryText.h"
#include "tests/platform/com/TestServerTypes.h"

namespace {

using qm::com::ReadRegistryText;

// Path of a class's key, relative to HKEY_CLASSES_ROOT.
std::u16string ClassKey(REFCLSID clsid) { return u"CLSID\\" + qm::GuidToWString(clsid); }

// Runs one of the server's argumentless exports. A module that does not load and an export that is
// not found both give E_FAIL. The module reference taken here is dropped again, so registering
// does not keep the server loaded.
HRESULT CallExport(const char* name) {
    HMODULE module = LoadLibraryA("qmcomtest_server");
    if (module == nullptr) return E_FAIL;
    auto entry = GetProcAddressAs<HRESULT (*)()>(module, name);
    HRESULT hr = entry != nullptr ? entry() : E_FAIL;
    // Freed only after the call, because entry points into the module.
    FreeLibrary(module);
    return hr;
}

// GetModuleHandleA takes no reference, so asking does not keep the module loaded.
bool ServerLoaded() { return GetModuleHandleA("qmcomtest_server") != nullptr; }

// A sink of the server's events: an IDispatch that records what it is told.
class MessageSink : public IDispatch {
public:
    std::vector<std::u16string> messages;
    // Starts at 1 for the test that owns the sink. Tests read it to see whether a connection has
    // let go of its references.
    ULONG refs = 1;
    // Optional hook that runs inside Invoke after the message is recorded, so a test can act in
    // the middle of a delivery.
    std::function<void()> onMessage;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        // An event interface of this kind is called through IDispatch alone, so its id is answered
        // with the plain IDispatch pointer.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_ITestCalcEvents) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Only counts: the sinks are local variables of the tests, so reaching 0 must not delete them.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Events arrive by DISPID, so the sink offers neither names nor type information.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        // Accepts a plain method call with exactly one argument; flags is compared as a whole and
        // not as a bit mask.
        if (id != DISPID_OnMessage || flags != DISPATCH_METHOD || params->cArgs != 1) return DISP_E_MEMBERNOTFOUND;
        // The BSTR belongs to the caller, so its text is copied.
        messages.emplace_back(params->rgvarg[0].bstrVal);
        if (onMessage) onMessage();
        return S_OK;
    }
};

class ComServer : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so each test of this fixture
    // starts with a registered server.
    void SetUp() override { ASSERT_EQ(CallExport("DllRegisterServer"), S_OK); }

    CComPtr<ITestCalc> Create() {
        CComPtr<ITestCalc> calc;
        // EXPECT and not ASSERT, because a fatal assertion cannot return from a function that has
        // a result. On failure the caller gets the pointer as the call left it.
        EXPECT_EQ(calc.CoCreateInstance(CLSID_TestCalc), S_OK);
        return calc;
    }
};

TEST_F(ComServer, RegistersItsKeys) {
    const std::u16string key = ClassKey(CLSID_TestCalc);
    // Without a value name the key's default value is read.
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key), u"TestCalc Class");
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\ProgID"), u"QmTest.Calc.1");
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\VersionIndependentProgID"), u"QmTest.Calc");
    EXPECT_TRUE(qm::com::RegistryKeyExists(HKEY_CLASSES_ROOT, key + u"\\Programmable"));
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\InprocServer32", u"ThreadingModel"), u"Both");
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\TypeLib"), qm::GuidToWString(LIBID_TestCalcLib));
    auto server = ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\InprocServer32");
    ASSERT_TRUE(server);
    // Each UTF-16 unit is narrowed to one char, so this conversion fits paths in plain ASCII.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(std::string(server->begin(), server->end()))));
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, u"QmTest.Calc.1\\CLSID"), qm::GuidToWString(CLSID_TestCalc));
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, u"QmTest.Calc\\CurVer"), u"QmTest.Calc.1");
    const std::u16string lib = u"TypeLib\\" + qm::GuidToWString(LIBID_TestCalcLib) + u"\\1.0";
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, lib), u"Test calculator 1.0 Type Library");
    // The library's entry for language 0 and win32 names the same file as InprocServer32, as the
    // library is registered from the server module.
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, lib + u"\\0\\win32"), server);
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, u"Interface\\" + qm::GuidToWString(IID_ITestCalc) + u"\\TypeLib"),
              qm::GuidToWString(LIBID_TestCalcLib));

    // A foreign key beside ours survives unregistration, and so does CLSID.
    qm::com::WriteRegistryText(HKEY_CLASSES_ROOT, u"QmTest.Calc\\Shell", nullptr, u"kept");
    ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(qm::com::RegistryKeyExists(HKEY_CLASSES_ROOT, key));
    EXPECT_FALSE(qm::com::RegistryKeyExists(HKEY_CLASSES_ROOT, u"QmTest.Calc.1"));
    EXPECT_FALSE(qm::com::RegistryKeyExists(HKEY_CLASSES_ROOT, u"QmTest.Calc\\CurVer"));
    // QmTest.Calc keeps its foreign subkey while CurVer beside it is gone, so unregistering must
    // remove single keys and not the whole tree.
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, u"QmTest.Calc\\Shell"), u"kept");
    EXPECT_TRUE(qm::com::RegistryKeyExists(HKEY_CLASSES_ROOT, u"CLSID"));
    EXPECT_FALSE(qm::com::RegistryKeyExists(HKEY_CLASSES_ROOT, lib));
    ITypeLib* typeLib = nullptr;
    // With its keys gone, the library can no longer be found by id, and neither can the class
    // below.
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestCalcLib, 1, 0, 0, &typeLib), TYPE_E_LIBNOTREGISTERED);
    CComPtr<ITestCalc> calc;
    EXPECT_EQ(calc.CoCreateInstance(CLSID_TestCalc), REGDB_E_CLASSNOTREG);
}

TEST_F(ComServer, CreatedByClassIdAndProgIdInEveryInProcessContext) {
    // Each mask contains the in-process server bit, 1: 0x17 is 16 + 4 + 2 + 1 and 3 is 2 + 1. The
    // other bits must not get in the way.
    for (DWORD context : {CLSCTX_ALL, DWORD(0x17), DWORD(3), CLSCTX_INPROC_SERVER}) {
        ITestCalc* calc = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, context, IID_ITestCalc, reinterpret_cast<void**>(&calc)),
                  S_OK)
            << context;
        LONG sum = 0;
        EXPECT_EQ(calc->Add(2, 3, &sum), S_OK);
        EXPECT_EQ(sum, 5);
        // A raw pointer has no owner to release it; a reference left over here would keep the
        // server loaded.
        calc->Release();
    }
    // Starts as a non-null dummy, so the null check below proves that the failing call wrote the
    // pointer. The local-server context lacks the in-process bit, so the class counts as not
    // registered.
    IUnknown* none = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&none)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(none, nullptr);

    CComPtr<ITestCalc> byProgId;
    ASSERT_EQ(byProgId.CoCreateInstance(u"QmTest.Calc"), S_OK);
    // CComQIPtr queries for the interface as it is constructed and stays null if the object lacks
    // it.
    CComQIPtr<ISupportErrorInfo> support(byProgId);
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITestCalc), S_OK);
    // S_FALSE is a success code, so SUCCEEDED would not tell the two answers apart.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    // Compares the IUnknown of both pointers, which is the same for all interfaces of one object.
    EXPECT_TRUE(byProgId.IsEqualObject(support));

    // Aggregation is refused and creates nothing.
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_TestCalc, CLSCTX_ALL, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    IUnknown* object = reinterpret_cast<IUnknown*>(1);
    // A non-null outer object is a request for aggregation.
    EXPECT_EQ(factory->CreateInstance(byProgId, IID_IUnknown, reinterpret_cast<void**>(&object)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    // Here the class can be created, but the object does not offer the interface asked for.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, reinterpret_cast<void**>(&object)), E_NOINTERFACE);
}

TEST_F(ComServer, AnswersDispatchCallsByNameAndDispid) {
    CComPtr<ITestCalc> calc = Create();
    CComQIPtr<IDispatch> disp(calc);
    ASSERT_TRUE(disp);
    UINT count = 0;
    EXPECT_EQ(disp->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);

    // Written in lower case on purpose: name lookup ignores case and still finds Divide.
    LPOLESTR name = const_cast<LPOLESTR>(u"divide");
    DISPID divide = 0;
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, &name, 1, 0, &divide), S_OK);
    EXPECT_EQ(divide, 4);
    CComVariant args[2] = {CComVariant(2.0), CComVariant(u"7")};  // reversed: Divide(7, 2)
    DISPPARAMS params{args, nullptr, 2, 0};
    CComVariant result;
    // The string "7" has to be converted to a double on the way in: 7 / 2 = 3.5.
    ASSERT_EQ(disp->Invoke(divide, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_R8);
    EXPECT_EQ(result.dblVal, 3.5);

    // Property put with the named DISPID_PROPERTYPUT, then get.
    CComVariant value(u"renamed");
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value, &putId, 1, 1};
    ASSERT_EQ(disp->Invoke(2, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    CComBSTR current;
    // Reads the name through the vtable interface, which shows that Invoke with DISPID 2 changed
    // the same object.
    ASSERT_EQ(calc->get_Name(&current), S_OK);
    EXPECT_EQ(current, u"renamed");

    // In/out arguments by reference.
    LONG number = 12;
    CComBSTR text(u"four");
    // Plain VARIANTs are enough here: they only point at number and text and own nothing that
    // needs clearing.
    VARIANT refs[2];
    VariantInit(&refs[0]);
    VariantInit(&refs[1]);
    // Arguments are stored last first, so refs[1] is the first parameter and refs[0] the second.
    refs[1].vt = VT_I4 | VT_BYREF;
    refs[1].plVal = &number;
    refs[0].vt = VT_BSTR | VT_BYREF;
    // The call replaces the BSTR held by text, and text then frees the new one.
    refs[0].pbstrVal = &text;
    DISPPARAMS swap{refs, nullptr, 2, 0};
    ASSERT_EQ(disp->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &swap, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(number, 4);
    // The number 12 has come back as text, so both arguments were written through their
    // references.
    EXPECT_EQ(text, u"12");

    // The default member is the object's value.
    CComVariant object(static_cast<IDispatch*>(disp));
    CComVariant asNumber;
    // Converting an object to a number makes VariantChangeType read its default property first and
    // then convert that value.
    ASSERT_EQ(VariantChangeType(&asNumber, &object, 0, VT_I4), S_OK);
    EXPECT_EQ(asNumber.lVal, 42);

    // Type information from the registered library.
    CComPtr<ITypeInfo> info;
    ASSERT_EQ(disp->GetTypeInfo(0, 0, &info), S_OK);
    CComBSTR memberName, doc;
    // 4 is the DISPID found for Divide above; MEMBERID_NIL below asks for the documentation of the
    // type itself.
    ASSERT_EQ(info->GetDocumentation(4, &memberName, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(memberName, u"Divide");
    EXPECT_EQ(doc, u"Divides a by b.");
    CComBSTR typeName;
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(typeName, u"ITestCalc");
    EXPECT_EQ(info->GetDocumentation(99, &memberName, nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
    ITypeInfo* none = nullptr;
    // GetTypeInfoCount reported one entry, so 0 is the only valid index.
    EXPECT_EQ(disp->GetTypeInfo(1, 0, &none), DISP_E_BADINDEX);
}

TEST_F(ComServer, ReportsFailuresThroughErrorInfoAndDispatchExceptions) {
    CComPtr<ITestCalc> calc = Create();
    double q = 0;
    // A direct call returns the server's own error code and leaves the details in the calling
    // thread's error object.
    EXPECT_EQ(calc->Divide(1, 0, &q), TESTCALC_E_DIVIDEBYZERO);
    CComPtr<IErrorInfo> info;
    // GetErrorInfo hands the error object over and clears it for the thread, so it is fetched once
    // and before any other COM call could replace it.
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    CComBSTR description, source;
    info->GetDescription(&description);
    info->GetSource(&source);
    EXPECT_EQ(description, u"Division by zero.");
    EXPECT_EQ(source, u"QmTest.Calc.1");
    GUID guid;
    info->GetGUID(&guid);
    EXPECT_EQ(guid, IID_ITestCalc);

    CComQIPtr<IDispatch> disp(calc);
    // Stored in reverse, so this is Divide(1, 0).
    CComVariant args[2] = {CComVariant(0.0), CComVariant(1.0)};
    DISPPARAMS params{args, nullptr, 2, 0};
    EXCEPINFO excep{};
    CComVariant result;
    // Through Invoke the same failure comes back as DISP_E_EXCEPTION, with the server's code and
    // texts moved into excep.
    ASSERT_EQ(disp->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &excep, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, TESTCALC_E_DIVIDEBYZERO);
    EXPECT_EQ(std::u16string(excep.bstrDescription), u"Division by zero.");
    EXPECT_EQ(std::u16string(excep.bstrSource), u"QmTest.Calc.1");
    // The caller owns the strings in excep. SysFreeString accepts null, so a string that was not
    // filled in needs no check.
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrHelpFile);
}

TEST_F(ComServer, FiresEventsToEverySink) {
    CComPtr<ITestCalc> calc = Create();
    CComQIPtr<IConnectionPointContainer> container(calc);
    ASSERT_TRUE(container);
    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID_ITestCalcEvents, &point), S_OK);
    IConnectionPoint* none = nullptr;
    // An interface that is not a source of events has no connection point.
    EXPECT_EQ(container->FindConnectionPoint(IID_ITestCalc, &none), CONNECT_E_NOCONNECTION);
    IID iid;
    point->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, DIID_ITestCalcEvents);

    // The sinks live on the stack while the connection point holds references to them, so both
    // must be unadvised before the test ends.
    MessageSink first, second;
    DWORD firstCookie = 0, secondCookie = 0;
    ASSERT_EQ(point->Advise(&first, &firstCookie), S_OK);
    ASSERT_EQ(point->Advise(&second, &secondCookie), S_OK);
    EXPECT_NE(firstCookie, secondCookie);
    // Fire has called every connected sink by the time it returns, so the messages can be checked
    // at once.
    EXPECT_EQ(calc->Fire(CComBSTR(u"hello")), S_OK);
    EXPECT_EQ(first.messages, std::vector<std::u16string>{u"hello"});
    EXPECT_EQ(second.messages, std::vector<std::u16string>{u"hello"});

    CComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(&connections), S_OK);
    CONNECTDATA data[3];
    ULONG fetched = 0;
    // Three connections are asked for and two exist; S_FALSE says that fewer came back than
    // requested, and fetched gives the number.
    EXPECT_EQ(connections->Next(3, data, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    // Each returned pointer carries a reference that the caller must release, or the counts
    // checked below would stay too high.
    for (ULONG i = 0; i < fetched; ++i) data[i].pUnk->Release();
    connections.Release();  // the snapshot holds the sinks too

    // A sink that unadvises itself while it is being called.
    first.onMessage = [&] { EXPECT_EQ(point->Unadvise(firstCookie), S_OK); };
    // The first sink removes itself during this call, and the second must still be reached. After
    // "third" the first has seen two messages and the second three.
    calc->Fire(CComBSTR(u"again"));
    calc->Fire(CComBSTR(u"third"));
    EXPECT_EQ(first.messages.size(), 2u);
    EXPECT_EQ(second.messages.size(), 3u);
    EXPECT_EQ(first.refs, 1u) << "an unadvised sink is released";
    // The cookie died with its connection, and 0 does not name a connection either.
    EXPECT_EQ(point->Unadvise(firstCookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);

    // A sink without the event interface cannot connect.
    CComPtr<ITestCalc> other = Create();
    DWORD cookie = 5;
    // Advise queries the given object for the event interface. A calculator lacks it, so the call
    // is refused and the cookie is reset from 5 to 0.
    EXPECT_EQ(point->Advise(other, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(point->Unadvise(secondCookie), S_OK);
    // Only the test's own reference is left, so firing and enumerating leaked none.
    EXPECT_EQ(second.refs, 1u);
}

// A sink embedded in its owner, with handlers from a sink map.
class EmbeddedSink : public IDispEventSimpleImpl<1, EmbeddedSink, &DIID_ITestCalcEvents> {
public:
    // The id 1 in the map entry must equal the first template argument of the base class; it ties
    // an event source to its handlers. The base class unpacks the event's arguments, so the
    // handler gets a plain BSTR.
    BEGIN_SINK_MAP(EmbeddedSink)
        SINK_ENTRY_EX(1, DIID_ITestCalcEvents, DISPID_OnMessage, &EmbeddedSink::OnMessage)
    END_SINK_MAP()
    void OnMessage(BSTR text) { seen.emplace_back(text); }
    std::vector<std::u16string> seen;
};

TEST_F(ComServer, EmbeddedSinksRouteEventsToHandlers) {
    CComPtr<ITestCalc> calc = Create();
    EmbeddedSink sink;
    // The sink keeps the connection's cookie itself. It has to be unadvised from the same source
    // before it is destroyed.
    ASSERT_EQ(sink.DispEventAdvise(calc), S_OK);
    calc->Fire(CComBSTR(u"to the handler"));
    EXPECT_EQ(sink.seen, std::vector<std::u16string>{u"to the handler"});
    ASSERT_EQ(sink.DispEventUnadvise(calc), S_OK);
    // After the unadvise this event must not arrive, so the count below stays at 1.
    calc->Fire(CComBSTR(u"nobody"));
    EXPECT_EQ(sink.seen.size(), 1u);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(sink.Invoke(77, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK)
        << "an event without a handler is ignored";
}

TEST_F(ComServer, UnloadsWhenNothingHoldsIt) {
    CComPtr<ITestCalc> calc = Create();
    ASSERT_TRUE(ServerLoaded());
    // Unloads only those servers that report no remaining objects or locks.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ServerLoaded()) << "a live object keeps its module";

    CComPtr<IClassFactory> factory;
    // The factory is taken while the object still lives, so something holds the module throughout.
    ASSERT_EQ(CoGetClassObject(CLSID_TestCalc, CLSCTX_ALL, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    calc.Release();
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ServerLoaded()) << "so does a class factory a client holds";
    // The lock is counted separately from references, so it outlives the release of the factory on
    // the next line.
    factory->LockServer(TRUE);
    factory.Release();
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ServerLoaded()) << "and LockServer";

    // The lock belongs to the module and not to one factory, so a newly fetched factory can remove
    // it.
    ASSERT_EQ(CoGetClassObject(CLSID_TestCalc, CLSCTX_ALL, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    factory->LockServer(FALSE);
    factory.Release();
    CoFreeUnusedLibraries();
    // Objects, factories and locks are all gone. This also needs CallExport to have dropped the
    // reference it took while registering.
    EXPECT_FALSE(ServerLoaded());

    // Created again after unloading.
    calc = Create();
    ASSERT_TRUE(calc);
    LONG sum = 0;
    EXPECT_EQ(calc->Add(1, 1, &sum), S_OK);
    EXPECT_EQ(sum, 2);
}

// A plain TEST without the fixture, so the server is not registered for it.
TEST(ComServerErrors, UnregisteredClassesAndBrokenServers) {
    const CLSID missing = qm::MakeGuid("0BADC0DE-0000-4000-8000-000000000001");
    IUnknown* object = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(CoCreateInstance(missing, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    // Without a place to store the result the call is refused as a bad argument.
    EXPECT_EQ(CoCreateInstance(missing, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_INVALIDARG);

    // A module that exists but exports no DllGetClassObject.
    HMODULE plain = LoadLibraryA("qmtest_plain");
    ASSERT_NE(plain, nullptr);
    std::vector<WCHAR> path(1024);
    // The function returns the length without the terminator, so the resize cuts the buffer down
    // to the path itself.
    path.resize(GetModuleFileNameW(plain, path.data(), DWORD(path.size())));
    // The test's own reference is dropped; the creation below has to load the module from the
    // registered path.
    FreeLibrary(plain);
    const CLSID noExports = qm::MakeGuid("0BADC0DE-0000-4000-8000-000000000002");
    qm::com::WriteRegistryText(HKEY_CLASSES_ROOT, ClassKey(noExports) + u"\\InprocServer32", nullptr,
                               std::u16string(path.begin(), path.end()));
    // The module loads but cannot supply a class factory, which is an error in the server and not
    // a missing registration.
    EXPECT_EQ(CoCreateInstance(noExports, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              CO_E_ERRORINDLL);

    // A module file that is not there.
    const CLSID noFile = qm::MakeGuid("0BADC0DE-0000-4000-8000-000000000003");
    qm::com::WriteRegistryText(HKEY_CLASSES_ROOT, ClassKey(noFile) + u"\\InprocServer32", nullptr,
                               u"C:\\Program Files\\Nowhere\\missing.dll");
    // The class is registered, so the loader's error is passed on as an HRESULT instead of
    // REGDB_E_CLASSNOTREG.
    EXPECT_EQ(CoCreateInstance(noFile, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));

    // A class key without a server.
    const CLSID noServer = qm::MakeGuid("0BADC0DE-0000-4000-8000-000000000004");
    qm::com::WriteRegistryText(HKEY_CLASSES_ROOT, ClassKey(noServer), nullptr, u"Half registered");
    // A class key alone does not count as a registration; it needs an entry for a server.
    EXPECT_EQ(CoCreateInstance(noServer, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);

    ITypeLib* lib = nullptr;
    // Holds only while no earlier registration of the library is left in the registry that this
    // test sees.
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestCalcLib, 1, 0, 0, &lib), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(ComServer, TypeLibrariesAreFoundByVersion) {
    CComPtr<ITypeLib> lib;
    ASSERT_EQ(LoadRegTypeLib(LIBID_TestCalcLib, 1, 0, 0, &lib), S_OK);
    CComPtr<ITypeInfo> info;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_ITestCalc, &info), S_OK);
    // The library describes the interface but has no entry for the class itself.
    EXPECT_EQ(lib->GetTypeInfoOfGuid(CLSID_TestCalc, &info.p), TYPE_E_ELEMENTNOTFOUND);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, LIBID_TestCalcLib);
    // The library allocated the attributes, so they go back to it and are not freed directly.
    lib->ReleaseTLibAttr(attr);

    ITypeLib* other = nullptr;
    // The registered version is 1.0. A higher minor number than that cannot be met, and the major
    // number must match exactly.
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestCalcLib, 1, 1, 0, &other), TYPE_E_LIBNOTREGISTERED) << "minor too high";
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestCalcLib, 2, 0, 0, &other), TYPE_E_LIBNOTREGISTERED) << "other major";
    EXPECT_EQ(other, nullptr);
}

// A client may carry a library of its own under the server's LIBID (built
// from the same tables); the server still registers its own library, and
// the registered library a client loads is the server's.
TEST_F(ComServer, AnotherLoadedLibraryWithTheSameIdIsNotTheServers) {
    // SetUp has already registered the server, so this is undone first; the registration under
    // test then happens while the second library exists.
    ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
    // Same LIBID and version as the server's library but another name and description, so the
    // checks below can tell which of the two was used.
    qm::TypeLibrary own({LIBID_TestCalcLib, 1, 0, u"OwnCopy", u"The program's own copy"});
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    const std::u16string key = u"TypeLib\\" + qm::GuidToWString(LIBID_TestCalcLib) + u"\\1.0";
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key), u"Test calculator 1.0 Type Library");
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, u"Interface\\" + qm::GuidToWString(IID_ITestCalc) + u"\\TypeLib"),
              qm::GuidToWString(LIBID_TestCalcLib));

    CComPtr<ITypeLib> lib;
    ASSERT_EQ(LoadRegTypeLib(LIBID_TestCalcLib, 1, 0, 0, &lib), S_OK);
    // Compares addresses: loading by id must not hand back the client's own object.
    EXPECT_NE(lib.p, static_cast<ITypeLib*>(&own));
    CComBSTR name;
    // Index -1 asks for the documentation of the library itself; the name would be OwnCopy if the
    // wrong library had been found.
    ASSERT_EQ(lib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(name.m_str), u"TestCalcLib");
    CComPtr<ITypeInfo> info;
    EXPECT_EQ(lib->GetTypeInfoOfGuid(IID_ITestCalc, &info), S_OK);
}

}  // namespace
