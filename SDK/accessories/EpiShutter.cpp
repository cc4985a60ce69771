/*
 * Opens, closes and reports the shutter by two routes. Plain opening, closing and typed state
 * reads go to the controller as status commands, while the timed opening and the illuminator's own
 * report use command strings that the qm::fibre functions pick by fibre type. The cached state
 * sits in m_scope.m_Value and m_IsOpened, which are written together, either after an accepted
 * command or from a value line. The typed reads ask the controller and leave both members as they
 * are.
 */
#include "SDK/accessories/EpiShutter.h"

#include "SDK/accessories/DeviceCalls.h"
#include "SDK/accessories/ParamMemberAccess.h"
#include "platform/base/CodePage.h"

using namespace qm::fibre;
using qm::sdk::CachedLong;

namespace {

const ScopeMemberRanges kScopeRanges = {
    {0, 0, 1, 1},  // Value
    {0, 0, 1, 1},  // LowerLimit
    {1, 0, 1, 1},  // UpperLimit
    {1, 1, 1, 1},  // ValuePerUnit
};
const QelParamInfo kIsOpenedInfo = qm::sdk::MemberInfo("IsOpened", 0xCB, qm::sdk::kMemberForwarded);

}  // namespace

// Owner() only converts this to an interface pointer, so it can be called here before the members
// exist.
CEpiShutter::CEpiShutter()
    : m_scope(Owner(), kScopeRanges), m_IsOpened(Owner(), kIsOpenedInfo, kEnumStatusOpenedItems) {}

CEpiShutter::~CEpiShutter() = default;

HRESULT CEpiShutter::Constant(LONG* pVal, LONG value) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    *pVal = value;
    return S_OK;
}

// --- IScopeAccessory ----------------------------------------------------------

HRESULT CEpiShutter::get__Value(LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    // The read goes into a local, so *pVal stays untouched on failure; get__IsOpened itself writes
    // its output before asking.
    EnumStatus state = StatusFalse;
    HRESULT hr = get__IsOpened(&state);
    if (SUCCEEDED(hr)) *pVal = state;
    return hr;
}

HRESULT CEpiShutter::put__Value(LONG newVal) { return put__IsOpened(static_cast<EnumStatus>(newVal)); }

// --- IShutterAccessory ------------------------------------------------------------

HRESULT CEpiShutter::Open() { return put__IsOpened(StatusTrue); }
HRESULT CEpiShutter::Close() { return put__IsOpened(StatusFalse); }

HRESULT CEpiShutter::get_IsOpened(VARIANT* pVal) { return qm::sdk::MemberAsVariant(m_IsOpened, pVal); }
HRESULT CEpiShutter::put_IsOpened(VARIANT newVal) { return m_IsOpened.put_Value(newVal); }

// The controller's answer as it comes, not stored: the value lines keep IsOpened.
HRESULT CEpiShutter::get__IsOpened(EnumStatus* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    *pVal = StatusFalse;
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    *pVal = static_cast<EnumStatus>(CachedLong(m_IsOpened));
    CComBSTR command("rLRD");
    return device->GetStatusData(nullptr, command, pVal);
}

HRESULT CEpiShutter::put__IsOpened(EnumStatus newVal) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    CComBSTR command("cLRC");
    // The members change only once the controller has taken the command, so a failed send leaves
    // the last known state. Both are set, since OnValueLine compares with m_IsOpened alone and
    // would not repair a differing Value.
    HRESULT hr = device->SendStatusData(nullptr, command, newVal);
    if (SUCCEEDED(hr)) {
        qm::sdk::StoreLong(m_scope.m_Value, newVal, true);
        qm::sdk::StoreLong(m_IsOpened, newVal, true);
    }
    return ReportError(hr, "");
}

// --- IEpiShutter ---------------------------------------------------------------------

HRESULT CEpiShutter::OpenWithTimer(LONG lTimer) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    // An empty list means the fibre type has no timed opening. For 2500 ms, type 3 gives
    // "cTRN4:c0025" and then "cTRN4:oo"; type 4 gives the single "cTRN4:cSXT1:0025".
    const std::vector<std::string> commands = TimerCommands(FibreType(), lTimer);
    if (commands.empty()) return ReportError(E_NOTIMPL, "");
    HRESULT hr = S_OK;
    for (const std::string& command : commands) {
        hr = qm::sdk::SendDeviceString(device, command);
        // Stopping at the first failure keeps type 3's second command from going out when the one
        // carrying the time was refused.
        if (FAILED(hr)) break;
    }
    return ReportError(hr, "");
}

HRESULT CEpiShutter::get_IsSupportedOpenWithTimer(LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    *pVal = IsFibreType(FibreType()) ? 1 : 0;
    return ReportError(S_OK, "");
}

HRESULT CEpiShutter::get_IsShutterOpen(LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    *pVal = 0;
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    // Read once, because a mount line may change the type meanwhile and the response must be
    // parsed for the type that was queried.
    const LONG fibre = FibreType();
    const char* query = StateQueryCommand(fibre);
    if (query == nullptr) return ReportError(E_NOTIMPL, "");
    HRESULT hr = qm::sdk::SendDeviceString(device, query);
    if (FAILED(hr)) return ReportError(hr, "");
    // The send returns only a result code; the answer text is fetched from the port's last
    // response, so this must follow the query.
    CComPtr<IPort> port;
    hr = device->QueryInterface(IID_IPort, reinterpret_cast<void**>(&port));
    CComBSTR response;
    if (SUCCEEDED(hr)) hr = port->get_LastResponse(&response);
    // A null response becomes an empty string, which reads as 0, not open.
    if (SUCCEEDED(hr)) *pVal = ShutterOpenOfResponse(fibre, response ? qm::ToUtf8(response) : std::string());
    return ReportError(hr, "");
}

// --- hooks of the accessory framework -----------------------------------------------

void CEpiShutter::OnValueLine(const std::string& line) {
    if (!qm::sdk::HasKeyword(line, "DEVICE VALUE: EPISHUTTER ISOPENED")) return;
    const LONG opened = qm::sdk::NumberAtEnd(line, 1);
    // A line that repeats the cached state, such as one following our own put__IsOpened, stores
    // nothing again.
    if (opened == CachedLong(m_IsOpened)) return;
    qm::sdk::StoreLong(m_scope.m_Value, opened, true);
    qm::sdk::StoreLong(m_IsOpened, opened, true);
}
