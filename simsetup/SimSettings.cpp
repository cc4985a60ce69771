/*
 * Keeps the controller type and one accessory string per type in an ini file. Each read or write
 * works out the path anew through GetSettingsFile, so even a read creates missing folders. Reads
 * fall back on built-in values when a key is absent.
 */
#include "simsetup/SimSettings.h"

#include "platform/base/Directories.h"
#include "platform/base/Errors.h"
#include "platform/base/FileAttributes.h"
#include "platform/base/Format.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/PrivateProfile.h"

namespace {

constexpr const WCHAR* kSection = u"SIMULATION";

// Pads to two digits: type 1 gives WHO01.
std::u16string WhoKey(int type) { return qm::Format(u"WHO%02d", type); }

}  // namespace

const WCHAR* DefaultAccessoryString(int type) {
    // Each index is an AccessoryRow position. For type 1, "1411111..." means Nosepiece '1', EPI
    // '4' (FX-LUME), DIA '1' (Internal), and so on.
    switch (type) {
        case 1: return u"1411111000000000";
        case 2: return u"1421121000000000";
        case 3: return u"1000020000000000";
        case 4: return u"1421100000000000";
        case 5:
        case 6: return u"1400000000000000";
        case 7: return u"2000000000000000";
        default: return u"0000000000000000";
    }
}

std::u16string GetSettingsFolder() {
    WCHAR path[MAX_PATH] = {};
    // Windows always has the user's application-data folder; a fresh system
    // root may not have made it yet.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path))) return {};
    std::u16string folder = path;
    // CreateDirectoryW makes one level at a time, so Orvek has to exist before QM is tried.
    for (const WCHAR* level : {u"Orvek", u"QM"}) {
        folder += u"\\";
        folder += level;
        if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(folder.c_str(), nullptr);
    }
    return folder;
}

std::u16string GetSettingsFile() {
    std::u16string folder = GetSettingsFolder();
    return folder.empty() ? std::u16string(u"OrvekQM.ini") : folder + u"\\OrvekQM.ini";
}

int ReadDeviceType() {
    return static_cast<int>(GetPrivateProfileIntW(kSection, u"DEVICE", 1, GetSettingsFile().c_str()));
}

void WriteDeviceType(int type) {
    WritePrivateProfileStringW(kSection, u"DEVICE", qm::Format(u"%d", type).c_str(), GetSettingsFile().c_str());
}

int ReadAccessoryString(int type, std::u16string& text) {
    // Room for all sixteen digits and the terminator, so what is shown is
    // what the SDK reads.
    WCHAR buffer[kAccessoryStringLength + 1] = {};
    // The count leaves out the terminator, so n is at most 16 and a longer value is cut.
    DWORD n = GetPrivateProfileStringW(kSection, WhoKey(type).c_str(), DefaultAccessoryString(type), buffer,
                                       kAccessoryStringLength + 1, GetSettingsFile().c_str());
    text.assign(buffer, n);
    return static_cast<int>(n);
}

void WriteAccessoryString(int type, const std::u16string& text) {
    WritePrivateProfileStringW(kSection, WhoKey(type).c_str(), text.c_str(), GetSettingsFile().c_str());
}
