/*
 * Checks that a GUID literal, its fields and its text forms agree, and that bad text gives the
 * expected error code from each parser.
 */
#include <gtest/gtest.h>

#include "platform/com/Com.h"

namespace {

QM_DEFINE_GUID(kSample, "4193F944-5653-4A37-BB45-23C53BF3D8D2");

TEST(Guid, LiteralAndTextAgree) {
    EXPECT_EQ(kSample.Data1, 0x4193F944u);
    EXPECT_EQ(kSample.Data2, 0x5653);
    // The last two text groups fill Data4 byte by byte in reading order, from BB to D2.
    EXPECT_EQ(kSample.Data4[0], 0xBB);
    EXPECT_EQ(kSample.Data4[7], 0xD2);
    EXPECT_EQ(qm::GuidToString(kSample), "{4193F944-5653-4A37-BB45-23C53BF3D8D2}");

    OLECHAR buffer[39];
    // The count includes the terminating null: 38 characters with braces need 39 places, and 38
    // places give 0 rather than a cut text.
    EXPECT_EQ(StringFromGUID2(kSample, buffer, 39), 39);
    EXPECT_EQ(std::u16string(buffer), u"{4193F944-5653-4A37-BB45-23C53BF3D8D2}");
    EXPECT_EQ(StringFromGUID2(kSample, buffer, 38), 0) << "too small a buffer";

    CLSID parsed;
    // Lower-case digits parse to the same value, while the output is upper case.
    EXPECT_EQ(CLSIDFromString(u"{4193f944-5653-4a37-bb45-23c53bf3d8d2}", &parsed), S_OK);
    EXPECT_EQ(parsed, kSample);
    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"{4193F944-5653-4A37-BB45-23C53BF3D8D2}");
    // StringFromCLSID allocates the text with the COM task allocator, so it must be freed with the
    // matching function.
    CoTaskMemFree(text);
}

TEST(Guid, InterfaceIdsByType) {
    EXPECT_EQ(qm::uuidof<IUnknown>(), IID_IUnknown);
    EXPECT_EQ(qm::GuidToString(qm::uuidof<IDispatch>()), "{00020400-0000-0000-C000-000000000046}");
}

TEST(Guid, MalformedTextGivesTheWindowsCodes) {
    const char16_t* bad[] = {
        u"",
        u"{4193F944-5653-4A37-BB45-23C53BF3D8D}",    // one digit short
        u"{4193F944-5653-4A37-BB45-23C53BF3D8D2",    // no closing brace
        u"{4193F944-5653-4A37-BB45-23C53BF3D8DG}",   // not hex
        u"{4193F944_5653-4A37-BB45-23C53BF3D8D2}",   // wrong separator
        u"{4193F944-5653-4A37-BB45-23C53BF3D8D2}x",  // trailing text
        u"Not.A.Registered.ProgId",
    };
    for (const char16_t* text : bad) {
        CLSID clsid;
        IID iid;
        // The same bad text has two codes: CLSIDFromString reports a bad class string,
        // IIDFromString a bad argument.
        EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING) << qm::GuidToString(GUID_NULL);
        EXPECT_EQ(IIDFromString(text, &iid), E_INVALIDARG);
    }
    // Starts from a non-zero id to show that null text succeeds and still overwrites the output
    // with CLSID_NULL.
    CLSID clsid = kSample;
    EXPECT_EQ(CLSIDFromString(nullptr, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_NULL);
    EXPECT_EQ(CLSIDFromString(u"{4193F944-5653-4A37-BB45-23C53BF3D8D2}", nullptr), E_INVALIDARG);
}

}  // namespace
