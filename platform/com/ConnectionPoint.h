/*
 * Declares the abstract interfaces through which a client subscribes to an object's events. The
 * client asks the container for the point matching an event interface, passes its sink to Advise,
 * and keeps the cookie, which Unadvise needs to end that connection. Both levels can also be
 * walked with enumerators. Declaration order fixes the vtable slots, so methods must not be
 * reordered or inserted.
 */
#pragma once
// Connection points: how an object offers outgoing (event) interfaces and
// how sinks are advised on them, identified by cookies.
#include "platform/com/Unknown.h"

// Declared ahead because points and containers refer to each other.
struct IConnectionPointContainer;

struct CONNECTDATA {
    // Next hands this out with a reference that the caller must release.
    IUnknown* pUnk;
    DWORD dwCookie;
};
using LPCONNECTDATA = CONNECTDATA*;

struct IEnumConnections : IUnknown {
    // With three connections left, asking for four sets fetched to 3 and returns S_FALSE.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, CONNECTDATA* items, ULONG* fetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumConnections** copy) = 0;

protected:
    // Protected and non-virtual: clients must call Release, not delete, and no destructor slot
    // enters the vtable.
    ~IEnumConnections() = default;
};
QM_DEFINE_IID(IEnumConnections, "B196B287-BAB4-101A-B69C-00AA00341D07");

struct IConnectionPoint : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    // The sink must answer the connection interface: else CONNECT_E_CANNOTCONNECT.
    virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) = 0;
    // An unknown cookie: CONNECT_E_NOCONNECTION.
    virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) = 0;

protected:
    ~IConnectionPoint() = default;
};
QM_DEFINE_IID(IConnectionPoint, "B196B286-BAB4-101A-B69C-00AA00341D07");

struct IEnumConnectionPoints : IUnknown {
    // Each returned point carries a reference the caller releases.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, IConnectionPoint** items, ULONG* fetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** copy) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};
QM_DEFINE_IID(IEnumConnectionPoints, "B196B285-BAB4-101A-B69C-00AA00341D07");

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    // No point for that interface: CONNECT_E_NOCONNECTION.
    virtual HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};
QM_DEFINE_IID(IConnectionPointContainer, "B196B284-BAB4-101A-B69C-00AA00341D07");
