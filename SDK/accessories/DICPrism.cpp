/*
 * Drives the DIC prism through short controller commands and mirrors the answers in parameter
 * members. Moves send their command first and update the stored members only when it succeeds;
 * value lines and range replies update the same members from the controller's side. The phase
 * difference is derived from the step position and the controller's reference, so new limits and
 * calibrations both end in UpdatePhaseRange. A step position of 0 stands for out of the light
 * path, and the out-of-position flag is derived from it. put__PhaseDifference moves the prism
 * through put__Value with m_bPhasePut set, so the phase is not adjusted there as well.
 */
#include "SDK/accessories/DICPrism.h"

#include "SDK/accessories/AccessoryMemberInfo.h"
#include "SDK/accessories/DeviceCalls.h"
#include "SDK/accessories/DicProtocol.h"
#include "SDK/accessories/ParamMemberAccess.h"
#include "SDK/accessories/PresetCommands.h"
#include "SDK/accessories/TurretProtocol.h"
#include "SDK/core/QelParamEnumTables.h"

using namespace qm::dic;
using qm::presets::kDefaultDicReference;
using qm::sdk::CachedDouble;
using qm::sdk::CachedLong;
using qm::sdk::StoreDouble;
using qm::sdk::StoreLong;

namespace {

constexpr LONG kLower = 7567;
constexpr LONG kUpper = 10006;

// Each row holds the default, the lower and upper limit and the step. Value starts at the default
// reference, which matches the starting phase difference of 0.0.
const ScopeMemberRanges kScopeRanges = {
    {kDefaultDicReference, kLower, kUpper, 1},  // Value
    {kLower, -99999, 99999, 1},                  // LowerLimit
    {kUpper, -99999, 99999, 1},                  // UpperLimit
    {kStepsPerWave, -99999, 99999, 1},           // ValuePerUnit
};
const QelParamInfo kLimitationInfo = qm::sdk::MemberInfo("Limitation", 0xD1, qm::sdk::kMemberReadOnly);
const QelParamInfo kDICPositionInfo = {"DICPosition", nullptr, 0.0, 1.0, nullptr, 0xDD, 0x158000, nullptr};
const QelParamInfo kIsOutOfPositionInfo = qm::sdk::MemberInfo("IsOutOfPosition", 0xDF, qm::sdk::kMemberReadOnly);
const QelParamInfo kPhaseDifferenceInfo = qm::sdk::MemberInfo("PhaseDifference", 0x1C1, qm::sdk::kMemberForwarded);
// The starting phase range is the step limits reckoned around the default reference;
// UpdatePhaseRange replaces it when a range reply or a calibration brings other numbers.
const QelRangeInfo<double> kPhaseDifferenceRange{0.0, StepsToPhase(kLower, kDefaultDicReference),
                                                 StepsToPhase(kUpper, kDefaultDicReference), 0.001};
const QelParamInfo kIsCalibrationInfo = qm::sdk::MemberInfo("IsCalibration", 0x1CB, qm::sdk::kMemberReadOnly);

}  // namespace

CDICPrism::CDICPrism()
    : m_scope(Owner(), kScopeRanges),
      m_Limitation(Owner(), kLimitationInfo, kEnumLimitationItems),
      m_DICPosition(Owner(), kDICPositionInfo, kEnumDICPositionItems),
      m_IsOutOfPosition(Owner(), kIsOutOfPositionInfo, kEnumStatusOutOfPositionItems),
      m_PhaseDifference(Owner(), kPhaseDifferenceInfo, kPhaseDifferenceRange),
      m_IsCalibration(Owner(), kIsCalibrationInfo, kEnumStatusCalibrationItems),
      m_lDicReference(kDefaultDicReference) {}

CDICPrism::~CDICPrism() = default;

// Only 0 counts as out of position: 0 stores StatusTrue, while 8800 stores StatusFalse.
void CDICPrism::StoreOutOfPosition(LONG value, bool fire) {
    StoreLong(m_IsOutOfPosition, value == 0 ? StatusTrue : StatusFalse, fire);
}

