/*
 * Runs a focus drive whose position is kept twice: in pulses in the Value member and in
 * micrometres in Position, the pulses divided by ValuePerUnit. Moves meet in Move, which refuses
 * while the drive is escaped. State comes back through direct reads, through status lines in
 * OnValueLine, and, for the simulator, by storing the expected outcome at once. Autofocus calls
 * first check the recorded drive type, so RecordMountType has to run before AfterLink fills the
 * caches. Setters that send a command store the new value only once the send has succeeded.
 */
#include "SDK/accessories/ZDrive.h"

#include "SDK/accessories/AccessoryAlert.h"
#include "SDK/accessories/DeviceCalls.h"
#include "SDK/accessories/ParamMemberAccess.h"
#include "SDK/accessories/ZDriveProtocol.h"
#include "SDK/accessories/ZDriveStatusLine.h"
#include "SDK/core/SimulatorDevice.h"
#include "platform/base/CodePage.h"
#include "platform/base/Format.h"

using namespace qm::zdrive;

namespace {

using qm::sdk::CachedDouble;
using qm::sdk::CachedLong;
using qm::sdk::MemberAsVariant;

// Stores without an event, so a method can bring several members up to date before it fires
// anything.
void Store(CQelParamMember& member, LONG value) { qm::sdk::StoreLong(member, value, false); }

// The hidden setter: stores the value and announces it.
HRESULT HiddenSet(CQelParamMember& member, LONG value) {
    qm::sdk::StoreLong(member, value, true);
    return S_OK;
}

template <class T>
HRESULT CachedTo(CQelParamMember& member, T* pVal) {
    // Answers from the cached member without asking the device. The plain result is returned
    // because a free function cannot set the object's error information; callers wrap it in
    // ReportError.
    if (pVal == nullptr) return E_POINTER;
    *pVal = static_cast<T>(CachedLong(member));
    return S_OK;
}

LONG StepOf(CQelParMemRange<LONG>& member) {
    CComVariant step;
    member.CQelParamMember::get_Step(&step);
    // A step that is not a 32-bit integer comes back as 0, which SetPositionRange takes as leaving
    // Position's step alone.
    return step.vt == VT_I4 ? step.lVal : 0;
}

// A new step through the member itself, which announces it; only when it differs.
template <class T>
void SetStep(CQelParMemRange<T>& member, T step) {
    CComVariant current;
    member.CQelParamMember::get_Step(&current);
    // Integer members hold their step as VT_I4 and Position as VT_R8. Any other type, such as an
    // empty variant, counts as different and gets the new step.
    if (current.vt == VT_I4 ? current.lVal == step : current.vt == VT_R8 && current.dblVal == step) return;
    member.CQelParamMember::put_Step(CComVariant(step));
}

HRESULT ReadLong(IDevice* device, const char* command, LONG prefill, LONG& value) {
    CComBSTR text(qm::ToUtf16(command).c_str());
    // The prefill travels in the answer variable, which lets the simulator reply with it. On
    // failure value stays untouched, and since prefill is passed by value, callers may give the
    // same variable for both.
    LONG answer = prefill;
    HRESULT hr = device->GetLongData(nullptr, text, &answer);
    if (SUCCEEDED(hr)) value = answer;
    return hr;
}

HRESULT SendLong(IDevice* device, const char* command, LONG value) {
    CComBSTR text(qm::ToUtf16(command).c_str());
    return device->SendLongData(nullptr, text, value);
}

// The three statuses that SearchAF takes as needing no search and that get__AfStatus accepts from
// the cache.
bool IsFocusStatus(LONG status) { return status == 1 || status == 2 || status == 3; }

}  // namespace

// The range pointers are dereferenced here, so the descriptors of Position, the software limits
// and the autofocus offset must each carry a range of the right type.
CZDrive::CZDrive()
    : m_scope(Owner(), kScopeRanges),
      m_Position(Owner(), DescriptorOf(kPosition).info, *DescriptorOf(kPosition).doubleRange),
      m_Speed(Owner(), DescriptorOf(kSpeed).info, DescriptorOf(kSpeed).items),
      m_Tolerance(Owner(), DescriptorOf(kTolerance).info, DescriptorOf(kTolerance).items),
      m_Limitation(Owner(), DescriptorOf(kLimitation).info, DescriptorOf(kLimitation).items),
      m_SoftwareLowerLimit(Owner(), DescriptorOf(kSoftwareLowerLimit).info,
                           *DescriptorOf(kSoftwareLowerLimit).longRange),
      m_SoftwareUpperLimit(Owner(), DescriptorOf(kSoftwareUpperLimit).info,
                           *DescriptorOf(kSoftwareUpperLimit).longRange),
      m_IsZEscape(Owner(), DescriptorOf(kIsZEscape).info, DescriptorOf(kIsZEscape).items),
      m_ZDriveType(Owner(), DescriptorOf(kZDriveType).info, DescriptorOf(kZDriveType).items),
      m_AfStatus(Owner(), DescriptorOf(kAfStatus).info, DescriptorOf(kAfStatus).items),
      m_AF(Owner(), DescriptorOf(kAf).info, DescriptorOf(kAf).items),
      m_AfOffset(Owner(), DescriptorOf(kAfOffset).info, *DescriptorOf(kAfOffset).longRange),
      m_IsAfSearch(Owner(), DescriptorOf(kIsAfSearch).info, DescriptorOf(kIsAfSearch).items),
      m_AfOffsetMode(Owner(), DescriptorOf(kAfOffsetMode).info, DescriptorOf(kAfOffsetMode).items),
      m_AfSearchMode(Owner(), DescriptorOf(kAfSearchMode).info, DescriptorOf(kAfSearchMode).items) {
    // Position's own default range (-18500 to 1000) does not match Value's
    // range in micrometres; Position follows Value from the start.
    LONG lower = 0, upper = 0;
    m_scope.m_Value.GetLimits(lower, upper);
    // Position's limits are derived with ValuePerUnit, so this has to wait until the members of
    // m_scope have been built.
    SetPositionRange(lower, upper, StepOf(m_scope.m_Value));
}

