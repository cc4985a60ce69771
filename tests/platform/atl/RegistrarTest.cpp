/*
 * Checks what registering and removing a COM class writes to and deletes from HKEY_CLASSES_ROOT.
 * Each test fills a ClassRegistration, calls UpdateClassRegistration with true to register or
 * false to remove, and reads the keys back. The tests share one class id, so the second also works
 * over whatever the first left under it.
 */
#include <gtest/gtest.h>

#include "platform/atl/Atl.h"
#include "platform/com/RegistryText.h"

namespace {

using qm::com::ReadRegistryText;
using qm::com::RegistryKeyExists;

const CLSID kClass = qm::MakeGuid("5A5A5A5A-0000-4000-8000-000000000001");
// Used both as a type library id and, later, as the id of an unrelated class.
const GUID kLib = qm::MakeGuid("5A5A5A5A-0000-4000-8000-0000000000FF");

TEST(Registrar, ShortFormWithoutCurVerProgrammableOrTypeLib) {
    // The doubled backslashes make the name contain the characters \xff as plain text, and the
    // check below expects them stored unchanged.
    const qm::atl::ClassRegistration reg{u"DbObjectiveModel \\xff\\xff\\xff", u"QmMic.DbObjectiveModel.1",
                                         u"QmMic.DbObjectiveModel", u"both", false, false, nullptr};
    ASSERT_EQ(qm::atl::UpdateClassRegistration(kClass, reg, u"C:\\Program Files\\QM\\Server.dll", true), S_OK);
    const std::u16string key = u"CLSID\\" + qm::GuidToWString(kClass);
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key), u"DbObjectiveModel \\xff\\xff\\xff");
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\InprocServer32"), u"C:\\Program Files\\QM\\Server.dll");
    // The threading model keeps the spelling it was given, here in lower case.
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\InprocServer32", u"ThreadingModel"), u"both");
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, key + u"\\Programmable"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, key + u"\\TypeLib"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, u"QmMic.DbObjectiveModel\\CurVer"));
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, u"QmMic.DbObjectiveModel\\CLSID"), qm::GuidToWString(kClass));
}

TEST(Registrar, RegisteringAgainReplacesTheClassKeyAndRemovalKeepsClsid) {
    const std::u16string key = u"CLSID\\" + qm::GuidToWString(kClass);
    // Left over from an older registration: removed first.
    qm::com::WriteRegistryText(HKEY_CLASSES_ROOT, key + u"\\LocalServer32", nullptr, u"old.exe");
    // Programmable itself is written again by the registration, so the stale subkey is what shows
    // that the old tree was deleted first and not just written over.
    qm::com::CreateRegistryKey(HKEY_CLASSES_ROOT, key + u"\\Programmable\\Stale");
    const qm::atl::ClassRegistration reg{u"ZDrive Class", u"Test.Maker.ZDrive.1", u"Test.Maker.ZDrive", u"Both",
                                         true, true, &kLib};
    ASSERT_EQ(qm::atl::UpdateClassRegistration(kClass, reg, u"/opt/qm/server.so", true), S_OK);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, key + u"\\LocalServer32"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, key + u"\\Programmable\\Stale"));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, key + u"\\Programmable"));
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, key + u"\\TypeLib"), qm::GuidToWString(kLib));
    // The versioned name carries the class description, while the version-independent one points
    // to it through CurVer.
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, u"Test.Maker.ZDrive.1"), u"ZDrive Class");
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, u"Test.Maker.ZDrive\\CurVer"), u"Test.Maker.ZDrive.1");

    // Another class's key must survive our removal.
    const std::u16string other = u"CLSID\\" + qm::GuidToWString(kLib);
    // A neighbour directly under CLSID: removal must delete the class's own subkey and not the
    // shared parent.
    qm::com::WriteRegistryText(HKEY_CLASSES_ROOT, other, nullptr, u"someone else");
    // Removal needs no module path, so null is passed.
    ASSERT_EQ(qm::atl::UpdateClassRegistration(kClass, reg, nullptr, false), S_OK);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, key));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, u"Test.Maker.ZDrive.1"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, u"Test.Maker.ZDrive"));
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, other), u"someone else");
    // Removing what is not there is no error, and CLSID stays even when empty.
    qm::com::DeleteRegistryTree(HKEY_CLASSES_ROOT, other);
    // The class is already gone, so this second removal finds none of its keys and must still
    // return S_OK.
    EXPECT_EQ(qm::atl::UpdateClassRegistration(kClass, reg, nullptr, false), S_OK);
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, u"CLSID"));
}

}  // namespace
