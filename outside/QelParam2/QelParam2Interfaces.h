#pragma once
// The interfaces of the parameter component's type library, as its clients
// and the component itself see them. Each interface's members are listed
// once, in vtable order, with their DISPIDs: the C++ interfaces below are
// built from the lists, and the component builds its dispatch tables (and
// with them its registered type library) from the same lists.
//
// An entry is X(interface, kind, DISPID, name, (parameters)). Kinds: GET and
// PUT are the get_ and put_ slots of a property, METHOD a method, METHODRET a
// method whose last parameter is its result, VTABLE a method that takes a
// record and is reached through the vtable only.
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"

// The parameter component's type library, version 1.0.
QM_DEFINE_GUID(LIBID_QelParam2Lib, "3C172A85-6C20-44AC-A486-AC3BFECA9371");
inline constexpr WORD kQelParam2LibMajor = 1;
inline constexpr WORD kQelParam2LibMinor = 0;

QM_DEFINE_GUID(CLSID_QelEnumerationSet, "A5D5C970-1DF8-44A5-9B2A-E9E9428D17D7");
QM_DEFINE_GUID(CLSID_QelParameterExtension, "A648AA76-BA8E-4CDA-999C-26A77346D0D8");

// How the SDK creates the component's classes: in-process or out.
inline constexpr DWORD kQelParam2ClassContext = 0x17;

// The parameter codes the component returns for its enumeration sets.
inline constexpr HRESULT QELPARAM_E_NOTINSET = static_cast<HRESULT>(0xE0020008u);
inline constexpr HRESULT QELPARAM_E_EMPTYSET = static_cast<HRESULT>(0xE0020009u);
// A success: the value was replaced by the nearest acceptable one.
inline constexpr HRESULT QELPARAM_S_CLIPPED = static_cast<HRESULT>(0x60020002u);

// The events of a parameter object.
inline constexpr DISPID DISPID_QelValueChanged = 1;
inline constexpr DISPID DISPID_QelPropertiesChanged = 2;

struct IQelParameter;
struct IQelParameterEvents;
struct IQelEnumerationSet;
struct IQelParameterExtension;

// One pair of an enumeration set; the receiver frees both parts.
struct QelEnumerationItem {
    BSTR Text;
    VARIANT Value;
};

