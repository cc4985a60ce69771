/*
 * Gives COM clients access to the controller's presets: observation modes, user mode definitions,
 * interlocks, lamp presets, memorised and user values, and per-objective settings. A typical call
 * passes Begin, which checks the link and the controller type, then checks its arguments and
 * exchanges one command string with the device. Caches of earlier values supply the simulator's
 * answers, so they must keep the layout of a real reply. Linking a device comes first, because it
 * fills in the controller type, the lamp types and the autofocus flag that later calls depend on.
 * m_cacheMutex is not held during device calls.
 */
#include "SDK/accessories/Presets.h"

#include <cstdlib>

#include "SDK/accessories/AccessoryMemberInfo.h"
#include "SDK/accessories/DeviceCalls.h"
#include "SDK/accessories/DicProtocol.h"
#include "SDK/accessories/ParamMemberAccess.h"
#include "SDK/accessories/PresetCommands.h"
#include "SDK/accessories/PresetsProtocol.h"
#include "SDK/core/DebugTrace.h"
#include "SDK/core/QelParamEnumTables.h"
#include "SDK/core/SimulatorDevice.h"
#include "platform/base/CodePage.h"
#include "platform/base/Format.h"

using namespace qm::presets;
using qm::Format;
using qm::sdk::CachedLong;
using qm::sdk::ReadDeviceString;
using qm::sdk::SendDeviceString;
using qm::sdk::StoreLong;

namespace {

constexpr uint32_t kModeFlags = 0x158000;
const QelParamInfo kObservationModeInfo = {"ObservationMode", nullptr, 0.0, 1.0, nullptr, 0xCB, kModeFlags, nullptr};
const QelParamInfo kEpiDiaLampModeInfo = {"EpiDiaLampMode", nullptr, 0.0, 1.0, nullptr, 0xCD, kModeFlags, nullptr};
const QelParamInfo kInitialModeInfo = {"InitialMode", nullptr, 0.0, 1.0, nullptr, 0xCF, kModeFlags, nullptr};
const QelParamInfo kAfObservationModeInfo = {"AfObservationMode", nullptr, 0.0, 1.0, nullptr, 0x1A5, kModeFlags,
                                             nullptr};
const QelParamInfo kAfRecipeModeInfo = {"AfRecipeMode", nullptr, 0.0, 1.0, nullptr, 0x1A7, kModeFlags, nullptr};

// ValueAfterLastComma turns this into "0", so a preset read answered by the simulator starts from
// the value 0.
constexpr const char* kReadPrefill = "1:1,1,1,0";
// The number 6 is not a mode. The values also index m_strPreset and m_strLastValue, so those
// arrays need a slot 12 although there are only eleven modes.
constexpr long kObservationModes[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12};

// A mode written by the controller as one hexadecimal digit ("1"-"5",
// "7"-"9", "A"-"C"); -1 for any other.
LONG ModeOfDigit(char c) {
    // '6' is refused because no mode has that number. 'A' gives 10 and 'C' gives 12; '0' and
    // lower-case letters give -1, so a caller that accepts 0 has to test for it separately.
    if (c >= '1' && c <= '9' && c != '6') return c - '0';
    if (c >= 'A' && c <= 'C') return c - 'A' + 10;
    return -1;
}

// The digit at `position` of an accessory string; 0 for anything else.
LONG DigitAt(const std::string& text, std::size_t position) {
    // The length is tested first, so a short or empty accessory string yields 0, which the callers
    // treat as not fitted, and nothing is read past its end.
    return position < text.size() && text[position] >= '0' && text[position] <= '9' ? text[position] - '0' : 0;
}

// An XEPO controller's LED lamps are reported as halogen lamps; its settings tell.
LONG LampType(LONG digit, LONG ledSetting) {
    if (ledSetting == 1 && digit == 1) return LampTypeInternalLED;
    if (ledSetting == 1 && digit == 2) return LampTypeOutsideLED;
    return digit;
}

HRESULT ReadLong(IDevice* device, const char* command, LONG& value) {
    // The value goes in as well as out: callers load it with the cached number first, which serves
    // as the simulator's answer.
    CComBSTR text(command);
    return device->GetLongData(nullptr, text, &value);
}

// The %X format needs an unsigned argument. A cached -1 prints as FFFFFFFF, whose first digit F is
// no mode, so a simulated read of an unknown mode gives -1 again.
unsigned Hex(long value) { return static_cast<unsigned>(value); }

}  // namespace

CPresets::CPresets()
    : m_ObservationMode(Owner(), kObservationModeInfo, kEnumObservationModeItems),
      m_EpiDiaLampMode(Owner(), kEpiDiaLampModeInfo, kEnumEpiDiaLampModeItems),
      m_InitialMode(Owner(), kInitialModeInfo, kEnumInitialModeItems),
      m_AfObservationMode(Owner(), kAfObservationModeInfo, kEnumAfObservationModeItems),
      m_AfRecipeMode(Owner(), kAfRecipeModeInfo, kEnumAfRecipeModeItems) {
    // Ten zeros make a complete definition. ReadPresetModesEx wraps the entry as "7:", the ten
    // characters and six zeros, 18 in all; an empty entry would give only 8 characters and fail
    // its length test.
    m_strModeDefinition.fill("0000000000");
}

CPresets::~CPresets() = default;

HRESULT CPresets::InterfaceSupportsErrorInfo(REFIID riid) {
    return riid == IID_IPresets1 || riid == IID_IPresets ? S_OK : S_FALSE;
}

// Tells which groups of calls the linked controller takes. AfRecipe goes by m_bAfUnit and not by
// the type, because an autofocus unit can be fitted to a QM, X or QM720WKR controller as well as
// being the AF controller itself. A value outside the enumeration gives false.
bool CPresets::Offers(Gate gate) const {
    const LONG type = ControllerType();
    switch (gate) {
        case Gate::Modes: return type == QM_Controller || type == X_Controller;
        case Gate::Apply: return type == QM_Controller || type == X_Controller || type == QM720WKR_Controller;
        case Gate::PerObjective: return type == QM720WKR_Controller;
        case Gate::AfObservation: return type == AF_Controller;
        case Gate::AfRecipe: return m_bAfUnit != 0;
    }
    return false;
}

// The order fixes which error a caller sees: a missing link gives ORVEKQM_ERROR_NODEVICE before
// the controller type is looked at, and a type without the feature gives E_NOTIMPL. In the second
// case the device pointer is already set, so callers must go by the result and not by the pointer.
HRESULT CPresets::Begin(Gate gate, CComPtr<IDevice>& device) {
    device = Device();
    if (!device) return ORVEKQM_ERROR_NODEVICE;
    return Offers(gate) ? S_OK : E_NOTIMPL;
}

// --- _IDeviceLink --------------------------------------------------------------------

HRESULT CPresets::put__Device(IDevice* pDevice) {
    DebugTrace("### CPresets::put_Device : start\n");
    // Linking the same device again keeps the cached state and sends no new queries.
    if (IsLinkedTo(pDevice)) return S_OK;
    HRESULT hr = LinkDevice(pDevice);
    if (hr != S_OK) return ReportError(hr, "");
    // The order matters: UpdateObservationInfo branches on the controller type read here, and
    // UpdateRecipeEnumeration relies on the m_bAfUnit flag that UpdateObservationInfo sets.
    ReadControllerType();
    hr = static_cast<IPresets*>(this)->UpdateObservationInfo();
    // The result is not passed on. Without an autofocus unit this returns E_NOTIMPL, and that must
    // not make the link itself look failed.
    if (SUCCEEDED(hr)) UpdateRecipeEnumeration();
    DebugTrace("### CPresets::put_Device : end\n");
    return hr;
}