CZDrive::~CZDrive() = default;

// --- helpers ----------------------------------------------------------------

bool CZDrive::IsEscaped() { return CachedLong(m_IsZEscape) == 1; }

bool CZDrive::IsSimulated(IDevice* device) {
    // A null device, or one without the IOrvekQmDevice interface, counts as not simulated.
    // ResetMountFields relies on the null case, as it passes Device() unchecked.
    if (device == nullptr) return false;
    CComPtr<IOrvekQmDevice> qmDevice;
    if (FAILED(device->QueryInterface(IID_IOrvekQmDevice, reinterpret_cast<void**>(&qmDevice)))) return false;
    LONG simulated = 0;
    return SUCCEEDED(qmDevice->get_IsSimulation(&simulated)) && simulated != 0;
}

HRESULT CZDrive::LinkedDevice(CComPtr<IDevice>& device) {
    // The caller's smart pointer holds its own reference, so the device object stays alive for the
    // whole call even if the link is dropped meanwhile.
    device = Device();
    return device ? S_OK : ORVEKQM_ERROR_NODEVICE;
}

// The checks run in a fixed order: no device, then a drive without an autofocus module, then the
// escape state. Commands that start, stop or switch autofocus ask for the escape check; reads and
// the offset setters do not.
HRESULT CZDrive::AfDevice(CComPtr<IDevice>& device, bool refuseWhileEscaped) {
    HRESULT hr = LinkedDevice(device);
    if (FAILED(hr)) return hr;
    if (m_lZDriveType != ZDriveTypeModuleAF) return E_NOTIMPL;
    if (refuseWhileEscaped && IsEscaped()) return ORVEKQM_ERROR_UNSAFE;
    return S_OK;
}

void CZDrive::StorePosition(LONG pulses) {
    Store(m_scope.m_Value, pulses);
    // The cast comes before the division to keep the fraction: at 100 pulses per unit, 2550 pulses
    // become 25.5 and not 25. Callers fire the events.
    m_Position.SetCachedValue(CComVariant(static_cast<double>(pulses) / CachedLong(m_scope.m_ValuePerUnit)));
}

void CZDrive::SetPositionRange(LONG lower, LONG upper, LONG step) {
    // Held as a double so that the divisions below keep fractions: at 100 pulses per unit, limits
    // 0 and 5000 with step 5 become 0, 50 and 0.05.
    const double perUnit = CachedLong(m_scope.m_ValuePerUnit);
    m_Position.SetLimits(lower / perUnit, upper / perUnit);
    if (step != 0) SetStep(m_Position, step / perUnit);
}

// --- IScopeAccessory ----------------------------------------------------------

HRESULT CZDrive::get__Value(LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device;
    HRESULT hr = LinkedDevice(device);
    // The cached position is the prefill, so the simulator answers with the last stored position.
    // The caller's variable is written only after a successful read.
    LONG position = CachedLong(m_scope.m_Value);
    if (SUCCEEDED(hr)) hr = ReadLong(device, kReadPosition, position, position);
    if (SUCCEEDED(hr)) {
        StorePosition(position);
        *pVal = position;
    }
    return ReportError(hr, "");
}

HRESULT CZDrive::put__Value(LONG newVal) { return Move(false, newVal); }


// --- moving ---------------------------------------------------------------------

