#pragma once
// The dispatch descriptions of the parameter component's interfaces, built
// from their member lists: what serves IDispatch on the component's objects
// (and on the SDK's parameter objects) through the registered type library.
#include <iterator>
#include <span>

#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/com/DispMember.h"

#define QM_QELPARAM2_DISP_GET(I, id, name) ::qm::DispPropGet<&I::get_##name>(u"" #name, id),
#define QM_QELPARAM2_DISP_PUT(I, id, name) ::qm::DispPropPut<&I::put_##name>(u"" #name, id),
#define QM_QELPARAM2_DISP_METHOD(I, id, name) ::qm::DispMethod<&I::name>(u"" #name, id),
#define QM_QELPARAM2_DISP_METHODRET(I, id, name) ::qm::DispMethodRet<&I::name>(u"" #name, id),
#define QM_QELPARAM2_DISP_VTABLE(I, id, name)
#define QM_QELPARAM2_DISP_MEMBER(I, kind, id, name, params) QM_QELPARAM2_DISP_##kind(I, id, name)

#define QM_QELPARAM2_DISP_INFO(I)                                                                       \
    inline constexpr ::qm::DispMember k##I##DispMembers[] = {QM_MEMBERS_##I(QM_QELPARAM2_DISP_MEMBER)}; \
    inline constexpr ::qm::DispInterfaceInfo k##I##Dispatch{IID_##I, u"" #I, k##I##DispMembers};
QM_QELPARAM2_INTERFACES(QM_QELPARAM2_DISP_INFO)
#undef QM_QELPARAM2_DISP_INFO

inline constexpr ::qm::DispMember kIQelParameterEventsMembers[] = {
    ::qm::DispEvent(u"ValueChanged", DISPID_QelValueChanged),
    ::qm::DispEvent(u"PropertiesChanged", DISPID_QelPropertiesChanged),
};
inline constexpr ::qm::DispInterfaceInfo kIQelParameterEventsDispatch{IID_IQelParameterEvents,
                                                                      u"IQelParameterEvents",
                                                                      kIQelParameterEventsMembers};

// Everything the component's type library describes.
inline constexpr const ::qm::DispInterfaceInfo* kQelParam2DispatchInfos[] = {
    &kIQelParameterDispatch, &kIQelEnumerationSetDispatch, &kIQelParameterExtensionDispatch,
    &kIQelParameterEventsDispatch};
