#pragma once
// What the ND filter and the epi shutter share: both exist only while the
// reflected-light port carries a fibre illuminator, which the port's probe
// ("rIFA2") and mount lines report as its fibre type, and both publish that
// type as their FiberType member. The class adds its own members and
// commands on top.
#include <atomic>

#include "SDK/accessories/AccessoryMemberInfo.h"
#include "SDK/accessories/FibreProtocol.h"
#include "SDK/accessories/ScopeAccessoryMembersImpl.h"
#include "SDK/core/QelParamEnumTables.h"

inline const QelParamInfo kFiberTypeInfo = qm::sdk::MemberInfo("FiberType", 0xE9, qm::sdk::kMemberReadOnly);

template <class T, class I, const IID* piid>
class IFibreAccessoryImpl : public IScopeAccessoryMembersImpl<T, I, piid> {
public:
    HRESULT STDMETHODCALLTYPE get_FiberType(VARIANT* pVal) override {
        return qm::sdk::MemberAsVariant(m_FiberType, pVal);
    }
    HRESULT STDMETHODCALLTYPE get__FiberType(EnumFiberType* pVal) override {
        if (pVal == nullptr) return this->ReportError(E_POINTER, "");
        *pVal = static_cast<EnumFiberType>(m_lFiberType.load());
        return this->ReportError(S_OK, "");
    }
    // The hidden setter: the member only; the fibre type stays the probe's.
    HRESULT STDMETHODCALLTYPE put__FiberType(EnumFiberType newVal) override {
        qm::sdk::StoreLong(m_FiberType, newVal, true);
        return S_OK;
    }

    // --- hooks of the accessory framework -----------------------------------
    // Mount lines carry 0 to 5; a probe takes anything but a fibre as not mounted.
    MountKind ClassifyMountType(long type) {
        const auto mounted = qm::fibre::MountedOfLine(type);
        if (!mounted) return MountKind::Unknown;
        return *mounted ? MountKind::Mounted : MountKind::NotMounted;
    }
    long ProbedMountType(long number) { return qm::fibre::FibreTypeOfProbe(number); }
    void RecordMountType(long type) { m_lFiberType = static_cast<LONG>(type); }

    LONG FibreType() const { return m_lFiberType; }

protected:
    IFibreAccessoryImpl() = default;
    ~IFibreAccessoryImpl() = default;

    CQelParMemTypedEnum<EnumFiberType> m_FiberType{static_cast<I*>(this), kFiberTypeInfo, kEnumFiberTypeItems};
    // 0 none, 3 or 4 the fibre illuminator; written by probes and mount lines
    // on the window thread, read by client calls.
    std::atomic<LONG> m_lFiberType{0};
};
