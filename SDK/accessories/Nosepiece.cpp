/*
 * Turns the objective turret by text commands and keeps cached members in step with it. A move,
 * step or mode write picks its command by controller type, sends it, and stores the new position
 * or mode once the controller has accepted it; the position stored is the computed one, not one
 * read back. Status lines update that cached position while the nosepiece is mounted. The mount,
 * range and link hooks fill the same members, and later calls depend on them: Move, for example,
 * consults the cached control mode to decide whether a direct move is allowed.
 */
#include "SDK/accessories/Nosepiece.h"

#include "SDK/accessories/DeviceCalls.h"
#include "SDK/accessories/ParamMemberAccess.h"
#include "SDK/accessories/TurretProtocol.h"
#include "SDK/core/QelParamEnumTables.h"
#include "SDK/core/SimulatorDevice.h"
#include "platform/base/CodePage.h"
#include "platform/base/Format.h"

using qm::sdk::CachedLong;
using qm::sdk::MemberAsVariant;
using qm::sdk::StoreLong;

namespace {

constexpr LONG kPositions = kNosepiecePositions;
// From this firmware the 860PH and HRBS-N controllers move directly under a Z limit.
constexpr LONG kDirectMoveFirmware = 210;

// Types 1 to 4 take the interlock digit in their move and step commands; types 5 and 6 take none.
bool IsClassic(LONG type) { return type >= 1 && type <= 4; }
bool IsUprightNew(LONG type) { return type == 5 || type == 6; }

// The value goes in as well as out, so callers set it to a meaningful default before the call.
HRESULT ReadLong(IDevice* device, const char* command, LONG& value) {
    CComBSTR text(qm::ToUtf16(command).c_str());
    return device->GetLongData(nullptr, text, &value);
}

// Gives -1 past the end of the text, so a short reply cannot cause a read out of bounds.
int DigitAt(const std::string& text, std::size_t at) { return at < text.size() ? text[at] - '0' : -1; }

// Sets the flag only when it differs and never clears `changed`, so several calls in a row can
// share one variable.
template <class R>
void SetReadOnly(R& member, bool readOnly, bool& changed) {
    VARIANT_BOOL current = VARIANT_FALSE;
    member.CQelParamMember::get_IsReadOnly(&current);
    if ((current != VARIANT_FALSE) == readOnly) return;
    // The qualified name calls the base member's own function, bypassing any override in R.
    member.CQelParamMember::put_IsReadOnly(readOnly ? VARIANT_TRUE : VARIANT_FALSE);
    changed = true;
}

}  // namespace

CNosepiece::CNosepiece()
    : m_scope(Owner(), TurretScopeRanges(kPositions)),
      m_turret(Owner(), kPositions),
      m_NosepieceControl(Owner(), kNosepieceControlInfo, kEnumNosepieceControlItems),
      m_objectives(static_cast<INosepiece*>(this)) {}

CNosepiece::~CNosepiece() = default;

HRESULT CNosepiece::InterfaceSupportsErrorInfo(REFIID riid) {
    return riid == IID_INosepiece1 || riid == IID_INosepiece ? S_OK : S_FALSE;
}

// --- state ----------------------------------------------------------------------

bool CNosepiece::IsUnsafe(HRESULT hr) { return qm::sdk::IsSdkCode(hr, ORVEKQM_ERROR_UNSAFE); }

// Device index 0 is the simulator. The -1 start value keeps an index that was never filled in from
// passing as 0.
bool CNosepiece::IsSimulator(IDevice* device) {
    LONG index = -1;
    return SUCCEEDED(ReadLong(device, "DEVICEINDEX", index)) && index == 0;
}

// --- status lines -------------------------------------------------------------------

HRESULT CNosepiece::_OnStatusChanged(BSTR strStatus) {
    const std::string line = strStatus != nullptr ? qm::ToUtf8(strStatus) : std::string();
    // Reading starts at the last character, so just a final digit counts: a line ending in "3"
    // gives 3. The empty check keeps size() - 1 from wrapping around.
    const long last = line.empty() ? 0 : qm::sdk::NumberAt(line, line.size() - 1);
    if (line.find("DEVICE VALUE: NOSEPIECE ISMOUNTED") != std::string::npos) {
        // The autofocus controller's nosepiece is probed, not reported.
        if (ControllerType() != AF_Controller) {
            const EnumStatus state = last != 0 ? StatusTrue : StatusFalse;
            if (state != MountState()) StoreMountState(state, true);
        }
    } else if (MountState() == StatusTrue) {
        // Position lines count only while mounted, and one that repeats the cached position is
        // dropped.
        if (line.find("DEVICE VALUE: NOSEPIECE POSITION") != std::string::npos &&
            last != CachedLong(m_turret.m_Position))
            StorePosition(last, last != 0);
    } else if (line.find(kMountChangedLine) != std::string::npos) {
        EnumStatus scratch = StatusUnknown;
        // The result is not used here; the call is made for its effect alone.
        get__IsMounted(&scratch);
    }
    return ReportError(S_OK, "");
}

