#pragma once
// COleControl: a window of the framework that is also a COM object a
// container embeds. It answers IDispatch from its dispatch map, offers its
// events through one connection point, persists its state through a
// property bag, and lets a container create, size, show and draw it.
//
// A control class gives its settings once (GetControlClass): class id, type
// library, dispatch and event interfaces, misc status, property pages and
// the version of its persistent state. Its window is made when the
// container activates it (DoVerb) as a child of the container's window;
// OnCreate, OnDestroy and OnDraw are the window's, as for any CWnd.
//
// Events are fired on the thread of the control's window (the container's):
// a FireEvent from any other thread is carried over to it and waits there.
#include <atomic>
#include <mutex>
#include <span>
#include <vector>

#include "platform/com/ConnectionPoint.h"
#include "platform/mfc/DispatchMap.h"
#include "platform/mfc/OleInterfaces.h"
#include "platform/mfc/PropExchange.h"
#include "platform/mfc/Wnd.h"

struct AFX_OLECONTROL_CLASS {
    const CLSID* clsid;
    const GUID* libid;  // the type library that describes the class
    WORD verMajor;
    WORD verMinor;
    const qm::DispInterfaceInfo* dispatch;
    const qm::DispInterfaceInfo* events;
    DWORD miscStatus;
    std::span<const CLSID* const> propPages;
    DWORD stateVersion;  // written as "_Version" with the persistent state
};

class COleControl : public CWnd,
                    public IDispatch,
                    public IConnectionPointContainer,
                    public IOleObject,
                    public IOleInPlaceObject,
                    public IOleControl,
                    public IViewObject,
                    public IPersistPropertyBag,
                    public ISpecifyPropertyPages,
                    public IProvideClassInfo {
public:
    COleControl();
    ~COleControl() override;

    virtual const AFX_OLECONTROL_CLASS& GetControlClass() const = 0;
    // The object's IUnknown (its IDispatch).
    IUnknown* GetControllingUnknown();

    // IUnknown: one identity for every interface; the last Release destroys
    // the window (if any) and then the object.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch over the dispatch map.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* dispids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override;

    // IConnectionPointContainer: one point, for the event interface.
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
    HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent,
                                     LPCRECT position) override;
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override;
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override;

    // IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override;
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override;

    // IOleControl
    HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID dispid) override;
    HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL freeze) override;

    // IViewObject
    HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG index, void* aspectInfo, void* targetDevice, HDC hdcTargetDev,
                                   HDC hdcDraw, LPCRECTL bounds, LPCRECTL wBounds, void* continueProc,
                                   ULONG_PTR continueArg) override;

    // IPersistPropertyBag
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
    HRESULT STDMETHODCALLTYPE InitNew() override;
    HRESULT STDMETHODCALLTYPE Load(IPropertyBag* bag, IErrorLog* log) override;
    HRESULT STDMETHODCALLTYPE Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

    // ISpecifyPropertyPages
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override;

    // IProvideClassInfo: the class's coclass from its registered type library.
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;

    // Calls every advised sink's event `dispid` with the arguments, in
    // reading order, converted to the event's declared types.
    void FireEvent(DISPID dispid, const VARIANT* args = nullptr, UINT count = 0);
    template <class... A>
    void FireEventArgs(DISPID dispid, A... args) {
        VARIANT values[sizeof...(A) + 1] = {};
        int i = 0;
        ((VariantInit(&values[i]), qm::detail::DispValue<A>::Store(&values[i], args), ++i), ...);
        FireEvent(dispid, values, sizeof...(A));
    }

    void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified; }
    BOOL IsModified() const { return m_modified; }
    // The extent the container gave (or the stored one), in pixels.
    void GetControlSize(int* cx, int* cy) const;
    // Shows the control's property pages in a modal frame owned by `owner`.
    HRESULT OnProperties(HWND owner);

protected:
    // The persistent state: the version, the extent and the stock state
    // here; a control adds its own values after calling the base.
    virtual void DoPropExchange(CPropExchange* px);
    // The state a new control starts with; a control resets its own values.
    virtual void OnResetState();
    // Paints the control; the window's WM_PAINT and IViewObject::Draw come here.
    virtual void OnDraw(HDC hdc, const RECT& bounds, const RECT& invalid);

    int OnCreate(LPCREATESTRUCT createStruct);
    void OnDestroy();
    void OnPaint();
    LRESULT OnFireEventHere(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    class EventPoint;
    struct PendingFire;

    void FireHere(DISPID dispid, const VARIANT* args, UINT count);
    HRESULT CreateControlWindow(HWND parent, LPCRECT position);
    void ReleaseSinks();

    std::atomic<ULONG> m_refs{0};
    IOleClientSite* m_pClientSite = nullptr;
    LONG m_freeze = 0;
    SIZEL m_extent{0, 0};  // HIMETRIC
    BOOL m_modified = FALSE;
    BOOL m_initialised = FALSE;
    std::mutex m_sinkMutex;
    std::vector<IDispatch*> m_sinks;  // index + 1 is the cookie; null for a free slot
    EventPoint* m_point = nullptr;
};
