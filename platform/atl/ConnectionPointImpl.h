#pragma once
// Connection points of an object: one IConnectionPointImpl per outgoing
// interface (usually through a proxy class with the Fire_ functions) and
// IConnectionPointContainerImpl over the class's connection map.
//
//   class CDevice : ..., public IConnectionPointContainerImpl<CDevice>,
//                   public CProxyDeviceEvents<CDevice> {   // : IConnectionPointImpl<CDevice, &DIID_DeviceEvents>
//       BEGIN_CONNECTION_POINT_MAP(CDevice)
//           CONNECTION_POINT_ENTRY(DIID_DeviceEvents)
//       END_CONNECTION_POINT_MAP()
//   };
//
// A connection point is its own small object; its counts go to the object
// that holds it. Firing takes each sink with a reference under the object's
// lock and calls it without the lock, so a sink may unadvise (itself or
// others) or be released while it is called.
#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/atl/ComEnum.h"
#include "platform/com/Dispatch.h"

// The advised sinks; a cookie is a slot number + 1 and slots are reused.
// Changed and read under the owner's lock, except GetSize.
class CComDynamicUnkArray {
public:
    int GetSize() const { return m_size.load(std::memory_order_acquire); }
    // The sink in slot i (null for a free slot or past the end).
    IUnknown* GetAt(int i) const { return i >= 0 && size_t(i) < m_items.size() ? m_items[size_t(i)] : nullptr; }
    IUnknown* GetUnknown(DWORD cookie) const { return cookie == 0 ? nullptr : GetAt(int(cookie - 1)); }
    // The new sink's cookie.
    DWORD Add(IUnknown* sink) {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == nullptr) {
                m_items[i] = sink;
                return DWORD(i + 1);
            }
        m_items.push_back(sink);
        m_size.store(int(m_items.size()), std::memory_order_release);
        return DWORD(m_items.size());
    }
    BOOL Remove(DWORD cookie) {
        if (GetUnknown(cookie) == nullptr) return FALSE;
        m_items[cookie - 1] = nullptr;
        return TRUE;
    }

private:
    std::vector<IUnknown*> m_items;
    std::atomic<int> m_size{0};
};

template <class T, const IID* piid, class CDV = CComDynamicUnkArray>
class IConnectionPointImpl {
public:
    IConnectionPointImpl() : m_point(*this) {}
    ~IConnectionPointImpl() {
        for (int i = 0; i < m_vec.GetSize(); ++i)
            if (IUnknown* sink = m_vec.GetAt(i)) sink->Release();
    }
    IConnectionPointImpl(const IConnectionPointImpl&) = delete;
    IConnectionPointImpl& operator=(const IConnectionPointImpl&) = delete;

    IConnectionPoint* GetConnectionPoint() { return &m_point; }

    // Runs call(sink) for every advised sink. The sink is the pointer its
    // QueryInterface gave for the connection interface.
    template <class F>
    void ForEachSink(F&& call) {
        T* owner = static_cast<T*>(this);
        const int count = m_vec.GetSize();
        for (int i = 0; i < count; ++i) {
            owner->Lock();
            IUnknown* sink = m_vec.GetAt(i);
            if (sink != nullptr) sink->AddRef();
            owner->Unlock();
            if (sink == nullptr) continue;
            call(sink);
            sink->Release();
        }
    }
    // Calls member `id` as a method on every sink through IDispatch::Invoke;
    // the arguments in reading order. The sinks' results are not kept.
    void FireDispatch(DISPID id, const VARIANT* args = nullptr, UINT count = 0) {
        std::vector<VARIANT> reversed(args, args + count);
        std::reverse(reversed.begin(), reversed.end());
        ForEachSink([&](IUnknown* sink) {
            DISPPARAMS params{reversed.data(), nullptr, count, 0};
            VARIANT result;
            VariantInit(&result);
            reinterpret_cast<IDispatch*>(sink)->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                                       &result, nullptr, nullptr);
            VariantClear(&result);
        });
    }

    CDV m_vec;

