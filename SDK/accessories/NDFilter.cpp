/*
 * Drives a filter whose transmission is a percentage, kept in three members at once: Value,
 * Position and Transmission. Reads and writes of Value go through Position's accessors, which talk
 * to the device, and StoreTransmission then copies the result to all three. The fibre type decides
 * which percentages are offered and accepted. Value lines from the controller update the same
 * members, firing events only when the percentage has changed.
 */
#include "SDK/accessories/NDFilter.h"

#include "SDK/accessories/DeviceCalls.h"
#include "SDK/accessories/ParamMemberAccess.h"
#include "platform/base/CodePage.h"

using namespace qm::fibre;
using qm::sdk::CachedLong;

namespace {

// ValuePerUnit is pinned to 1, so Value is the percentage itself.
const ScopeMemberRanges kScopeRanges = {
    {0, 0, 100, 1},    // Value
    {0, 0, 100, 1},    // LowerLimit
    {100, 0, 100, 1},  // UpperLimit
    {1, 1, 1, 1},      // ValuePerUnit
};
const QelParamInfo kTransmissionInfo = qm::sdk::MemberInfo("Transmission", 0xDD, qm::sdk::kMemberGetForwarded);
const QelRangeInfo<double> kTransmissionRange{0.0, 0.0, 100.0, 1.0};
const QelParamInfo kPositionInfo = qm::sdk::MemberInfo("Position", 0xDF, qm::sdk::kMemberForwarded, "");

}  // namespace

CNDFilter::CNDFilter()
    : m_scope(Owner(), kScopeRanges),
      m_Transmission(Owner(), kTransmissionInfo, kTransmissionRange),
      m_Position(Owner(), kPositionInfo, kEnumTransmissionItems) {}

CNDFilter::~CNDFilter() = default;

// Negative percentages, such as an unknown position, stay as they are in Value and Position, but
// Transmission's range starts at 0, so it gets 0.0.
void CNDFilter::StoreTransmission(LONG percent, bool fire) {
    qm::sdk::StoreLong(m_scope.m_Value, percent, fire);
    qm::sdk::StoreLong(m_Position, percent, fire);
    qm::sdk::StoreDouble(m_Transmission, percent < 0 ? 0.0 : static_cast<double>(percent), fire);
}

// --- IScopeAccessory ----------------------------------------------------------

// A failed read is reported rather than answered with a value never read.
HRESULT CNDFilter::get__Value(LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    EnumTransmission position = TransmissionUnknown;
    HRESULT hr = get__Position(&position);
    // The position read has just refreshed Value as well, so the cached copy is current.
    if (SUCCEEDED(hr)) *pVal = CachedLong(m_scope.m_Value);
    return hr;
}

// The cast checks nothing; a number outside the set is turned away by put__Position before any
// command is sent.
HRESULT CNDFilter::put__Value(LONG newVal) { return put__Position(static_cast<EnumTransmission>(newVal)); }

// --- IVolumeAccessory -------------------------------------------------------------

HRESULT CNDFilter::Step(const char* command, LONG (*next)(LONG)) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    HRESULT hr = qm::sdk::SendDeviceString(device, command);
    if (SUCCEEDED(hr)) StoreTransmission(next(CachedLong(m_Position)), true);
    return ReportError(hr, "");
}

HRESULT CNDFilter::Increase() { return Step("cLRG1", &TransmissionUp); }
HRESULT CNDFilter::Decrease() { return Step("cLRH1", &TransmissionDown); }

// --- INDFilter ----------------------------------------------------------------------

HRESULT CNDFilter::get_Transmission(VARIANT* pVal) { return qm::sdk::MemberAsVariant(m_Transmission, pVal); }

HRESULT CNDFilter::get__Transmission(double* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    EnumTransmission position = TransmissionUnknown;
    HRESULT hr = get__Position(&position);
    if (SUCCEEDED(hr)) *pVal = qm::sdk::CachedDouble(m_Transmission);
    return hr;
}

// Changes and announces this member alone: nothing is sent, and Value and Position keep their
// percentage. The next successful position read with a usable answer overwrites it.
HRESULT CNDFilter::put__Transmission(double newVal) {
    qm::sdk::StoreDouble(m_Transmission, newVal, true);
    return S_OK;
}

HRESULT CNDFilter::get_Position(VARIANT* pVal) { return qm::sdk::MemberAsVariant(m_Position, pVal); }
HRESULT CNDFilter::put_Position(VARIANT newVal) { return m_Position.put_Value(newVal); }

HRESULT CNDFilter::get__Position(EnumTransmission* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    std::string answer;
    // The simulator's prefilled answer is the stored position, so a simulated read returns what
    // was last set.
    HRESULT hr = qm::sdk::ReadDeviceString(device, "rLRF", TransmissionText(CachedLong(m_Position)).c_str(), answer);
    if (FAILED(hr)) return ReportError(hr, "");
    // A short answer changes nothing: the stored transmission stands.
    if (auto percent = TransmissionOfReply(answer)) StoreTransmission(*percent, false);
    *pVal = static_cast<EnumTransmission>(CachedLong(m_Position));
    return ReportError(S_OK, "");
}

HRESULT CNDFilter::put__Position(EnumTransmission newVal) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    // Checked against the fibre type's own set, so a percentage valid for one fibre may be refused
    // for another. The missing device is reported first.
    if (!AcceptsTransmission(newVal, FibreType())) return ReportError(E_INVALIDARG, "");
    HRESULT hr = qm::sdk::SendDeviceString(device, TransmissionCommand(ControllerType(), newVal));
    // The members follow only a successful send; after a failure they still hold the previous
    // percentage.
    if (SUCCEEDED(hr)) StoreTransmission(newVal, true);
    return ReportError(hr, "");
}

// --- hooks of the accessory framework ------------------------------------------------

HRESULT CNDFilter::ProbeMounted(IDevice*) {
    CComPtr<IQelEnumerationSet> set;
    HRESULT hr = CoCreateInstance(CLSID_QelEnumerationSet, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                  IID_IQelEnumerationSet, reinterpret_cast<void**>(&set));
    if (FAILED(hr)) return hr;
    for (const TransmissionItem& item : TransmissionItems(FibreType())) {
        CComVariant value(static_cast<int>(item.value));
        CComBSTR text(item.text);
        set->Add(value, text);
    }
    // The probe's starting transmission comes without ValueChanged; handing
    // the set over announces Position's new items.
    StoreTransmission(StartTransmission(FibreType()), false);
    // Comes after the store, so that clients told of the new items already find a percentage that
    // belongs to this fibre.
    return m_Position.put_EnumerationSet(set);
}

void CNDFilter::OnValueLine(const std::string& line) {
    if (!qm::sdk::HasKeyword(line, "DEVICE VALUE: NDFILTER TRANSMISSION")) return;
    // Any number the controller reports, in or outside the set.
    const LONG percent = qm::sdk::NumberAtEnd(line, 3);
    // A line that repeats the stored percentage, for instance after put__Position has set it, ends
    // here, so clients get no second ValueChanged.
    if (percent == CachedLong(m_Position)) return;
    qm::sdk::StoreLong(m_scope.m_Value, percent, true);
    qm::sdk::StoreLong(m_Position, percent, true);
    qm::sdk::StoreDouble(m_Transmission, static_cast<double>(percent), true);
}
