/*
 * Hosts controls inside a window. CWnd::CreateControl makes the parent's container on first use.
 * The container makes a site that creates, loads and activates the control, and the wrapper CWnd
 * then borrows the control's window handle. Calls go out from the wrapper through its site to the
 * control's IDispatch, while events come back into the site's Invoke and are matched against the
 * container window's sink maps by control id and dispid. A control's initial state arrives in a
 * property bag built from "name=value" strings. A site must have DestroyControl run before its
 * last reference is dropped, because its destructor releases nothing.
 */
#include "platform/mfc/OleControlSite.h"

#include <algorithm>
#include <utility>

#include "platform/com/ComRuntime.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/TypeLib.h"

// ---- CPropertyBagOnMap ----

CPropertyBagOnMap::~CPropertyBagOnMap() {
    // The map destroys only the VARIANT structs, so strings or interfaces they own have to be
    // freed here.
    for (auto& [name, value] : m_values) VariantClear(&value);
}

// The new bag carries one reference, which the caller must release. Only the first '=' splits a
// text: "a=b=c" stores "b=c" under "a", and "a=" stores an empty string. Null items, texts without
// '=' and texts with an empty name are skipped. When a name repeats, the last value wins.
CPropertyBagOnMap* CPropertyBagOnMap::FromStrings(std::span<const WCHAR* const> items) {
    auto* bag = new CPropertyBagOnMap;
    for (const WCHAR* item : items) {
        if (item == nullptr) continue;
        std::u16string text(item);
        size_t equals = text.find(u'=');
        if (equals == std::u16string::npos || equals == 0) continue;
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(text.substr(equals + 1).c_str());
        bag->Write(text.substr(0, equals).c_str(), &value);
        // Write stored its own copy, so the temporary string is freed here.
        VariantClear(&value);
    }
    return bag;
}

HRESULT CPropertyBagOnMap::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPropertyBag) {
        *object = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CPropertyBagOnMap::AddRef() { return ULONG(__atomic_add_fetch(&m_refs, 1, __ATOMIC_SEQ_CST)); }

ULONG CPropertyBagOnMap::Release() {
    LONG left = __atomic_sub_fetch(&m_refs, 1, __ATOMIC_SEQ_CST);
    if (left == 0) delete this;
    return ULONG(left);
}

// The type already in `value` is the request: a stored string "12" read with VT_I4 comes back as
// the number 12. Whatever else `value` held is overwritten without being freed, so callers pass in
// just a type.
HRESULT CPropertyBagOnMap::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
    if (name == nullptr || value == nullptr) return E_POINTER;
    const VARIANT* stored = Find(name);
    if (stored == nullptr) return E_INVALIDARG;
    // Saved first, because VariantInit resets the type to VT_EMPTY.
    VARTYPE want = value->vt;
    VariantInit(value);
    if (want == VT_EMPTY) return VariantCopy(value, stored);
    return VariantChangeType(value, stored, 0, want);
}

// The value is copied before the map is touched, so a failed copy leaves the old entry in place.
HRESULT CPropertyBagOnMap::Write(LPCOLESTR name, VARIANT* value) {
    if (name == nullptr || value == nullptr) return E_POINTER;
    VARIANT copy;
    VariantInit(&copy);
    HRESULT hr = VariantCopy(&copy, value);
    if (FAILED(hr)) return hr;
    // The map takes over the copy's contents bit by bit, which is why `copy` is not cleared
    // afterwards. If the name exists, try_emplace changes nothing, and the old value is cleared
    // before being replaced.
    auto [it, added] = m_values.try_emplace(name, copy);
    if (!added) {
        VariantClear(&it->second);
        it->second = copy;
    }
    return S_OK;
}

// The pointer belongs to the bag, and a later Write to the same name changes what it points to. A
// missing name gives null.
const VARIANT* CPropertyBagOnMap::Find(LPCOLESTR name) const {
    auto it = m_values.find(name);
    return it == m_values.end() ? nullptr : &it->second;
}

// ---- COleControlSite ----

namespace {

// Runs call(point) with the object's connection point for `iid`, when it has one.
template <class F>
void WithEventPoint(IUnknown* object, REFIID iid, F&& call) {
    IConnectionPointContainer* points = nullptr;
    if (FAILED(object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)))) return;
    IConnectionPoint* point = nullptr;
    if (SUCCEEDED(points->FindConnectionPoint(iid, &point))) {
        call(point);
        point->Release();
    }
    points->Release();
}

}  // namespace

COleControlSite::COleControlSite(COleControlContainer* container) : m_pCtrlCont(container) {}

COleControlSite::~COleControlSite() = default;