HRESULT CPresets::_OnStatusChanged(BSTR strStatus) {
    const std::string line = strStatus != nullptr ? qm::ToUtf8(strStatus) : std::string();
    if (qm::sdk::HasKeyword(line, "DEVICE VALUE: PRESETS OBSERVATIONMODE")) {
        const LONG mode = qm::sdk::NumberAtEnd(line, 2);
        // Storing only on a difference keeps one change to one event: ApplyPresets has already
        // cached and announced the mode it sent, so the controller's own report of that mode fires
        // nothing more.
        if (mode != CachedLong(m_ObservationMode)) StoreLong(m_ObservationMode, mode, true);
        if (ControllerType() == AF_Controller && mode != CachedLong(m_AfObservationMode))
            StoreLong(m_AfObservationMode, mode, true);
    } else if (qm::sdk::HasKeyword(line, "DEVICE VALUE: PRESETS RECIPEMODE")) {
        const LONG recipe = qm::sdk::NumberAtEnd(line, 1);
        if (recipe != CachedLong(m_AfRecipeMode)) StoreLong(m_AfRecipeMode, recipe, true);
    } else if (qm::sdk::HasKeyword(line, "DEVICE INFO: ISMOUNTED CHANGED")) {
        // A change of mounted units can alter the lamp types, the autofocus flag and the list of
        // modes, so all three are read again. Whatever that gives, the notification itself answers
        // S_OK.
        static_cast<IPresets*>(this)->UpdateObservationInfo();
    }
    return ReportError(S_OK, "");
}

// --- observation modes -----------------------------------------------------------------

LONG CPresets::ReadBlockCode(IDevice* device, int position) {
    if (device == nullptr) return -1;
    const LONG type = ControllerType();
    const char* prefill =
        type == QM_Controller || type == X_Controller ? "1:1003200030004000" : "1:1001200030004000";
    std::string reply;
    // A code never read is unknown, not the prefill's.
    if (FAILED(ReadDeviceString(device, Format("rJIR%d", position), prefill, reply))) return -1;
    return reply.size() > 5 ? static_cast<LONG>(std::strtol(reply.substr(3, 3).c_str(), nullptr, 10)) : -1;
}

HRESULT CPresets::UpdateObservationInfo() {
    DebugTrace("### CPresets::UpdateObservationInfo : start\n");
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    HRESULT hr = S_OK;
    // Cleared before anything is read, so that a removed unit or a failed read does not leave the
    // recipe calls open. An AF controller sets the flag again further down without needing the
    // accessory string.
    m_bAfUnit = 0;
    const LONG type = ControllerType();
    if (type == QM_Controller || type == X_Controller || type == QM720WKR_Controller) {
        std::string who;
        hr = ReadDeviceString(device, "rWHO", qm::simulator::Simulator().accessoryString, who);
        if (SUCCEEDED(hr)) {
            // Each unit has one digit at a fixed index: 1 for the epi lamp, 2 for the dia lamp, 3
            // for the cube and 5 for the autofocus unit, where only the digit 2 counts. A string
            // "011102" therefore means both lamps of type 1, a cube and an autofocus unit.
            const LONG cube = DigitAt(who, 3);
            {
                std::lock_guard lock(m_cacheMutex);
                m_lEpiLampType = LampType(DigitAt(who, 1), qm::simulator::Simulator().epiLamp);
                m_lDiaLampType = LampType(DigitAt(who, 2), qm::simulator::Simulator().diaLamp);
            }
            m_bAfUnit = DigitAt(who, 5) == 2 ? 1 : 0;
            // The default last values are built from the lamp types, so this has to follow their
            // update. ResetCachedPresets takes m_cacheMutex itself, which is why the block above
            // releases it first.
            if (type == QM720WKR_Controller)
                for (long position = 1; position <= 5; ++position) ResetCachedPresets(kAllModes, position);

            CComPtr<IQelEnumerationSet> set;
            // A new set is filled completely before the member receives it. If it cannot be
            // created, the member keeps its former list and the error goes back to the caller.
            hr = CoCreateInstance(CLSID_QelEnumerationSet, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                  IID_IQelEnumerationSet, reinterpret_cast<void**>(&set));
            if (SUCCEEDED(hr)) {
                auto add = [&](int value, const char* text) {
                    CComVariant v(value);
                    CComBSTR t(text);
                    set->Add(v, t);
                };
                add(-1, "Unknown");
                add(1, "Bright Field");
                const bool lamp = m_lEpiLampType != 0 || m_lDiaLampType != 0;
                // Dark field, DIC and fluorescence need both a lamp and a cube; with just one of
                // the two, the list goes straight from bright field to the user options.
                if (lamp && cube != 0) {
                    add(2, "Dark Field");
                    // Code 3 in position 3 adds DIC on a QM or X controller but fluorescence on a
                    // QM720WKR. Any other code except 0 adds fluorescence on all three, and that
                    // includes -1, so a position that could not be read is still listed.
                    const LONG c3 = ReadBlockCode(device, 3);
                    if (c3 == 3 && (type == QM_Controller || type == X_Controller)) add(3, "DIC");
                    if ((c3 == 3 && type == QM720WKR_Controller) || (c3 != 0 && c3 != 3)) add(4, "Fluorescence 1");
                    if (ReadBlockCode(device, 4) != 0) add(5, "Fluorescence 2");
                }
                // Either a lamp or a cube is enough here. The six options take the values 7 to 12,
                // which leaves 6 unused, as in kObservationModes.
                if (lamp || cube != 0) {
                    static const char* const kUserOptions[] = {"User Option 1", "User Option 2", "User Option 3",
                                                               "User Option 4", "User Option 5", "User Option 6"};
                    for (int i = 0; i < 6; ++i) add(7 + i, kUserOptions[i]);
                }
                m_ObservationMode.put_EnumerationSet(set);
            }
        }
    }
    if (type == AF_Controller) m_bAfUnit = 1;
    DebugTrace("### CPresets::UpdateObservationInfo : end\n");
    return ReportError(hr, "");
}

HRESULT CPresets::UpdateRecipeEnumeration() {
    if (m_bAfUnit == 0) return ReportError(E_NOTIMPL, "");
    CComPtr<IDevice> device = Device();
    if (!device) return ORVEKQM_ERROR_NODEVICE;
    CComPtr<IQelEnumerationSet> set;
    HRESULT hr = CoCreateInstance(CLSID_QelEnumerationSet, nullptr, CLSCTX_ALL, IID_IQelEnumerationSet,
                                  reinterpret_cast<void**>(&set));
    if (FAILED(hr)) return hr;
    HRESULT last = S_OK;
    for (int i = 0; i < 10; ++i) {
        std::string name;
        last = ReadDeviceString(device, Format("rRIR%d", i), nullptr, name);
        // A name that cannot be read does not end the loop: recipe 3 is then listed as "Recipe 3".
        // The list so has an entry for each value from 0 to 9.
        if (FAILED(last) || name.empty()) name = Format("Recipe %d", i);
        CComVariant value(i);
        CComBSTR text(name.c_str());
        set->Add(value, text);
    }
    m_AfRecipeMode.put_EnumerationSet(set);
    // The member has its new list before the current recipe is read and cached, without an event.
    // A failed or out-of-range read leaves -1 in scratch, and that is what the cache then holds.
    EnumAfRecipeMode scratch = static_cast<EnumAfRecipeMode>(-1);
    get__AfRecipeMode(&scratch);
    StoreLong(m_AfRecipeMode, scratch, false);
    return last;
}

