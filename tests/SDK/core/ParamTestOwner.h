/*
 * Declares the COM objects that stand on both sides of the parameter members in tests. The owner
 * builds its members with its own address and a constant record holding a DISPID, and its Invoke
 * uses the DISPID as the key of the device value. Tests change the device side, use a member, then
 * look at the stored value, the put log or the reference count. Neither object deletes itself, so
 * whoever declares one must keep it alive while others hold pointers to it.
 */
#pragma once
// A small owner of parameter members for the tests: an IDispatch whose
// hidden typed properties (by DISPID) read and write a map that stands for
// the device, record every put, and can be told to fail or throw in a get.
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "SDK/core/OrvekQmTypes.h"
#include "SDK/core/QelParMemEnum.h"
#include "SDK/core/QelParMemRange.h"
#include "SDK/core/QelParamEnumTables.h"
#include "tests/support/ParameterComponent.h"

namespace qm::test {

// As a fixture member, declared before the owner: an enumeration member
// creates its set when it is built.
struct RegisteredComponent {
    RegisteredComponent() { RegisterParameterComponent(); }
};

class ParamTestOwner : public IDispatch {
public:
    static constexpr DISPID kValueId = 0xC1;
    static constexpr DISPID kMountedId = 0xC3;
    static constexpr DISPID kSpeedId = 0xC5;
    static constexpr DISPID kVoltageId = 0xC7;
    static constexpr DISPID kStepsId = 0xC9;
    static constexpr DISPID kPlainId = 0xCB;

    static constexpr QelParamInfo kValueInfo{"Value", nullptr, 0.0, 1.0, nullptr, kValueId, 0x18000, nullptr};
    static constexpr QelRangeInfo<LONG> kValueRange{0, -20000, 380000, 1};
    static constexpr QelParamInfo kMountedInfo{"IsMounted", nullptr, 0.0, 1.0, nullptr, kMountedId, 0x10010, nullptr};
    static constexpr QelParamInfo kSpeedInfo{"Speed", nullptr, 0.0, 1.0, nullptr, kSpeedId, 0x18000, nullptr};
    static constexpr QelParamInfo kVoltageInfo{"Voltage", nullptr, 0.0, 1.0, nullptr, kVoltageId, 0x18000, nullptr};
    static constexpr QelRangeInfo<double> kVoltageRange{0.0, 0.0, 12.0, 0.1};
    static constexpr QelParamInfo kStepsInfo{"Steps", "mm", 0.0, 1.0, nullptr, kStepsId, 0x18000, "Every third"};
    // 3 does not divide 11, so the grid is 0, 3, 6, 9 and the maximum lies off it.
    static constexpr QelRangeInfo<LONG> kStepsRange{0, 0, 11, 3};
    // Not forwarded at all: the member keeps its value itself.
    static constexpr QelParamInfo kPlainInfo{"Plain", nullptr, 0.0, 1.0, nullptr, kPlainId, 0x0, nullptr};
    static constexpr QelRangeInfo<LONG> kPlainRange{5, 0, 100, 1};

    // Affects gets only. Throw lets a C++ exception leave Invoke, while Fail returns
    // DISP_E_EXCEPTION with a filled EXCEPINFO; puts are stored in either mode.
    enum class GetMode { Answer, Throw, Fail };
    // Travels in EXCEPINFO::scode, not as the return value of Invoke.
    static constexpr HRESULT kOwnerError = static_cast<HRESULT>(0xE00004B9u);

    ParamTestOwner();
    virtual ~ParamTestOwner() = default;

    // Members are built in declaration order, so these six exist before m_mutex and m_device. A
    // call to Invoke from one of their constructors would use the map too early.
    CQelParMemRange<LONG> value{this, kValueInfo, kValueRange};
    CQelParMemTypedEnum<EnumStatus> mounted{this, kMountedInfo, kEnumStatusMountedItems};
    CQelParMemTypedEnum<EnumSpeed> speed{this, kSpeedInfo, kEnumSpeedItems};
    CQelParMemRange<double> voltage{this, kVoltageInfo, kVoltageRange};
    CQelParMemRange<LONG> steps{this, kStepsInfo, kStepsRange};
    CQelParMemRange<LONG> plain{this, kPlainInfo, kPlainRange};

    // The device side.
    void SetDevice(DISPID id, const VARIANT& value);
    CComVariant Device(DISPID id);
    // Returns a copy, so a test can walk it while further puts arrive.
    std::vector<std::pair<DISPID, CComVariant>> Puts();
    void SetGetMode(GetMode mode) { m_getMode = mode; }
    // Starts at 1 for the test's own hold, so a return to 1 shows that other references were given
    // back.
    LONG References() const { return m_refs; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++m_refs); }
    // Nothing is deleted at zero: the object belongs to the scope that declares it.
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--m_refs); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excepInfo, UINT*) override;

private:
    std::mutex m_mutex;
    std::map<DISPID, CComVariant> m_device;
    std::vector<std::pair<DISPID, CComVariant>> m_puts;
    // Atomic because Invoke reads it before taking the mutex.
    std::atomic<GetMode> m_getMode{GetMode::Answer};
    std::atomic<LONG> m_refs{1};
};

// A sink of IQelParameterEvents that counts what it is told.
class ParamEventSink : public IDispatch {
public:
    // Atomic, so a test may read the counts while events come in on another thread.
    std::atomic<int> valueChanged{0};
    std::atomic<int> propertiesChanged{0};

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    // Fixed counts: the sink keeps no reference count, so References cannot be checked on it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override;
};

}  // namespace qm::test
