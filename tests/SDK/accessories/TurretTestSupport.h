#pragma once
// What the turret and element tests share: the registered type libraries (the
// parameter members reach their owner's hidden properties through one) and a
// sink on a parameter member.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SDK/accessories/AccessoryAlert.h"
#include "SDK/accessories/ParamMemberAccess.h"
#include "SDK/core/OrvekQmDispatch.h"
#include "SDK/core/SimulatorDevice.h"
#include "platform/com/TypeLib.h"
#include "tests/SDK/accessories/AccessoryFixture.h"
#include "tests/SDK/accessories/FakeNumberDevice.h"
#include "tests/SDK/module/ValueChangedSink.h"

namespace qm::test {

inline constexpr HRESULT kNoDevice = static_cast<HRESULT>(0xE00004B9u);
inline constexpr HRESULT kBadResponse = static_cast<HRESULT>(0xE00004B5u);
inline constexpr HRESULT kUnsafe = static_cast<HRESULT>(0xE00004BEu);
inline constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0xE00004BBu);
inline constexpr HRESULT kNotCustom = static_cast<HRESULT>(0xE0000515u);
inline constexpr HRESULT kBadPosition = static_cast<HRESULT>(0xE0000518u);
inline constexpr HRESULT kBadCode = static_cast<HRESULT>(0xE0000519u);
inline constexpr HRESULT kNotMounted = static_cast<HRESULT>(0xE000051Au);
// The device object's own refusal of a move as prohibited.
inline constexpr HRESULT kDeviceUnsafe = ORVEKQM_ERROR_UNSAFE;

inline void RegisterOrvekQmTypeLibrary() {
    RegisterOrvekQmLibrary();
    RegisterParameterComponent();
}

// A sink advised on one parameter object for the life of the helper.
class MemberEvents {
public:
    explicit MemberEvents(const VARIANT& parameter) {
        EXPECT_EQ(parameter.vt, VT_DISPATCH);
        parameter.pdispVal->QueryInterface(IID_IQelParameter, reinterpret_cast<void**>(&m_parameter));
        EXPECT_EQ(AtlAdvise(m_parameter, &sink, IID_IQelParameterEvents, &m_cookie), S_OK);
    }
    ~MemberEvents() { AtlUnadvise(m_parameter, IID_IQelParameterEvents, m_cookie); }
    IQelParameter* Parameter() { return m_parameter; }
    // The cached value, read without a call to the owner.
    LONG Cached() { return sdk::CachedLong(*static_cast<CQelParamMember*>(m_parameter.p)); }
    bool ReadOnly() {
        VARIANT_BOOL readOnly = VARIANT_FALSE;
        m_parameter->get_IsReadOnly(&readOnly);
        return readOnly != VARIANT_FALSE;
    }
    std::pair<LONG, LONG> Range() {
        CComVariant lower, upper;
        m_parameter->get_Minimum(&lower);
        m_parameter->get_Maximum(&upper);
        return {lower.lVal, upper.lVal};
    }

    ValueChangedSink sink;

private:
    CComPtr<IQelParameter> m_parameter;
    DWORD m_cookie = 0;
};

}  // namespace qm::test
