/*
 * Drives the reflected-light aperture stop over text commands and keeps its last known aperture
 * twice, as tenths in the scope's Value and as millimetres in m_ApertureStop. Reads, writes,
 * single steps and unsolicited value lines all update that pair together, and the millimetre
 * methods run through get__Value and put__Value. The default aperture and the compensation ratio
 * also need the nosepiece position, which is read first and then used to ask the device object for
 * the objective's crossing aperture. Limits and step size start from the tables below and are
 * replaced when a range reply arrives.
 */
#include "SDK/accessories/EpiApertureStop.h"

#include "SDK/accessories/AccessoryMemberInfo.h"
#include "SDK/accessories/ApertureProtocol.h"
#include "SDK/accessories/DeviceCalls.h"
#include "SDK/accessories/ParamMemberAccess.h"
#include "SDK/accessories/RangeReply.h"
#include "SDK/core/SimulatorDevice.h"

using namespace qm::aperture;
using qm::sdk::CachedLong;

namespace {

// Value and its limits count tenths of a millimetre, so 12 to 85 here is the same span as 1.2 to
// 8.5 in kApertureStopRange; the two tables have to agree.
const ScopeMemberRanges kScopeRanges = {
    {12, 12, 85, 1},         // Value
    {12, -99999, 99999, 1},  // LowerLimit
    {85, -99999, 99999, 1},  // UpperLimit
    {10, -99999, 99999, 1},  // ValuePerUnit
};
const QelParamInfo kApertureStopInfo = qm::sdk::MemberInfo("ApertureStop", 0xDD, qm::sdk::kMemberForwarded);
const QelRangeInfo<double> kApertureStopRange{1.2, 1.2, 8.5, 0.1};
const QelParamInfo kCompensationRatioInfo =
    qm::sdk::MemberInfo("CompensationRatio", 0xDF, qm::sdk::kMemberReadOnly);
const QelRangeInfo<double> kCompensationRatioRange{0.75, 0.0, 1.0, 0.01};

}  // namespace

CEpiApertureStop::CEpiApertureStop()
    : m_scope(Owner(), kScopeRanges),
      m_ApertureStop(Owner(), kApertureStopInfo, kApertureStopRange),
      m_CompensationRatio(Owner(), kCompensationRatioInfo, kCompensationRatioRange) {}

CEpiApertureStop::~CEpiApertureStop() = default;

// Both members are stored before either event fires, so a handler that reads the other member
// finds the matching aperture: 45 tenths goes with 4.5 mm.
void CEpiApertureStop::StoreAperture(LONG tenths) {
    qm::sdk::StoreLong(m_scope.m_Value, tenths, false);
    qm::sdk::StoreDouble(m_ApertureStop, static_cast<double>(tenths) / kTenths, false);
    m_scope.m_Value.Fire_ValueChanged();
    m_ApertureStop.Fire_ValueChanged();
}

// --- IScopeAccessory ----------------------------------------------------------

HRESULT CEpiApertureStop::get__Value(LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    std::string answer;
    // The cached aperture is passed along as the prepared answer, which lets a simulated read give
    // back the last stored value.
    HRESULT hr =
        qm::sdk::ReadDeviceString(device, "rARR", ApertureText(CachedLong(m_scope.m_Value)).c_str(), answer);
    if (FAILED(hr)) return ReportError(hr, "");
    // A short answer changes nothing: the stored aperture stands.
    std::optional<ApertureReading> reading;
    hr = ReadingOfReply(answer, reading);
    if (FAILED(hr)) return ReportError(hr, "");
    // Unlike StoreAperture, a read refreshes the pair without firing the value events.
    if (reading) {
        qm::sdk::StoreLong(m_scope.m_Value, reading->value, false);
        qm::sdk::StoreDouble(m_ApertureStop, reading->millimetres, false);
    }
    *pVal = CachedLong(m_scope.m_Value);
    return ReportError(S_OK, "");
}

HRESULT CEpiApertureStop::put__Value(LONG newVal) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    // The command text depends on the controller type. The cache follows only after a successful
    // send, so a failed write leaves the last known aperture in place.
    HRESULT hr = qm::sdk::SendDeviceString(device, ApertureCommand(ControllerType(), newVal));
    if (SUCCEEDED(hr)) StoreAperture(newVal);
    return ReportError(hr, "");
}

// --- IVolumeAccessory ---------------------------------------------------------------

