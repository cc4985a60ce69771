/*
 * Formats the filter-block commands, sends them to the device and takes the answers apart, handing
 * the simulator a matching prefill with each read. A valid database code is read directly; a
 * cassette position can take two exchanges, the first giving the mounted code and the second that
 * code's parts. ReadElementReply carries the reads, and the other readers build on it. Successful
 * writes are mirrored into the simulated element memory, from which later prefills are drawn.
 */
#include "SDK/accessories/FilterBlockReads.h"

#include "SDK/accessories/DeviceCalls.h"
#include "SDK/accessories/FilterBlockProtocol.h"
#include "SDK/accessories/SimulatedElements.h"
#include "SDK/accessories/TurretProtocol.h"
#include "platform/atl/Atl.h"
#include "platform/base/Format.h"

namespace qm::filters {

namespace {

namespace simulated = qm::sdk::simulated;

bool IsDbCode(LONG code) { return code >= 1 && code <= turret::kLargestCode; }
bool IsCassettePosition(LONG position) { return position >= 1 && position <= kCassettePositions; }

std::string CodePrefill(LONG code) {
    // Custom blocks take their parts from simulated memory by slot (code 243 is slot 3). Any other
    // code stands for all three of its parts, so 17 gives "017:101720173017".
    if (turret::IsCustomCode(code, turret::kFirstCustomDbCode)) {
        const LONG slot = code - 240;
        return Format("%03d:1%03d2%03d3%03d", int(code), int(simulated::CustomCompositionPart(slot, 1)),
                      int(simulated::CustomCompositionPart(slot, 2)), int(simulated::CustomCompositionPart(slot, 3)));
    }
    return Format("%03d:1%03d2%03d3%03d", int(code), int(code), int(code), int(code));
}

std::string PositionPrefill(LONG position) {
    const auto block = simulated::FilterBlockAt(position);
    return Format("%d:1%03d2%03d3%03d4%03d", int(position), int(block.values[0]), int(block.values[1]),
                  int(block.values[2]), int(block.values[3]));
}

}  // namespace

// The code wins when both are valid: code 17 with position 2 sends "rIIR017". Code 0 is no
// database entry, so it falls through to the position check.
HRESULT ReadElementReply(IDevice* device, LONG code, LONG position, std::string& reply) {
    if (device == nullptr) return ORVEKQM_ERROR_NODEVICE;
    if (IsDbCode(code)) return sdk::ReadDeviceString(device, Format("rIIR%03d", int(code)), CodePrefill(code).c_str(), reply);
    if (!IsCassettePosition(position)) return ORVEKQM_ERROR_BADPOSITION;
    return sdk::ReadDeviceString(device, Format("rJIR%d", int(position)), PositionPrefill(position).c_str(), reply);
}

HRESULT ReadElementValue(IDevice* device, int part, LONG code, LONG position, LONG& value) {
    value = -1;
    if (code < 0 && position < 0) return E_INVALIDARG;
    std::string reply;
    HRESULT hr = ReadElementReply(device, code, position, reply);
    if (FAILED(hr)) return hr;
    if (code >= 0 && code <= turret::kLargestCode) {
        value = PartOfCodeReply(part, code, reply);
        return S_OK;
    }
    if (!IsCassettePosition(position)) return position >= 0 ? ORVEKQM_ERROR_BADPOSITION : (code < 0 ? E_FAIL : ORVEKQM_ERROR_BADCODE);
    auto mounted = CodeOfPositionReply(reply);
    // The position answered without a readable code; the error tells a caller who gave no code
    // from one whose code was out of range.
    if (!mounted) return code < 0 ? E_FAIL : ORVEKQM_ERROR_BADCODE;
    if (part == kCodePart) {
        value = *mounted;
        return S_OK;
    }
    // Code 0 means an empty position, so its parts are 0 too and no database read follows.
    if (*mounted == 0) {
        value = 0;
        return S_OK;
    }
    // The position's answer is used only for its code. The part comes from a second read by that
    // code, with position -1 so that no cassette position can be read instead.
    hr = ReadElementReply(device, *mounted, -1, reply);
    if (SUCCEEDED(hr)) value = PartOfCodeReply(part, *mounted, reply);
    return hr;
}

HRESULT ReadComposition(IDevice* device, LONG code, LONG position, CompositionData& composition) {
    composition = {-1, -1, -1};
    std::string reply;
    HRESULT hr = ReadElementReply(device, code, position, reply);
    if (FAILED(hr)) return hr;
    if (code < 0) {
        auto mounted = CodeOfPositionReply(reply);
        if (!mounted) return E_FAIL;
        // From here on code is the mounted one, which must match the reply that the three
        // PartOfCodeReply calls below take apart.
        code = *mounted;
        if (code == 0) {
            composition = {0, 0, 0};
            return S_OK;
        }
        hr = ReadElementReply(device, code, -1, reply);
        if (FAILED(hr)) return hr;
    }
    composition.ExcitationFilterCode = PartOfCodeReply(ExcitationFilter, code, reply);
    composition.DichroicMirrorCode = PartOfCodeReply(DichroicMirror, code, reply);
    composition.BarrierFilterCode = PartOfCodeReply(BarrierFilter, code, reply);
    return S_OK;
}

HRESULT GetFilterType(IDevice* device, LONG code, LONG position, EnumFilterType& type) {
    type = FilterUnknown;
    LONG mounted = -1;
    HRESULT hr = ReadElementValue(device, kCodePart, code, position, mounted);
    if (FAILED(hr)) return hr;
    // A negative code counts as not read yet: the call succeeds and the type stays FilterUnknown.
    if (mounted < 0) return S_OK;
    if (mounted == 0) {
        type = FilterNotMounted;
        return S_OK;
    }
    CompositionData composition{};
    // Reads again from the caller's own arguments, so asking by position costs three exchanges in
    // all: one for the code above and two here.
    hr = ReadComposition(device, code, position, composition);
    if (FAILED(hr)) return hr;
    type = FilterTypeOf(composition.ExcitationFilterCode, composition.DichroicMirrorCode,
                        composition.BarrierFilterCode);
    return S_OK;
}

HRESULT SetCompositionPart(IDevice* device, int part, LONG code, LONG value) {
    auto wire = WirePart(part);
    if (!wire) return E_INVALIDARG;
    if (!turret::IsCustomCode(code, turret::kFirstCustomDbCode)) return ORVEKQM_ERROR_NOTCUSTOM;
    if (device == nullptr) return ORVEKQM_ERROR_NODEVICE;
    // Three digits on the wire: anything else would change the command.
    if (value < 0 || value > turret::kLargestCode) return ORVEKQM_ERROR_BADCODE;
    // The wire takes the slot, not the code: part 2 of block 243 set to 57 goes out as
    // "cICS32057".
    const LONG slot = code - 240;
    HRESULT hr = sdk::SendDeviceString(device, Format("cICS%d%d%03d", int(slot), *wire, int(value)));
    // Stored only once the device has accepted it, so that CodePrefill answers later reads with
    // the new part.
    if (SUCCEEDED(hr)) simulated::StoreCustomCompositionPart(slot, *wire, value);
    return hr;
}

HRESULT MountFilterBlock(IDevice* device, LONG code, LONG position, LONG controllerType) {
    if (!IsCassettePosition(position)) return ORVEKQM_ERROR_BADPOSITION;
    if (code < 0 || code > turret::kLargestCode) return ORVEKQM_ERROR_BADCODE;
    if (device == nullptr) return ORVEKQM_ERROR_NODEVICE;
    // "cJIS" carries no position, so the position has to be selected first; if that fails, no code
    // is sent.
    CComBSTR select(u"cJSA");
    HRESULT hr = device->SendLongData(nullptr, select, position);
    if (FAILED(hr)) return hr;
    simulated::SelectFilterBlockPosition(position);
    hr = sdk::SendDeviceString(device, Format("cJIS%03d", int(code)));
    if (FAILED(hr)) return hr;
    simulated::SetSelectedFilterBlockCode(code);
    if (controllerType == QM720WKR_Controller) hr = sdk::SendDeviceString(device, "cDEC0:10");
    return hr;
}

}  // namespace qm::filters
