/*
 * Builds the text of the preset table commands and picks the value out of their replies;
 * ReadDicReference joins the two to fetch the DIC prism's reference.
 */
#include "SDK/accessories/PresetCommands.h"

#include "SDK/accessories/DeviceCalls.h"
#include "platform/base/Format.h"

namespace qm::presets {

std::string PresetRead(int unit, int mode, long position, int operation) {
    return Format("rMPR%X:%X,%ld,%d", unit, mode, position, operation);
}

std::string PresetSend(int unit, int mode, long position, int operation) {
    return Format("cMPS%X:%X,%ld,%d", unit, mode, position, operation);
}

std::string PresetSendValue(int unit, int mode, long position, int operation, std::string_view value) {
    return PresetSend(unit, mode, position, operation) + "," + std::string(value);
}

std::optional<std::string> ValueAfterLastComma(std::string_view reply) {
    const std::size_t comma = reply.rfind(',');
    // Earlier commas are skipped: "A:0,0,6,8286" gives "8286", while "A:0,0,6," gives nullopt.
    if (comma == std::string_view::npos || comma + 1 >= reply.size()) return std::nullopt;
    return std::string(reply.substr(comma + 1));
}

HRESULT ReadDicReference(IDevice* device, LONG prefill, LONG& reference) {
    reference = 0;
    std::string answer;
    const std::string filled = Format("%X:0,0,%d,%d", kDicUnit, kReferenceRead, static_cast<int>(prefill));
    HRESULT hr = sdk::ReadDeviceString(device, PresetRead(kDicUnit, 0, 0, kReferenceRead), filled.c_str(), answer);
    // The read's own error code is replaced, so callers see one code for every failed read.
    if (FAILED(hr)) return ORVEKQM_ERROR_BADRESPONSE;
    if (auto value = ValueAfterLastComma(answer)) reference = static_cast<LONG>(sdk::NumberAt(*value, 0));
    return S_OK;
}

}  // namespace qm::presets