HRESULT CPresets::ApplyPresets(EnumObservationMode ObservationMode) {
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Apply, device);
    if (FAILED(hr)) return ReportError(hr, "");
    if (!IsObservationMode(ObservationMode)) return ReportError(E_INVALIDARG, "");
    // The mode goes out as one hexadecimal digit, so mode 10 is "cMCCA". The cache changes and
    // ValueChanged fires only once the command has succeeded; a refused mode leaves clients with
    // the former one.
    hr = SendDeviceString(device, Format("cMCC%X", Hex(ObservationMode)));
    if (SUCCEEDED(hr)) StoreLong(m_ObservationMode, ObservationMode, true);
    return ReportError(hr, "");
}

// The mode properties share one pattern. The plain getter hands out the member object and the
// plain setter passes the value to the member's put_Value, while the forms with a double
// underscore, such as get__ObservationMode, exchange commands with the controller.
HRESULT CPresets::get_ObservationMode(VARIANT* pVal) { return qm::sdk::MemberAsVariant(m_ObservationMode, pVal); }
HRESULT CPresets::put_ObservationMode(VARIANT newVal) { return m_ObservationMode.put_Value(newVal); }

// Does not start with Begin, because two groups of controllers answer to different commands: the
// AF controller to "rOBR", and those that pass Gate::Apply to "rMCD". The mode goes to the caller
// only; the cache is left alone and no event fires. A reply that names no mode gives -1 with the
// result of the read.
HRESULT CPresets::get__ObservationMode(EnumObservationMode* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    *pVal = static_cast<EnumObservationMode>(-1);
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    const LONG type = ControllerType();
    const LONG cached = CachedLong(m_ObservationMode);
    std::string reply;
    HRESULT hr = S_OK;
    LONG mode = -1;
    if (type == AF_Controller) {
        // The inverse of kAfModes: a cached mode 7 is offered as "3", and kAfModes[2] turns that
        // back into 7. A mode the table does not contain is offered as "1", bright field.
        const char* prefill = cached == 2 ? "2" : cached == 7 ? "3" : cached == 8 ? "4" : "1";
        hr = ReadDeviceString(device, "rOBR", prefill, reply);
        static const LONG kAfModes[] = {1, 2, 7, 8};
        // The test on the digit also bounds the table index: '4' becomes 3, the last entry, and
        // any other reply leaves the mode at -1.
        if (SUCCEEDED(hr) && !reply.empty() && reply[0] >= '1' && reply[0] <= '4') mode = kAfModes[reply[0] - '1'];
    } else if (Offers(Gate::Apply)) {
        // A cached mode 11 is offered as "B", which ModeOfDigit reads back as 11. Only the first
        // character of the reply is used.
        hr = ReadDeviceString(device, "rMCD", Format("%X", Hex(cached)).c_str(), reply);
        if (SUCCEEDED(hr) && !reply.empty()) mode = ModeOfDigit(reply[0]);
    } else {
        return ReportError(E_NOTIMPL, "");
    }
    *pVal = static_cast<EnumObservationMode>(mode);
    return ReportError(hr, "");
}

HRESULT CPresets::put__ObservationMode(EnumObservationMode newVal) {
    // Setting the property is the same as applying the mode, so the checks, the cache update and
    // the event stay in one place.
    return static_cast<IPresets*>(this)->ApplyPresets(newVal);
}

HRESULT CPresets::get_InitialMode(VARIANT* pVal) { return qm::sdk::MemberAsVariant(m_InitialMode, pVal); }
HRESULT CPresets::put_InitialMode(VARIANT newVal) { return m_InitialMode.put_Value(newVal); }

// The simulator's answer is the stored mode as the controller writes it, in
// hexadecimal: in decimal modes 10 to 12 would read back as 1.
HRESULT CPresets::get__InitialMode(EnumObservationMode* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    *pVal = static_cast<EnumObservationMode>(-1);
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Apply, device);
    if (FAILED(hr)) return ReportError(hr, "");
    std::string reply;
    hr = ReadDeviceString(device, "rCSF", Format("%X", Hex(CachedLong(m_InitialMode))).c_str(), reply);
    if (SUCCEEDED(hr) && !reply.empty()) {
        // ModeOfDigit answers -1 for '0', but 0 is a valid initial mode that put__InitialMode can
        // send, so it needs a branch of its own. Any other unknown digit leaves -1 in pVal.
        if (reply[0] == '0') *pVal = static_cast<EnumObservationMode>(0);
        else if (ModeOfDigit(reply[0]) > 0) *pVal = static_cast<EnumObservationMode>(ModeOfDigit(reply[0]));
    }
    return ReportError(hr, "");
}

HRESULT CPresets::put__InitialMode(EnumObservationMode newVal) {
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Apply, device);
    if (FAILED(hr)) return ReportError(hr, "");
    std::string command;
    // Mode 0 is not an observation mode, so it is handled before that check and has its own
    // command with a 16-character string, which differs for a QM720WKR. The other modes need only
    // their digit: mode 12 is sent as "cCSEC".
    if (newVal == 0)
        command = ControllerType() == QM720WKR_Controller ? "cCSE0:AAAA1A0000000000" : "cCSE0:0000000000000000";
    else if (IsObservationMode(newVal))
        command = Format("cCSE%X", Hex(newVal));
    else
        return ReportError(E_INVALIDARG, "");
    hr = SendDeviceString(device, command);
    // Cached without an event, unlike the current observation mode in ApplyPresets; the value
    // serves get__InitialMode as the simulator's next answer.
    if (SUCCEEDED(hr)) StoreLong(m_InitialMode, newVal, false);
    return ReportError(hr, "");
}

HRESULT CPresets::get_EpiDiaLampMode(VARIANT* pVal) { return qm::sdk::MemberAsVariant(m_EpiDiaLampMode, pVal); }
HRESULT CPresets::put_EpiDiaLampMode(VARIANT newVal) { return m_EpiDiaLampMode.put_Value(newVal); }

HRESULT CPresets::get__EpiDiaLampMode(EnumEpiDiaLampMode* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    *pVal = static_cast<EnumEpiDiaLampMode>(-1);
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Modes, device);
    if (FAILED(hr)) return ReportError(hr, "");
    LONG value = CachedLong(m_EpiDiaLampMode);
    hr = ReadLong(device, "rLMB", value);
    if (SUCCEEDED(hr)) {
        *pVal = static_cast<EnumEpiDiaLampMode>(value >= 0 && value <= 3 ? value : -1);
        // A read updates the cache silently, while put__EpiDiaLampMode fires ValueChanged. A
        // number outside 0 to 3 is both returned and cached as -1.
        StoreLong(m_EpiDiaLampMode, *pVal, false);
    }
    return ReportError(hr, "");
}

