/*
 * Implements the COM side of an embeddable control window: interface lookup, lifetime, activation,
 * persistence, drawing and event delivery. The class settings returned by GetControlClass drive
 * most answers, so a control class mainly supplies tables and overrides. A container normally sets
 * a site, initialises or loads the state, then calls DoVerb, which makes the window. Events go
 * from FireEvent, if need be through a window message to the window's thread, into FireHere, which
 * calls the advised sinks. The sink list has its own mutex, and the connection point shares the
 * control's reference count.
 */
#include "platform/mfc/OleControl.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "platform/base/Threads.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/TypeLib.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Windowing.h"

namespace {

// Carries a FireEvent from another thread to the control window's thread.
constexpr UINT WM_QM_FIREEVENT = 0x0370;

// Prefers a library already loaded in the process and falls back to the registered one. Gives null
// when the class names no library or when neither lookup finds it.
ITypeLib* ControlTypeLib(const AFX_OLECONTROL_CLASS& c) {
    if (c.libid == nullptr) return nullptr;
    if (qm::TypeLibrary* lib = qm::FindLoadedTypeLib(*c.libid, c.verMajor, c.verMinor)) return lib;
    ITypeLib* lib = nullptr;
    return SUCCEEDED(LoadRegTypeLib(*c.libid, c.verMajor, c.verMinor, 0, &lib)) ? lib : nullptr;
}

// The result is cleared before anything can fail, so a caller sees null with every error except a
// null `info`. The library is released on success and failure alike; the type info found carries
// its own reference.
HRESULT TypeInfoOf(const AFX_OLECONTROL_CLASS& c, REFGUID guid, ITypeInfo** info) {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    ITypeLib* lib = ControlTypeLib(c);
    if (lib == nullptr) return TYPE_E_CANTLOADLIBRARY;
    HRESULT hr = lib->GetTypeInfoOfGuid(guid, info);
    lib->Release();
    return hr;
}

}  // namespace

// Lives on the firing thread's stack and only borrows the arguments. That works because the sender
// waits in SendMessage until the window's thread has finished with it.
struct COleControl::PendingFire {
    DISPID dispid;
    const VARIANT* args;
    UINT count;
};

// The one connection point, for the control's event interface.
class COleControl::EventPoint final : public IConnectionPoint {
public:
    explicit EventPoint(COleControl& owner) : m_owner(owner) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
            *object = static_cast<IConnectionPoint*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Counting on the owner keeps the control alive while a client holds only the connection
    // point. It also means the point never deletes itself: the control's destructor does that.
    ULONG STDMETHODCALLTYPE AddRef() override { return m_owner.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_owner.Release(); }