HRESULT COleControlSite::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // IUnknown is reached through IOleClientSite because the class inherits it twice, and COM
    // identity needs one fixed pointer. The event interface is answered with the IDispatch part;
    // the IID_NULL test keeps a site whose event interface is not yet known from matching a null
    // id.
    if (riid == IID_IUnknown || riid == IID_IOleClientSite)
        *object = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IDispatch || (m_iidEvents != IID_NULL && riid == m_iidEvents))
        *object = static_cast<IDispatch*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG COleControlSite::AddRef() { return ULONG(__atomic_add_fetch(&m_refs, 1, __ATOMIC_SEQ_CST)); }

// The count starts at 1 for the creator. The control adds its own references through the client
// site and the event connection, so the site can outlive the container's reference.
ULONG COleControlSite::Release() {
    LONG left = __atomic_sub_fetch(&m_refs, 1, __ATOMIC_SEQ_CST);
    if (left == 0) delete this;
    return ULONG(left);
}

// The default source interface of the control's class, from its type information.
HRESULT COleControlSite::FindEventInterface() {
    IProvideClassInfo* provider = nullptr;
    HRESULT hr = m_pObject->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provider));
    if (FAILED(hr)) return hr;
    ITypeInfo* coclass = nullptr;
    hr = provider->GetClassInfo(&coclass);
    provider->Release();
    if (FAILED(hr)) return hr;
    TYPEATTR* attr = nullptr;
    hr = coclass->GetTypeAttr(&attr);
    // A failed GetTypeAttr gives a count of 0, so the loop is skipped and the result is
    // E_NOINTERFACE.
    const WORD implTypes = SUCCEEDED(hr) ? attr->cImplTypes : 0;
    if (attr != nullptr) coclass->ReleaseTypeAttr(attr);
    hr = E_NOINTERFACE;
    for (UINT i = 0; i < implTypes; ++i) {
        INT flags = 0;
        if (FAILED(coclass->GetImplTypeFlags(i, &flags))) continue;
        // Both flags are required: a default interface that is not a source is the control's
        // incoming one, and a source that is not the default is a secondary event set.
        if ((flags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE))
            continue;
        HREFTYPE href = 0;
        ITypeInfo* source = nullptr;
        if (FAILED(coclass->GetRefTypeOfImplType(i, &href)) || FAILED(coclass->GetRefTypeInfo(href, &source)))
            continue;
        TYPEATTR* sourceAttr = nullptr;
        if (SUCCEEDED(source->GetTypeAttr(&sourceAttr))) {
            m_iidEvents = sourceAttr->guid;
            source->ReleaseTypeAttr(sourceAttr);
            hr = S_OK;
        }
        source->Release();
        // The search ends at the first default source, even if its attributes could not be read;
        // `hr` then stays E_NOINTERFACE.
        break;
    }
    coclass->Release();
    return hr;
}

// An early return leaves the members set so far as they are; the caller runs DestroyControl to
// undo them. The event sink is connected last, so events fired through it while loading or
// activating do not reach the window.
HRESULT COleControlSite::CreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect, UINT id,
                                       IPropertyBag* state) {
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&m_pObject));
    if (FAILED(hr)) return hr;
    hr = m_pObject->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_pOleObject));
    if (FAILED(hr)) return hr;
    DWORD misc = 0;
    m_pOleObject->GetMiscStatus(DVASPECT_CONTENT, &misc);
    // Some controls need their site before loading state, and say so with this flag. The others
    // get it after the load, so the site is set once either way.
    if (misc & OLEMISC_SETCLIENTSITEFIRST) m_pOleObject->SetClientSite(this);

    IPersistPropertyBag* persist = nullptr;
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)))) {
        hr = state != nullptr ? persist->Load(state, nullptr) : persist->InitNew();
        persist->Release();
        if (FAILED(hr)) return hr;
    }
    if (!(misc & OLEMISC_SETCLIENTSITEFIRST)) m_pOleObject->SetClientSite(this);

    m_nID = id;
    hr = m_pOleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, m_pCtrlCont->m_pWnd->m_hWnd, &rect);
    if (FAILED(hr)) return hr;
    IOleInPlaceObject* inPlace = nullptr;
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
        inPlace->GetWindow(&m_hWnd);
        inPlace->Release();
    }
    // Stays null when the control has no IOleInPlaceObject or gives no window; a windowless
    // control is refused.
    if (m_hWnd == nullptr) return E_FAIL;
    ::SetWindowLongPtrW(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(id));
    // Only these three bits are taken from the requested style; the control's other bits stay.
    // With WS_TABSTOP | WS_VISIBLE requested, tab stop is set, group and disabled are cleared, and
    // visibility is left to ShowWindow below.
    const DWORD kept = WS_TABSTOP | WS_GROUP | WS_DISABLED;
    LONG_PTR windowStyle = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (windowStyle & ~LONG_PTR(kept)) | LONG_PTR(style & kept));
    if (windowName != nullptr) ::SetWindowTextW(m_hWnd, windowName);
    ::ShowWindow(m_hWnd, (style & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);

    // May leave m_pDispatch null; the control still works, but InvokeHelperV then returns
    // OLE_E_NOTRUNNING.
    m_pObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_pDispatch));
    // A control without events is still a control.
    if (SUCCEEDED(FindEventInterface()))
        WithEventPoint(m_pObject, m_iidEvents,
                       [&](IConnectionPoint* point) { point->Advise(static_cast<IDispatch*>(this), &m_dwEventSink); });
    return S_OK;
}