// Returns the plain result code and leaves ReportError to the callers, because UpdatePhaseRange
// gives up quietly on a failure while the COM methods report it.
HRESULT CDICPrism::ReadReference(LONG& reference) {
    CComPtr<IDevice> device = Device();
    if (!device) {
        reference = 0;
        return ORVEKQM_ERROR_NODEVICE;
    }
    return qm::presets::ReadDicReference(device, m_lDicReference, reference);
}

void CDICPrism::UpdatePhaseRange() {
    LONG reference = kDefaultDicReference;
    CComPtr<IDevice> device = Device();
    CComPtr<IOrvekQmDevice> qmDevice;
    // Without a device, or with one that lacks this interface, the default reference is used for
    // the range. With the interface, the reference has to come from the controller.
    if (device && SUCCEEDED(device->QueryInterface(IID_IOrvekQmDevice, reinterpret_cast<void**>(&qmDevice)))) {
        // A range around a reference never read would be made up.
        if (FAILED(ReadReference(reference))) return;
    }
    // Both limits are taken from the stored members, so a caller must store new limits before
    // calling this method.
    const double lower = StepsToPhase(CachedLong(m_scope.m_LowerLimit), reference);
    const double upper = StepsToPhase(CachedLong(m_scope.m_UpperLimit), reference);
    if (qm::sdk::ChangeLimits(m_PhaseDifference, lower, upper)) {
        m_PhaseDifference.Fire_PropertiesChanged();
        m_PhaseDifference.Fire_ValueChanged();
    }
}

// --- IScopeAccessory ----------------------------------------------------------

HRESULT CDICPrism::get__Value(LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    // Pre-filled with the stored value, which stands if the call succeeds without writing another.
    LONG steps = CachedLong(m_scope.m_Value);
    CComBSTR command("rDIF");
    HRESULT hr = device->GetLongData(nullptr, command, &steps);
    if (SUCCEEDED(hr)) {
        *pVal = ValueOfReading(steps, CachedLong(m_scope.m_LowerLimit));
        StoreLong(m_scope.m_Value, *pVal, false);
        // The flag follows the converted value handed to the caller, not the raw reading. Both are
        // stored without an event, since this is a read.
        StoreOutOfPosition(*pVal, false);
    }
    return ReportError(hr, "");
}

HRESULT CDICPrism::put__Value(LONG newVal) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    HRESULT hr = qm::sdk::SendDeviceString(device, MoveCommand(newVal));
    if (SUCCEEDED(hr)) {
        // Must be read before the new value is stored, or the difference used for the phase below
        // would be 0.
        const LONG previous = CachedLong(m_scope.m_Value);
        StoreLong(m_scope.m_Value, newVal, false);
        // A move to a non-zero position brings the prism back into the path, so a set flag is
        // cleared and announced. A flag that is already clear causes no event.
        if (newVal != 0 && CachedLong(m_IsOutOfPosition) == StatusTrue) StoreLong(m_IsOutOfPosition, StatusFalse, true);
        // An ordinary move shifts the stored phase by the distance travelled: from 8000 to 8100 it
        // adds 100 / kStepsPerWave. During a phase put this is skipped, because
        // put__PhaseDifference stores the requested phase itself.
        if (m_bPhasePut == 0) {
            StoreDouble(m_PhaseDifference,
                        CachedDouble(m_PhaseDifference) + static_cast<double>(newVal - previous) / kStepsPerWave, true);
        }
    }
    return ReportError(hr, "");
}

// --- IVolumeAccessory -----------------------------------------------------------