private:
    class Point final : public IConnectionPoint {
    public:
        explicit Point(IConnectionPointImpl& impl) : m_impl(impl) {}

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
        ULONG STDMETHODCALLTYPE AddRef() override { return Owner()->AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return Owner()->Release(); }

        HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
            if (iid == nullptr) return E_POINTER;
            *iid = *piid;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override {
            if (container == nullptr) return E_POINTER;
            return Owner()->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container));
        }
        HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
            if (cookie != nullptr) *cookie = 0;
            if (sink == nullptr || cookie == nullptr) return E_POINTER;
            IUnknown* typed = nullptr;
            if (FAILED(sink->QueryInterface(*piid, reinterpret_cast<void**>(&typed))) || typed == nullptr)
                return CONNECT_E_CANNOTCONNECT;
            Owner()->Lock();
            DWORD added = m_impl.m_vec.Add(typed);
            Owner()->Unlock();
            if (added == 0) {
                typed->Release();
                return CONNECT_E_ADVISELIMIT;
            }
            *cookie = added;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
            Owner()->Lock();
            IUnknown* sink = m_impl.m_vec.GetUnknown(cookie);
            BOOL removed = m_impl.m_vec.Remove(cookie);
            Owner()->Unlock();
            if (!removed) return CONNECT_E_NOCONNECTION;
            sink->Release();  // outside the lock: the sink may go away now
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override {
            if (connections == nullptr) return E_POINTER;
            std::vector<CONNECTDATA> items;
            Owner()->Lock();
            for (int i = 0; i < m_impl.m_vec.GetSize(); ++i)
                if (IUnknown* sink = m_impl.m_vec.GetAt(i)) items.push_back({sink, DWORD(i + 1)});
            // Copies (with references) are made while the sinks are still held.
            HRESULT hr = CComEnumConnections::Create(items.data(), items.size(), connections);
            Owner()->Unlock();
            return hr;
        }

    private:
        T* Owner() { return static_cast<T*>(&m_impl); }
        IConnectionPointImpl& m_impl;
    };

    Point m_point;
};

struct _ATL_CONNMAP_ENTRY {
    const IID* piid;  // null ends the map
    IConnectionPoint* (*get)(void* object);
};

#define BEGIN_CONNECTION_POINT_MAP(x)                       \
    using _CPMapClass = x;                                  \
    static const _ATL_CONNMAP_ENTRY* GetConnMap() {         \
        static const _ATL_CONNMAP_ENTRY _entries[] = {
#define CONNECTION_POINT_ENTRY(iid)                                                           \
    {&(iid), [](void* p) -> IConnectionPoint* {                                               \
         return static_cast<IConnectionPointImpl<_CPMapClass, &(iid)>*>(static_cast<_CPMapClass*>(p)) \
             ->GetConnectionPoint();                                                          \
     }},
#define END_CONNECTION_POINT_MAP() \
    {nullptr, nullptr}};           \
    return _entries;               \
    }

template <class T>
class IConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override {
        if (points == nullptr) return E_POINTER;
        std::vector<IConnectionPoint*> items;
        for (const _ATL_CONNMAP_ENTRY* e = T::GetConnMap(); e->piid != nullptr; ++e)
            items.push_back(e->get(static_cast<T*>(this)));
        return CComEnumConnectionPoints::Create(items.data(), items.size(), points);
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
        if (point == nullptr) return E_POINTER;
        *point = nullptr;
        for (const _ATL_CONNMAP_ENTRY* e = T::GetConnMap(); e->piid != nullptr; ++e)
            if (*e->piid == riid) {
                *point = e->get(static_cast<T*>(this));
                (*point)->AddRef();
                return S_OK;
            }
        return CONNECT_E_NOCONNECTION;
    }
};

namespace qm::atl {
// The connection point of `container` for `iid`.
inline HRESULT FindPoint(IUnknown* container, REFIID iid, IConnectionPoint** point) {
    if (container == nullptr) return E_INVALIDARG;
    IConnectionPointContainer* points = nullptr;
    HRESULT hr = container->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points));
    if (FAILED(hr)) return hr;
    hr = points->FindConnectionPoint(iid, point);
    points->Release();
    return hr;
}
}  // namespace qm::atl

// Advises `sink` on the connection point of `container` for `iid`.
inline HRESULT AtlAdvise(IUnknown* container, IUnknown* sink, REFIID iid, DWORD* cookie) {
    if (cookie == nullptr) return E_INVALIDARG;
    *cookie = 0;
    IConnectionPoint* point = nullptr;
    HRESULT hr = qm::atl::FindPoint(container, iid, &point);
    if (FAILED(hr)) return hr;
    hr = point->Advise(sink, cookie);
    point->Release();
    return hr;
}

inline HRESULT AtlUnadvise(IUnknown* container, REFIID iid, DWORD cookie) {
    IConnectionPoint* point = nullptr;
    HRESULT hr = qm::atl::FindPoint(container, iid, &point);
    if (FAILED(hr)) return hr;
    hr = point->Unadvise(cookie);
    point->Release();
    return hr;
}
