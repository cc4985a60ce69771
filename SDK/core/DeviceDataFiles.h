#pragma once
// The data files of a device object: at every port open the controller's
// firmware version, completion-wait flag, objective code offset and focus
// interface kind are read and set, and the name tables are loaded from the
// user's copy of the files of the controller's model and version. A missing
// copy is taken from the shared data folder or, failing that, read entry by
// entry from the controller; a table read whole from the controller is also
// given to the shared folder when that has none.
//
// Files are replaced atomically and written only once their table has been
// read whole, so a refused or broken read leaves no short file behind that a
// later open would take for the complete table.
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "SDK/core/DeviceCommandEngine.h"
#include "SDK/core/DeviceEngineHost.h"
#include "SDK/core/NameTables.h"

namespace qm::datafiles {

// The folder word of a controller type ("720KR" for 1...); nullptr for the
// autofocus unit and unknown types, which have no data files.
const char* ModelWord(LONG controllerType);

// The version folder a version answer names: the text after its first ':'
// without leading blanks, or the whole answer when it has none. Nullopt when
// that is no plain folder name (empty, "." or "..", a separator or any other
// character than letters, digits, '.', '_' and '-', a trailing '.', or over
// 32 characters): the controller's answer never steers the path elsewhere.
std::optional<std::string> VersionFolderName(std::string_view answer);

// The folder used when the version answer is not usable.
inline constexpr const char* kDefaultVersionFolder = "V1.00";

class CDeviceDataFiles {
public:
    // The engine reads and is given the values; the host's device log gets
    // the lines.
    CDeviceDataFiles(engine::CDeviceCommandEngine& engine, engine::IDeviceEngineHost& log);

    // At the end of every port open: the values, then the tables. Fails with
    // ORVEKQM_ERROR_NODEVICE for an unknown controller type; a table whose
    // file cannot be made stays empty and is still answered locally.
    HRESULT UpdateCachedParam();
    // Makes the user file of one table from the shared file (when given and
    // holding at least two lines) or from the controller, then gives the
    // shared folder its copy when it has none. A failed read writes nothing
    // and returns its error.
    HRESULT CreateCachedParam(int table, const std::string& userFile, const std::string* sharedFile);

    // A table read answered from the tables (the engine asks this first).
    // The simulator leaves an empty entry to its own answer.
    bool AnswerLocally(std::string_view command, std::string& answer) const;

    // The controller's version answer into `text` (kept on failure).
    HRESULT ReadVersionText(std::string& text);
    // Firmware version (100 unless a USB controller answers) and the
    // objective code offset that follows from it.
    HRESULT ReadFirmwareVersion();
    // 1 or 2 from an XEPO controller's focus interface, else 0.
    HRESULT ReadFocusInterfaceKind();

    LONG FirmwareVersion() const { return m_firmwareVersion; }
    LONG ObjectiveCodeOffset() const { return m_objectiveOffset; }
    LONG CompletionWait() const { return m_completionWait; }
    LONG FocusInterfaceKind() const { return m_focusKind; }
    const CNameTables& Tables() const { return m_tables; }

private:
    // Clears the table and stores the file's lines; the number of lines read.
    int LoadTable(int table, const std::string& content);
    void LoadTables(const std::string& userPath, const std::string& sharedPath, LONG controllerType);
    std::string VersionFolder(const std::string& sharedPath);
    HRESULT Read(bool raw, const std::string& command, std::string& answer);
    void Log(const char* function, LONG level, const std::string& text);

    engine::CDeviceCommandEngine& m_engine;
    engine::IDeviceEngineHost& m_log;
    CNameTables m_tables;
    // Read by other threads of the device object while a port opens.
    std::atomic<LONG> m_firmwareVersion{100};
    std::atomic<LONG> m_objectiveOffset{150};
    std::atomic<LONG> m_completionWait{0};
    std::atomic<LONG> m_focusKind{-1};
};

}  // namespace qm::datafiles
