/*
 * Finds an error code's text by trying two full paths in turn, mapping the first library that
 * loads as data, reading one string from it and unloading it, so nothing is kept between calls.
 */
#include "SDK/core/DeviceMessageLibrary.h"

#include <cstring>
#include <vector>

#include "SDK/core/SdkModule.h"
#include "platform/base/CodePage.h"
#include "platform/base/Environment.h"
#include "platform/base/Module.h"
#include "platform/base/StringResource.h"

namespace {

constexpr char kInstalledName[] = "\\Orvek\\Shared\\Bin\\QelDeviceMsg.dll";
constexpr char kFileName[] = "QelDeviceMsg.dll";

std::string InstalledPath() {
    char folder[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableA("ProgramFiles", folder, MAX_PATH);
    // An unset variable gives 0 and an overlong value a large count; the empty path returned makes
    // LoadAsData yield null.
    if (n == 0 || n >= MAX_PATH - std::strlen(kInstalledName)) return {};
    return std::string(folder, n) + kInstalledName;
}

// The folder of the SDK module (or of the program the SDK is linked into).
std::string BesideSdkPath() {
    std::vector<char> path(1024);
    DWORD n = GetModuleFileNameA(SdkModuleInstance(), path.data(), static_cast<DWORD>(path.size()));
    // A cut path returns the full buffer size, so that counts as failure too.
    if (n == 0 || n >= path.size()) return {};
    std::string module(path.data(), n);
    size_t sep = module.find_last_of("\\/");
    if (sep == std::string::npos) return {};
    return module.substr(0, sep + 1) + kFileName;
}

HMODULE LoadAsData(const std::string& path) {
    return path.empty() ? nullptr : LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

}  // namespace

bool LoadDeviceMessageText(HRESULT code, std::string& text) {
    HMODULE library = LoadAsData(InstalledPath());
    if (!library) library = LoadAsData(BesideSdkPath());
    if (!library) return false;

    // A string table has 16-bit ids: block b holds ids (b - 1) * 16 to
    // (b - 1) * 16 + 15, so blocks 0 and above 0x1000 hold nothing.
    uint32_t bits = static_cast<uint32_t>(code);
    // For 0xE0000123 this gives block 0x13, and the id below becomes 0x12 * 16 + 3 = 0x123.
    uint32_t block = ((bits >> 4) + 1) & 0xFFFF;
    bool found = false;
    if (block >= 1 && block <= 0x1000) {
        UINT id = (block - 1) * 16 + (bits & 0xF);
        LPCWSTR resource = nullptr;
        // Buffer size 0 makes LoadStringW return a pointer into the mapped library, not
        // null-terminated, so the text is copied by length before FreeLibrary.
        int length = LoadStringW(library, id, reinterpret_cast<LPWSTR>(&resource), 0);
        if (length > 0 && resource) {
            text = qm::ToUtf8(std::u16string_view(resource, static_cast<size_t>(length)));
            found = true;
        }
    }
    FreeLibrary(library);
    return found;
}