// Copes with a half-created control and with a second call, since each step checks its own member.
// Unadvising comes first because it needs m_pObject, and it stops events before the control
// closes.
void COleControlSite::DestroyControl() {
    if (m_dwEventSink != 0 && m_pObject != nullptr)
        WithEventPoint(m_pObject, m_iidEvents, [&](IConnectionPoint* point) { point->Unadvise(m_dwEventSink); });
    m_dwEventSink = 0;
    // The wrapper forgets the handle before Close takes the window away.
    if (m_pWndCtrl != nullptr) {
        m_pWndCtrl->m_hWnd = nullptr;
        m_pWndCtrl->m_pCtrlSite = nullptr;
        m_pWndCtrl = nullptr;
    }
    if (m_pOleObject != nullptr) {
        m_pOleObject->Close(OLECLOSE_NOSAVE);
        m_pOleObject->SetClientSite(nullptr);
    }
    m_hWnd = nullptr;
    // Each member is emptied before its Release, so code that re-enters the site during the
    // release sees null.
    if (IDispatch* p = std::exchange(m_pDispatch, nullptr)) p->Release();
    if (IOleObject* p = std::exchange(m_pOleObject, nullptr)) p->Release();
    if (IUnknown* p = std::exchange(m_pObject, nullptr)) p->Release();
}

// The wrapper must not hold a window yet, so attaching the same one twice returns FALSE. A
// different wrapper already in place is detached first.
BOOL COleControlSite::AttachWrapper(CWnd* wrapper) {
    if (wrapper == nullptr || m_hWnd == nullptr || wrapper->m_hWnd != nullptr) return FALSE;
    if (m_pWndCtrl != nullptr && m_pWndCtrl != wrapper) DetachWrapper(m_pWndCtrl);
    wrapper->m_hWnd = m_hWnd;
    wrapper->m_pCtrlSite = this;
    m_pWndCtrl = wrapper;
    return TRUE;
}

// Only the link is cut; the control and its window live on. A wrapper that is not the current one
// is ignored.
void COleControlSite::DetachWrapper(CWnd* wrapper) {
    if (m_pWndCtrl != wrapper || wrapper == nullptr) return;
    wrapper->m_hWnd = nullptr;
    wrapper->m_pCtrlSite = nullptr;
    m_pWndCtrl = nullptr;
}

namespace {

// Moves a call's result into the caller's variable of type vtRet.
HRESULT StoreResult(VARIANT& result, VARTYPE vtRet, void* pvRet) {
    if (vtRet == VT_EMPTY || pvRet == nullptr) return S_OK;
    VARIANT converted;
    VariantInit(&converted);
    HRESULT hr = VariantChangeType(&converted, &result, 0, vtRet);
    if (FAILED(hr)) return hr;
    switch (vtRet) {
        case VT_I4: *static_cast<LONG*>(pvRet) = converted.lVal; break;
        // VARIANT_TRUE is -1, so it is turned into the 1 that BOOL code expects.
        case VT_BOOL: *static_cast<BOOL*>(pvRet) = converted.boolVal != VARIANT_FALSE ? TRUE : FALSE; break;
        case VT_R8: *static_cast<double*>(pvRet) = converted.dblVal; break;
        // The caller now owns the string; the null left behind keeps VariantClear from freeing it.
        case VT_BSTR: *static_cast<BSTR*>(pvRet) = std::exchange(converted.bstrVal, nullptr); break;
        default: hr = DISP_E_TYPEMISMATCH; break;
    }
    VariantClear(&converted);
    return hr;
}

}  // namespace

