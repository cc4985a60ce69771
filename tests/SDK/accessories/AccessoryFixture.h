#pragma once
// A fixture for one accessory class against the fake device object: the
// class's object, the fake (a simulator or a controller of a given type),
// alerts recorded instead of shown, status lines handed in, the commands
// sent, and the parameter members read without a command or watched for
// their events.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SDK/accessories/AccessoryAlert.h"
#include "SDK/accessories/ParamMemberAccess.h"
#include "SDK/core/OrvekQmDispatch.h"
#include "SDK/core/SimulatorDevice.h"
#include "platform/com/TypeLib.h"
#include "tests/SDK/accessories/FakeNumberDevice.h"
#include "tests/SDK/core/ParamTestOwner.h"

namespace qm::test {

// The parameter members reach their owners' hidden properties through its
// IDispatch, which takes its type information from the registered library.
inline void RegisterOrvekQmLibrary() {
    static qm::TypeLibrary library({LIBID_ORVEKQMLib, 1, 0, u"ORVEKQMLib", nullptr, sdk::kOrvekQmDispatchInfos});
    ASSERT_EQ(RegisterTypeLib(&library, u"sdk_tests", nullptr), S_OK);
}

// Sets the simulated composition (and so the digits the probes are pre-filled with).
inline void SetComposition(const char* composition) {
    std::strcpy(simulator::Simulator().accessoryString, composition);
}

template <class C, class I>
class AccessoryFixture : public testing::Test {
protected:
    using Getter = HRESULT (STDMETHODCALLTYPE I::*)(VARIANT*);

    void SetUp() override {
        RegisterOrvekQmLibrary();
        // The enumeration sets of the members and of the ND filter's probe.
        RegisterParameterComponent();
        CComObject<C>::CreateInstance(&object);
        object->AddRef();
        device = MakeFakeNumberDevice();
        sdk::SetAccessoryAlertResponder([this](const std::string& text) { alerts.push_back(text); });
    }
    void TearDown() override {
        for (auto& [member, watch] : m_watches) AtlUnadvise(member->Interface(), IID_IQelParameterEvents, watch.cookie);
        m_watches.clear();
        sdk::SetAccessoryAlertResponder(nullptr);
        object->put__Device(nullptr);
        object->Release();
        simulator::Simulator().epiLamp = 0;
        simulator::Simulator().diaLamp = 0;
    }

    // Links to the fake, then forgets what the link sent.
    void Link() {
        ASSERT_EQ(object->put__Device(device), S_OK);
        device->ClearCommands();
    }
    HRESULT Line(const std::string& text) {
        CComBSTR line(text.c_str());
        return object->_OnStatusChanged(line);
    }
    std::vector<std::string> Sent() { return device->Commands(); }

    CQelParamMember& Member(Getter getter) {
        CComVariant parameter;
        (static_cast<I*>(object)->*getter)(&parameter);
        return *static_cast<CQelParamMember*>(reinterpret_cast<IQelParameter*>(parameter.pdispVal));
    }
    LONG Long(Getter getter) { return sdk::CachedLong(Member(getter)); }
    double Double(Getter getter) { return sdk::CachedDouble(Member(getter)); }
    // The member's bounds and step.
    std::vector<double> Range(Getter getter) { return Range(Member(getter)); }
    std::vector<double> Range(CQelParamMember& member) {
        IQelParameter* parameter = member.Interface();
        CComVariant lower, upper, step;
        parameter->get_Minimum(&lower);
        parameter->get_Maximum(&upper);
        parameter->get_Step(&step);
        for (CComVariant* v : {&lower, &upper, &step}) VariantChangeType(v, v, 0, VT_R8);
        return {lower.dblVal, upper.dblVal, step.dblVal};
    }
    // The member's events from now on.
    ParamEventSink& Watch(Getter getter) { return Watch(Member(getter)); }
    ParamEventSink& Watch(CQelParamMember& watched) {
        CQelParamMember* member = &watched;
        Watched& watch = m_watches[member];
        if (watch.cookie == 0) {
            EXPECT_EQ(AtlAdvise(member->Interface(), &watch.sink, IID_IQelParameterEvents, &watch.cookie), S_OK);
        }
        return watch.sink;
    }

    CComObject<C>* object = nullptr;
    CComPtr<FakeNumberDevice> device;
    std::vector<std::string> alerts;

private:
    struct Watched {
        ParamEventSink sink;
        DWORD cookie = 0;
    };
    std::map<CQelParamMember*, Watched> m_watches;
};

}  // namespace qm::test
