/*
 * Reads the codes from the settings file through a 64-character buffer, so a longer value is cut
 * to 63 characters and its terminator.
 */
#include "afconsole/pages/ServiceCodes.h"

#include "platform/base/PrivateProfile.h"

namespace {

CString Setting(const char16_t* key, const char16_t* fallback) {
    WCHAR value[64] = {};
    GetPrivateProfileStringW(u"ServiceCodes", key, fallback, value, 64, kServiceCodesFile);
    return CString(value);
}

}  // namespace

ServiceCodes ServiceCodes::Load() {
    return {Setting(u"Digest", u"velup_digest"), Setting(u"Closer", u"velup_closer"),
            Setting(u"CommandConsole", u"velup")};
}
