/*
 * Carries narrow text commands to a device object and its replies back, and reads numbers out of
 * reply lines with clamping to the int range.
 */
#include "SDK/accessories/DeviceCalls.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/atl/ComBSTR.h"
#include "platform/base/CodePage.h"

namespace qm::sdk {

HRESULT ReadDeviceString(IDevice* device, const std::string& command, const char* prefill, std::string& answer) {
    CComBSTR text(command.c_str());
    BSTR reply = prefill != nullptr ? SysAllocString(ToUtf16(prefill).c_str()) : nullptr;
    // The reply goes in holding the prefill and may come back replaced, so whatever it holds
    // afterwards is freed here, on failure too.
    HRESULT hr = device->GetStringData(nullptr, text, &reply);
    if (SUCCEEDED(hr)) answer = reply != nullptr ? ToUtf8(reply) : std::string();
    SysFreeString(reply);
    return hr;
}

HRESULT SendDeviceString(IDevice* device, const std::string& command) {
    CComBSTR text(command.c_str());
    return device->SendStringData(nullptr, text, nullptr);
}

long NumberAt(const std::string& text, size_t position) {
    if (position >= text.size()) return 0;
    // strtol sets errno on overflow but does not reset it, so an older ERANGE would look like a
    // new one.
    errno = 0;
    long value = std::strtol(text.c_str() + position, nullptr, 10);
    // A controller's overlong digits clamp rather than wrap.
    if (errno == ERANGE) return value < 0 ? INT_MIN : INT_MAX;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return value;
}

long NumberAtEnd(const std::string& line, size_t width) {
    // With width 4, "abc0123" is read from position 3 and gives 123.
    return NumberAt(line, line.size() > width ? line.size() - width : 0);
}

}  // namespace qm::sdk
