#pragma once
// The OLE interfaces between a control and its container. Each carries only
// the members this system's controls and containers use; those keep the
// Windows slot order among themselves.
#include "platform/com/Dispatch.h"
#include "platform/com/SpecifyPropertyPages.h"
#include "platform/ui/UiTypes.h"

using SIZEL = SIZE;
using LPSIZEL = SIZEL*;
using RECTL = RECT;
using LPCRECTL = const RECTL*;

// What a control tells its container about itself (GetMiscStatus).
inline constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
inline constexpr DWORD OLEMISC_ONLYICONIC = 0x2;
inline constexpr DWORD OLEMISC_INSERTNOTREPLACE = 0x4;
inline constexpr DWORD OLEMISC_STATIC = 0x8;
inline constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
inline constexpr DWORD OLEMISC_CANLINKBYOLE1 = 0x20;
inline constexpr DWORD OLEMISC_ISLINKOBJECT = 0x40;
inline constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
inline constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
inline constexpr DWORD OLEMISC_RENDERINGISDEVICEINDEPENDENT = 0x200;
inline constexpr DWORD OLEMISC_INVISIBLEATRUNTIME = 0x400;
inline constexpr DWORD OLEMISC_ALWAYSRUN = 0x800;
inline constexpr DWORD OLEMISC_ACTSLIKEBUTTON = 0x1000;
inline constexpr DWORD OLEMISC_ACTSLIKELABEL = 0x2000;
inline constexpr DWORD OLEMISC_NOUIACTIVATE = 0x4000;
inline constexpr DWORD OLEMISC_ALIGNABLE = 0x8000;
inline constexpr DWORD OLEMISC_SIMPLEFRAME = 0x10000;
inline constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

inline constexpr LONG OLEIVERB_PRIMARY = 0;
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_OPEN = -2;
inline constexpr LONG OLEIVERB_HIDE = -3;
inline constexpr LONG OLEIVERB_UIACTIVATE = -4;
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
inline constexpr LONG OLEIVERB_DISCARDUNDOSTATE = -6;
inline constexpr LONG OLEIVERB_PROPERTIES = -7;

inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;

inline constexpr HRESULT OLE_E_NOTRUNNING = static_cast<HRESULT>(0x80040005u);
inline constexpr HRESULT OLEOBJ_S_INVALIDVERB = static_cast<HRESULT>(0x00040180);
inline constexpr HRESULT OLEOBJ_E_NOVERBS = static_cast<HRESULT>(0x80040180u);

// Extents travel in units of 0.01 mm; the screen has 96 pixels per inch.
inline LONG HimetricFromPixels(LONG pixels) { return static_cast<LONG>((pixels * 2540LL + 48) / 96); }
inline LONG PixelsFromHimetric(LONG himetric) { return static_cast<LONG>((himetric * 96LL + 1270) / 2540); }

struct IOleClientSite : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ShowObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL show) = 0;

protected:
    ~IOleClientSite() = default;
};
QM_DEFINE_IID(IOleClientSite, "00000118-0000-0000-C000-000000000046");

struct IOleObject : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) = 0;
    // Leaves the running state: the control's window goes.
    virtual HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) = 0;
    // OLEIVERB_SHOW and OLEIVERB_INPLACEACTIVATE make the window as a child of
    // `parent` at `position`; OLEIVERB_PROPERTIES shows the property pages.
    virtual HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent,
                                             LPCRECT position) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) = 0;

protected:
    ~IOleObject() = default;
};
QM_DEFINE_IID(IOleObject, "00000112-0000-0000-C000-000000000046");

struct IOleWindow : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) = 0;

protected:
    ~IOleWindow() = default;
};
QM_DEFINE_IID(IOleWindow, "00000114-0000-0000-C000-000000000046");

struct IOleInPlaceObject : IOleWindow {
    virtual HRESULT STDMETHODCALLTYPE InPlaceDeactivate() = 0;
    // Moves and sizes the control's window (container client coordinates).
    virtual HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) = 0;

