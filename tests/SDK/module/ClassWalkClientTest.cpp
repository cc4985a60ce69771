// Every class the module serves, as a client meets it: made by its ProgID and
// reached through the root object, then linked to the current device, on
// the simulator playing each controller type and on an emulated controller
// of each type. The walk follows the module's class list, so a class added
// to it is walked as soon as it is built; a class without a way from the
// root fails the walk as much as one that cannot be made or linked.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SDK/core/OrvekQmLibrary.h"
#include "platform/base/Utf.h"
#include "platform/com/Guid.h"
#include "platform/com/RegistryText.h"
#include "tests/SDK/module/PlayedSession.h"

namespace qm::test {
namespace {

// Links an object of the class to the device; S_OK when it took it.
using Link = HRESULT (*)(IUnknown* object, IOrvekQmDevice* device);
// Reaches the class from the root object.
using Reach = HRESULT (*)(IOrvekQm* root, IUnknown** object);

// Objects answer only their own interface, which derives from _IDeviceLink.
template <class I>
HRESULT LinkAs(IUnknown* object, IOrvekQmDevice* device) {
    CComQIPtr<I> typed(object);
    if (!typed) return E_NOINTERFACE;
    _IDeviceLink* link = typed;
    CComQIPtr<IDevice> linked(device);
    HRESULT hr = link->put__Device(linked);
    if (FAILED(hr)) return hr;
    CComPtr<IDevice> back;
    hr = link->get__Device(&back);
    if (FAILED(hr)) return hr;
    return back.IsEqualObject(linked) ? S_OK : E_FAIL;
}

// A device is linked when an accessory takes it for its own.
HRESULT LinkDevice(IUnknown* object, IOrvekQmDevice*) {
    CComQIPtr<IOrvekQmDevice> device(object);
    if (!device) return E_NOINTERFACE;
    CComPtr<IZDrive> drive;
    HRESULT hr = drive.CoCreateInstance(CLSID_ZDrive);
    if (FAILED(hr)) return hr;
    return LinkAs<IZDrive>(drive, device);
}

// A collection is linked through the items it hands out.
template <class List, class Item, LONG first, Link linkItem = &LinkAs<Item>>
HRESULT LinkItems(IUnknown* object, IOrvekQmDevice* device) {
    CComQIPtr<List> list(object);
    if (!list) return E_NOINTERFACE;
    LONG count = 0;
    HRESULT hr = list->get_Count(&count);
    if (FAILED(hr)) return hr;
    if (count < 1) return E_FAIL;
    CComPtr<Item> item;
    hr = list->get_Item(first, &item);
    if (FAILED(hr)) return hr;
    return linkItem(item, device);
}

// The interface a getter hands out.
template <class Getter>
struct Result;
template <class C, class R>
struct Result<HRESULT (STDMETHODCALLTYPE C::*)(R**)> {
    using type = R;
};

// What a getter of the root hands out.
template <auto get>
HRESULT FromRoot(IOrvekQm* root, IUnknown** object) {
    CComPtr<typename Result<decltype(get)>::type> owner;
    HRESULT hr = (root->*get)(&owner);
    if (FAILED(hr)) return hr;
    return owner.QueryInterface(object);
}

// A list of what a getter of the root hands out.
template <auto get, auto getList>
HRESULT ListFromRoot(IOrvekQm* root, IUnknown** object) {
    CComPtr<typename Result<decltype(get)>::type> owner;
    HRESULT hr = (root->*get)(&owner);
    if (FAILED(hr)) return hr;
    CComPtr<typename Result<decltype(getList)>::type> list;
    hr = (owner.p->*getList)(&list);
    if (FAILED(hr)) return hr;
    return list.QueryInterface(object);
}

template <Reach reachList, class List, class Item>
HRESULT ItemFromRoot(IOrvekQm* root, IUnknown** object) {
    CComPtr<IUnknown> unknown;
    HRESULT hr = reachList(root, &unknown);
    if (FAILED(hr)) return hr;
    CComQIPtr<List> list(unknown);
    if (!list) return E_NOINTERFACE;
    CComPtr<Item> item;
    hr = list->get_Item(1, &item);
    if (FAILED(hr)) return hr;
    return item.QueryInterface(object);
}

HRESULT TheRoot(IOrvekQm* root, IUnknown** object) { return root->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object)); }

template <auto get>
constexpr Reach kAccessory = &FromRoot<get>;
constexpr Reach kObjectives = &ListFromRoot<&IOrvekQm::get_Nosepiece, &INosepiece::get_Objectives>;
constexpr Reach kFilterBlocks = &ListFromRoot<&IOrvekQm::get_FilterBlockCassette, &IFilterBlockCassette::get_FilterBlocks>;
template <auto getList>
constexpr Reach kDbList = &ListFromRoot<&IOrvekQm::get_Database, getList>;

struct Route {
    Reach reach;
    Link link;
};

