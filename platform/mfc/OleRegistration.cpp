// Registration of the classes and the type library of a module of controls.
#include <string>
#include <vector>

#include "platform/atl/Registrar.h"
#include "platform/base/RegistryStore.h"
#include "platform/base/StringResource.h"
#include "platform/base/Utf.h"
#include "platform/com/RegistryText.h"
#include "platform/com/TypeLib.h"
#include "platform/mfc/OleControlModule.h"

namespace {

// Yields an empty string when the path can't be had whole. GetModuleFileNameW returns the buffer's
// size when it has to cut the path, so n == 1024 counts as failure just as 0 does, and the callers
// then refuse to register a cut path.
std::u16string ModulePath(HINSTANCE instance) {
    std::vector<WCHAR> buffer(1024);
    DWORD n = GetModuleFileNameW(instance, buffer.data(), DWORD(buffer.size()));
    return n > 0 && n < buffer.size() ? std::u16string(buffer.data(), n) : std::u16string();
}

// With a buffer length of 0, LoadStringW stores a pointer to the resource itself instead of
// copying. That text need not end in a null, so the copy is bounded by n. A missing string gives
// an empty one.
std::u16string ResourceText(HINSTANCE instance, UINT id) {
    LPCWSTR text = nullptr;
    int n = LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text != nullptr ? std::u16string(text, size_t(n)) : std::u16string();
}

LPCWSTR Threading(int regFlags) { return (regFlags & afxRegApartmentThreading) ? u"Apartment" : nullptr; }

// One class's keys as one step of the registry store: all or nothing.
BOOL Commit(qm::registry::StoreTransaction& transaction, HRESULT hr) {
    // Returning before Commit leaves the transaction uncommitted when it goes out of scope in the
    // caller.
    if (FAILED(hr)) return FALSE;
    return transaction.Commit() == ERROR_SUCCESS ? TRUE : FALSE;
}

}  // namespace

BOOL AfxOleRegisterControlClass(HINSTANCE instance, REFCLSID clsid, LPCWSTR progId, UINT idTypeName, UINT idBitmap,
                                int regFlags, DWORD miscStatus, REFGUID libid, WORD verMajor, WORD verMinor) {
    const std::u16string path = ModulePath(instance);
    if (path.empty()) return FALSE;
    const std::u16string typeName = ResourceText(instance, idTypeName);
    // Opened before the first write, so that the class keys and the control's extra keys below
    // belong to the same step.
    qm::registry::StoreTransaction transaction;
    // typeName is a named local because reg is given its raw pointer, which has to stay valid
    // through the update call.
    qm::atl::ClassRegistration reg{typeName.c_str(), progId, nullptr, Threading(regFlags), false, false, &libid};
    HRESULT hr = qm::atl::UpdateClassRegistration(clsid, reg, path.c_str(), true);
    const std::u16string key = u"CLSID\\" + qm::GuidToWString(clsid);
    // The exact HRESULT is dropped here: from now on only success or failure matters, as the last
    // line maps rc to S_OK or E_FAIL.
    LSTATUS rc = SUCCEEDED(hr) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    // The first error sticks in rc and turns each later write into a no-op, so the calls below
    // need no checks of their own.
    auto write = [&](const std::u16string& sub, const std::u16string& value) {
        if (rc == ERROR_SUCCESS) rc = qm::com::WriteRegistryText(HKEY_CLASSES_ROOT, key + sub, nullptr, value);
    };
    if (rc == ERROR_SUCCESS) rc = qm::com::CreateRegistryKey(HKEY_CLASSES_ROOT, key + u"\\Control");
    // The bitmap is named by module path and resource id: id 102 gives the path followed by ",
    // 102".
    write(u"\\ToolboxBitmap32", path + u", " + qm::utf::Utf8ToUtf16(std::to_string(idBitmap)));
    write(u"\\MiscStatus", u"0");
    // The parent key holds the default status 0; subkey 1 holds the bits for aspect 1
    // (DVASPECT_CONTENT), written in decimal.
    write(u"\\MiscStatus\\1", qm::utf::Utf8ToUtf16(std::to_string(miscStatus)));
    write(u"\\Version", qm::utf::Utf8ToUtf16(std::to_string(verMajor) + "." + std::to_string(verMinor)));
    return Commit(transaction, rc == ERROR_SUCCESS ? S_OK : E_FAIL);
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE instance, REFCLSID clsid, UINT idTypeName, int regFlags) {
    const std::u16string path = ModulePath(instance);
    if (path.empty()) return FALSE;
    const std::u16string typeName = ResourceText(instance, idTypeName);
    qm::registry::StoreTransaction transaction;
    // A page has neither a ProgID nor a type library of its own to name, hence the two nulls.
    qm::atl::ClassRegistration reg{typeName.c_str(), nullptr, nullptr, Threading(regFlags), false, false, nullptr};
    return Commit(transaction, qm::atl::UpdateClassRegistration(clsid, reg, path.c_str(), true));
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCWSTR progId) {
    qm::registry::StoreTransaction transaction;
    // Removal goes by class id and ProgID alone; the members left out of the braces get their
    // defaults.
    qm::atl::ClassRegistration reg{nullptr, progId};
    return Commit(transaction, qm::atl::UpdateClassRegistration(clsid, reg, nullptr, false));
}

BOOL AfxOleRegisterTypeLib(HINSTANCE instance, REFGUID libid) {
    // This module's own library: another loaded module may carry the same LIBID.
    qm::TypeLibrary* lib = qm::FindLoadedTypeLib(libid, instance);
    const std::u16string path = ModulePath(instance);
    if (lib == nullptr || path.empty()) return FALSE;
    return SUCCEEDED(RegisterTypeLib(lib, path.c_str(), nullptr)) ? TRUE : FALSE;
}

BOOL AfxOleUnregisterTypeLib(REFGUID libid, WORD verMajor, WORD verMinor) {
    return SUCCEEDED(UnRegisterTypeLib(libid, verMajor, verMinor, 0, SYS_WIN32)) ? TRUE : FALSE;
}