#define QM_MEMBERS_IQelParameter(X) \
    X(IQelParameter, GET, 0x0, Value, (VARIANT* pVal)) \
    X(IQelParameter, PUT, 0x0, Value, (VARIANT newVal)) \
    X(IQelParameter, METHOD, 0x1, Reset, ()) \
    X(IQelParameter, GET, 0x2, ValueType, (LONG* pVal)) \
    X(IQelParameter, PUT, 0x2, ValueType, (LONG newVal)) \
    X(IQelParameter, GET, 0x3, LimitationType, (LONG* pVal)) \
    X(IQelParameter, PUT, 0x3, LimitationType, (LONG newVal)) \
    X(IQelParameter, GET, 0x4, IsTypeFixed, (VARIANT_BOOL* pVal)) \
    X(IQelParameter, PUT, 0x4, IsTypeFixed, (VARIANT_BOOL newVal)) \
    X(IQelParameter, GET, 0x5, IsReadOnly, (VARIANT_BOOL* pVal)) \
    X(IQelParameter, PUT, 0x5, IsReadOnly, (VARIANT_BOOL newVal)) \
    X(IQelParameter, GET, 0x6, Text, (BSTR* pVal)) \
    X(IQelParameter, PUT, 0x6, Text, (BSTR newVal)) \
    X(IQelParameter, METHODRET, 0x7, TextToValue, (BSTR text, VARIANT* pVal)) \
    X(IQelParameter, METHODRET, 0x8, ValueToText, (VARIANT value, BSTR* pVal)) \
    X(IQelParameter, GET, 0x9, Unit, (BSTR* pVal)) \
    X(IQelParameter, PUT, 0x9, Unit, (BSTR newVal)) \
    X(IQelParameter, GET, 0xA, UnitFlag, (VARIANT_BOOL* pVal)) \
    X(IQelParameter, PUT, 0xA, UnitFlag, (VARIANT_BOOL newVal)) \
    X(IQelParameter, GET, 0xB, Scale, (double* pVal)) \
    X(IQelParameter, PUT, 0xB, Scale, (double newVal)) \
    X(IQelParameter, GET, 0xC, Offset, (double* pVal)) \
    X(IQelParameter, PUT, 0xC, Offset, (double newVal)) \
    X(IQelParameter, GET, 0xD, Format, (BSTR* pVal)) \
    X(IQelParameter, PUT, 0xD, Format, (BSTR newVal)) \
    X(IQelParameter, GET, 0xE, Minimum, (VARIANT* pVal)) \
    X(IQelParameter, PUT, 0xE, Minimum, (VARIANT newVal)) \
    X(IQelParameter, GET, 0xF, Maximum, (VARIANT* pVal)) \
    X(IQelParameter, PUT, 0xF, Maximum, (VARIANT newVal)) \
    X(IQelParameter, GET, 0x10, Step, (VARIANT* pVal)) \
    X(IQelParameter, PUT, 0x10, Step, (VARIANT newVal)) \
    X(IQelParameter, GET, 0x11, EnumerationSet, (IQelEnumerationSet** pVal)) \
    X(IQelParameter, PUT, 0x11, EnumerationSet, (IQelEnumerationSet* newVal)) \
    X(IQelParameter, METHOD, 0x12, AddEnumerationItem, (VARIANT value, BSTR text)) \
    X(IQelParameter, GET, 0x13, Parent, (IDispatch** pVal)) \
    X(IQelParameter, PUT, 0x13, Parent, (IDispatch* newVal)) \
    X(IQelParameter, GET, 0x14, Name, (BSTR* pVal)) \
    X(IQelParameter, METHOD, 0x15, _Unused1, (LONG argument)) \
    X(IQelParameter, METHOD, 0x16, CallExtension, (LONG a, LONG b, LONG c, IQelParameterExtension** extension)) \
    X(IQelParameter, GET, 0x17, DispId, (LONG* pVal)) \
    X(IQelParameter, METHOD, 0x18, _Unused2, (LONG argument)) \
    X(IQelParameter, GET, 0x19, Description, (BSTR* pVal)) \
    X(IQelParameter, METHODRET, 0x1A, Clip, (VARIANT value, LONG* index)) \
    X(IQelParameter, METHODRET, 0x1B, ValueAt, (LONG index, VARIANT* pVal)) \
    X(IQelParameter, METHOD, 0x1C, PutRawValue, (VARIANT value)) \
    X(IQelParameter, METHODRET, 0x1D, GetRawValue, (VARIANT* pVal)) \
    X(IQelParameter, METHOD, 0x1E, IsFlagged, ()) \
    X(IQelParameter, METHOD, 0x1F, _Unused3, (LONG argument))

#define QM_MEMBERS_IQelEnumerationSet(X) \
    X(IQelEnumerationSet, VTABLE, 0x1, Item, (LONG index, QelEnumerationItem* item)) \
    X(IQelEnumerationSet, METHODRET, 0x2, IndexOf, (VARIANT value, VARIANT* index)) \
    X(IQelEnumerationSet, GET, 0x3, Count, (LONG* pVal)) \
    X(IQelEnumerationSet, METHOD, 0x4, Add, (VARIANT value, BSTR text)) \
    X(IQelEnumerationSet, METHODRET, 0x5, Clone, (IQelEnumerationSet** copy)) \
    X(IQelEnumerationSet, METHODRET, 0x6, TextToValue, (BSTR text, VARIANT* value)) \
    X(IQelEnumerationSet, METHODRET, 0x7, ValueToText, (VARIANT value, BSTR* text)) \
    X(IQelEnumerationSet, GET, 0x8, IsTypeFixed, (VARIANT_BOOL* pVal)) \
    X(IQelEnumerationSet, METHOD, 0x9, Validate, (VARIANT value, VARIANT* adjusted)) \
    X(IQelEnumerationSet, METHOD, 0xA, Clip, (VARIANT* value, LONG* index))