// Every class by its coclass name: the way from the root and the link.
const std::map<std::string, Route>& Routes() {
    static const std::map<std::string, Route> routes = {
        {"OrvekQm", {&TheRoot, &LinkAs<IOrvekQm>}},
        {"OrvekQmDevice", {kAccessory<&IOrvekQm::get_Device>, &LinkDevice}},
        {"OrvekQmDevices",
         {kAccessory<&IOrvekQm::get_Devices>, &LinkItems<IOrvekQmDevices, IOrvekQmDevice, 0, &LinkDevice>}},
        {"ZDrive", {kAccessory<&IOrvekQm::get_ZDrive>, &LinkAs<IZDrive>}},
        {"DiaLamp", {kAccessory<&IOrvekQm::get_DiaLamp>, &LinkAs<IDiaLamp>}},
        {"EpiLamp", {kAccessory<&IOrvekQm::get_EpiLamp>, &LinkAs<IEpiLamp>}},
        {"NDFilter", {kAccessory<&IOrvekQm::get_NDFilter>, &LinkAs<INDFilter>}},
        {"Nosepiece", {kAccessory<&IOrvekQm::get_Nosepiece>, &LinkAs<INosepiece>}},
        {"Objective", {&ItemFromRoot<kObjectives, IObjectives, IObjective>, &LinkAs<IObjective>}},
        {"Objectives", {kObjectives, &LinkItems<IObjectives, IObjective, 1>}},
        {"FilterBlock", {&ItemFromRoot<kFilterBlocks, IFilterBlocks, IFilterBlock>, &LinkAs<IFilterBlock>}},
        {"FilterBlocks", {kFilterBlocks, &LinkItems<IFilterBlocks, IFilterBlock, 1>}},
        {"FilterBlockCassette", {kAccessory<&IOrvekQm::get_FilterBlockCassette>, &LinkAs<IFilterBlockCassette>}},
        {"EpiApertureStop", {kAccessory<&IOrvekQm::get_EpiApertureStop>, &LinkAs<IEpiApertureStop>}},
        {"EpiShutter", {kAccessory<&IOrvekQm::get_EpiShutter>, &LinkAs<IEpiShutter>}},
        {"Presets", {kAccessory<&IOrvekQm::get_Presets>, &LinkAs<IPresets>}},
        {"DICPrism", {kAccessory<&IOrvekQm::get_DICPrism>, &LinkAs<IDICPrism>}},
        {"Database", {kAccessory<&IOrvekQm::get_Database>, &LinkAs<IDatabase>}},
#define QM_DB_ROUTES(List, Item)                                                                      \
    {#Item, {&ItemFromRoot<kDbList<&IDatabase::get_##List>, IDb##List, I##Item>, &LinkAs<I##Item>}}, \
        {#Item "s", {kDbList<&IDatabase::get_##List>, &LinkItems<IDb##List, I##Item, 1>}},
        QM_DB_ROUTES(Objectives, DbObjective)
        QM_DB_ROUTES(FilterBlocks, DbFilterBlock)
        QM_DB_ROUTES(ExcitationFilters, DbExcitationFilter)
        QM_DB_ROUTES(BarrierFilters, DbBarrierFilter)
        QM_DB_ROUTES(DichroicMirrors, DbDichroicMirror)
        QM_DB_ROUTES(ObjectiveModels, DbObjectiveModel)
        QM_DB_ROUTES(ObjectiveTypes, DbObjectiveType)
        QM_DB_ROUTES(ObjectiveDics, DbObjectiveDic)
#undef QM_DB_ROUTES
    };
    return routes;
}

struct Walk {
    Played played;
    int controllerType;
};

class ClassWalkClient : public testing::TestWithParam<Walk> {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.Start());
        ASSERT_EQ(session.IsSimulation(), GetParam().played == Played::Simulator);
        EnumController type = ControllerUnknown;
        ASSERT_EQ(session.Device()->get__QmDeviceType(&type), S_OK);
        ASSERT_EQ(type, GetParam().controllerType);
    }

    PlayedSession session{GetParam().played, GetParam().controllerType};
};

TEST_P(ClassWalkClient, MakesAndLinksEveryClass) {
    const auto classes = qm::sdk::OrvekQmCoClasses();
    ASSERT_FALSE(classes.empty());
    for (const qm::sdk::TypeLibCoClass& coClass : classes) {
        SCOPED_TRACE(coClass.name);
        auto route = Routes().find(coClass.name);
        if (route == Routes().end()) {
            ADD_FAILURE() << "no way from the root object to " << coClass.name;
            continue;
        }

        const std::u16string progId = qm::com::ReadRegistryText(
            HKEY_CLASSES_ROOT, u"CLSID\\" + qm::GuidToWString(coClass.clsid) + u"\\VersionIndependentProgID")
                                           .value_or(u"");
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(progId.c_str(), &clsid), S_OK) << qm::utf::Utf16ToUtf8(progId);
        EXPECT_TRUE(IsEqualGUID(clsid, coClass.clsid));
        CComPtr<IUnknown> made;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&made)),
                  S_OK)
            << "made by " << qm::utf::Utf16ToUtf8(progId);
        if (made) {
            EXPECT_EQ(route->second.link(made, session.Device()), S_OK) << "linked when made by its ProgID";
        }

        CComPtr<IUnknown> reached;
        EXPECT_EQ(route->second.reach(session.Root(), &reached), S_OK) << "reached through the root object";
        if (reached) {
            EXPECT_EQ(route->second.link(reached, session.Device()), S_OK) << "linked when reached through the root";
        }
    }
}

std::vector<Walk> Walks() {
    std::vector<Walk> walks;
    for (int type = 1; type <= 7; ++type) walks.push_back({Played::Simulator, type});
    for (int type = 1; type <= 7; ++type)
        if (emulator::ProductIdOfControllerType(type) != 0) walks.push_back({Played::Emulator, type});
    return walks;
}

INSTANTIATE_TEST_SUITE_P(EveryController, ClassWalkClient, testing::ValuesIn(Walks()),
                         [](const testing::TestParamInfo<Walk>& info) {
                             return std::string(PlayedName(info.param.played)) + "Type" +
                                    std::to_string(info.param.controllerType);
                         });

}  // namespace
}  // namespace qm::test