HRESULT CPresets::put__EpiDiaLampMode(EnumEpiDiaLampMode newVal) {
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Modes, device);
    if (FAILED(hr)) return ReportError(hr, "");
    CComBSTR command("cLMA");
    hr = device->SendLongData(nullptr, command, newVal);
    if (SUCCEEDED(hr)) StoreLong(m_EpiDiaLampMode, newVal, true);
    return ReportError(hr, "");
}

HRESULT CPresets::get_AfObservationMode(VARIANT* pVal) {
    return qm::sdk::MemberAsVariant(m_AfObservationMode, pVal);
}
HRESULT CPresets::put_AfObservationMode(VARIANT newVal) { return m_AfObservationMode.put_Value(newVal); }

// The autofocus unit's observation mode and recipe: a number read with the
// cached value as the simulator's answer, or sent as one hexadecimal digit.
HRESULT CPresets::ReadNumberedMode(Gate gate, CQelParamMember& member, const char* command, LONG lowest,
                                   LONG highest, LONG& result) {
    // Set before the gate check, because the property getters copy this result whatever the call
    // returns; a failed call thus reaches the client as -1.
    result = -1;
    CComPtr<IDevice> device;
    HRESULT hr = Begin(gate, device);
    if (FAILED(hr)) return ReportError(hr, "");
    LONG value = CachedLong(member);
    hr = ReadLong(device, command, value);
    // An answer outside the limits is not an error: with limits 1 and 4, a reply of 5 leaves
    // result at -1 while the read's success code is returned.
    if (SUCCEEDED(hr) && value >= lowest && value <= highest) result = value;
    return ReportError(hr, "");
}

HRESULT CPresets::SendNumberedMode(Gate gate, CQelParamMember& member, const char* command, LONG lowest,
                                   LONG highest, LONG value) {
    CComPtr<IDevice> device;
    HRESULT hr = Begin(gate, device);
    if (FAILED(hr)) return ReportError(hr, "");
    // The gate has been checked first, so an unsuitable controller answers E_NOTIMPL even for a
    // bad value. The limits passed in by the callers end at 4 and 9, so %X prints one digit:
    // recipe 7 goes out as "cRPS7".
    if (value < lowest || value > highest) return ReportError(E_INVALIDARG, "");
    hr = SendDeviceString(device, Format("%s%X", command, Hex(value)));
    if (SUCCEEDED(hr)) StoreLong(member, value, true);
    return ReportError(hr, "");
}

HRESULT CPresets::get__AfObservationMode(EnumAfObservationMode* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    LONG mode = -1;
    HRESULT hr = ReadNumberedMode(Gate::AfObservation, m_AfObservationMode, "rOBR", 1, 4, mode);
    *pVal = static_cast<EnumAfObservationMode>(mode);
    return hr;
}

HRESULT CPresets::put__AfObservationMode(EnumAfObservationMode newVal) {
    return SendNumberedMode(Gate::AfObservation, m_AfObservationMode, "cOBS", 1, 4, newVal);
}

HRESULT CPresets::get_AfRecipeMode(VARIANT* pVal) { return qm::sdk::MemberAsVariant(m_AfRecipeMode, pVal); }
HRESULT CPresets::put_AfRecipeMode(VARIANT newVal) { return m_AfRecipeMode.put_Value(newVal); }

HRESULT CPresets::get__AfRecipeMode(EnumAfRecipeMode* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    LONG recipe = -1;
    HRESULT hr = ReadNumberedMode(Gate::AfRecipe, m_AfRecipeMode, "rRPR", 0, 9, recipe);
    *pVal = static_cast<EnumAfRecipeMode>(recipe);
    return hr;
}

HRESULT CPresets::put__AfRecipeMode(EnumAfRecipeMode newVal) {
    return SendNumberedMode(Gate::AfRecipe, m_AfRecipeMode, "cRPS", 0, 9, newVal);
}

// --- user modes' definitions --------------------------------------------------------------

HRESULT CPresets::SetPresetModesEx(EnumObservationMode ObservationMode,
                                   EnumOptionalObservationMode OptionalObservationMode, EnumStatus Interlock,
                                   LONG ObjectivePosition) {
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Modes, device);
    if (FAILED(hr)) return ReportError(hr, "");
    // This check has to precede the use of the mode as an index into m_strModeDefinition.
    if (!IsUserMode(ObservationMode)) return ReportError(E_INVALIDARG, "");
    auto command =
        ModeDefinitionCommand(ObservationMode, OptionalObservationMode, Interlock == StatusTrue, ObjectivePosition);
    // No command means that the requested combination could not be expressed, so nothing is sent
    // and the cached definition remains.
    if (!command) return ReportError(E_INVALIDARG, "");
    hr = SendDeviceString(device, *command);
    if (SUCCEEDED(hr)) {
        std::lock_guard lock(m_cacheMutex);
        // Skips the first six characters of the command and keeps the ten of the definition, the
        // same part that ReadPresetModesEx takes from index 2 of a reply. Both must cut out the
        // same ten, since they share this cache.
        m_strModeDefinition[ObservationMode] = command->substr(6, 10);
    }
    return ReportError(hr, "");
}

HRESULT CPresets::SetPresetModes(EnumObservationMode ObservationMode,
                                 EnumOptionalObservationMode OptionalObservationMode, EnumStatus Interlock) {
    return static_cast<IPresets*>(this)->SetPresetModesEx(ObservationMode, OptionalObservationMode, Interlock, 0);
}

HRESULT CPresets::ReadPresetModesEx(EnumObservationMode ObservationMode,
                                    EnumOptionalObservationMode* pOptionalObservationMode, EnumStatus* pInterlock,
                                    LONG* pObjectivePosition) {
    if (pOptionalObservationMode == nullptr || pInterlock == nullptr || pObjectivePosition == nullptr)
        return ReportError(E_POINTER, "");
    *pOptionalObservationMode = static_cast<EnumOptionalObservationMode>(-1);
    *pInterlock = StatusFalse;
    *pObjectivePosition = 0;
    // From here on the outputs hold an unknown mode, no interlock and position 0, and every early
    // return or short reply below leaves them so.
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Modes, device);
    if (FAILED(hr)) return ReportError(hr, "");
    if (!IsUserMode(ObservationMode)) return ReportError(E_INVALIDARG, "");
    std::string definition;
    {
        // The definition is copied out so that the lock is not held while the controller is being
        // read.
        std::lock_guard lock(m_cacheMutex);
        definition = m_strModeDefinition[ObservationMode];
    }
    std::string reply;
    // For mode 8 the prefill is "8:", the ten cached characters and six zeros. These 18 characters
    // pass the length test below, and the ten taken from index 2 are the cached ones again.
    hr = ReadDeviceString(device, Format("rMCR%X", Hex(ObservationMode)),
                          Format("%X:%s000000", Hex(ObservationMode), definition.c_str()).c_str(), reply);
    if (FAILED(hr)) return ReportError(hr, "");
    // Ten characters from index 2 need a reply of at least 12. A shorter one is not reported as an
    // error: the call returns S_OK with the default outputs.
    if (reply.size() > 11) {
        const std::string ten = reply.substr(2, 10);
        {
            std::lock_guard lock(m_cacheMutex);
            m_strModeDefinition[ObservationMode] = ten;
        }
        ModeDefinition read = DecodeModeDefinition(ten);
        // DIC and fluorescence share one encoding, so the definition alone cannot tell them apart;
        // whether block position 3 holds code 3 decides it. The extra device read is made only for
        // such a definition.
        if (read.dicOrFluorescence) read.optionalMode = SharedDefinitionMode(read.optionalMode, ReadBlockCode(device, 3) == 3);
        *pOptionalObservationMode = static_cast<EnumOptionalObservationMode>(read.optionalMode);
        *pInterlock = static_cast<EnumStatus>(read.interlock);
        *pObjectivePosition = read.position;
    }
    return ReportError(S_OK, "");
}