HRESULT CDICPrism::Step(const char* command, int direction) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    HRESULT hr = qm::sdk::SendDeviceString(device, command);
    if (SUCCEEDED(hr)) {
        const LONG next = CachedLong(m_scope.m_Value) + direction;
        // Only the limit in the direction of travel is checked. At an upper limit of 10006 an
        // increase would give 10007, which is not stored; a stored 10010 can still step down to
        // 10009. The events below are fired in either case, as the command has already been
        // accepted.
        if (direction > 0 ? next <= CachedLong(m_scope.m_UpperLimit) : next >= CachedLong(m_scope.m_LowerLimit))
            StoreLong(m_scope.m_Value, next, false);
        m_scope.m_Value.Fire_ValueChanged();
        m_PhaseDifference.Fire_ValueChanged();
    }
    return ReportError(hr, "");
}

HRESULT CDICPrism::Increase() { return Step("cDIC1", +1); }
HRESULT CDICPrism::Decrease() { return Step("cDID1", -1); }

// --- IDICPrism -------------------------------------------------------------------

HRESULT CDICPrism::GoOutOfPosition() {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    HRESULT hr = qm::sdk::SendDeviceString(device, MoveCommand(0));
    if (SUCCEEDED(hr)) {
        // The position and the flag are both stored silently before either event is fired, so a
        // handler of one event finds the other member already up to date.
        StoreLong(m_scope.m_Value, 0, false);
        StoreOutOfPosition(0, false);
        m_scope.m_Value.Fire_ValueChanged();
        m_IsOutOfPosition.Fire_ValueChanged();
    }
    return ReportError(hr, "");
}

HRESULT CDICPrism::get_Limitation(VARIANT* pVal) { return qm::sdk::MemberAsVariant(m_Limitation, pVal); }
HRESULT CDICPrism::get__Limitation(EnumLimitation* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    *pVal = static_cast<EnumLimitation>(CachedLong(m_Limitation));
    return ReportError(S_OK, "");
}
HRESULT CDICPrism::put__Limitation(EnumLimitation newVal) {
    // Changes the stored member and announces it; no command goes to the controller.
    StoreLong(m_Limitation, newVal, true);
    return ReportError(S_OK, "");
}

HRESULT CDICPrism::get_DICPosition(VARIANT* pVal) { return qm::sdk::MemberAsVariant(m_DICPosition, pVal); }
HRESULT CDICPrism::put_DICPosition(VARIANT newVal) { return m_DICPosition.put_Value(newVal); }

HRESULT CDICPrism::get__DICPosition(EnumDICPosition* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    LONG position = CachedLong(m_DICPosition);
    CComBSTR command("rDIB");
    HRESULT hr = device->GetLongData(nullptr, command, &position);
    // An answer other than 1 or 2 becomes -1, for the caller and in the stored member alike: a 3
    // is never passed on as a position.
    if (SUCCEEDED(hr)) {
        *pVal = position == 1 || position == 2 ? static_cast<EnumDICPosition>(position)
                                               : static_cast<EnumDICPosition>(-1);
        StoreLong(m_DICPosition, *pVal, false);
    }
    return ReportError(hr, "");
}

HRESULT CDICPrism::put__DICPosition(EnumDICPosition newVal) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    CComBSTR command("cDIA");
    HRESULT hr = device->SendLongData(nullptr, command, newVal);
    // Stored and announced only after the controller has accepted the command, so a failed move
    // leaves the old position standing.
    if (SUCCEEDED(hr)) StoreLong(m_DICPosition, newVal, true);
    return ReportError(hr, "");
}

HRESULT CDICPrism::get_IsOutOfPosition(VARIANT* pVal) { return qm::sdk::MemberAsVariant(m_IsOutOfPosition, pVal); }
HRESULT CDICPrism::get__IsOutOfPosition(EnumStatus* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    if (!Device()) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    // Worked out again from the stored step position, without asking the controller. A flag stored
    // by put__IsOutOfPosition therefore lasts only until this read replaces it.
    StoreOutOfPosition(CachedLong(m_scope.m_Value), false);
    *pVal = static_cast<EnumStatus>(CachedLong(m_IsOutOfPosition));
    return ReportError(S_OK, "");
}
HRESULT CDICPrism::put__IsOutOfPosition(EnumStatus newVal) {
    // Sets the flag alone; the prism is not moved. GoOutOfPosition does the move.
    StoreLong(m_IsOutOfPosition, newVal, true);
    return ReportError(S_OK, "");
}