// `args` come in calling order and stay the caller's: the vector holds plain struct copies that
// are not cleared.
HRESULT COleControlSite::InvokeHelperV(DISPID dispid, WORD flags, VARTYPE vtRet, void* pvRet, const VARIANT* args,
                                       UINT count) {
    if (m_pDispatch == nullptr) return OLE_E_NOTRUNNING;
    std::vector<VARIANT> reversed(args, args + count);
    // IDispatch wants arguments last to first, so {index, value} is sent as {value, index}.
    std::reverse(reversed.begin(), reversed.end());
    DISPID putId = DISPID_PROPERTYPUT;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // A property put must name its new value DISPID_PROPERTYPUT. The one named argument is the
    // first in the reversed array, that is, the last one the caller passed.
    DISPPARAMS params{reversed.data(), put ? &putId : nullptr, count, put ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = m_pDispatch->Invoke(dispid, IID_NULL, 0, flags, &params, &result, nullptr, nullptr);
    if (SUCCEEDED(hr)) hr = StoreResult(result, vtRet, pvRet);
    VariantClear(&result);
    return hr;
}

HRESULT COleControlSite::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT COleControlSite::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT COleControlSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

// Searches the window's own sink map and then its base classes' maps, so a derived class's handler
// for the same control and event wins and the base one is not called. Each entry list ends at a
// null thunk.
HRESULT COleControlSite::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* excepInfo, UINT* argErr) {
    CWnd* wnd = m_pCtrlCont != nullptr ? m_pCtrlCont->m_pWnd : nullptr;
    if (wnd == nullptr) return S_OK;
    for (const AFX_EVENTSINKMAP* map = wnd->GetEventSinkMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_EVENTSINKMAP_ENTRY* e = map->lpEntries; e->member.thunk != nullptr; ++e) {
            if (e->nCtlID != m_nID || e->member.dispid != dispid) continue;
            // A one-member description holding just the matched entry, so the shared dispatch code
            // can run this handler.
            const qm::DispInterfaceInfo one{IID_NULL, u"", std::span<const qm::DispMember>(&e->member, 1)};
            return qm::DispatchInvoke(static_cast<CCmdTarget*>(wnd), one, dispid, flags | DISPATCH_METHOD, params,
                                      result, excepInfo, argErr);
        }
    }
    return S_OK;  // an event nobody listens to
}

// ---- COleControlContainer ----

COleControlContainer::~COleControlContainer() {
    // DestroyControl makes the site let go of the control before the container drops its own
    // reference; Release alone would leave the control running.
    for (COleControlSite* site : m_sites) {
        site->DestroyControl();
        site->Release();
    }
}

COleControlSite* COleControlContainer::CreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style,
                                                     const RECT& rect, UINT id, IPropertyBag* state, HRESULT* hr) {
    auto* site = new COleControlSite(this);
    HRESULT result = site->CreateControl(clsid, windowName, style, rect, id, state);
    if (hr != nullptr) *hr = result;
    // A failed site never enters m_sites, so it is cleaned up here and its initial reference
    // dropped.
    if (FAILED(result)) {
        site->DestroyControl();
        site->Release();
        return nullptr;
    }
    // The list takes over the reference the site was created with.
    m_sites.push_back(site);
    return site;
}

// With duplicate ids, the site created first is found.
COleControlSite* COleControlContainer::FindItem(UINT id) const {
    for (COleControlSite* site : m_sites)
        if (site->m_nID == id) return site;
    return nullptr;
}

namespace qm::mfc {

bool IsOleControlItem(const qm::res::DialogItem& item, CLSID* clsid) {
    // The IS_INTRESOURCE test must precede the character test: such a class name is a number
    // stored in the pointer and cannot be read as text. `clsid` is left untouched whenever the
    // result is false.
    if (item.className == nullptr || IS_INTRESOURCE(item.className) || item.className[0] != u'{') return false;
    CLSID parsed{};
    if (FAILED(CLSIDFromString(item.className, &parsed))) return false;
    if (clsid != nullptr) *clsid = parsed;
    return true;
}

}  // namespace qm::mfc

// ---- CWnd, container side ----

BOOL CWnd::CreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                         IPropertyBag* state) {
    if (parent == nullptr || parent->m_hWnd == nullptr || m_hWnd != nullptr) return FALSE;
    // Made once and kept by the parent, so its later controls share one container.
    if (parent->m_pCtrlCont == nullptr) parent->m_pCtrlCont = new COleControlContainer(parent);
    COleControlSite* site = parent->m_pCtrlCont->CreateControl(clsid, windowName, style, rect, id, state);
    return site != nullptr && site->AttachWrapper(this);
}

// The pointer is borrowed: no reference is added, so a caller that keeps it must AddRef.
IUnknown* CWnd::GetControlUnknown() const { return m_pCtrlSite != nullptr ? m_pCtrlSite->m_pObject : nullptr; }

HRESULT CWnd::InvokeHelperV(DISPID dispid, WORD flags, VARTYPE vtRet, void* pvRet, const VARIANT* args, UINT count) {
    if (m_pCtrlSite == nullptr) return E_UNEXPECTED;
    return m_pCtrlSite->InvokeHelperV(dispid, flags, vtRet, pvRet, args, count);
}
