#pragma once
// The dispatch descriptions of the ORVEKQMLib interfaces, built from their
// member lists: what IDispatchImpl serves (GetIDsOfNames, Invoke) and what
// the registered type library describes. OrvekQmDispatchOf<IZDrive>() gives
// the description of IZDrive, whose base leads on to IPositionAccessory and
// down to _IDeviceLink.
#include <iterator>
#include <span>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/com/DispMember.h"

namespace qm::sdk {

#define QM_ORVEKQM_DISP_GET(I, id, name) ::qm::DispPropGet<&I::get_##name>(u"" #name, id),
#define QM_ORVEKQM_DISP_PUT(I, id, name) ::qm::DispPropPut<&I::put_##name>(u"" #name, id),
#define QM_ORVEKQM_DISP_METHOD(I, id, name) ::qm::DispMethod<&I::name>(u"" #name, id),
#define QM_ORVEKQM_DISP_METHODRET(I, id, name) ::qm::DispMethodRet<&I::name>(u"" #name, id),
#define QM_ORVEKQM_DISP_RECGET(I, id, name) QM_ORVEKQM_DISP_GET(I, id, name)
#define QM_ORVEKQM_DISP_RECPUT(I, id, name) QM_ORVEKQM_DISP_PUT(I, id, name)
#define QM_ORVEKQM_DISP_RECMETHOD(I, id, name) QM_ORVEKQM_DISP_METHOD(I, id, name)
#define QM_ORVEKQM_DISP_MEMBER(I, kind, id, name, params) QM_ORVEKQM_DISP_##kind(I, id, name)

// nullptr for IDispatch itself; specialised below for every interface.
template <class I>
constexpr const DispInterfaceInfo* OrvekQmDispatchOf() {
    return nullptr;
}

// Each list ends with an empty entry so that an interface without members of
// its own still has an array; the span leaves it out.
#define QM_ORVEKQM_DISP_INFO(I, Base)                                                                       \
    inline constexpr DispMember k##I##DispMembers[] = {QM_MEMBERS_##I(QM_ORVEKQM_DISP_MEMBER) DispMember{}}; \
    inline constexpr DispInterfaceInfo k##I##Dispatch{                                                       \
        IID_##I, u"" #I, std::span<const DispMember>(k##I##DispMembers, std::size(k##I##DispMembers) - 1), \
        OrvekQmDispatchOf<Base>()};                                                                          \
    template <>                                                                                              \
    constexpr const DispInterfaceInfo* OrvekQmDispatchOf<I>() {                                              \
        return &k##I##Dispatch;                                                                              \
    }

QM_ORVEKQM_INTERFACES(QM_ORVEKQM_DISP_INFO)

inline constexpr DispMember kDeviceEventsMembers[] = {DispEvent(u"OnStatusChanged", 1, {VT_BSTR})};
inline constexpr DispInterfaceInfo kDeviceEventsDispatch{DIID__IDeviceEvents, u"_IDeviceEvents",
                                                         kDeviceEventsMembers};
inline constexpr DispMember kDevicesEventsMembers[] = {DispEvent(u"OnStatusChanged", 1, {VT_INT, VT_BSTR})};
inline constexpr DispInterfaceInfo kDevicesEventsDispatch{DIID__IDevicesEvents, u"_IDevicesEvents",
                                                          kDevicesEventsMembers};

// Everything the registered type library describes, bases before the
// interfaces that extend them.
#define QM_ORVEKQM_DISP_POINTER(I, Base) &k##I##Dispatch,
inline constexpr const DispInterfaceInfo* kOrvekQmDispatchInfos[] = {
    QM_ORVEKQM_INTERFACES(QM_ORVEKQM_DISP_POINTER) &kDeviceEventsDispatch, &kDevicesEventsDispatch};

#undef QM_ORVEKQM_DISP_POINTER
#undef QM_ORVEKQM_DISP_INFO

}  // namespace qm::sdk
