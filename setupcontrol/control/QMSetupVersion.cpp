/*
 * Finds a loaded module's file, reads the FileVersion string from its version resource and
 * rewrites the four numbers in it as display text.
 */
#include "setupcontrol/control/QMSetupVersion.h"

#include <cstdio>
#include <vector>

#include "platform/base/Format.h"
#include "platform/base/Module.h"
#include "platform/base/Utf.h"
#include "platform/base/VersionInfo.h"

bool FormatVersionText(const WCHAR* fileVersion, std::u16string& text) {
    if (fileVersion == nullptr) return false;
    const std::string narrow = qm::utf::Utf16ToUtf8(fileVersion);
    int a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(narrow.c_str(), "%d, %d, %d, %d", &a, &b, &c, &d) != 4) return false;
    text = qm::Format(u"Ver. %s", qm::Format(u"%d.%d.%d.%d", a, b, c, d).c_str());
    return true;
}

bool ReadModuleVersionText(const WCHAR* moduleName, std::u16string& text) {
    HMODULE module = GetModuleHandleW(moduleName);
    if (module == nullptr) return false;
    WCHAR path[1024] = {};
    DWORD length = GetModuleFileNameW(module, path, 1024);
    // A path that does not fit is cut and reported with the full buffer size, so 1024 means
    // failure too.
    if (length == 0 || length >= 1024) return false;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) return false;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path, handle, size, block.data())) return false;
    LPVOID value = nullptr;
    UINT valueLength = 0;
    // The value returned points into block, so it has to be formatted before block is freed.
    if (!VerQueryValueW(block.data(), u"\\StringFileInfo\\040004b0\\FileVersion", &value, &valueLength) ||
        value == nullptr)
        return false;
    return FormatVersionText(static_cast<const WCHAR*>(value), text);
}
