#pragma once
// Interface maps: QueryInterface answered from a table of the interfaces a
// class implements. The first entry is the object's identity (IUnknown).
//
//   BEGIN_COM_MAP(CZDrive)
//       COM_INTERFACE_ENTRY(IZDrive)
//       COM_INTERFACE_ENTRY(IDispatch)
//       COM_INTERFACE_ENTRY(ISupportErrorInfo)
//   END_COM_MAP()
#include "platform/com/Unknown.h"

struct _ATL_INTMAP_ENTRY {
    const IID* piid;                 // null ends the table
    IUnknown* (*cast)(void* object);  // the object's interface pointer for piid
};

namespace qm::atl {
// Finds riid in the table and hands out the interface with a reference.
HRESULT QueryFromMap(void* object, const _ATL_INTMAP_ENTRY* entries, REFIID riid, void** result);
}  // namespace qm::atl

#define BEGIN_COM_MAP(x)                                                         \
public:                                                                          \
    using _ComMapClass = x;                                                      \
    HRESULT _InternalQueryInterface(REFIID riid, void** result) {                \
        return qm::atl::QueryFromMap(this, _GetEntries(), riid, result);        \
    }                                                                            \
    IUnknown* GetUnknown() { return _GetEntries()[0].cast(this); }              \
    static const _ATL_INTMAP_ENTRY* _GetEntries() {                              \
        static const _ATL_INTMAP_ENTRY _entries[] = {

// The interface I, which the class derives from once.
#define COM_INTERFACE_ENTRY(I)                                                   \
    {&qm::uuidof<I>(), [](void* p) -> IUnknown* {                                \
         return static_cast<I*>(static_cast<_ComMapClass*>(p)); }},

// The interface id iid, answered with the class's I base.
#define COM_INTERFACE_ENTRY_IID(iid, I)                                          \
    {&(iid), [](void* p) -> IUnknown* {                                          \
         return static_cast<I*>(static_cast<_ComMapClass*>(p)); }},

// The interface I reached through the base Via (when I is a base more than once).
#define COM_INTERFACE_ENTRY2(I, Via)                                             \
    {&qm::uuidof<I>(), [](void* p) -> IUnknown* {                                \
         return static_cast<I*>(static_cast<Via*>(static_cast<_ComMapClass*>(p))); }},

// The three IUnknown methods are the outermost object's (CComObject).
#define END_COM_MAP()                                                            \
        {nullptr, nullptr}};                                                     \
        return _entries;                                                         \
    }                                                                            \
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) = 0;        \
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;                                \
    virtual ULONG STDMETHODCALLTYPE Release() = 0;                               \
    template <class Q>                                                           \
    HRESULT QueryInterface(Q** result) {                                         \
        return QueryInterface(qm::uuidof<Q>(), reinterpret_cast<void**>(result)); \
    }