HRESULT CZDrive::Move(bool relative, LONG pulses) {
    CComPtr<IDevice> device;
    HRESULT hr = LinkedDevice(device);
    if (FAILED(hr)) return ReportError(hr, "");
    // Escape is tested before the shortcut below, so even a move to the present position is
    // refused while escaped.
    if (IsEscaped()) return ReportError(ORVEKQM_ERROR_UNSAFE, "");
    // Compares with the cached position, not a fresh read, and returns without a command or an
    // event. A relative move of 0 pulses is still sent.
    if (!relative && pulses == CachedLong(m_scope.m_Value)) return S_OK;

    // The speed setting takes effect here, at the next move; changing it sends nothing by itself.
    const LONG speed = MoveSpeedCode(CachedLong(m_Speed));
    hr = qm::sdk::SendDeviceString(device, relative ? RelativeMoveCommand(pulses, speed)
                                                    : AbsoluteMoveCommand(pulses, speed));
    if (SUCCEEDED(hr)) {
        // The simulator reports no movement; a controller's position comes as a value line.
        if (IsSimulated(device)) {
            LONG target = pulses;
            if (relative) {
                // The sum is widened to 64 bits because two LONG values can overflow. With limits
                // 0 and 10000, a move of 2000 from 9000 gives 11000 and is stored as 10000.
                const int64_t sum = int64_t{CachedLong(m_scope.m_Value)} + pulses;
                const LONG lower = CachedLong(m_scope.m_LowerLimit), upper = CachedLong(m_scope.m_UpperLimit);
                target = sum > upper ? upper : sum < lower ? lower : static_cast<LONG>(sum);
            }
            StorePosition(target);
        }
        // Value's event is fired here for relative moves only, Position's for both kinds.
        if (relative) m_scope.m_Value.Fire_ValueChanged();
        m_Position.Fire_ValueChanged();
    }
    return ReportError(hr, "");
}

HRESULT CZDrive::MoveAbsolute(LONG Pos) {
    // Through the Value member, which clips to its range and rounds to its step first.
    CComVariant target(Pos);
    return m_scope.m_Value.put_Value(target);
}

// Goes straight to Move, so the distance is sent as given, without the clipping and rounding that
// MoveAbsolute gets from the Value member.
HRESULT CZDrive::MoveRelative(LONG Pos) { return Move(true, Pos); }

// --- IPositionAccessory -----------------------------------------------------------

HRESULT CZDrive::get_Position(VARIANT* pVal) { return MemberAsVariant(m_Position, pVal); }

HRESULT CZDrive::get__Position(double* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    LONG pulses = 0;
    HRESULT hr = get__Value(&pulses);
    // get__Value has just refreshed Position from the pulses it read, so the cached micrometres
    // belong to this reading.
    if (SUCCEEDED(hr)) *pVal = CachedDouble(m_Position);
    return ReportError(hr, "");
}

HRESULT CZDrive::put__Position(double newVal) {
    // Stores and announces micrometres only: no command is sent and Value's pulses stay as they
    // are. Moves start from put__Value, MoveAbsolute or MoveRelative.
    m_Position.SetCachedValue(CComVariant(newVal));
    m_Position.Fire_ValueChanged();
    return S_OK;
}

HRESULT CZDrive::get_Speed(VARIANT* pVal) { return MemberAsVariant(m_Speed, pVal); }
HRESULT CZDrive::put_Speed(VARIANT newVal) { return m_Speed.put_Value(newVal); }
HRESULT CZDrive::get__Speed(EnumSpeed* pVal) { return ReportError(CachedTo(m_Speed, pVal), ""); }
// A local setting that Move reads when it builds its next command.
HRESULT CZDrive::put__Speed(EnumSpeed newVal) {
    Store(m_Speed, newVal);
    return ReportError(S_OK, "");
}
HRESULT CZDrive::get_Tolerance(VARIANT* pVal) { return MemberAsVariant(m_Tolerance, pVal); }
HRESULT CZDrive::put_Tolerance(VARIANT newVal) { return m_Tolerance.put_Value(newVal); }
HRESULT CZDrive::get__Tolerance(EnumTolerance* pVal) { return ReportError(CachedTo(m_Tolerance, pVal), ""); }
HRESULT CZDrive::put__Tolerance(EnumTolerance newVal) {
    Store(m_Tolerance, newVal);
    return ReportError(S_OK, "");
}
HRESULT CZDrive::get_Limitation(VARIANT* pVal) { return MemberAsVariant(m_Limitation, pVal); }
HRESULT CZDrive::get__Limitation(EnumLimitation* pVal) { return ReportError(CachedTo(m_Limitation, pVal), ""); }
HRESULT CZDrive::put__Limitation(EnumLimitation newVal) { return HiddenSet(m_Limitation, newVal); }

// --- IZDrive: abort and software limits -------------------------------------------

HRESULT CZDrive::AbortZ() {
    // Needs only a device and does not test the escape state, so a move can be aborted while the
    // drive is escaped. The cached position is left for the next read or status line.
    CComPtr<IDevice> device;
    HRESULT hr = LinkedDevice(device);
    if (SUCCEEDED(hr)) hr = qm::sdk::SendDeviceString(device, kAbort);
    return ReportError(hr, "");
}

