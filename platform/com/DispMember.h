#pragma once
// The declarative description of a dual interface or dispinterface: one
// list of members (name, DISPID, kind, argument types, a thunk that calls the
// C++ method). The same list serves GetIDsOfNames, Invoke and the type
// information registered with the type library.
//
//   inline constexpr qm::DispMember kICalcMembers[] = {
//       qm::DispMethodRet<&ICalc::Add>(u"Add", 1),        // HRESULT Add(LONG, LONG, LONG* result)
//       qm::DispPropGet<&ICalc::get_Name>(u"Name", 2),      // HRESULT get_Name(BSTR*)
//       qm::DispPropPut<&ICalc::put_Name>(u"Name", 2),      // HRESULT put_Name(BSTR)
//   };
//   inline constexpr qm::DispInterfaceInfo kICalcInfo{IID_ICalc, u"ICalc", kICalcMembers};
//
// Argument types follow from the C++ parameter types: LONG VT_I4, double
// VT_R8, VARIANT_BOOL VT_BOOL, BSTR VT_BSTR, VARIANT VT_VARIANT, an enum
// VT_I4, an interface pointer VT_DISPATCH or VT_UNKNOWN; a pointer to one of
// these is an [out] or [in, out] argument (VT_BYREF), except the last one of
// a property get or of a DispMethodRet, which is the result. A pointer to a
// record with a RecordGuid is an [in] VT_RECORD argument, or, as the result,
// a VT_RECORD value that Invoke creates from its library's description.
// The object a thunk is given is the interface's own IDispatch pointer.
#include <cstring>
#include <initializer_list>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/Dispatch.h"

namespace qm {

inline constexpr int kMaxDispParams = 8;

// Calls the method with the arguments in declaration order, already
// converted to the declared types; fills `result` for a member with one.
using DispThunk = HRESULT (*)(void* object, VARIANT* args, VARIANT* result);

struct DispMember {
    const OLECHAR* name = nullptr;
    DISPID dispid = 0;
    WORD kind = DISPATCH_METHOD;  // DISPATCH_METHOD, _PROPERTYGET, _PROPERTYPUT or _PROPERTYPUTREF
    VARTYPE result = VT_EMPTY;    // VT_EMPTY: the member gives no value
    BYTE paramCount = 0;
    BYTE optionalCount = 0;  // trailing VARIANT parameters a caller may leave out
    VARTYPE params[kMaxDispParams] = {};
    const IID* paramIids[kMaxDispParams] = {};  // interface asked of an object argument; a record's GUID
    DispThunk thunk = nullptr;                  // null in a description of events
    const OLECHAR* doc = nullptr;
    const GUID* resultRecord = nullptr;  // the record a VT_RECORD result holds

