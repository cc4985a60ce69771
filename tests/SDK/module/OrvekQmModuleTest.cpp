// The OrvekQm module as a process loads it: start-up and shut-down, the
// registry entries it writes and removes, and its class objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "SDK/core/OrvekQmLibrary.h"
#include "platform/atl/Atl.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/FileAttributes.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Module.h"
#include "platform/base/Registry.h"
#include "platform/base/StringResource.h"
#include "platform/com/RegistryText.h"
#include "platform/base/Utf.h"

namespace {

using qm::com::ReadRegistryText;
using qm::com::RegistryKeyExists;

// The path is relative to HKEY_CLASSES_ROOT and has no trailing backslash, so callers append
// subkeys with a leading one, as in ClassKey(clsid) + u"\\InprocServer32".
std::u16string ClassKey(REFCLSID clsid) { return u"CLSID\\" + qm::GuidToWString(clsid); }
const std::u16string kTypeLibKey = u"TypeLib\\" + qm::GuidToWString(LIBID_ORVEKQMLib);

// The module loaded for the test's lifetime.
class OrvekQmModule : public ::testing::Test {
protected:
    // A failed load is fatal here: gtest then skips the test body but still runs TearDown, which
    // is why that checks for null.
    void SetUp() override {
        m_module = LoadLibraryA("OrvekQm");
        ASSERT_NE(m_module, nullptr);
        char path[1024] = {};
        // The path comes from the loader, not from a constant, so the InprocServer32 checks hold
        // wherever the module was built or installed.
        GetModuleFileNameA(m_module, path, sizeof path);
        m_path = qm::utf::Utf8ToUtf16(path);
    }
    // The handle is null after a failed load, or when the test has already freed the module
    // itself.
    void TearDown() override {
        if (m_module != nullptr) FreeLibrary(m_module);
    }

    // Fits only exports that take no arguments and return an HRESULT. A missing export gives
    // E_FAIL, so it shows up as a failed comparison instead of a call through null.
    HRESULT Call(const char* name) {
        auto entry = GetProcAddressAs<HRESULT (*)()>(m_module, name);
        return entry != nullptr ? entry() : E_FAIL;
    }
    // Asks the module's export directly, without the registry or the COM runtime, so the result is
    // the module's own answer.
    HRESULT GetClassObject(REFCLSID clsid, IClassFactory** factory) {
        auto entry = GetProcAddressAs<HRESULT (*)(REFCLSID, REFIID, LPVOID*)>(m_module, "DllGetClassObject");
        return entry(clsid, IID_IClassFactory, reinterpret_cast<void**>(factory));
    }

    HMODULE m_module = nullptr;
    std::u16string m_path;
};

TEST_F(OrvekQmModule, RegistersEachClassInItsForm) {
    ASSERT_EQ(Call("DllRegisterServer"), S_OK);

    struct Case {
        const char16_t* progId;
        CLSID clsid;
        const char16_t* description;
        bool maker;  // CurVer, Programmable, TypeLib and "Both"
    };
    // Both registration forms are covered. The doubled backslashes in the last two descriptions
    // stand for real backslash characters in the expected text.
    const Case cases[] = {
        {u"Orvek.QmMic.DicPrism", CLSID_DICPrism, u"DicPrism Class", true},
        {u"Orvek.QmMic.ZDrive", CLSID_ZDrive, u"ZDrive Class", true},
        {u"Orvek.QmMic.OrvekQm", CLSID_OrvekQm, u"OrvekQm Class", true},
        {u"Orvek.QmMic.OrvekQmDevices", CLSID_OrvekQmDevices, u"OrvekQmDevices Class", true},
        {u"QmMic.DbObjectiveModel", CLSID_DbObjectiveModel, u"DbObjectiveModel \\xff\\xff\\xff", false},
        {u"QmMic.DbObjectiveDics", CLSID_DbObjectiveDics, u"DbObjectiveDics \\xff\\xff\\xff", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qm::utf::Utf16ToUtf8(c.progId));
        const std::u16string p = c.progId;
        // For example, Orvek.QmMic.ZDrive becomes Orvek.QmMic.ZDrive.1. Both names carry the
        // description and the CLSID; under the class key, ProgID holds the versioned name and
        // VersionIndependentProgID the bare one.
        const std::u16string versioned = p + u".1";
        const std::u16string id = qm::GuidToWString(c.clsid);
        const std::u16string key = ClassKey(c.clsid);

        EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, versioned), c.description);
        EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, versioned + u"\\CLSID"), id);
        EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, p), c.description);
        EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, p + u"\\CLSID"), id);
        EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key), c.description);
        EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\ProgID"), versioned);
        EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\VersionIndependentProgID"), p);
        EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\InprocServer32"), m_path);
        // The two forms differ in the case of the first letter, and the comparison is case
        // sensitive.
        EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\InprocServer32", u"ThreadingModel"),
                  c.maker ? u"Both" : u"both");
        // Comparing with the flag checks both directions: the key must exist for one form and be
        // absent for the other.
        EXPECT_EQ(RegistryKeyExists(HKEY_CLASSES_ROOT, key + u"\\Programmable"), c.maker);
        if (c.maker) {
            EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, p + u"\\CurVer"), versioned);
            EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\TypeLib"), qm::GuidToWString(LIBID_ORVEKQMLib));
        } else {
            EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, p + u"\\CurVer"));
            EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, key + u"\\TypeLib"));
        }
    }

    // Every coclass of the type library is served by this module.
    for (const qm::sdk::TypeLibCoClass& coClass : qm::sdk::OrvekQmCoClasses()) {
        // The table above covers only some classes in detail; this loop checks just the server
        // path, but for the whole type library.
        SCOPED_TRACE(coClass.name);
        EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, ClassKey(coClass.clsid) + u"\\InprocServer32"), m_path);
    }
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, kTypeLibKey + u"\\1.0"));
}

