/*
 * Builds paths from the shell folders and keeps one process-wide log folder, from which the log
 * file names are put together on demand. InitSdkLogFileNames fills that folder and then raises the
 * generation. A mutex guards the folder, while the generation is an atomic that can be read
 * without it.
 */
#include "SDK/core/SdkFolders.h"

#include <atomic>
#include <mutex>

#include "platform/base/Directories.h"
#include "platform/base/KnownFolders.h"

namespace {

std::string ShellFolder(int csidl) {
    char path[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) < 0) return {};
    return path;
}

std::string WithSubFolder(std::string path, const char* subFolder) {
    if (subFolder && *subFolder) path += std::string("\\") + subFolder;
    return path;
}

struct LogFileNames {
    std::mutex mutex;
    std::string folder;  // with its trailing separator; empty until initialised
    std::atomic<unsigned> generation{0};
};

LogFileNames& Names() {
    // Built on first use, so it is ready even when it is needed during the start-up of other
    // statics.
    static LogFileNames names;
    return names;
}

std::string InLogFolder(const char* name) {
    std::lock_guard lock(Names().mutex);
    return Names().folder.empty() ? std::string() : Names().folder + name;
}

}  // namespace

std::string GetUserDataFolder(const char* subFolder) {
    std::string appData = ShellFolder(CSIDL_APPDATA);
    if (appData.empty()) return {};
    std::string path = WithSubFolder(appData + "\\Orvek\\QM", subFolder);
    // Creation stops at the last backslash: for "OrvekQM.ini" the QM folder is made and the file
    // name is left alone.
    MakeSureDirectoryPathExists(path.c_str());
    return path;
}

std::string GetSharedDataFolder(const char* subFolder) {
    std::string programFiles = ShellFolder(CSIDL_PROGRAM_FILES);
    if (programFiles.empty()) return {};
    return WithSubFolder(programFiles + "\\Orvek\\Shared\\Data\\QM", subFolder);
}

void InitSdkLogFileNames() {
    char appData[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, FALSE)) return;
    std::string folder = std::string(appData) + "\\Orvek\\QM\\";
    MakeSureDirectoryPathExists(folder.c_str());
    std::lock_guard lock(Names().mutex);
    Names().folder = folder;
    // Raised after the folder is set: a reader that sees the new number and then asks for a name
    // gets the new folder.
    Names().generation.fetch_add(1, std::memory_order_release);
}

unsigned LogFileNamesGeneration() { return Names().generation.load(std::memory_order_acquire); }

std::string DeviceLogFileName() { return InLogFolder("debugQm.txt"); }
std::string RotatedDeviceLogFileName() { return InLogFolder("debugQm.1.txt"); }
std::string StatusDumpFileName() { return InLogFolder("frmEvtB.txt"); }
std::string AfLogFileName() { return InLogFolder("debugQmAf.txt"); }