    // `events` needs no null check here: FindConnectionPoint hands out the point only to a class
    // that has an event interface.
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
        if (iid == nullptr) return E_POINTER;
        *iid = m_owner.GetControlClass().events->iid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override {
        if (container == nullptr) return E_POINTER;
        *container = static_cast<IConnectionPointContainer*>(&m_owner);
        // The point's count is the control's count, so this is the reference for the container
        // pointer just returned.
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
        if (cookie != nullptr) *cookie = 0;
        if (sink == nullptr || cookie == nullptr) return E_POINTER;
        // The reference that QueryInterface gives here becomes the list's own; Unadvise or
        // ReleaseSinks drops it. The sink is queried before the lock is taken, so its code never
        // runs under the mutex.
        IDispatch* typed = nullptr;
        if (FAILED(sink->QueryInterface(m_owner.GetControlClass().events->iid, reinterpret_cast<void**>(&typed))) ||
            typed == nullptr)
            return CONNECT_E_CANNOTCONNECT;
        std::lock_guard lock(m_owner.m_sinkMutex);
        auto& sinks = m_owner.m_sinks;
        // Reuses the first free slot before growing the list. With slots {A, null, C} the new sink
        // goes to index 1 and gets cookie 2; with {A, C} it is appended at index 2 and gets cookie
        // 3. Cookie 0 is thus never handed out.
        auto free = std::find(sinks.begin(), sinks.end(), nullptr);
        if (free == sinks.end()) free = sinks.insert(sinks.end(), nullptr);
        *free = typed;
        *cookie = DWORD(free - sinks.begin()) + 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
        IDispatch* sink = nullptr;
        {
            std::lock_guard lock(m_owner.m_sinkMutex);
            auto& sinks = m_owner.m_sinks;
            // The slot is emptied, not erased, because erasing would shift later sinks and make
            // their cookies point at the wrong entries. A second Unadvise with the same cookie
            // finds null and is refused, unless a new sink has taken the slot meanwhile.
            if (cookie == 0 || cookie > sinks.size() || sinks[cookie - 1] == nullptr) return CONNECT_E_NOCONNECTION;
            sink = std::exchange(sinks[cookie - 1], nullptr);
        }
        sink->Release();  // outside the lock: the sink may go away now
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override {
        if (connections != nullptr) *connections = nullptr;
        return E_NOTIMPL;
    }

private:
    COleControl& m_owner;
};

// Routes the cross-thread message to OnFireEventHere; without this entry an event fired on another
// thread would not reach the sinks.
BEGIN_MESSAGE_MAP(COleControl, CWnd)
    ON_WM_PAINT()
    ON_MESSAGE(WM_QM_FIREEVENT, &COleControl::OnFireEventHere)
END_MESSAGE_MAP()

COleControl::COleControl() : m_point(new EventPoint(*this)) {}

// The point goes last. Its own references were references to the control, so none should be
// outstanding once the count has reached zero.
COleControl::~COleControl() {
    ReleaseSinks();
    if (IOleClientSite* site = std::exchange(m_pClientSite, nullptr)) site->Release();
    delete m_point;
}

// Swaps the list out under the lock and releases afterwards, since a sink's last Release can run
// code that calls back into Unadvise, and the mutex is not recursive.
void COleControl::ReleaseSinks() {
    std::vector<IDispatch*> sinks;
    {
        std::lock_guard lock(m_sinkMutex);
        sinks.swap(m_sinks);
    }
    for (IDispatch* sink : sinks)
        if (sink != nullptr) sink->Release();
}

// The cast names one base because IUnknown is inherited along several paths and a direct
// conversion would be ambiguous. It is the same pointer QueryInterface gives for IID_IUnknown, and
// no reference is added for the caller.
IUnknown* COleControl::GetControllingUnknown() { return static_cast<IDispatch*>(this); }

// Each cast picks the base whose vtable matches the requested interface; returning a plain `this`
// would give callers the wrong one. IUnknown must keep coming from the IDispatch base, as COM
// compares that pointer to tell whether two interfaces belong to one object. IOleWindow and
// IPersist are answered by the interfaces derived from them.
HRESULT COleControl::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    const AFX_OLECONTROL_CLASS& c = GetControlClass();
    if (riid == IID_IUnknown || riid == IID_IDispatch || (c.dispatch != nullptr && riid == c.dispatch->iid))
        *object = static_cast<IDispatch*>(this);
    else if (riid == IID_IConnectionPointContainer)
        *object = static_cast<IConnectionPointContainer*>(this);
    else if (riid == IID_IOleObject)
        *object = static_cast<IOleObject*>(this);
    else if (riid == IID_IOleInPlaceObject || riid == IID_IOleWindow)
        *object = static_cast<IOleInPlaceObject*>(this);
    else if (riid == IID_IOleControl)
        *object = static_cast<IOleControl*>(this);
    else if (riid == IID_IViewObject)
        *object = static_cast<IViewObject*>(this);
    else if (riid == IID_IPersistPropertyBag || riid == IID_IPersist)
        *object = static_cast<IPersistPropertyBag*>(this);
    else if (riid == IID_ISpecifyPropertyPages)
        *object = static_cast<ISpecifyPropertyPages*>(this);
    else if (riid == IID_IProvideClassInfo)
        *object = static_cast<IProvideClassInfo*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// The count starts at zero, so a newly built control belongs to nobody until the first AddRef or
// QueryInterface.
ULONG COleControl::AddRef() { return ++m_refs; }

ULONG COleControl::Release() {
    ULONG left = --m_refs;
    if (left != 0) return left;
    // Teardown may take and drop references: they must not delete again.
    m_refs = std::numeric_limits<ULONG>::max() / 2;
    // The window is destroyed before `delete`, while the derived control is still whole, so its
    // handlers and overrides can still run. In the base destructor the derived part would already
    // be gone.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
    delete this;
    return 0;
}

HRESULT COleControl::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT COleControl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (info != nullptr) *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    const AFX_OLECONTROL_CLASS& c = GetControlClass();
    if (c.dispatch == nullptr) return E_NOTIMPL;
    // A null `info` is caught in TypeInfoOf, which returns E_POINTER.
    return TypeInfoOf(c, c.dispatch->iid, info);
}

HRESULT COleControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* dispids) {
    const AFX_OLECONTROL_CLASS& c = GetControlClass();
    if (c.dispatch == nullptr) return DISP_E_UNKNOWNNAME;
    return qm::DispatchGetIDsOfNames(*c.dispatch, names, count, dispids);
}

