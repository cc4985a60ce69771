// Error results: the code a client receives and the description that goes
// with it, from the caller's text, the device message library or the SDK's
// own tables.
#include <gtest/gtest.h>

#include <string>

#include "SDK/core/ErrorResult.h"
#include "outside/QelParam2/QelParam2Interfaces.h"
#include "SDK/core/OrvekQmLib.h"
#include "platform/base/CodePage.h"
#include "platform/base/Environment.h"
#include "platform/com/ErrorInfo.h"

namespace {

// The codes are written as unsigned hex, and those with the top bit set do not fit a signed
// HRESULT without this cast.
constexpr HRESULT H(uint32_t v) { return static_cast<HRESULT>(v); }
constexpr DWORD kObject = ORVEKQM_OBJECT_ERROR_BASE;
constexpr DWORD kDevice = ORVEKQM_DEVICE_OBJECT_ERROR_BASE;

// Changing the base alters the upper half of a code and keeps the lower: 0xE00004B9 with the
// device base gives 0xE00A04B9, and 0xE00A04B3 with the object base comes back as 0xE00004B3.
// Codes outside the handled range return unchanged and leave the status alone.
TEST(BuildErrorResult, CodesAndDescriptions) {
    struct Case {
        const char* what;
        uint32_t code;
        const char* text;
        DWORD base;
        uint32_t result;
        const char* status;  // after; "<kept>" for untouched
    } cases[] = {
        {"success passes", 0, "", kObject, 0, "<kept>"},
        {"platform code passes", 0x80004003, "", kObject, 0x80004003, "<kept>"},
        {"success code passes", 0x60020002, "", kObject, 0x60020002, "<kept>"},
        {"above the range passes", 0xF00004B9, "", kObject, 0xF00004B9, "<kept>"},
        {"accessory base", 0xE00004B9, "", kObject, 0xE00004B9, "No device is selected."},
        {"device base", 0xE00004B9, "", kDevice, 0xE00A04B9, "No device is selected."},
        {"device code re-based", 0xE00A04B3, "x", kObject, 0xE00004B3, "x"},
        {"caller's text wins", 0xE00004B6, "x", kObject, 0xE00004B6, "x"},
        // Looked up as passed: block 0xA052 holds no string id.
        {"lookup uses the code as passed", 0xE00A0518, "", kObject, 0xE0000518, ""},
        {"own string table", 0xE0000064, "", kObject, 0xE0000064, "OrvekQm"},
        {"no text anywhere", 0xE0000200, "", kObject, 0xE0000200, ""},
        {"null text is no text", 0xE00004B8, nullptr, kDevice, 0xE00A04B8, "The device is not connected."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A text that no case expects, so an untouched status can be told from one that was set to
        // an empty string.
        std::string status = "before";
        EXPECT_EQ(BuildErrorResult(H(c.code), c.text, status, c.base), H(c.result));
        EXPECT_EQ(status, std::string(c.status) == "<kept>" ? "before" : c.status);
    }
}

// The status is emptied only when it is exactly "Connected.", and this happens for success and
// failure alike. E_POINTER brings no text of its own here, so any other status survives the call.
TEST(BuildStatusErrorResult, BlanksConnectedFirst) {
    std::string status = "Connected.";
    EXPECT_EQ(BuildStatusErrorResult(S_OK, "", status, kObject), S_OK);
    EXPECT_EQ(status, "");
    status = "Connected.";
    EXPECT_EQ(BuildStatusErrorResult(E_POINTER, "", status, kObject), E_POINTER);
    EXPECT_EQ(status, "");
    status = "Not connected.";
    EXPECT_EQ(BuildStatusErrorResult(E_POINTER, "", status, kObject), E_POINTER);
    EXPECT_EQ(status, "Not connected.");
    // The trailing space makes this a different text, which shows that the whole string is
    // compared.
    status = "Connected. ";
    BuildStatusErrorResult(S_OK, "", status, kObject);
    EXPECT_EQ(status, "Connected. ");
}

TEST(BuildErrorResult, MessageLibraryIsFoundWithoutProgramFiles) {
    char saved[MAX_PATH] = {};
    // Returns 0 if the variable is not set, in which case the last line of the test puts a usual
    // path in its place.
    DWORD n = GetEnvironmentVariableA("ProgramFiles", saved, MAX_PATH);
    // A null value removes the variable for the whole process, so it has to be set again for the
    // tests that follow. The checks in between are EXPECTs, which do not leave the test early.
    SetEnvironmentVariableA("ProgramFiles", nullptr);
    std::string status;
    EXPECT_EQ(BuildErrorResult(H(0xE00004B7), "", status, kObject), H(0xE00004B7));
    EXPECT_EQ(status, "The device did not respond in time.");
    SetEnvironmentVariableA("ProgramFiles", n ? saved : "C:\\Program Files");
}

// The defaults describe the case where no error object was published.
struct PublishedError {
    bool present = false;
    std::string description;
    GUID guid{};
};

// GetErrorInfo hands over the thread's error object and clears it, so each published error can be
// read once and a second call reports none.
PublishedError TakeErrorInfo() {
    PublishedError out;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return out;
    out.present = true;
    // The description is handed to the caller, who has to free it.
    BSTR text = nullptr;
    info->GetDescription(&text);
    out.description = qm::ToUtf8(text);
    SysFreeString(text);
    info->GetGUID(&out.guid);
    info->Release();
    return out;
}

TEST(ReportErrorInfo, PublishesTheStatusTextWithTheClassInterface) {
    std::string status = "Connected.";
    // "Connected." is blanked first, which makes room for the text that belongs to the code.
    EXPECT_EQ(ReportErrorInfo(H(0xE00004B9), "", status, kObject, CLSID_ZDrive, IID_IZDrive), H(0xE00004B9));
    PublishedError e = TakeErrorInfo();
    ASSERT_TRUE(e.present);
    EXPECT_EQ(e.description, "No device is selected.");
    EXPECT_TRUE(e.guid == IID_IZDrive);

    // E_POINTER has no text of its own here, so the description comes from the status that was
    // already there.
    status = "Not connected.";
    EXPECT_EQ(ReportErrorInfo(E_POINTER, "", status, kObject, CLSID_ZDrive, IID_IZDrive), E_POINTER);
    e = TakeErrorInfo();
    ASSERT_TRUE(e.present);
    EXPECT_EQ(e.description, "Not connected.");
}

TEST(ReportErrorInfo, SuccessPublishesNothing) {
    // Clears what an earlier call on this thread may have left, which would otherwise look like an
    // error published here.
    SetErrorInfo(0, nullptr);
    std::string status = "Connected.";
    EXPECT_EQ(ReportErrorInfo(S_OK, "", status, kObject, CLSID_ZDrive, IID_IZDrive), S_OK);
    EXPECT_EQ(status, "");
    EXPECT_FALSE(TakeErrorInfo().present);
}

// The descriptions keep the line end of their source: the known codes end in a carriage return and
// line feed, the unknown one in a line feed alone. The success code 0x60020002 publishes a
// description as well, whereas S_OK in ReportErrorInfo publishes none.
TEST(ReportParamError, CodeUnchangedWithTheMessageTableText) {
    struct Case {
        uint32_t code;
        const char* text;
    } cases[] = {
        {0xE0020001, "The parameter is read-only.\r\n"},
        {0xE0020008, "The value could not be found in the enumeration set.\r\n"},
        {0x60020002, "The parameter value was clipped to the lower or higher bound.\r\n"},
        {0xE00200FF, "Unknown error 0xe00200ff\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReportParamError(H(c.code)), H(c.code));
        PublishedError e = TakeErrorInfo();
        ASSERT_TRUE(e.present);
        EXPECT_EQ(e.description, c.text);
        EXPECT_TRUE(e.guid == IID_IQelParameter);
    }
}

}  // namespace