    constexpr DispMember Optional(int count) const {
        DispMember m = *this;
        m.optionalCount = BYTE(count);
        return m;
    }
    constexpr DispMember Doc(const OLECHAR* text) const {
        DispMember m = *this;
        m.doc = text;
        return m;
    }
    // Declared types where the C++ type does not tell them (DATE is a double).
    constexpr DispMember Types(std::initializer_list<VARTYPE> types) const {
        DispMember m = *this;
        int i = 0;
        for (VARTYPE t : types) m.params[i++] = t;
        return m;
    }
};

struct DispInterfaceInfo {
    GUID iid;
    const OLECHAR* name;
    std::span<const DispMember> members;
    const DispInterfaceInfo* base = nullptr;  // the interface this one extends
    TYPEKIND kind = TKIND_DISPATCH;
    const OLECHAR* doc = nullptr;
};

// The member list's Invoke and GetIDsOfNames; ITypeInfo and IDispatchImpl
// forward here. A failing method gives DISP_E_EXCEPTION with its HRESULT in
// scode and the thread's error info in the texts (when excepInfo is given).
HRESULT DispatchInvoke(void* object, const DispInterfaceInfo& info, DISPID dispid, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);
HRESULT DispatchGetIDsOfNames(const DispInterfaceInfo& info, LPOLESTR* names, UINT count, DISPID* dispids);
// The member that answers `dispid` for these flags, or null.
const DispMember* FindDispMember(const DispInterfaceInfo& info, DISPID dispid, WORD flags);

template <class T>
concept DispRecord = requires { RecordGuid<T>::value; };

namespace detail {

template <class T>
inline constexpr bool kIsInterface = std::is_class_v<T> && std::is_base_of_v<IUnknown, T>;

// What a parameter type is in a VARIANT.
template <class T>
struct DispValue {
    static constexpr VARTYPE Vt() {
        if constexpr (std::is_same_v<T, VARIANT_BOOL>) return VT_BOOL;
        else if constexpr (std::is_enum_v<T>) {
            static_assert(sizeof(T) == 4, "an enumeration argument travels as a 32-bit integer");
            return VT_I4;
        } else if constexpr (std::is_same_v<T, float>) return VT_R4;
        else if constexpr (std::is_same_v<T, double>) return VT_R8;
        else if constexpr (std::is_same_v<T, BSTR>) return VT_BSTR;
        else if constexpr (std::is_same_v<T, CY>) return VT_CY;
        else if constexpr (std::is_same_v<T, VARIANT>) return VT_VARIANT;
        else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            constexpr bool s = std::is_signed_v<T>;
            if constexpr (sizeof(T) == 1) return s ? VT_I1 : VT_UI1;
            else if constexpr (sizeof(T) == 2) return s ? VT_I2 : VT_UI2;
            else if constexpr (sizeof(T) == 4) return s ? VT_I4 : VT_UI4;
            else return s ? VT_I8 : VT_UI8;
        } else if constexpr (std::is_pointer_v<T> && kIsInterface<std::remove_pointer_t<T>>) {
            return std::is_base_of_v<IDispatch, std::remove_pointer_t<T>> ? VT_DISPATCH : VT_UNKNOWN;
        } else {
            static_assert(sizeof(T) == 0, "this type cannot be a dispatch argument");
            return VT_EMPTY;
        }
    }
    static constexpr const IID* Iid() {
        if constexpr (std::is_pointer_v<T> && kIsInterface<std::remove_pointer_t<T>>) {
            using I = std::remove_pointer_t<T>;
            if constexpr (std::is_same_v<I, IUnknown> || std::is_same_v<I, IDispatch>) return nullptr;
            else return &uuidof<I>();
        } else {
            return nullptr;
        }
    }
    static void Store(VARIANT* v, T value) {
        v->vt = Vt();
        if constexpr (std::is_pointer_v<T> && kIsInterface<std::remove_pointer_t<T>>) {
            if constexpr (std::is_base_of_v<IDispatch, std::remove_pointer_t<T>>)
                v->pdispVal = value;
            else
                v->punkVal = value;
        } else {
            std::memcpy(&v->llVal, &value, sizeof(T));
        }
    }
};

// A parameter that is a plain value (BSTR and interface pointers included).
template <class T>
inline constexpr bool kIsDispValue = !std::is_pointer_v<T> || std::is_same_v<T, BSTR> ||
                                     (std::is_pointer_v<T> && kIsInterface<std::remove_pointer_t<T>>);

// Hands one converted argument to the method and writes back what needs it.
template <class T, bool Value = kIsDispValue<T>>
struct ArgHolder;

template <class T>
struct ArgHolder<T, true> {  // in
    explicit ArgHolder(VARIANT& v) : arg(v) {}
    T Get() {
        if constexpr (std::is_same_v<T, VARIANT>) return arg;
        else if constexpr (std::is_pointer_v<T>) return reinterpret_cast<T>(arg.byref);
        else {
            T value;
            std::memcpy(&value, &arg.llVal, sizeof(T));
            return value;
        }
    }
    void Finish() {}
    VARIANT& arg;
};

template <class T>
struct ArgHolder<T*, false> {  // [out] or [in, out]
    explicit ArgHolder(VARIANT& v) : arg(v) {}
    T* Get() {
        if constexpr (DispRecord<T>)
            return reinterpret_cast<T*>(arg.pvRecord);  // the caller's record, checked by Invoke
        else if constexpr (std::is_pointer_v<T> && kIsInterface<std::remove_pointer_t<T>>)
            return &local;  // the caller's cell holds an IDispatch or IUnknown pointer
        else
            return reinterpret_cast<T*>(arg.byref);
    }
    void Finish() {
        if constexpr (std::is_pointer_v<T> && kIsInterface<std::remove_pointer_t<T>>) {
            if constexpr (std::is_base_of_v<IDispatch, std::remove_pointer_t<T>>)
                *arg.ppdispVal = local;
            else
                *arg.ppunkVal = local;
        }
    }
    VARIANT& arg;
    T local{};
};

// Describes parameter i of type T in a member.
template <class T>
constexpr void DescribeParam(DispMember& m, int i) {
    if constexpr (std::is_pointer_v<T> && DispRecord<std::remove_pointer_t<T>>) {
        m.params[i] = VT_RECORD;
        m.paramIids[i] = &RecordGuid<std::remove_pointer_t<T>>::value;
    } else if constexpr (kIsDispValue<T>) {
        m.params[i] = DispValue<T>::Vt();
        m.paramIids[i] = DispValue<T>::Iid();
    } else {
        m.params[i] = VARTYPE(DispValue<std::remove_pointer_t<T>>::Vt() | VT_BYREF);
    }
}

template <class T>
struct RetHolder {  // the [retval] of type T*
    explicit RetHolder(VARIANT* r) : result(r) {}
    T* Get() {
        if constexpr (std::is_same_v<T, VARIANT>) return result;
        else if constexpr (DispRecord<T>) return reinterpret_cast<T*>(result->pvRecord);  // made by Invoke
        else return &local;
    }
    void Finish() {
        if constexpr (!std::is_same_v<T, VARIANT> && !DispRecord<T>) DispValue<T>::Store(result, local);
    }
    VARIANT* result;
    T local{};
};

template <class F>
struct MemberFn;

// Methods give an HRESULT; event handlers of sinks may give nothing (S_OK).
template <class R, class C, class... A>
struct MemberFn<R (STDMETHODCALLTYPE C::*)(A...)> {
    static_assert(std::is_same_v<R, HRESULT> || std::is_void_v<R>, "a dispatch member gives an HRESULT or nothing");
    using Class = C;
    static constexpr size_t kCount = sizeof...(A);
    using Args = std::tuple<A...>;