HRESULT COleControl::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* excepInfo, UINT* argErr) {
    const AFX_OLECONTROL_CLASS& c = GetControlClass();
    if (c.dispatch == nullptr) return DISP_E_MEMBERNOTFOUND;
    return qm::DispatchInvoke(static_cast<CCmdTarget*>(this), *c.dispatch, dispid, flags, params, result, excepInfo,
                              argErr);
}

HRESULT COleControl::EnumConnectionPoints(IEnumConnectionPoints** points) {
    if (points != nullptr) *points = nullptr;
    return E_NOTIMPL;
}

HRESULT COleControl::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
    if (point == nullptr) return E_POINTER;
    *point = nullptr;
    const AFX_OLECONTROL_CLASS& c = GetControlClass();
    if (c.events == nullptr || riid != c.events->iid) return CONNECT_E_NOCONNECTION;
    *point = m_point;
    m_point->AddRef();
    return S_OK;
}

// Frozen events are dropped, not kept for later. With no window there is no thread to switch to,
// and the event fires on the caller's thread.
void COleControl::FireEvent(DISPID dispid, const VARIANT* args, UINT count) {
    if (m_freeze > 0) return;
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd) && ::GetWindowThreadProcessId(m_hWnd, nullptr) != ::GetCurrentThreadId()) {
        // SendMessage, not PostMessage: `pending` and `args` must stay valid until the handler
        // returns. The calling thread blocks meanwhile, so it must not hold anything that the
        // window's thread or a sink needs in order to go on.
        PendingFire pending{dispid, args, count};
        ::SendMessageW(m_hWnd, WM_QM_FIREEVENT, reinterpret_cast<WPARAM>(&pending), 0);
        return;
    }
    FireHere(dispid, args, count);
}

LRESULT COleControl::OnFireEventHere(WPARAM wParam, LPARAM) {
    const auto* pending = reinterpret_cast<const PendingFire*>(wParam);
    // The freeze count is tested again, since the container may have frozen events between the
    // send and its handling.
    if (pending != nullptr && m_freeze == 0) FireHere(pending->dispid, pending->args, pending->count);
    return 0;
}

// Runs on the window's thread when there is a window. An event the class does not declare, or one
// with the wrong number of arguments, is dropped silently; the count check also keeps `params[i]`
// within the declared parameters.
void COleControl::FireHere(DISPID dispid, const VARIANT* args, UINT count) {
    const AFX_OLECONTROL_CLASS& c = GetControlClass();
    const qm::DispMember* event = c.events != nullptr ? qm::FindDispMember(*c.events, dispid, DISPATCH_METHOD) : nullptr;
    if (event == nullptr || count != event->paramCount) return;
    // The arguments in the event's declared types, last one first.
    std::vector<VARIANT> reversed(count);
    for (UINT i = 0; i < count; ++i) {
        // DISPPARAMS holds arguments in reverse order. With three arguments, args[0] goes to
        // reversed[2], args[1] to reversed[1] and args[2] to reversed[0], while the declared type
        // is still looked up by reading position.
        VARIANT& out = reversed[count - 1 - i];
        VariantInit(&out);
        // An argument that cannot be converted is passed on in its own type, so the event still
        // fires.
        if (FAILED(VariantChangeType(&out, &args[i], 0, event->params[i]))) VariantCopy(&out, &args[i]);
    }
    // Sinks are called from a referenced copy without the lock, so a handler may call Advise or
    // Unadvise without deadlock. A sink removed during the event still gets this one, and a sink
    // added during it waits for the next.
    std::vector<IDispatch*> sinks;
    {
        std::lock_guard lock(m_sinkMutex);
        for (IDispatch* sink : m_sinks)
            if (sink != nullptr) {
                sink->AddRef();
                sinks.push_back(sink);
            }
    }
    AddRef();  // a handler may let the control go
    for (IDispatch* sink : sinks) {
        DISPPARAMS params{reversed.data(), nullptr, count, 0};
        VARIANT result;
        VariantInit(&result);
        // The return code is not looked at, so a sink that fails does not keep the others from
        // being called. The result is cleared because a handler may have returned an allocated
        // value.
        sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        VariantClear(&result);
        sink->Release();
    }
    for (VARIANT& v : reversed) VariantClear(&v);
    // Must stay last: it may delete the control, after which no member may be touched.
    Release();
}

HRESULT COleControl::SetClientSite(IOleClientSite* site) {
    // The new site is referenced before the old one is released. If both are the same object, the
    // other order could destroy it in between.
    if (site != nullptr) site->AddRef();
    if (IOleClientSite* old = std::exchange(m_pClientSite, site)) old->Release();
    return S_OK;
}