HRESULT CZDrive::SetSoftwareLimit(bool lower, int op, LONG value) {
    CComPtr<IDevice> device;
    HRESULT hr = LinkedDevice(device);
    if (SUCCEEDED(hr)) hr = qm::sdk::SendDeviceString(device, SoftwareLimitCommand(lower, static_cast<LimitOp>(op), value));
    if (FAILED(hr)) return ReportError(hr, "");
    // The expected limit is stored before the read-back because the stored limits are the prefill
    // of that read. With LimitOp::Current and Value at 4200, 4200 is stored and the simulator
    // answers with it.
    LONG limit = value;
    if (op == static_cast<int>(LimitOp::Default)) limit = lower ? kDefaultLowerLimit : kDefaultUpperLimit;
    if (op == static_cast<int>(LimitOp::Current)) limit = CachedLong(m_scope.m_Value);
    Store(lower ? m_SoftwareLowerLimit : m_SoftwareUpperLimit, limit);
    LONG scratch = 0;
    // The read-back carries the confirmed limit into the travel range. Its result is the result of
    // the set, so an error here can follow a command that was sent successfully.
    return ReadSoftwareLimit(lower, &scratch);
}

// The 0 is a placeholder: SetSoftwareLimit stores the default limit for this operation, and the
// current position for LimitOp::Current.
HRESULT CZDrive::InitSoftwareLowerLimit() { return SetSoftwareLimit(true, static_cast<int>(LimitOp::Default), 0); }
HRESULT CZDrive::CurrentToSoftwareLowerLimit() { return SetSoftwareLimit(true, static_cast<int>(LimitOp::Current), 0); }
HRESULT CZDrive::InitSoftwareUpperLimit() { return SetSoftwareLimit(false, static_cast<int>(LimitOp::Default), 0); }
HRESULT CZDrive::CurrentToSoftwareUpperLimit() {
    return SetSoftwareLimit(false, static_cast<int>(LimitOp::Current), 0);
}

HRESULT CZDrive::ReadSoftwareLimit(bool lower, LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device;
    HRESULT hr = LinkedDevice(device);
    if (FAILED(hr)) return ReportError(hr, "");
    LongMember& limit = lower ? m_SoftwareLowerLimit : m_SoftwareUpperLimit;
    std::string answer;
    // One command answers with both limits, so the prefill holds both, upper first, whichever one
    // is wanted.
    hr = qm::sdk::ReadDeviceString(device, kReadSoftwareLimits,
                                   SoftwareLimitsPrefill(CachedLong(m_SoftwareUpperLimit), CachedLong(m_SoftwareLowerLimit)).c_str(),
                                   answer);
    if (FAILED(hr)) {
        // An autofocus module may not answer; its stored limit stands.
        if (m_lZDriveType != ZDriveTypeModuleAF) return ReportError(hr, "");
        *pVal = CachedLong(limit);
        return ReportError(S_OK, "");
    }
    const SoftwareLimits limits = ParseSoftwareLimits(answer);
    if (limits.outcome == SoftwareLimits::Outcome::Unreadable)
        qm::sdk::ShowAccessoryAlert(qm::Format(kLimitsErrorText, answer.c_str()));
    // Every outcome other than Read ends as a bad response, but only an unreadable answer also
    // shows the alert. Nothing has been stored by then.
    if (limits.outcome != SoftwareLimits::Outcome::Read) return ReportError(ORVEKQM_ERROR_BADRESPONSE, "");

    const LONG value = lower ? limits.lower : limits.upper;
    Store(limit, value);
    LongMember& travel = lower ? m_scope.m_LowerLimit : m_scope.m_UpperLimit;
    // The travel limit announces itself only when it really changes, so repeated reads stay quiet.
    if (CachedLong(travel) != value) HiddenSet(travel, value);
    LONG bottom = 0, top = 0;
    m_scope.m_Value.GetLimits(bottom, top);
    // Only the limit that was read is replaced; the other keeps Value's present bound. With a
    // range of 0 to 10000 and a lower limit of 500, Value gets 500 to 10000. The step argument 0
    // keeps Position's step.
    if ((lower ? bottom : top) != value) {
        (lower ? bottom : top) = value;
        m_scope.m_Value.SetLimits(bottom, top);
        SetPositionRange(bottom, top, 0);
        // Fired after both ranges are set, so a listener to either event finds Value and Position
        // in agreement.
        m_scope.m_Value.Fire_PropertiesChanged();
        m_Position.Fire_PropertiesChanged();
    }
    *pVal = value;
    return ReportError(S_OK, "");
}

