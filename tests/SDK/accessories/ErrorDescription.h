#pragma once
// The description of the thread's error object, taken (and so cleared), or
// "<none>" when there is none.
#include <string>

#include "platform/base/CodePage.h"
#include "platform/com/ErrorInfo.h"

namespace qm::test {

inline std::string ErrorDescription() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr) return "<none>";
    BSTR text = nullptr;
    info->GetDescription(&text);
    std::string result = text != nullptr ? ToUtf8(text) : std::string();
    SysFreeString(text);
    info->Release();
    return result;
}

}  // namespace qm::test