HRESULT COleControl::GetClientSite(IOleClientSite** site) {
    if (site == nullptr) return E_POINTER;
    *site = m_pClientSite;
    if (*site != nullptr) (*site)->AddRef();
    return S_OK;
}

HRESULT COleControl::Close(DWORD) {
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
    return S_OK;
}

// A container may activate the control without calling InitNew or Load, so the starting state is
// set here, before the window exists and OnCreate can rely on it.
HRESULT COleControl::CreateControlWindow(HWND parent, LPCRECT position) {
    if (parent == nullptr || position == nullptr) return E_INVALIDARG;
    if (!m_initialised) {
        OnResetState();
        m_initialised = TRUE;
    }
    if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, *position, parent, 0))
        return E_FAIL;
    // Replaces any earlier extent with the size actually given. A position of {10, 20, 110, 70}
    // yields 100 by 50 pixels, stored in HIMETRIC.
    m_extent = {HimetricFromPixels(position->right - position->left), HimetricFromPixels(position->bottom - position->top)};
    return S_OK;
}

HRESULT COleControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT position) {
    // The site passed with the verb is used only when none is set; it never replaces an existing
    // one.
    if (site != nullptr && m_pClientSite == nullptr) SetClientSite(site);
    switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
        case OLEIVERB_UIACTIVATE:
            // The first activation creates the window and so needs both a parent and a position.
            // Later ones can leave out the position and just show the window where it is.
            if (m_hWnd == nullptr) return CreateControlWindow(parent, position);
            if (position != nullptr) SetObjectRects(position, position);
            ::ShowWindow(m_hWnd, SW_SHOWNA);
            return S_OK;
        case OLEIVERB_HIDE:
            if (m_hWnd != nullptr) ::ShowWindow(m_hWnd, SW_HIDE);
            return S_OK;
        case OLEIVERB_PROPERTIES: return OnProperties(parent);
        // Negative verbs are OLE's predefined ones, refused here as not implemented. Positive ones
        // would be the control's own; it has none, and the reply is a success code that reports an
        // invalid verb.
        default: return verb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
    }
}

HRESULT COleControl::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }

// The size is in HIMETRIC and is kept even without a window. Once there is one it is resized in
// place, without moving or activating it.
HRESULT COleControl::SetExtent(DWORD aspect, SIZEL* size) {
    if (size == nullptr) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
    m_extent = *size;
    if (m_hWnd != nullptr)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, PixelsFromHimetric(size->cx), PixelsFromHimetric(size->cy),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

HRESULT COleControl::GetExtent(DWORD aspect, SIZEL* size) {
    if (size == nullptr) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
    *size = m_extent;
    return S_OK;
}

HRESULT COleControl::GetMiscStatus(DWORD, DWORD* status) {
    if (status == nullptr) return E_POINTER;
    *status = GetControlClass().miscStatus;
    return S_OK;
}

HRESULT COleControl::GetWindow(HWND* hwnd) {
    if (hwnd == nullptr) return E_POINTER;
    *hwnd = m_hWnd;
    return m_hWnd != nullptr ? S_OK : E_FAIL;
}

// Deactivation destroys the window instead of hiding it, while the object keeps its state and
// extent.
HRESULT COleControl::InPlaceDeactivate() { return Close(OLECLOSE_NOSAVE); }

// Only the position is used; the clip rectangle is ignored. The extent is updated too, so that
// GetExtent and the saved state follow the container's layout.
HRESULT COleControl::SetObjectRects(LPCRECT position, LPCRECT) {
    if (position == nullptr) return E_POINTER;
    if (m_hWnd == nullptr) return OLE_E_NOTRUNNING;
    const LONG cx = position->right - position->left, cy = position->bottom - position->top;
    ::MoveWindow(m_hWnd, position->left, position->top, cx, cy, TRUE);
    m_extent = {HimetricFromPixels(cx), HimetricFromPixels(cy)};
    return S_OK;
}

HRESULT COleControl::OnAmbientPropertyChange(DISPID) { return S_OK; }

HRESULT COleControl::FreezeEvents(BOOL freeze) {
    // Freezes nest: after TRUE, TRUE, FALSE the count is 1 and events are still held back. An
    // unfreeze too many leaves it at 0 and does not go negative, which would make a later freeze
    // ineffective.
    m_freeze += freeze ? 1 : (m_freeze > 0 ? -1 : 0);
    return S_OK;
}

HRESULT COleControl::Draw(DWORD aspect, LONG, void*, void*, HDC, HDC hdcDraw, LPCRECTL bounds, LPCRECTL, void*,
                          ULONG_PTR) {
    if (hdcDraw == nullptr || bounds == nullptr) return E_INVALIDARG;
    if (aspect != DVASPECT_CONTENT) return E_NOTIMPL;
    // Works without a window. The full bounds are passed as the invalid area, so the whole control
    // is painted.
    OnDraw(hdcDraw, *bounds, *bounds);
    return S_OK;
}

HRESULT COleControl::GetClassID(CLSID* clsid) {
    if (clsid == nullptr) return E_POINTER;
    *clsid = *GetControlClass().clsid;
    return S_OK;
}

HRESULT COleControl::InitNew() {
    OnResetState();
    // Keeps CreateControlWindow from resetting the state again, which would undo values set
    // between InitNew and activation.
    m_initialised = TRUE;
    return S_OK;
}

HRESULT COleControl::Load(IPropertyBag* bag, IErrorLog*) {
    if (bag == nullptr) return E_POINTER;
    CPropExchange px(bag, TRUE);
    DoPropExchange(&px);
    m_initialised = TRUE;
    // Cleared after the exchange, so that a setter called while loading does not leave a freshly
    // loaded control marked as modified.
    m_modified = FALSE;
    return S_OK;
}

HRESULT COleControl::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
    if (bag == nullptr) return E_POINTER;
    CPropExchange px(bag, FALSE);
    DoPropExchange(&px);
    // A container that saves a copy passes FALSE, and the control stays modified with respect to
    // its original storage.
    if (clearDirty) m_modified = FALSE;
    return S_OK;
}