HRESULT CDICPrism::get_PhaseDifference(VARIANT* pVal) { return qm::sdk::MemberAsVariant(m_PhaseDifference, pVal); }
HRESULT CDICPrism::put_PhaseDifference(VARIANT newVal) { return m_PhaseDifference.put_Value(newVal); }

// A phase is only ever reckoned from a reference the controller reported: a
// failed reference read fails the call instead of counting from 0.
HRESULT CDICPrism::get__PhaseDifference(double* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    LONG steps = 0;
    // Asks the controller for the position and refreshes the stored value and flag on the way. A
    // failure has already been reported there, so it is returned as it is.
    HRESULT hr = get__Value(&steps);
    if (FAILED(hr)) return hr;
    double phase = 0.0;
    // At 0 steps the prism is out of the path, and the phase is given as 0.0 without needing a
    // reference.
    if (steps != 0) {
        CComPtr<IDevice> device = Device();
        if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
        CComPtr<IOrvekQmDevice> qmDevice;
        // The interface pointer is not used afterwards; the query serves to turn down a device
        // that does not offer it.
        hr = device->QueryInterface(IID_IOrvekQmDevice, reinterpret_cast<void**>(&qmDevice));
        if (FAILED(hr)) return ReportError(hr, "");
        LONG reference = 0;
        hr = ReadReference(reference);
        if (FAILED(hr)) return ReportError(hr, "");
        phase = StepsToPhase(steps, reference);
    }
    *pVal = phase;
    StoreDouble(m_PhaseDifference, phase, false);
    return ReportError(S_OK, "");
}

// Nothing is sent when the reference cannot be read: a step count counted
// from 0 would drive the prism far from the phase asked for.
HRESULT CDICPrism::put__PhaseDifference(double newVal) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    CComPtr<IOrvekQmDevice> qmDevice;
    HRESULT hr = device->QueryInterface(IID_IOrvekQmDevice, reinterpret_cast<void**>(&qmDevice));
    if (FAILED(hr)) return ReportError(hr, "");
    LONG reference = 0;
    hr = ReadReference(reference);
    if (FAILED(hr)) return ReportError(hr, "");
    // Tells put__Value to leave the phase alone; otherwise it would add the travelled distance to
    // the old phase and announce that sum. The flag is cleared after a failed move too, so later
    // ordinary moves adjust the phase again.
    m_bPhasePut = 1;
    hr = put__Value(PhaseToSteps(newVal, reference));
    m_bPhasePut = 0;
    // Keeps the phase exactly as requested, although the move itself is made in whole steps. On
    // failure the old phase stands.
    if (SUCCEEDED(hr)) StoreDouble(m_PhaseDifference, newVal, false);
    return hr;
}

HRESULT CDICPrism::ReadDicCalibration(LONG* pValue) {
    if (pValue == nullptr) return ReportError(E_POINTER, "");
    if (!Device()) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    LONG reference = 0;
    // The caller's value is written even when this read fails, so the result code decides whether
    // the number counts.
    HRESULT hr = ReadReference(reference);
    *pValue = reference;
    return ReportError(hr, "");
}

HRESULT CDICPrism::Calibrate(const std::string& command, LONG reference) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    HRESULT hr = qm::sdk::SendDeviceString(device, command);
    // The remembered reference changes only when the command was accepted. The phase range is
    // reckoned again either way, from whatever reference ReadReference then delivers.
    if (SUCCEEDED(hr)) m_lDicReference = reference;
    UpdatePhaseRange();
    return ReportError(hr, "");
}

HRESULT CDICPrism::AdjustDicCalibration() {
    using namespace qm::presets;
    // The stored step position becomes the remembered reference: with a stored value of 8500, 8500
    // is kept. It is the last known position and is not read afresh here.
    return Calibrate(PresetSend(kDicUnit, 0, 0, kReferenceAdjust), CachedLong(m_scope.m_Value));
}

