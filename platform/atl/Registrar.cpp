/*
 * Turns one class's registration record into keys and values under HKEY_CLASSES_ROOT, or takes
 * them away again. Registering writes the ProgID keys first and then rebuilds the class key;
 * unregistering deletes the class key first and then cleans up the ProgID keys. In both directions
 * the first registry failure stops the later steps and comes back as an HRESULT.
 */
#include "platform/atl/Registrar.h"

#include "platform/base/Errors.h"
#include "platform/com/RegistryText.h"

namespace qm::atl {
namespace {

using com::DeleteRegistryTree;
using com::WriteRegistryText;

// Gives a registry status its HRESULT form: access denied, 5, becomes 0x80070005.
HRESULT Check(LSTATUS rc) { return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(DWORD(rc)); }

// Removes what registering wrote under a ProgID key, then the key when
// nothing of anyone else's is left below it.
HRESULT RemoveProgId(const std::u16string& key) {
    HRESULT hr = Check(DeleteRegistryTree(HKEY_CLASSES_ROOT, key + u"\\CLSID"));
    if (SUCCEEDED(hr)) hr = Check(DeleteRegistryTree(HKEY_CLASSES_ROOT, key + u"\\CurVer"));
    // Has to come last: a CLSID or CurVer subkey still present would count as something left below
    // the key and keep it.
    if (SUCCEEDED(hr)) hr = Check(com::DeleteRegistryKeyWithoutSubkeys(HKEY_CLASSES_ROOT, key));
    return hr;
}

}  // namespace

HRESULT UpdateClassRegistration(REFCLSID clsid, const ClassRegistration& reg, LPCOLESTR modulePath, bool registering) {
    const std::u16string classKey = u"CLSID\\" + GuidToWString(clsid);
    const std::u16string id = GuidToWString(clsid);
    const std::u16string description = reg.description != nullptr ? reg.description : u"";
    if (!registering) {
        HRESULT hr = Check(DeleteRegistryTree(HKEY_CLASSES_ROOT, classKey));
        if (SUCCEEDED(hr) && reg.progId != nullptr) hr = RemoveProgId(reg.progId);
        if (SUCCEEDED(hr) && reg.versionIndependentProgId != nullptr) hr = RemoveProgId(reg.versionIndependentProgId);
        return hr;
    }
    // Checked only after the unregistering branch, which does not use the path, and before
    // anything is written.
    if (modulePath == nullptr) return E_INVALIDARG;
    LSTATUS rc = ERROR_SUCCESS;
    // rc keeps the first failure: once it is set, later writes are skipped, so the final Check
    // reports the original error.
    auto write = [&](const std::u16string& key, LPCWSTR name, const std::u16string& value) {
        if (rc == ERROR_SUCCESS) rc = WriteRegistryText(HKEY_CLASSES_ROOT, key, name, value);
    };
    if (reg.progId != nullptr) {
        write(reg.progId, nullptr, description);
        write(std::u16string(reg.progId) + u"\\CLSID", nullptr, id);
    }
    if (reg.versionIndependentProgId != nullptr) {
        const std::u16string vi = reg.versionIndependentProgId;
        write(vi, nullptr, description);
        write(vi + u"\\CLSID", nullptr, id);
        if (reg.curVer && reg.progId != nullptr) write(vi + u"\\CurVer", nullptr, reg.progId);
    }
    // Starting from an empty class key drops what the new record lacks, for example an old
    // ThreadingModel when threadingModel is now null.
    if (rc == ERROR_SUCCESS) rc = DeleteRegistryTree(HKEY_CLASSES_ROOT, classKey);
    write(classKey, nullptr, description);
    if (reg.progId != nullptr) write(classKey + u"\\ProgID", nullptr, reg.progId);
    if (reg.versionIndependentProgId != nullptr)
        write(classKey + u"\\VersionIndependentProgID", nullptr, reg.versionIndependentProgId);
    // This key has no value to write, so it bypasses write and must test rc itself.
    if (reg.programmable && rc == ERROR_SUCCESS) rc = com::CreateRegistryKey(HKEY_CLASSES_ROOT, classKey + u"\\Programmable");
    write(classKey + u"\\InprocServer32", nullptr, modulePath);
    if (reg.threadingModel != nullptr) write(classKey + u"\\InprocServer32", u"ThreadingModel", reg.threadingModel);
    if (reg.typeLib != nullptr) write(classKey + u"\\TypeLib", nullptr, GuidToWString(*reg.typeLib));
    return Check(rc);
}

}  // namespace qm::atl