HRESULT CPresets::ReadPresetModes(EnumObservationMode ObservationMode,
                                  EnumOptionalObservationMode* pOptionalObservationMode, EnumStatus* pInterlock) {
    // ReadPresetModesEx refuses a null position pointer, so a local variable takes the position
    // this caller did not ask for.
    LONG position = 0;
    return static_cast<IPresets*>(this)->ReadPresetModesEx(ObservationMode, pOptionalObservationMode, pInterlock,
                                                            &position);
}

// --- interlocks and lamp presets -------------------------------------------------------------

HRESULT CPresets::ReadInterlockMode(EnumAccessory Accessory, EnumInterlockMode* pValue) {
    if (pValue == nullptr) return ReportError(E_POINTER, "");
    *pValue = static_cast<EnumInterlockMode>(-1);
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Modes, device);
    if (FAILED(hr)) return ReportError(hr, "");
    auto unit = PresetUnit(Accessory, UnitColumn::Interlock);
    if (!unit) return ReportError(ORVEKQM_ERROR_NOACCESSORY, "");
    LONG cached = 0;
    {
        std::lock_guard lock(m_cacheMutex);
        cached = m_lInterlock[*unit];
    }
    std::string reply;
    // The unit is one hexadecimal digit followed by a colon, so the value starts at index 2: "A:1"
    // gives 1. A reply of two characters or fewer leaves the output at -1.
    hr = ReadDeviceString(device, Format("rCSH%X", Hex(*unit)), Format("%X:%d", Hex(*unit), cached).c_str(), reply);
    if (SUCCEEDED(hr) && reply.size() > 2) {
        const long v = qm::sdk::NumberAt(reply, 2);
        // The Z drive reports 2 for a disabled interlock where the other units report 0. A 0
        // therefore counts as enabled for the Z drive and as disabled for the rest.
        const bool enabled = Accessory == AccessoryZDrive ? v != 2 : v != 0;
        *pValue = enabled ? InterlockEnabled : InterlockDisabled;
    }
    return ReportError(hr, "");
}

HRESULT CPresets::SetInterlockMode(EnumAccessory Accessory, EnumInterlockMode lMode) {
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Modes, device);
    if (FAILED(hr)) return ReportError(hr, "");
    const bool enabled = lMode == InterlockEnabled;
    // The counterpart of the rule in ReadInterlockMode: disabling sends 2 to the Z drive and 0 to
    // any other unit. Every lMode other than InterlockEnabled is taken as disabled.
    const LONG v = Accessory == AccessoryZDrive ? (enabled ? 1 : 2) : (enabled ? 1 : 0);
    auto unit = PresetUnit(Accessory, UnitColumn::Interlock);
    if (!unit) return ReportError(ORVEKQM_ERROR_NOACCESSORY, "");
    {
        std::lock_guard lock(m_cacheMutex);
        m_lInterlock[*unit] = v;
    }
    hr = SendDeviceString(device, Format("cCSG%X:%d", Hex(*unit), v));
    // A lamp's voltage unit and its switch unit share the interlock.
    if (SUCCEEDED(hr) && (*unit == 3 || *unit == 5))
        hr = SendDeviceString(device, Format("cCSG%X:%d", Hex(*unit - 1), v));
    return ReportError(hr, "");
}

HRESULT CPresets::ReadLampPresets(EnumObservationMode ObservationMode, EnumLampPresets* pLampPreset) {
    if (pLampPreset == nullptr) return ReportError(E_POINTER, "");
    *pLampPreset = static_cast<EnumLampPresets>(-1);
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Modes, device);
    if (FAILED(hr)) return ReportError(hr, "");
    if (!IsObservationMode(ObservationMode)) return ReportError(E_INVALIDARG, "");
    LampStates states{0, 0};
    {
        std::lock_guard lock(m_cacheMutex);
        // The cached preset is split into the two lamp states that serve as simulated answers; a
        // preset that has no such states counts as 0 for both.
        states = LampStatesOf(m_lLampPresets[ObservationMode]).value_or(LampStates{0, 0});
    }
    // Unit 2 holds the reflected lamp and unit 4 the transmitted one. The pairs carry pointers, so
    // each pass writes its reply straight into states. With a cached state of 1 the first prefill
    // is "2:1,0,0,1", of which just the last field is used; a reply without a value there leaves
    // the cached state in place.
    for (auto [unit, state] : {std::pair{2, &states.reflected}, std::pair{4, &states.transmitted}}) {
        std::string reply;
        hr = ReadDeviceString(device, PresetRead(unit, ObservationMode, 0, kMemorisedRead),
                              Format("%d:1,0,0,%d", unit, *state).c_str(), reply);
        if (FAILED(hr)) return ReportError(ORVEKQM_ERROR_BADRESPONSE, "");
        if (auto value = ValueAfterLastComma(reply)) *state = static_cast<int>(qm::sdk::NumberAt(*value, 0));
    }
    // Only the two states together name a preset. A pair that matches none is reported as a bad
    // response, and the cache keeps its former entry.
    auto preset = LampPresetOf(states.reflected, states.transmitted);
    if (!preset) return ReportError(ORVEKQM_ERROR_BADRESPONSE, "");
    *pLampPreset = static_cast<EnumLampPresets>(*preset);
    {
        std::lock_guard lock(m_cacheMutex);
        m_lLampPresets[ObservationMode] = *preset;
    }
    return ReportError(S_OK, "");
}

// Both lamps are sent whatever the first answer; a refusal is reported and
// leaves the cached preset as it was.
HRESULT CPresets::SetLampPresets(EnumObservationMode ObservationMode, EnumLampPresets LampPreset) {
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Modes, device);
    if (FAILED(hr)) return ReportError(hr, "");
    auto states = LampStatesOf(LampPreset);
    if (!IsObservationMode(ObservationMode) || !states) return ReportError(E_INVALIDARG, "");
    // For mode 2 and a reflected state of 1 this sends "cMPS2:2,1,2,1": unit 2, mode 2, position
    // 1, operation 2 and the state.
    const HRESULT reflected =
        SendDeviceString(device, PresetSendValue(2, ObservationMode, 1, kMemorisedSet, Format("%d", states->reflected)));
    const HRESULT transmitted = SendDeviceString(
        device, PresetSendValue(4, ObservationMode, 1, kMemorisedSet, Format("%d", states->transmitted)));
    // When both lamps refuse, the caller gets the reflected lamp's error; the cache changes only
    // if both accepted.
    hr = FAILED(reflected) ? reflected : transmitted;
    if (SUCCEEDED(hr)) {
        std::lock_guard lock(m_cacheMutex);
        m_lLampPresets[ObservationMode] = LampPreset;
    }
    return ReportError(hr, "");
}