#define QM_MEMBERS_IQelParameterExtension(X) \
    X(IQelParameterExtension, METHOD, 0x1, ValueNotified, ()) \
    X(IQelParameterExtension, METHOD, 0x2, StateNotified, ()) \
    X(IQelParameterExtension, METHOD, 0x3, Detach, ()) \
    X(IQelParameterExtension, METHOD, 0x4, Attach, (IQelParameter* parameter, LONG window, LONG message, LONG word))

#define QM_QELPARAM2_INTERFACES(X) \
    X(IQelParameter) \
    X(IQelEnumerationSet) \
    X(IQelParameterExtension)

#define QM_QELPARAM2_SLOT_NAME_GET(name) get_##name
#define QM_QELPARAM2_SLOT_NAME_PUT(name) put_##name
#define QM_QELPARAM2_SLOT_NAME_METHOD(name) name
#define QM_QELPARAM2_SLOT_NAME_METHODRET(name) name
#define QM_QELPARAM2_SLOT_NAME_VTABLE(name) name
#define QM_QELPARAM2_SLOT_NAME(kind, name) QM_QELPARAM2_SLOT_NAME_##kind(name)
#define QM_QELPARAM2_DECLARE_SLOT(Interface, kind, dispid, name, params) \
    virtual HRESULT STDMETHODCALLTYPE QM_QELPARAM2_SLOT_NAME(kind, name) params = 0;
#define QM_QELPARAM2_OVERRIDE_SLOT(Interface, kind, dispid, name, params) \
    HRESULT STDMETHODCALLTYPE QM_QELPARAM2_SLOT_NAME(kind, name) params override;

// A parameter object: a value with its type, limitation (range or
// enumeration), unit, display format and scaling, and change events.
struct IQelParameter : IDispatch {
    QM_MEMBERS_IQelParameter(QM_QELPARAM2_DECLARE_SLOT)

protected:
    ~IQelParameter() = default;
};
QM_DEFINE_IID(IQelParameter, "D8DA140B-EC14-4576-81CE-EF2C9339168F");

// The events of a parameter object, a pure dispatch interface:
// ValueChanged (DISPID 1) and PropertiesChanged (DISPID 2), no arguments.
struct IQelParameterEvents : IDispatch {
protected:
    ~IQelParameterEvents() = default;
};
QM_DEFINE_IID(IQelParameterEvents, "FCD0177C-2038-49EA-A580-2B63FFAD6701");
inline constexpr IID DIID_IQelParameterEvents = IID_IQelParameterEvents;

// The value/text pairs of an enumeration parameter, numbered from 1 in the
// order they were added.
struct IQelEnumerationSet : IDispatch {
    QM_MEMBERS_IQelEnumerationSet(QM_QELPARAM2_DECLARE_SLOT)

protected:
    ~IQelEnumerationSet() = default;
};
QM_DEFINE_IID(IQelEnumerationSet, "7EBE373F-C40B-4833-B611-50FB9B747A36");

// Ties a parameter to a window: once attached, a value change posts the
// message with lParam 1 and a change of the parameter's properties with
// lParam 2 (wParam: the word given to Attach).
struct IQelParameterExtension : IDispatch {
    QM_MEMBERS_IQelParameterExtension(QM_QELPARAM2_DECLARE_SLOT)

protected:
    ~IQelParameterExtension() = default;
};
QM_DEFINE_IID(IQelParameterExtension, "441590F0-07ED-4E5E-8A60-5B79F46A8EEC");

// What the extension puts in lParam.
inline constexpr LPARAM kQelNotifyValue = 1;
inline constexpr LPARAM kQelNotifyState = 2;