// --- position -------------------------------------------------------------------------

HRESULT CNosepiece::get__Value(LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    *pVal = StoredPosition();
    HRESULT hr = ReadLong(device, "rRAR", *pVal);
    // A position of 0 is returned to the caller but not cached, so the last real position stays in
    // m_Value.
    if (SUCCEEDED(hr) && *pVal != 0) StoreLong(m_scope.m_Value, *pVal, false);
    return hr;
}

HRESULT CNosepiece::put__Value(LONG newVal) { return Move(newVal); }

// Chooses the command by controller type. Types 1 to 4 send digit and target together, so digit 1
// and target 3 give "cRDM13". Types 5 and 6 send "cRDC" with the target, except for the moves
// across the front handled below. Other types are not implemented.
HRESULT CNosepiece::Move(LONG target) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    // Cleared at the start so that the flag speaks for this move and not for an earlier one.
    m_lControlError = 0;
    const LONG type = ControllerType();
    const LONG from = StoredPosition();
    HRESULT hr = S_OK;
    bool stepped = false;
    if (IsClassic(type)) {
        int digit = 0;
        hr = InterlockDigit(digit);
        if (FAILED(hr)) return ReportError(hr, "");
        hr = qm::sdk::SendDeviceString(device, qm::Format("cRDM%d%d", digit, int(target)));
    } else if (IsUprightNew(type)) {
        LONG firmware = 0;
        // A direct move needs all three: a firmware that could be read, at least 210, and a cached
        // mode of exactly ZLimit. If the firmware read fails, the cautious path is taken.
        const bool direct = SUCCEEDED(ReadLong(device, "GET_FIRM_VERSION", firmware)) &&
                            firmware >= kDirectMoveFirmware && CachedLong(m_NosepieceControl) == ZLimit;
        if (!direct && ((from == 1 && target == 4) || (from == 2 && target == 5))) {
            // Three steps forward instead of the move across the front position.
            stepped = true;
            // The target is counted up from the start with each accepted step: from 1 it runs 2,
            // 3, 4, and from 2 it runs 3, 4, 5.
            target = from;
            for (int i = 0; i < 3 && SUCCEEDED(hr); ++i) {
                hr = qm::sdk::SendDeviceString(device, "cRCW");
                if (SUCCEEDED(hr)) ++target;
            }
        } else if (!direct && from == 1 && target == 5) {
            // From 1 to 5 is refused here before any move command is sent.
            return ReportError(ORVEKQM_ERROR_UNSAFE, "");
        } else {
            hr = qm::sdk::SendDeviceString(device, qm::Format("cRDC%d", int(target)));
        }
    } else {
        return ReportError(E_NOTIMPL, "");
    }
    if (IsUnsafe(hr)) {
        // Already there: the controller's refusal to move is no failure.
        if (!stepped && CachedLong(m_turret.m_Position) == target) hr = S_OK;
        else m_lControlError = 1;
    }
    // Without success the cached position stays as it was, since it is the start point for later
    // moves and steps.
    if (SUCCEEDED(hr) && m_lControlError == 0) StorePosition(target, true);
    return ReportError(hr, "");
}

HRESULT CNosepiece::Forward() { return Step(true); }
HRESULT CNosepiece::Reverse() { return Step(false); }

HRESULT CNosepiece::Step(bool forward) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    m_lControlError = 0;
    const LONG type = ControllerType();
    const char* command = forward ? "cRCW" : "cRCC";
    HRESULT hr;
    if (IsClassic(type)) {
        int digit = 0;
        hr = InterlockDigit(digit);
        if (FAILED(hr)) return ReportError(hr, "");
        // The digit follows the command directly, so digit 1 gives "cRCW1" forward and "cRCC1" in
        // reverse.
        hr = qm::sdk::SendDeviceString(device, qm::Format("%s%d", command, digit));
    } else if (IsUprightNew(type)) {
        hr = qm::sdk::SendDeviceString(device, command);
    } else {
        return ReportError(E_NOTIMPL, "");
    }
    if (SUCCEEDED(hr)) {
        // The new position is worked out from the direction; nothing is read back from the
        // controller.
        StorePosition(SteppedPosition(forward), true);
    } else if (IsUnsafe(hr)) {
        m_lControlError = 1;
    }
    return ReportError(hr, "");
}