HRESULT CZDrive::get_SoftwareLowerLimit(VARIANT* pVal) { return MemberAsVariant(m_SoftwareLowerLimit, pVal); }
HRESULT CZDrive::put_SoftwareLowerLimit(VARIANT newVal) { return m_SoftwareLowerLimit.put_Value(newVal); }
HRESULT CZDrive::get__SoftwareLowerLimit(LONG* pVal) { return ReadSoftwareLimit(true, pVal); }
HRESULT CZDrive::put__SoftwareLowerLimit(LONG newVal) {
    return SetSoftwareLimit(true, static_cast<int>(LimitOp::Value), newVal);
}
HRESULT CZDrive::get_SoftwareUpperLimit(VARIANT* pVal) { return MemberAsVariant(m_SoftwareUpperLimit, pVal); }
HRESULT CZDrive::put_SoftwareUpperLimit(VARIANT newVal) { return m_SoftwareUpperLimit.put_Value(newVal); }
HRESULT CZDrive::get__SoftwareUpperLimit(LONG* pVal) { return ReadSoftwareLimit(false, pVal); }
HRESULT CZDrive::put__SoftwareUpperLimit(LONG newVal) {
    return SetSoftwareLimit(false, static_cast<int>(LimitOp::Value), newVal);
}

// --- IZDrive: Z escape and refocus ---------------------------------------------------

HRESULT CZDrive::ZEscape() {
    // A second escape must not run: it would overwrite the saved position with the escaped one,
    // and Refocus would lose the way back.
    if (IsEscaped()) return ReportError(S_OK, "");
    LONG position = 0;
    HRESULT hr = get__Value(&position);
    if (FAILED(hr)) return hr;
    // Saved before the checks below; if they refuse, the value does no harm because Refocus reads
    // it only while escaped.
    m_lEscapePosition = position;
    // Pulses for the escape distance, in 64 bits so that neither this product nor the sum with the
    // position overflows.
    const int64_t distance = int64_t{CachedLong(m_scope.m_ValuePerUnit)} * kEscapeMicrometres;
    // A read that fails without a value leaves the stored limit to compare with.
    LONG upper = CachedLong(m_SoftwareUpperLimit);
    get__SoftwareUpperLimit(&upper);
    // With position 9000, distance 2000 and upper limit 10000, 10000 is below 11000, so the escape
    // is refused before any move.
    if (upper < position + distance) return ReportError(ORVEKQM_ERROR_BADPOSITION, "");
    hr = MoveRelative(static_cast<LONG>(distance));
    // Set only after the move was sent, because Move refuses while the drive is escaped.
    if (SUCCEEDED(hr)) Store(m_IsZEscape, 1);
    return hr;
}

HRESULT CZDrive::Refocus() {
    // Without this test a stray call would drive to an old or never saved position.
    if (!IsEscaped()) return ReportError(S_OK, "");
    // The move back is refused while escaped, so the state drops first; a
    // move that fails leaves the drive escaped with its saved position.
    Store(m_IsZEscape, 0);
    HRESULT hr = MoveAbsolute(m_lEscapePosition);
    if (FAILED(hr)) Store(m_IsZEscape, 1);
    return hr;
}

HRESULT CZDrive::get__IsZEscape(EnumStatus* pVal) { return ReportError(CachedTo(m_IsZEscape, pVal), ""); }

HRESULT CZDrive::put__IsZEscape(EnumStatus newVal) {
    // Setting the status performs the move: false refocuses and true escapes. Any other status is
    // an invalid argument and leaves the drive alone.
    if (newVal == StatusFalse) return Refocus();
    if (newVal == StatusTrue) return ZEscape();
    return ReportError(E_INVALIDARG, "");
}

HRESULT CZDrive::get_IsZEscape(VARIANT* pVal) { return MemberAsVariant(m_IsZEscape, pVal); }
HRESULT CZDrive::put_IsZEscape(VARIANT newVal) { return m_IsZEscape.put_Value(newVal); }

// --- IZDrive: drive type ------------------------------------------------------------

HRESULT CZDrive::get_IsSupportedAF(LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    *pVal = m_lZDriveType == ZDriveTypeModuleAF ? 1 : 0;
    return ReportError(S_OK, "");
}

HRESULT CZDrive::get_ZDriveType(VARIANT* pVal) { return MemberAsVariant(m_ZDriveType, pVal); }
HRESULT CZDrive::get__ZDriveType(EnumZDriveType* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    *pVal = static_cast<EnumZDriveType>(m_lZDriveType.load());
    return ReportError(S_OK, "");
}
// Changes the published member. The autofocus checks go by m_lZDriveType, which RecordMountType
// and ResetMountFields write.
HRESULT CZDrive::put__ZDriveType(EnumZDriveType newVal) { return HiddenSet(m_ZDriveType, newVal); }

// --- IZDrive: autofocus ----------------------------------------------------------------

HRESULT CZDrive::get_AfStatus(VARIANT* pVal) { return MemberAsVariant(m_AfStatus, pVal); }
HRESULT CZDrive::put_AfStatus(VARIANT newVal) { return m_AfStatus.put_Value(newVal); }

