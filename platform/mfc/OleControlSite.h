#pragma once
// The container side of controls: a site per control a window holds (the
// control's client site and the sink of its events), and the container of
// a window's sites. A dialog whose template names a control by class id
// ("{...}" as the item's class) gets one when it is created; the item's
// init data ("name=value" strings) is the control's stored initial state.
#include <map>
#include <string>
#include <vector>

#include "platform/mfc/OleInterfaces.h"
#include "platform/mfc/Wnd.h"

// A property bag over a map of names to values (a control's stored state).
class CPropertyBagOnMap final : public IPropertyBag {
public:
    CPropertyBagOnMap() = default;
    ~CPropertyBagOnMap();
    CPropertyBagOnMap(const CPropertyBagOnMap&) = delete;
    CPropertyBagOnMap& operator=(const CPropertyBagOnMap&) = delete;

    // "name=value" texts, each value kept as a string.
    static CPropertyBagOnMap* FromStrings(std::span<const WCHAR* const> items);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
    HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* value) override;

    // The value stored under `name` (VT_EMPTY when none).
    const VARIANT* Find(LPCOLESTR name) const;

private:
    LONG m_refs = 1;
    std::map<std::u16string, VARIANT> m_values;
};

class COleControlSite final : public IOleClientSite, public IDispatch {
public:
    explicit COleControlSite(COleControlContainer* container);
    COleControlSite(const COleControlSite&) = delete;
    COleControlSite& operator=(const COleControlSite&) = delete;

    // Creates the control, loads its state, activates it in place as a
    // child of the container's window at `rect` with id `id`, and advises
    // this site on its default source interface.
    HRESULT CreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect, UINT id,
                          IPropertyBag* state);
    // Unadvises, closes the control (its window goes) and lets it go.
    void DestroyControl();

    BOOL AttachWrapper(CWnd* wrapper);
    void DetachWrapper(CWnd* wrapper);
    HRESULT InvokeHelperV(DISPID dispid, WORD flags, VARTYPE vtRet, void* pvRet, const VARIANT* args, UINT count);

    // IUnknown; the site's own interfaces and the event interface (as IDispatch).
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IOleClientSite
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    // IDispatch: the control's events, routed through the container window's sink map.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* dispids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override;

    HWND m_hWnd = nullptr;
    UINT m_nID = 0;
    IUnknown* m_pObject = nullptr;
    IOleObject* m_pOleObject = nullptr;
    IDispatch* m_pDispatch = nullptr;
    CWnd* m_pWndCtrl = nullptr;  // the wrapper standing for the control
    IID m_iidEvents = IID_NULL;
    DWORD m_dwEventSink = 0;

private:
    ~COleControlSite();
    HRESULT FindEventInterface();

    COleControlContainer* m_pCtrlCont;
    LONG m_refs = 1;
};

class COleControlContainer {
public:
    explicit COleControlContainer(CWnd* wnd) : m_pWnd(wnd) {}
    // Destroys every control it holds.
    ~COleControlContainer();
    COleControlContainer(const COleControlContainer&) = delete;
    COleControlContainer& operator=(const COleControlContainer&) = delete;

    // A new site holding the control, or null (`*hr` tells why).
    COleControlSite* CreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect, UINT id,
                                   IPropertyBag* state, HRESULT* hr = nullptr);
    COleControlSite* FindItem(UINT id) const;

    CWnd* m_pWnd;
    std::vector<COleControlSite*> m_sites;
};

namespace qm::mfc {
// Whether a template item names a control by class id; its class id when so.
bool IsOleControlItem(const qm::res::DialogItem& item, CLSID* clsid = nullptr);
}  // namespace qm::mfc