HRESULT COleControl::GetPages(CAUUID* pages) {
    if (pages == nullptr) return E_POINTER;
    const auto& ids = GetControlClass().propPages;
    pages->cElems = 0;
    pages->pElems = nullptr;
    if (ids.empty()) return S_OK;
    // The array passes to the caller, who frees it with CoTaskMemFree, so it must come from the
    // COM allocator. The count is set only after the array is filled; a failed allocation leaves
    // an empty, consistent result.
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * ids.size()));
    if (pages->pElems == nullptr) return E_OUTOFMEMORY;
    for (size_t i = 0; i < ids.size(); ++i) pages->pElems[i] = *ids[i];
    pages->cElems = ULONG(ids.size());
    return S_OK;
}

// Looks up the class id, not the dispatch interface as GetTypeInfo does, and so returns the
// description of the class itself.
HRESULT COleControl::GetClassInfo(ITypeInfo** info) {
    const AFX_OLECONTROL_CLASS& c = GetControlClass();
    return TypeInfoOf(c, *c.clsid, info);
}

void COleControl::GetControlSize(int* cx, int* cy) const {
    if (cx != nullptr) *cx = PixelsFromHimetric(m_extent.cx);
    if (cy != nullptr) *cy = PixelsFromHimetric(m_extent.cy);
}

// One routine serves saving, loading and resetting; the direction comes from `px`. An override
// must exchange its values in all three cases.
void COleControl::DoPropExchange(CPropExchange* px) {
    DWORD version = GetControlClass().stateVersion;
    px->ExchangeVersion(version, GetControlClass().stateVersion);
    LONG cx = m_extent.cx, cy = m_extent.cy;
    // The current extent serves as the default, so a bag without these entries leaves the size as
    // it was.
    const LONG defaultCx = cx, defaultCy = cy;
    PX_Long(px, u"_ExtentX", cx, defaultCx);
    PX_Long(px, u"_ExtentY", cy, defaultCy);
    // The exchange works on local copies, and the member is written only when loading.
    if (px->IsLoading()) m_extent = {cx, cy};
}

void COleControl::OnResetState() {
    // Resetting is a load without a bag, so that the defaults given in DoPropExchange are the
    // single source of the starting state.
    CPropExchange reset(nullptr, TRUE);
    DoPropExchange(&reset);
}

void COleControl::OnDraw(HDC, const RECT&, const RECT&) {}

int COleControl::OnCreate(LPCREATESTRUCT createStruct) { return CWnd::OnCreate(createStruct); }

void COleControl::OnDestroy() { CWnd::OnDestroy(); }

void COleControl::OnPaint() {
    PAINTSTRUCT paint{};
    HDC hdc = ::BeginPaint(m_hWnd, &paint);
    if (hdc != nullptr) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // The bounds are the whole client area and the invalid part is what Windows asks to have
        // repainted. A control may limit its drawing to the latter.
        OnDraw(hdc, client, paint.rcPaint);
    }
    ::EndPaint(m_hWnd, &paint);
}