HRESULT CEpiApertureStop::Step(const char* command, int direction) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    HRESULT hr = qm::sdk::SendDeviceString(device, command);
    if (SUCCEEDED(hr)) {
        LONG value = CachedLong(m_scope.m_Value);
        const LONG next = value + direction;
        // The new aperture is not read back but counted along by one tenth, and held at the
        // limits: with an upper limit of 85, a step up from 84 stores 85, and another one leaves
        // 85. StoreAperture runs either way, so the events fire even when the value stays.
        if (direction > 0 ? next <= CachedLong(m_scope.m_UpperLimit) : next >= CachedLong(m_scope.m_LowerLimit))
            value = next;
        StoreAperture(value);
    }
    return ReportError(hr, "");
}

HRESULT CEpiApertureStop::Increase() { return Step("cARU1", +1); }
HRESULT CEpiApertureStop::Decrease() { return Step("cARD1", -1); }

// --- IEpiApertureStop ------------------------------------------------------------------

HRESULT CEpiApertureStop::ReadNosepiecePosition() {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    // The simulator answers with what it is given: its own objective position.
    LONG position = qm::simulator::Simulator().elements.objectivePosition;
    CComBSTR command("rRAR");
    // The position variable is both the prepared answer and the result, so it must be filled
    // before the call.
    HRESULT hr = device->GetLongData(nullptr, command, &position);
    if (SUCCEEDED(hr)) m_lNosepiecePosition = position;
    return hr;
}

// The objective's crossing aperture is asked of the device object, which
// gives 0 when it cannot read the objective: that is reported, never taken
// as an aperture.
HRESULT CEpiApertureStop::ObjectiveAperture(LONG& position, double& millimetres) {
    HRESULT hr = ReadNosepiecePosition();
    if (FAILED(hr)) return hr;
    position = m_lNosepiecePosition;
    // S_FALSE passes a FAILED check, so callers have to test for it separately before they use
    // millimetres, which has not been set at this point.
    if (position == 0) return S_FALSE;
    CComPtr<IOrvekQmDevice> qmDevice;
    CComPtr<IDevice> device = Device();
    if (!device) return ORVEKQM_ERROR_NODEVICE;
    hr = device->QueryInterface(IID_IOrvekQmDevice, reinterpret_cast<void**>(&qmDevice));
    if (SUCCEEDED(hr)) hr = qmDevice->_CalcNaCrossMag(position, &millimetres);
    // The negated comparison turns away NaN as well as 0 and negative apertures, so a later ratio
    // never divides by them.
    if (SUCCEEDED(hr) && !(millimetres > 0.0)) hr = ORVEKQM_ERROR_BADCODE;
    return hr;
}

HRESULT CEpiApertureStop::SetApertureDefaults() {
    if (!Device()) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    LONG position = 0;
    double millimetres = 0.0;
    HRESULT hr = ObjectiveAperture(position, millimetres);
    // No objective in place (S_FALSE) counts as success: nothing is sent and the aperture stays as
    // it was.
    if (hr != S_OK) return ReportError(SUCCEEDED(hr) ? S_OK : hr, "");
    // put__Value sends the default, updates the cache and reports any error itself.
    return put__Value(
        DefaultAperture(millimetres, CachedLong(m_scope.m_LowerLimit), CachedLong(m_scope.m_UpperLimit)));
}

HRESULT CEpiApertureStop::get_ApertureStop(VARIANT* pVal) { return qm::sdk::MemberAsVariant(m_ApertureStop, pVal); }
HRESULT CEpiApertureStop::put_ApertureStop(VARIANT newVal) { return m_ApertureStop.put_Value(newVal); }

HRESULT CEpiApertureStop::get__ApertureStop(double* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    LONG value = 0;
    HRESULT hr = get__Value(&value);
    // get__Value has just refreshed both members, so the millimetres come from m_ApertureStop
    // rather than from the tenths in value. After a short answer this is the earlier stored
    // aperture.
    if (SUCCEEDED(hr)) *pVal = qm::sdk::CachedDouble(m_ApertureStop);
    return ReportError(hr, "");
}

HRESULT CEpiApertureStop::put__ApertureStop(double newVal) {
    // An empty result means the millimetres have no usable value in tenths; the call is then
    // refused before anything reaches the controller.
    const std::optional<LONG> value = ValueOfMillimetres(newVal);
    if (!value) return ReportError(ORVEKQM_ERROR_INVALIDARG, "");
    return put__Value(*value);
}

HRESULT CEpiApertureStop::get_CompensationRatio(VARIANT* pVal) {
    return qm::sdk::MemberAsVariant(m_CompensationRatio, pVal);
}

