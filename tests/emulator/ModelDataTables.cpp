/*
 * Writes the emulated controller's name tables as files into the shared data folder of a model and
 * version, one line for each entry, for one controller type or for all that have a folder word.
 */
#include "tests/emulator/ModelDataTables.h"

#include "SDK/core/DeviceDataFiles.h"
#include "SDK/core/NameTables.h"
#include "SDK/core/SdkFolders.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Directories.h"
#include "platform/base/Paths.h"
#include "tests/emulator/ControllerModel.h"

namespace qm::emulator {

std::string ModelDataTableText(int table) {
    const datafiles::NameTableInfo& info = datafiles::TableInfo(table);
    std::string content;
    for (int entry = 0; entry < info.entries; ++entry) content += ControllerModel::TableEntryText(info.head, entry) + "\n";
    return content;
}

bool PlaceModelDataTables(int controllerType, const std::string& version) {
    const char* word = datafiles::ModelWord(controllerType);
    if (word == nullptr) return false;
    std::string folder = GetSharedDataFolder(word);
    if (folder.empty()) return false;
    folder += "\\" + version;
    // The result is not looked at, as the folder may exist already; a missing folder shows when
    // the first file is written.
    SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    for (int table = 0; table < datafiles::kNameTableCount; ++table) {
        std::optional<std::filesystem::path> file = HostPath(folder + "\\" + datafiles::TableInfo(table).fileName);
        // Stops at the first failure, leaving the tables written before it in place.
        if (!file || WriteFileAtomically(*file, ModelDataTableText(table)) != ERROR_SUCCESS) return false;
    }
    return true;
}

bool PlaceModelDataTablesOfEveryType(const std::string& version) {
    // Types without a model word are skipped, not counted as failures.
    for (int type = 1; type <= 7; ++type)
        if (datafiles::ModelWord(type) && !PlaceModelDataTables(type, version)) return false;
    return true;
}

}  // namespace qm::emulator
