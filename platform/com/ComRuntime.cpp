/*
 * Keeps a per-thread initialisation count, hands out task memory from the C heap, and maps between
 * ProgIDs and class ids through registry text. The count is thread-local and so needs no lock;
 * neither the memory calls nor the lookups check it. ProgIDFromCLSID returns task memory, which
 * the caller releases with CoTaskMemFree.
 */
#include "platform/com/ComRuntime.h"

#include <cstdlib>
#include <cstring>

#include "platform/com/RegistryText.h"

namespace {

// The thread's initialisation count and the model it was first asked with.
struct ThreadCom {
    ULONG count = 0;
    bool multithreaded = false;
};
thread_local ThreadCom t_com;

}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD coInit) {
    // Only bit 0x2 decides the model: 0x6 asks for apartment threading, 0x8 alone for
    // multithreading.
    const bool multithreaded = (coInit & COINIT_APARTMENTTHREADED) == 0;
    if (t_com.count > 0) {
        if (t_com.multithreaded != multithreaded) return RPC_E_CHANGED_MODE;
        ++t_com.count;
        return S_FALSE;
    }
    t_com.count = 1;
    t_com.multithreaded = multithreaded;
    return S_OK;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
    // An unmatched call must not wrap the unsigned count, or the next initialisation would look
    // like a repeat.
    if (t_com.count > 0) --t_com.count;
}

LPVOID CoTaskMemAlloc(SIZE_T size) { return std::malloc(size == 0 ? 1 : size); }
// Size 0 becomes 1 because realloc to zero may free the block; on failure the old block stays
// valid.
LPVOID CoTaskMemRealloc(LPVOID memory, SIZE_T size) { return std::realloc(memory, size == 0 ? 1 : size); }
void CoTaskMemFree(LPVOID memory) { std::free(memory); }

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
    if (progId == nullptr || clsid == nullptr) return E_INVALIDARG;
    std::u16string name(progId);
    if (name.empty()) return CO_E_CLASSSTRING;
    // A version-independent ProgID names its current version.
    if (auto current = qm::com::ReadRegistryText(HKEY_CLASSES_ROOT, name + u"\\CurVer"); current && !current->empty())
        if (auto text = qm::com::ReadRegistryText(HKEY_CLASSES_ROOT, *current + u"\\CLSID"))
            if (auto guid = qm::ParseGuid(*text)) {
                *clsid = *guid;
                return S_OK;
            }
    // Also reached when CurVer leads to a missing or unparsable CLSID, so a broken redirect falls
    // back to the name's own entry.
    auto text = qm::com::ReadRegistryText(HKEY_CLASSES_ROOT, name + u"\\CLSID");
    if (!text) return CO_E_CLASSSTRING;
    auto guid = qm::ParseGuid(*text);
    if (!guid) return CO_E_CLASSSTRING;
    *clsid = *guid;
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
    if (progId == nullptr) return E_INVALIDARG;
    *progId = nullptr;
    auto text = qm::com::ReadRegistryText(HKEY_CLASSES_ROOT, u"CLSID\\" + qm::GuidToWString(clsid) + u"\\ProgID");
    if (!text) return REGDB_E_CLASSNOTREG;
    // One extra unit holds the terminator: 10 characters take 22 bytes.
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text->size() + 1) * sizeof(OLECHAR)));
    if (copy == nullptr) return E_OUTOFMEMORY;
    std::memcpy(copy, text->c_str(), (text->size() + 1) * sizeof(OLECHAR));
    *progId = copy;
    return S_OK;
}