HRESULT CZDrive::get__AfStatus(EnumAfStatus* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    *pVal = AfStatusUnknown;
    CComPtr<IDevice> device;
    HRESULT hr = AfDevice(device, false);
    if (FAILED(hr)) return ReportError(hr, "");
    LONG status = CachedLong(m_AfStatus);
    // A known status is answered from the cache, which OnValueLine keeps current; the device is
    // asked only while the status is unknown.
    if (status != AfStatusUnknown) {
        // A cached value outside the accepted statuses is reset to unknown and returned as such,
        // so the next call asks the device.
        if (!IsFocusStatus(status) && status != AfStatusOutOfRange) {
            status = AfStatusUnknown;
            Store(m_AfStatus, status);
        }
        *pVal = static_cast<EnumAfStatus>(status);
        return ReportError(S_OK, "");
    }
    LONG code = AfStatusUnknown;
    hr = ReadLong(device, kReadAfStatus, code, code);
    if (FAILED(hr)) return ReportError(hr, "");
    status = AfStatusOfCode(code);
    Store(m_AfStatus, status);
    *pVal = static_cast<EnumAfStatus>(status);
    return ReportError(S_OK, "");
}

HRESULT CZDrive::put__AfStatus(EnumAfStatus newVal) { return HiddenSet(m_AfStatus, newVal); }

HRESULT CZDrive::get_AF(VARIANT* pVal) { return MemberAsVariant(m_AF, pVal); }
HRESULT CZDrive::put_AF(VARIANT newVal) { return m_AF.put_Value(newVal); }

HRESULT CZDrive::get__AF(EnumAf* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device;
    HRESULT hr = AfDevice(device, false);
    if (FAILED(hr)) return ReportError(hr, "");
    LONG mode = CachedLong(m_AF);
    // As with the status, the device is asked only while the mode is unknown; later changes arrive
    // as status lines.
    if (mode == AfUnknown) {
        LONG code = AfUnknown;
        hr = ReadLong(device, kReadAfMode, code, code);
        if (FAILED(hr)) return ReportError(hr, "");
        mode = AfModeOfCode(code);
        Store(m_AF, mode);
    }
    *pVal = static_cast<EnumAf>(mode);
    return ReportError(S_OK, "");
}

HRESULT CZDrive::put__AF(EnumAf newVal) {
    CComPtr<IDevice> device;
    HRESULT hr = AfDevice(device, true);
    if (SUCCEEDED(hr)) hr = SendLong(device, kSetAfMode, newVal);
    // A failed send leaves the old mode in the cache. The store fires no event.
    if (SUCCEEDED(hr)) Store(m_AF, newVal);
    return ReportError(hr, "");
}

HRESULT CZDrive::SearchAF(EnumAfSearch lValue) {
    CComPtr<IDevice> device;
    HRESULT hr = AfDevice(device, true);
    if (FAILED(hr)) return ReportError(hr, "");
    // A drive already in focus reports success without a new search.
    if (IsFocusStatus(CachedLong(m_AfStatus))) return ReportError(S_OK, "");
    hr = qm::sdk::SendDeviceString(device, SearchCommand(lValue));
    if (SUCCEEDED(hr)) {
        // The simulator's search succeeds at once. With a controller the cached status is still
        // the earlier one when the event below fires, and the outcome arrives as a status line.
        if (IsSimulated(device)) Store(m_AfStatus, AfStatusJustFocus);
        m_AfStatus.Fire_ValueChanged();
    }
    return ReportError(hr, "");
}

HRESULT CZDrive::StopAF() {
    CComPtr<IDevice> device;
    HRESULT hr = AfDevice(device, true);
    if (SUCCEEDED(hr)) hr = qm::sdk::SendDeviceString(device, kStopAf);
    return ReportError(hr, "");
}

HRESULT CZDrive::ReadAfLong(const char* command, CQelParamMember& member, LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device;
    HRESULT hr = AfDevice(device, false);
    // The cached value is the prefill, so the simulator returns what was last stored. On failure
    // both the member and the caller's variable keep their values.
    LONG value = CachedLong(member);
    if (SUCCEEDED(hr)) hr = ReadLong(device, command, value, value);
    if (SUCCEEDED(hr)) {
        Store(member, value);
        *pVal = value;
    }
    return ReportError(hr, "");
}

HRESULT CZDrive::SendAfLong(const char* command, CQelParamMember& member, LONG value) {
    CComPtr<IDevice> device;
    HRESULT hr = AfDevice(device, false);
    if (SUCCEEDED(hr)) hr = SendLong(device, command, value);
    // Stored after the send, so the cache never holds an offset or mode that failed to go out.
    if (SUCCEEDED(hr)) Store(member, value);
    return ReportError(hr, "");
}

HRESULT CZDrive::get_AfOffset(VARIANT* pVal) { return MemberAsVariant(m_AfOffset, pVal); }
HRESULT CZDrive::put_AfOffset(VARIANT newVal) { return m_AfOffset.put_Value(newVal); }
HRESULT CZDrive::get__AfOffset(LONG* pVal) { return ReadAfLong(kReadAfOffset, m_AfOffset, pVal); }
HRESULT CZDrive::put__AfOffset(LONG newVal) { return SendAfLong(kSetAfOffset, m_AfOffset, newVal); }

