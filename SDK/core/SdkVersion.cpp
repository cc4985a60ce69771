/*
 * Finds the module file through the registry, loads its version block and turns the ProductVersion
 * text into dotted form. A failure in the registry falls back to a fixed file name, while a
 * failure in the version block gives E_FAIL and leaves the caller's string as it was.
 */
#include "SDK/core/SdkVersion.h"

#include <vector>

#include "platform/base/Errors.h"
#include "platform/base/Registry.h"
#include "platform/base/VersionInfo.h"

namespace {

std::string RegisteredServerPath() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{FF503DBE-D320-4074-9816-F97F9F1C6215}\\InprocServer32", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "OrvekQM.dll";
    char path[1024] = {};
    // One byte less than the zero-filled buffer, so the path stays terminated even if the registry
    // value was stored without its own terminator.
    DWORD size = sizeof path - 1;
    DWORD type = 0;
    LSTATUS status = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(path), &size);
    RegCloseKey(key);
    // Other value types, REG_EXPAND_SZ among them, also take the fallback name.
    if (status != ERROR_SUCCESS || type != REG_SZ || path[0] == '\0') return "OrvekQM.dll";
    return path;
}

}  // namespace

HRESULT GetSdkVersion(std::string& version) {
    std::string module = RegisteredServerPath();
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(module.c_str(), &handle);
    if (size == 0) return E_FAIL;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoA(module.c_str(), handle, size, block.data())) return E_FAIL;
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\ProductVersion", &value, &length) || !value)
        return E_FAIL;
    version.clear();
    for (const char* p = static_cast<const char*>(value); *p; ++p) {
        if (*p == ' ') continue;
        version += (*p == ',') ? '.' : *p;
    }
    return S_OK;
}