HRESULT CDICPrism::InitializeDicCalibration() {
    using namespace qm::presets;
    return Calibrate(PresetSend(kDicUnit, 0, 0, kReferenceInitialize), kDefaultDicReference);
}

HRESULT CDICPrism::SetDicCalibration(LONG lValue) { return Calibrate(SetReferenceCommand(lValue), lValue); }

HRESULT CDICPrism::get_IsCalibration(VARIANT* pVal) { return qm::sdk::MemberAsVariant(m_IsCalibration, pVal); }

HRESULT CDICPrism::get__IsCalibration(EnumStatus* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    if (!Device()) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    LONG reference = 0;
    // Calibrated means that the reference differs from the default, so setting exactly the default
    // with SetDicCalibration counts as not calibrated. A failed read gives and stores StatusFalse,
    // along with the error.
    HRESULT hr = ReadReference(reference);
    *pVal = SUCCEEDED(hr) && reference != kDefaultDicReference ? StatusTrue : StatusFalse;
    StoreLong(m_IsCalibration, *pVal, false);
    return ReportError(hr, "");
}

HRESULT CDICPrism::put__IsCalibration(EnumStatus newVal) {
    StoreLong(m_IsCalibration, newVal, true);
    return ReportError(S_OK, "");
}

// --- hooks of the accessory framework ------------------------------------------------------

MountKind CDICPrism::ClassifyMountType(long type) {
    if (type == 0) return MountKind::NotMounted;
    return type == 1 ? MountKind::Mounted : MountKind::Unknown;
}

bool CDICPrism::LineMountState(long type, EnumStatus& state) {
    state = static_cast<EnumStatus>(type);
    return true;
}

bool CDICPrism::ApplyRangeReply(const std::string& reply) {
    LONG numbers[4] = {};
    // Fewer than three numbers reject the reply before anything is stored, so limits are never
    // half updated.
    if (qm::turret::ParseRangeReply(reply, numbers) < 3) return false;
    StoreLong(m_scope.m_LowerLimit, numbers[0], false);
    StoreLong(m_scope.m_UpperLimit, numbers[1], false);
    bool changed = qm::sdk::ChangeLimits(m_scope.m_Value, numbers[0], numbers[1]);
    // A step of 0 is ignored and the present one stays. With 7567, 10006 and 1 the limits become
    // 7567 and 10006 and the step 1.
    if (numbers[2] != 0 && qm::sdk::ChangeStep(m_scope.m_Value, numbers[2])) changed = true;
    if (changed) m_scope.m_Value.Fire_PropertiesChanged();
    // Comes after the limits are stored, since the phase range is built from those stored limits.
    UpdatePhaseRange();
    return true;
}

void CDICPrism::OnValueLine(const std::string& line) {
    using qm::sdk::HasKeyword;
    using qm::sdk::NumberAtEnd;
    if (HasKeyword(line, "DEVICE VALUE: DICPRISM LIMIT")) {
        const LONG limit = NumberAtEnd(line, 1);
        if (limit != CachedLong(m_Limitation)) StoreLong(m_Limitation, limit, true);
    } else if (HasKeyword(line, "DEVICE VALUE: DICPRISM POSITION")) {
        const LONG position = NumberAtEnd(line, 1);
        if (position != CachedLong(m_DICPosition)) StoreLong(m_DICPosition, position, true);
    } else if (HasKeyword(line, "DEVICE VALUE: DICPRISM SHIFT")) {
        const LONG steps = NumberAtEnd(line, 6);
        // A line that repeats the stored position ends here, so clients get events only for an
        // actual change.
        if (steps == CachedLong(m_scope.m_Value)) return;
        StoreLong(m_scope.m_Value, steps, false);
        StoreOutOfPosition(steps, false);
        m_scope.m_Value.Fire_ValueChanged();
        m_IsOutOfPosition.Fire_ValueChanged();
        // The phase is announced but not stored here; a client's read is forwarded to the owner,
        // which reckons it from the new position.
        m_PhaseDifference.Fire_ValueChanged();
    }
}
