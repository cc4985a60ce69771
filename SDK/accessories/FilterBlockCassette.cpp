/*
 * Moves the turret and keeps its cached position in step with the controller. Moves fetch the
 * interlock digit, send a command and then store the new position; status lines store positions
 * and mount changes that come from the controller. The range reply sets limits and step, and
 * AfterLink passes the device on to the filter blocks.
 */
#include "SDK/accessories/FilterBlockCassette.h"

#include "SDK/accessories/DeviceCalls.h"
#include "SDK/accessories/ParamMemberAccess.h"
#include "SDK/accessories/TurretProtocol.h"
#include "SDK/core/QelParamEnumTables.h"
#include "platform/base/CodePage.h"
#include "platform/base/Format.h"

using qm::sdk::CachedLong;
using qm::sdk::StoreLong;

namespace {

constexpr LONG kPositions = qm::filters::kCassettePositions;

}  // namespace

// The collection is a CComMemberObject built on this object: its reference count is the
// cassette's, so a client holding the collection keeps the cassette alive.
CFilterBlockCassette::CFilterBlockCassette()
    : m_scope(Owner(), TurretScopeRanges(kPositions)),
      m_turret(Owner(), kPositions),
      m_filterBlocks(static_cast<IFilterBlockCassette*>(this)) {}

CFilterBlockCassette::~CFilterBlockCassette() = default;

HRESULT CFilterBlockCassette::_OnStatusChanged(BSTR strStatus) {
    const std::string line = strStatus != nullptr ? qm::ToUtf8(strStatus) : std::string();
    // Only the last character is read, so the value is a single digit. The empty test is needed
    // because size() - 1 would wrap around.
    const long last = line.empty() ? 0 : qm::sdk::NumberAt(line, line.size() - 1);
    // Mount lines count in any state, position lines only while mounted. While not mounted, the
    // general mount-changed line leads to a fresh mount query instead.
    if (line.find(kMountProbe.mountLine) != std::string::npos) {
        if (last != MountState()) StoreMountState(static_cast<EnumStatus>(last), true);
    } else if (MountState() == StatusTrue) {
        if (line.find("DEVICE VALUE: FILTERBLOCKCASSETTE POSITION") != std::string::npos &&
            last != CachedLong(m_turret.m_Position))
            StorePosition(last, true);
    } else if (line.find(kMountChangedLine) != std::string::npos) {
        // The query needs somewhere to write; its answer is not used here.
        EnumStatus scratch = StatusUnknown;
        get__IsMounted(&scratch);
    }
    return ReportError(S_OK, "");
}

HRESULT CFilterBlockCassette::get__Value(LONG* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    CComPtr<IDevice> device = Device();
    // The output holds the cached value before the read, and the answer is not stored back.
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    *pVal = CachedLong(m_scope.m_Value);
    CComBSTR command(u"rHAR");
    return device->GetLongData(nullptr, command, pVal);
}

HRESULT CFilterBlockCassette::put__Value(LONG newVal) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    int digit = 0;
    // Without the digit no command can be built, so a failure here ends the move before anything
    // is sent. With digit 1 and position 4 the command is "cHDM14".
    HRESULT hr = InterlockDigit(digit);
    if (SUCCEEDED(hr)) hr = qm::sdk::SendDeviceString(device, qm::Format("cHDM%d%d", digit, int(newVal)));
    if (SUCCEEDED(hr)) StorePosition(newVal, true);
    return ReportError(hr, "");
}

HRESULT CFilterBlockCassette::Forward() { return Step(true); }
HRESULT CFilterBlockCassette::Reverse() { return Step(false); }

HRESULT CFilterBlockCassette::Step(bool forward) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    int digit = 0;
    HRESULT hr = InterlockDigit(digit);
    if (SUCCEEDED(hr)) hr = qm::sdk::SendDeviceString(device, qm::Format(forward ? "cHCW%d" : "cHCC%d", digit));
    // The new position comes from SteppedPosition, not from a read, and is stored only after the
    // command was accepted.
    if (SUCCEEDED(hr)) StorePosition(SteppedPosition(forward), true);
    return ReportError(hr, "");
}

HRESULT CFilterBlockCassette::get_FilterBlocks(IFilterBlocks** pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    return ReportError(m_filterBlocks.QueryInterface(pVal), "");
}

MountKind CFilterBlockCassette::ClassifyMountType(long type) {
    if (type == 0) return MountKind::NotMounted;
    // Other numbers are Unknown, not NotMounted.
    return type == 1 ? MountKind::Mounted : MountKind::Unknown;
}

bool CFilterBlockCassette::ApplyRangeReply(const std::string& reply) {
    LONG numbers[4] = {};
    // Fewer than three numbers leaves limits and step untouched and reports the reply as unusable.
    if (qm::turret::ParseRangeReply(reply, numbers) < 3) return false;
    bool changed = TakeRange(numbers[0], numbers[1]);
    // A step of 0 is ignored. TakeStep stands first in the expression so that it still runs when
    // the range has already changed; one notification then covers both.
    if (numbers[2] != 0) changed = TakeStep(numbers[2]) || changed;
    if (changed) FireRangeChanged();
    return true;
}

void CFilterBlockCassette::AfterLink() {
    CComPtr<IDevice> device = Device();
    const LONG count = m_filterBlocks.GetCount();
    // Items count from 1, and the first one that cannot be fetched ends the loop.
    for (LONG i = 1; i <= count; ++i) {
        CComPtr<IFilterBlock> block;
        if (FAILED(m_filterBlocks.get_Item(i, &block))) break;
        block->put__Device(device);
    }
}