// --- memorised and user values -------------------------------------------------------------------

HRESULT CPresets::DicShiftToDevice(IDevice* device, double shift, LONG& steps) {
    LONG reference = 0;
    HRESULT hr = ReadDicReference(device, kDefaultDicReference, reference);
    steps = qm::dic::PhaseToSteps(shift, reference);
    return hr;
}

HRESULT CPresets::DicShiftFromDevice(IDevice* device, LONG steps, double& shift) {
    shift = 0.0;
    // Steps below the floor mean a shift of 0 with S_OK, and the reference is not read at all.
    if (steps < qm::dic::kShiftFloor) return S_OK;
    LONG reference = 0;
    HRESULT hr = ReadDicReference(device, kDefaultDicReference, reference);
    // A shift is only reckoned from a reference the controller reported.
    if (SUCCEEDED(hr)) shift = qm::dic::StepsToPhase(steps, reference);
    return hr;
}

// Sends the operations that carry no value, adjust and initialize. A memorised adjust for unit A
// in mode 0 at position 0 is "cMPSA:0,0,1". The caller must pass an operation that belongs to the
// same group as the user flag, since the flag selects only the unit column.
HRESULT CPresets::PresetOperation(EnumAccessory accessory, EnumObservationMode mode, LONG position, bool user,
                                  int operation) {
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Modes, device);
    if (FAILED(hr)) return ReportError(hr, "");
    auto unit = PresetUnit(accessory, user ? UnitColumn::User : UnitColumn::Memorised);
    if (!unit) return ReportError(ORVEKQM_ERROR_NOACCESSORY, "");
    // Mode 0 is not an observation mode but is let through, because the members without the suffix
    // Ex depend on it.
    if (mode != 0 && !IsObservationMode(mode)) return ReportError(E_INVALIDARG, "");
    return ReportError(SendDeviceString(device, PresetSend(*unit, mode, position, operation)), "");
}

// Converts the value to the text its accessory expects and sends it with operation 2 for a
// memorised or 5 for a user preset. Nothing is cached, as ReadPresetValue works with a fixed
// prefill.
HRESULT CPresets::SetPresetValue(EnumAccessory accessory, EnumObservationMode mode, LONG position, double value,
                                 bool user) {
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Modes, device);
    if (FAILED(hr)) return ReportError(hr, "");
    if (mode != 0 && !IsObservationMode(mode)) return ReportError(E_INVALIDARG, "");
    auto unit = PresetUnit(accessory, user ? UnitColumn::User : UnitColumn::Memorised);
    if (!unit) return ReportError(ORVEKQM_ERROR_NOACCESSORY, "");
    LONG epiType = 0, diaType = 0;
    {
        // The lamp types are copied, so the lock is free again before the reference read and the
        // send below.
        std::lock_guard lock(m_cacheMutex);
        epiType = m_lEpiLampType;
        diaType = m_lDiaLampType;
    }
    std::string text;
    switch (accessory) {
        case AccessoryEpiLamp: case AccessoryEpiLampVoltage: text = LampValueText(value, epiType); break;
        case AccessoryDiaLamp: case AccessoryDiaLampVoltage: text = LampValueText(value, diaType); break;
        case AccessoryEpiApertureStop: text = ApertureValueText(value); break;
        case AccessoryZDrive: text = FocusValueText(value); break;
        case AccessoryNDFilter: text = NdFilterValueText(value); break;
        default: {
            // The DIC shift: the memorised one in device steps around the
            // reference, never sent when the reference cannot be read.
            LONG steps = 0;
            // A user shift converts from waves without a reference, while a memorised one depends
            // on the controller's reference. ReadPresetValue makes the same split in the other
            // direction, so the two have to change together.
            if (user) {
                steps = qm::dic::WavesToSteps(value);
            } else {
                hr = DicShiftToDevice(device, value, steps);
                if (FAILED(hr)) return ReportError(hr, "");
            }
            text = StepsValueText(steps);
        }
    }
    hr = SendDeviceString(device, PresetSendValue(*unit, mode, position, user ? kUserSet : kMemorisedSet, text));
    return ReportError(hr, "");
}

HRESULT CPresets::ReadPresetValue(EnumAccessory accessory, EnumObservationMode mode, LONG position, double* pValue,
                                  bool user) {
    if (pValue == nullptr) return ReportError(E_POINTER, "");
    *pValue = 0.0;
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Modes, device);
    if (FAILED(hr)) return ReportError(hr, "");
    auto unit = PresetUnit(accessory, user ? UnitColumn::User : UnitColumn::Memorised);
    if (!unit) return ReportError(ORVEKQM_ERROR_NOACCESSORY, "");
    if (mode != 0 && !IsObservationMode(mode)) return ReportError(E_INVALIDARG, "");
    std::string reply;
    hr = ReadDeviceString(device, PresetRead(*unit, mode, position, user ? kUserRead : kMemorisedRead), kReadPrefill,
                          reply);
    // A memorised value that cannot be read is replaced by the default from ReadDefaultPresets,
    // whose result then becomes the result of this call. A user value has no such default and
    // gives a bad response.
    if (FAILED(hr)) {
        if (user) return ReportError(ORVEKQM_ERROR_BADRESPONSE, "");
        return static_cast<IPresets*>(this)->ReadDefaultPresets(accessory, position, pValue);
    }
    auto value = ValueAfterLastComma(reply);
    // A reply that carries no value is not a failure: the output stays 0 and the call succeeds.
    if (!value) return ReportError(S_OK, "");
    // Only the memorised shift is counted from the reference. If that reference cannot be read,
    // the output is 0 and the error is returned with it.
    if (*unit == kDicUnit && !user) {
        double shift = 0.0;
        hr = DicShiftFromDevice(device, static_cast<LONG>(qm::sdk::NumberAt(*value, 0)), shift);
        *pValue = shift;
        return ReportError(hr, "");
    }
    *pValue = std::strtod(value->c_str(), nullptr);
    // The controller holds a user shift in steps, so the number is divided back into waves, the
    // counterpart of WavesToSteps in SetPresetValue.
    if (*unit == kDicUnit) *pValue /= qm::dic::kStepsPerWave;
    return ReportError(S_OK, "");
}

// This member and the public ones that follow differ only in the user flag and the operation
// number they pass to ReadPresetValue, PresetOperation and SetPresetValue.
HRESULT CPresets::ReadMemorizedPresets(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                       LONG ObjectivePosition, double* pCalculatedValue) {
    return ReadPresetValue(Accessory, ObservationMode, ObjectivePosition, pCalculatedValue, false);
}
HRESULT CPresets::ReadUserPresets(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                  LONG ObjectivePosition, double* pCalculatedValue) {
    return ReadPresetValue(Accessory, ObservationMode, ObjectivePosition, pCalculatedValue, true);
}