HRESULT CNosepiece::LimitedReverse() {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    if (!IsUprightNew(ControllerType())) return ReportError(E_NOTIMPL, "");
    m_lControlError = 0;
    HRESULT hr = qm::sdk::SendDeviceString(device, "cRCR");
    // The count stops at the lower limit: with a limit of 1, a step back from 1 stores max(0, 1) =
    // 1.
    if (SUCCEEDED(hr)) StorePosition(std::max(StoredPosition() - 1, CachedLong(m_scope.m_LowerLimit)), true);
    else if (IsUnsafe(hr)) m_lControlError = 1;
    return ReportError(hr, "");
}

// --- objectives and interlock --------------------------------------------------------------

HRESULT CNosepiece::get_Objectives(IObjectives** pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    return ReportError(m_objectives.QueryInterface(pVal), "");
}

HRESULT CNosepiece::get_IsNosepieceControlError(LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    *pVal = m_lControlError;
    return ReportError(S_OK, "");
}

bool CNosepiece::KeepsInterlockSetting() {
    const LONG type = ControllerType();
    return type == 1 || type == 2 || type == 4;
}

// --- control mode ---------------------------------------------------------------------------

HRESULT CNosepiece::get_NosepieceControl(VARIANT* pVal) { return MemberAsVariant(m_NosepieceControl, pVal); }
HRESULT CNosepiece::put_NosepieceControl(VARIANT newVal) { return m_NosepieceControl.put_Value(newVal); }

HRESULT CNosepiece::get__NosepieceControl(EnumNosepieceControl* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    const LONG type = ControllerType();
    if (type == QMOTYK_Controller) {
        *pVal = NosepieceControlNone;
        return ReportError(S_OK, "");
    }
    // Types 5 and 6 with firmware below 210 report no control mode, and the controller is not
    // asked for one. A failed firmware read goes on to the query.
    if (IsUprightNew(type)) {
        LONG firmware = 0;
        if (SUCCEEDED(ReadLong(device, "GET_FIRM_VERSION", firmware)) && firmware < kDirectMoveFirmware) {
            *pVal = NosepieceControlNone;
            return ReportError(S_OK, "");
        }
    }
    // The digits start from the cached mode. They serve as prefill for the reads, and a digit that
    // is not read keeps its cached value.
    auto [zLimit, skip] = qm::turret::DigitsOfControl(CachedLong(m_NosepieceControl));
    std::string reply;
    if (IsUprightNew(type)) {
        HRESULT hr = qm::sdk::ReadDeviceString(device, "rRFR", qm::Format("%d", zLimit).c_str(), reply);
        if (FAILED(hr)) return ReportError(hr, "");
        if (reply.empty()) return ReportError(ORVEKQM_ERROR_BADRESPONSE, "");
        // Types 5 and 6 answer with the bare digit. The others put the item number and a colon
        // first, so in "1:1" the digit is at index 2.
        zLimit = DigitAt(reply, 0);
    } else {
        HRESULT hr = qm::sdk::ReadDeviceString(device, "rRFR1", qm::Format("1:%d", zLimit).c_str(), reply);
        if (FAILED(hr)) return ReportError(hr, "");
        if (reply.size() <= 2) return ReportError(ORVEKQM_ERROR_BADRESPONSE, "");
        zLimit = DigitAt(reply, 2);
    }
    // These types alone have a skip digit to read. A failed or short reply is no error: the cached
    // digit stands.
    if (type == 1 || type == 2 || type == 4) {
        if (SUCCEEDED(qm::sdk::ReadDeviceString(device, "rRFR2", qm::Format("2:%d", skip).c_str(), reply)) &&
            reply.size() > 2)
            skip = DigitAt(reply, 2);
    }
    if (auto mode = qm::turret::ControlOfDigits(zLimit, skip)) *pVal = *mode;
    return ReportError(S_OK, "");
}

// Splits the mode into a Z limit digit and a skip digit and sends what the controller type
// accepts. The skip digit goes to types 1, 2 and 4 alone, as a second command sent after the first
// has succeeded.
HRESULT CNosepiece::put__NosepieceControl(EnumNosepieceControl newVal) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    const LONG type = ControllerType();
    if (type != AF_Controller && !IsUprightNew(type) && type != 1 && type != 2 && type != 4)
        return ReportError(E_NOTIMPL, "");
    if (newVal < NosepieceControlNone || newVal > ZLimitAndSkip) return ReportError(ORVEKQM_ERROR_INVALIDARG, "");
    const auto [zLimit, skip] = qm::turret::DigitsOfControl(newVal);
    HRESULT hr;
    if (type == AF_Controller) {
        hr = qm::sdk::SendDeviceString(device, qm::Format("cRFS1:%d", zLimit));
    } else if (IsUprightNew(type)) {
        hr = qm::sdk::SendDeviceString(device, qm::Format("cRFS%d", zLimit));
    } else {
        hr = qm::sdk::SendDeviceString(device, qm::Format("cRFS%d:%d", 1, zLimit));
        if (SUCCEEDED(hr)) hr = qm::sdk::SendDeviceString(device, qm::Format("cRFS%d:%d", 2, skip));
    }
    // Cached only when the whole write went through, because Move relies on this value.
    if (SUCCEEDED(hr)) StoreLong(m_NosepieceControl, newVal, false);
    return ReportError(hr, "");
}

