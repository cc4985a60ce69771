/*
 * Turns failure codes into the HRESULTs clients receive and leaves a description in the caller's
 * status string and in the thread's COM error object. ReportErrorInfo goes through
 * BuildStatusErrorResult to BuildErrorResult, so the status text is settled before it is
 * published. ReportParamError takes a separate path with no status string.
 */
#include "SDK/core/ErrorResult.h"

#include "SDK/core/DeviceMessageLibrary.h"
#include "SDK/core/SdkModule.h"
#include "SDK/core/SdkResources.h"
#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/base/CodePage.h"
#include "platform/base/Format.h"
#include "platform/base/LocalMemory.h"
#include "platform/base/Message.h"
#include "platform/base/StringResource.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"

namespace {

std::string SdkString(WORD id) {
    // Referenced here so that a module linking the SDK's code keeps the
    // resource table that LoadString reads.
    (void)SdkResources();
    char text[256] = {};
    int n = LoadStringA(SdkModuleInstance(), id, text, sizeof text);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

void PublishErrorInfo(REFCLSID clsid, const std::string& description, REFIID iid) {
    ICreateErrorInfo* create = nullptr;
    // The error object is an extra: when it cannot be made, the caller still gets its HRESULT.
    if (FAILED(CreateErrorInfo(&create))) return;
    create->SetGUID(iid);
    LPOLESTR progId = nullptr;
    // An unregistered class has no ProgID; the error object then goes out without a source.
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId))) {
        create->SetSource(progId);
        CoTaskMemFree(progId);
    }
    std::u16string wide = qm::ToUtf16(description);
    create->SetDescription(const_cast<LPOLESTR>(wide.c_str()));
    create->SetHelpFile(nullptr);
    create->SetHelpContext(0);
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(&info))) {
        // SetErrorInfo takes its own reference, so both local ones are released here.
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

}  // namespace

HRESULT BuildErrorResult(HRESULT code, const char* text, std::string& status, DWORD base) {
    uint32_t bits = static_cast<uint32_t>(code);
    if (bits == 0 || bits < 0xE0000000u || bits > 0xEFFFFFFFu) return code;
    // For example, 0xE0000002 with base 0xE00A0000 gives 0xE00A0002.
    HRESULT result = static_cast<HRESULT>(base | (bits & 0xFFFF));
    if (text && *text) {
        status = text;
    } else {
        std::string description;
        if (!LoadDeviceMessageText(code, description)) description = SdkString(LOWORD(bits));
        status = description;
    }
    return result;
}

HRESULT BuildStatusErrorResult(HRESULT code, const char* text, std::string& status, DWORD base) {
    // BuildErrorResult leaves the status text alone for codes outside its range, so without this
    // "Connected." could be published as the description of an error.
    if (status == "Connected.") status.clear();
    return BuildErrorResult(code, text, status, base);
}

HRESULT ReportErrorInfo(HRESULT code, const char* text, std::string& status, DWORD base, REFCLSID clsid, REFIID iid) {
    HRESULT result = BuildStatusErrorResult(code, text, status, base);
    if (result != S_OK) PublishErrorInfo(clsid, status, iid);
    return result;
}

HRESULT ReportParamError(HRESULT code) {
    LPSTR buffer = nullptr;
    // With ALLOCATE_BUFFER the buffer argument is really the address of a pointer, hence the cast.
    // The system allocates the text, and LocalFree must release it.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             SdkModuleInstance(), static_cast<DWORD>(code), 0, reinterpret_cast<LPSTR>(&buffer), 0,
                             nullptr);
    std::string text = n > 0 && buffer ? std::string(buffer, n) : qm::Format("Unknown error %#x\n", code);
    if (buffer) LocalFree(buffer);
    PublishErrorInfo(CLSID_QelParamMember, text, IID_IQelParameter);
    return code;
}
