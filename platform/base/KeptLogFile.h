#pragma once
// A log file kept open between appends: opening, appending and closing per
// line cost several times the line itself. Each append looks once at the
// file's name (in its folder, held open) to learn which file is there now
// and how big it is, and reopens when another file, or none, has taken the
// name (someone rotated or removed the log). Appends are unbuffered and in
// append mode, so one append is one write that lines of other processes
// never cut into, and a file emptied in place keeps being appended to at
// its end. Not thread-safe: its owner serialises the calls.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/base/CrtFiles.h"

namespace qm {

class KeptLogFile {
public:
    KeptLogFile() = default;
    ~KeptLogFile();
    KeptLogFile(const KeptLogFile&) = delete;
    KeptLogFile& operator=(const KeptLogFile&) = delete;

    // The size of the file the Windows path `name` shows now; nullopt when
    // there is none (or the path is refused). Remembers which file that is
    // for the next Append.
    std::optional<uint64_t> Look(const std::string& name);
    // Appends `bytes` to the file the last Look saw (creating it when there
    // was none), opening it when the one kept open is not that file any
    // more. The file's size after the append (as far as this process
    // knows), or nullopt when it cannot be opened.
    std::optional<uint64_t> Append(const std::string& bytes);
    // Closes the file (the folder stays held).
    void Close();

private:
    void Forget();

    std::string m_name;  // the Windows path last looked at
    std::string m_host;  // the host path it resolves to
    std::string m_leaf;  // its file name
    OpenFolder m_folder;
    std::optional<FileStamp> m_named;  // what the last look saw under the name
    FILE* m_file = nullptr;
    FileStamp m_stamp;  // which file is open
};

}  // namespace qm