HRESULT CPresets::AdjustMemorizedPresetsEx(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                           LONG ObjectivePosition) {
    return PresetOperation(Accessory, ObservationMode, ObjectivePosition, false, kMemorisedAdjust);
}
HRESULT CPresets::InitializeMemorizedPresetsEx(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                               LONG ObjectivePosition) {
    return PresetOperation(Accessory, ObservationMode, ObjectivePosition, false, kMemorisedInitialize);
}
HRESULT CPresets::SetMemorizedPresetsEx(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                        LONG ObjectivePosition, double dValue) {
    return SetPresetValue(Accessory, ObservationMode, ObjectivePosition, dValue, false);
}
HRESULT CPresets::AdjustUserPresetsEx(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                      LONG ObjectivePosition) {
    return PresetOperation(Accessory, ObservationMode, ObjectivePosition, true, kUserAdjust);
}
HRESULT CPresets::InitializeUserPresetsEx(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                          LONG ObjectivePosition) {
    return PresetOperation(Accessory, ObservationMode, ObjectivePosition, true, kUserInitialize);
}
HRESULT CPresets::SetUserPresetsEx(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                   LONG ObjectivePosition, double dValue) {
    return SetPresetValue(Accessory, ObservationMode, ObjectivePosition, dValue, true);
}

// The members without the suffix Ex address mode 0 at objective 0.
namespace {
constexpr EnumObservationMode kNoMode = static_cast<EnumObservationMode>(0);
}
HRESULT CPresets::AdjustMemorizedPresets(EnumAccessory Accessory) {
    // Going through the Ex member gives the short form the same gate, unit check and error codes.
    return static_cast<IPresets*>(this)->AdjustMemorizedPresetsEx(Accessory, kNoMode, 0);
}
HRESULT CPresets::InitializeMemorizedPresets(EnumAccessory Accessory) {
    return static_cast<IPresets*>(this)->InitializeMemorizedPresetsEx(Accessory, kNoMode, 0);
}
HRESULT CPresets::SetMemorizedPresets(EnumAccessory Accessory, double dValue) {
    return static_cast<IPresets*>(this)->SetMemorizedPresetsEx(Accessory, kNoMode, 0, dValue);
}
HRESULT CPresets::AdjustUserPresets(EnumAccessory Accessory) {
    return static_cast<IPresets*>(this)->AdjustUserPresetsEx(Accessory, kNoMode, 0);
}
HRESULT CPresets::InitializeUserPresets(EnumAccessory Accessory) {
    return static_cast<IPresets*>(this)->InitializeUserPresetsEx(Accessory, kNoMode, 0);
}
HRESULT CPresets::SetUserPresets(EnumAccessory Accessory, double dValue) {
    return static_cast<IPresets*>(this)->SetUserPresetsEx(Accessory, kNoMode, 0, dValue);
}

// Supplies values without asking the preset table, for direct calls and for ReadPresetValue when a
// memorised value cannot be read. No observation mode is involved, and the objective position
// matters for the aperture stop alone.
HRESULT CPresets::ReadDefaultPresets(EnumAccessory Accessory, LONG ObjectivePosition, double* pValue) {
    if (pValue == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::Modes, device);
    if (FAILED(hr)) return ReportError(hr, "");
    *pValue = 0.0;
    LONG epiType = 0, diaType = 0;
    {
        std::lock_guard lock(m_cacheMutex);
        epiType = m_lEpiLampType;
        diaType = m_lDiaLampType;
    }
    switch (Accessory) {
        // Lamp types below 5 give 9.0 and the others 75.0. The types come from the accessory
        // string, so they mean something only after UpdateObservationInfo has run.
        case AccessoryEpiLampVoltage: *pValue = epiType < 5 ? 9.0 : 75.0; break;
        case AccessoryDiaLampVoltage: *pValue = diaType < 5 ? 9.0 : 75.0; break;
        case AccessoryEpiApertureStop: {
            CComPtr<IOrvekQmDevice> qmDevice;
            hr = device->QueryInterface(IID_IOrvekQmDevice, reinterpret_cast<void**>(&qmDevice));
            double millimetres = 0.0;
            // The result is cut, not rounded, to tenths: 2.37 becomes 23.7, then 23.8 with the
            // added 0.1, is cut to 23 and returned as 2.3. The 0.1 keeps a product that lands just
            // under a whole number, such as 22.9999, from dropping to 22.
            if (SUCCEEDED(hr)) hr = qmDevice->_CalcNaCrossMag(ObjectivePosition, &millimetres);
            if (FAILED(hr)) return ReportError(hr, "");
            *pValue = static_cast<double>(static_cast<LONG>(millimetres * 10 + 0.1)) / 10;
            break;
        }
        case AccessoryDICPrismShift: *pValue = 0.0; break;
        case AccessoryNDFilter: *pValue = 50.0; break;
        // Accessories without a default, such as the Z drive, end here, also when ReadPresetValue
        // falls back to this method.
        default: return ReportError(ORVEKQM_ERROR_NOACCESSORY, "");
    }
    return ReportError(S_OK, "");
}

// --- per-objective presets --------------------------------------------------------------------------

void CPresets::ResetCachedPresets(long mode, long position) {
    std::lock_guard lock(m_cacheMutex);
    const std::string last = DefaultLastValue(m_lEpiLampType, m_lDiaLampType);
    // The position is used directly as an index, so callers must pass a valid one:
    // UpdateObservationInfo uses 1 to 5 and SetPresetsToDefault checks it beforehand. kAllModes
    // resets all eleven modes at that position, a single mode just its own entry.
    for (long m : kObservationModes) {
        if (mode != kAllModes && mode != m) continue;
        m_strPreset[m][position] = DefaultPresetString(m);
        m_strLastValue[m][position] = last;
    }
}

// With kAllModes a single changed entry is enough for 0. The answer is a number because IsDefault
// prints it as the last digit of its simulated reply.
LONG CPresets::IsCachedDefault(long mode, long position) {
    std::lock_guard lock(m_cacheMutex);
    for (long m : kObservationModes)
        if ((mode == kAllModes || mode == m) && !PresetStringIsDefault(m, m_strPreset[m][position])) return 0;
    return 1;
}

std::string CPresets::CachedPreset(long mode, long position) {
    std::lock_guard lock(m_cacheMutex);
    // The copy is made while the lock is held, so the caller can format it afterwards without
    // locking.
    return m_strPreset[mode][position];
}

std::string CPresets::CachedLastValue(long mode, long position) {
    std::lock_guard lock(m_cacheMutex);
    return m_strLastValue[mode][position];
}

HRESULT CPresets::SetPresetsToDefault(EnumObservationMode ObservationMode, LONG ObjectivePosition) {
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::PerObjective, device);
    if (FAILED(hr)) return ReportError(hr, "");
    // kAllModes is accepted here and in IsDefault, whereas the members that read or write one
    // entry insist on a single mode.
    if ((!IsObservationMode(ObservationMode) && ObservationMode != kAllModes) || !IsObjectivePosition(ObjectivePosition))
        return ReportError(E_INVALIDARG, "");
    hr = SendDeviceString(device, Format("cMCT%X%d", Hex(ObservationMode), ObjectivePosition));
    // The cache follows the device: it goes back to the defaults only after the command, for
    // example "cMCTA3" for mode 10 at position 3, has succeeded.
    if (SUCCEEDED(hr)) ResetCachedPresets(ObservationMode, ObjectivePosition);
    return ReportError(hr, "");
}

