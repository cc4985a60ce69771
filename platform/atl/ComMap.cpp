/*
 * Answers QueryInterface by walking a class's interface table in order up to the null piid that
 * ends it; the first match wins.
 */
#include "platform/atl/ComMap.h"

namespace qm::atl {

HRESULT QueryFromMap(void* object, const _ATL_INTMAP_ENTRY* entries, REFIID riid, void** result) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    if (entries == nullptr || entries[0].piid == nullptr) return E_NOINTERFACE;
    // IUnknown is the first entry's interface: one identity for the object.
    if (riid == IID_IUnknown) {
        IUnknown* identity = entries[0].cast(object);
        identity->AddRef();
        *result = identity;
        return S_OK;
    }
    for (const _ATL_INTMAP_ENTRY* e = entries; e->piid != nullptr; ++e)
        if (*e->piid == riid) {
            // The cast moves the address to the matching base, so the pointer handed out can
            // differ from object.
            IUnknown* found = e->cast(object);
            found->AddRef();
            *result = found;
            return S_OK;
        }
    return E_NOINTERFACE;
}

}  // namespace qm::atl