HRESULT CZDrive::get_IsAfSearch(VARIANT* pVal) { return MemberAsVariant(m_IsAfSearch, pVal); }
HRESULT CZDrive::get__IsAfSearch(EnumStatus* pVal) { return ReportError(CachedTo(m_IsAfSearch, pVal), ""); }
HRESULT CZDrive::put__IsAfSearch(EnumStatus newVal) { return HiddenSet(m_IsAfSearch, newVal); }

HRESULT CZDrive::get_AfOffsetMode(VARIANT* pVal) { return MemberAsVariant(m_AfOffsetMode, pVal); }
HRESULT CZDrive::put_AfOffsetMode(VARIANT newVal) { return m_AfOffsetMode.put_Value(newVal); }
HRESULT CZDrive::get__AfOffsetMode(EnumStatus* pVal) {
    LONG mode = 0;
    // A null pVal is passed on as null so that ReadAfLong reports E_POINTER; that failure also
    // keeps the next line from writing through it.
    HRESULT hr = ReadAfLong(kReadAfOffsetMode, m_AfOffsetMode, pVal ? &mode : nullptr);
    if (SUCCEEDED(hr)) *pVal = static_cast<EnumStatus>(mode);
    return hr;
}
HRESULT CZDrive::put__AfOffsetMode(EnumStatus newVal) { return SendAfLong(kSetAfOffsetMode, m_AfOffsetMode, newVal); }

HRESULT CZDrive::get_AfSearchMode(VARIANT* pVal) { return MemberAsVariant(m_AfSearchMode, pVal); }
HRESULT CZDrive::get__AfSearchMode(EnumSearchMode* pVal) { return ReportError(CachedTo(m_AfSearchMode, pVal), ""); }
HRESULT CZDrive::put__AfSearchMode(EnumSearchMode newVal) { return HiddenSet(m_AfSearchMode, newVal); }

// --- reads at linking -------------------------------------------------------------------

HRESULT CZDrive::ReadAfOffsetValues() {
    CComPtr<IDevice> device = Device();
    // Having nothing to read counts as success, which lets AfterLink and OnValueLine call this
    // without checking the drive first.
    if (!device || IsSimulated(device) || m_lZDriveType != ZDriveTypeModuleAF) return S_OK;
    std::string answer;
    HRESULT hr = qm::sdk::ReadDeviceString(device, kReadOffsetValues, nullptr, answer);
    if (SUCCEEDED(hr)) {
        auto values = ParseOffsetValues(answer);
        // Checked before the first store, so a malformed answer leaves mode, offset and limits as
        // they were.
        if (!values) return ReportError(ORVEKQM_ERROR_BADRESPONSE, "");
        Store(m_AfOffsetMode, values->mode);
        Store(m_AfOffset, values->offset);
        m_AfOffset.SetLimits(values->lower, values->upper);
        // Events wait until mode, offset and limits are all stored, so no listener sees a new
        // offset with old limits.
        m_AfOffsetMode.Fire_ValueChanged();
        m_AfOffset.Fire_PropertiesChanged();
        m_AfOffset.Fire_ValueChanged();
    }
    return ReportError(hr, "");
}

HRESULT CZDrive::ReadNosepiecePosition() {
    CComPtr<IDevice> device;
    HRESULT hr = LinkedDevice(device);
    if (FAILED(hr)) return ReportError(hr, "");
    // The simulator answers with what it is given: its own objective position.
    LONG position = qm::simulator::Simulator().elements.objectivePosition;
    // A failed read or an answer of 0 keeps the last known nosepiece position, and the method
    // still reports success.
    if (SUCCEEDED(ReadLong(device, kReadNosepiecePosition, position, position)) && position != 0)
        m_lNosepiecePosition = position;
    return S_OK;
}

// --- hooks of the accessory framework ---------------------------------------------------

MountKind CZDrive::ClassifyMountType(long type) {
    // Type 0 means no drive, the two known types count as mounted, and any other number is
    // unknown.
    if (type == 0) return MountKind::NotMounted;
    return type == ZDriveTypeZKA_ZKB || type == ZDriveTypeModuleAF ? MountKind::Mounted : MountKind::Unknown;
}

// Decides from here on whether autofocus calls reach the device or return E_NOTIMPL.
void CZDrive::RecordMountType(long type) { m_lZDriveType = static_cast<LONG>(type); }