TEST_F(OrvekQmModule, UnregisteringRemovesWhatItWroteButNeverTheClassKey) {
    // Registering first gives the removal something to remove, whatever state the registry was in
    // before.
    ASSERT_EQ(Call("DllRegisterServer"), S_OK);
    ASSERT_EQ(Call("DllUnregisterServer"), S_OK);

    for (const char16_t* progId : {u"Orvek.QmMic.DicPrism", u"Orvek.QmMic.DicPrism.1", u"QmMic.DbObjectiveModel",
                                   u"QmMic.DbObjectiveModel.1"}) {
        SCOPED_TRACE(qm::utf::Utf16ToUtf8(progId));
        EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, progId));
    }
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, ClassKey(CLSID_DICPrism)));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, ClassKey(CLSID_DbObjectiveModel)));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kTypeLibKey));
    // Empty now, the key stays: other servers' classes live under it.
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, u"CLSID"));
}

TEST_F(OrvekQmModule, ClassesNotBuiltInAreRefusedCleanly) {
    // A class the module does not serve, even when the registry names the
    // module as its server.
    const CLSID unknown = qm::MakeGuid("6A0B7E52-93C1-4D8A-B2F4-1C5E9D3A7B61");
    // A non-null start value, never dereferenced, so that the null check below proves the module
    // cleared the pointer on refusal.
    IClassFactory* factory = reinterpret_cast<IClassFactory*>(0x10);
    EXPECT_EQ(GetClassObject(unknown, &factory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    // Through the runtime, as a client creates it (only this class's server key is needed).
    ASSERT_EQ(qm::com::WriteRegistryText(HKEY_CLASSES_ROOT, ClassKey(unknown) + u"\\InprocServer32", nullptr, m_path),
              ERROR_SUCCESS);
    // S_OK, not S_FALSE, is required: COM must not already be initialized on this thread, so a
    // test that initializes it has to uninitialize it at its end.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    // A refused creation must leave no object or lock behind that would keep the module loaded.
    EXPECT_EQ(Call("DllCanUnloadNow"), S_OK);
    CoFreeUnusedLibraries();  // the runtime's load of the module goes, only the test's stays
    CoUninitialize();
}

TEST_F(OrvekQmModule, TheDeviceListIsOnePerProcessWithTheSimulatorFirst) {
    ASSERT_EQ(qm::com::WriteRegistryText(HKEY_CLASSES_ROOT, ClassKey(CLSID_OrvekQmDevices) + u"\\InprocServer32",
                                         nullptr, m_path),
              ERROR_SUCCESS);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IOrvekQmDevices* lists[2] = {};
    for (IOrvekQmDevices*& list : lists)
        ASSERT_EQ(CoCreateInstance(CLSID_OrvekQmDevices, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvekQmDevices,
                                   reinterpret_cast<void**>(&list)),
                  S_OK);
    // Both pointers were requested with the same interface, so equal pointers mean one shared
    // object. Each creation still handed out its own reference, hence the two releases below.
    EXPECT_EQ(lists[0], lists[1]);
    LONG count = 0;
    EXPECT_EQ(lists[0]->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
    IOrvekQmDevice* simulator = nullptr;
    // Items are counted from zero; with a count of 1 the simulator is the only entry.
    ASSERT_EQ(lists[0]->get_Item(0, &simulator), S_OK);
    LONG simulated = 0;
    EXPECT_EQ(simulator->get_IsSimulation(&simulated), S_OK);
    EXPECT_EQ(simulated, 1);
    simulator->Release();
    EXPECT_EQ(Call("DllCanUnloadNow"), S_FALSE);  // the live list holds the module
    for (IOrvekQmDevices* list : lists) list->Release();
    // Once both clients have released it, the shared list must not keep the module in memory.
    EXPECT_EQ(Call("DllCanUnloadNow"), S_OK);
    CoFreeUnusedLibraries();
    CoUninitialize();
}

TEST_F(OrvekQmModule, StartsInTheUsersFolderAndTracesItsShutDown) {
    char name[32] = {};
    // LoadStringA returns the length without the terminator: 7 for "OrvekQm".
    EXPECT_EQ(LoadStringA(m_module, 100, name, sizeof name), 7);
    EXPECT_STREQ(name, "OrvekQm");

    char appData[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, FALSE));
    const DWORD attributes = GetFileAttributesA((std::string(appData) + "\\Orvek\\QM").c_str());
    // This has to come before the directory test: INVALID_FILE_ATTRIBUTES has all bits set, so a
    // missing folder would pass as a directory.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);

    // Capturing starts only now, so anything traced while loading stays out of the comparison.
    qm::debugout::Capture capture;
    // The detach traces appear only if this drops the last reference to the module, so a test that
    // creates objects through COM must let the runtime's own load go first.
    FreeLibrary(m_module);
    // Keeps TearDown from freeing the module a second time.
    m_module = nullptr;
    const std::vector<std::string> expected = {"QmMic:DLL_PROCESS_DETACH:Term...",
                                               "QmMic:DLL_PROCESS_DETACH:Term done."};
    // The whole list is compared, so an extra, missing or reordered trace fails the test.
    EXPECT_EQ(capture.Texts(), expected);
}

}  // namespace
