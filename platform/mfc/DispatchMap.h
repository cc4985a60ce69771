#pragma once
// Dispatch maps, event maps and event sink maps of the framework's classes,
// on the COM layer's declarative member lists: the same list answers
// IDispatch and describes the interface in the type library.
//
// A control's dispatch interface (members are plain C++ functions that give
// their result, not an HRESULT):
//
//   const qm::DispMember kMembers[] = {
//       AfxDispFunction<&CMyCtrl::Start>(u"Start", 1),    // LONG Start(LPUNKNOWN)
//       AfxDispPropGet<&CMyCtrl::GetWidth>(u"Width", 3),  // LONG GetWidth()
//       AfxDispPropPut<&CMyCtrl::SetWidth>(u"Width", 3),  // void SetWidth(LONG)
//   };
//   const qm::DispInterfaceInfo kDispatch{DIID__DMy, u"_DMy", kMembers};
//
// Its events are a list of qm::DispEvent members; FireEvent converts the
// arguments to the declared types.
//
// A container's sink map routes the events of its controls, by control id
// and DISPID, to member functions:
//
//   BEGIN_EVENTSINK_MAP(CMyDlg, CDialog)
//       ON_EVENT(CMyDlg, 1000, 1, &CMyDlg::OnEndNotice)       // void OnEndNotice()
//       ON_EVENT(CMyDlg, 1000, 3, &CMyDlg::OnWindowStatus)    // void OnWindowStatus(BOOL)
//   END_EVENTSINK_MAP()
#include <tuple>
#include <type_traits>

#include "platform/com/DispMember.h"

class CCmdTarget;

namespace qm::mfc {

template <class F>
struct AfxFn;

template <class R, class C, class... A>
struct AfxFn<R (C::*)(A...)> {
    using Class = C;
    using Args = std::tuple<A...>;
    static constexpr size_t kCount = sizeof...(A);

    template <auto M, size_t... I>
    static HRESULT Call(void* object, VARIANT* args, VARIANT* result, std::index_sequence<I...>) {
        C* self = static_cast<C*>(static_cast<CCmdTarget*>(object));
        std::tuple<detail::ArgHolder<std::tuple_element_t<I, Args>>...> holders{
            detail::ArgHolder<std::tuple_element_t<I, Args>>(args[I])...};
        if constexpr (std::is_void_v<R>) {
            (self->*M)(std::get<I>(holders).Get()...);
        } else {
            R value = (self->*M)(std::get<I>(holders).Get()...);
            if (result != nullptr) detail::DispValue<R>::Store(result, value);
        }
        (std::get<I>(holders).Finish(), ...);
        return S_OK;
    }

    template <auto M>
    static HRESULT Thunk(void* object, VARIANT* args, VARIANT* result) {
        return Call<M>(object, args, result, std::make_index_sequence<kCount>{});
    }

    template <auto M>
    static constexpr DispMember Make(const OLECHAR* name, DISPID id, WORD kind) {
        static_assert(kCount <= kMaxDispParams, "too many arguments for a dispatch member");
        DispMember m;
        m.name = name;
        m.dispid = id;
        m.kind = kind;
        m.thunk = &Thunk<M>;
        int i = 0;
        [&]<size_t... I>(std::index_sequence<I...>) {
            (detail::DescribeParam<std::tuple_element_t<I, Args>>(m, i++), ...);
        }(std::make_index_sequence<kCount>{});
        m.paramCount = BYTE(kCount);
        if constexpr (!std::is_void_v<R>) m.result = detail::DispValue<R>::Vt();
        return m;
    }
};

}  // namespace qm::mfc

// A method: its C++ result is the call's result.
template <auto M>
constexpr qm::DispMember AfxDispFunction(const OLECHAR* name, DISPID id) {
    return qm::mfc::AfxFn<decltype(M)>::template Make<M>(name, id, DISPATCH_METHOD);
}
// A property's get (no arguments, gives the value) and put (takes it).
template <auto M>
constexpr qm::DispMember AfxDispPropGet(const OLECHAR* name, DISPID id) {
    return qm::mfc::AfxFn<decltype(M)>::template Make<M>(name, id, DISPATCH_PROPERTYGET);
}
template <auto M>
constexpr qm::DispMember AfxDispPropPut(const OLECHAR* name, DISPID id) {
    return qm::mfc::AfxFn<decltype(M)>::template Make<M>(name, id, DISPATCH_PROPERTYPUT);
}

// One entry of a sink map: the control id and the handler, described as a
// dispatch method with the event's DISPID.
struct AFX_EVENTSINKMAP_ENTRY {
    UINT nCtlID;
    qm::DispMember member;
};

struct AFX_EVENTSINKMAP {
    const AFX_EVENTSINKMAP* (*pfnGetBaseMap)();
    const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

#define DECLARE_EVENTSINK_MAP()                           \
protected:                                                \
    static const AFX_EVENTSINKMAP* GetThisEventSinkMap(); \
    const AFX_EVENTSINKMAP* GetEventSinkMap() const override;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                   \
    const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); }    \
    const AFX_EVENTSINKMAP* theClass::GetThisEventSinkMap() {                                      \
        using TheSinkBaseClass = baseClass;                                                        \
        static const AFX_EVENTSINKMAP_ENTRY kSinkEntries[] = {

#define ON_EVENT(theClass, id, dispid, memberFxn) {static_cast<UINT>(id), AfxDispFunction<memberFxn>(nullptr, dispid)},

#define END_EVENTSINK_MAP()                                                              \
    {0, qm::DispMember{}}                                                                \
    }                                                                                    \
    ;                                                                                    \
    static const AFX_EVENTSINKMAP kSinkMap = {&TheSinkBaseClass::GetThisEventSinkMap, kSinkEntries}; \
    return &kSinkMap;                                                                    \
    }
