/*
 * Checks two parts of the COM runtime: the per-thread count of initialisations, and the lookup
 * between ProgIDs and class ids. The lookup test first writes its own keys below HKEY_CLASSES_ROOT
 * and then resolves them in both directions.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/base/Registry.h"
#include "platform/com/Com.h"
#include "platform/com/RegistryText.h"

namespace {

TEST(ComRuntime, InitialisationIsCountedPerThread) {
    // A new thread starts uninitialised, whatever the thread running the tests has done.
    std::thread([] {
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        // S_FALSE still counts as an initialisation and needs its own CoUninitialize. The refused
        // change of model below does not, so two calls balance this thread.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        // The model belongs to the thread, so another thread can choose a different one meanwhile.
        std::thread([] { EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); CoUninitialize(); }).join();
        CoUninitialize();
        CoUninitialize();
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "fully uninitialised, any model again";
        CoUninitialize();
    }).join();
}

TEST(ComRuntime, ProgIdsFollowCurVer) {
    using qm::com::WriteRegistryText;
    const CLSID v1 = qm::MakeGuid("11111111-2222-3333-4444-555555555555");
    const CLSID v2 = qm::MakeGuid("11111111-2222-3333-4444-666666666666");
    WriteRegistryText(HKEY_CLASSES_ROOT, u"Test.Widget.1\\CLSID", nullptr, qm::GuidToWString(v1));
    WriteRegistryText(HKEY_CLASSES_ROOT, u"Test.Widget.2\\CLSID", nullptr, qm::GuidToWString(v2));
    // The versionless name holds v1 itself but names version 2 in CurVer. CurVer has to win, so
    // the lookup below gives v2.
    WriteRegistryText(HKEY_CLASSES_ROOT, u"Test.Widget\\CLSID", nullptr, qm::GuidToWString(v1));
    WriteRegistryText(HKEY_CLASSES_ROOT, u"Test.Widget\\CurVer", nullptr, u"Test.Widget.2");
    // Only v2 gets a link back to its ProgID, which is why the reverse lookup of v1 fails at the
    // end.
    WriteRegistryText(HKEY_CLASSES_ROOT, u"CLSID\\" + qm::GuidToWString(v2) + u"\\ProgID", nullptr, u"Test.Widget.2");

    CLSID found;
    ASSERT_EQ(CLSIDFromProgID(u"Test.Widget", &found), S_OK);
    EXPECT_EQ(found, v2);
    // Registry key names ignore case, and so does the lookup.
    ASSERT_EQ(CLSIDFromProgID(u"test.widget.1", &found), S_OK);
    EXPECT_EQ(found, v1);
    // CLSIDFromString takes a ProgID as well as a GUID in text form.
    ASSERT_EQ(CLSIDFromString(u"Test.Widget.1", &found), S_OK);
    EXPECT_EQ(found, v1);
    EXPECT_EQ(CLSIDFromProgID(u"Test.Nothing", &found), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(u"", &found), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(nullptr, &found), E_INVALIDARG);

    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(v2, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"Test.Widget.2");
    // The caller owns the returned string and frees it with the COM task allocator.
    CoTaskMemFree(progId);
    EXPECT_EQ(ProgIDFromCLSID(v1, &progId), REGDB_E_CLASSNOTREG);
    // progId still held the freed address before this call, so the failure must have set it to
    // null.
    EXPECT_EQ(progId, nullptr);
}

}  // namespace
