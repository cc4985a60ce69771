/*
 * Fills a COM error object and makes it the calling thread's current error, then gives the result
 * code back, so a method can report and return in one statement. The narrow overload converts its
 * text and defers to the wide one.
 */
#include "platform/atl/ReportError.h"

#include <string>

#include "platform/base/Utf.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"

HRESULT AtlReportError(REFCLSID clsid, LPCOLESTR description, REFIID iid, HRESULT hr) {
    if (hr == 0) hr = DISP_E_EXCEPTION;
    ICreateErrorInfo* create = nullptr;
    // Without an error object the caller still gets its code, and the thread's error info is left
    // as it was.
    if (FAILED(CreateErrorInfo(&create))) return hr;
    create->SetGUID(iid);
    LPOLESTR progId = nullptr;
    // An unregistered class leaves the source empty.
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId))) {
        create->SetSource(progId);
        CoTaskMemFree(progId);
    }
    create->SetDescription(const_cast<LPOLESTR>(description));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        // SetErrorInfo takes its own reference, so the local ones are released below.
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
    return hr;
}

HRESULT AtlReportError(REFCLSID clsid, LPCSTR description, REFIID iid, HRESULT hr) {
    std::u16string text = qm::utf::Utf8ToUtf16(description != nullptr ? description : "");
    return AtlReportError(clsid, text.c_str(), iid, hr);
}