HRESULT CEpiApertureStop::get__CompensationRatio(double* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    if (!Device()) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    LONG position = 0;
    double millimetres = 0.0;
    HRESULT hr = ObjectiveAperture(position, millimetres);
    // Only real failures leave here; S_FALSE goes on to the stored ratio below.
    if (FAILED(hr)) return ReportError(hr, "");
    // Without an objective in place the stored ratio stands.
    if (hr == S_FALSE) {
        *pVal = qm::sdk::CachedDouble(m_CompensationRatio);
        return ReportError(S_OK, "");
    }
    // The aperture is read anew, so the ratio belongs to the current stop and objective. It is
    // computed for the caller and not written to m_CompensationRatio.
    double aperture = 0.0;
    hr = get__ApertureStop(&aperture);
    // Returned as it is, because get__ApertureStop has already reported the error.
    if (FAILED(hr)) return hr;
    *pVal = CompensationRatio(aperture, millimetres);
    return ReportError(S_OK, "");
}

// Sends nothing and does not move the stop. The stored number is what get__CompensationRatio hands
// out while no objective is in place; otherwise that method computes the ratio.
HRESULT CEpiApertureStop::put__CompensationRatio(double newVal) {
    qm::sdk::StoreDouble(m_CompensationRatio, newVal, true);
    return S_OK;
}

// --- hooks of the accessory framework ------------------------------------------------------

MountKind CEpiApertureStop::ClassifyMountType(long type) {
    if (type == 0) return MountKind::NotMounted;
    return type == 1 ? MountKind::Mounted : MountKind::Unknown;
}

bool CEpiApertureStop::LineMountState(long type, EnumStatus& state) {
    state = static_cast<EnumStatus>(type);
    return true;
}

// Takes the limits and step from a range reply and returns false, with nothing changed, when it
// cannot be parsed. For "7:1.2,8.5,0.1" the millimetre member gets 1.2, 8.5 and 0.1, and Value
// gets 12, 85 and 1.
bool CEpiApertureStop::ApplyRangeReply(const std::string& reply) {
    auto range = qm::sdk::ParseDecimalRange(reply);
    if (!range) return false;
    const LONG lower = qm::sdk::TenthsOf(range->lower);
    const LONG upper = qm::sdk::TenthsOf(range->upper);
    qm::sdk::StoreLong(m_scope.m_LowerLimit, lower, false);
    qm::sdk::StoreLong(m_scope.m_UpperLimit, upper, false);

    double mmLower = 0, mmUpper = 0;
    LONG valueLower = 0, valueUpper = 0;
    // The present limits are fetched first so that a reply repeating them does not count as a
    // change.
    m_ApertureStop.GetLimits(mmLower, mmUpper);
    m_scope.m_Value.GetLimits(valueLower, valueUpper);
    bool changed = false;
    // The comparison is made in millimetres only; the limit in tenths is carried along with it.
    if (range->lower != mmLower) {
        mmLower = range->lower;
        valueLower = lower;
        changed = true;
    }
    if (range->upper != mmUpper) {
        mmUpper = range->upper;
        valueUpper = upper;
        changed = true;
    }
    m_ApertureStop.SetLimits(mmLower, mmUpper);
    m_scope.m_Value.SetLimits(valueLower, valueUpper);
    // A step of 0 leaves the steps as they are.
    if (range->step != 0 && qm::sdk::ChangeStep(m_ApertureStop, range->step)) {
        m_scope.m_Value.SetStepSize(qm::sdk::TenthsOf(range->step));
        changed = true;
    }
    // Fired once, after both members have their new limits and steps, so a handler never sees one
    // updated without the other.
    if (changed) {
        m_scope.m_Value.Fire_PropertiesChanged();
        m_ApertureStop.Fire_PropertiesChanged();
    }
    return true;
}

void CEpiApertureStop::OnValueLine(const std::string& line) {
    if (qm::sdk::HasKeyword(line, "DEVICE VALUE: EPIAPERTURESTOP POSITION")) {
        const LONG value = ValueOfLinePosition(qm::sdk::NumberAtEnd(line, 3));
        // A line that repeats the cached aperture is dropped, so it fires no events.
        if (value != CachedLong(m_scope.m_Value)) StoreAperture(value);
    } else if (qm::sdk::HasKeyword(line, "DEVICE VALUE: NOSEPIECE POSITION")) {
        const LONG position = qm::sdk::NumberAtEnd(line, 1);
        // Position 0 is ignored here and the last position stays. A position already stored by
        // ReadNosepiecePosition is no change either.
        if (position != 0 && position != m_lNosepiecePosition) {
            m_lNosepiecePosition = position;
            // The ratio depends on the objective, so a new position makes it out of date. Only the
            // event is fired; the new ratio is worked out when get__CompensationRatio is called.
            m_CompensationRatio.Fire_ValueChanged();
        }
    }
}