    static C* Self(void* object) {
        if constexpr (std::is_base_of_v<IDispatch, C>)
            return static_cast<C*>(static_cast<IDispatch*>(object));
        else
            return static_cast<C*>(object);
    }

    template <auto M, size_t... I>
    static HRESULT CallPlain(void* object, VARIANT* args, std::index_sequence<I...>) {
        std::tuple<ArgHolder<std::tuple_element_t<I, Args>>...> holders{
            ArgHolder<std::tuple_element_t<I, Args>>(args[I])...};
        HRESULT hr = S_OK;
        if constexpr (std::is_void_v<R>)
            (Self(object)->*M)(std::get<I>(holders).Get()...);
        else
            hr = (Self(object)->*M)(std::get<I>(holders).Get()...);
        (std::get<I>(holders).Finish(), ...);
        return hr;
    }

    template <auto M, size_t... I>
    static HRESULT CallRet(void* object, VARIANT* args, VARIANT* result, std::index_sequence<I...>) {
        using Ret = std::remove_pointer_t<std::tuple_element_t<kCount - 1, Args>>;
        std::tuple<ArgHolder<std::tuple_element_t<I, Args>>...> holders{
            ArgHolder<std::tuple_element_t<I, Args>>(args[I])...};
        RetHolder<Ret> ret(result);
        HRESULT hr = (Self(object)->*M)(std::get<I>(holders).Get()..., ret.Get());
        (std::get<I>(holders).Finish(), ...);
        if (SUCCEEDED(hr)) ret.Finish();
        return hr;
    }

    template <auto M, bool Retval>
    static HRESULT Thunk(void* object, VARIANT* args, VARIANT* result) {
        if constexpr (Retval)
            return CallRet<M>(object, args, result, std::make_index_sequence<kCount - 1>{});
        else
            return CallPlain<M>(object, args, std::make_index_sequence<kCount>{});
    }


    template <auto M, bool Retval>
    static constexpr DispMember Make(const OLECHAR* name, DISPID id, WORD kind) {
        static_assert(kCount <= kMaxDispParams, "too many arguments for a dispatch member");
        DispMember m;
        m.name = name;
        m.dispid = id;
        m.kind = kind;
        m.thunk = &Thunk<M, Retval>;
        int i = 0;
        constexpr size_t shown = Retval ? kCount - 1 : kCount;
        [&]<size_t... I>(std::index_sequence<I...>) {
            (DescribeParam<std::tuple_element_t<I, Args>>(m, i++), ...);
        }(std::make_index_sequence<shown>{});
        m.paramCount = BYTE(shown);
        if constexpr (Retval) {
            using Last = std::tuple_element_t<kCount - 1, Args>;
            static_assert(std::is_pointer_v<Last>, "the result of a dispatch member is its last, pointer argument");
            using Result = std::remove_pointer_t<Last>;
            if constexpr (DispRecord<Result>) {
                m.result = VT_RECORD;
                m.resultRecord = &RecordGuid<Result>::value;
            } else {
                m.result = DispValue<Result>::Vt();
            }
        }
        return m;
    }
};

}  // namespace detail

template <auto M>
constexpr DispMember DispMethod(const OLECHAR* name, DISPID id) {
    return detail::MemberFn<decltype(M)>::template Make<M, false>(name, id, DISPATCH_METHOD);
}
// The last parameter is the method's [out, retval] result.
template <auto M>
constexpr DispMember DispMethodRet(const OLECHAR* name, DISPID id) {
    return detail::MemberFn<decltype(M)>::template Make<M, true>(name, id, DISPATCH_METHOD);
}
template <auto M>
constexpr DispMember DispPropGet(const OLECHAR* name, DISPID id) {
    return detail::MemberFn<decltype(M)>::template Make<M, true>(name, id, DISPATCH_PROPERTYGET);
}
template <auto M>
constexpr DispMember DispPropPut(const OLECHAR* name, DISPID id) {
    return detail::MemberFn<decltype(M)>::template Make<M, false>(name, id, DISPATCH_PROPERTYPUT);
}
template <auto M>
constexpr DispMember DispPropPutRef(const OLECHAR* name, DISPID id) {
    return detail::MemberFn<decltype(M)>::template Make<M, false>(name, id, DISPATCH_PROPERTYPUTREF);
}
// A member of an outgoing (event) interface: described, called on the sink.
constexpr DispMember DispEvent(const OLECHAR* name, DISPID id, std::initializer_list<VARTYPE> params = {}) {
    DispMember m;
    m.name = name;
    m.dispid = id;
    m.paramCount = BYTE(params.size());
    int i = 0;
    for (VARTYPE t : params) m.params[i++] = t;
    return m;
}

}  // namespace qm