HRESULT CPresets::IsDefault(EnumObservationMode ObservationMode, LONG ObjectivePosition, LONG* pbIsDefault) {
    if (pbIsDefault == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::PerObjective, device);
    if (FAILED(hr)) return ReportError(hr, "");
    if ((!IsObservationMode(ObservationMode) && ObservationMode != kAllModes) || !IsObjectivePosition(ObjectivePosition))
        return ReportError(E_INVALIDARG, "");
    // For mode 2 at position 3 the prefill is "231" when the cached entry is the default and "230"
    // when it is not.
    const std::string prefill = Format("%X%d%d", Hex(ObservationMode), ObjectivePosition,
                                       IsCachedDefault(ObservationMode, ObjectivePosition));
    std::string reply;
    hr = ReadDeviceString(device, Format("rMCU%X%d", Hex(ObservationMode), ObjectivePosition), prefill.c_str(), reply);
    // Only the last character counts, and anything but '0' there means default; an empty reply
    // gives 0. A failed read leaves the caller's variable as it was.
    if (SUCCEEDED(hr)) *pbIsDefault = !reply.empty() && reply.back() != '0' ? 1 : 0;
    return ReportError(hr, "");
}

HRESULT CPresets::SetLastValue(EnumObservationMode ObservationMode, LONG ObjectivePosition, double dEPI, double dDIA,
                               double dEpiApertureStop) {
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::PerObjective, device);
    if (FAILED(hr)) return ReportError(hr, "");
    if (!IsObservationMode(ObservationMode) || !IsObjectivePosition(ObjectivePosition))
        return ReportError(E_INVALIDARG, "");
    std::string text;
    {
        std::lock_guard lock(m_cacheMutex);
        // The text depends on the lamp types, so it is built under the lock that guards them; the
        // command is sent after the lock is released.
        text = LastValueText(dEPI, dDIA, dEpiApertureStop, m_lEpiLampType, m_lDiaLampType);
    }
    // The objective position follows the text without a separator. GetLastValue builds its prefill
    // in the same layout, so a change here has to be made there too.
    hr = SendDeviceString(device, Format("cMCV%X:%s%d", Hex(ObservationMode), text.c_str(), ObjectivePosition));
    if (SUCCEEDED(hr)) {
        std::lock_guard lock(m_cacheMutex);
        m_strLastValue[ObservationMode][ObjectivePosition] = text;
    }
    return ReportError(hr, "");
}

HRESULT CPresets::GetLastValue(EnumObservationMode ObservationMode, LONG ObjectivePosition, double* pdEPI,
                               double* pdDIA, double* pdEpiApertureStop) {
    if (pdEPI == nullptr || pdDIA == nullptr || pdEpiApertureStop == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::PerObjective, device);
    if (FAILED(hr)) return ReportError(hr, "");
    if (!IsObservationMode(ObservationMode) || !IsObjectivePosition(ObjectivePosition))
        return ReportError(E_INVALIDARG, "");
    const std::string prefill = Format("%X:%s%d", Hex(ObservationMode),
                                       CachedLastValue(ObservationMode, ObjectivePosition).c_str(), ObjectivePosition);
    std::string reply;
    hr = ReadDeviceString(device, Format("rMCW%X%d", Hex(ObservationMode), ObjectivePosition), prefill.c_str(), reply);
    if (SUCCEEDED(hr)) {
        LastValues values{};
        {
            std::lock_guard lock(m_cacheMutex);
            // The whole reply is passed on, with its mode digit and colon, while ReadPresets
            // removes them before decoding. The lamp types are needed again, because they took
            // part in building the text.
            values = DecodeLastValue(reply, m_lEpiLampType, m_lDiaLampType);
        }
        *pdEPI = values.epi;
        *pdDIA = values.dia;
        *pdEpiApertureStop = values.aperture;
    }
    return ReportError(hr, "");
}

HRESULT CPresets::SetPresets(EnumObservationMode ObservationMode, LONG ObjectivePosition,
                             EnumIlluminantPresets IlluminantPresets, EnumAperturePresets AperturePresets,
                             LONG FilterPosition) {
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::PerObjective, device);
    if (FAILED(hr)) return ReportError(hr, "");
    if (!IsObservationMode(ObservationMode) || !IsObjectivePosition(ObjectivePosition))
        return ReportError(E_INVALIDARG, "");
    std::string text;
    {
        std::lock_guard lock(m_cacheMutex);
        text = PresetString(ObservationMode, IlluminantPresets, AperturePresets, FilterPosition, m_lEpiLampType,
                            m_lDiaLampType);
    }
    hr = SendDeviceString(device, Format("cMCS%X:%s%d", Hex(ObservationMode), text.c_str(), ObjectivePosition));
    if (SUCCEEDED(hr)) {
        std::lock_guard lock(m_cacheMutex);
        // Just the first six characters are cached, although the full text is sent. ReadPresets
        // puts these six between the mode and the position of its prefill, and IsCachedDefault
        // compares them with the default.
        m_strPreset[ObservationMode][ObjectivePosition] = text.substr(0, 6);
    }
    return ReportError(hr, "");
}

HRESULT CPresets::ReadPresets(EnumObservationMode ObservationMode, LONG ObjectivePosition,
                              EnumIlluminantPresets* pIlluminantPresets, EnumAperturePresets* pAperturePresets,
                              LONG* pFilterPosition) {
    if (pIlluminantPresets == nullptr || pAperturePresets == nullptr || pFilterPosition == nullptr)
        return ReportError(E_POINTER, "");
    CComPtr<IDevice> device;
    HRESULT hr = Begin(Gate::PerObjective, device);
    if (FAILED(hr)) return ReportError(hr, "");
    if (!IsObservationMode(ObservationMode) || !IsObjectivePosition(ObjectivePosition))
        return ReportError(E_INVALIDARG, "");
    const std::string prefill = Format("%X:%s%d", Hex(ObservationMode),
                                       CachedPreset(ObservationMode, ObjectivePosition).c_str(), ObjectivePosition);
    std::string reply;
    hr = ReadDeviceString(device, Format("rMCR%X%d", Hex(ObservationMode), ObjectivePosition), prefill.c_str(), reply);
    if (FAILED(hr)) return ReportError(hr, "");
    // Drops the mode digit and the colon and keeps at most 16 characters. A reply of two
    // characters or fewer becomes an empty text, and the decoder decides what that means.
    const std::string text = reply.size() > 2 ? reply.substr(2, 16) : std::string();
    std::optional<PresetChoices> choices;
    {
        std::lock_guard lock(m_cacheMutex);
        choices = DecodePresetString(text, m_lEpiLampType, m_lDiaLampType);
    }
    // The outputs are written only after a successful decode, so on any error the caller's
    // variables keep what they held.
    if (!choices) return ReportError(ORVEKQM_ERROR_BADRESPONSE, "");
    *pIlluminantPresets = static_cast<EnumIlluminantPresets>(choices->illuminant);
    *pAperturePresets = static_cast<EnumAperturePresets>(choices->aperture);
    *pFilterPosition = choices->filterPosition;
    return ReportError(S_OK, "");
}