bool CZDrive::ApplyRangeReply(const std::string& reply) {
    auto range = ParseTravelRange(reply);
    // An unreadable reply is turned down before any member has changed.
    if (!range) return false;
    Store(m_scope.m_LowerLimit, range->lower);
    Store(m_scope.m_UpperLimit, range->upper);
    LONG lower = 0, upper = 0;
    // The old limits and step are taken before the loop overwrites them, because the comparison
    // below decides whether events are fired.
    m_scope.m_Value.GetLimits(lower, upper);
    const LONG step = StepOf(m_scope.m_Value);
    const bool changed = lower != range->lower || upper != range->upper || (range->step != 0 && range->step != step);
    // A step of 0 in the reply means keep the present one. From 0 to 10000 with step 1, a reply of
    // 0 to 12000 with step 0 counts as changed and leaves the step at 1.
    const LONG newStep = range->step != 0 ? range->step : step;
    for (LongMember* member : {&m_scope.m_Value, &m_SoftwareLowerLimit, &m_SoftwareUpperLimit}) {
        member->SetLimits(range->lower, range->upper);
        SetStep(*member, newStep);
    }
    // Position follows Value on every probe, not only when Value's range moved.
    SetPositionRange(range->lower, range->upper, newStep);
    // Fired only once all four members have the new range, and not at all when a probe repeats the
    // old one.
    if (changed) {
        m_scope.m_Value.Fire_PropertiesChanged();
        m_Position.Fire_PropertiesChanged();
        m_SoftwareLowerLimit.Fire_PropertiesChanged();
        m_SoftwareUpperLimit.Fire_PropertiesChanged();
    }
    return true;
}

void CZDrive::ResetMountFields() {
    // Back to the type that ClassifyMountType calls not mounted, which turns autofocus calls away
    // until a type is recorded again.
    m_lZDriveType = 0;
    // The simulator has no autofocus that could be in focus.
    if (IsSimulated(Device())) Store(m_AfStatus, AfStatusOutOfRange);
}

void CZDrive::AfterLink() {
    // Unlinking (no device) reads nothing.
    if (!Device()) return;
    const LONG controller = m_lControllerType;
    if (controller != QM_Controller && controller != X_Controller && controller != AF_Controller) return;
    // Taken first so that a later line repeating this position does not set off another read of
    // the offset values.
    ReadNosepiecePosition();
    if (m_lZDriveType == ZDriveTypeModuleAF) {
        EnumAf mode = AfUnknown;
        // The returned values are dropped; the calls are made to fill the cached mode and status,
        // and a failure does not stop the reads that follow.
        get__AF(&mode);
        EnumAfStatus status = AfStatusUnknown;
        get__AfStatus(&status);
    }
    ReadAfOffsetValues();
    LONG position = 0;
    // Brings Value and Position to the drive's real position in one read.
    get__Value(&position);
}

void CZDrive::OnValueLine(const std::string& line) {
    const StatusLine parsed = ParseStatusLine(line);
    auto changeTo = [](CQelParamMember& member, LONG value) {
        // Repeated lines with an unchanged value store nothing and fire nothing.
        if (CachedLong(member) != value) HiddenSet(member, value);
    };
    switch (parsed.kind) {
        case StatusKind::Position: {
            // Value's member keeps a put's target as soon as the move is sent, so
            // a line that reports that target still has Position to bring along.
            const LONG clipped =
                ClipToLimits(parsed.value, CachedLong(m_scope.m_LowerLimit), CachedLong(m_scope.m_UpperLimit));
            // At 100 pulses per unit, a line reporting 2550 gives 25.5. If Value already holds
            // 2550 but Position still shows 20, the second comparison below lets the update
            // through.
            const double micrometres = static_cast<double>(clipped) / CachedLong(m_scope.m_ValuePerUnit);
            if (parsed.value != CachedLong(m_scope.m_Value) || CachedDouble(m_Position) != micrometres) {
                StorePosition(clipped);
                m_scope.m_Value.Fire_ValueChanged();
                m_Position.Fire_ValueChanged();
            }
            break;
        }
        case StatusKind::Limit: changeTo(m_Limitation, parsed.value); break;
        case StatusKind::AfMode: changeTo(m_AF, parsed.value); break;
        case StatusKind::AfSearch: changeTo(m_IsAfSearch, parsed.value); break;
        case StatusKind::AfStatus: changeTo(m_AfStatus, parsed.value); break;
        case StatusKind::NosepiecePosition:
            // Another objective brings its own offset values, so they are read again, but only for
            // a real change; 0 and a repeat of the known position are ignored.
            if (parsed.value != 0 && parsed.value != m_lNosepiecePosition) {
                m_lNosepiecePosition = parsed.value;
                ReadAfOffsetValues();
            }
            break;
        case StatusKind::AfOffset:
            // An offset of 0 in a status line is ignored and the cached offset stays.
            if (parsed.value != 0) changeTo(m_AfOffset, parsed.value);
            break;
        case StatusKind::AfOffsetMode: changeTo(m_AfOffsetMode, parsed.value); break;
        case StatusKind::AfSearchMode: changeTo(m_AfSearchMode, parsed.value); break;
        // Recognised lines of this kind change no member and are dropped like unknown ones.
        case StatusKind::AfRun:
        case StatusKind::None: break;
    }
}