// --- hooks of the accessory framework ---------------------------------------------------------

HRESULT CNosepiece::BeforeMountProbe(IDevice* device, EnumStatus& state, bool& done) {
    // With `done` left false the probe is not settled here; the autofocus branch sets it true and
    // supplies the state itself.
    done = false;
    const LONG type = ControllerType();
    if (type == AF_Controller) {
        // The autofocus controller answers whether its nosepiece is there.
        done = true;
        LONG answer = qm::simulator::GetSimulationWhoDigit(0);
        HRESULT hr = ReadLong(device, "rRCR", answer);
        // A failed read becomes -1, which is neither 0 nor 1, and so ends as a bad response with
        // the mount state left alone.
        if (FAILED(hr)) answer = -1;
        hr = S_OK;
        if (answer == 0 || answer == 1) {
            state = answer == 1 ? StatusTrue : StatusFalse;
            StoreMountState(state, false);
        } else {
            hr = ORVEKQM_ERROR_BADRESPONSE;
        }
        StoreLong(m_turret.m_IsInterlockEnabled, StatusTrue, false);
        return hr;
    }
    if (type == QM720WKR_Controller) {
        // Without the motorised filter-cube unit there is nothing to interlock with.
        std::string reply;
        const std::string prefill = qm::Format("6:%d", qm::simulator::GetSimulationWhoDigit(3));
        // The value follows "6:", so "6:0" turns the interlock off and locks the setting. A failed
        // or short reply leaves both as they are.
        if (SUCCEEDED(qm::sdk::ReadDeviceString(device, "rIFA6", prefill.c_str(), reply)) && reply.size() > 2 &&
            qm::sdk::NumberAt(reply, 2) != 1) {
            StoreLong(m_turret.m_IsInterlockEnabled, StatusFalse, false);
            m_turret.m_IsInterlockEnabled.CQelParamMember::put_IsReadOnly(VARIANT_TRUE);
        }
    }
    return S_OK;
}

MountKind CNosepiece::ClassifyMountType(long type) {
    if (type == 0) return MountKind::NotMounted;
    return type == 1 ? MountKind::Mounted : MountKind::Unknown;
}

// The last number is the step. ApplyRangeReply treats a step of 0 as a turret that cannot be
// moved.
const char* CNosepiece::RangePrefill() { return ControllerType() == QMOTYK_Controller ? "1:1,5,0" : "1:1,5,1"; }

bool CNosepiece::ApplyRangeReply(const std::string& reply) {
    LONG numbers[4] = {};
    // With fewer than three numbers the reply is rejected before any member is touched.
    if (qm::turret::ParseRangeReply(reply, numbers) < 3) return false;
    const LONG first = numbers[0], last = numbers[1], step = numbers[2];
    bool changed = false;
    CComPtr<IDevice> device = Device();
    if (device && IsSimulator(device)) {
        const bool coded = qm::simulator::Simulator().intelligentNosepiece;
        SetReadOnly(m_scope.m_Value, coded, changed);
        SetReadOnly(m_turret.m_Position, coded, changed);
    }
    // The call stands left of || so that it runs even when `changed` is already true; the other
    // way round it would be skipped.
    changed = TakeRange(first, last) || changed;
    // A turret that reports no step cannot be moved.
    SetReadOnly(m_scope.m_Value, step == 0, changed);
    SetReadOnly(m_turret.m_Position, step == 0, changed);
    if (step != 0) changed = TakeStep(step) || changed;
    if (changed) {
        FireRangeChanged();
        // The collection holds five objectives whatever the controller reports.
        m_objectives.SetCount(last);
    }
    return true;
}

void CNosepiece::AfterLink() {
    // The mode read can succeed without writing a mode, when the digits match none. Starting from
    // Unknown makes that case visible, and the cached mode is then kept.
    EnumNosepieceControl mode = NosepieceControlUnknown;
    if (SUCCEEDED(get__NosepieceControl(&mode)) && mode != NosepieceControlUnknown)
        StoreLong(m_NosepieceControl, mode, false);
    CComPtr<IDevice> device = Device();
    const LONG count = m_objectives.GetCount();
    // Items are numbered from 1. Each objective is given the nosepiece's device, which it needs
    // for its own reads.
    for (LONG i = 1; i <= count; ++i) {
        CComPtr<IObjective> objective;
        if (FAILED(m_objectives.get_Item(i, &objective))) break;
        objective->put__Device(device);
    }
}