protected:
    ~IOleInPlaceObject() = default;
};
QM_DEFINE_IID(IOleInPlaceObject, "00000113-0000-0000-C000-000000000046");

struct IOleControl : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID dispid) = 0;
    // While frozen (counted) the control's events are dropped.
    virtual HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL freeze) = 0;

protected:
    ~IOleControl() = default;
};
QM_DEFINE_IID(IOleControl, "B196B288-BAB4-101A-B69C-00AA00341D07");

struct IViewObject : IUnknown {
    // Draws the control's picture into `hdcDraw` within `bounds`; the other
    // arguments are not used by this system and may be null.
    virtual HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG index, void* aspectInfo, void* targetDevice,
                                           HDC hdcTargetDev, HDC hdcDraw, LPCRECTL bounds, LPCRECTL wBounds,
                                           void* continueProc, ULONG_PTR continueArg) = 0;

protected:
    ~IViewObject() = default;
};
QM_DEFINE_IID(IViewObject, "0000010D-0000-0000-C000-000000000046");

struct IErrorLog : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AddError(LPCOLESTR propName, EXCEPINFO* excepInfo) = 0;

protected:
    ~IErrorLog() = default;
};
QM_DEFINE_IID(IErrorLog, "3127CA40-446E-11CE-8135-00AA004BB851");

// Named values a container keeps a control's state in.
struct IPropertyBag : IUnknown {
    // A missing name: E_INVALIDARG. `value`'s type asks for a conversion
    // (VT_EMPTY takes the stored type).
    virtual HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* value) = 0;

protected:
    ~IPropertyBag() = default;
};
QM_DEFINE_IID(IPropertyBag, "55272A00-42CB-11CE-8135-00AA004BB851");

struct IPersist : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) = 0;

protected:
    ~IPersist() = default;
};
QM_DEFINE_IID(IPersist, "0000010C-0000-0000-C000-000000000046");

struct IPersistPropertyBag : IPersist {
    virtual HRESULT STDMETHODCALLTYPE InitNew() = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(IPropertyBag* bag, IErrorLog* log) = 0;
    virtual HRESULT STDMETHODCALLTYPE Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) = 0;

protected:
    ~IPersistPropertyBag() = default;
};
QM_DEFINE_IID(IPersistPropertyBag, "37D84F60-42CB-11CE-8135-00AA004BB851");

struct IProvideClassInfo : IUnknown {
    // The type information of the object's class (its coclass).
    virtual HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) = 0;

protected:
    ~IProvideClassInfo() = default;
};
QM_DEFINE_IID(IProvideClassInfo, "B196B283-BAB4-101A-B69C-00AA00341D07");

struct PROPPAGEINFO {
    ULONG cb;
    LPOLESTR pszTitle;  // task memory, the receiver frees it
    SIZE size;
    LPOLESTR pszDocString;
    LPOLESTR pszHelpFile;
    DWORD dwHelpContext;
};

struct IPropertyPage : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* info) = 0;
    // The objects the page edits; 0 objects lets them go.
    virtual HRESULT STDMETHODCALLTYPE SetObjects(ULONG count, IUnknown** objects) = 0;
    // Makes the page's window as a child of `parent` at `rect`.
    virtual HRESULT STDMETHODCALLTYPE Activate(HWND parent, LPCRECT rect, BOOL modal) = 0;
    virtual HRESULT STDMETHODCALLTYPE Deactivate() = 0;
    virtual HRESULT STDMETHODCALLTYPE Show(UINT command) = 0;
    // S_OK when the page holds changes not applied yet.
    virtual HRESULT STDMETHODCALLTYPE IsPageDirty() = 0;
    virtual HRESULT STDMETHODCALLTYPE Apply() = 0;

protected:
    ~IPropertyPage() = default;
};
QM_DEFINE_IID(IPropertyPage, "B196B28D-BAB4-101A-B69C-00AA00341D07");
